// The end of the demo, from the saved game the puzzle hall left, in three
// runs that each resume the one before:
//  1. the lantern from the strip onto the hook by the hall's door completes
//     the first level; in the second, the gallery's lantern opens the way to
//     the study, whose notice board opens; a press on the skip before its
//     60 s have passed does nothing, and the quit saves the board unsolved;
//  2. the board opened again and, once charged, skipped from the HUD: the
//     board is done and its paper gone from the wall;
//  3. on an X server (headless without one, with no pictures): the study's
//     corner ends the game, the saved game goes, the credits come up over the
//     menu and ok leaves the menu, whose Quit ends the run.
#include "game/app/Version.h"
#include "game/play/dialogs/WindowFader.h"
#include "scene/Scene.h"
#include "scene/SceneObject.h"
#include "scene/scripts/LevelScripts.h"
#include "scene/scripts/blocks/MinigameBlock.h"
#include "tests/e2e/DemoResume.h"
#include "tests/story/StoryChapter.h"
#include "tests/story/StorySteps.h"
#include "tests/support/ReferenceImage.h"
#include "tests/support/Screenshot.h"
#include "tests/support/Xvfb.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>

namespace {

using namespace vx::test::story;
using T = TheEnd;

constexpr int FrameOf(std::int32_t ms) { return (ms + game::kFixedStepMs - 1) / game::kFixedStepMs; }

// The study's board in the saved game: whether its puzzle's block is done
// and its paper is off the wall; "no game" when the save did not resume.
std::string Board(const vx::test::GameHome& home)
{
    std::string state = "no game";
    vx::test::WithResumedDemoLevel(home, [&](ka::CQuestLevel* level) {
        const ka::CScene* scene = level ? level->FindScene("study_papers") : nullptr;
        const auto* scripts = scene ? dynamic_cast<const ka::CSceneScripts*>(scene->GetScripts()) : nullptr;
        const ka::CSceneObject* paper = level ? level->FindObjectByPath("study/puzzle") : nullptr;
        if (!scripts || scripts->GetBlockCount(ka::BlockKind::Minigame) != 1 || !paper) return;
        const bool done = static_cast<const ka::scripts::CMinigameBlock&>(scripts->GetBlock(ka::BlockKind::Minigame, 0))
                              .IsCompleted();
        state = std::string(done ? "done" : "open") + (paper->HasFlag(ka::kObjectHidden) ? ", paper gone" : "");
    });
    return state;
}

// The main menu over its scene picture; its labels and the tilted
// change-player button are text and turns, and its buttons slices of their
// strips: those are left out.
vx::test::ReferenceFrame& WithoutTheMenusWidgets(vx::test::ReferenceFrame& frame)
{
    return frame.IgnoreReplayMarker()
        .Ignore(80, 40, 440, 280)    // welcome label, change player
        .Ignore(750, 350, 420, 495)  // Play to Quit
        .Ignore(1470, 890, 340, 92); // more games
}

vx::test::ReferenceFrame TheMenu()
{
    vx::test::ReferenceFrame frame;
    frame.Add({"scenes/hall.png", 0, 0});
    return WithoutTheMenusWidgets(frame);
}

// The frame's middle is kept a whole number of its 16-unit tiles: the
// credits declared 850 wide are drawn 864 wide, centred.
constexpr int kCreditsW = 864, kCreditsH = 560, kCreditsX = (1920 - kCreditsW) / 2, kCreditsY = (1080 - kCreditsH) / 2;

// The credits, in their template's frame (a 4-unit light edge, 12 units of
// brown, then the translucent inside), centred over the menu that their fader
// darkens. Their rows, the hat and ok are text.
vx::test::ReferenceFrame CreditsOverTheMenu()
{
    constexpr int kW = kCreditsW, kH = kCreditsH, kX = kCreditsX, kY = kCreditsY;
    vx::test::ReferenceFrame frame;
    frame.Add({"scenes/hall.png", 0, 0}).Shade(0, 0, 1920, 1080, 0x000000, game::CWindowFader::kDimAlpha);
    WithoutTheMenusWidgets(frame);
    for (const auto& [inset, rgb] : {std::pair{0, 0xD9B366u}, std::pair{4, 0x593826u}}) {
        const int x = kX + inset, y = kY + inset, w = kW - 2 * inset, h = kH - 2 * inset, band = 16 - inset;
        frame.Fill(x, y, w, band, rgb).Fill(x, y + h - band, w, band, rgb);
        frame.Fill(x, y, band, h, rgb).Fill(x + w - band, y, band, h, rgb);
    }
    return frame.Shade(kX + 16, kY + 16, kW - 32, kH - 32, 0x140F1A, 217)
        .Ignore(kX + 100, kY + 48, 650, 56)   // the hat
        .Ignore(kX + 100, kY + 120, 650, 305) // the rows' clip
        .Ignore(kX + 325, kY + 456, 200, 56); // ok
}

// A run that resumes by Play and quits as `between` says.
vx::test::Recording Resume(const std::function<void(vx::test::Recording&)>& between)
{
    vx::test::Recording r;
    SkipSplash(r);
    Click(r, T::kPlay, kMenuPlay);
    between(r);
    return r;
}

TEST(DemoStoryChapter4, TheHookTheManorTheBoardSkippedAndTheCredits)
{
    vx::test::ChapterTimer timer(4);
    vx::test::GameHome home;
    std::string error;
    ASSERT_TRUE(vx::test::StartChapter(home, 4, error)) << error;

    SavedGame save;
    ASSERT_TRUE(ReadCurrentSave(home, save, error)) << error;
    ASSERT_EQ(save.level, "demo_level") << "the game goes on in the first level";
    const int lantern = save.CellOf("hall/lantern");
    ASSERT_GE(lantern, 0) << "the hall's lantern is in the inventory";

    // 1. Level 1 completed; level 2 up to the board, left unskipped.
    const vx::test::Recording toTheBoard = Resume([&](vx::test::Recording& r) {
        std::int32_t at = T::kResumed;
        if (save.scene == "puzzle_hall") {
            Click(r, at, kPuzzleHallWayBack);
            at += 3000;
        }
        Click(r, at, Cell(lantern));
        Click(r, at + T::kDoor, kDoor);
        Click(r, at + T::kHook, kHook);
        Click(r, at + T::kGalleryLantern, kGalleryLantern);
        Click(r, at + T::kStudyDoor, kStudyDoor);
        const std::int32_t board = at + T::kWallPaper;
        Click(r, board, kWallPaper);
        Click(r, board + T::kEarlySkip, kSkip);
        QuitInGame(r, board + T::kQuitUncharged);
    });
    ASSERT_TRUE(vx::test::RunRecording(home, toTheBoard)) << home.Log();
    std::string log = home.Log();
    EXPECT_NE(log.find("game window: level \"demo_manor\" at scene \"gallery\""), std::string::npos)
        << "the hook completed the first level\n"
        << log;
    EXPECT_EQ(log.find("is not registered"), std::string::npos) << log;
    ASSERT_TRUE(ReadCurrentSave(home, save, error)) << error;
    EXPECT_EQ(save.level, "demo_manor");
    EXPECT_EQ(save.scene, "study") << "the quit closed the board's close-up";
    EXPECT_EQ(Board(home), "open") << "the skip was not ready yet";

    // 2. The board again, skipped once the skip is ready.
    const vx::test::Recording skipped = Resume([](vx::test::Recording& r) {
        Click(r, T::kResumed, kWallPaper);
        Click(r, T::kResumed + T::kSkip, kSkip);
        Click(r, T::kResumed + T::kBesideBoard, kBesideCloseup);
        QuitInGame(r, T::kResumed + T::kQuitSkipped);
    });
    ASSERT_TRUE(vx::test::RunRecording(home, skipped)) << home.Log();
    EXPECT_EQ(Board(home), "done, paper gone") << "skipped: no paper of the board was pressed\n" << home.Log();

    // 3. The study's corner ends the game; the credits, the menu.
    vx::test::XvfbServer x;
    const bool onScreen = vx::test::CanCaptureScreen() && x.Start(1920, 1080);
    if (!onScreen) std::printf("no X server: the end runs headless and takes no pictures\n");
    constexpr std::int32_t kEnd = T::kResumed;
    const int credits = FrameOf(kEnd + T::kCreditsShot), menuAfter = FrameOf(kEnd + T::kMenuShot);
    const vx::test::Recording end = Resume([](vx::test::Recording& r) {
        Click(r, kEnd, kStudyCorner);
        Click(r, kEnd + T::kCreditsOk, kCreditsOk);
        Click(r, kEnd + T::kQuit, kMenuQuit);
        Click(r, kEnd + T::kQuit + 1000, kYes);
    });
    const std::vector<std::string> snapshots = {game::kSnapshotFramesOption,
                                                std::to_string(credits) + "," + std::to_string(menuAfter)};
    ASSERT_TRUE(vx::test::RunRecording(home, end, onScreen ? snapshots : std::vector<std::string>{}, 120000,
                                       onScreen ? vx::test::ChildOnDisplay(x.Display(), vx::test::kSuppressions)
                                                : vx::test::Headless()))
        << home.Log();
    log = home.Log();
    EXPECT_NE(log.find("saved game: level \"demo_manor\" at scene \"study\""), std::string::npos) << log;
    EXPECT_NE(log.find("loading properties/credits.xml"), std::string::npos) << "the credits opened\n" << log;
    EXPECT_FALSE(ReadCurrentSave(home, save, error)) << "the end deleted the saved game";
    if (onScreen) {
        vx::test::RgbImage creditsShot, menuShot;
        ASSERT_TRUE(vx::test::ReadSnapshot(home, credits, creditsShot, error)) << error;
        ASSERT_TRUE(vx::test::ReadSnapshot(home, menuAfter, menuShot, error)) << error;
        EXPECT_TRUE(vx::test::MatchesReference(creditsShot, CreditsOverTheMenu(), "story_credits"));
        // The dialog on its own, where a missing frame is more than the
        // allowed fraction.
        EXPECT_TRUE(vx::test::MatchesReference(creditsShot,
                                               CreditsOverTheMenu().Within(kCreditsX, kCreditsY, kCreditsW, kCreditsH),
                                               "story_credits_dialog"));
        EXPECT_TRUE(vx::test::MatchesReference(menuShot, TheMenu(), "story_menu_after_the_credits"));
    }

    ASSERT_TRUE(vx::test::KeepChapter(home, 4, error)) << error;
}

} // namespace
