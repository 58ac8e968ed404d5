// The real vxgame on the demo, headless, seeded and on the fixed 16 ms frame
// step, with a prepared player (normal difficulty, tutorials off) in a user
// folder of its own: recordings press "Play" in the engine's controls, go
// from the hall to the puzzle hall and solve its close-ups as a player
// would, then quit through the in-game menu, which saves. In two chapters,
// each from a new game: the stained glass, the close-up search and the vines
// on the hall's right; then the padlock by its note's flip order and the
// suitcase's lock by its tag's combination, the tag read first. The saved
// game, resumed in this process on the same data, has the puzzles' blocks
// done.
#include "game/app/Version.h"
#include "tests/e2e/PuzzleHallReplay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using vx::test::GameHome;
using vx::test::Recording;
using vx::test::puzzlehall::BlocksDone;
using vx::test::puzzlehall::CloseAfterFinish;
using vx::test::puzzlehall::Enter;
using vx::test::puzzlehall::ToPuzzleHall;
namespace hall = vx::test::puzzlehall;

constexpr const char* kUid = "puzzle47";

class DemoPuzzles47Replay : public ::testing::Test {
protected:
    void SetUp() override { home.WriteProfile(kUid, "Solver", 1, 2); }

    void Play(std::int32_t quitAt, const std::function<void(Recording&)>& between)
    {
        vx::test::puzzlehall::PlayToSave(home, kUid, quitAt, between);
    }

    GameHome home;
};

TEST_F(DemoPuzzles47Replay, TheGlassTheSearchAndTheVinesAreSolvedFromTheHall)
{
    std::int32_t end = 0;
    const auto between = [&end](Recording& r) {
        std::int32_t at = ToPuzzleHall(r);
        at = CloseAfterFinish(r, hall::SolveGlass(r, Enter(r, at, hall::kGlassDoor)));
        at = CloseAfterFinish(r, hall::SolveSearch(r, Enter(r, at, hall::kSearchDoor)));
        end = CloseAfterFinish(r, hall::SolveVines(r, Enter(r, at, hall::kVinesDoor)));
    };
    Recording probe;
    between(probe);
    Play(end + 1000, between);
    ASSERT_FALSE(HasFatalFailure());
    const std::string log = home.Log();
    const std::size_t glassSolved = log.find("[game][1]: glass: solved");
    const std::size_t searchSolved = log.find("[game][1]: hog_me: solved");
    const std::size_t vinesSolved = log.find("[game][1]: lians: solved");
    ASSERT_NE(glassSolved, std::string::npos) << log;
    ASSERT_NE(searchSolved, std::string::npos) << log;
    ASSERT_NE(vinesSolved, std::string::npos) << log;
    EXPECT_LT(glassSolved, searchSolved);
    EXPECT_LT(searchSolved, vinesSolved);
    EXPECT_EQ(BlocksDone(home.SavesFolder(), {"glass", "search", "vines"}), (std::vector<bool>{true, true, true}));
}

TEST_F(DemoPuzzles47Replay, ThePadlockAndTheSuitcasesLockOpenToTheirClues)
{
    std::int32_t end = 0;
    const auto between = [&end](Recording& r) {
        std::int32_t at = ToPuzzleHall(r);
        at = CloseAfterFinish(r, hall::SolvePadlock(r, Enter(r, at, hall::kPadlockDoor)));
        end = hall::OpenTheSuitcase(r, at);
    };
    Recording probe;
    between(probe);
    Play(end + 1000, between);
    ASSERT_FALSE(HasFatalFailure());
    const std::string log = home.Log();
    EXPECT_NE(log.find("[game][1]: lock2: solved"), std::string::npos) << log;
    EXPECT_EQ(BlocksDone(home.SavesFolder(), {"padlock", "06_Lock"}), (std::vector<bool>{true, true}));
}

} // namespace
