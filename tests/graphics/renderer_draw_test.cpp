// The renderer's untextured drawing on the null device: the vertex layouts,
// the colour rules, the clamp of filled quads, the state stacks as draws see
// them, bad input, and the text entry points.
#include "graphics/RendererInternal.h"
#include "renderer_fixture.h"

#include "graphics/font/Font.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace vx::platform::d3d;
using vx::graphics::CRenderer;
using vx::graphics::RenderVertex;
using vx::misc::Color;
using vx::misc::FloatQuad;
using vx::misc::FloatRect;
using vx::misc::FloatVector;

// Draws lines, outlines, filled quads and text through a real renderer on a recording device and
// compares the results with exact numbers. SetUp opens a frame, so a test can draw at once.
// Drawn() and Vertices() from the fixture flush the queue and return what the device received,
// while Queued() looks at the batcher before a flush and so shows draws that were dropped early.
// Text never becomes vertices here: RecordingText takes the place of the text renderer and keeps
// the arguments it is handed.
class RendererDrawTest : public vx::test::RendererTest {
protected:
    void SetUp() override
    {
        // The base must run first, since it creates the renderer and sets the 800 by 600 source
        // size that StartFrame relies on.
        RendererTest::SetUp();
        StartFrame();
    }
    // Reads the count without flushing, so 0 proves that a draw was refused before it reached the
    // batch. Drawn() would flush and change what is being measured.
    int Queued() { return vx::graphics::CRendererInternal::GetVertexBatcher(*renderer).QueuedVertices(); }
};

// Position less the half-pixel shift, as the device receives it.
void ExpectAt(const RenderVertex& v, float x, float y)
{
    // Direct3D 9 puts pixel centres on whole coordinates, hence the shift: design point 10 arrives
    // as 9.5. This holds without scaling only because source size and back buffer are equal.
    EXPECT_FLOAT_EQ(v.X, x - 0.5f);
    EXPECT_FLOAT_EQ(v.Y, y - 0.5f);
}

TEST_F(RendererDrawTest, LinesAndFilledQuadsHaveTheirLayouts)
{
    renderer->DrawLine({10, 20}, {30, 40}, Color(0xFF112233u));
    renderer->FillQuad(FloatQuad({100, 100}, {200, 110}, {190, 220}, {90, 210}), Color(0x80FFFFFFu));
    const auto drawn = Drawn();
    // A line list and a triangle list cannot share one draw call, so the two shapes arrive as two
    // records, in the order they were drawn.
    ASSERT_EQ(drawn.size(), 2u);

    ASSERT_EQ(drawn[0].type, D3DPT_LINELIST);
    ASSERT_EQ(drawn[0].vertices.size(), 2u);
    ExpectAt(drawn[0].vertices[0], 10, 20);
    ExpectAt(drawn[0].vertices[1], 30, 40);
    EXPECT_EQ(drawn[0].texture, nullptr);

    ASSERT_EQ(drawn[1].type, D3DPT_TRIANGLELIST);
    ASSERT_EQ(drawn[1].vertices.size(), 6u);
    const FloatVector corners[4] = {{100, 100}, {200, 110}, {190, 220}, {90, 210}};
    // Both triangles start at corner 0: 0-1-2, then 0-2-3. Vertex 3 is therefore corner 0 again,
    // at (99.5, 99.5).
    const int order[6] = {0, 1, 2, 0, 2, 3};
    for (int i = 0; i < 6; ++i) {
        const RenderVertex& v = drawn[1].vertices[i];
        ExpectAt(v, corners[order[i]].X, corners[order[i]].Y);
        EXPECT_EQ(v.Diffuse, 0x80FFFFFFu);
        EXPECT_EQ(v.Z, 0.0f);
        EXPECT_EQ(v.Rhw, 1.0f);
        EXPECT_EQ(v.Specular, 0u);
        EXPECT_EQ(v.U, 0.0f);
        EXPECT_EQ(v.V, 0.0f);
    }
}

TEST_F(RendererDrawTest, TheOutlineIsFourLinesInCornerOrder)
{
    // The rectangle is given as position and size, so its right edge is 10 + 100 = 110 and its
    // bottom edge 20 + 50 = 70.
    renderer->DrawRect(FloatRect(10, 20, 100, 50), Color());
    const auto v = Vertices();
    ASSERT_EQ(v.size(), 8u);
    // 0 to 3, 1 to 0, 2 to 1, 3 to 2 (corners top-left, top-right, bottom-right, bottom-left).
    const float expected[8][2] = {{10, 20}, {10, 70}, {110, 20}, {10, 20}, {110, 70}, {110, 20}, {10, 70}, {110, 70}};
    for (int i = 0; i < 8; ++i) ExpectAt(v[i], expected[i][0], expected[i][1]);
}

