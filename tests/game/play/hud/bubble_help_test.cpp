// The speech line and bubble over a font whose every glyph is 10 pixels wide
// and one line high, so layouts are known: words of seven letters and a space
// take 80 pixels, so 17 fit a line of 1400, 11 one of 900, 6 one of 500 and 3
// one of 300.
#include "core/resources/Declaration.h"
#include "core/text/StringTable.h"
#include "game/play/hud/BubbleHelp.h"
#include "game/play/views/ViewManager.h"
#include "graphics/font/FontManager.h"
#include "graphics/texture/TextureManager.h"
#include "scene/SceneView.h"
#include "tests/support/EngineEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

using game::CBubbleHelp;
using vx::misc::IntRect;
using vx::misc::IntVector;

// The pictures differ in size, so a rectangle in a failed check shows which of them it was taken
// from.
constexpr int kBannerWidth = 100, kBannerHeight = 50;
constexpr int kArrowWidth = 20, kArrowHeight = 30;
constexpr int kBubbleHeight = 60;

// There is no space at the end, so n words take 80n - 10 pixels. On a line of 1400, 17 words take
// 1350 and 18 would take 1430; on one of 300, 3 take 230 and 4 would take 310.
std::string Words(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i) text += i ? " remarks" : "remarks";
    return text;
}

// Moves every scene point by (100, 50).
class ShiftedView final : public ka::CSceneView {
public:
    // An offset that differs in x and y makes it visible if the bubble forgets to convert its
    // point or mixes up the axes.
    vx::misc::FloatVector SceneToView(const vx::misc::FloatVector& p) const override
    {
        return {p.X + 100.0f, p.Y + 50.0f};
    }
};

// Holds the view by value, so the pointer it returns is good only while this object lives. Tests
// declare it before the bubbles that use it.
class ShiftedViews final : public game::CViewManager {
public:
    ka::CSceneView* GetTopView() override { return &view; }
    ShiftedView view;
};

class BubbleHelpTest : public ::testing::Test {
protected:
    // The order matters: the textures come first, as the font draws from the image "glyphs", then
    // the font's texture source, then the font itself. The strings are loaded once their file is
    // written.
    void SetUp() override
    {
        env.WriteSolidPng("pics/glyphs.png", 64, 64, 0xFFFFFFFFu);
        env.WriteSolidPng("pics/banner.png", kBannerWidth, kBannerHeight, 0xFF203040u);
        env.WriteSolidPng("pics/arrow.png", kArrowWidth, kArrowHeight, 0xFFFFFFFFu);
        env.WriteSolidPng("pics/bubble.png", 90, kBubbleHeight, 0xFFFFFFFFu);
        ASSERT_TRUE(env.LoadTextures(
            R"(<surfaces><surface path="pics/glyphs.png"/><surface path="pics/banner.png"/>)"
            R"(<surface path="pics/arrow.png"/><surface path="pics/bubble.png"/></surfaces><group id="g">)"
            R"(<image id="glyphs" path="pics/glyphs.png"/><image id="windows_window_replica" path="pics/banner.png"/>)"
            R"(<image id="windows_bubblehelp_arrow" path="pics/arrow.png"/>)"
            R"(<image id="windows_bubblehelp" path="pics/bubble.png"/></group>)"));
        fontTextures =
            std::make_unique<vx::graphics::CTextureManagerFontSource>(vx::graphics::CTextureManager::Instance());
        UseFont(23);
        std::string strings = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<strings>";
        // The text goes into the XML as it is, so it must not hold characters that mean something
        // there.
        const auto add = [&strings](int id, const std::string& text) {
            strings += "<string id=\"" + std::to_string(id) + "\">" + text + "</string>";
        };
        add(1, "The door is locked.");
        add(2, "Something else.");
        // The id is 100 plus the number of words: 120, 139 and 140.
        for (int words : {20, 39, 40}) add(100 + words, Words(words));
        add(600, std::string(600, 'a'));
        // 511 letters and a pair that the cut at 512 would halve.
        add(601, std::string(511, 'a') + "\xF0\x9F\x94\x91" + "bbb");
        env.WriteFile("properties/strings.xml", strings + "</strings>\n");
        vx::core::CStringTable::Instance().Load();
    }
    // The font manager outlives the fixture, while the source is destroyed with it. The pointer
    // has to be cleared before that happens.
    void TearDown() override { vx::core::CFontManager::Instance().SetTextureSource(nullptr); }

