// The real vxgame on the demo, headless, seeded and on the fixed 16 ms frame
// step, with a prepared player (normal difficulty, tutorials off) in a user
// folder of its own: recordings press "Play" in the engine's controls, go
// from the hall to the puzzle hall, open each puzzle's gate where it has one
// and solve its close-up as a player would, then quit through the in-game
// menu, which saves. In two chapters, each from a new game: the safe by the
// prescription's code and the rosary, whose beads are swept to one end of
// their string and slid home from there (wherever the scramble left them);
// then the night-lights by the search's seven swaps and the flasks by the
// fewest switches for their target. The saved game, resumed in this process
// on the same data, has the puzzles' blocks done.
#include "game/app/Version.h"
#include "tests/e2e/GameRun.h"
#include "tests/e2e/PuzzleHallReplay.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using vx::test::GameHome;
using vx::test::Recording;
using vx::test::puzzlehall::CloseAfterFinish;
using vx::test::puzzlehall::Enter;
using vx::test::puzzlehall::ToPuzzleHall;
namespace hall = vx::test::puzzlehall;

constexpr const char* kUid = "puzzle49";

class DemoPuzzles49Replay : public ::testing::Test {
protected:
    void SetUp() override { home.WriteProfile(kUid, "Solver", 1, 2); }

    void Play(std::int32_t quitAt, const std::function<void(Recording&)>& between)
    {
        vx::test::puzzlehall::PlayToSave(home, kUid, quitAt, between);
    }

    GameHome home;
};

TEST_F(DemoPuzzles49Replay, TheSafeOpensToThePrescriptionsCodeAndTheRosarysBeadsGoHome)
{
    std::int32_t end = 0;
    const auto between = [&end](Recording& r) {
        std::int32_t at = ToPuzzleHall(r);
        at = hall::OpenGate(r, at, hall::kAptekaDoor, hall::kPrescription);
        at = CloseAfterFinish(r, hall::SolveSafe(r, Enter(r, at, hall::kSafeDoor)));
        at = hall::OpenGate(r, at, hall::kPoliceDoor, hall::kRosaryCase);
        end = CloseAfterFinish(r, hall::SolveRosary(r, Enter(r, at, hall::kRosaryDoor)));
    };
    Recording probe;
    between(probe);
    Play(end + 1000, between);
    ASSERT_FALSE(HasFatalFailure());
    const std::string log = home.Log();
    const std::size_t safe = log.find("[game][1]: safe: solved");
    const std::size_t rosary = log.find("[game][1]: rosary: solved");
    ASSERT_NE(safe, std::string::npos) << log;
    ASSERT_NE(rosary, std::string::npos) << log;
    EXPECT_LT(safe, rosary);
    EXPECT_EQ(vx::test::puzzlehall::BlocksDone(home.SavesFolder(), {"17_Apteka_Code", "rosary"}),
              (std::vector<bool>{true, true}));
}

TEST_F(DemoPuzzles49Replay, TheNightLightsLightUpInSevenSwapsAndTheFlasksMeasureTheirTarget)
{
    std::int32_t end = 0;
    const auto between = [&end](Recording& r) {
        std::int32_t at = ToPuzzleHall(r);
        at = hall::OpenGate(r, at, hall::kMartDoor, hall::kFuseBox);
        at = CloseAfterFinish(r, hall::SolveNightLights(r, Enter(r, at, hall::kNochnikiDoor)));
        end = CloseAfterFinish(r, hall::SolveFlasks(r, Enter(r, at, hall::kKolbiDoor)));
    };
    Recording probe;
    between(probe);
    Play(end + 1000, between);
    ASSERT_FALSE(HasFatalFailure());
    const std::string log = home.Log();
    const std::size_t lights = log.find("[game][1]: nochniki: solved");
    const std::size_t flasks = log.find("[game][1]: kolbi: solved");
    ASSERT_NE(lights, std::string::npos) << log;
    ASSERT_NE(flasks, std::string::npos) << log;
    EXPECT_LT(lights, flasks);
    EXPECT_EQ(vx::test::puzzlehall::BlocksDone(home.SavesFolder(), {"nochniki_board", "kolbi_flasks"}),
              (std::vector<bool>{true, true}));
}

} // namespace