TEST_F(RendererDrawTest, AFilledQuadIsClampedToTheBackBuffer)
{
    // Runs from -100 to 1100 across and from -50 to 850 down, past all four edges of the 800 by
    // 600 buffer.
    renderer->FillQuad(FloatQuad(-100, -50, 1200, 900), Color());
    const auto v = Vertices();
    ASSERT_EQ(v.size(), 6u);
    for (const RenderVertex& x : v) {
        // Exactly 0 or 800 shows that the clamp follows the half-pixel shift. Clamping first would
        // leave -0.5 and 799.5.
        EXPECT_TRUE(x.X == 0.0f || x.X == 800.0f) << x.X;
        EXPECT_TRUE(x.Y == 0.0f || x.Y == 600.0f) << x.Y;
    }
}

TEST_F(RendererDrawTest, ColoursAreModulatedAndAlphaZeroQueuesNothing)
{
    renderer->SetColor(Color(128, 255, 255, 255));
    renderer->DrawLine({0, 0}, {10, 10}, Color(255, 255, 0, 0));
    // Each channel is the product of both colours over 255: alpha 255 * 128 / 255 = 128 (0x80),
    // red stays 255, green and blue stay 0.
    EXPECT_EQ(Vertices().at(0).Diffuse, 0x80FF0000u);
    // Without this the line above would still be in the records and the check for no draws at the
    // end would fail.
    Null()->ClearRecords();

    renderer->DrawLine({0, 0}, {10, 10}, Color(0, 255, 255, 255));
    renderer->FillQuad(FloatQuad(0, 0, 10, 10), Color(0, 255, 255, 255));
    EXPECT_EQ(Queued(), 0);
    // The other way round: the draw's own colour is opaque, but the current alpha of 0 makes the
    // product invisible.
    renderer->SetColor(Color(0, 255, 255, 255));
    renderer->DrawLine({0, 0}, {10, 10}, Color());
    renderer->FillQuad(FloatQuad(0, 0, 10, 10), Color());
    EXPECT_EQ(Queued(), 0);
    EXPECT_TRUE(Drawn().empty());
}

TEST_F(RendererDrawTest, ChannelsOutOfRangeDoNotSpillIntoTheirNeighbours)
{
    // 300 red and -5 blue: a plain packing would carry red into the alpha byte
    // and fill green and red with the sign bits of blue.
    renderer->SetColor(Color(255, 255, 255, 255));
    renderer->DrawLine({0, 0}, {10, 10}, Color(255, 300, 20, -5));
    // Red 300 is limited to FF, green 20 is 14 in hex, and blue -5 becomes 00.
    EXPECT_EQ(Vertices().at(0).Diffuse, 0xFFFF1400u);
}

TEST_F(RendererDrawTest, TransformColourAndBlendStacksReachTheDraws)
{
    renderer->PushState();
    renderer->MultiplyTransform(vx::misc::FloatMatrix::MakeTranslation(100, 50));
    // Point (1, 1) is scaled to (2, 2) and then moved to (102, 52). In the opposite order it would
    // land on (202, 102).
    renderer->MultiplyTransform(vx::misc::FloatMatrix::MakeScale(2, 2)); // applies first
    renderer->SetColor(Color(0xFF00FF00u));
    renderer->SetBlendMode(CRenderer::BlendAdditive);
    renderer->FillQuad(FloatQuad(1, 1, 10, 10), Color());
    // Restores transform, colour and blend mode together, so the second quad must come out
    // untouched at (1, 1), white and with normal blending.
    renderer->PopState();
    renderer->FillQuad(FloatQuad(1, 1, 10, 10), Color());

    // The device records hold only what has been sent, so the queue has to go out before they are
    // counted.
    renderer->Flush();
    const auto& draws = Null()->Draws();
    ASSERT_EQ(draws.size(), 2u); // the blend change splits the batch
    EXPECT_EQ(draws[0].srcBlend, static_cast<DWORD>(D3DBLEND_SRCALPHA));
    EXPECT_EQ(draws[0].destBlend, static_cast<DWORD>(D3DBLEND_ONE));
    EXPECT_EQ(draws[1].destBlend, static_cast<DWORD>(D3DBLEND_INVSRCALPHA));
    const auto drawn = Drawn();
    ExpectAt(drawn[0].vertices[0], 102, 52);
    EXPECT_EQ(drawn[0].vertices[0].Diffuse, 0xFF00FF00u);
    ExpectAt(drawn[1].vertices[0], 1, 1);
    EXPECT_EQ(drawn[1].vertices[0].Diffuse, 0xFFFFFFFFu);

    // The single stacks restore their own value only.
    renderer->PushColor();
    renderer->SetColor(Color(0xFF0000FFu));
    renderer->PushBlendMode();
    renderer->SetBlendMode(CRenderer::BlendNone);
    renderer->PushTransform();
    renderer->MultiplyTransform(vx::misc::FloatMatrix::MakeTranslation(5, 5));
    renderer->PopTransform();
    renderer->PopBlendMode();
    EXPECT_EQ(renderer->GetBlendMode(), CRenderer::BlendNormal);
    // Still blue after the transform and blend pops, because the colour stack has not been popped
    // yet. A shared stack would fail here.
    EXPECT_EQ(renderer->GetColor(), Color(0xFF0000FFu));
    EXPECT_EQ(renderer->GetTransform(), vx::misc::FloatMatrix());
    renderer->PopColor();
    EXPECT_EQ(renderer->GetColor(), Color());
}

