// The splash and the main menu on a real X server, full screen at the design
// size: the clip entry's white stands around the logo clip, and once the
// splash is clicked away and the menu has faded in, the menu's free side shows
// the demo scene picture pixel for pixel, as the test decodes it from the
// demo's own file.
#include "core/pack/PackFileSystem.h"
#include "frame/InputReplay.h"
#include "graphics/imagelib/ImageLib.h"
#include "graphics/texture/TextureManager.h"
#include "tests/e2e/GameRun.h"
#include "tests/support/Screenshot.h"
#include "tests/support/Xvfb.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <thread>
#include <vector>

namespace {

using vx::platform::CChildProcess;
using vx::test::RgbImage;
using Clock = std::chrono::steady_clock;

struct Region {
    int x, y, width, height;
};
// The clip entry: the corners of the screen, far from the clip in the middle
// (and clear of the replay's marker at the top left and the frame's edges).
constexpr Region kWhiteCorners[] = {
    {40, 80, 260, 120}, {1620, 80, 260, 120}, {40, 880, 260, 160}, {1620, 880, 260, 160}};
constexpr Region kClipArea{560, 340, 800, 400};
// The menu's right side: no button, label or tilt reaches it.
constexpr Region kMenuFree{1300, 0, 620, 860};

std::vector<vx::core::InputRecord> Clicks(std::initializer_list<std::int32_t> times)
{
    std::vector<vx::core::InputRecord> records;
    for (std::int32_t at : times)
        for (auto type : {vx::core::InputRecordType::MouseDown, vx::core::InputRecordType::MouseUp}) {
            vx::core::InputRecord r;
            r.time = at + (type == vx::core::InputRecordType::MouseUp ? 30 : 0);
            r.typeAndModifiers = static_cast<std::uint8_t>(type);
            r.data = 960u | (540u << 16);
            records.push_back(r);
        }
    return records;
}

// Pixels of the region further than `tolerance` in a channel from what `expected` gives.
int Off(const RgbImage& shot, const Region& r, const std::function<std::uint32_t(int, int)>& expected,
        int tolerance = 12)
{
    int off = 0;
    for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x) {
            const std::uint32_t a = shot.At(x, y), b = expected(x, y);
            for (int shift : {0, 8, 16})
                if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance) {
                    ++off;
                    break;
                }
        }
    return off;
}

TEST(XvfbMenuScreenshot, TheClipEntryIsOnWhiteAndTheMenuShowsTheScenePicture)
{
    if (!vx::test::CanCaptureScreen()) GTEST_SKIP() << "xwd is not available";
    vx::test::XvfbServer x;
    if (!x.Start(1920, 1080)) GTEST_SKIP() << "Xvfb is not available";
    // The reference: the demo's scene picture, as the menu's background shows it 1:1.
    vx::misc::imagelib::CImageBuffer hall;
    vx::core::CPackFileSystem::Init(VX_DEMO_DATA_DIR, "");
    // A manager of its own makes the pack the image loaders' file source.
    const vx::graphics::CTextureManager textures;
    ASSERT_TRUE(vx::misc::imagelib::DecodeImageFile("scenes/hall.png", hall));
    ASSERT_EQ(hall.GetWidth(), 1920u);
    ASSERT_EQ(hall.GetHeight(), 1080u);
    const auto hallAt = [&](int px, int py) { return hall.GetPixels()[std::size_t(py) * 1920 + px] & 0xFFFFFFu; };

    vx::test::GameHome home;
    home.WriteSettings("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<GameSettings screen_mode=\"1\"/>\n");
    // Two clicks leave the clip entry; two more at 6 s, once it has been looked at, end the splash.
    const std::vector<unsigned char> first = vx::core::EncodeInputRecords(Clicks({300, 500, 6000, 6200}));
    home.dir.WriteFile("replay", std::string(first.begin(), first.end()));
    CChildProcess game;
    ASSERT_TRUE(game.Start({vx::test::kGame, "--replay", home.dir.Utf8("replay")},
                           home.Environment(vx::test::ChildOnDisplay(x.Display(), vx::test::kSuppressions))));
    ASSERT_TRUE(home.WaitForFirstFrame(game, 60000));

    const auto look = [&](const std::function<bool(const RgbImage&)>& satisfied, int seconds) {
        const auto end = Clock::now() + std::chrono::seconds(seconds);
        std::string error;
        while (Clock::now() < end && game.IsRunning()) {
            RgbImage shot;
            if (vx::test::CaptureScreen(x.Display(), shot, error) && shot.width == 1920 && shot.height == 1080 &&
                satisfied(shot))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        return false;
    };
    const auto white = [](int, int) { return 0xFFFFFFu; };
    int cornersOff = -1, clipOff = -1;
    EXPECT_TRUE(look(
        [&](const RgbImage& shot) {
            cornersOff = 0;
            for (const Region& r : kWhiteCorners) cornersOff += Off(shot, r, white, 2);
            // The clip draws the lantern and the title over the white.
            clipOff = Off(shot, kClipArea, white, 2);
            return cornersOff == 0 && clipOff > 300;
        },
        60))
        << "corners off white: " << cornersOff << ", clip pixels: " << clipOff;

    // At 6 s the last two clicks end the splash; the menu then fades in from black.
    int menuOff = -1;
    EXPECT_TRUE(look(
        [&](const RgbImage& shot) {
            menuOff = Off(shot, kMenuFree, hallAt);
            return menuOff == 0;
        },
        60))
        << "pixels of the menu's free side off the scene picture: " << menuOff;
    EXPECT_TRUE(game.Terminate());
    int code = -1;
    ASSERT_TRUE(game.Wait(30000, &code));
    EXPECT_EQ(code, 0);
}

} // namespace
