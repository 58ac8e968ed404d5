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
#include "tools/demogen/BallGearLayouts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace {

using vx::test::Recording;
namespace hall = vx::test::puzzlehall;

constexpr const char* kUid = "puzzle50";
constexpr hall::Point kBallRingDoor{900, 760}, kGearTrainDoor{1630, 760}, kRoutingDoor{1240, 380};

// The plaque's presses, each after the last one's 0.5 s lock-out. The time
// the last one solves the lock.
std::int32_t BallRing(Recording& r, std::int32_t at)
{
    namespace ring = demogen::ballring;
    const std::string buttons = "XLREC";
    for (const char* press = ring::kSolution; *press; ++press, at += 700) {
        const int b = static_cast<int>(buttons.find(*press));
        hall::Press(r, at, {ring::kButtonX, ring::kButtonY[b]});
    }
    // Decided at the last press, solved half a second later.
    return at + 600;
}

// Each gear of the sketch from the tray onto its axle.
std::int32_t GearTrain(Recording& r, std::int32_t at)
{
    namespace train = demogen::geartrain;
    for (const train::Placement& p : train::kPlan) {
        const train::Gear& g = train::FindGear(p.gear);
        hall::Press(r, at, {g.x, g.y});
        hall::Press(r, at + 400, {train::kAxles[p.axle - 1][0], train::kAxles[p.axle - 1][1]});
        at += 800;
    }
    return at;
}

// A ball selected, then its spot; a ball rolls 0.15 s a leg, at most four.
std::int32_t Routing(Recording& r, std::int32_t at)
{
    namespace board = demogen::ballrouting;
    for (const char* point : board::kPresses) {
        const board::Point& p = board::FindPoint(point);
        hall::Press(r, at, {p.x, p.y});
        at += 1000;
    }
    return at;
}

TEST(DemoPuzzles50Replay, TheBallRingTheGearTrainAndTheRoutingBoardAreSolvedFromTheHall)
{
    vx::test::GameHome home;
    home.WriteProfile(kUid, "Solver", 1, 2);
    std::int32_t end = 0;
    const auto between = [&end](Recording& r) {
        std::int32_t at = hall::ToPuzzleHall(r);
        at = hall::CloseAfterFinish(r, BallRing(r, hall::Enter(r, at, kBallRingDoor)));
        at = hall::CloseAfterFinish(r, GearTrain(r, hall::Enter(r, at, kGearTrainDoor)));
        end = hall::CloseAfterFinish(r, Routing(r, hall::Enter(r, at, kRoutingDoor)));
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
