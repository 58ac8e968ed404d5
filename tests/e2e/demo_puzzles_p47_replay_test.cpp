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
#include "game/minigames/Lock2Minigame.h"
#include "game/minigames/LockMinigame.h"
#include "tests/e2e/PuzzleHallReplay.h"
#include "tools/demogen/WindowSearchVinesPictures.h"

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
using vx::test::puzzlehall::Point;
using vx::test::puzzlehall::Press;
using vx::test::puzzlehall::ToPuzzleHall;
namespace glass = demogen::glass;

constexpr const char* kUid = "puzzle47";
constexpr Point kGlassDoor{1810, 340}, kSearchDoor{1810, 480}, kVinesDoor{1810, 620};
constexpr Point kPadlockDoor{1800, 160}, kSuitcaseDoor{1040, 160}, kSuitcaseLockDoor{200, 160};
// The search's keys and coins.
constexpr Point kSearchTargets[] = {{250, 300}, {720, 620}, {1000, 230}, {420, 720}, {860, 360}, {160, 610}};

// Presses in the close-up, `gap` ms apart from `at` on; the time after the last.
std::int32_t Presses(Recording& r, std::int32_t at, const std::vector<Point>& scenePoints, std::int32_t gap)
{
    for (const Point& p : scenePoints) {
        Press(r, at, p);
        at += gap;
    }
    return at;
}

// The window coloured pot by pot in the sketch's colouring.
std::vector<Point> GlassPresses()
{
    const auto adjacency = demogen::GlassAdjacency();
    std::vector<int> colour(glass::kPaneCount + 1, -1);
    demogen::ColourFrom(adjacency, colour, 1);
    std::vector<Point> out;
    for (int c = 0; c < 4; ++c) {
        out.push_back({glass::kPotX, glass::PotY(c)});
        for (int n = 1; n <= glass::kPaneCount; ++n)
            if (colour[n] == c) out.push_back({glass::PaneCentreX(n), glass::PaneCentreY(n)});
    }
    return out;
}

// Each vine's flowers in a row, the top vine first.
std::vector<Point> VinePresses()
{
    std::vector<Point> out;
    for (int i = 0; i < 7; ++i)
        for (int k = 0; k < (i % 2 == 0 ? 3 : 2); ++k) {
            const float yl = 130.0f + 200.0f * static_cast<float>(k);
            out.push_back({150 + 150 * i + static_cast<int>(std::lround(40.0f * std::sin(yl / 120.0f))),
                           90 + static_cast<int>(yl)});
        }
    return out;
}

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
        at = Presses(r, Enter(r, at, kGlassDoor), GlassPresses(), 150);
        at = CloseAfterFinish(r, at);
        at = Presses(r, Enter(r, at, kSearchDoor), {std::begin(kSearchTargets), std::end(kSearchTargets)}, 150);
        // The last group settles half a second after its object has gone.
        at = CloseAfterFinish(r, at + 1200);
        at = Presses(r, Enter(r, at, kVinesDoor), VinePresses(), 150);
        // The last vine fades in half a second.
        end = CloseAfterFinish(r, at + 800);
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
        // The note's flip order; the wire turns a quarter second a flip.
        std::vector<Point> flips;
        for (game::CLock2Minigame::Lever lever : game::CLock2Minigame::kFlipOrder)
            flips.push_back(lever == game::CLock2Minigame::Left ? Point{250, 650} : Point{950, 650});
        at = Presses(r, Enter(r, at, kPadlockDoor), flips, 500);
        // The shackle rises for 2 s before the lock counts as open.
        at = CloseAfterFinish(r, at + 2500);
        // The suitcase's tag read frees the lock.
        at = Presses(r, Enter(r, at, kSuitcaseDoor), {{600, 450}}, 500);
        r.Click(at, vx::test::puzzlehall::kBesideCloseup.x, vx::test::puzzlehall::kBesideCloseup.y);
        at += 1500;
        // Each wheel from 0 the short way to the tag's digit: below its
        // middle forward, above it back; a wheel scrolls for 0.35 s.
        std::vector<Point> turns;
        for (int w = 1; w <= 4; ++w) {
            const int digit = game::CLockMinigame::kCombination[static_cast<std::size_t>(w - 1)];
            const bool forward = digit <= 5;
            for (int i = 0; i < (forward ? digit : 10 - digit); ++i)
                turns.push_back({200 * w + 100, forward ? 480 : 420});
        }
        at = Presses(r, Enter(r, at, kSuitcaseLockDoor), turns, 450);
        // Solved by play, the close-up closes by itself 4 s after the finish began.
        end = at + 6000;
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
