// The puzzle hall's crossword and mirrored suns from game.pack in the real
// game window: the doors between the lock's and the bricks' open them, the
// decoy NORTH on NIGHT's place agrees with TRAIN and not with GATE, and the
// presses the board's rings lead to bring both suns home to the target;
// each block is done after the finish effect.
#include "game/minigames/CrossMinigame.h"
#include "game/minigames/DragonMinigame.h"
#include "game/play/hud/Hand.h"
#include "game/play/hud/Hud.h"
#include "gui/Window.h"
#include "tests/game/minigames/demo_hall_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using vx::misc::IntVector;

class DemoCrosswordSuns : public game::demotest::DemoHallTest {
protected:
    void SetUp() override
    {
        DemoHallTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        Click({1830, 575});
        ASSERT_TRUE(ReachScene("puzzle_hall"));
    }
    void Press(int x, int y)
    {
        Click(At(x, y));
        Frames(5);
    }
    const ka::CSceneObject* Held() { return window->GetHud().GetHand().GetHeldObject(); }
    int Effects(const game::CCrossMinigame& cross, bool wrong)
    {
        int n = 0;
        for (const auto& e : cross.GetEffects()) n += e->IsWrong() == wrong && !e->IsFinished();
        return n;
    }
};

TEST_F(DemoCrosswordSuns, TheDecoyMeetsOneRightAndOneWrongCrossingBeforeEveryWordGoesHome)
{
    ASSERT_TRUE(OpenCloseup({680, 380}, "10_Coupe_Train_Lottery"));
    auto* cross = dynamic_cast<game::CCrossMinigame*>(window->GetMinigameManager().GetActive(0));
    ASSERT_NE(cross, nullptr);
    EXPECT_EQ(cross->GetPartCount(), 12u);
    EXPECT_EQ(env.CountLog("crossword:"), 0);
    // TRAIN, TICKET and STEAM agree where they cross; their clips are gone.
    EXPECT_EQ(Effects(*cross, true), 0);
    ka::scripts::CMinigameBlock* block = Block("10_Coupe_Train_Lottery");
    Press(1080, 300);
    Press(507, 368);
    Press(170, 300);
    ASSERT_NE(Held(), nullptr);
    EXPECT_STREQ(Held()->GetName().CStr(), "v1");
    Press(453, 356);
    EXPECT_EQ(Held(), nullptr);
    EXPECT_EQ(Effects(*cross, false), 1);
    EXPECT_EQ(Effects(*cross, true), 1);
    Press(70, 300);
    Press(453, 356);
    ASSERT_NE(Held(), nullptr);
    EXPECT_STREQ(Held()->GetName().CStr(), "v1");
    EXPECT_EQ(Effects(*cross, true), 0);
    Press(637, 519);
    Finish(block);
    EXPECT_TRUE(env.MessageBoxes().empty());
    EXPECT_EQ(env.CountLog("crossword: solved"), 1);
}

TEST_F(DemoCrosswordSuns, APiecePlacedBeforeASaveIsAmongTheSparesAfterTheResumeAndThePuzzleIsPlayedOut)
{
    ASSERT_TRUE(OpenCloseup({680, 380}, "10_Coupe_Train_Lottery"));
    Press(1080, 300);
    ASSERT_NE(Held(), nullptr);
    const std::string piece = Held()->GetName().CStr();
    Press(507, 368);
    ASSERT_EQ(Held(), nullptr) << "on its place";
    // The game window writes the save and a new one reads it back.
    ASSERT_TRUE(window->SaveState());
    window->WriteSaveFile();
    window.reset();
    game::CMusicPlayer::Destroy();
    boost::intrusive_ptr<vx::gui::CBaseWindow> owner(new vx::gui::CBaseWindow("menu"));
    window = new game::CGameWindow;
    ASSERT_TRUE(window->Init(owner.get()));
    window->OnShow();
    Frames(3);
    ASSERT_TRUE(ReachScene("puzzle_hall"));
    ASSERT_TRUE(OpenCloseup({680, 380}, "10_Coupe_Train_Lottery"));
    ka::scripts::CMinigameBlock* block = Block("10_Coupe_Train_Lottery");
    // The piece is back among the spares, where the player takes it again.
    Press(1080, 300);
    ASSERT_NE(Held(), nullptr) << "the placed piece is lost";
    EXPECT_EQ(Held()->GetName().CStr(), piece);
    Press(507, 368);
    Press(170, 300);
    Press(637, 519);
    Press(70, 300);
    Press(453, 356);
    EXPECT_EQ(Held(), nullptr);
    Finish(block);
    EXPECT_TRUE(env.MessageBoxes().empty());
    EXPECT_EQ(env.CountLog("crossword: solved"), 1);
}

TEST_F(DemoCrosswordSuns, TheSunsReachTheRingsByUpUpLeftLeft)
{
    ASSERT_TRUE(OpenCloseup({680, 580}, "19_Dragon"));
    auto* suns = dynamic_cast<game::CDragonMinigame*>(window->GetMinigameManager().GetActive(0));
    ASSERT_NE(suns, nullptr);
    // Both files read; the fixture's audio has no sound table, so only the
    // slide sound is missing.
    EXPECT_EQ(env.CountLog("dragon: properties"), 0);
    EXPECT_EQ(env.CountLog("dragon: no start"), 0);
    EXPECT_EQ(suns->GetReachable().size(), 2u);
    ka::scripts::CMinigameBlock* block = Block("19_Dragon");
    for (IntVector p : {IntVector(1000, 400), IntVector(1000, 250), IntVector(850, 250), IntVector(700, 250)}) {
        Press(p.X, p.Y);
        Frames(40);
    }
    EXPECT_STREQ(suns->GetLeftPoint()->GetName(), game::CDragonMinigame::kTargetLeft);
    EXPECT_STREQ(suns->GetRightPoint()->GetName(), game::CDragonMinigame::kTargetRight);
    Frames(40);
    Finish(block);
    EXPECT_TRUE(env.MessageBoxes().empty());
    EXPECT_EQ(env.CountLog("dragon: solved"), 1);
}

} // namespace
