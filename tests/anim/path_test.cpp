// Bezier paths and the object transform: arc length, points and projection,
// hit tests, closing, copies that stand alone, and the clip transform's pivot.
#include "anim_fixture.h"

#include "anim/Clip.h"
#include "anim/PathObject.h"

#include <memory>

namespace {

using namespace vx::misc::anim;
using vx::misc::FloatQuad;
using vx::misc::FloatVector;

// All three points coincide, so a segment between two such points is a straight line, though its
// curve parameter does not run evenly along it.
CBezierPoint At(float x, float y) { return {{x, y}, {x, y}, {x, y}}; }

CBezierPath Straight()
{
    CBezierPath path;
    // A path is closed by default; without this call a second segment would lead back to the start
    // and double the length the tests expect.
    path.SetClosed(false);
    path.AddPoint(At(0, 0));
    path.AddPoint(At(1, 0));
    return path;
}

void ExpectNear(const FloatVector& v, float x, float y, float tolerance = 1e-4f)
{
    EXPECT_NEAR(v.X, x, tolerance);
    EXPECT_NEAR(v.Y, y, tolerance);
}

TEST(BezierPathTest, AStraightPathMeasuresPointsAndProjectsOntoItself)
{
    const CBezierPath path = Straight();
    EXPECT_NEAR(path.GetLength(), 1.0f, 1e-5f);
    ExpectNear(path.PointAt(0.5f), 0.5f, 0.0f);
    // Positions run from 0 to 1 along the path, and those outside are held at the nearer end: -1
    // gives the start, 2 gives the end.
    ExpectNear(path.PointAt(-1.0f), 0.0f, 0.0f);
    ExpectNear(path.PointAt(2.0f), 1.0f, 0.0f);
    FloatVector offset;
    // Project returns the position of the nearest point on the path, and the offset leads from the
    // given point to the curve: (0.25, 0) - (0.25, 1) = (0, -1).
    EXPECT_NEAR(path.Project({0.25f, 1.0f}, &offset), 0.25f, 1e-4f);
    ExpectNear(offset, 0.0f, -1.0f);
}

TEST(BezierPathTest, PointsOutsideTheUnitSquareAreRefusedAndClosingAddsASegment)
{
    CBezierPath path;
    // The x of 1.5 lies outside the unit square, so the point is dropped and the path stays empty
    // for the next checks.
    path.AddPoint(At(1.5f, 0.5f));
    EXPECT_EQ(path.GetPointCount(), 0u);
    // An empty path has no point to give and answers (-1, -1), which lies outside the unit square;
    // projecting onto it gives 0.
    ExpectNear(path.PointAt(0.5f), -1.0f, -1.0f);
    EXPECT_EQ(path.Project({3, 3}), 0.0f);
    path.AddPoint(At(0, 0));
    path.AddPoint(At(1, 0));
    path.AddPoint(At(1, 1));
    EXPECT_EQ(path.GetSegmentCount(), 3u); // closed by default
    path.SetClosed(false);
    EXPECT_EQ(path.GetSegmentCount(), 2u);
}

TEST(BezierPathTest, AHitIsWithinThreeUnitsOfTheCurve)
{
    CPathObject object;
    object.GetBezierPath() = Straight();
    EXPECT_TRUE(object.HitTest({0.5f, 3.0f}));
    EXPECT_FALSE(object.HitTest({0.5f, 3.01f}));
}

TEST(BezierPathTest, ACopyStandsAloneWhenItsSourceIsGone)
{
    auto source = std::make_unique<CBezierPath>(Straight());
    CBezierPath copy = *source;
    // The source is destroyed before the copy is first used, so a copy that still referred to the
    // source's points would fail here.
    source.reset();
    EXPECT_NEAR(copy.GetLength(), 1.0f, 1e-5f);
    // Positions measure arc length, not the curve parameter: with coinciding controls the
    // parameter 0.75 would land at 3 * 0.75² - 2 * 0.75³ = 0.84, not at 0.75.
    ExpectNear(copy.PointAt(0.75f), 0.75f, 0.0f, 1e-3f);
    // Three points give two segments only on an open path, so this also shows that the copy took
    // over the open state.
    copy.AddPoint(At(1, 1));
    EXPECT_EQ(copy.GetSegmentCount(), 2u);
}

TEST(ObjectTransformTest, TheIdentityChangesNothingAndAClipTransformCentresOnItsBounds)
{
    const CObjectTransform identity;
    const FloatQuad q(1, 2, 3, 4);
    EXPECT_EQ(identity.TransformQuad(q, 0.7f), q);
    ExpectNear(identity.TransformPoint({5, 6}), 5, 6);
    EXPECT_FLOAT_EQ(identity.TransformRotation(0.3f), 0.3f);

    // Bounds (0, 0, 200, 100) at their natural size, placed at (100, 50).
    const CObjectTransform clip({1, 1}, {100, 50}, {-100, -50}, 0.0f);
    // The point is moved by the pivot to (0, 0), scaled by 1 and moved to the position, which
    // brings it back to (100, 50).
    ExpectNear(clip.TransformPoint({100, 50}), 100, 50);
}

// The object transform pivots at (X - W/2, Y - H/2) while the render matrix
// centres with -X - W/2, -Y - H/2: the two agree only for bounds at (0, 0),
// and absolute clips' key points are laid out for the pivot.
TEST(ObjectTransformTest, TheClipTransformPivotsApartFromTheRenderMatrixForBoundsOffTheOrigin)
{
    vx::test::TempDir folder;
    vx::core::CPackFileSystem::Init(folder.Utf8().c_str(), "");
    folder.WriteFile("properties/clips.xml", R"(<?xml version="1.0"?>
        <Clip id="origin" absolute_transform="true" w="200" h="100"/>
        <Clip id="off" absolute_transform="true" x="40" y="10" w="200" h="100">
        <image id="i" vis="true"><kp t="0" p="100 50"/></image></Clip>)");
    // The table reads the XML through the pack file system, so the folder must be set up and the
    // file written before this call.
    CClipTable::Instance().Load();
    // Placed at (300, 200), twice as wide: scale (2, 1).
    const struct {
        const char* clip;
        FloatVector point;
        FloatVector transformed;
        FloatVector rendered;
        const char* why;
    } cases[] = {
        {"origin", {0, 0}, {100, 150}, {100, 150}, "the corner: both agree"},
        {"origin", {100, 50}, {300, 200}, {300, 200}, "the centre lands on the position"},
        {"off", {40, 10}, {260, 170}, {100, 150}, "(40 - 60) * 2, (10 - 40) + the position"},
        {"off", {140, 60}, {460, 220}, {300, 200}, "the render matrix centres the bounds' centre"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        CClip clip;
        ASSERT_TRUE(clip.Load(c.clip, true));
        clip.SetPosition({300, 200});
        // Set against the 200 x 100 bounds, this size gives the scale (2, 1) used in the table
        // above.
        clip.SetSize({400, 100});
        ExpectNear(clip.GetObjectTransform().TransformPoint(c.point), c.transformed.X, c.transformed.Y, 1e-3f);
        // For "off" the matrix centres with (-40 - 100, -10 - 50) = (-140, -60), so (40, 10)
        // becomes (-100 * 2 + 300, -50 + 200) = (100, 150).
        const FloatVector rendered = c.point * clip.GetRenderMatrix();
        ExpectNear(rendered, c.rendered.X, c.rendered.Y, 1e-3f);
    }
    // A key point at (100, 50) of the clip at its natural size and at (0, 0).
    CClip clip;
    ASSERT_TRUE(clip.Load("off", true));
    // The pivot of "off" is (40 - 100, 10 - 50) = (-60, -40), which takes the key point from (100,
    // 50) to (40, 10); centring as the render matrix does would give (-40, -10).
    ExpectNear(clip.FindObject("i")->GetPosition(), 40, 10, 1e-3f);
    CClipTable::Instance().Release();
}

} // namespace

namespace {

TEST(BezierPathTest, EditingInsertsRemovesMovesAndFindsPoints)
{
    CBezierPath path = Straight();
    ASSERT_TRUE(path.InsertPointAt(0.5f));
    ASSERT_EQ(path.GetPointCount(), 3u);
    EXPECT_EQ(path.GetSegmentCount(), 2u);
    // A stored anchor is relative to the path's box, so it must go through ToParent before it can
    // be compared with outer coordinates.
    ExpectNear(path.ToParent(path.GetPoint(1)->m_Anchor), 0.5f, 0.0f, 1e-3f);
    EXPECT_NEAR(path.GetLength(), 1.0f, 1e-3f);
    EXPECT_EQ(path.SegmentAt(0.25f), 0);
    EXPECT_EQ(path.SegmentAt(0.75f), 1);
    path.RemovePoint(1);
    EXPECT_EQ(path.GetPointCount(), 2u);
    EXPECT_EQ(path.GetSegmentCount(), 1u);

    path.AddPointAt({1, 1}, {1, 1}, {1, 1});
    EXPECT_EQ(path.GetSegmentCount(), 2u);
    // The box now fits the curve, which keeps its place.
    ExpectNear(path.GetBox().Position, 0.5f, 0.5f, 1e-3f);
    ExpectNear(path.ToParent(path.GetPoint(2)->m_Anchor), 1.0f, 1.0f, 1e-3f);
    FloatVector offset;
    // The offset again leads from the given point to the one found: (1, 0) - (0.9, 0.1) = (0.1,
    // -0.1).
    EXPECT_EQ(path.NearestControlPoint({0.9f, 0.1f}, &offset), 1);
    ExpectNear(offset, 0.1f, -0.1f, 1e-3f);
    // The second segment runs from (1, 0) to (1, 1) and is 0.1 away, while the first is about 0.6
    // away.
    EXPECT_EQ(path.SegmentNear({1.1f, 0.6f}), 1);
    path.MovePoint(0, {0, 1}, {0, 1}, {0, 1});
    ExpectNear(path.PointAt(0.0f), 0.0f, 1.0f, 1e-3f);
    path.RemoveAllPoints();
    EXPECT_EQ(path.GetSegmentCount(), 0u);
    EXPECT_EQ(path.GetLength(), 0.0f);
    EXPECT_FALSE(path.InsertPointAt(0.5f));
}

} // namespace
