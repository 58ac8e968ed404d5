// The hint bubble: its fade, and its frame drawn around the text it shows.
#include "core/resources/Declaration.h"
#include "core/text/StringTable.h"
#include "game/play/hud/HintEffect.h"
#include "graphics/font/FontManager.h"
#include "graphics/text/TextRender.h"
#include "graphics/texture/TextureManager.h"
#include "tests/support/EngineEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>

namespace {

namespace fs = std::filesystem;
using vx::misc::FloatVector;

// Sets up what the bubble needs to appear: a real font, a 40 by 40 frame picture and one string
// with the id 500. The tests call Show with that id and an anchor, move the fade on with Update,
// and read the result from the alpha or from the recorded draws.
class HintEffectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The steps build on each other: the files must be in place before the textures load, and
        // the font declaration names the image "glyphs" from that texture group.
        fs::create_directories(env.Folder().Path() / "fonts");
        for (const char* file : {"dejavu_sans_32.png", "dejavu_sans_32.xml"})
            fs::copy_file(fs::path(VX_DEMO_DATA_DIR) / "fonts" / file, env.Folder().Path() / "fonts" / file);
        env.WriteSolidPng("pics/bubble.png", 40, 40, 0xFFFFFFFFu);
        ASSERT_TRUE(env.LoadTextures(R"(<surfaces><surface path="fonts/dejavu_sans_32.png"/>)"
                                     R"(<surface path="pics/bubble.png"/></surfaces><group id="g">)"
                                     R"(<image id="glyphs" path="fonts/dejavu_sans_32.png"/>)"
                                     R"(<image id="windows_bubblehelp" path="pics/bubble.png"/></group>)"));
        const std::string fonts = R"(<?xml version="1.0"?><fonts><group id="ui">)"
                                  R"(<font id="font_24" image="glyphs" file="fonts/dejavu_sans_32.xml" color="-1"/>)"
                                  R"(</group></fonts>)";
        ASSERT_TRUE(declarations.ParseXmlText(fonts.data(), fonts.size()));
        fontTextures =
            std::make_unique<vx::graphics::CTextureManagerFontSource>(vx::graphics::CTextureManager::Instance());
        // The font manager needs its texture source before it loads the declarations, as the fonts
        // take their glyph pictures from there.
        vx::core::CFontManager::Instance().SetTextureSource(fontTextures.get());
        vx::core::CFontManager::Instance().LoadDeclarations(declarations);
        ASSERT_NE(vx::core::CFontManager::Instance().FindFont("font_24"), nullptr);
        env.WriteFile("properties/strings.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<strings>"
                                                "<string id=\"500\">A brass lantern</string></strings>\n");
        vx::core::CStringTable::Instance().Load();
    }
    // The fixture owns the source while the font manager, a singleton, only points to it. The
    // pointer is cleared before the member is destroyed.
    void TearDown() override { vx::core::CFontManager::Instance().SetTextureSource(nullptr); }

    void Run(game::CHintEffect& hint, float seconds, float dt = 0.016f)
    {
        // Runs for at least the given time, in whole steps: 0.5 s in steps of 0.016 take 32
        // updates, 0.512 s in all.
        for (float t = 0.0f; t < seconds; t += dt) hint.Update(dt);
    }

    vx::test::EngineEnvironment env;
    vx::core::CDeclarationGroup declarations;
    std::unique_ptr<vx::graphics::CTextureManagerFontSource> fontTextures;
};

