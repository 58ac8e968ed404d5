// The study's notice board, the second level's story puzzle, from game.pack
// in the real game window: the paper on the study's wall opens the board's
// close-up, whose puzzle is the puzzle hall's "doska". Cleared by its pairs
// or skipped from the HUD, its block is done after the finish effect and the
// paper leaves the wall, so the board does not open again.
#include "game/minigames/DoskaMinigame.h"
#include "game/play/hud/HintButton.h"
#include "game/play/hud/Hud.h"
#include "game/play/saves/SavedGame.h"
#include "scene/QuestLevel.h"
#include "scene/SceneObject.h"
#include "tests/game/minigames/demo_hall_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using vx::misc::IntVector;

constexpr IntVector kWallPaper{1300, 600};
constexpr IntVector kSkipButton{game::CHintButton::kX + 70, game::CHintButton::kY + 50};

class DemoStudyBoard : public game::demotest::DemoHallTest {
protected:
    void SetUp() override
    {
        DemoHallTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        OpenBoard();
    }
    void OpenBoard()
    {
        ASSERT_TRUE(window->StartLevel("demo_manor", "study"));
        ASSERT_TRUE(ReachScene("study"));
        ASSERT_TRUE(OpenCloseup(kWallPaper, "study_papers"));
        board = dynamic_cast<game::CDoskaMinigame*>(window->GetMinigameManager().GetActive(0));
        ASSERT_NE(board, nullptr);
        block = Block("study_papers");
        ASSERT_NE(block, nullptr);
    }
    // After the finish: the paper is off the wall and a press there opens nothing.
    void ExpectBoardGone()
    {
        ka::CSceneObject* paper = window->GetLevel()->FindObjectByPath("study/puzzle");
        ASSERT_NE(paper, nullptr);
        EXPECT_TRUE(paper->HasFlag(ka::kObjectHidden));
        Click(kWallPaper);
        Frames(60);
        EXPECT_EQ(window->GetViewManager().GetCloseupCount(), 0);
        EXPECT_EQ(MainScene(), "study");
        EXPECT_TRUE(env.MessageBoxes().empty());
        EXPECT_EQ(env.CountLog("is not registered"), 0);
    }

    void ClearThePairs()
    {
        // Twos, threes and ones, each pair across the board's two rows.
        for (IntVector p : {At(250, 250), At(950, 650), At(600, 250), At(600, 650), At(950, 250), At(250, 650)})
            Click(p);
    }

    game::CDoskaMinigame* board = nullptr;
    ka::scripts::CMinigameBlock* block = nullptr;
};

TEST_F(DemoStudyBoard, ItsThreePairsClearIt)
{
    ASSERT_EQ(board->GetPaperCount(), 6u);
    EXPECT_FALSE(block->IsCompleted());
    ClearThePairs();
    Frames(30);
    EXPECT_TRUE(board->IsSolved());
    Finish(block);
    ExpectBoardGone();
}

TEST_F(DemoStudyBoard, TheHudsSkipSolvesItAndRecharges)
{
    game::CHintButton& skip = window->GetHud().GetSkipButton();
    ASSERT_TRUE(skip.IsEnabled()) << "the board may be skipped: the HUD shows the skip button";
    EXPECT_EQ(skip.GetState(), game::CHintButton::kRecharging) << "charging from the close-up's opening";
    Frames(601, 100);
    ASSERT_EQ(skip.GetState(), game::CHintButton::kReady);
    ASSERT_TRUE(skip.Contains(kSkipButton));
    Click(kSkipButton);
    Frames(2);
    EXPECT_NE(skip.GetState(), game::CHintButton::kReady) << "the skip spends its charge";
    for (std::size_t i = 0; i < board->GetPaperCount(); ++i)
        EXPECT_FALSE(board->GetPaper(i).IsRemoving()) << "no pair was taken: the skip solved it";
    Finish(block);
    ExpectBoardGone();
}

} // namespace

namespace {

// A quit (what the application's quit does) or the way back to the menu at
// any moment of the finish effect, even as the completion's "hide" fades the
// paper: the save on disk holds the board cleared, and a resume goes on from
// there.
TEST_F(DemoStudyBoard, LeavingAtAnyMomentOfTheFinishEffectSavesTheBoardCleared)
{
    const std::u16string path = game::CSavedGame::CurrentSavePath();
    ASSERT_FALSE(path.empty());
    const struct Case {
        const char* what;
        int ms; // into the effect; -1: just after it, as the chain runs
        bool menu;
    } cases[] = {
        {"quit at once", 16, false},
        {"the menu at once", 16, true},
        {"quit after 3 s", 3000, false},
        {"the menu after 3 s", 3000, true},
        {"quit as the paper fades", -1, false},
        {"the menu as the paper fades", -1, true},
    };
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!first) {
            window.reset();
            std::filesystem::remove(std::filesystem::path(path));
            window = new game::CGameWindow;
            ASSERT_TRUE(window->Init(nullptr));
            window->OnShow();
            OpenBoard();
            ASSERT_FALSE(HasFatalFailure());
        }
        first = false;
        ClearThePairs();
        for (int i = 0; i < 200 && !window->GetMinigameManager().IsFinishEffectRunning(); ++i) Frames(1);
        ASSERT_TRUE(window->GetMinigameManager().IsFinishEffectRunning());
        if (c.ms > 0) Frames(c.ms / 16);
        if (c.ms < 0) {
            for (int i = 0; i < 400 && window->GetMinigameManager().IsFinishEffectRunning(); ++i) Frames(1);
            Frames(1);
            ASSERT_TRUE(window->GetLevel()->IsRunningChain()) << "the paper's hide runs";
        }
        if (c.menu) {
            game::SetMainMenuMaker([](bool, bool) { return vx::gui::WindowPtr(new vx::gui::CBaseWindow("menu")); });
            window->ReturnToMainMenu(false, false);
            game::SetMainMenuMaker({});
        } else {
            window->SaveOnLeaving();
        }
        ASSERT_TRUE(std::filesystem::exists(std::filesystem::path(path)));

        window.reset();
        window = new game::CGameWindow;
        ASSERT_TRUE(window->Init(nullptr)) << "the save resumes";
        window->OnShow();
        Frames(30);
        ExpectBoardGone();
    }
}

} // namespace
