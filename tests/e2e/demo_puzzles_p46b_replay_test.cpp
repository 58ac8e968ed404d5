// The real vxgame on the demo, headless, seeded and on the fixed 16 ms frame
// step, with a prepared player (normal, tutorials off) in a user folder of
// its own: from the engine controls' "Play" a recording goes through the
// hall to the puzzle hall and solves one close-up, then quits through the
// in-game menu. One chapter per puzzle, each from the fresh player, so each
// run stays short.
#include "game/app/Version.h"
#include "tests/e2e/GameRun.h"
#include "tests/e2e/PuzzleHallReplay.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using vx::test::GameHome;
using vx::test::PlayThenQuit;
using vx::test::Recording;
namespace hall = vx::test::puzzlehall;

constexpr const char* kUid = "puzzle46";

class DemoPuzzlesP46bReplay : public ::testing::Test {
protected:
    void SetUp() override { home.WriteProfile(kUid, "Solver", 1, 2); }
    // Solves the close-up behind the door, waits out the finish effect,
    // closes the close-up and quits; the run's log.
    std::string Play(hall::Point door, std::int32_t (*solve)(Recording&, std::int32_t))
    {
        std::int32_t end = 0;
        const auto between = [&](Recording& r) {
            end = hall::CloseAfterFinish(r, solve(r, hall::Enter(r, hall::ToPuzzleHall(r), door)));
        };
        Recording probe;
        between(probe);
        EXPECT_TRUE(vx::test::RunRecording(home, PlayThenQuit(end, between), {game::kDemoControlsOption}, 120000))
            << home.Log();
        return home.Log();
    }

    GameHome home;
};

TEST_F(DemoPuzzlesP46bReplay, TheCrosswordTakesTheDecoyOnNightsPlaceThenEveryWordHome)
{
    const std::string log = Play(hall::kCrosswordDoor, hall::SolveCrossword);
    EXPECT_EQ(log.find("is not registered"), std::string::npos) << log;
    EXPECT_EQ(log.find("crossword: cell"), std::string::npos) << log;
    EXPECT_EQ(log.find("crossword: properties"), std::string::npos) << log;
    EXPECT_NE(log.find("[game][1]: crossword: solved"), std::string::npos) << log;
}

TEST_F(DemoPuzzlesP46bReplay, TheSunsGoHomeOnResetThenReachTheRingsByUpUpLeftLeft)
{
    const std::string log = Play(hall::kSunsDoor, hall::SolveSuns);
    EXPECT_EQ(log.find("is not registered"), std::string::npos) << log;
    EXPECT_EQ(log.find("dragon: no"), std::string::npos) << log;
    EXPECT_EQ(log.find("dragon: properties"), std::string::npos) << log;
    EXPECT_NE(log.find("[game][1]: dragon: solved"), std::string::npos) << log;
}

} // namespace
