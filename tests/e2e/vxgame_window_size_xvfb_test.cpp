// vxgame in a window under a window manager, on screens of the sizes players
// have: the window opens at the largest size of the picture's aspect whose
// frame fits the desktop's usable area, and the player can maximise it (a
// double click on its title bar) and resize it; the picture scales with bars
// where the aspect differs, and clicks still find the controls.
#include "game/app/Version.h"
#include "tests/e2e/GameRun.h"
#include "tests/support/Screenshot.h"
#include "tests/support/WindowManager.h"
#include "tests/support/XInput.h"
#include "tests/support/Xvfb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

using vx::platform::CChildProcess;
using vx::test::FrameExtents;
using vx::test::RgbImage;
using vx::test::WindowGeometry;

constexpr const char* kTitle = "Lanterns of Vellmora";
constexpr int kDesignWidth = 1920, kDesignHeight = 1080;
// The "Ring the bell" button of "demo_controls" in design units.
constexpr int kRingX = 260 + 48 + 150, kRingY = 190 + 100 + 28;
// The fit keeps a margin of 15 pixels inside the work area.
constexpr int kMargin = 15;

struct Screen {
    const char* name;
    int width, height;
};

class WindowSize : public ::testing::TestWithParam<Screen> {
protected:
    void SetUp() override
    {
        if (!vx::test::CanCaptureScreen()) GTEST_SKIP() << "xwd is not available";
        if (!vx::test::CanInjectInput()) GTEST_SKIP() << "xdotool is not available";
        if (!vx::test::CanRunWindowManager()) GTEST_SKIP() << "openbox is not available";
        if (vx::platform::FindProgram("xwininfo").empty() || vx::platform::FindProgram("xprop").empty())
            GTEST_SKIP() << "xwininfo or xprop is not available";
        if (!x.Start(GetParam().width, GetParam().height)) GTEST_SKIP() << "Xvfb is not available";
        ASSERT_TRUE(wm.Start(x.Display()));
        home.WriteSettings("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<GameSettings screen_mode=\"0\"/>\n");
        ASSERT_TRUE(game.Start({vx::test::kGame, game::kDemoControlsOption},
                               home.Environment(vx::test::ChildOnDisplay(x.Display(), vx::test::kSuppressions))));
        ASSERT_TRUE(home.WaitForFirstFrame(game, 60000));
        ASSERT_TRUE(vx::test::WorkArea(x.Display(), work));
    }
    void TearDown() override { vx::test::ExpectOrderlyEnd(game); }

