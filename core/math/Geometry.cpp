/*
 * Solves plane geometry on points without keeping state between calls. Line projection and line
 * intersection treat lines as endless, and the segment functions add their own range tests on top.
 * UnitCoordinate recovers one coordinate of a point in a quad, and MapQuadPointToUnit runs it once
 * per axis with the corners reordered. MapUnitPointToQuad goes the opposite way by intersecting
 * two lines.
 */
#include "core/math/Geometry.h"

#include "core/math/MathUtil.h"
#include "core/math/Matrix.h"

namespace vx::misc {

namespace {

constexpr float kTolerance = 0.001f;
constexpr float kCornerSnap = 0.01f;
// Ten degrees.
constexpr float kRetryRotation = 0.17452778f;
constexpr int kRetryCount = 10;

float DistanceSquared(const FloatVector& a, const FloatVector& b)
{
    const FloatVector d = a - b;
    return d.Dot(d);
}

// The unit coordinate of p between the side A-C (0) and the side B-D (1).
float UnitCoordinate(FloatVector a, FloatVector b, FloatVector c, FloatVector d, FloatVector p)
{
    // The limit applies to squared distance, so points within 0.1 of a corner snap. A and C are
    // tested first and win if corners coincide.
    if (DistanceSquared(p, a) < kCornerSnap || DistanceSquared(p, c) < kCornerSnap) return 0.0f;
    if (DistanceSquared(p, b) < kCornerSnap || DistanceSquared(p, d) < kCornerSnap) return 1.0f;

    FloatVector meet;
    if (!IntersectLines(a, c, b, d, meet)) {
        // Parallel sides: the distance from A-C measured along the perpendicular to B-D.
        const FloatVector f = ProjectPointOnLine(b, d, a);
        const FloatVector g = ProjectPointOnLine(a, f, p);
        const float af = (a - f).Length();
        // A lies on B-D: the quad has collapsed to a line and has no interior to measure.
        if (!(af > 0.0f)) return 0.0f;
        float w = (a - g).Length() / af;
        // The ratio has no sign, so a foot g beyond A, away from B-D, is made negative here. With
        // A-C at x = 0, B-D at x = 10 and p at x = -2, w is 0.2, and 144 exceeds both 100 and 4,
        // giving -0.2.
        const float fg2 = DistanceSquared(f, g);
        if (fg2 > DistanceSquared(a, f) && fg2 > DistanceSquared(a, g)) w = -w;
        return w;
    }

    // Solve the bilinear equation: p lies on the segment from A + w(B - A) to C + w(D - C).
    FloatVector e;
    // Also refreshes e, which qb reads later, so it must run again whenever the points have been
    // rotated.
    auto quadratic = [&] {
        e = a - b - c + d;
        return (b.Y - a.Y) * e.X - e.Y * (b.X - a.X);
    };
    float qa = quadratic();
    const FloatMatrix r = FloatMatrix::MakeRotation(kRetryRotation);
    for (int i = 0; i < kRetryCount && FloatAbs(qa) < kTolerance; ++i) {
        a *= r;
        b *= r;
        c *= r;
        d *= r;
        p *= r;
        qa = quadratic();
    }
    const float qb = e.Y * (p.X - a.X) - (c.Y - a.Y) * (b.X - a.X) + (b.Y - a.Y) * (c.X - a.X) - (p.Y - a.Y) * e.X;
    const float qc = (p.X - a.X) * (c.Y - a.Y) - (c.X - a.X) * (p.Y - a.Y);

    if (FloatAbs(qa) < kTolerance) {
        // No quadratic term: the top and bottom sides are parallel, so the equation
        // is linear (a trapezoid) rather than unsolvable.
        if (FloatAbs(qb) < kTolerance) return 0.5f;
        // For A (0,0), B (10,0), C (2,4), D (8,4) and p (3,2), qb is -32 and qc is 8, so w = 0.25.
        return -qc / qb;
    }

    // Roots (-b + sqrt(D)) / 2a and (-b - sqrt(D)) / 2a, each formed without
    // cancellation. A point off the quad can give D < 0: take the real part.
    const float disc = qb * qb - 4.0f * qa * qc;
    float first;
    float second;
    if (!(disc > 0.0f)) {
        first = second = -qb / (2.0f * qa);
    } else if (qb >= 0.0f) {
        // The root is positive and qb is not negative, so q cannot be 0 and dividing by it is
        // defined.
        const float q = -0.5f * (qb + FloatSqrt(disc));
        second = q / qa;
        first = qc / q;
    } else {
        const float q = 0.5f * (-qb + FloatSqrt(disc));
        first = q / qa;
        second = qc / q;
    }

    // Both roots can put p on the endless line through s0 and s1. Measuring to the segment instead
    // favours the root that has p between the two sides.
    auto miss = [&](float w) {
        const FloatVector s0 = a + (b - a) * w;
        const FloatVector s1 = c + (d - c) * w;
        return (p - ClosestPointOnSegment(s0, s1, p)).Length();
    };
    return miss(second) > miss(first) ? first : second;
}

} // namespace

FloatVector ProjectPointOnLine(const FloatVector& a, const FloatVector& b, const FloatVector& p)
{
    // Near-vertical and near-horizontal lines are answered directly, because the general case
    // divides by the X difference and by the slope k.
    if (FloatAbs(b.X - a.X) < kTolerance) return {a.X, p.Y};
    if (FloatAbs(b.Y - a.Y) < kTolerance) return {p.X, a.Y};
    const float k = (b.Y - a.Y) / (b.X - a.X);
    const float d = a.Y - a.X * k;
    // Equates y = d + kx with the perpendicular through p. For the line (0,0)-(2,2) and p (0,2), k
    // = 1 and d = 0, so x = 1 and the foot is (1,1).
    const float x = ((p.X / k + p.Y) - d) / (k + 1.0f / k);
    return {x, d + k * x};
}

FloatVector ClosestPointOnSegment(const FloatVector& a, const FloatVector& b, const FloatVector& p)
{
    const FloatVector f = ProjectPointOnLine(a, b, p);
    const float length = (b - a).Length();
    const float da = (a - f).Length();
    const float db = (b - f).Length();
    // The foot lies between the ends only if it is nearer to both than they are to each other. A
    // zero-length segment fails this and yields an end point.
    if (da < length && db < length) return f;
    return da < db ? a : b;
}

bool IntersectLines(const FloatVector& p1, const FloatVector& p2, const FloatVector& p3, const FloatVector& p4,
                    FloatVector& out)
{
    const float denominator = (p4.Y - p3.Y) * (p2.X - p1.X) - (p4.X - p3.X) * (p2.Y - p1.Y);
    // This is the cross product of the two directions, so the tolerance depends on the lengths of
    // the inputs as well as their angle.
    if (FloatAbs(denominator) < kTolerance) return false;
    const float ua = ((p4.X - p3.X) * (p1.Y - p3.Y) - (p4.Y - p3.Y) * (p1.X - p3.X)) / denominator;
    out = p1 + (p2 - p1) * ua;
    return true;
}

bool IntersectSegments(const FloatVector& p1, const FloatVector& p2, const FloatVector& p3, const FloatVector& p4,
                       FloatVector& out)
{
    if (!IntersectLines(p1, p2, p3, p4, out)) return false;
    auto within = [&out](const FloatVector& a, const FloatVector& b) {
        // out is already on the line, so being closer to both ends than the span means strictly
        // between them. Meeting at an end makes one distance equal the span and fails.
        const float span = DistanceSquared(b, a);
        return DistanceSquared(out, a) < span && DistanceSquared(out, b) < span;
    };
    return within(p1, p2) && within(p3, p4);
}

FloatVector BezierPoint(const FloatVector& start, const FloatVector& end, const FloatVector& control1,
                        const FloatVector& control2, float t)
{
    const float s = 1.0f - t;
    return start * (s * s * s) + control1 * (3.0f * t * s * s) + control2 * (3.0f * t * t * s) + end * (t * t * t);
}

FloatVector MapQuadPointToUnit(const FloatQuad& quad, const FloatVector& p)
{
    const FloatVector& tl = quad[0];
    const FloatVector& tr = quad[1];
    const FloatVector& br = quad[2];
    const FloatVector& bl = quad[3];
    // Swapping the tr and bl arguments turns the left-to-right measure into a top-to-bottom one.
    return {UnitCoordinate(tl, tr, bl, br, p), UnitCoordinate(tl, bl, tr, br, p)};
}

FloatVector MapUnitPointToQuad(const FloatQuad& quad, const FloatVector& unit)
{
    const FloatVector& tl = quad[0];
    const FloatVector& tr = quad[1];
    const FloatVector& br = quad[2];
    const FloatVector& bl = quad[3];
    const FloatVector top = tl + (tr - tl) * unit.X;
    const FloatVector bottom = bl + (br - bl) * unit.X;
    const FloatVector left = tl + (bl - tl) * unit.Y;
    const FloatVector right = tr + (br - tr) * unit.Y;
    FloatVector out;
    // In a 10 by 4 rectangle at the origin, unit (0.5, 0.25) crosses x = 5 with y = 1 and gives
    // (5,1).
    if (!IntersectLines(top, bottom, left, right, out)) return top;
    return out;
}

std::pair<bool, float> AngleAtVertex(const FloatVector& vertex, const FloatVector& a, const FloatVector& b)
{
    const FloatVector armA = a - vertex;
    const FloatVector armB = b - vertex;
    const float lengthA = armA.Length();
    const float lengthB = armB.Length();
    if (lengthA < kTolerance || lengthB < kTolerance) return {false, 0.0f};
    const float cosine = (armA.Dot(armA) + armB.Dot(armB) - DistanceSquared(b, a)) / (2.0f * lengthA * lengthB);
    // Rounding can push the cosine just past 1 in size, where the arc cosine would be NaN.
    const float angle = ArcCosine(ClampFloat(cosine, -1.0f, 1.0f));
    // The arc cosine carries no direction, so both rotations are tried. With arm a (1,0) and arm b
    // (0,1), plus lands on b and the result is minus a quarter turn.
    const FloatVector plus = armA * FloatMatrix::MakeRotation(angle);
    const FloatVector minus = armA * FloatMatrix::MakeRotation(-angle);
    if ((minus - armB).Length() > (plus - armB).Length()) return {true, -angle};
    return {true, angle};
}

} // namespace vx::misc
