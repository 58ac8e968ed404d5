// Render state stacks, the screen transform and clipping (the rectangle fast
// path and the general polygon path).
#include "device_fixture.h"

#include "graphics/RenderState.h"
#include "graphics/VertexBatcher.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using vx::graphics::ClipPolygonBuffer;
using vx::graphics::CRenderState;
using vx::graphics::IntersectConvex;
using vx::graphics::RenderVertex;
using vx::misc::Color;
using vx::misc::FloatMatrix;
using vx::misc::FloatQuad;
using vx::misc::FloatVector;

// These tests build small vertex lists, run them through a render state's TransformAndClip and
// compare what comes back with areas, lengths or positions worked out by hand. The call rewrites
// the vertices in place and changes the count it is given, so a test reads only the first count
// vertices afterwards, and zero means nothing is left to draw. Clip regions narrow one another
// until a pop restores the outer one, which is why several tests make a fresh state for each case.
// The last test carries clipped lines on through a vertex batcher to the null device.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A textured rectangle as the renderer lays it out: (TL, TR, BL), (BL, TR, BR).
std::vector<RenderVertex> Rect(float x, float y, float w, float h, int room = CRenderState::kMaxClipVertices)
{
    // The buffer is longer than the six vertices filled in, because clipping works in place and
    // can return more vertices than it was given.
    std::vector<RenderVertex> v(static_cast<std::size_t>(room));
    const float xs[6] = {x, x + w, x, x, x + w, x + w};
    const float ys[6] = {y, y, y + h, y + h, y, y + h};
    // U and V run from 0 to 1 over the rectangle, so a clipped vertex can be checked with U = (x -
    // left) / width.
    const float us[6] = {0, 1, 0, 0, 1, 1};
    const float vs[6] = {0, 0, 1, 1, 0, 1};
    for (int i = 0; i < 6; ++i) {
        v[i].X = xs[i];
        v[i].Y = ys[i];
        v[i].U = us[i];
        v[i].V = vs[i];
        // With one colour on all six corners, a vertex made by a cut must come out with exactly
        // this colour too.
        v[i].Diffuse = 0xFF804020u;
    }
    return v;
}

std::vector<RenderVertex> Line(float x0, float y0, float x1, float y1)
{
    // Only the first two vertices are set. The caller passes a count of 2, and the rest is room
    // for the clipper.
    std::vector<RenderVertex> v(CRenderState::kMaxClipVertices);
    v[0].X = x0, v[0].Y = y0, v[1].X = x1, v[1].Y = y1;
    return v;
}

// Adds half the absolute cross product of each triple, so winding does not matter, but overlapping
// triangles count twice. For (110,110), (120,110), (110,120) it gives |10 * 10 - 0 * 0| / 2 = 50.
float TriangleArea(const std::vector<RenderVertex>& v, int count)
{
    float a = 0;
    for (int i = 0; i + 2 < count; i += 3)
        a += std::fabs((v[i + 1].X - v[i].X) * (v[i + 2].Y - v[i].Y) - (v[i + 2].X - v[i].X) * (v[i + 1].Y - v[i].Y)) /
             2;
    return a;
}

// A square of side 2r around c, turned by angle.
FloatQuad TurnedSquare(FloatVector c, float r, float angle)
{
    // The square is built around the origin so that the rotation turns it about its own centre.
    // Translating first would swing it around the origin instead.
    FloatQuad q(-r, -r, 2 * r, 2 * r);
    return q * FloatMatrix::MakeRotation(angle) * FloatMatrix::MakeTranslation(c.X, c.Y);
}

struct RenderStateTest : ::testing::Test {
    CRenderState state;
    // The count is a copy that TransformAndClip updates, so the return value is the number of
    // vertices left. The default of 6 fits Rect.
    int Draw(std::vector<RenderVertex>& v, int count = 6)
    {
        state.TransformAndClip(v.data(), count, false);
        return count;
    }
};

