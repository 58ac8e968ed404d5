/*
 * Checks polygon hit testing and the placement an area derives from its points. Area builds an
 * in-memory record from a point list and loads a CAreaObject from it; ExpectHits then runs a table
 * of points against HitTest. Expected values follow from plain geometry, so a case can be checked
 * by hand.
 */
#include "record_builder.h"
#include "scene/AreaObject.h"

#include <gtest/gtest.h>

using namespace ka;
using namespace ka::test;

namespace {

struct Area {
    explicit Area(const std::vector<std::pair<float, float>>& points)
        : block(AreaRecord("area", 5, points)), object(nullptr)
    {
        object.LoadFromRecord(&block.Record());
    }
    // Declared before object, so the record is built before the load and destroyed after the
    // object.
    RecordBlock block;
    CAreaObject object;
};

struct HitCase {
    int x, y;
    bool inside;
    const char* why;
};

void ExpectHits(const CAreaObject& area, std::initializer_list<HitCase> cases)
{
    for (const HitCase& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(area.HitTest({c.x, c.y}), c.inside) << c.x << "," << c.y;
    }
}

} // namespace

TEST(AreaObject, Triangle)
{
    // The slanted edge is x + y = 100: (50, 50) lies exactly on it, (100, 100) sums to 200.
    const Area a({{0, 0}, {100, 0}, {0, 100}});
    ExpectHits(a.object, {
                             {10, 10, true, "inside"},
                             {100, 100, false, "beyond the slanted edge"},
                             {50, 50, true, "on the slanted edge: the crossing falls on the point"},
                             {50, 0, false, "on the horizontal edge, which lies on the ray"},
                             {-5, 10, false, "left of the triangle"},
                         });
}

TEST(AreaObject, DiamondCountsEachVertexOnce)
{
    // Two edges share each vertex. Counting (10, 0) for both would give two crossings right of (0,
    // 0), an even number that reads as outside.
    const Area a({{0, -10}, {10, 0}, {0, 10}, {-10, 0}});
    ExpectHits(a.object, {
                             {0, 0, true, "the ray passes through (10, 0) and (-10, 0)"},
                             {0, 5, true, "an ordinary row"},
                             {11, 0, false, "right of the right vertex"},
                             {-11, 0, false, "left of the left vertex"},
                         });
}

TEST(AreaObject, ConcaveVertexTouchingTheRay)
{
    // A "V" notch in the top edge: the notch's bottom vertex (50, 50) touches the
    // row y = 50 from above; both neighbours lie on the same side, so it is not a crossing.
    const Area a({{0, 0}, {50, 50}, {100, 0}, {100, 100}, {0, 100}});
    // At y = 20 the notch is open from x = 20 to x = 80, so (50, 20) is outside.
    ExpectHits(a.object, {
                             {20, 50, true, "left of the notch's tip"},
                             {80, 50, true, "right of the notch's tip"},
                             {50, 20, false, "inside the notch"},
                         });
}

TEST(AreaObject, FewerThanThreePointsNeverHit)
{
    const Area two({{0, 0}, {100, 100}});
    ExpectHits(two.object, {{0, 0, false, "a point of it"}, {50, 50, false, "on the line"}});
    const Area none({});
    ExpectHits(none.object, {{0, 0, false, "no points"}});
    EXPECT_EQ(none.object.GetPosition(), vx::misc::FloatVector());
    EXPECT_EQ(none.object.GetSize(), vx::misc::FloatVector());
}

TEST(AreaObject, PlacementComesFromThePoints)
{
    // Position is the middle of the bounds, (10 + 50) / 2 = 30 and (20 + 60) / 2 = 40; size is
    // their extent, 50 - 10 and 60 - 20.
    Area a({{10, 20}, {50, 20}, {50, 60}, {10, 60}});
    EXPECT_EQ(a.object.GetPosition(), vx::misc::FloatVector(30, 40));
    EXPECT_EQ(a.object.GetSize(), vx::misc::FloatVector(40, 40));
    a.object.SetPosition(500, 500); // ignored
    a.object.SetAngle(1.0f);
    EXPECT_EQ(a.object.GetPosition(), vx::misc::FloatVector(30, 40));
    EXPECT_EQ(a.object.GetAngle(), 0.0f);
    EXPECT_EQ(a.object.GetType(), SceneObjectType::Area);
    const auto clone = a.object.Clone();
    EXPECT_TRUE(clone->HitTest({30, 40}));
}
