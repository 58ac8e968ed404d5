#include "core/math/Geometry.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vx::misc;

namespace {

void ExpectNear(const FloatVector& a, const FloatVector& b, float tolerance, const char* what = "")
{
    EXPECT_NEAR(a.X, b.X, tolerance) << what;
    EXPECT_NEAR(a.Y, b.Y, tolerance) << what;
}

} // namespace

TEST(Geometry, ProjectAndClosest)
{
    const FloatVector p(2.0f, 0.0f);
    EXPECT_EQ(ProjectPointOnLine({5.0f, 0.0f}, {5.0f, 10.0f}, p), FloatVector(5.0f, 0.0f)); // vertical
    EXPECT_EQ(ProjectPointOnLine({0.0f, 3.0f}, {10.0f, 3.0f}, p), FloatVector(2.0f, 3.0f)); // horizontal
    ExpectNear(ProjectPointOnLine({0.0f, 0.0f}, {4.0f, 4.0f}, p), {1.0f, 1.0f}, 1e-5f);

    const FloatVector a(0.0f, 0.0f), b(10.0f, 10.0f);
    ExpectNear(ClosestPointOnSegment(a, b, {6.0f, 4.0f}), {5.0f, 5.0f}, 1e-5f);
    EXPECT_EQ(ClosestPointOnSegment(a, b, {-3.0f, -1.0f}), a);
    EXPECT_EQ(ClosestPointOnSegment(a, b, {20.0f, 11.0f}), b);
}

TEST(Geometry, IntersectLinesAndSegments)
{
    FloatVector out(-1.0f, -1.0f);
    EXPECT_FALSE(IntersectLines({0, 0}, {10, 0}, {0, 1}, {10, 1}, out)); // parallel
    EXPECT_EQ(out, FloatVector(-1.0f, -1.0f));
    EXPECT_FALSE(IntersectSegments({0, 0}, {10, 0}, {0, 1}, {10, 1}, out));
    EXPECT_EQ(out, FloatVector(-1.0f, -1.0f));

    EXPECT_TRUE(IntersectSegments({0, 0}, {10, 10}, {0, 10}, {10, 0}, out));
    ExpectNear(out, {5.0f, 5.0f}, 1e-5f);

    // Meeting at an end point counts as outside, and out still holds the point.
    EXPECT_FALSE(IntersectSegments({0, 0}, {10, 0}, {10, 0}, {10, 10}, out));
    ExpectNear(out, {10.0f, 0.0f}, 1e-5f);

    // The lines meet beyond the second segment.
    EXPECT_TRUE(IntersectLines({0, 0}, {10, 0}, {5, 2}, {5, 8}, out));
    EXPECT_FALSE(IntersectSegments({0, 0}, {10, 0}, {5, 2}, {5, 8}, out));
    ExpectNear(out, {5.0f, 0.0f}, 1e-5f);
}

TEST(Geometry, BezierPoint)
{
    const FloatVector start(1, 2), end(7, -3), c1(0, 9), c2(5, 5);
    EXPECT_EQ(BezierPoint(start, end, c1, c2, 0.0f), start);
    EXPECT_EQ(BezierPoint(start, end, c1, c2, 1.0f), end);
    // control1 pulls the start side, control2 the end side.
    ExpectNear(BezierPoint({0, 0}, {4, 0}, {0, 4}, {4, 4}, 0.5f), {2.0f, 3.0f}, 1e-5f);
    ExpectNear(BezierPoint({0, 0}, {4, 0}, {0, 4}, {0, 0}, 0.25f), {0.0625f, 1.6875f}, 1e-5f);
}

TEST(Geometry, MapQuadPointToUnitAxisAligned)
{
    const FloatQuad quad(0.0f, 0.0f, 100.0f, 50.0f);
    ExpectNear(MapQuadPointToUnit(quad, {25.0f, 25.0f}), {0.25f, 0.5f}, 1e-5f);
    ExpectNear(MapUnitPointToQuad(quad, {0.25f, 0.5f}), {25.0f, 25.0f}, 1e-4f);
    // Beyond the left and top sides the coordinates turn negative.
    ExpectNear(MapQuadPointToUnit(quad, {-25.0f, -10.0f}), {-0.25f, -0.2f}, 1e-5f);
    ExpectNear(MapQuadPointToUnit(quad, {150.0f, 75.0f}), {1.5f, 1.5f}, 1e-5f);
}

TEST(Geometry, MapQuadPointToUnitSnapsToCorners)
{
    const FloatQuad quad({10, 20}, {200, 5}, {230, 180}, {-15, 160});
    struct Case {
        FloatVector p;
        FloatVector expected;
    } cases[] = {
        {{10.05f, 20.05f}, {0.0f, 0.0f}},
        {{199.95f, 5.05f}, {1.0f, 0.0f}},
        {{229.95f, 179.95f}, {1.0f, 1.0f}},
        {{-14.95f, 159.95f}, {0.0f, 1.0f}},
    };
    for (const Case& c : cases) {
        const FloatVector uv = MapQuadPointToUnit(quad, c.p);
        EXPECT_EQ(uv.X, c.expected.X) << c.p.X << "," << c.p.Y;
        EXPECT_EQ(uv.Y, c.expected.Y) << c.p.X << "," << c.p.Y;
    }
}

