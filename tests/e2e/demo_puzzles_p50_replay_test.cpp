// The real vxgame on the demo, headless, seeded and on the fixed 16 ms frame
// step, with a prepared player (normal difficulty, tutorials off) in a user
// folder of its own: a recording presses "Play" in the engine's controls,
// goes from the hall to the puzzle hall and solves, as a player would, the
// ball ring lock by its plaque's presses, the gear train by its sketch's
// gears and the ball routing board by yellow's and then red's moves, closing
// each after its finish effect, then quits through the in-game menu, which
// saves. The saved game, resumed in this process on the same data, has the
// three puzzles' blocks done.
#include "game/app/Version.h"
#include "tests/e2e/GameRun.h"
#include "tests/e2e/PuzzleHallReplay.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace {

using vx::test::Recording;
namespace hall = vx::test::puzzlehall;

constexpr const char* kUid = "puzzle50";

TEST(DemoPuzzles50Replay, TheBallRingTheGearTrainAndTheRoutingBoardAreSolvedFromTheHall)
{
    vx::test::GameHome home;
    home.WriteProfile(kUid, "Solver", 1, 2);
    std::int32_t end = 0;
    const auto between = [&end](Recording& r) {
        std::int32_t at = hall::ToPuzzleHall(r);
        at = hall::CloseAfterFinish(r, hall::SolveBallRing(r, hall::Enter(r, at, hall::kBallRingDoor)));
        at = hall::CloseAfterFinish(r, hall::SolveGearTrain(r, hall::Enter(r, at, hall::kGearTrainDoor)));
        end = hall::CloseAfterFinish(r, hall::SolveBallRouting(r, hall::Enter(r, at, hall::kRoutingDoor)));
    };
    Recording probe;
    between(probe);
    ASSERT_TRUE(
        vx::test::RunRecording(home, vx::test::PlayThenQuit(end + 1000, between), {game::kDemoControlsOption}, 120000))
        << home.Log();
    const std::string log = home.Log();
    EXPECT_EQ(log.find("is not registered"), std::string::npos) << log;
    const std::size_t ring = log.find("[game][1]: security: solved");
    const std::size_t train = log.find("[game][1]: six: solved");
    const std::size_t routing = log.find("[game][1]: truck: solved");
    ASSERT_NE(ring, std::string::npos) << log;
    ASSERT_NE(train, std::string::npos) << log;
    ASSERT_NE(routing, std::string::npos) << log;
    EXPECT_LT(ring, train);
    EXPECT_LT(train, routing);
    ASSERT_TRUE(std::filesystem::exists(home.SavesFolder() + kUid + ".save")) << log;
    EXPECT_EQ(hall::BlocksDone(home.SavesFolder(), {"ball_ring", "gear_train", "ball_routing"}),
              (std::vector<bool>{true, true, true}));
}

} // namespace
