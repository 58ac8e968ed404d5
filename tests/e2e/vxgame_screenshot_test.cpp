// What vxgame shows on a real X server: the demo window's line of text in the
// generated DejaVu font over the demo scene, and no engine software cursor over
// it (the game's own cursors switch the engine's off), compared pixel by pixel
// with a picture this test composes itself from the same font texture, font
// description, scene picture and cursor picture; and
// black letter-box bars when the player's settings ask for full screen on a
// screen of another aspect.
#include "core/pack/PackFileSystem.h"
#include "core/resources/Declaration.h"
#include "core/text/StringTable.h"
#include "game/app/DemoWindow.h"
#include "game/app/Version.h"
#include "graphics/font/FontManager.h"
#include "graphics/imagelib/ImageLib.h"
#include "graphics/texture/Surface.h"
#include "graphics/texture/Texture.h"
#include "graphics/texture/TextureManager.h"
#include "graphics/texture/TextureTable.h"
#include "tests/e2e/GameRun.h"
#include "tests/support/Screenshot.h"
#include "tests/support/Xvfb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <sstream>
#include <thread>

namespace {

using vx::misc::IntRect;
using vx::platform::CChildProcess;
using vx::test::GameHome;
using vx::test::kGame;
using vx::test::kSuppressions;
using vx::test::RgbImage;
using Clock = std::chrono::steady_clock;

constexpr int kDesignWidth = 1920;
constexpr int kDesignHeight = 1080;

// An ARGB picture of the demo data, decoded by the engine's image library.
bool Decode(const char* path, vx::misc::imagelib::CImageBuffer& image)
{
    return vx::misc::imagelib::DecodeImageFile(path, image) && !image.IsEmpty();
}

// The surface file behind a declared image.
std::string SurfacePath(vx::graphics::CTextureManager& textures, const char* image)
{
    vx::graphics::CTexture* texture = textures.GetTexture(image);
    return texture && texture->GetSurface() ? texture->GetSurface()->GetPath() : "";
}

// Blends an ARGB picture (tinted by an ARGB colour) over an RGB one at (x, y)
// the way the device blends source alpha.
void Blend(RgbImage& target, const vx::misc::imagelib::CImageBuffer& source, int sx, int sy, int w, int h, int x, int y,
           std::uint32_t tint)
{
    const std::uint32_t tr = (tint >> 16) & 0xFF, tg = (tint >> 8) & 0xFF, tb = tint & 0xFF, ta = tint >> 24;
    for (int j = 0; j < h; ++j) {
        for (int i = 0; i < w; ++i) {
            const int px = x + i, py = y + j;
            if (px < 0 || py < 0 || px >= target.width || py >= target.height) continue;
            const std::uint32_t s = source.GetPixels()[std::size_t(sy + j) * source.GetWidth() + std::size_t(sx + i)];
            const std::uint32_t a = ((s >> 24) * ta + 127) / 255;
            const std::uint32_t sr = (((s >> 16) & 0xFF) * tr + 127) / 255;
            const std::uint32_t sg = (((s >> 8) & 0xFF) * tg + 127) / 255;
            const std::uint32_t sb = ((s & 0xFF) * tb + 127) / 255;
            std::uint32_t& d = target.pixels[std::size_t(py) * target.width + px];
            auto mix = [a](std::uint32_t src, std::uint32_t dst) { return (src * a + dst * (255 - a) + 127) / 255; };
            d = (mix(sr, (d >> 16) & 0xFF) << 16) | (mix(sg, (d >> 8) & 0xFF) << 8) | mix(sb, d & 0xFF);
        }
    }
}

// The demo frame as it must look in the window at a scale of one: the scene,
// the line of text laid out from the font description (centred across its
// rectangle, one line from the top), and the cursor picture centred on the
// pointer. Also the scene alone, and where the text and the cursor went.
struct Reference {
    RgbImage scene;
    RgbImage expected;
    // The same without the software cursor.
    RgbImage withoutCursor;
    RgbImage textShifted; // the text two pixels to the right: a misplaced line
    IntRect textBox;      // every glyph's quad
    IntRect cursorBox;
    std::string error;