TEST(Geometry, UnitQuadRoundTrip)
{
    struct Shape {
        const char* name;
        FloatQuad quad;
    } shapes[] = {
        {"rectangle", FloatQuad(100.0f, 200.0f, 300.0f, 150.0f)},
        {"rotated rectangle", FloatQuad(0.0f, 0.0f, 200.0f, 100.0f) * FloatMatrix::MakeRotation(0.5f) *
                                  FloatMatrix::MakeTranslation(900.0f, 400.0f)},
        // Top and bottom parallel, sides not: the bilinear equation loses its square term.
        {"trapezoid", FloatQuad({0, 0}, {100, 0}, {80, 50}, {20, 50})},
        {"rotated trapezoid", FloatQuad({0, 0}, {100, 0}, {80, 50}, {20, 50}) * FloatMatrix::MakeRotation(1.1f)},
        {"general", FloatQuad({10, 20}, {200, 5}, {230, 180}, {-15, 160})},
        {"general large", FloatQuad({1210, 320}, {1800, 290}, {1700, 1000}, {1100, 900})},
    };
    for (const Shape& s : shapes) {
        for (float u = 0.1f; u < 0.95f; u += 0.2f) {
            for (float v = 0.1f; v < 0.95f; v += 0.2f) {
                const FloatVector p = MapUnitPointToQuad(s.quad, {u, v});
                ExpectNear(MapQuadPointToUnit(s.quad, p), {u, v}, 2e-3f, s.name);
            }
        }
    }
    // The trapezoid by hand: at half height the sides are at x = 10 and x = 90.
    const FloatQuad trapezoid({0, 0}, {100, 0}, {80, 50}, {20, 50});
    ExpectNear(MapQuadPointToUnit(trapezoid, {30.0f, 25.0f}), {0.25f, 0.5f}, 1e-4f);
}

TEST(Geometry, MapQuadPointToUnitStaysFinite)
{
    // Outside this quad the bilinear equation has no real root.
    const FloatQuad kite({0, 0}, {100, 0}, {60, 100}, {0, 40});
    const FloatVector outside = MapQuadPointToUnit(kite, {-50.0f, 80.0f});
    EXPECT_TRUE(std::isfinite(outside.X));
    EXPECT_TRUE(std::isfinite(outside.Y));

    // A quad collapsed to one point or to a line has no interior to measure.
    const FloatQuad point({5, 5}, {5, 5}, {5, 5}, {5, 5});
    const FloatQuad line({0, 0}, {10, 0}, {10, 0}, {0, 0});
    for (const FloatQuad* q : {&point, &line}) {
        const FloatVector uv = MapQuadPointToUnit(*q, {50.0f, 50.0f});
        EXPECT_TRUE(std::isfinite(uv.X));
        EXPECT_TRUE(std::isfinite(uv.Y));
    }
}

TEST(Geometry, MapUnitPointToQuadParallelFallback)
{
    // All corners on one line: the u and v lines coincide, so the top-edge point is taken.
    const FloatQuad line({0, 0}, {10, 0}, {10, 0}, {0, 0});
    EXPECT_EQ(MapUnitPointToQuad(line, {0.3f, 0.7f}), FloatVector(3.0f, 0.0f));
}

TEST(Geometry, AngleAtVertex)
{
    const FloatVector vertex(1.0f, 1.0f);
    EXPECT_EQ(AngleAtVertex(vertex, vertex, {5, 5}), std::make_pair(false, 0.0f));
    EXPECT_EQ(AngleAtVertex(vertex, {5, 5}, {1.0005f, 1.0f}), std::make_pair(false, 0.0f));

    const float halfPi = 1.5707963f;
    // The sign is negative when arm a turned by +angle (the rotation matrix's sense) reaches arm b.
    auto quarter = AngleAtVertex(vertex, {2, 1}, {1, 2});
    EXPECT_TRUE(quarter.first);
    EXPECT_NEAR(quarter.second, -halfPi, 1e-4f);
    auto other = AngleAtVertex(vertex, {2, 1}, {1, 0});
    EXPECT_NEAR(other.second, halfPi, 1e-4f);
    // Collinear arms: the cosine is clamped before acos.
    EXPECT_NEAR(std::fabs(AngleAtVertex(vertex, {3, 1}, {-1, 1}).second), 3.1415927f, 1e-3f);
    EXPECT_NEAR(AngleAtVertex(vertex, {3, 1}, {5, 1}).second, 0.0f, 1e-3f);
}
