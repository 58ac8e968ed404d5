// vxgame on an X server of the test's own, driven the way remote desktops and
// test tools drive a program: pointer motion and clicks injected through
// XTest, and the window resized from outside. The drawn cursor must follow
// motion alone, its point must be where a click lands, and a resized window
// keeps the picture's aspect with black bars while clicks still find the
// controls.
#include "core/pack/PackFileSystem.h"
#include "game/app/DemoStart.h"
#include "game/app/Version.h"
#include "graphics/imagelib/ImageLib.h"
#include "graphics/texture/Surface.h"
#include "graphics/texture/Texture.h"
#include "graphics/texture/TextureManager.h"
#include "graphics/texture/TextureTable.h"
#include "tests/e2e/GameRun.h"
#include "tests/support/Screenshot.h"
#include "tests/support/XInput.h"
#include "tests/support/Xvfb.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <thread>

namespace {

using vx::platform::CChildProcess;
using vx::test::RgbImage;

// A screen larger than the window: without a window manager the 1920x1080
// window stands centred, with no frame.
constexpr int kScreenWidth = 2560, kScreenHeight = 1440;
constexpr int kLeft = (kScreenWidth - 1920) / 2, kTop = (kScreenHeight - 1080) / 2;
// The "Ring the bell" button of "demo_controls" in design units: the window
// at (260, 190), the button at (48, 100) in it, 300 by 56.
constexpr int kRingX = 260 + 48 + 150, kRingY = 190 + 100 + 28;

struct ScreenPoint {
    int x = 0, y = 0;
};

// vxgame on its own display, in a home of its own.
class GameOnDisplay : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!vx::test::CanCaptureScreen()) GTEST_SKIP() << "xwd is not available";
        if (!vx::test::CanInjectInput()) GTEST_SKIP() << "xdotool is not available";
        if (!x.Start(kScreenWidth, kScreenHeight)) GTEST_SKIP() << "Xvfb is not available";
        // A window, not full screen (the player's choice without settings).
        home.WriteSettings("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<GameSettings screen_mode=\"0\"/>\n");
        ASSERT_TRUE(game.Start({vx::test::kGame, game::kDemoControlsOption},
                               home.Environment(vx::test::ChildOnDisplay(x.Display(), vx::test::kSuppressions))));
        ASSERT_TRUE(home.WaitForFirstFrame(game, 60000));
    }
    void TearDown() override
    {
        if (!game.IsRunning()) return;
        EXPECT_TRUE(game.Terminate());
        int code = -1;
        EXPECT_TRUE(game.Wait(30000, &code));
        EXPECT_EQ(code, 0);
    }
    bool Look(const std::function<bool(const RgbImage&)>& satisfied, int timeoutMs = 20000)
    {
        return vx::test::WatchScreen(
            x.Display(), [&] { return game.IsRunning(); }, satisfied, timeoutMs);
    }

    vx::test::XvfbServer x;
    vx::test::GameHome home;
    CChildProcess game;
};

TEST_F(GameOnDisplay, InjectedMotionIsFollowedAndAClickLandsOnItsPoint)
{
    // The game's cursors are the system's, which the X server draws over the
    // frame and a screenshot leaves out: the click's landing shows where the
    // game took the pointer to be. Motion alone, no button in between: over
    // the window's background, the scene below it, the video box, and last
    // the bell button.
    const ScreenPoint points[] = {{kLeft + 700, kTop + 350},
                                  {kLeft + 1500, kTop + 1000},
                                  {kLeft + 1300, kTop + 400},
                                  {kLeft + kRingX, kTop + kRingY}};
    for (const ScreenPoint& p : points) {
        SCOPED_TRACE(testing::Message() << "pointer at " << p.x << "," << p.y);
        ASSERT_TRUE(vx::test::MovePointer(x.Display(), p.x, p.y));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    // The last point stands on the bell button: a click there rings it.
    ASSERT_TRUE(vx::test::ClickPointer(x.Display()));
    EXPECT_TRUE(home.WaitForLog("demo: bell", 30000)) << home.Log();
}

TEST_F(GameOnDisplay, AResizedWindowKeepsTheAspectWithBarsAndClicksStillFindTheControls)
{
    // 4:3 from outside, as a window manager or the player may do whatever
    // size the window declares: the 16:9 picture is 1280 by 720 between bars
    // of 120 rows above and below.
    constexpr int kWidth = 1280, kHeight = 960, kBar = 120;
    ASSERT_TRUE(vx::test::ResizeWindowByTitle(x.Display(), "Lanterns of Vellmora", kWidth, kHeight));
    auto black = [](const RgbImage& shot, int top, int bottom) {
        for (int y = kTop + top; y < kTop + bottom; ++y)
            for (int x = kLeft; x < kLeft + kWidth; ++x)
                if (shot.At(x, y) != 0) return false;
        return true;
    };
    auto lit = [](const RgbImage& shot, int y) {
        for (int x = kLeft; x < kLeft + kWidth; ++x)
            if (shot.At(x, kTop + y) == 0) return false;
        return true;
    };
    // The scene has no black pixel: its first and last rows are lit across.
    // (The offset is 120.5: the rows next to the picture's edges are mixed.)
    EXPECT_TRUE(Look([&](const RgbImage& shot) {
        return black(shot, 0, kBar - 1) && black(shot, kHeight - kBar + 1, kHeight) && lit(shot, kBar + 2) &&
               lit(shot, kHeight - kBar - 3);
    })) << "no bars, or the picture is stretched over them";

    // The button's centre as the letter-boxed picture shows it.
    const int x0 = kLeft + kRingX * kWidth / 1920, y0 = kTop + kBar + kRingY * 720 / 1080;
    ASSERT_TRUE(vx::test::MovePointer(x.Display(), x0, y0));
    ASSERT_TRUE(vx::test::ClickPointer(x.Display()));
    EXPECT_TRUE(home.WaitForLog("demo: bell", 30000)) << "the click missed the button\n" << home.Log();
}

} // namespace
