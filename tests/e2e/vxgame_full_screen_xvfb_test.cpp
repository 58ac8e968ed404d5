// Full screen chosen in the options on an X server without a window manager,
// from a window resized from outside or at its own size: the window must end
// up covering the screen, the picture scaled to it and a click landing where
// the picture shows the control.
#include "core/pack/PackFileSystem.h"
#include "graphics/imagelib/ImageLib.h"
#include "graphics/texture/TextureManager.h"
#include "tests/e2e/GameRun.h"
#include "tests/support/Screenshot.h"
#include "tests/support/XInput.h"
#include "tests/support/Xvfb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <thread>

namespace {

using vx::platform::CChildProcess;
using vx::test::RgbImage;
using Clock = std::chrono::steady_clock;

constexpr const char* kTitle = "Lanterns of Vellmora";
constexpr int kDesignWidth = 1920, kDesignHeight = 1080;

// Design points of the main menu and its options dialog (800 by 560, centred).
struct DesignPoint {
    int x, y;
};
constexpr DesignPoint kOptionsButton{960, 530};
constexpr DesignPoint kFullScreenCheckbox{560 + 64 + 100, 260 + 232 + 20};
constexpr DesignPoint kOkButton{560 + 160 + 100, 260 + 440 + 28};
// The menu's right side, which no button, label or tilt reaches: the scene
// picture as it is, the moon among it.
constexpr int kFreeLeft = 1300, kFreeRight = 1920, kFreeBottom = 860;
constexpr DesignPoint kMoon{1500, 220};

// Where the picture stands on the screen: a window's client area with the
// design frame letter-boxed into it.
struct Placement {
    int left = 0, top = 0, width = 0, height = 0;
    double Scale() const
    {
        return std::min(static_cast<double>(width) / kDesignWidth, static_cast<double>(height) / kDesignHeight);
    }
    int ScreenX(double x) const { return left + static_cast<int>((width - kDesignWidth * Scale()) / 2 + x * Scale()); }
    int ScreenY(double y) const { return top + static_cast<int>((height - kDesignHeight * Scale()) / 2 + y * Scale()); }
};

int ChannelDistance(std::uint32_t a, std::uint32_t b)
{
    int most = 0;
    for (int shift : {0, 8, 16})
        most = std::max(most, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
    return most;
}

struct FullScreenCase {
    const char* name;
    int screenWidth, screenHeight;
    int outsideWidth, outsideHeight; // 0: the window keeps the size it opened with
};

void PrintTo(const FullScreenCase& c, std::ostream* out) { *out << c.name; }

class FullScreenFromAWindow : public ::testing::TestWithParam<FullScreenCase> {
protected:
    void SetUp() override
    {
        if (!vx::test::CanCaptureScreen()) GTEST_SKIP() << "xwd is not available";
        if (!vx::test::CanInjectInput()) GTEST_SKIP() << "xdotool is not available";
        if (!x.Start(GetParam().screenWidth, GetParam().screenHeight)) GTEST_SKIP() << "Xvfb is not available";
        // The menu's free side as the scene picture shows it 1:1.
        vx::core::CPackFileSystem::Init(VX_DEMO_DATA_DIR, "");
        const vx::graphics::CTextureManager textures;
        ASSERT_TRUE(vx::misc::imagelib::DecodeImageFile("scenes/hall.png", hall));
        ASSERT_EQ(hall.GetWidth(), static_cast<unsigned>(kDesignWidth));
        ASSERT_EQ(hall.GetHeight(), static_cast<unsigned>(kDesignHeight));
        // A player of old, in a window.
        home.WriteProfile("hard0001", "Ada", 0, 0);
        home.WriteSettings("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<GameSettings screen_mode=\"0\" "
                           "current_profile_uid=\"hard0001\" />\n");
        ASSERT_TRUE(game.Start({vx::test::kGame},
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
    std::uint32_t Hall(int x, int y) const
    {
        return hall.GetPixels()[static_cast<std::size_t>(y) * kDesignWidth + x] & 0xFFFFFFu;
    }
    bool Look(const std::function<bool(const RgbImage&)>& satisfied, int timeoutMs = 20000)
    {
        return vx::test::WatchScreen(
            x.Display(), [&] { return game.IsRunning(); }, satisfied, timeoutMs);
    }
    bool Click(const Placement& at, DesignPoint p)
    {
        if (!vx::test::MovePointer(x.Display(), at.ScreenX(p.x), at.ScreenY(p.y))) return false;
        // The control sees the pointer arrive before the button goes down.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return vx::test::ClickPointer(x.Display());
    }
    // The moon shows undimmed where the placement puts it: the main menu,
    // with no dialog over it.
    bool MenuShown(const RgbImage& shot, const Placement& at) const
    {
        return ChannelDistance(shot.At(at.ScreenX(kMoon.x), at.ScreenY(kMoon.y)), Hall(kMoon.x, kMoon.y)) <= 16;
    }
    // A scaled picture's pixel blends the scene's pixels around its centre:
    // each channel lies between theirs.
    bool Between(std::uint32_t shown, int x, int y) const
    {
        for (int shift : {0, 8, 16}) {
            int low = 255, high = 0;
            for (int ny = std::max(0, y - 1); ny <= std::min(kDesignHeight - 1, y + 1); ++ny)
                for (int nx = std::max(0, x - 1); nx <= std::min(kDesignWidth - 1, x + 1); ++nx) {
                    const int v = static_cast<int>((Hall(nx, ny) >> shift) & 0xFF);
                    low = std::min(low, v);
                    high = std::max(high, v);
                }
            const int v = static_cast<int>((shown >> shift) & 0xFF);
            if (v < low - 12 || v > high + 12) return false;
        }
        return true;
    }
    Placement Window()
    {
        vx::test::WindowGeometry g;
        EXPECT_TRUE(vx::test::WindowGeometryByTitle(x.Display(), kTitle, g));
        return {g.x, g.y, g.width, g.height};
    }

    vx::test::XvfbServer x;
    vx::test::GameHome home;
    CChildProcess game;
    vx::misc::imagelib::CImageBuffer hall;
};

TEST_P(FullScreenFromAWindow, CoversTheScreenWithThePictureScaledAndClicksLandOnTheControls)
{
    const FullScreenCase& c = GetParam();
    const int W = c.screenWidth, H = c.screenHeight;
    if (c.outsideWidth) {
        ASSERT_TRUE(vx::test::ResizeWindowByTitle(x.Display(), kTitle, c.outsideWidth, c.outsideHeight));
        const Placement resized = Window();
        ASSERT_EQ(resized.width, c.outsideWidth);
        ASSERT_EQ(resized.height, c.outsideHeight);
    }
    const Placement window = Window();
    // The splash goes at a click once it has been looked at; the menu then
    // fades in. The clicks land on the moon, where the menu has nothing.
    ASSERT_TRUE(Look(
        [&](const RgbImage& shot) {
            if (MenuShown(shot, window)) return true;
            Click(window, kMoon);
            return false;
        },
        60000))
        << "no main menu in the window";
    // Each window takes clicks once it has faded in.
    const auto settle = [] { std::this_thread::sleep_for(std::chrono::milliseconds(1500)); };
    settle();

    // The options, and full screen in them, chosen in the window.
    ASSERT_TRUE(Click(window, kOptionsButton));
    ASSERT_TRUE(Look([&](const RgbImage& shot) { return !MenuShown(shot, window); })) << "no options dialog";
    settle();
    ASSERT_TRUE(Click(window, kFullScreenCheckbox));

    const Placement screen{0, 0, W, H};
    const auto covered = [&] {
        const Placement now = Window();
        return now.left == 0 && now.top == 0 && now.width == W && now.height == H;
    };
    const auto end = Clock::now() + std::chrono::seconds(20);
    while (!covered() && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const Placement fullScreen = Window();
    EXPECT_EQ(fullScreen.left, 0);
    EXPECT_EQ(fullScreen.top, 0);
    EXPECT_EQ(fullScreen.width, W);
    EXPECT_EQ(fullScreen.height, H);

    settle();
    // OK as the full-screen picture shows it closes the dialog.
    ASSERT_TRUE(Click(screen, kOkButton));
    int off = -1, edgesDark = -1;
    EXPECT_TRUE(Look([&](const RgbImage& shot) {
        if (shot.width != W || shot.height != H || !MenuShown(shot, screen)) return false;
        // The scene's free side, scaled to the screen (a pixel in every few), ...
        off = 0;
        for (int sy = 0; sy < screen.ScreenY(kFreeBottom); sy += 7)
            for (int sx = screen.ScreenX(kFreeLeft); sx < W; sx += 7) {
                const int dx = static_cast<int>((sx + 0.5) / screen.Scale());
                const int dy = static_cast<int>((sy + 0.5) / screen.Scale());
                if (!Between(shot.At(sx, sy), dx, dy)) ++off;
            }
        // ... up to the screen's top row and last column: the scene has no black pixel.
        edgesDark = 0;
        for (int sx = screen.ScreenX(kFreeLeft); sx < W; ++sx)
            if (shot.At(sx, 0) == 0) ++edgesDark;
        for (int sy = 0; sy < screen.ScreenY(kFreeBottom); ++sy)
            if (shot.At(W - 1, sy) == 0) ++edgesDark;
        return off == 0 && edgesDark == 0;
    })) << "the click missed OK, or the picture does not fill the screen: "
        << off << " pixels off the scene picture, " << edgesDark << " black at the screen's edges";
}

INSTANTIATE_TEST_SUITE_P(NoWindowManager, FullScreenFromAWindow,
                         ::testing::Values(FullScreenCase{"ResizedFromOutside", 1920, 1080, 1000, 1000},
                                           FullScreenCase{"AtItsOwnSizeOnASmallerScreen", 1280, 720, 0, 0}),
                         [](const ::testing::TestParamInfo<FullScreenCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