    // "font_24" afresh: glyphs a to z of 10 pixels, lines of that height.
    void UseFont(int pixelHeight)
    {
        // Drops the font of the earlier call, so a test can change the line height halfway.
        // Bubbles should be created after this call, as their layout is measured with the font
        // then loaded.
        vx::core::CFontManager::Shutdown();
        std::string xml = "<?xml version=\"1.0\"?>\n<Font Version=\"2\" Padding=\"0 0 0 0\" PixHeight=\"" +
                          std::to_string(pixelHeight) + "\" Baseline=\"" + std::to_string(pixelHeight - 4) +
                          "\" Space=\"10\" SymbolGap=\"0\" LineGap=\"0\">";
        // Only a to z and the few characters below get a glyph, so test texts whose layout matters
        // must keep to these and the space.
        for (char c = 'a'; c <= 'z'; ++c)
            xml += std::string("<Char Code=\"") + c + "\" Rect=\"0 0 10 20\" Width=\"10\" TopOffset=\"0\"/>";
        for (char c : std::string("T.S")) // the sample sentences' capitals and stop
            xml += std::string("<Char Code=\"") + c + "\" Rect=\"0 0 10 20\" Width=\"10\" TopOffset=\"0\"/>";
        env.WriteFile("fonts/fixed.xml", xml + "</Font>\n");
        const std::string fonts = R"(<?xml version="1.0"?><fonts><group id="ui">)"
                                  R"(<font id="font_24" image="glyphs" file="fonts/fixed.xml" color="-1"/>)"
                                  R"(</group></fonts>)";
        // Kept in the fixture so that the parsed group lives on after this call. The group it
        // replaces goes only after the manager using it was shut down.
        declarations = std::make_unique<vx::core::CDeclarationGroup>();
        // A failed ASSERT in a helper leaves just the helper: the test that called it goes on
        // without a font.
        ASSERT_TRUE(declarations->ParseXmlText(fonts.data(), fonts.size()));
        // The source is set again after the shutdown and before the declarations are loaded, since
        // the font's image is found through it.
        vx::core::CFontManager::Instance().SetTextureSource(fontTextures.get());
        vx::core::CFontManager::Instance().LoadDeclarations(*declarations);
        ASSERT_NE(vx::core::CFontManager::Instance().FindFont("font_24"), nullptr);
    }

    // Frames of 25 ms (the game's frame time is at most 100), each followed
    // by the bubble's update. Sums of 0.025 s are not exact in floats, so
    // times and alphas are compared within a step.
    void Run(CBubbleHelp& bubble, int ms)
    {
        // Rounds up to whole frames, so callers pass multiples of 25. With 0 no frame runs and the
        // bubble stays as ShowText left it.
        for (int t = 0; t < ms; t += 25) {
            env.Step(25);
            bubble.Update();
        }
    }

    vx::test::EngineEnvironment env;
    std::unique_ptr<vx::core::CDeclarationGroup> declarations;
    std::unique_ptr<vx::graphics::CTextureManagerFontSource> fontTextures;
};