TEST_F(RendererDrawTest, AClipRegionCutsTheDraws)
{
    renderer->PushState();
    renderer->ClipToRect(FloatQuad(100, 100, 100, 100));
    renderer->FillQuad(FloatQuad(0, 0, 50, 50), Color()); // outside
    EXPECT_EQ(Queued(), 0);
    // Covers 150 to 250 on both axes while the region ends at 200, so what remains is 150 to 200,
    // or 149.5 to 199.5 after the shift.
    renderer->FillQuad(FloatQuad(150, 150, 100, 100), Color()); // crosses two edges
    renderer->PopState();
    const auto v = Vertices();
    // Only a lower bound, since the number of triangles a cut shape is split into is not part of
    // the rule.
    ASSERT_GE(v.size(), 3u);
    for (const RenderVertex& x : v) {
        EXPECT_GE(x.X, 149.5f - 1e-3f);
        EXPECT_LE(x.X, 199.5f + 1e-3f);
    }
}

TEST_F(RendererDrawTest, BadInputDrawsNothing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    renderer->DrawRect(FloatRect(nan, 0, 10, 10), Color());
    renderer->DrawRect(FloatRect(0, 0, 10, inf), Color());
    renderer->DrawLine({nan, 0}, {10, 10}, Color());
    // One infinite corner is enough to reject the whole quad, not just the triangle that uses it.
    renderer->FillQuad(FloatQuad({0, 0}, {inf, 0}, {10, 10}, {0, 10}), Color());
    renderer->DrawTextureRect(nullptr, FloatRect(0, 0, 10, 10), {0, 0, 1, 1}, Color());
    renderer->DrawTextureQuad(nullptr, FloatQuad(0, 0, 10, 10), {0, 0, 1, 1}, Color());
    renderer->DrawTextureNineSlice(nullptr, FloatRect(0, 0, 10, 10), {0, 0, 1, 1}, Color());
    renderer->DrawFrameAt(nullptr, 0, 0, 0, Color());
    renderer->DrawRegion(nullptr, FloatRect(0, 0, 10, 10), {0, 0, 4, 4}, Color());
    renderer->DrawRegionNineSlice(nullptr, FloatRect(0, 0, 10, 10), {0, 0, 4, 4}, Color());
    const FloatVector p[3] = {{0, 0}, {1, 0}, {0, 1}};
    renderer->DrawTexturedTriangle(nullptr, p, p, Color());
    EXPECT_EQ(Queued(), 0);

    // Pops without pushes leave the base entries in place.
    for (int i = 0; i < 40; ++i) {
        renderer->PopState();
        renderer->PopColor();
        renderer->PopTransform();
        renderer->PopBlendMode();
    }
    EXPECT_EQ(renderer->GetColor(), Color());
    EXPECT_EQ(renderer->GetBlendMode(), CRenderer::BlendNormal);
    renderer->FillQuad(FloatQuad(1, 1, 10, 10), Color());
    // One whole quad, 6 vertices, shows that the rejected calls and surplus pops left the renderer
    // able to draw.
    EXPECT_EQ(Queued(), 6);
    EXPECT_TRUE(renderer->EndFrame());
}

