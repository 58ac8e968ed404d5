#pragma once
// The transformed outline of a sprite, clip object or hit area: corners in the
// order top-left, top-right, bottom-right, bottom-left.
#include "core/math/Matrix.h"
#include "core/math/Rect.h"
#include "core/math/Vector.h"

#include <cstddef>

namespace vx::misc {

struct FloatQuad {
    FloatVector Corners[4];

    constexpr FloatQuad() = default;
    constexpr FloatQuad(const FloatVector& topLeft, const FloatVector& topRight, const FloatVector& bottomRight,
                        const FloatVector& bottomLeft)
        : Corners{topLeft, topRight, bottomRight, bottomLeft}
    {}
    constexpr FloatQuad(float x, float y, float width, float height)
        : Corners{{x, y}, {x + width, y}, {x + width, y + height}, {x, y + height}}
    {}
    constexpr explicit FloatQuad(const FloatRect& r) : FloatQuad(r.X, r.Y, r.Width, r.Height) {}

    constexpr FloatVector& operator[](std::size_t i) { return Corners[i]; }
    constexpr const FloatVector& operator[](std::size_t i) const { return Corners[i]; }

    // Translation of every corner.
    constexpr FloatQuad operator+(const FloatVector& offset) const
    {
        FloatQuad q = *this;
        q += offset;
        return q;
    }
    constexpr FloatQuad& operator+=(const FloatVector& offset)
    {
        for (FloatVector& c : Corners) c += offset;
        return *this;
    }

    // Every corner transformed.
    constexpr FloatQuad operator*(const FloatMatrix& m) const
    {
        FloatQuad q = *this;
        q *= m;
        return q;
    }
    constexpr FloatQuad& operator*=(const FloatMatrix& m)
    {
        for (FloatVector& c : Corners) c *= m;
        return *this;
    }

    // Strictly inside, whatever the winding: a point on an edge, and every point
    // of a degenerate quad, is outside.
    bool Contains(float x, float y) const;
    bool Contains(const FloatVector& p) const { return Contains(p.X, p.Y); }

    constexpr bool operator==(const FloatQuad&) const = default;
};

} // namespace vx::misc
