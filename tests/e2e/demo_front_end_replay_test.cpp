// The main menu's dialogs on the real vxgame, seeded and on the fixed step,
// each run a recording that starts at the splash and ends with the menu's
// Quit answered yes. Headless, from an empty user folder (whose first start
// makes the player named by string 11), run after run in the same folder:
//  1. change player → new → "Bea" typed over the offered name → ok; the first
//     player selected and deleted, answered yes; ok: the saves folder holds
//     Bea's profile alone and settings.xml names her;
//  2. options: the music slider's thumb dragged, then ok: "music_vol" is the
//     slider's value × 100, truncated;
//  3. the same drag from there, then cancel: the profile is as it was;
//  4. Play → hard → ok: the profile has difficulty 2 and the game starts (a
//     hard player is asked nothing about tutorials); the in-game menu leads
//     back to the main menu, where two more-games links put their https
//     addresses in the log through the headless opener (the demo has no
//     other kind; the refusal of others is the dialog's own test).
// Under Xvfb, pictures of exact frames show the credits standing through
// their pause and scrolled after it.
#include "game/app/Version.h"
#include "tests/e2e/GameRun.h"
#include "tests/support/Screenshot.h"
#include "tests/support/Xvfb.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using vx::test::GameHome;
using vx::test::Recording;

struct Point {
    int x, y;
};
// The main menu ("properties/gui.xml"); the change-player button is tilted
// about its top left corner, so its middle lies lower than its box's.
constexpr Point kChangePlayer{284, 215}, kPlay{960, 408}, kOptions{960, 530}, kAuthors{960, 640}, kQuit{960, 750},
    kMoreGames{1640, 936};
// Each dialog is centred: the profiles at (600, 260), the edit dialog at
// (640, 400), the questions (800 by 400) at (560, 340), the options at
// (560, 260), the difficulty at (600, 320).
constexpr Point kNew{1176, 336}, kDelete{1176, 496}, kProfilesOk{1176, 720}, kFirstLine{848, 330}, kEditOk{850, 604},
    kYes{800, 668}, kOptionsOk{820, 728}, kOptionsCancel{1100, 728}, kHard{744, 552}, kChooseOk{840, 676};
// The music slider: 420 wide at (860, 336), insets of 4, a thumb 20 wide,
// so the value is (x - 874) / 392; at 0.7 the thumb's middle is at 1148.
constexpr int kSliderY = 352, kThumbAt70 = 1148, kDragTo = 1000;
constexpr int kMusicAfterDrag = (kDragTo - 874) * 100 / 392; // 32.1 truncated
// The credits' ok, in the dialog (850 by 560) at (535, 260).
constexpr Point kCreditsOk{535 + 325 + 100, 260 + 456 + 28};
// The game's HUD menu button and the in-game menu's way to the main menu.
constexpr Point kHudMenu{65, 1020}, kToMainMenu{960, 588};
// The more-games dialog at (560, 260) draws its picture at (40, 38); the
// links of pmg.xml are rectangles on it: the first and the fourth.
constexpr Point kTowerLink{560 + 40 + 80 + 150, 260 + 38 + 78 + 90},
    kLighthouseLink{560 + 40 + 420 + 150, 260 + 38 + 298 + 90};

Recording& Click(Recording& r, std::int32_t at, Point p) { return r.Click(at, p.x, p.y); }

// The splash clicked away (three logos and its end), what the player does
// from 2 s on, then Quit and yes.
Recording FromTheMenu(std::int32_t quitAt, const std::function<void(Recording&)>& between)
{
    Recording r;
    for (int i = 0; i < 4; ++i) r.Click(300 + 200 * i, 960, 540);
    between(r);
    Click(r, quitAt, kQuit);
    return Click(r, quitAt + 1000, kYes);
}

std::vector<std::string> ProfileFiles(const GameHome& home)
{
    std::vector<std::string> names;
    for (const std::string& name : home.dir.List("data/Vellmora Demo/Lanterns of Vellmora/saves"))
        if (name.ends_with(".prf")) names.push_back(name);
    return names;
}

