// The real vxgame on an X server, played by recordings under the fixed frame
// step, with snapshots of chosen frames:
// - the hall's door opens the lantern close-up and a click outside closes it,
//   the arch changes the main scene to the porch through the black dip (dark
//   at 0.2 s and 0.5 s, black between), and the hall's glint hinted
//   "hog_effect" shows for a normal player and not for a hard one;
// - the porch's picture frames open a close-up of each frame size, each with
//   its frame at the place the size gives, over the darkened porch.
#include "game/app/Version.h"
#include "tests/e2e/GameRun.h"
#include "tests/support/Screenshot.h"
#include "tests/support/Xvfb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

using vx::test::RgbImage;

struct Point {
    int x, y;
};
struct Rect {
    int X, Y, Width, Height;
};
// The hall's door and arch, and a point outside every close-up's frame.
constexpr Point kDoor{1600, 600}, kArch{960, 150}, kOutside{40, 40};
constexpr int kStep = game::kFixedStepMs;

// The frame in which a press at this replay time arrives.
constexpr int FrameOf(int ms) { return (ms + kStep - 1) / kStep; }

// Plays the recording (which quits) for a player of this difficulty with no
// tutorials, on the X server; the snapshots of the frames, in their order.
std::vector<RgbImage> Play(const vx::test::XvfbServer& x, int difficulty, const vx::test::Recording& recording,
                           const std::vector<int>& frames)
{
    vx::test::GameHome home;
    home.WriteProfile("view0001", "Viewer", difficulty, 2);
    std::string list;
    for (int f : frames) list += (list.empty() ? "" : ",") + std::to_string(f);
    EXPECT_TRUE(vx::test::RunRecording(home, recording, {game::kDemoControlsOption, game::kSnapshotFramesOption, list},
                                       90000, vx::test::ChildOnDisplay(x.Display(), vx::test::kSuppressions)))
        << home.Log();
    std::vector<RgbImage> shots(frames.size());
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const std::string path = home.UserFolder() + "/snapshots/frame_" + std::to_string(frames[i]) + ".ppm";
        std::string error;
        EXPECT_TRUE(vx::test::ParsePpm(vx::test::ReadFileBytes(path), shots[i], error)) << path << ": " << error;
        EXPECT_EQ(shots[i].width, 1920) << path;
    }
    return shots;
}

TEST(DemoViewsReplay, CloseupArchDipAndTheGlintOnTheScreen)
{
    vx::test::XvfbServer x;
    // Full screen on a 16:9 screen: the design frame is the screen.
    if (!x.Start(1920, 1080)) GTEST_SKIP() << "Xvfb is not available";

    constexpr int kDoorAt = 3500, kOutsideAt = 5000, kArchAt = 6500;
    const vx::test::Recording r = vx::test::PlayThenQuit(9000, [](vx::test::Recording& r) {
        r.Click(kDoorAt, kDoor.x, kDoor.y);
        r.Click(kOutsideAt, kOutside.x, kOutside.y);
        r.Click(kArchAt, kArch.x, kArch.y);
    });
    const int hall = FrameOf(kDoorAt) - 10;           // the hall before anything
    const int open = FrameOf(kDoorAt + 20) + 40;      // the close-up's fader has run
    const int closed = FrameOf(kOutsideAt + 20) + 40; // and the closing one
    const int press = FrameOf(kArchAt + 20);
    // 0.2 s, 0.35 s and 0.5 s into the switch, then the porch.
    const std::vector<int> frames = {hall, open, closed, press + 12, press + 22, press + 31, press + 60};
    const std::vector<RgbImage> shots = Play(x, 1, r, frames);
    ASSERT_FALSE(HasFailure());
    const RgbImage &before = shots[0], &withCloseup = shots[1], &afterCloseup = shots[2];
    // The close-up covers its frame's rectangle, and is gone after the outside click.
    EXPECT_GT(vx::test::DifferingPixels(withCloseup, before, 560, 205, 800, 600), 800 * 600 / 2);
    EXPECT_LT(vx::test::DifferingPixels(afterCloseup, before, 560, 205, 800, 600), 800 * 600 / 50);

    // The dip over the scene's part of the frame (the panel lies below 980).
    auto scene = [](const RgbImage& s) { return vx::test::MeanBrightness(s, 0, 0, 1920, 960); };
    const double hallLight = scene(before), porchLight = scene(shots[6]);
    ASSERT_GT(hallLight, 20.0);
    ASSERT_GT(porchLight, 20.0);
    const double in = scene(shots[3]) / hallLight, black = scene(shots[4]), out = scene(shots[5]) / porchLight;
    EXPECT_GT(in, 0.15) << "0.2 s: dark, not black";
    EXPECT_LT(in, 0.75);
    EXPECT_LT(black, 0.1 * hallLight) << "0.35 s: black";
    EXPECT_GT(out, 0.15) << "0.5 s: dark, not black";
    EXPECT_LT(out, 0.75);
    EXPECT_GT(vx::test::DifferingPixels(shots[6], before, 0, 0, 1920, 960), 1920 * 960 / 4)
        << "the porch is another picture";

    // The glint around (300, 450): drawn for the normal player, not for a hard one.
    const vx::test::Recording play = vx::test::PlayThenQuit(4000, [](vx::test::Recording&) {});
    const std::vector<RgbImage> hard = Play(x, 2, play, {hall});
    ASSERT_FALSE(HasFailure());
    EXPECT_GT(vx::test::DifferingPixels(before, hard[0], 200, 350, 200, 200), 200);
    EXPECT_LT(vx::test::DifferingPixels(before, hard[0], 1000, 350, 200, 200), 20) << "elsewhere the hall is the same";
}

