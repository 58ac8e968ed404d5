#pragma once
#include "core/math/Rect.h"

#include <cstdint>

namespace vx::graphics {

// A rectangle in pixels of a surface: four signed 16-bit values.
struct CShortRect {
    std::int16_t X = 0;
    std::int16_t Y = 0;
    std::int16_t Width = 0;
    std::int16_t Height = 0;

    constexpr CShortRect() = default;
    constexpr CShortRect(int x, int y, int width, int height)
        : X(static_cast<std::int16_t>(x)),
          Y(static_cast<std::int16_t>(y)),
          Width(static_cast<std::int16_t>(width)),
          Height(static_cast<std::int16_t>(height))
    {}

    // Each value narrowed to 16 bits.
    static constexpr CShortRect FromIntRect(const misc::IntRect& r) { return {r.X, r.Y, r.Width, r.Height}; }

    constexpr bool operator==(const CShortRect&) const = default;
};

} // namespace vx::graphics