// The limit is tried from both sides. 40 words make 17 + 17 + 6, three lines of 23 or 69 pixels,
// and stay wide. 20 words at a line height of 35 make 70 and are laid out again at 900, as 11 + 9.
// The text is centred on the 1920 wide screen: (1920 - 1400) / 2 = 260 and (1920 - 900) / 2 = 510.
TEST_F(BubbleHelpTest, TheLineIsLaidOutWideUnlessItIsTallerThan69Pixels)
{
    const struct {
        const char* name;
        int pixelHeight;
        int textId;
        IntRect rect;
    } cases[] = {
        {"one line", 23, 1, {260, 2, 1400, 23}},
        {"three lines of 23 make 69: still 1400", 23, 140, {260, 2, 1400, 69}},
        {"two lines of 35 make 70: at 900, where they are two again", 35, 120, {510, 2, 900, 70}},
        {"two lines of 23 at 1400", 23, 120, {260, 2, 1400, 46}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UseFont(c.pixelHeight);
        CBubbleHelp bubble;
        bubble.ShowText(c.textId, false);
        EXPECT_EQ(bubble.GetMode(), CBubbleHelp::kLine);
        EXPECT_EQ(bubble.GetTextRect(), c.rect);
        // The banner keeps its picture's size at the origin, however wide or tall the text is; its
        // scale comes in only when it is drawn.
        EXPECT_EQ(bubble.GetBackgroundRect(), IntRect(0, 0, kBannerWidth, kBannerHeight));
    }
}

// The fades take the first and the last quarter second of 7 s. At 6.875 s half is left, and at
// 6.975 s a tenth: 10 of the banner's 100 and 25 of the text's 255.
TEST_F(BubbleHelpTest, TheBannerAndTheTextFadeInAndOut)
{
    const struct {
        int ms;
        int banner, text;
    } curve[] = {{0, 0, 0},        {125, 50, 127},  {250, 100, 255}, {2500, 100, 255},
                 {6725, 100, 255}, {6875, 50, 127}, {6975, 10, 25}};
    CBubbleHelp bubble;
    bubble.ShowText(1, false);
    int ms = 0;
    for (const auto& c : curve) {
        SCOPED_TRACE(c.ms);
        // The times in the table count from the start, so only the difference to the previous row
        // is run.
        Run(bubble, c.ms - ms);
        ms = c.ms;
        ASSERT_TRUE(bubble.HasText());
        EXPECT_NEAR(bubble.GetBannerAlpha(), c.banner, 1);
        EXPECT_NEAR(bubble.GetTextAlpha(), c.text, 1);
    }
    // Brings the time to 7.025 s, just past the end.
    Run(bubble, 50);
    EXPECT_FALSE(bubble.HasText()) << "gone after 7 s";

    // Held, the text stays at full strength.
    CBubbleHelp held;
    held.ShowText(2, true);
    Run(held, 10000);
    ASSERT_TRUE(held.HasText());
    // A held text stops its clock at 6.5 s, before the fade-out begins at 6.75 s. That is why it
    // is still at full strength after 10 s.
    EXPECT_FLOAT_EQ(held.GetTime(), 6.5f);
    EXPECT_EQ(held.GetBannerAlpha(), 100);
    EXPECT_EQ(held.GetTextAlpha(), 255);
}

TEST_F(BubbleHelpTest, TheLineIsDrawnWithItsAlphasUnderTheBannerScale)
{
    CBubbleHelp bubble;
    bubble.ShowText(1, false);
    // Halfway through the fade-in, where the banner's alpha of 50 and the text's of 127 are easy
    // to tell apart.
    Run(bubble, 125);
    env.BeginFrame();
    bubble.Draw(env.Renderer());
    const auto vertices = env.Vertices();
    ASSERT_GE(vertices.size(), 6u);
    // The banner first: its rectangle scaled by 1.3 about (960, 0).
    float left = 1e9f, right = -1e9f, bottom = -1e9f;
    for (int i = 0; i < 6; ++i) {
        left = std::min(left, vertices[i].X);
        right = std::max(right, vertices[i].X);
        bottom = std::max(bottom, vertices[i].Y);
        EXPECT_NEAR(static_cast<int>(vertices[i].Diffuse >> 24), 50, 1);
    }
    // With the 100 by 50 test picture this gives x from -288 to -158 and a lower edge at 65. The
    // centre of the scale is the middle of the screen's top edge, so a narrow banner at x 0 moves
    // further left.
    EXPECT_NEAR(left, (0 - 960) * 1.3f + 960, 1.0f);
    EXPECT_NEAR(right, (kBannerWidth - 960) * 1.3f + 960, 1.0f);
    EXPECT_NEAR(bottom, kBannerHeight * 1.3f, 1.0f);
    // What follows the banner's two triangles is the text, drawn with its own alpha.
    for (std::size_t i = 6; i < vertices.size(); ++i)
        EXPECT_NEAR(static_cast<int>(vertices[i].Diffuse >> 24), 127, 1) << i;
}

TEST_F(BubbleHelpTest, ClicksShortenOrRemoveTheRemark)
{
    {
        SCOPED_TRACE("the press that showed it passes; a later one fades it out within 0.5 s");
        CBubbleHelp bubble;
        bubble.ShowText(1, false);
        // No frame has run since ShowText, so this is the same press that brought the text up, and
        // it must not cut it short.
        bubble.OnSceneClick();
        EXPECT_FLOAT_EQ(bubble.GetTime(), 0.0f);
        Run(bubble, 1000);
        // A later click moves the clock to 6.5 s instead of removing the text, so the usual
        // fade-out still plays. After 475 ms the time is 6.975 s with a tenth of the alpha left,
        // and 50 ms more end it.
        bubble.OnSceneClick();
        EXPECT_FLOAT_EQ(bubble.GetTime(), 6.5f);
        Run(bubble, 475);
        EXPECT_NEAR(bubble.GetTextAlpha(), 25, 1);
        Run(bubble, 50);
        EXPECT_FALSE(bubble.HasText());
    }
    {
        SCOPED_TRACE("a bubble at a point: the press that showed it passes too, it lasts 7 s");
        CBubbleHelp bubble;
        bubble.ShowTextAt(1, 500, 500);
        bubble.OnSceneClick();
        EXPECT_FLOAT_EQ(bubble.GetTime(), 0.0f);
        // Stops at 6.9 s and then at 7.1 s, on either side of the 7 s.
        Run(bubble, 6900);
        EXPECT_TRUE(bubble.HasText());
        Run(bubble, 200);
        EXPECT_FALSE(bubble.HasText());
    }
    {
        SCOPED_TRACE("a click in the next frame already counts");
        CBubbleHelp bubble;
        bubble.ShowText(1, false);
        Run(bubble, 25);
        bubble.OnSceneClick();
        EXPECT_FLOAT_EQ(bubble.GetTime(), 6.5f);
    }
    {
        SCOPED_TRACE("a press above y = 80 hides it at once");
        CBubbleHelp bubble;
        bubble.ShowText(1, false);
        // The limit itself does not count: 80 leaves the text, 79 hides it. Both calls return
        // false, also the one that hides it.
        EXPECT_FALSE(bubble.OnPointerDownCheck({500, 80}));
        EXPECT_TRUE(bubble.HasText());
        EXPECT_FALSE(bubble.OnPointerDownCheck({500, 79}));
        EXPECT_FALSE(bubble.HasText());
    }
    {
        SCOPED_TRACE("the same text again is not restarted, another is");
        CBubbleHelp bubble;
        bubble.ShowText(1, false);
        Run(bubble, 3000);
        // Showing the same text again keeps the clock at 3 s but takes over the new hold setting.
        // It also makes the next click count as the press that showed it.
        bubble.ShowText(1, true);
        EXPECT_NEAR(bubble.GetTime(), 3.0f, 1e-3f);
        bubble.OnSceneClick();
        EXPECT_NEAR(bubble.GetTime(), 3.0f, 1e-3f) << "it counts as shown by this press";
        // The clock would have run to 8 s without the hold, past the end of an ordinary remark.
        Run(bubble, 5000);
        EXPECT_TRUE(bubble.HasText()) << "and it holds now";
        bubble.ShowText(2, false);
        EXPECT_FLOAT_EQ(bubble.GetTime(), 0.0f);
    }
}

// The width is chosen by the height at 300. 39 words at 3 a line make 13 lines, 299 pixels, and
// stay; 40 make 14 lines, 322, and are laid out again at 500, where 6 a line give 7 lines or 161.
// A text of one line is 23 high but gets 60 - 14 = 46, so the bubble is never lower than its
// picture.
TEST_F(BubbleHelpTest, TheBubblePointsAtItsScenePoint)
{
    const struct {
        const char* name;
        int textId;
        int width, height;
    } cases[] = {
        {"a short text: the picture's height less the margins", 1, 300, kBubbleHeight - 14},
        {"13 lines of 23 make 299: still 300 wide", 139, 300, 299},
        {"14 lines make 322: at 500, where they are 7", 140, 500, 161},
    };
    ShiftedViews views;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CBubbleHelp bubble;
        bubble.SetViewManager(&views);
        bubble.ShowTextAt(c.textId, 400, 600);
        EXPECT_EQ(bubble.GetMode(), CBubbleHelp::kBubble);
        // (400, 600) in the scene is (500, 650) in the view: the arrow's lower-left corner.
        EXPECT_EQ(bubble.GetArrowRect(), IntRect(500, 650 - kArrowHeight, kArrowWidth, kArrowHeight));
        // Worked upwards from the arrow: for the short text 650 - 30 - 46 - 7 = 567. The
        // background then starts at 560 and is 60 high, so it ends at 620, exactly where the arrow
        // begins. At the sides the margin is 25 pixels.
        const int top = 650 - kArrowHeight - c.height - 7;
        EXPECT_EQ(bubble.GetTextRect(), IntRect(525, top, c.width, c.height));
        EXPECT_EQ(bubble.GetBackgroundRect(), IntRect(500, top - 7, c.width + 50, c.height + 14));
    }

    // It does not fade, and it is gone after 7 s.
    CBubbleHelp bubble;
    bubble.SetViewManager(&views);
    bubble.ShowTextAt(1, 400, 600);
    // At this time a line would be at half strength, so full alpha here shows that the bubble does
    // not fade.
    Run(bubble, 6875);
    env.BeginFrame();
    bubble.Draw(env.Renderer());
    const auto vertices = env.Vertices();
    ASSERT_FALSE(vertices.empty());
    for (const auto& v : vertices) EXPECT_EQ(v.Diffuse >> 24, 255u);
    Run(bubble, 200);
    EXPECT_FALSE(bubble.HasText());
}

// Lengths are counted in UTF-16 units. Text 600 is cut to 512; in text 601 the 512th unit is the
// first half of a pair, so the cut falls one earlier, at 511.
TEST_F(BubbleHelpTest, LongTextsAreCutAt512)
{
    const struct {
        int textId;
        std::size_t length;
    } cases[] = {{600, 512}, {601, 511}}; // a pair is never halved
    for (const auto& c : cases) {
        SCOPED_TRACE(c.textId);
        CBubbleHelp line;
        line.ShowText(c.textId, false);
        EXPECT_EQ(line.GetText().size(), c.length);
        EXPECT_EQ(line.GetText().back(), u'a');
        // Shown again, the cut text is the text already there.
        Run(line, 1000);
        // The table still holds the full text, so it has to be cut before it is compared with the
        // one shown. Otherwise the two would differ and the clock would start again from 0.
        line.ShowText(c.textId, false);
        EXPECT_NEAR(line.GetTime(), 1.0f, 1e-3f);
        CBubbleHelp bubble;
        // The bubble at a point cuts its text in the same way as the line.
        bubble.ShowTextAt(c.textId, 10, 900);
        EXPECT_EQ(bubble.GetText().size(), c.length);
    }
}

} // namespace