    bool WaitForWindow(const std::function<bool(const WindowGeometry&, const FrameExtents&)>& satisfied,
                       WindowGeometry& g, FrameExtents& f)
    {
        return vx::test::WaitForManagedWindow(x.Display(), kTitle, satisfied, g, f,
                                              [this] { return game.IsRunning(); });
    }
    bool FrameInWorkArea(const WindowGeometry& g, const FrameExtents& f) const
    {
        return g.x - f.left >= work.x && g.y - f.top >= work.y && g.x + g.width + f.right <= work.x + work.width &&
               g.y + g.height + f.bottom <= work.y + work.height;
    }
    // The picture as the renderer scales it into the client area: the scale
    // and the offset of the bars.
    static void Letterbox(const WindowGeometry& g, double& scale, int& offsetX, int& offsetY)
    {
        scale = std::min(static_cast<double>(g.width) / kDesignWidth, static_cast<double>(g.height) / kDesignHeight);
        offsetX = static_cast<int>(std::lround((g.width - kDesignWidth * scale) / 2));
        offsetY = static_cast<int>(std::lround((g.height - kDesignHeight * scale) / 2));
    }
    // The picture fills the client area but for black bars of the aspect's
    // difference, and a click on the bell button as it shows rings the bell.
    void ExpectPictureAndClick(const WindowGeometry& g, const char* what)
    {
        SCOPED_TRACE(what);
        double scale = 0;
        int ox = 0, oy = 0;
        Letterbox(g, scale, ox, oy);
        EXPECT_TRUE(vx::test::WatchScreen(
            x.Display(), [&] { return game.IsRunning(); },
            [&](const RgbImage& shot) {
                const int w = g.width - 2 * ox - 4, h = g.height - 2 * oy - 4;
                const bool lit = vx::test::MeanBrightness(shot, g.x + ox + 2, g.y + oy + 2, w, h) > 10.0;
                const bool barsBlack =
                    (ox < 3 || (vx::test::MeanBrightness(shot, g.x, g.y, ox - 2, g.height) < 1.0 &&
                                vx::test::MeanBrightness(shot, g.x + g.width - ox + 2, g.y, ox - 2, g.height) < 1.0)) &&
                    (oy < 3 || (vx::test::MeanBrightness(shot, g.x, g.y, g.width, oy - 2) < 1.0 &&
                                vx::test::MeanBrightness(shot, g.x, g.y + g.height - oy + 2, g.width, oy - 2) < 1.0));
                return lit && barsBlack;
            },
            30000))
            << "the picture does not fill " << g.width << "x" << g.height << " with its bars";
        const std::size_t rings = Count(home.Log(), "demo: bell");
        ASSERT_TRUE(vx::test::MovePointer(x.Display(), g.x + ox + static_cast<int>(kRingX * scale),
                                          g.y + oy + static_cast<int>(kRingY * scale)));
        ASSERT_TRUE(vx::test::ClickPointer(x.Display()));
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (Count(home.Log(), "demo: bell") == rings && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_GT(Count(home.Log(), "demo: bell"), rings) << "the click missed the button\n" << home.Log();
    }
    static std::size_t Count(const std::string& text, const std::string& part)
    {
        std::size_t n = 0;
        for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
        return n;
    }

    vx::test::XvfbServer x;
    vx::test::WindowManager wm;
    vx::test::GameHome home;
    CChildProcess game;
    WindowGeometry work;
};

TEST_P(WindowSize, OpensAtTheLargestFittingSizeAndTheWindowCanBeMaximisedAndResized)
{
    // Opened: the frame within the work area, the picture's aspect, and as
    // large as that allows (up to the fit's margin on one side).
    WindowGeometry g;
    FrameExtents f;
    const bool fits = WaitForWindow(
        [&](const WindowGeometry& c, const FrameExtents& e) {
            const int spareX = work.width - (c.width + e.left + e.right);
            const int spareY = work.height - (c.height + e.top + e.bottom);
            return FrameInWorkArea(c, e) &&
                   std::abs(c.width * kDesignHeight - c.height * kDesignWidth) <= kDesignWidth &&
                   (spareX <= kMargin + 1 || spareY <= kMargin + 1);
        },
        g, f);
    ASSERT_TRUE(fits) << "the window is " << g.width << "x" << g.height << " at " << g.x << "," << g.y
                      << " in a frame of " << f.left << "," << f.right << "," << f.top << "," << f.bottom
                      << " on a work area of " << work.width << "x" << work.height;
    ExpectPictureAndClick(g, "as opened");

    // Maximised by a double click on its title bar: the frame fills the work area.
    ASSERT_TRUE(vx::test::MovePointer(x.Display(), g.x + g.width / 2, g.y - f.top / 2));
    ASSERT_TRUE(vx::test::DoubleClickPointer(x.Display()));
    ASSERT_TRUE(WaitForWindow(
        [&](const WindowGeometry& c, const FrameExtents& e) {
            return c.width + e.left + e.right == work.width && c.height + e.top + e.bottom == work.height;
        },
        g, f))
        << "not maximised: " << g.width << "x" << g.height;
    ExpectPictureAndClick(g, "maximised");

    // Back, and resized to 4:3 from its corner as the player drags it.
    ASSERT_TRUE(vx::test::MovePointer(x.Display(), g.x + g.width / 2, g.y - f.top / 2));
    ASSERT_TRUE(vx::test::DoubleClickPointer(x.Display()));
    const int width = work.width / 2, height = width * 3 / 4;
    ASSERT_TRUE(
        WaitForWindow([&](const WindowGeometry& c, const FrameExtents&) { return c.width < work.width - 10; }, g, f));
    ASSERT_TRUE(vx::test::ResizeWindowByTitle(x.Display(), kTitle, width, height));
    ASSERT_TRUE(WaitForWindow(
        [&](const WindowGeometry& c, const FrameExtents&) { return c.width == width && c.height == height; }, g, f))
        << "not resized: " << g.width << "x" << g.height;
    ExpectPictureAndClick(g, "resized");
}

INSTANTIATE_TEST_SUITE_P(UnderAWindowManager, WindowSize,
                         ::testing::Values(Screen{"FullHd", 1920, 1080}, Screen{"Laptop", 1366, 768},
                                           Screen{"Hd", 1280, 720}),
                         [](const ::testing::TestParamInfo<Screen>& info) { return std::string(info.param.name); });

} // namespace
