// vxgame in a window under a window manager, on an X server without a
// compositor, while another window has the focus: the game updates and draws
// nothing then, but whatever the desktop takes from its window it paints
// again from the last frame. A window dragged across it leaves no trail, and
// the game mapped without the focus shows its picture, at its start and when
// it is withdrawn and mapped again.
#include "game/app/Version.h"
#include "tests/e2e/GameRun.h"
#include "tests/support/Screenshot.h"
#include "tests/support/WindowManager.h"
#include "tests/support/XInput.h"
#include "tests/support/Xvfb.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using vx::platform::CChildProcess;
using vx::test::RgbImage;
using vx::test::WindowGeometry;

constexpr const char* kTitle = "Lanterns of Vellmora";
constexpr const char* kOther = "xlogo";
// Room beside the 1920x1080 window for the other window to rest in.
constexpr int kScreenWidth = 2560, kScreenHeight = 1440;

RgbImage Crop(const RgbImage& shot, const WindowGeometry& g)
{
    RgbImage out;
    out.width = g.width;
    out.height = g.height;
    out.pixels.reserve(static_cast<std::size_t>(g.width) * g.height);
    for (int y = g.y; y < g.y + g.height; ++y)
        for (int x = g.x; x < g.x + g.width; ++x)
            out.pixels.push_back(x >= 0 && y >= 0 && x < shot.width && y < shot.height ? shot.At(x, y) : 0u);
    return out;
}

class UnfocusedGame : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!vx::test::CanCaptureScreen()) GTEST_SKIP() << "xwd is not available";
        if (!vx::test::CanInjectInput()) GTEST_SKIP() << "xdotool is not available";
        if (!vx::test::CanRunWindowManager()) GTEST_SKIP() << "openbox is not available";
        if (vx::platform::FindProgram(kOther).empty()) GTEST_SKIP() << "xlogo is not available";
        if (!x.Start(kScreenWidth, kScreenHeight)) GTEST_SKIP() << "Xvfb is not available";
    }
    void TearDown() override
    {
        vx::test::ExpectOrderlyEnd(game);
        other.Kill();
        other.Wait(5000);
    }

    void StartWindowManager(bool focusNewWindows) { ASSERT_TRUE(wm.Start(x.Display(), {focusNewWindows})); }
    // The other window in the screen's top-left corner, beside the game's.
    void StartOther()
    {
        ASSERT_TRUE(other.Start({kOther, "-geometry", "240x140+0+0"}, {{"DISPLAY", x.Display()}}));
        ASSERT_TRUE(vx::test::ActivateWindowByTitle(x.Display(), kOther));
    }
    void StartGame()
    {
        home.WriteSettings("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<GameSettings screen_mode=\"0\"/>\n");
        ASSERT_TRUE(game.Start({vx::test::kGame, game::kDemoControlsOption},
                               home.Environment(vx::test::ChildOnDisplay(x.Display(), vx::test::kSuppressions))));
        ASSERT_TRUE(home.WaitForFirstFrame(game, 60000));
    }
    // The game's client area once the window manager has framed it.
    WindowGeometry Client()
    {
        WindowGeometry g;
        vx::test::FrameExtents f;
        EXPECT_TRUE(vx::test::WaitForManagedWindow(
            x.Display(), kTitle, [](const WindowGeometry& c, const vx::test::FrameExtents&) { return c.width > 0; }, g,
            f, [this] { return game.IsRunning(); }));
        return g;
    }
    bool Look(const std::function<bool(const RgbImage&)>& satisfied, int timeoutMs = 30000)
    {
        return vx::test::WatchScreen(
            x.Display(), [&] { return game.IsRunning(); }, satisfied, timeoutMs);
    }
    // The game's picture once it stands still (inactive, it draws nothing new).
    RgbImage StillPicture(const WindowGeometry& g)
    {
        RgbImage last, still;
        EXPECT_TRUE(Look([&](const RgbImage& shot) {
            RgbImage now = Crop(shot, g);
            const bool same =
                last.width == now.width && vx::test::DifferingPixels(last, now, 0, 0, now.width, now.height, 0) == 0;
            last = std::move(now);
            if (same) still = last;
            return same;
        })) << "the picture never stood still";
        EXPECT_GT(vx::test::MeanBrightness(still, 0, 0, still.width, still.height), 10.0) << "a black window";
        return still;
    }
    void ExpectTheOtherWindowKeptTheFocus()
    {
        std::string focused;
        ASSERT_TRUE(vx::test::FocusedWindowTitle(x.Display(), focused));
        ASSERT_EQ(focused, kOther) << "the game took the focus: it was never inactive";
    }
    // The game's window shows the picture again, to the pixel.
    void ExpectPicture(const RgbImage& picture)
    {
        int differing = -1;
        EXPECT_TRUE(Look([&](const RgbImage& shot) {
            const RgbImage now = Crop(shot, Client());
            differing = vx::test::DifferingPixels(picture, now, 0, 0, now.width, now.height, 0);
            return differing == 0;
        })) << differing
            << " pixels differ from the last frame";
    }

    vx::test::XvfbServer x;
    vx::test::WindowManager wm;
    vx::test::GameHome home;
    CChildProcess game;
    CChildProcess other;
};

TEST_F(UnfocusedGame, AWindowDraggedAcrossItLeavesNoTrail)
{
    StartWindowManager(true);
    StartGame();
    StartOther();
    ExpectTheOtherWindowKeptTheFocus();
    const WindowGeometry g = Client();
    const RgbImage picture = StillPicture(g);
    // Across the picture and back to its corner, a step at a time.
    for (int step = 0; step <= 12; ++step)
        ASSERT_TRUE(vx::test::MoveWindowByTitle(x.Display(), kOther, g.x + step * 140, g.y + step * 75));
    ASSERT_TRUE(vx::test::MoveWindowByTitle(x.Display(), kOther, 0, 0));
    ExpectPicture(picture);
    ExpectTheOtherWindowKeptTheFocus();
}

TEST_F(UnfocusedGame, MappedWithoutTheFocusItShowsItsPicture)
{
    // Started while another window has the focus, which it keeps.
    StartWindowManager(false);
    StartOther();
    StartGame();
    ExpectTheOtherWindowKeptTheFocus();
    EXPECT_TRUE(Look([&](const RgbImage& shot) {
        const WindowGeometry g = Client();
        return vx::test::MeanBrightness(shot, g.x, g.y, g.width, g.height) > 10.0;
    })) << "a black window";

    // Once it had the focus and lost it, withdrawn and mapped again.
    ASSERT_TRUE(vx::test::ActivateWindowByTitle(x.Display(), kTitle));
    ASSERT_TRUE(vx::test::ActivateWindowByTitle(x.Display(), kOther));
    const RgbImage picture = StillPicture(Client());
    ASSERT_TRUE(vx::test::UnmapWindowByTitle(x.Display(), kTitle));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(vx::test::MapWindowByTitle(x.Display(), kTitle));
    ExpectTheOtherWindowKeptTheFocus();
    ExpectPicture(picture);
}

} // namespace