TEST_F(RenderStateTest, WithoutClipOnlyTheTransformAndTheHalfPixelShiftApply)
{
    state.SetScreenMatrix(FloatVector(0.5f, 2.0f), FloatVector(10.0f, 20.0f));
    state.MultiplyTransform(FloatMatrix::MakeTranslation(4.0f, 6.0f));
    auto v = Rect(0, 0, 8, 8);
    const auto before = v;
    ASSERT_EQ(Draw(v), 6);
    for (int i = 0; i < 6; ++i) {
        // The order is the transform, then the screen scale and offset, then the half pixel. For x
        // = 8 that is (8 + 4) * 0.5 + 10 - 0.5 = 15.5; scaling before the translation would give
        // 17.5.
        EXPECT_FLOAT_EQ(v[i].X, (before[i].X + 4) * 0.5f + 10 - 0.5f);
        EXPECT_FLOAT_EQ(v[i].Y, (before[i].Y + 6) * 2.0f + 20 - 0.5f);
        EXPECT_EQ(v[i].U, before[i].U);
        EXPECT_EQ(v[i].Diffuse, before[i].Diffuse);
    }
}

TEST_F(RenderStateTest, ClipRectangleKeepsInsideDropsOutsideAndCutsAcross)
{
    state.ClipToQuad(FloatQuad(100, 100, 100, 100));

    auto inside = Rect(120, 120, 50, 50);
    const auto before = inside;
    ASSERT_EQ(Draw(inside), 6);
    for (int i = 0; i < 6; ++i) {
        // The comparison is exact: a draw wholly inside the region is only shifted, not rebuilt by
        // interpolation.
        EXPECT_EQ(inside[i].X, before[i].X - 0.5f);
        EXPECT_EQ(inside[i].U, before[i].U);
    }
    auto left = Rect(10, 120, 50, 50);
    EXPECT_EQ(Draw(left), 0);

    // Across the left edge: the visible part keeps its texture position.
    auto across = Rect(50, 120, 100, 50);
    const int n = Draw(across);
    ASSERT_GT(n, 0);
    EXPECT_EQ(n % 3, 0);
    // The draw spans x from 50 to 150 and the region starts at 100, so a part 50 wide and 50 high
    // remains.
    EXPECT_NEAR(TriangleArea(across, n), 50.0f * 50.0f, 0.01f);
    for (int i = 0; i < n; ++i) {
        // Undoes the half pixel shift, so that the position can be compared with the region and
        // with the rectangle's own coordinates.
        const float x = across[i].X + 0.5f, y = across[i].Y + 0.5f;
        EXPECT_GE(x, 100.0f - 1e-3f);
        EXPECT_LE(x, 150.0f + 1e-3f);
        // On the cut edge x = 100 this expects U = 0.5; a cut that moved the texture would give 0
        // there.
        EXPECT_NEAR(across[i].U, (x - 50) / 100, 1e-4f);
        EXPECT_NEAR(across[i].V, (y - 120) / 50, 1e-4f);
        EXPECT_EQ(across[i].Diffuse, 0xFF804020u);
    }
}

TEST_F(RenderStateTest, DisjointNestedClipsDrawNothingUntilThePop)
{
    state.PushState();
    state.ClipToQuad(FloatQuad(0, 0, 50, 50));
    state.PushState();
    state.ClipToQuad(FloatQuad(100, 100, 50, 50));
    // An empty region is a polygon with no points, which differs from the null pointer that stands
    // for no clipping at all.
    EXPECT_EQ(state.GetClipPolygon()->Count(), 0);
    auto a = Rect(0, 0, 200, 200);
    EXPECT_EQ(Draw(a), 0);
    // Narrowing an empty region keeps it empty.
    state.ClipToQuad(FloatQuad(0, 0, 500, 500));
    auto b = Rect(10, 10, 5, 5);
    EXPECT_EQ(Draw(b), 0);
    state.PopState();
    auto c = Rect(10, 10, 5, 5);
    EXPECT_EQ(Draw(c), 6);
    state.PopState();
    EXPECT_EQ(state.GetClipPolygon(), nullptr);
}

TEST_F(RenderStateTest, TheSameRectangleReplacesTheRegion)
{
    state.ClipToQuad(FloatQuad(100, 100, 100, 100));
    // The shift of 0.3 and 0.2 is small enough to count as the same rectangle. An intersection
    // would have left the right and bottom edges at 200.
    state.ClipToQuad(FloatQuad(100.3f, 100.2f, 100, 100));
    const auto* p = state.GetClipPolygon();
    ASSERT_EQ(p->Count(), 4);
    // Replaced, not intersected: the right edge moved out with it.
    EXPECT_FLOAT_EQ(p->Points[1].X, 200.3f);
    EXPECT_FLOAT_EQ(p->Points[2].Y, 200.2f);
    EXPECT_EQ(state.ClipDepth(), 1);
}

