// The real vxgame on an X server, full screen at the design size, its frames
// compared with references composed from the demo's own pictures where the
// game places them: the main menu after the splash, the hall in play under
// the bottom panel, and the lantern close-up opened from its door.
#include "game/app/Version.h"
#include "tests/e2e/GameRun.h"
#include "tests/support/DemoHall.h"
#include "tests/support/ReferenceImage.h"
#include "tests/support/TempDir.h"
#include "tests/support/Xvfb.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

using vx::test::Placed;
using vx::test::ReferenceFrame;
using vx::test::RgbImage;

constexpr int FrameOf(int ms) { return (ms + game::kFixedStepMs - 1) / game::kFixedStepMs; }

TEST(XvfbReferenceFrame, TheMenuTheHallInPlayAndACloseup)
{
    vx::test::XvfbServer x;
    if (!x.Start(1920, 1080)) GTEST_SKIP() << "Xvfb is not available";
    vx::test::GameHome home;
    // A hard player without tutorials: Play goes straight to the hall, and
    // no glint or sparkles change it.
    home.WriteProfile("refr0001", "Viewer", 2, 2);
    constexpr int kMenuAt = 3000, kPlayAt = 4000, kHallAt = 7500, kDoorAt = 7600, kCloseupAt = 8600, kQuitAt = 9000;
    vx::test::Recording r;
    for (int i = 0; i < 4; ++i) r.Click(300 + 200 * i, 960, 540);
    r.Click(kPlayAt, 960, 408);
    r.Click(kDoorAt, 1600, 600);
    r.Click(kQuitAt, 65, 1020);
    r.Click(kQuitAt + 1000, 960, 678);
    r.Click(kQuitAt + 2000, 800, 668);
    const int menu = FrameOf(kMenuAt), hall = FrameOf(kHallAt), closeup = FrameOf(kCloseupAt);
    ASSERT_TRUE(vx::test::RunRecording(home, r,
                                       {game::kSnapshotFramesOption, std::to_string(menu) + "," + std::to_string(hall) +
                                                                         "," + std::to_string(closeup)},
                                       90000, vx::test::ChildOnDisplay(x.Display(), vx::test::kSuppressions)))
        << home.Log();
    RgbImage menuShot, hallShot, closeupShot;
    std::string error;
    ASSERT_TRUE(vx::test::ReadSnapshot(home, closeup, closeupShot, error)) << error;
    ASSERT_TRUE(vx::test::ReadSnapshot(home, menu, menuShot, error)) << error;
    ASSERT_TRUE(vx::test::ReadSnapshot(home, hall, hallShot, error)) << error;

    // The menu over the scene picture. The buttons draw a state's frame of
    // their strip sliced to their size, and the labels and the tilted
    // change-player button are text and turns: those are left out.
    const ReferenceFrame menuReference = ReferenceFrame()
                                             .Add({"scenes/hall.png", 0, 0})
                                             .IgnoreReplayMarker()
                                             .Ignore(80, 40, 440, 280)    // welcome label, change player
                                             .Ignore(750, 350, 420, 495)  // Play to Quit
                                             .Ignore(1470, 890, 340, 92); // more games
    EXPECT_TRUE(vx::test::MatchesReference(menuShot, menuReference, "menu"));
    // Quit's plank is as tilted as its label, rising to the right: the
    // scene shows at the lower right and upper left of its straight box,
    // the plank at its middle.
    for (const auto& [x, y] : {std::pair{835, 712}, std::pair{1080, 810}})
        EXPECT_TRUE(vx::test::MatchesReference(menuShot,
                                               ReferenceFrame().Add({"scenes/hall.png", 0, 0}).Within(x, y, 30, 20),
                                               "menu_beside_quit_" + std::to_string(x)));
    EXPECT_FALSE(vx::test::MatchesReference(
        menuShot, ReferenceFrame().Add({"scenes/hall.png", 0, 0}).Within(930, 740, 20, 12), "menu_quit_plank"));

    // The hall with its things, a close-up's dimming and frame when one is
    // open, under the panel: the strip of cells, the menu button, the side
    // pieces framing it and the book. The stone's light and its particles on
    // the strip's left end move, and so does the wisp.
    enum Hall { kWithoutTheArch, kPlain, kLanternCloseup };
    const auto hallReference = [](Hall hall) {
        ReferenceFrame frame;
        vx::test::AddDemoHall(frame, true, hall != kWithoutTheArch).Ignore(240, 390, 120, 120);
        if (hall == kLanternCloseup)
            frame.Shade(0, 0, 1920, 1080, 0x000000, 200)
                .Add({"scenes/hall_door_closeup.png", 560, 205})
                .Add({"scenes/hall_hook.png", 912, 341})
                .Add({"screens/closeup_800x600.png", 512, 165})
                .Ignore(1320, 175, 80, 80); // its close button
        return frame.Add({"ui/panel_strip.png", 310, 996})
            .Add({"ui/menu_button_off.png", 5, 978})
            .Add({"ui/panel_side.png", 0, 940})
            .Add({"ui/panel_side.png", 1800, 940})
            .Add({"ui/panel_book.png", 122, 955})
            .Ignore(100, 930, 150, 150) // the book's glow: a new game has its first pages
            .IgnoreReplayMarker()
            .Ignore(1680, 880, 240, 200)
            .Ignore(340, 990, 140, 90);
    };
    const struct {
        const char* name;
        const RgbImage& shot;
        ReferenceFrame reference;
    } frames[] = {{"hall_in_play", hallShot, hallReference(kPlain)},
                  {"lantern_closeup", closeupShot, hallReference(kLanternCloseup)}};
    for (const auto& f : frames) {
        SCOPED_TRACE(f.name);
        EXPECT_TRUE(vx::test::MatchesReference(f.shot, f.reference, f.name));
        // Drawn by the software rasteriser every pixel is exact but where a
        // picture is stretched (its filtering, at most 2 per channel): a lone
        // row left undimmed would show here, where the defaults allow it.
        EXPECT_TRUE(vx::test::MatchesReference(f.shot, f.reference, std::string(f.name) + "_exact", 2, 0.0));
    }
    // The defaults still see a scene object that is missing.
    const vx::test::TempDir kept;
    EXPECT_FALSE(vx::test::MatchesReferenceIn({VX_DEMO_DATA_DIR, kept.Utf8()}, hallShot, hallReference(kWithoutTheArch),
                                              "hall_without_the_arch"));
}

} // namespace
