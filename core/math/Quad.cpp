#include "core/math/Quad.h"

namespace vx::misc {

namespace {

constexpr float kInsideTolerance = 0.001f;

float EdgeCross(const FloatVector& p, const FloatVector& start, const FloatVector& end)
{
    const FloatVector a = p - start;
    const FloatVector b = end - start;
    return a.X * b.Y - a.Y * b.X;
}

} // namespace

bool FloatQuad::Contains(float x, float y) const
{
    const FloatVector p(x, y);
    // The side of the edge c2 -> c3 is the reference; the point must lie on the
    // same side of every other edge.
    const float reference = EdgeCross(p, Corners[2], Corners[3]);
    if (EdgeCross(p, Corners[3], Corners[0]) * reference < kInsideTolerance) return false;
    if (EdgeCross(p, Corners[0], Corners[1]) * reference < kInsideTolerance) return false;
    if (EdgeCross(p, Corners[1], Corners[2]) * reference < kInsideTolerance) return false;
    return true;
}

} // namespace vx::misc