// The porch seen darkened by the close-up's black at alpha 200.
bool Darkened(std::uint32_t porch, std::uint32_t shown)
{
    for (int shift : {0, 8, 16}) {
        const int want = int((porch >> shift) & 0xFF) * 55 / 255, got = int((shown >> shift) & 0xFF);
        if (std::abs(want - got) > 6) return false;
    }
    return true;
}

TEST(DemoViewsReplay, EveryCloseupSizeShowsItsFrameOverTheDarkenedPorch)
{
    vx::test::XvfbServer x;
    if (!x.Start(1920, 1080)) GTEST_SKIP() << "Xvfb is not available";
    const struct {
        const char* size;
        Point wallFrame; // the picture frame on the porch wall
        Rect frame;      // the close-up's frame picture on the screen
    } cases[] = {
        {"1200x900", {1450, 380}, {312, 15, 1296, 970}}, {"800x600", {1550, 380}, {512, 165, 896, 670}},
        {"800x800", {1650, 380}, {512, 65, 896, 870}},   {"900x900", {1750, 380}, {462, 15, 996, 980}},
        {"640x480", {1850, 380}, {592, 225, 736, 560}},
    };
    constexpr int kFirstAt = 5500, kEach = 2500;
    const vx::test::Recording r = vx::test::PlayThenQuit(kFirstAt + 5 * kEach, [&](vx::test::Recording& r) {
        r.Click(3500, kArch.x, kArch.y);
        for (int i = 0; i < 5; ++i) {
            r.Click(kFirstAt + kEach * i, cases[i].wallFrame.x, cases[i].wallFrame.y);
            r.Click(kFirstAt + kEach * i + 1500, kOutside.x, kOutside.y);
        }
    });
    std::vector<int> frames = {FrameOf(kFirstAt) - 10};
    for (int i = 0; i < 5; ++i) frames.push_back(FrameOf(kFirstAt + kEach * i + 20) + 40);
    // A hard player: no sparkles and no glint change the porch meanwhile.
    const std::vector<RgbImage> shots = Play(x, 2, r, frames);
    ASSERT_FALSE(HasFailure());
    const RgbImage& porch = shots[0];
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(cases[i].size);
        const RgbImage& shot = shots[i + 1];
        const Rect& f = cases[i].frame;
        // Down the frame's left and right edges, above the panel and the
        // porch's glint: the frame picture just inside, the darkened porch
        // just outside.
        int rows = 0, framed = 0, darkened = 0;
        for (int y = std::max(f.Y, 0) + 20; y < std::min(f.Y + f.Height, 880) - 20; y += 4) {
            for (const auto& [inside, outside] :
                 {std::pair{f.X + 4, f.X - 5}, std::pair{f.X + f.Width - 5, f.X + f.Width + 4}}) {
                ++rows;
                framed += !Darkened(porch.At(inside, y), shot.At(inside, y));
                darkened += Darkened(porch.At(outside, y), shot.At(outside, y));
            }
        }
        ASSERT_GT(rows, 0);
        EXPECT_GT(framed, rows * 9 / 10) << "the frame's edges are where the size puts them";
        EXPECT_GT(darkened, rows * 9 / 10) << "outside them the porch lies under the black";
    }
}

} // namespace