TEST_F(HintEffectTest, FadesInShowsAndFadesOutToInactive)
{
    game::CHintEffect hint;
    EXPECT_FALSE(hint.IsActive());
    hint.Show(500, {960, 540});
    EXPECT_TRUE(hint.IsActive());
    EXPECT_EQ(hint.GetText(), u"A brass lantern");
    // The fade moves the alpha by 3 per second, so 0.1 s give 0.3 and the whole fade takes a third
    // of a second.
    hint.Update(0.1f);
    EXPECT_NEAR(hint.GetAlpha(), 0.3f, 1e-5f);
    Run(hint, 0.5f);
    EXPECT_FLOAT_EQ(hint.GetAlpha(), 1.0f);
    hint.Hide();
    hint.Update(0.1f);
    EXPECT_NEAR(hint.GetAlpha(), 0.7f, 1e-5f);
    EXPECT_TRUE(hint.IsActive()) << "still fading";
    // After Hide the alpha goes 0.7, 0.4, 0.1 in steps of 0.1 s and the bubble is still active.
    // The last 0.05 s would take it to -0.05, so it stops at 0 and the bubble becomes inactive.
    hint.Update(0.1f);
    hint.Update(0.1f);
    EXPECT_TRUE(hint.IsActive()) << "0.33 s have not passed";
    hint.Update(0.05f);
    EXPECT_FALSE(hint.IsActive());
    EXPECT_FLOAT_EQ(hint.GetAlpha(), 0.0f);
}

// The frame's pieces span the text's measured size plus 30 by 20, centred on
// the anchor, whatever the first-guess rectangle of Show said.
TEST_F(HintEffectTest, FrameIsThirtyWiderAndTwentyHigherThanTheTextAroundTheAnchor)
{
    // The same bubble is shown at both anchors without Hide in between, so the second Show has to
    // move a bubble that is still visible.
    game::CHintEffect hint;
    const FloatVector anchors[] = {{960, 540}, {300, 200}};
    for (const FloatVector& anchor : anchors) {
        SCOPED_TRACE(anchor.X);
        hint.Show(500, anchor);
        Run(hint, 0.5f);
        // The text is measured here with the same font, apart from the bubble, so the expected
        // frame follows the real glyph sizes and needs no fixed numbers.
        vx::misc::IntVector text;
        const vx::misc::IntRect box(0, 0, 1920, 1080);
        ASSERT_TRUE(env.Renderer().GetTextRender().MeasureText(vx::core::CFontManager::Instance().FindFont("font_24"),
                                                               hint.GetText(), box, 64, text));
        ASSERT_GT(text.X, 0);
        env.BeginFrame();
        hint.DrawBubble(env.Renderer());
        // The draws include the text as well. Comparing the texture picks out those of the frame
        // picture, so the glyphs do not count in the extent.
        const void* frame =
            vx::graphics::CTextureManager::Instance().GetTexture("windows_bubblehelp")->GetSurface()->GetD3DTexture();
        float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
        int pieces = 0;
        for (const auto& draw : env.Draws()) {
            if (draw.textures[0] != frame) continue;
            // Each piece is a quad of two triangles, so the nine pieces add up to 18 primitives,
            // in however many draws they come.
            pieces += static_cast<int>(draw.primitiveCount) / 2;
            const auto* v = reinterpret_cast<const vx::graphics::RenderVertex*>(draw.vertices.data());
            for (std::size_t i = 0; i < draw.vertices.size() / sizeof(*v); ++i) {
                left = std::min(left, v[i].X);
                right = std::max(right, v[i].X);
                top = std::min(top, v[i].Y);
                bottom = std::max(bottom, v[i].Y);
            }
        }
        EXPECT_EQ(pieces, 9) << "a nine-slice";
        // A text measured as 200 by 30 would need a frame of 230 by 50, which is 15 more on the
        // left and right and 10 more above and below. One pixel is allowed for rounding.
        EXPECT_NEAR(right - left, static_cast<float>(text.X + 30), 1.0f);
        EXPECT_NEAR(bottom - top, static_cast<float>(text.Y + 20), 1.0f);
        EXPECT_NEAR((left + right) / 2.0f, anchor.X, 1.0f);
        EXPECT_NEAR((top + bottom) / 2.0f, anchor.Y, 1.0f);
    }
}

TEST_F(HintEffectTest, DrawsNothingWhileInactive)
{
    // Show is never called, so there is neither text nor alpha, and even the frame must be left
    // out.
    game::CHintEffect hint;
    env.BeginFrame();
    hint.DrawBubble(env.Renderer());
    EXPECT_EQ(env.QuadCount(), 0u);
}

} // namespace
