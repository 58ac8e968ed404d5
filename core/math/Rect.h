#pragma once
// Rectangles (position and size, half-open containment), insets and boxes.
#include "core/math/MathUtil.h"
#include "core/math/Vector.h"

#include <cstdint>

namespace vx::misc {

// Margins of widgets and frames of nine-part images. Stored left, right, top,
// bottom; constructed left, top, right, bottom.
struct Insets {
    std::int32_t Left = 0;
    std::int32_t Right = 0;
    std::int32_t Top = 0;
    std::int32_t Bottom = 0;

    constexpr Insets() = default;
    constexpr Insets(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom)
        : Left(left), Right(right), Top(top), Bottom(bottom)
    {}

    constexpr bool operator==(const Insets&) const = default;
};

struct IntRect;

struct FloatRect {
    float X = 0.0f;
    float Y = 0.0f;
    float Width = 0.0f;
    float Height = 0.0f;

    constexpr FloatRect() = default;
    constexpr FloatRect(float x, float y, float width, float height) : X(x), Y(y), Width(width), Height(height) {}
    constexpr explicit FloatRect(const IntRect& r);
    constexpr FloatRect(const FloatVector& position, std::int32_t width, std::int32_t height)
        : X(position.X), Y(position.Y), Width(static_cast<float>(width)), Height(static_cast<float>(height))
    {}
    constexpr FloatRect(const FloatVector& position, const IntVector& size) : FloatRect(position, size.X, size.Y) {}

    // X <= x < X + Width and Y <= y < Y + Height, compared as floats.
    constexpr bool Contains(std::int32_t x, std::int32_t y) const
    {
        const float fx = static_cast<float>(x);
        const float fy = static_cast<float>(y);
        return X <= fx && fx < X + Width && Y <= fy && fy < Y + Height;
    }

    constexpr bool operator==(const FloatRect&) const = default;
};

struct IntRect {
    std::int32_t X = 0;
    std::int32_t Y = 0;
    std::int32_t Width = 0;
    std::int32_t Height = 0;

    constexpr IntRect() = default;
    constexpr IntRect(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height)
        : X(x), Y(y), Width(width), Height(height)
    {}
    // Each value truncated toward zero.
    constexpr IntRect(float x, float y, float width, float height)
        : X(TruncateToInt(x)), Y(TruncateToInt(y)), Width(TruncateToInt(width)), Height(TruncateToInt(height))
    {}

    // Position truncated toward zero, integer size kept.
    static constexpr IntRect FromFloatPosition(const FloatVector& position, std::int32_t width, std::int32_t height)
    {
        return {TruncateToInt(position.X), TruncateToInt(position.Y), width, height};
    }
    static constexpr IntRect FromFloatPosition(const FloatVector& position, const IntVector& size)
    {
        return FromFloatPosition(position, size.X, size.Y);
    }

    // X <= x < X + Width and Y <= y < Y + Height (edges computed without overflow).
    constexpr bool Contains(std::int32_t x, std::int32_t y) const
    {
        return X <= x && static_cast<std::int64_t>(x) < Right() && Y <= y && static_cast<std::int64_t>(y) < Bottom();
    }
    constexpr bool Contains(const IntVector& point) const { return Contains(point.X, point.Y); }

    // The overlap; rectangles that only touch give width or height 0 at the shared
    // edge, disjoint ones the all-zero rectangle.
    constexpr IntRect Intersect(const IntRect& o) const
    {
        const std::int64_t left = X > o.X ? X : o.X;
        const std::int64_t top = Y > o.Y ? Y : o.Y;
        const std::int64_t right = Right() < o.Right() ? Right() : o.Right();
        const std::int64_t bottom = Bottom() < o.Bottom() ? Bottom() : o.Bottom();
        if (right - left < 0 || bottom - top < 0) return {};
        return {static_cast<std::int32_t>(left), static_cast<std::int32_t>(top), SaturateToInt(right - left),
                SaturateToInt(bottom - top)};
    }

    constexpr bool operator==(const IntRect&) const = default;

private:
    constexpr std::int64_t Right() const { return static_cast<std::int64_t>(X) + Width; }
    constexpr std::int64_t Bottom() const { return static_cast<std::int64_t>(Y) + Height; }
};

constexpr FloatRect::FloatRect(const IntRect& r)
    : X(static_cast<float>(r.X)),
      Y(static_cast<float>(r.Y)),
      Width(static_cast<float>(r.Width)),
      Height(static_cast<float>(r.Height))
{}

// Two corners; bounds of scene areas.
struct FloatBox {
    FloatVector Min;
    FloatVector Max;

    constexpr FloatBox() = default;
    constexpr FloatBox(const FloatVector& min, const FloatVector& max) : Min(min), Max(max) {}

    constexpr bool operator==(const FloatBox&) const = default;
};

} // namespace vx::misc