// Records what the text operations hand the text renderer.
class RecordingText : public vx::graphics::ITextRenderer {
public:
    bool RenderText(CRenderer&, vx::graphics::CRenderState&, const vx::graphics::CFont* font, const char16_t* text,
                    const vx::misc::IntRect& r, std::uint32_t f, int length, const Color& tc, const Color& bg,
                    const Color& sel, const Color& selBg, int first, int last) override
    {
        // The values must follow the field order of Call. Null text is stored as an empty string,
        // because a string cannot be built from a null pointer.
        calls.push_back({font, text ? text : u"", r, f, length, tc, bg, sel, selBg, first, last});
        return true;
    }
    struct Call {
        const vx::graphics::CFont* font;
        std::u16string text;
        vx::misc::IntRect rect;
        std::uint32_t flags;
        int length;
        Color text_, back, selected, selectionBack;
        int first, last;
    };
    std::vector<Call> calls;
};

TEST_F(RendererDrawTest, TextAtAPointIsLaidOutInAnAnchoredBox)
{
    RecordingText text;
    vx::graphics::CFont font;
    renderer->SetTextRender(&text);

    struct Case {
        float x, y;
        int h, v;
        vx::misc::IntRect box;
        std::uint32_t flags;
    };
    // With 0 the box is centred on the point (960 - 500 = 460), with 1 it ends there (960 - 1000 =
    // -40), and with other values it starts there and adds no flag. Fractions are cut towards zero
    // after the subtraction: 3.5 - 1000 = -996.5 gives -996, whereas cutting 3.5 first would give
    // -997.
    const Case cases[] = {
        {960, 540, 0, 0, {460, 40, 1000, 1000}, 0x40 | 0x200},
        {960, 540, 1, 1, {-40, -460, 1000, 1000}, 0x80 | 0x400},
        {960.7f, 540.9f, 2, 7, {960, 540, 1000, 1000}, 0},
        {-10.5f, 3.5f, 0, 1, {-510, -996, 1000, 1000}, 0x40 | 0x400},
    };
    for (const Case& c : cases) {
        // Each case must see its own single call, so the previous one is dropped.
        text.calls.clear();
        ASSERT_TRUE(renderer->DrawTextAt(&font, u"Hi", c.x, c.y, c.h, c.v, Color(0xFF102030u), Color(0x40000000u)));
        ASSERT_EQ(text.calls.size(), 1u);
        const RecordingText::Call& call = text.calls[0];
        EXPECT_EQ(call.rect, c.box) << c.x << "," << c.y;
        EXPECT_EQ(call.flags, c.flags);
        EXPECT_EQ(call.length, 0);
        EXPECT_EQ(call.text_, Color(0xFF102030u));
        EXPECT_EQ(call.back, Color(0x40000000u));
        EXPECT_EQ(call.selected.ToArgb(), 0u);
        EXPECT_EQ(call.selectionBack.ToArgb(), 0u);
        // The point form takes no selection arguments, so it passes -1 for both ends and zero for
        // both selection colours.
        EXPECT_EQ(call.first, -1);
        EXPECT_EQ(call.last, -1);
    }

    text.calls.clear();
    // RecordingText returns true for every call, so false can only come from the renderer turning
    // the input away beforehand.
    EXPECT_FALSE(renderer->DrawTextAt(nullptr, u"Hi", 0, 0, 0, 0, Color(), Color()));
    EXPECT_FALSE(renderer->DrawTextAt(&font, u"", 0, 0, 0, 0, Color(), Color()));
    EXPECT_FALSE(renderer->DrawTextAtPtr(&font, nullptr, 0, 0, 0, 0, Color(), Color()));
    EXPECT_TRUE(text.calls.empty());

    // The layout form passes everything on unchanged.
    ASSERT_TRUE(renderer->DrawText(&font, u"abc", {1, 2, 3, 4}, 0x1008, 2, Color(1, 2, 3, 4), Color(5, 6, 7, 8),
                                   Color(9, 10, 11, 12), Color(13, 14, 15, 16), 0, 1));
    ASSERT_EQ(text.calls.size(), 1u);
    EXPECT_EQ(text.calls[0].font, &font);
    EXPECT_EQ(text.calls[0].text, u"abc");
    EXPECT_EQ(text.calls[0].rect, vx::misc::IntRect(1, 2, 3, 4));
    EXPECT_EQ(text.calls[0].flags, 0x1008u);
    // The length of 2 is shorter than the text, yet all three characters arrive: applying it is
    // left to the text renderer.
    EXPECT_EQ(text.calls[0].length, 2);
    EXPECT_EQ(text.calls[0].selectionBack, Color(13, 14, 15, 16));
    EXPECT_EQ(text.calls[0].last, 1);
}

} // namespace