    bool Build(const vx::misc::IntVector& pointer)
    {
        vx::core::CPackFileSystem::Init(VX_DEMO_DIR, "");
        vx::core::CStringTable::Instance().Load();
        vx::graphics::CTextureDeclarationTable table;
        if (!table.LoadDefault()) return Fail("no texture table");
        vx::graphics::CTextureManager textures;
        textures.BuildTextureInformation(table);
        vx::core::CDeclarationGroup declarations;
        declarations.LoadFile("properties/fonts.xml");
        vx::graphics::CTextureManagerFontSource fontTextures(textures);
        vx::core::CFontManager fonts;
        fonts.SetTextureSource(&fontTextures);
        fonts.LoadDeclarations(declarations);
        const vx::graphics::CFont* font = fonts.FindFont(game::CDemoWindow::kTextFont);
        if (!font) return Fail("no font");

        vx::misc::imagelib::CImageBuffer scenePicture, glyphs, cursor;
        if (!Decode(SurfacePath(textures, game::CDemoWindow::kBackground).c_str(), scenePicture))
            return Fail("no scene picture");
        if (scenePicture.GetWidth() != kDesignWidth || scenePicture.GetHeight() != kDesignHeight)
            return Fail("the scene is not drawn at a scale of one");
        if (!Decode(SurfacePath(textures, font->GetTexture() ? font->GetTexture()->GetName() : "").c_str(), glyphs))
            return Fail("no glyph texture");
        if (!Decode(SurfacePath(textures, "cursor_arrow").c_str(), cursor)) return Fail("no cursor picture");

        scene.width = kDesignWidth;
        scene.height = kDesignHeight;
        scene.pixels.resize(std::size_t(kDesignWidth) * kDesignHeight);
        for (std::size_t i = 0; i < scene.pixels.size(); ++i) scene.pixels[i] = scenePicture.GetPixels()[i] & 0xFFFFFF;
        expected = scene;
        textShifted = scene;

        const std::u16string text = vx::core::CStringTable::Instance().GetString(game::CDemoWindow::kTextString);
        if (text.size() < 20) return Fail("no line of text");
        const IntRect rect = game::CDemoWindow::kTextRect;
        const std::uint32_t tint = font->GetColor().ToArgb();
        // The line's width, then its glyphs from the centred start.
        long long width = 0;
        char16_t previous = 0;
        for (char16_t c : text) {
            if (const vx::graphics::FontGlyph* g = font->FindGlyph(c))
                width += font->GetKerning(g, previous) + g->Advance() + font->GetSymbolGap();
            previous = c;
        }
        long long x = std::max(0LL, (rect.Width - width) / 2);
        previous = 0;
        int left = kDesignWidth, top = kDesignHeight, right = 0, bottom = 0;
        for (char16_t c : text) {
            if (const vx::graphics::FontGlyph* g = font->FindGlyph(c)) {
                x += font->GetKerning(g, previous);
                const int gx = rect.X + static_cast<int>(x) - font->GetPadding().Left;
                const int gy = rect.Y + g->TopOffset();
                if (g->Width() > 0 && g->Height() > 0) {
                    Blend(expected, glyphs, g->X(), g->Y(), g->Width(), g->Height(), gx, gy, tint);
                    Blend(textShifted, glyphs, g->X(), g->Y(), g->Width(), g->Height(), gx + 2, gy, tint);
                    left = std::min(left, gx);
                    top = std::min(top, gy);
                    right = std::max(right, gx + g->Width());
                    bottom = std::max(bottom, gy + g->Height());
                }
                x += g->Advance() + font->GetSymbolGap();
            }
            previous = c;
        }
        if (right <= left || bottom <= top) return Fail("the line has no glyphs");
        textBox = IntRect(left, top, right - left, bottom - top);

        // The software cursor is centred on the pointer, which stands over the
        // even middle of the controls window's background.
        const int cw = static_cast<int>(cursor.GetWidth()), ch = static_cast<int>(cursor.GetHeight());
        cursorBox = IntRect(pointer.X - cw / 2, pointer.Y - ch / 2, cw, ch);
        vx::misc::imagelib::CImageBuffer frame;
        if (!Decode(SurfacePath(textures, "ui_frame").c_str(), frame)) return Fail("no window background");
        const int fx = static_cast<int>(frame.GetWidth()) / 2, fy = static_cast<int>(frame.GetHeight()) / 2;
        for (int y = cursorBox.Y - 16; y < cursorBox.Y + ch + 16; ++y)
            for (int x = cursorBox.X - 16; x < cursorBox.X + cw + 16; ++x) {
                Blend(expected, frame, fx, fy, 1, 1, x, y, 0xFFFFFFFFu);
                Blend(textShifted, frame, fx, fy, 1, 1, x, y, 0xFFFFFFFFu);
            }
        withoutCursor = expected;
        Blend(expected, cursor, 0, 0, cw, ch, cursorBox.X, cursorBox.Y, 0xFFFFFFFFu);
        Blend(textShifted, cursor, 0, 0, cw, ch, cursorBox.X, cursorBox.Y, 0xFFFFFFFFu);
        return true;
    }

