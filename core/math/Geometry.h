#pragma once
// Plane geometry of the animation objects, hit tests and widgets. Tolerances are
// single-precision: 0.001 for parallel lines and degenerate lengths, 0.01 for the
// squared distance that snaps a point to a quad corner.
#include "core/math/Quad.h"
#include "core/math/Vector.h"

#include <utility>

namespace vx::misc {

// Foot of the perpendicular from p onto the line through a and b.
FloatVector ProjectPointOnLine(const FloatVector& a, const FloatVector& b, const FloatVector& p);

// The point of the segment a-b nearest to p.
FloatVector ClosestPointOnSegment(const FloatVector& a, const FloatVector& b, const FloatVector& p);

// Meeting point of the line p1-p2 with the line p3-p4. False, with out untouched,
// when the lines are parallel.
bool IntersectLines(const FloatVector& p1, const FloatVector& p2, const FloatVector& p3, const FloatVector& p4,
                    FloatVector& out);

// True when the segments cross strictly inside both (an end point is outside).
// out holds the meeting point of the lines whenever they meet.
bool IntersectSegments(const FloatVector& p1, const FloatVector& p2, const FloatVector& p3, const FloatVector& p4,
                       FloatVector& out);

// Cubic Bezier: control1 belongs to the start, control2 to the end.
FloatVector BezierPoint(const FloatVector& start, const FloatVector& end, const FloatVector& control1,
                        const FloatVector& control2, float t);

// Unit coordinates (u along top/bottom, v along left/right) of a point in a quad.
FloatVector MapQuadPointToUnit(const FloatQuad& quad, const FloatVector& p);

// The point of a quad at unit coordinates (u, v).
FloatVector MapUnitPointToQuad(const FloatQuad& quad, const FloatVector& unit);

// Angle between the arms vertex->a and vertex->b: (false, 0) when an arm is
// shorter than 0.001, otherwise (true, angle) with the angle negated when a
// rotation of arm a by +angle reaches arm b more closely than one by -angle.
std::pair<bool, float> AngleAtVertex(const FloatVector& vertex, const FloatVector& a, const FloatVector& b);

} // namespace vx::misc
