#pragma once
// Internal: what the toolkit's tests read of the widget base's work.
#include <cstdint>

namespace vx::gui::testing {

// Children visited by key dispatch since the process started; a key costs
// the children whose subtree subscribes to keys, never every sibling.
std::uint64_t KeyDispatchVisits();

} // namespace vx::gui::testing
