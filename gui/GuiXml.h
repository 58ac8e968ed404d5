#pragma once
// Internal: reading widget keys from settings groups. A key that is missing
// keeps the value; a key whose text is not a number keeps it too and writes
// one line on "gui", so a typo in a declaration is found without a crash.
#include "core/math/Color.h"
#include "core/settings/SettingsGroup.h"

#include <string_view>

namespace vx::gui {

bool ReadFloatKey(const core::CSettingsGroup& node, std::string_view key, float& value);
bool ReadIntKey(const core::CSettingsGroup& node, std::string_view key, int& value);
// True exactly for "true"; a missing key keeps the value.
bool ReadBoolKey(const core::CSettingsGroup& node, std::string_view key, bool& value);
bool ReadColorKey(const core::CSettingsGroup& node, std::string_view key, misc::Color& value);
// "left", "top", "right", "bottom" of a child element (0 when missing); false
// without the child.
bool ReadInsetsChild(const core::CSettingsGroup& node, std::string_view child, float& left, float& top, float& right,
                     float& bottom);

} // namespace vx::gui