TEST_F(RenderStateTest, AClippedLineStaysALine)
{
    struct Case {
        const char* name;
        FloatQuad region;
        FloatVector a, b;
        float visibleLength;
    };
    // The diamond is a square of half side 50 turned by 45 degrees, so its half diagonal is 50 *
    // 1.41421 = 70.71, and a line through its centre shows twice that.
    const Case cases[] = {
        {"rectangle, across the left edge", FloatQuad(100, 100, 100, 100), {50, 150}, {150, 150}, 50},
        {"rectangle, through both edges", FloatQuad(100, 100, 100, 100), {150, 50}, {150, 250}, 100},
        {"diamond", TurnedSquare({150, 150}, 50, 0.785398163f), {0, 150}, {300, 150}, 2 * 70.7106781f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new state for each case, since a second region on the same state would be cut against
        // the first.
        CRenderState s;
        s.ClipToQuad(c.region);
        auto v = Line(c.a.X, c.a.Y, c.b.X, c.b.Y);
        int n = 2;
        s.TransformAndClip(v.data(), n, false);
        ASSERT_EQ(n, 2);
        EXPECT_NEAR(std::hypot(v[1].X - v[0].X, v[1].Y - v[0].Y), c.visibleLength, 0.05f);
    }
    auto outside = Line(0, 0, 50, 20);
    // The corners of this square lie about 70.7 from (150, 150), so it stays right of x = 79,
    // while the line ends at x = 50.
    state.ClipToQuad(TurnedSquare({150, 150}, 50, 0.3f));
    int n = 2;
    state.TransformAndClip(outside.data(), n, false);
    EXPECT_EQ(n, 0);
}

TEST_F(RenderStateTest, DegenerateTrianglesAreDroppedWithoutNaN)
{
    // A turned region forces the general path.
    state.ClipToQuad(TurnedSquare({150, 150}, 50, 0.4f));
    auto v = Rect(0, 0, 300, 300);
    // Triangle 0 has no area (two equal corners); triangle 1 is a real one.
    v[1] = v[0];
    v[1].U = 1; // so the plane solve would divide by zero
    const int n = Draw(v);
    // The second triangle's long side runs through the region's centre, so half of the region must
    // still be drawn.
    ASSERT_GT(n, 0);
    for (int i = 0; i < n; ++i) {
        EXPECT_TRUE(std::isfinite(v[i].X) && std::isfinite(v[i].U) && std::isfinite(v[i].V)) << i;
        EXPECT_GE(v[i].U, 0.0f);
        EXPECT_LE(v[i].U, 1.0f);
    }
    // With zero height both triangles are flat. They cross the middle of the region, so it is the
    // missing area that drops them.
    auto flat = Rect(100, 150, 100, 0);
    EXPECT_EQ(Draw(flat), 0);
}

TEST_F(RenderStateTest, OrientationComesFromTheWholePolygon)
{
    // The first three corners lie on one line: only the signed area tells the
    // winding, and a wrong one would clip everything away.
    state.ClipToQuad(FloatQuad({100, 100}, {150, 100}, {200, 100}, {100, 200}));
    std::vector<RenderVertex> v(CRenderState::kMaxClipVertices);
    v[0].X = 110, v[0].Y = 110, v[1].X = 120, v[1].Y = 110, v[2].X = 110, v[2].Y = 120;
    int n = 3;
    state.TransformAndClip(v.data(), n, false);
    ASSERT_EQ(n, 3);
    // The small triangle lies wholly inside the region and must keep its area of 10 * 10 / 2.
    EXPECT_NEAR(TriangleArea(v, n), 50.0f, 1e-3f);

    // Either winding of the same region gives the same intersection.
    const FloatVector tri[3] = {{0, 0}, {300, 0}, {0, 300}};
    const FloatVector cw[4] = {{100, 100}, {200, 100}, {200, 200}, {100, 200}};
    const FloatVector ccw[4] = {{100, 100}, {100, 200}, {200, 200}, {200, 100}};
    ClipPolygonBuffer a, b;
    IntersectConvex(cw, 4, tri, 3, a);
    IntersectConvex(ccw, 4, tri, 3, b);
    // The long side of tri, x + y = 300, passes through (200,100) and (100,200) and cuts off only
    // (200,200). Three corners remain, with no duplicates where the line touches a corner.
    EXPECT_EQ(a.Count, 3);
    EXPECT_EQ(b.Count, 3);
    // A clip polygon without area clips everything.
    const FloatVector flat[3] = {{0, 0}, {10, 0}, {20, 0}};
    // The buffer still holds three points from before, so the call must reset the count.
    IntersectConvex(flat, 3, tri, 3, a);
    EXPECT_EQ(a.Count, 0);
}

TEST_F(RenderStateTest, BadQuadsAndVerticesDrawNothing)
{
    struct Case {
        const char* name;
        FloatQuad region;
    };
    const Case regions[] = {
        {"NaN corner", FloatQuad({kNaN, 100}, {200, 100}, {200, 200}, {100, 200})},
        {"zero size", FloatQuad(100, 100, 0, 0)},
        {"zero width, turned", TurnedSquare({150, 150}, 0, 0.3f)},
    };
    for (const Case& c : regions) {
        SCOPED_TRACE(c.name);
        CRenderState s;
        s.PushState();
        s.ClipToQuad(c.region);
        auto v = Rect(0, 0, 400, 400);
        int n = 6;
        s.TransformAndClip(v.data(), n, false);
        // A region that cannot be used must leave an empty clip, not an absent one, or this large
        // draw would come through whole.
        EXPECT_EQ(n, 0);
        s.PopState();
        EXPECT_EQ(s.GetClipPolygon(), nullptr);
    }
    // An inverted region (corners the other way round) clips like the upright one.
    CRenderState upright, inverted;
    upright.ClipToQuad(TurnedSquare({150, 150}, 50, 0.3f));
    const FloatQuad q = TurnedSquare({150, 150}, 50, 0.3f);
    // The same four corners in reverse order give the same square with the opposite winding.
    inverted.ClipToQuad(FloatQuad(q[3], q[2], q[1], q[0]));
    auto a = Rect(120, 60, 200, 200), b = a;
    int na = 6, nb = 6;
    upright.TransformAndClip(a.data(), na, false);
    inverted.TransformAndClip(b.data(), nb, false);
    // Without this check two empty results would have equal areas and pass.
    ASSERT_GT(na, 0);
    EXPECT_NEAR(TriangleArea(a, na), TriangleArea(b, nb), 0.01f);

    // A NaN position, or a transform that makes one, drops the draw.
    auto v = Rect(0, 0, 10, 10);
    // Vertex 2 belongs to the first triangle only, yet the whole draw is dropped, including the
    // finite second one.
    v[2].Y = kNaN;
    EXPECT_EQ(Draw(v), 0);
    CRenderState s;
    s.MultiplyTransform(FloatMatrix::MakeScale(std::numeric_limits<float>::infinity(), 1));
    // These vertices are finite, so checking the input positions alone would not catch the bad
    // transform.
    auto w = Rect(1, 1, 10, 10);
    int n = 6;
    s.TransformAndClip(w.data(), n, true);
    EXPECT_EQ(n, 0);
    // An inverted draw quad (negative width) is clipped like any other.
    CRenderState r;
    r.ClipToQuad(FloatQuad(100, 100, 100, 100));
    auto inv = Rect(150, 120, -100, 50);
    n = 6;
    r.TransformAndClip(inv.data(), n, false);
    // The quad runs from x = 150 back to 50, so 50 by 50 of it lies in the region.
    EXPECT_NEAR(TriangleArea(inv, n), 2500.0f, 0.01f);
}

TEST_F(RenderStateTest, UnbalancedStacksNeitherCrashNorLoseTheBase)
{
    vx::test::LogCapture log;
    for (int i = 0; i < 5; ++i) state.PopState();
    state.PopTransform();
    state.PopColor();
    state.PopBlendMode();
    EXPECT_EQ(state.GetTransform(), FloatMatrix());
    EXPECT_EQ(state.GetColor(), Color());
    EXPECT_EQ(state.GetBlendMode(), 2);
    EXPECT_EQ(state.GetPixelShader(), nullptr);

    // Deeper than the stacks: the extra pushes are undone by their pops.
    for (int i = 0; i < 40; ++i) {
        state.PushState();
        // The blend mode is also changed in pushes beyond the stack's depth, and none of those
        // values may reach the base.
        state.SetBlendMode(i < 30 ? 3 : 1);
    }
    for (int i = 0; i < 40; ++i) state.PopState();
    EXPECT_EQ(state.GetBlendMode(), 2);
    // Eight pops ran on empty stacks, but the message is logged once.
    EXPECT_EQ(log.Count("[graphics][2]: render state stack underflow"), 1);
    EXPECT_EQ(log.Count("[graphics][2]: render state stack overflow"), 1);
}

TEST_F(RenderStateTest, ManyNestedTurnedRegionsStayBounded)
{
    vx::test::LogCapture log;
    for (int k = 0; k < 6; ++k) {
        state.PushState();
        // Six squares about one centre at different angles would share a region of 24 sides, so
        // the state has to keep the number of points down.
        state.ClipToQuad(TurnedSquare({150, 150}, 60, 0.13f * static_cast<float>(k)));
    }
    const auto* p = state.GetClipPolygon();
    ASSERT_NE(p, nullptr);
    EXPECT_GE(p->Count(), 3);
    EXPECT_LE(p->Count(), 12);

    // Big triangles over a many-sided region: the output stays within the buffer.
    std::vector<RenderVertex> v(CRenderState::kMaxClipVertices);
    // Each of these seven triangles covers the whole region and so turns into a full copy of it. A
    // region of 12 sides takes 10 triangles, or 30 vertices, so a third copy would already pass
    // 64.
    for (int t = 0; t < 7; ++t) {
        v[3 * t].X = -1000, v[3 * t].Y = -1000;
        v[3 * t + 1].X = 2000, v[3 * t + 1].Y = -1000;
        v[3 * t + 2].X = -1000, v[3 * t + 2].Y = 2000;
    }
    int n = 21;
    state.TransformAndClip(v.data(), n, false);
    EXPECT_GT(n, 0);
    EXPECT_LE(n, CRenderState::kMaxClipVertices);
    // When the room runs out, the output must still end on a whole triangle.
    EXPECT_EQ(n % 3, 0);
    EXPECT_EQ(log.Count("clipped draw exceeds 64 vertices"), 1);
    // A point at the centre is still inside.
    std::vector<RenderVertex> c(CRenderState::kMaxClipVertices);
    c[0].X = 149, c[0].Y = 149, c[1].X = 151, c[1].Y = 149, c[2].X = 149, c[2].Y = 151;
    n = 3;
    state.TransformAndClip(c.data(), n, false);
    EXPECT_EQ(n, 3);
    for (int k = 0; k < 6; ++k) state.PopState();
    EXPECT_EQ(state.GetClipPolygon(), nullptr);
}

// Clipped lines go to the batcher as lines: each keeps its own two vertices.
using ClippedLineBatchTest = vx::test::NullDeviceTest;

TEST_F(ClippedLineBatchTest, ClippedLinesPairUpInTheLineList)
{
    ASSERT_TRUE(CreateDevice());
    vx::graphics::CVertexBatcher batcher;
    ASSERT_TRUE(batcher.InitDeviceState());
    ASSERT_TRUE(batcher.BeginScene());
    CRenderState state;
    state.ClipToQuad(TurnedSquare({150, 150}, 50, 0.5f));
    const FloatVector ends[3][2] = {{{0, 150}, {300, 150}}, {{150, 0}, {150, 300}}, {{140, 140}, {160, 160}}};
    std::vector<RenderVertex> expected;
    for (const auto& e : ends) {
        auto v = Line(e[0].X, e[0].Y, e[1].X, e[1].Y);
        int n = 2;
        state.TransformAndClip(v.data(), n, false);
        ASSERT_EQ(n, 2);
        // Keeps a copy of each clipped line in draw order, to compare with what reaches the
        // device.
        expected.push_back(v[0]);
        expected.push_back(v[1]);
        batcher.SetTexture(0, nullptr);
        batcher.DrawPrimitive(vx::platform::d3d::D3DPT_LINELIST, v.data(), n);
    }
    batcher.Flush();
    // The three lines share texture and primitive type, so they must arrive as one draw. The
    // assert also guards the index below.
    ASSERT_EQ(Null()->Draws().size(), 1u);
    const auto& d = Null()->Draws()[0];
    EXPECT_EQ(d.primitiveCount, 3u);
    const auto* got = reinterpret_cast<const RenderVertex*>(d.vertices.data());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(got[i].X, expected[i].X) << i;
        EXPECT_EQ(got[i].Y, expected[i].Y) << i;
    }
    // The third line lies inside and is unchanged.
    EXPECT_FLOAT_EQ(got[4].X, 139.5f);
    // Vertices 4 and 5 are the ends of the third line, so its end at 160 arrives as 160 - 0.5.
    EXPECT_FLOAT_EQ(got[5].Y, 159.5f);
}

} // namespace
