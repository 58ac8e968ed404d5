// The real vxgame on the demo, headless, seeded and on the fixed 16 ms frame
// step, with a prepared player (normal difficulty, tutorials off) in a user
// folder of its own: recordings press "Play" in the engine's controls, go
// from the hall to the puzzle hall and solve close-ups as a player would,
// then quit through the in-game menu, which saves. In two chapters, each from
// a new game: the button rows by the pattern of their clue, the lift panel by
// its four figures and the mermaid stones in three swaps; then the ring of
// tokens and the three rings, whose starts come from the game's random
// numbers: a first run opens both close-ups and reads the starts the puzzles
// log, and the second, the same up to there, solves them from those starts.
// The saved game, resumed in this process on the same data, has the puzzles'
// blocks done.
#include "game/app/Version.h"
#include "tests/e2e/GameRun.h"
#include "tests/e2e/PuzzleHallReplay.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using vx::test::GameHome;
using vx::test::Recording;
using vx::test::puzzlehall::CloseAfterFinish;
using vx::test::puzzlehall::Enter;
using vx::test::puzzlehall::kBesideCloseup;
using vx::test::puzzlehall::ToPuzzleHall;
namespace hall = vx::test::puzzlehall;

constexpr const char* kUid = "puzzle48";

class DemoPuzzles48Replay : public ::testing::Test {
protected:
    void SetUp() override { home.WriteProfile(kUid, "Solver", 1, 2); }

    void Play(std::int32_t quitAt, const std::function<void(Recording&)>& between)
    {
        vx::test::puzzlehall::PlayToSave(home, kUid, quitAt, between);
    }

    GameHome home;
};

TEST_F(DemoPuzzles48Replay, TheButtonRowsTheLiftPanelAndTheMermaidStonesBySight)
{
    std::int32_t end = 0;
    const auto between = [&end](Recording& r) {
        std::int32_t at = ToPuzzleHall(r);
        at = CloseAfterFinish(r, hall::SolveButtonRows(r, Enter(r, at, hall::kButtonRowsDoor)));
        at = CloseAfterFinish(r, hall::SolveLiftPanel(r, Enter(r, at, hall::kLiftPanelDoor)));
        end = CloseAfterFinish(r, hall::SolveMermaidStones(r, Enter(r, at, hall::kMermaidDoor)));
    };
    Recording probe;
    between(probe);
    Play(end + 1000, between);
    ASSERT_FALSE(HasFatalFailure());
    const std::string log = home.Log();
    std::size_t last = 0;
    for (const char* puzzle : {"lottery", "panel", "rusalki"}) {
        SCOPED_TRACE(puzzle);
        const std::size_t at = log.find(std::string("[game][1]: ") + puzzle + ": solved");
        ASSERT_NE(at, std::string::npos) << log;
        EXPECT_GT(at, last);
        last = at;
    }
    EXPECT_EQ(
        vx::test::puzzlehall::BlocksDone(home.SavesFolder(), {"09_Train_Buttons", "28_Lift_Panel", "mermaid_stones"}),
        (std::vector<bool>{true, true, true}));
}

TEST_F(DemoPuzzles48Replay, TheTokensAndTheRingsAreSolvedFromTheStartsTheirPuzzlesLog)
{
    // The way in: the rings' close-up opened and closed again (its puzzle
    // stays, shuffled), then the tokens'.
    std::int32_t opened = 0;
    const auto in = [&opened](Recording& r) {
        std::int32_t at = Enter(r, ToPuzzleHall(r), hall::kMicroDoor);
        r.Click(at, kBesideCloseup.x, kBesideCloseup.y);
        opened = Enter(r, at + 1500, hall::kLukDoor);
    };
    const auto look = [&](Recording& r) {
        in(r);
        r.Click(opened + 500, kBesideCloseup.x, kBesideCloseup.y);
    };
    Recording way;
    look(way);
    Play(opened + 2000, look);
    ASSERT_FALSE(HasFatalFailure());
    const std::string first = home.Log();
    // The second run starts a new game again.
    std::filesystem::remove(home.SavesFolder() + kUid + ".save");
    std::array<int, 7> tokens{};
    std::array<float, 3> rings{};
    const std::size_t t = first.find("luk: slots 1 to 7 hold ");
    const std::size_t g = first.find("micro: rings at ");
    ASSERT_NE(t, std::string::npos) << first;
    ASSERT_NE(g, std::string::npos) << first;
    ASSERT_EQ(std::sscanf(first.c_str() + t, "luk: slots 1 to 7 hold %d %d %d %d %d %d %d", &tokens[0], &tokens[1],
                          &tokens[2], &tokens[3], &tokens[4], &tokens[5], &tokens[6]),
              7);
    ASSERT_EQ(std::sscanf(first.c_str() + g, "micro: rings at %f %f %f", &rings[0], &rings[1], &rings[2]), 3);

    std::int32_t end = 0;
    const auto between = [&](Recording& r) {
        in(r);
        std::int32_t at = CloseAfterFinish(r, hall::SolveTokens(r, opened, tokens));
        end = CloseAfterFinish(r, hall::SolveRings(r, Enter(r, at, hall::kMicroDoor), rings));
    };
    Recording probe;
    between(probe);
    Play(end + 1000, between);
    ASSERT_FALSE(HasFatalFailure());
    const std::string log = home.Log();
    EXPECT_NE(log.find(first.substr(t, first.find('\n', t) - t)), std::string::npos) << "the same start again";
    const std::size_t luk = log.find("[game][1]: luk: solved");
    const std::size_t micro = log.find("[game][1]: micro: solved");
    ASSERT_NE(luk, std::string::npos) << log;
    ASSERT_NE(micro, std::string::npos) << log;
    EXPECT_LT(luk, micro);
    EXPECT_EQ(vx::test::puzzlehall::BlocksDone(home.SavesFolder(), {"luk_ring", "micro_rings"}),
              (std::vector<bool>{true, true}));
}

} // namespace
