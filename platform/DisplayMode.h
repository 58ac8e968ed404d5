#pragma once
#include <cstdint>

namespace vx::platform {

// One display mode: the display's or one that the adapter lists.
struct CDisplayMode {
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    // 1 for 24- and 32-bit colour (both travel in 32-bit pixels), 0 for less.
    std::uint8_t Is32Bit = 1;
    constexpr bool operator==(const CDisplayMode&) const = default;
};

} // namespace vx::platform
