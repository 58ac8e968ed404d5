// The text object: its flags as the text renderer takes them, the box that
// grows to its text about an anchor (also when turned), and copies that keep
// the rescaled key points; its drawing onto its quad.
#include "anim_fixture.h"
#include "draw_fixture.h"

#include "anim/Clip.h"
#include "anim/TextObject.h"
#include "tests/graphics/text_fixture.h"

#include <cmath>

namespace {

using namespace vx::misc::anim;
using vx::misc::FloatQuad;
using vx::misc::FloatRect;
using vx::misc::FloatVector;
using vx::test::AnimTest;

// The quad is centred on the position, so its edges are at -50 and 50 across and at -10 and 10
// down; the rotation is in radians.
OrientedBox Box100x20(float rotation = 0.0f) { return {{0, 0}, FloatQuad(-50, -10, 100, 20), rotation}; }

void ExpectNear(const FloatVector& v, float x, float y)
{
    EXPECT_NEAR(v.X, x, 1e-3f);
    EXPECT_NEAR(v.Y, y, 1e-3f);
}

TEST(TextObjectTest, TextFlagsMapOntoTheRenderersFlags)
{
    // The two sets of flags number their bits differently, so a text flag must never be passed to
    // the renderer unmapped: 0x1 turns into 0x20. The first value is the one a new object starts
    // with, as the last check shows.
    EXPECT_EQ(CTextObject::RendererFlags(0x1492), 0x248u);
    EXPECT_EQ(CTextObject::RendererFlags(0x1), 0x20u);
    EXPECT_EQ(CTextObject::RendererFlags(0x20), 0x400u);
    EXPECT_EQ(CTextObject().GetTextFlags(), 0x1492u);
}

TEST(TextObjectTest, ABoxGrowsAboutItsAnchor)
{
    struct Case {
        std::uint32_t anchor;
        float left, right;
        const char* why;
    } cases[] = {
        {CTextObject::kAnchorCentre, -75, 75, "25 to each side"},
        {CTextObject::kAnchorLeft, -50, 100, "only the right corners move, by 50"},
        {CTextObject::kAnchorRight, -100, 50, "only the left corners move"},
        {0, -50, 50, "no anchor: nothing changes across"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Half as wide again means 50 more on a width of 100, and the anchor decides which side
        // takes it. The height factor of 1 leaves top and bottom at -10 and 10.
        const FloatQuad world = CTextObject::ScaleBox(Box100x20(), 1.5f, 1.0f, c.anchor).WorldQuad();
        // Corners run from the top left to the top right, bottom right and bottom left, so corners
        // 0 and 2 together fix all four edges of an unturned box.
        ExpectNear(world[0], c.left, -10);
        ExpectNear(world[2], c.right, 10);
    }
}

TEST(TextObjectTest, ATurnedBoxGrowsInItsOwnFrame)
{
    // A quarter turn: the box's left edge lies along the top of the screen.
    const OrientedBox box = Box100x20(float(M_PI / 2));
    const FloatQuad before = box.WorldQuad();
    const FloatQuad after = CTextObject::ScaleBox(box, 1.5f, 1.0f, CTextObject::kAnchorLeft).WorldQuad();
    ExpectNear(after[0], before[0].X, before[0].Y); // the anchored edge stays
    ExpectNear(after[3], before[3].X, before[3].Y);
    // Corners 0 and 1 span the box's own width, which is 100 * 1.5 however the box is turned.
    EXPECT_NEAR((after[1] - after[0]).Length(), 150.0f, 1e-3f);
}

class TextLayoutTest : public AnimTest {
protected:
    vx::test::MemoryFont letters{vx::test::LetterFontText()};
};

TEST_F(TextLayoutTest, TheTextBoxOnlyGrowsToFitItsText)
{
    CTextObject text;
    // The quad, text box, flags and font are all in place before SetText, because the box is
    // fitted with whatever is set at that time.
    text.SetQuad(FloatQuad(-50, -10, 100, 20));
    text.SetTextBox(FloatRect(0, 0, 100, 20), false);
    text.SetTextFlags(CTextObject::kAnchorCentre);
    text.SetFont(&letters.font);
    text.SetText("abc");
    // The short text needs less than 100, yet the box keeps its width: fitting never shrinks it.
    EXPECT_EQ(text.GetTextBox().Width, 100.0f);
    EXPECT_EQ(text.GetQuad()[0].X, -50.0f);
    text.SetText("abcdefghijklmno");
    // Fifteen letters measure 150 in this font, 50 more than the box had; the centre anchor shares
    // that out as 25 to each side of the quad.
    EXPECT_EQ(text.GetTextBox().Width, 150.0f);
    EXPECT_NEAR(text.GetQuad()[0].X, -75.0f, 1e-3f);
    EXPECT_NEAR(text.GetQuad()[1].X, 75.0f, 1e-3f);
    EXPECT_EQ(text.GetWideText(), u"abcdefghijklmno");
}

TEST_F(TextLayoutTest, AMultiLineTextKeepsItsWidthAndGrowsDownToItsLastCharacter)
{
    CTextObject text;
    text.SetQuad(FloatQuad(-50, -10, 100, 20));
    text.SetTextBox(FloatRect(0, 0, 100, 20), false);
    text.SetTextFlags(CTextObject::kMultiLine | CTextObject::kAnchorTop);
    text.SetFont(&letters.font);
    text.SetText("abcdefghij klmnopqrst uvwxyz");
    EXPECT_EQ(text.GetTextBox().Width, 100.0f);
    vx::graphics::CTextRender render;
    vx::misc::IntRect last;
    // The expected height is measured separately: the renderer lays out the same text in the
    // original box with the same mapped flags, and the bottom of the last character is where the
    // box must end.
    ASSERT_TRUE(render.GetCharRect(&letters.font, text.GetWideText(), vx::misc::IntRect(0, 0, 100, 20),
                                   CTextObject::RendererFlags(text.GetTextFlags()), int(text.GetWideText().size()) - 1,
                                   last));
    // Without this the height check could pass on a text that fits into 20 and makes nothing grow.
    ASSERT_GT(last.Y + last.Height, 20);
    EXPECT_EQ(text.GetTextBox().Height, float(last.Y + last.Height));
    // Grown downwards from its top edge.
    EXPECT_NEAR(text.GetOrientedBox().WorldQuad()[0].Y, -10.0f, 1e-3f);
}

TEST_F(TextLayoutTest, ACopyKeepsTheRescaledKeyPoints)
{
    LoadClips(R"(<Clip id="c" w="100" h="100"><text id="t" vis="true" ft="none" tx_fl="64" bnd="0 0 100 20"
                 py="-50 -10 50 -10 50 10 -50 10"><kp t="0" py="-50 -10 50 -10 50 10 -50 10"/><kp t="10"/></text></Clip>)");
    CClip clip;
    ASSERT_TRUE(clip.Load("c", true));
    // The cast is valid only because the clip declares "t" as a text element; the type name is
    // checked right after it.
    auto& text = static_cast<CTextObject&>(*clip.FindObject("t"));
    EXPECT_STREQ(text.GetTypeName(), "text");
    EXPECT_EQ(text.GetFont(), nullptr); // an unknown font: no layout
    // Kept from before the growth, to show below that the loaded key points are neither used for
    // the rescaled values nor changed by them.
    const ClipKeyPoint* table = text.GetKeyPoints();
    text.SetFont(&letters.font);
    text.SetText("abcdefghijklmno");
    ASSERT_NE(text.GetKeyPoints(), table); // its own copy
    // Grown to the right from its left edge: 150 wide, its centre 25 further right.
    EXPECT_NEAR(text.GetKeyPoints()[0].Corners[2].X, 75.0f, 1e-3f);
    // Corners are relative to the position, so both must change together: the left edge stays at
    // 25 - 75 = -50 and the right one moves to 25 + 75 = 100.
    EXPECT_NEAR(text.GetKeyPoints()[0].Position.X, 25.0f, 1e-3f);
    EXPECT_EQ(table[0].Corners[2].X, 50.0f);
    const std::unique_ptr<CClipObject> copy = text.Clone();
    // The clone needs an array of its own that holds the rescaled values; going back to the loaded
    // table would give a corner at 50 and lose the growth.
    ASSERT_NE(copy->GetKeyPoints(), text.GetKeyPoints());
    EXPECT_NEAR(copy->GetKeyPoints()[0].Corners[2].X, 75.0f, 1e-3f);
    EXPECT_NEAR(copy->GetKeyPoints()[0].Position.X, 25.0f, 1e-3f);
}

} // namespace

namespace {

class TextDrawTest : public vx::test::AnimDrawTest {
protected:
    vx::test::MemoryFont letters{vx::test::LetterFontText()};
    vx::graphics::CTextRender textRender;
};

TEST_F(TextDrawTest, ItsTextAndBackgroundAreDrawnOntoItsQuad)
{
    renderer->SetTextRender(&textRender);
    CTextObject text;
    text.SetQuad(FloatQuad(-50, -10, 100, 20));
    text.SetPosition({400, 300});
    text.SetTextBox(FloatRect(0, 0, 100, 20), false);
    text.SetTextFlags(CTextObject::kAnchorCentre);
    text.SetFont(&letters.font);
    text.SetBackgroundByName("a");
    ASSERT_NE(text.GetBackground(), nullptr);
    EXPECT_STREQ(text.GetBackgroundName(), "a");
    text.SetText("abcdefghijklmno");
    // Drops what was recorded so far, so that the vertices read below come from this one Render
    // call.
    Null()->ClearRecords();
    text.Render(*renderer);
    const auto v = Vertices();
    // With no vertices the two limits would keep their start values and the edge checks would say
    // nothing useful.
    ASSERT_FALSE(v.empty());
    // The background reaches 5 beyond the 150-wide box on each side.
    float left = 1e9f, right = -1e9f;
    for (const auto& vertex : v) {
        // Recorded vertices lie half a pixel to the left of the layout coordinates; adding 0.5
        // undoes that shift before comparing.
        left = std::min(left, vertex.X + 0.5f);
        right = std::max(right, vertex.X + 0.5f);
    }
    // The quad is 150 wide about x = 400, so with the background's margin the drawing spans 320 to
    // 480.
    EXPECT_NEAR(left, 400 - 75 - 5, 0.01f);
    EXPECT_NEAR(right, 400 + 75 + 5, 0.01f);
    text.SetVisible(false);
    Null()->ClearRecords();
    text.Render(*renderer);
    EXPECT_TRUE(Vertices().empty());
}

} // namespace
