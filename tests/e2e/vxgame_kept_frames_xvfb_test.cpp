// The real vxgame on an X server draws only what changed from the picture on
// screen (nothing for an equal frame, a scissored part for a partly changed
// one, nothing under an opaque full-screen picture). Played twice on the
// fixed step, once so and once with every frame drawn in full
// ("VX_REDRAW_EVERY_FRAME"), the same frames' snapshots are the same pixels:
// over the splash and the main menu, and over the hall, a close-up, a scene
// switch and the porch's memory film; and so they are on drivers that change
// how they swap (emulated: a swap that hands back the buffer of the present
// before last, and a back buffer that stops being kept after two swaps).
#include "game/app/Version.h"
#include "tests/e2e/GameRun.h"
#include "tests/support/Screenshot.h"
#include "tests/support/Xvfb.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace {

using vx::test::RgbImage;

constexpr int kStep = game::kFixedStepMs;
constexpr int FrameOf(int ms) { return (ms + kStep - 1) / kStep; }

// The hall's door opens the lantern close-up, a click outside closes it,
// the arch goes to the porch, whose errands lead to the altar's film.
constexpr int kDoorAt = 3000, kOutsideAt = 4500, kArchAt = 6000, kAltarAt = 13000;

// The snapshots of the frames; with a recording that quits the run ends by
// itself, without one it ends after the last snapshot.
std::vector<RgbImage> Play(const vx::test::XvfbServer& x, bool everyFrameInFull, const vx::test::Recording* recording,
                           const std::vector<std::string>& options, const std::vector<int>& frames,
                           const char* swapEmulation = "")
{
    vx::test::GameHome home;
    if (recording) home.WriteProfile("kept0001", "Keeper", 2, 0);
    std::string list;
    for (int f : frames) list += (list.empty() ? "" : ",") + std::to_string(f);
    std::vector<std::string> arguments = options;
    arguments.insert(arguments.end(), {game::kSnapshotFramesOption, list});
    auto env = vx::test::ChildOnDisplay(x.Display(), vx::test::kSuppressions);
    env.push_back({"VX_REDRAW_EVERY_FRAME", everyFrameInFull ? "1" : "0"});
    env.push_back({"VX_SWAP_EMULATION", swapEmulation});
    if (recording) {
        EXPECT_TRUE(vx::test::RunRecording(home, *recording, arguments, 240000, env)) << home.Log();
        EXPECT_NE(home.Log().find("cutscenes.xml"), std::string::npos) << "the film played";
    } else {
        vx::platform::CChildProcess game;
        EXPECT_TRUE(vx::test::StartRecording(game, home, vx::test::Recording{}, arguments, env));
        EXPECT_TRUE(home.WaitForLog("snapshot of frame " + std::to_string(frames.back()) + ":", 240000)) << home.Log();
        game.Terminate();
        game.Wait(30000);
    }
    std::vector<RgbImage> shots(frames.size());
    for (std::size_t i = 0; i < frames.size(); ++i) {
        std::string error;
        EXPECT_TRUE(vx::test::ReadSnapshot(home, frames[i], shots[i], error)) << error;
    }
    return shots;
}

void ExpectSamePictures(const std::vector<RgbImage>& kept, const std::vector<RgbImage>& full,
                        const std::vector<int>& frames)
{
    ASSERT_EQ(kept.size(), frames.size());
    ASSERT_EQ(full.size(), frames.size());
    for (std::size_t i = 0; i < frames.size(); ++i)
        EXPECT_EQ(vx::test::DifferingPixels(kept[i], full[i], 0, 0, 1920, 1080), 0) << "frame " << frames[i];
}