    bool Fail(const char* why)
    {
        error = why;
        return false;
    }
};

// How far a region of a picture (at an offset) is from the reference.
struct Difference {
    int pixels = 0;
    int off = 0; // a channel more than the tolerance away
    int worst = 0;

    // Small rounding differences of the blend and the filter are allowed:
    // a few stray pixels, none of them far off.
    bool Matches() const { return pixels > 0 && off * 500 <= pixels; }
    std::string Describe() const
    {
        std::ostringstream s;
        s << off << " of " << pixels << " pixels off, worst channel difference " << worst;
        return s.str();
    }
};

constexpr int kTolerance = 24;

Difference Compare(const RgbImage& shot, int ox, int oy, const RgbImage& reference, const IntRect& region)
{
    Difference d;
    for (int y = region.Y; y < region.Y + region.Height; ++y) {
        for (int x = region.X; x < region.X + region.Width; ++x) {
            if (x < 0 || y < 0 || x >= reference.width || y >= reference.height) continue;
            if (x + ox < 0 || y + oy < 0 || x + ox >= shot.width || y + oy >= shot.height) continue;
            const std::uint32_t a = shot.At(x + ox, y + oy), b = reference.At(x, y);
            int worst = 0;
            for (int shift : {0, 8, 16})
                worst = std::max(worst, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
            ++d.pixels;
            d.worst = std::max(d.worst, worst);
            if (worst > kTolerance) ++d.off;
        }
    }
    return d;
}

IntRect Grow(const IntRect& r, int by) { return IntRect(r.X - by, r.Y - by, r.Width + 2 * by, r.Height + 2 * by); }

TEST(XvfbScreenshot, LineOfTextAndCursorMatchTheComposedReference)
{
    if (!vx::test::CanCaptureScreen()) GTEST_SKIP() << "xwd is not available";
    constexpr int kScreenWidth = 2560, kScreenHeight = 1440;
    vx::test::XvfbServer x;
    if (!x.Start(kScreenWidth, kScreenHeight)) GTEST_SKIP() << "Xvfb is not available";
    // The window of 1920x1080 stands centred on the screen (no window manager
    // adds a frame), and a new X server puts the pointer in the middle: the
    // middle of the design frame.
    const int ox = (kScreenWidth - kDesignWidth) / 2, oy = (kScreenHeight - kDesignHeight) / 2;
    Reference reference;
    ASSERT_TRUE(reference.Build({kDesignWidth / 2, kDesignHeight / 2})) << reference.error;
    const IntRect textRegion = Grow(reference.textBox, 6);
    const IntRect cursorRegion = Grow(reference.cursorBox, 4);
    // The comparison tells a missing or misplaced line from the real one.
    ASSERT_FALSE(Compare(reference.scene, 0, 0, reference.expected, textRegion).Matches());
    ASSERT_FALSE(Compare(reference.textShifted, 0, 0, reference.expected, textRegion).Matches());
    ASSERT_FALSE(Compare(reference.scene, 0, 0, reference.expected, cursorRegion).Matches());

    GameHome home;
    // Windowed: without settings the game starts full screen.
    home.WriteSettings("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<GameSettings screen_mode=\"0\"/>\n");
    CChildProcess game;
    ASSERT_TRUE(game.Start({kGame, game::kDemoControlsOption},
                           home.Environment(vx::test::ChildOnDisplay(x.Display(), kSuppressions))));
    ASSERT_TRUE(home.WaitForLog("change screen mode complete", 60000)) << home.Log();
    // Frames come slowly under the sanitizers: look until the frame is complete.
    Difference text, cursor;
    std::string error;
    const auto end = Clock::now() + std::chrono::seconds(60);
    bool captured = false;
    while (Clock::now() < end && game.IsRunning()) {
        RgbImage shot;
        if (vx::test::CaptureScreen(x.Display(), shot, error)) {
            captured = true;
            text = Compare(shot, ox, oy, reference.expected, textRegion);
            // The game's own cursors are in charge: the engine's cursor manager
            // is switched off every frame, so its software cursor is not drawn.
            cursor = Compare(shot, ox, oy, reference.withoutCursor, cursorRegion);
            if (text.Matches() && cursor.Matches()) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    ASSERT_TRUE(captured) << error;
    EXPECT_TRUE(text.Matches()) << "text: " << text.Describe();
    EXPECT_TRUE(cursor.Matches()) << "cursor: " << cursor.Describe();
    EXPECT_TRUE(game.Terminate());
    int code = -1;
    ASSERT_TRUE(game.Wait(30000, &code));
    EXPECT_EQ(code, 0);
    const std::string log = home.Log();
    EXPECT_EQ(log.find("demo window: no"), std::string::npos) << log;
    EXPECT_EQ(log.find("][3]: "), std::string::npos) << log;
}

TEST(XvfbScreenshot, FullScreenFromThePlayersSettingsHasBlackBars)
{
    if (!vx::test::CanCaptureScreen()) GTEST_SKIP() << "xwd is not available";
    // 16:10: the 16:9 frame leaves 60 rows above and below.
    constexpr int kScreenWidth = 1920, kScreenHeight = 1200, kBar = 59;
    vx::test::XvfbServer x;
    if (!x.Start(kScreenWidth, kScreenHeight)) GTEST_SKIP() << "Xvfb is not available";
    GameHome home;
    home.WriteSettings("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<GameSettings screen_mode=\"1\"/>\n");
    CChildProcess game;
    ASSERT_TRUE(game.Start({kGame}, home.Environment(vx::test::ChildOnDisplay(x.Display(), kSuppressions))));
    ASSERT_TRUE(home.WaitForLog("change screen mode complete", 60000)) << home.Log();

    auto rowsBlack = [](const RgbImage& shot, int from, int to) {
        for (int y = from; y < to; ++y)
            for (int x = 0; x < shot.width; ++x)
                if (shot.At(x, y) != 0) return false;
        return true;
    };
    auto rowDrawn = [](const RgbImage& shot, int y) {
        int lit = 0;
        for (int x = 0; x < shot.width; ++x) lit += shot.At(x, y) != 0;
        return lit == shot.width;
    };
    bool bars = false, picture = false;
    std::string error;
    const auto end = Clock::now() + std::chrono::seconds(60);
    while (Clock::now() < end && game.IsRunning()) {
        RgbImage shot;
        if (vx::test::CaptureScreen(x.Display(), shot, error) && shot.width == kScreenWidth &&
            shot.height == kScreenHeight) {
            bars = rowsBlack(shot, 0, kBar) && rowsBlack(shot, kScreenHeight - kBar, kScreenHeight);
            // The scene has no black pixel: its first, middle and last rows are lit across.
            picture = rowDrawn(shot, kBar + 3) && rowDrawn(shot, kScreenHeight / 2) &&
                      rowDrawn(shot, kScreenHeight - kBar - 3);
            if (bars && picture) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    EXPECT_TRUE(bars) << error;
    EXPECT_TRUE(picture) << error;
    EXPECT_TRUE(game.Terminate());
    int code = -1;
    ASSERT_TRUE(game.Wait(30000, &code));
    EXPECT_EQ(code, 0);
    const std::string log = home.Log();
    EXPECT_NE(log.find("m_IsFullscreen=1"), std::string::npos) << log;
}

} // namespace
