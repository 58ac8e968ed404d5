#pragma once
#include <cstdint>

namespace vx::graphics {

// One display mode of the adapter.
struct CDisplayMode {
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::uint8_t Is32Bit = 0;
};

} // namespace vx::graphics