TEST(KeptFrames, TheSplashAndTheMenuShowWhatFullFramesShow)
{
    vx::test::XvfbServer x;
    if (!x.Start(1920, 1080)) GTEST_SKIP() << "Xvfb is not available";
    // The first logo in and held, the second, the clip on white, the white's
    // end, the menu fading in and shown, and pairs of frames in a row.
    const std::vector<int> frames = {31, 80, 81, 200, 400, 401, 600, 760, 900, 1000, 1100, 1150, 1151, 1200};
    const auto kept = Play(x, false, nullptr, {}, frames);
    const auto full = Play(x, true, nullptr, {}, frames);
    ASSERT_FALSE(HasFailure());
    ExpectSamePictures(kept, full, frames);
    EXPECT_GT(vx::test::DifferingPixels(full[0], full.back(), 0, 0, 1920, 1080), 1920 * 1080 / 4);
}

vx::test::Recording HallCloseupSwitchAndFilm()
{
    return vx::test::PlayThenQuit(23500, [](vx::test::Recording& r) {
        r.Click(kDoorAt, 1600, 600);
        r.Click(kOutsideAt, 40, 40);
        for (const auto& [at, px, py] :
             {std::tuple{kArchAt, 800, 220}, std::tuple{7500, 800, 250}, std::tuple{11500, 800, 780},
              std::tuple{12000, 600, 725}, std::tuple{12500, 1000, 600}, std::tuple{kAltarAt, 1350, 725}})
            r.Click(at, px, py);
    });
}

std::vector<int> HallCloseupSwitchAndFilmFrames()
{
    const int open = FrameOf(kDoorAt + 20) + 40, closed = FrameOf(kOutsideAt + 20) + 40, press = FrameOf(kArchAt + 20);
    const std::vector<int> frames = {150,
                                     151,
                                     open,
                                     open + 1,
                                     closed,
                                     press + 12,
                                     press + 22,
                                     press + 31,
                                     press + 60,
                                     FrameOf(kAltarAt + 2500),
                                     FrameOf(kAltarAt + 2500) + 1,
                                     FrameOf(kAltarAt + 4000),
                                     FrameOf(kAltarAt + 6500),
                                     FrameOf(kAltarAt + 8000)};
    return frames;
}

TEST(KeptFrames, TheHallACloseupASceneSwitchAndTheFilmShowWhatFullFramesShow)
{
    vx::test::XvfbServer x;
    if (!x.Start(1920, 1080)) GTEST_SKIP() << "Xvfb is not available";
    const vx::test::Recording r = HallCloseupSwitchAndFilm();
    const std::vector<int> frames = HallCloseupSwitchAndFilmFrames();
    const std::vector<std::string> options = {game::kDemoControlsOption};
    const auto kept = Play(x, false, &r, options, frames);
    const auto full = Play(x, true, &r, options, frames);
    ASSERT_FALSE(HasFailure());
    ExpectSamePictures(kept, full, frames);
    EXPECT_GT(vx::test::DifferingPixels(full[0], full[2], 0, 0, 1920, 1080), 800 * 600 / 2) << "the close-up shows";
    EXPECT_GT(vx::test::DifferingPixels(full[8], full[11], 0, 0, 1920, 1080), 1920 * 1080 / 4) << "the film shows";
}

TEST(KeptFrames, OnDriversThatChangeHowTheySwapTheFramesShowWhatFullFramesShow)
{
    vx::test::XvfbServer x;
    if (!x.Start(1920, 1080)) GTEST_SKIP() << "Xvfb is not available";
    const vx::test::Recording r = HallCloseupSwitchAndFilm();
    const std::vector<int> frames = HallCloseupSwitchAndFilmFrames();
    const std::vector<std::string> options = {game::kDemoControlsOption};
    const auto full = Play(x, true, &r, options, frames);
    for (const char* emulation : {"age2", "discard3"}) {
        SCOPED_TRACE(emulation);
        const auto kept = Play(x, false, &r, options, frames, emulation);
        ASSERT_FALSE(HasFailure());
        ExpectSamePictures(kept, full, frames);
    }
}

} // namespace
