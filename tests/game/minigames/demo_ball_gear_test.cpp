// The puzzle hall's ball ring lock, gear train and ball routing board from
// game.pack in the real game window: each close-up's door below the hall's
// right half opens it, the pieces stand where the demo generator's layouts
// put them, and the moves its clues show solve it; the block is done after
// the finish effect.
#include "game/minigames/SecurityMinigame.h"
#include "game/minigames/SixMinigame.h"
#include "game/minigames/TruckMinigame.h"
#include "game/play/hud/Hand.h"
#include "game/play/hud/Hud.h"
#include "graphics/texture/TextureManager.h"
#include "scene/ImageObject.h"
#include "tests/game/minigames/demo_hall_fixture.h"
#include "tools/demogen/BallGearLayouts.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using vx::misc::IntVector;

class DemoBallGear : public game::demotest::DemoHallTest {
protected:
    void SetUp() override
    {
        DemoHallTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        // The hall's door on the right leads to the puzzle hall.
        Click({1830, 575});
        ASSERT_TRUE(ReachScene("puzzle_hall"));
    }
    // Opens the close-up behind the door and hands back its active puzzle.
    template <class T>
    T* Open(IntVector door, const char* name)
    {
        return OpenCloseup(door, name) ? dynamic_cast<T*>(window->GetMinigameManager().GetActive(0)) : nullptr;
    }
    // The finish effect runs out, the block completes and the close-up
    // closes, with no message on the way and the puzzle solved by play: only
    // play writes "<type>: solved", a skip does not.
    void Solved(game::CMinigame& puzzle)
    {
        ASSERT_TRUE(puzzle.IsSolved());
        const std::string line = std::string(puzzle.GetMinigameName().CStr()) + ": solved";
        Finish(puzzle.GetBlock());
        EXPECT_TRUE(env.MessageBoxes().empty());
        EXPECT_EQ(env.CountLog(line), 1) << "solved by play, not skipped";
        EXPECT_EQ(env.CountLog(": solved"), 1);
    }
};

TEST_F(DemoBallGear, TheBallRingOpensToThePressesOfItsPlaque)
{
    namespace ring = demogen::ballring;
    auto* lock = Open<game::CSecurityMinigame>({900, 760}, "ball_ring");
    ASSERT_NE(lock, nullptr);
    ASSERT_TRUE(lock->IsBuilt());
    ASSERT_EQ(lock->GetBallCount(), static_cast<std::size_t>(ring::kBalls));
    // The balls stand as the solution, undone, leaves them.
    const auto colours = ring::ScrambledColours();
    for (int k = 0; k < ring::kBalls; ++k) {
        SCOPED_TRACE(k);
        game::CSecurityBall& ball = lock->GetBall(static_cast<std::size_t>(k));
        EXPECT_EQ(ball.GetColourKey(), colours[static_cast<std::size_t>(k)]);
        const auto [x, y] = ring::BallPlace(k);
        EXPECT_EQ(ball.GetPosition().X, static_cast<float>(x));
        EXPECT_EQ(ball.GetPosition().Y, static_cast<float>(y));
    }
    const std::string buttons = "XLREC";
    for (const char* press = ring::kSolution; *press; ++press) {
        SCOPED_TRACE(press);
        ASSERT_FALSE(lock->IsSolvedPending()) << "no earlier press solves it";
        const int b = static_cast<int>(buttons.find(*press));
        Click(At(ring::kButtonX, ring::kButtonY[b]));
        EXPECT_TRUE(lock->IsBusy());
        Frames(40);
    }
    Frames(2);
    Solved(*lock);
}

TEST_F(DemoBallGear, TheGearTrainTurnsWithTheGearsOfItsSketch)
{
    namespace train = demogen::geartrain;
    auto* six = Open<game::CSixMinigame>({1630, 760}, "gear_train");
    ASSERT_NE(six, nullptr);
    ASSERT_EQ(six->GetGearCount(), std::size(train::kGears));
    ASSERT_EQ(six->GetAxleCount(), std::size(train::kAxles));
    ASSERT_EQ(six->GetTargetCount(), 4u);
    // The marked gears are the ones on the target axles 2, 3, 5 and 6, and only they.
    const vx::graphics::CTexture* marked = vx::graphics::CTextureManager::Instance().GetTexture("gear_target");
    ASSERT_NE(marked, nullptr);
    for (const train::Gear& g : train::kGears) {
        SCOPED_TRACE(g.name);
        bool onTarget = false;
        for (int axle : {2, 3, 5, 6}) onTarget = onTarget || six->GetAxle(axle).m_Gear == six->FindGear(g.name);
        EXPECT_EQ(six->FindGear(g.name)->m_Object->GetImage() == marked, onTarget);
    }
    for (const train::Placement& p : train::kPlan) {
        SCOPED_TRACE(p.gear);
        ASSERT_FALSE(window->GetMinigameManager().IsFinishEffectRunning()) << "no earlier gear solves it";
        const train::Gear& g = train::FindGear(p.gear);
        Click(At(g.x, g.y));
        const ka::CSceneObject* gear = six->FindGear(p.gear)->m_Object;
        EXPECT_EQ(window->GetHud().GetHand().GetHeldObject(), gear);
        Click(At(train::kAxles[p.axle - 1][0], train::kAxles[p.axle - 1][1]));
        EXPECT_EQ(six->GetAxle(p.axle).m_Gear, six->FindGear(p.gear));
        EXPECT_EQ(window->GetHud().GetHand().GetHeldObject(), nullptr);
    }
    Frames(2);
    Solved(*six);
}

TEST_F(DemoBallGear, TheRoutingBoardIsSolvedByItsPressesOnceYellowClearsRedsWay)
{
    namespace board = demogen::ballrouting;
    auto* truck = Open<game::CTruckMinigame>({1240, 380}, "ball_routing");
    ASSERT_NE(truck, nullptr);
    ASSERT_EQ(truck->GetPathCount(), std::size(board::kPaths));
    const auto press = [&](const char* point) {
        const board::Point& p = board::FindPoint(point);
        Click(At(p.x, p.y));
    };
    // Red is blocked at first.
    press(board::kBalls[0].point);
    EXPECT_EQ(truck->GetSelected(), truck->FindBall(board::kBalls[0].name));
    EXPECT_TRUE(truck->GetTargets().empty());
    press(board::kBalls[0].point);
    ASSERT_EQ(truck->GetSelected(), nullptr);
    for (const char* point : board::kPresses) {
        SCOPED_TRACE(point);
        ASSERT_FALSE(window->GetMinigameManager().IsFinishEffectRunning()) << "no earlier press solves it";
        press(point);
        for (int i = 0; i < 100 && truck->IsMoving(); ++i) Frames(1);
    }
    Frames(2);
    Solved(*truck);
}

} // namespace
