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
using Clock = std::chrono::steady_clock;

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

// The opaque pixels of the demo's cursor picture, which the renderer draws
// unblended at a scale of one.
struct CursorPicture {
    struct Pixel {
        int x, y;
        std::uint32_t rgb;
    };
    std::vector<Pixel> opaque;
    int width = 0, height = 0;

    bool Load()
    {
        vx::core::CPackFileSystem::Init(VX_DEMO_DATA_DIR, "");
        vx::graphics::CTextureDeclarationTable table;
        if (!table.LoadDefault()) return false;
        vx::graphics::CTextureManager textures;
        textures.BuildTextureInformation(table);
        const vx::graphics::CTexture* texture = textures.GetTexture(game::CDemoStartWindow::kCursorPicture);
        vx::misc::imagelib::CImageBuffer image;
        if (!texture || !texture->GetSurface() ||
            !vx::misc::imagelib::DecodeImageFile(texture->GetSurface()->GetPath(), image))
            return false;
        width = static_cast<int>(image.GetWidth());
        height = static_cast<int>(image.GetHeight());
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const std::uint32_t p = image.GetPixels()[std::size_t(y) * width + x];
                if ((p >> 24) == 0xFF) opaque.push_back({x, y, p & 0xFFFFFF});
            }
        return !opaque.empty();
    }

    // Where the picture's centre (its point) is drawn within reach of a
    // screen point, or nothing when the picture is not there.
    std::optional<ScreenPoint> FindNear(const RgbImage& shot, ScreenPoint near, int reach) const
    {
        std::optional<ScreenPoint> best;
        std::size_t bestHits = 0;
        for (int dy = -reach; dy <= reach; ++dy)
            for (int dx = -reach; dx <= reach; ++dx) {
                const int left = near.x + dx - width / 2, top = near.y + dy - height / 2;
                std::size_t hits = 0;
                for (const Pixel& p : opaque) {
                    const int x = left + p.x, y = top + p.y;
                    if (x < 0 || y < 0 || x >= shot.width || y >= shot.height) continue;
                    const std::uint32_t s = shot.At(x, y);
                    bool same = true;
                    for (int shift : {0, 8, 16})
                        same = same && std::abs(int((s >> shift) & 0xFF) - int((p.rgb >> shift) & 0xFF)) <= 24;
                    hits += same;
                }
                if (hits > bestHits) {
                    bestHits = hits;
                    best = ScreenPoint{near.x + dx, near.y + dy};
                }
            }
        // Nearly every opaque pixel in place: the picture, not a look-alike.
        if (bestHits * 100 < opaque.size() * 95) return std::nullopt;
        return best;
    }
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
        ASSERT_TRUE(home.WaitForLog("first frame presented", 60000)) << home.Log();
    }
    void TearDown() override
    {
        if (!game.IsRunning()) return;
        EXPECT_TRUE(game.Terminate());
        int code = -1;
        EXPECT_TRUE(game.Wait(30000, &code));
        EXPECT_EQ(code, 0);
    }
    // Screenshots until the test is satisfied with one (frames come slowly
    // under the sanitizers); false after the timeout.
    bool Look(const std::function<bool(const RgbImage&)>& satisfied, int timeoutMs = 20000)
    {
        const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (Clock::now() < end && game.IsRunning()) {
            RgbImage shot;
            std::string error;
            if (vx::test::CaptureScreen(x.Display(), shot, error) && satisfied(shot)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        return false;
    }

    vx::test::XvfbServer x;
    vx::test::GameHome home;
    CChildProcess game;
};

TEST_F(GameOnDisplay, TheDrawnCursorFollowsInjectedMotionAndAClickLandsOnItsPoint)
{
    CursorPicture cursor;
    ASSERT_TRUE(cursor.Load());
    // Motion alone, no button in between: over the window's background, the
    // scene below it, the video box, and last the bell button.
    const ScreenPoint points[] = {{kLeft + 700, kTop + 350},
                                  {kLeft + 1500, kTop + 1000},
                                  {kLeft + 1300, kTop + 400},
                                  {kLeft + kRingX, kTop + kRingY}};
    for (const ScreenPoint& p : points) {
        SCOPED_TRACE(testing::Message() << "pointer at " << p.x << "," << p.y);
        ASSERT_TRUE(vx::test::MovePointer(x.Display(), p.x, p.y));
        std::optional<ScreenPoint> drawn;
        EXPECT_TRUE(Look([&](const RgbImage& shot) {
            drawn = cursor.FindNear(shot, p, 40);
            return drawn && drawn->x == p.x && drawn->y == p.y;
        })) << (drawn ? "the cursor's point is drawn at " + std::to_string(drawn->x) + "," + std::to_string(drawn->y)
                      : std::string("no cursor drawn near the pointer"));
    }
    // The drawn point stands on the bell button: a click there rings it.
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
