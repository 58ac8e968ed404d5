/*
 * Gives a click area its shape from polygon points that are read in place from the bound record.
 * Hit testing, position and size each walk the points again through GetPointCount and GetPoint,
 * with nothing cached. An area without a record has zero points, which each of these handles
 * before it reads a point.
 */
#include "scene/AreaObject.h"

#include "core/math/Geometry.h"

namespace ka {

using vx::misc::FloatVector;

namespace {

float DistanceSquared(const FloatVector& a, const FloatVector& b)
{
    const FloatVector d = a - b;
    return d.Dot(d);
}

// Strictly between the ends of the segment a-b (X lies on its line).
bool InsideSegment(const FloatVector& x, const FloatVector& a, const FloatVector& b)
{
    // Squared lengths avoid the square root. On a segment of length 10, a point 12 from a and 2
    // from b gives 144 against 100 and is outside. An end point gives equality and is outside too,
    // which leaves vertices to the caller's own branches.
    const float length = DistanceSquared(a, b);
    return DistanceSquared(x, a) < length && DistanceSquared(x, b) < length;
}

} // namespace

void CAreaObject::LoadFromRecord(const ObjectRecord* record)
{
    BindRecord(record);
    // Just the payload pointer is kept, so the record must outlive this object and its clones.
    m_Data = AreaObjectData{record ? record->Payload() : nullptr};
}

// For the square (0,0), (10,0), (10,10), (0,10) and the point (5,5), the upright edges cross at x
// = 0 and x = 10. That is one crossing on each side, so the point is inside.
bool CAreaObject::HitTest(const vx::misc::IntVector& point) const
{
    const std::size_t n = GetPointCount();
    if (n < 3) return false;
    const FloatVector p(point);
    // The ray is a finite segment, so crossings 10000 units or more away from the point are not
    // counted.
    const FloatVector rayStart(p.X - 10000.0f, p.Y);
    const FloatVector rayEnd(p.X + 10000.0f, p.Y);
    int left = 0;
    int right = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const FloatVector from = GetPoint(i);
        const FloatVector to = GetPoint((i + 1) % n);
        // Adding n first keeps the unsigned index from wrapping: with 4 points, i = 0 gives 3.
        const FloatVector before = GetPoint((i + n - 1) % n);
        if (from.Y == p.Y && to.Y == p.Y) continue; // the edge lies on the ray's line
        FloatVector x;
        if (!vx::misc::IntersectLines(from, to, rayStart, rayEnd, x)) continue;
        if (from.Y == p.Y) {
            // Through the vertex: it counts when the outline crosses the line there.
            if ((before.Y - p.Y) * (to.Y - p.Y) >= 0.0f) continue;
        } else if (to.Y == p.Y) {
            continue; // judged as the start of the next edge
        } else if (!InsideSegment(x, from, to) || !InsideSegment(x, rayStart, rayEnd)) {
            continue;
        }
        if (x.X == p.X) return true; // on the outline
        if (x.X < p.X)
            ++left;
        else
            ++right;
    }
    return (left % 2) == 1 && (right % 2) == 1;
}

FloatVector CAreaObject::GetPosition() const
{
    const std::size_t n = GetPointCount();
    if (n == 0) return {};
    FloatVector sum;
    for (std::size_t i = 0; i < n; ++i) sum += GetPoint(i);
    // The mean of the vertices, not the centroid of the surface: closely spaced points pull it
    // towards them.
    return sum / static_cast<float>(n);
}

FloatVector CAreaObject::GetSize() const
{
    const std::size_t n = GetPointCount();
    if (n == 0) return {};
    // Starts from the first point and not from zero, so the origin does not stretch the box.
    // Points (2,3), (8,5), (4,9) give the size (6,6).
    FloatVector low = GetPoint(0);
    FloatVector high = low;
    for (std::size_t i = 1; i < n; ++i) {
        const FloatVector q = GetPoint(i);
        low = {q.X < low.X ? q.X : low.X, q.Y < low.Y ? q.Y : low.Y};
        high = {q.X > high.X ? q.X : high.X, q.Y > high.Y ? q.Y : high.Y};
    }
    return high - low;
}

} // namespace ka