TEST(DemoFrontEndReplay, ProfilesOptionsDifficultyAndMoreGamesFromAnEmptyUserFolder)
{
    GameHome home;
    const std::string saves = home.SavesFolder();

    // 1. A new player, the first one deleted.
    const Recording profiles = FromTheMenu(12000, [](Recording& r) {
        Click(r, 2000, kChangePlayer);
        Click(r, 3000, kNew);
        r.Type(4000, u"Bea");
        Click(r, 5000, kEditOk);
        Click(r, 6000, kFirstLine);
        Click(r, 7000, kDelete);
        Click(r, 8000, kYes);
        Click(r, 9000, kProfilesOk);
    });
    ASSERT_TRUE(vx::test::RunRecording(home, profiles)) << home.Log();
    const std::vector<std::string> files = ProfileFiles(home);
    ASSERT_EQ(files.size(), 1u) << home.Log();
    const std::string uid = files.front().substr(0, files.front().size() - 4);
    const std::string profilePath = saves + files.front();
    const auto profile = [&] { return vx::test::ReadFileBytes(profilePath); };
    EXPECT_NE(profile().find("name=\"Bea\""), std::string::npos) << profile();
    EXPECT_NE(vx::test::ReadFileBytes(saves + "settings.xml").find("current_profile_uid=\"" + uid + "\""),
              std::string::npos);

    // 2. The music slider dragged, then ok.
    const Recording options = FromTheMenu(5000, [](Recording& r) {
        Click(r, 2000, kOptions);
        r.Drag(3000, kThumbAt70, kSliderY, kDragTo, kSliderY);
        Click(r, 4000, kOptionsOk);
    });
    ASSERT_TRUE(vx::test::RunRecording(home, options)) << home.Log();
    const std::string afterOk = profile();
    EXPECT_NE(afterOk.find("music_vol=\"" + std::to_string(kMusicAfterDrag) + "\""), std::string::npos) << afterOk;

    // 3. The thumb, now at kDragTo, dragged back to the right, then cancel.
    const Recording cancelled = FromTheMenu(5000, [](Recording& r) {
        Click(r, 2000, kOptions);
        r.Drag(3000, kDragTo, kSliderY, 1200, kSliderY);
        Click(r, 4000, kOptionsCancel);
    });
    ASSERT_TRUE(vx::test::RunRecording(home, cancelled)) << home.Log();
    EXPECT_EQ(profile(), afterOk) << "cancel writes nothing";

    // 4. Play as a hard player, back to the menu, and the more-games links.
    const Recording play = FromTheMenu(16000, [](Recording& r) {
        Click(r, 2000, kPlay);
        Click(r, 3000, kHard);
        Click(r, 4000, kChooseOk);
        Click(r, 8000, kHudMenu);
        Click(r, 9000, kToMainMenu);
        Click(r, 12000, kMoreGames);
        Click(r, 13000, kTowerLink);
        Click(r, 14000, kMoreGames);
        Click(r, 15000, kLighthouseLink);
    });
    ASSERT_TRUE(vx::test::RunRecording(home, play)) << home.Log();
    const std::string log = home.Log();
    EXPECT_NE(profile().find("difficulty=\"2\""), std::string::npos) << profile();
    EXPECT_NE(log.find("game window: level \"demo_level\" at scene \"hall\""), std::string::npos) << log;
    EXPECT_NE(log.find("more games: https://www.example.com/lanterns/tower (headless: not opened)"), std::string::npos)
        << log;
    EXPECT_NE(log.find("more games: https://www.example.com/lanterns/lighthouse (headless: not opened)"),
              std::string::npos)
        << log;
    EXPECT_EQ(ProfileFiles(home), files);
}

// Frame N shows the game at N * 16 ms. The credits open at 1.5 s; after their
// 5 s pause they scroll 25 units a second in the area (100, 120, 650, 305)
// of the dialog centred at (535, 260).
TEST(DemoFrontEndReplay, UnderXvfbTheCreditsStandThroughTheirPauseAndThenScroll)
{
    if (!vx::test::CanCaptureScreen()) GTEST_SKIP() << "xwd is not available";
    vx::test::XvfbServer x;
    if (!x.Start(1920, 1080)) GTEST_SKIP() << "Xvfb is not available";
    GameHome home;
    home.WriteProfile("front001", "Cy", 1, 2);
    const Recording credits = FromTheMenu(8600, [](Recording& r) {
        Click(r, 1500, kAuthors);
        Click(r, 8100, kCreditsOk);
    });
    // 3 s and 6 s: inside the pause; 8 s: 1.5 s after it.
    ASSERT_TRUE(vx::test::RunRecording(home, credits, {game::kSnapshotFramesOption, "187,375,500"}, 120000,
                                       vx::test::ChildOnDisplay(x.Display(), vx::test::kSuppressions)))
        << home.Log();
    vx::test::RgbImage early, late, scrolled;
    for (auto [frame, image] : {std::pair{187, &early}, {375, &late}, {500, &scrolled}}) {
        SCOPED_TRACE(frame);
        std::string error;
        ASSERT_TRUE(vx::test::ReadSnapshot(home, frame, *image, error)) << error << "\n" << home.Log();
    }
    constexpr int kAreaX = 535 + 100, kAreaY = 260 + 120, kAreaW = 650, kAreaH = 305;
    EXPECT_EQ(vx::test::DifferingPixels(early, late, kAreaX, kAreaY, kAreaW, kAreaH), 0) << "the pause";
    EXPECT_GT(vx::test::DifferingPixels(late, scrolled, kAreaX, kAreaY, kAreaW, kAreaH), 1000) << "scrolled";
}

// The more-games button pressed and its dialog closed by its own close button:
// 1 s after the close the button, which the pointer left for the dialog, shows
// as it did before it was ever hovered (frames 125 and 281: 2 s and 4.5 s).
TEST(DemoFrontEndReplay, UnderXvfbTheMoreGamesButtonLosesItsHoverWhenItsDialogCloses)
{
    if (!vx::test::CanCaptureScreen()) GTEST_SKIP() << "xwd is not available";
    vx::test::XvfbServer x;
    if (!x.Start(1920, 1080)) GTEST_SKIP() << "Xvfb is not available";
    GameHome home;
    home.WriteProfile("front001", "Cy", 1, 2);
    // The dialog (800 by 560) is centred at (560, 260); its close button at (704, 0), 56 by 56.
    constexpr Point kClose{560 + 704 + 28, 260 + 28};
    const Recording moreGames = FromTheMenu(6000, [&](Recording& r) {
        Click(r, 2500, kMoreGames);
        Click(r, 3500, kClose);
    });
    ASSERT_TRUE(vx::test::RunRecording(home, moreGames, {game::kSnapshotFramesOption, "125,281"}, 120000,
                                       vx::test::ChildOnDisplay(x.Display(), vx::test::kSuppressions)))
        << home.Log();
    vx::test::RgbImage before, after;
    for (auto [frame, image] : {std::pair{125, &before}, {281, &after}}) {
        SCOPED_TRACE(frame);
        std::string error;
        ASSERT_TRUE(vx::test::ReadSnapshot(home, frame, *image, error)) << error << "\n" << home.Log();
    }
    // The button's box (1480, 900), 320 by 72.
    EXPECT_EQ(vx::test::DifferingPixels(before, after, 1480, 900, 320, 72), 0);
}

} // namespace
