// The real vxgame on the demo, headless, seeded and on the fixed 16 ms frame
// step, with a prepared player (normal difficulty, tutorials off) in a user
// folder of its own: recordings press "Play" in the engine's controls, go
// from the hall to the puzzle hall and solve its close-ups as a player
// would, then quit through the in-game menu, which saves. In two chapters,
// each from a new game: the stained glass, the close-up search and the vines
// on the hall's right; then the padlock by its note's flip order and the
// suitcase's lock by its tag's combination, the tag read first. The saved
// game, resumed in this process on the same data, has the puzzles' blocks
// done. On an X server, the suitcase lock's windows show the digits its
// wheels were turned to.
#include "game/app/Version.h"
#include "tests/e2e/PuzzleHallReplay.h"
#include "tests/support/Screenshot.h"
#include "tests/support/Xvfb.h"
#include "tools/demogen/PuzzlePictures.h"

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

TEST(DemoSuitcaseLockXvfb, EachWindowShowsTheDigitItsWheelWasTurnedTo)
{
    vx::test::XvfbServer x;
    if (!x.Start(1920, 1080)) GTEST_SKIP() << "Xvfb is not available";
    GameHome home;
    home.WriteProfile(kUid, "Viewer", 1, 2);
    // From 0 each: presses below a wheel's middle turn it forward, above it back.
    const struct {
        int forward, back, digit;
    } wheels[] = {{3, 0, 3}, {0, 2, 8}, {0, 0, 0}, {0, 1, 9}};
    std::int32_t shotAt = 0;
    const vx::test::Recording r = vx::test::PlayThenQuit(30000, [&](Recording& r) {
        std::int32_t at = Enter(r, ToPuzzleHall(r), hall::kSuitcaseLockDoor);
        std::vector<hall::Point> turns;
        for (int w = 1; w <= 4; ++w) {
            for (int i = 0; i < wheels[w - 1].forward; ++i) turns.push_back({200 * w + 100, 480});
            for (int i = 0; i < wheels[w - 1].back; ++i) turns.push_back({200 * w + 100, 420});
        }
        // A wheel scrolls for 0.35 s; the pointer then leaves the close-up.
        at = hall::Presses(r, at, turns, 450) + 400;
        r.Move(at, 40, 40);
        shotAt = at + 300;
        r.Click(shotAt + 300, hall::kBesideCloseup.x, hall::kBesideCloseup.y);
    });
    const int frame = (shotAt + game::kFixedStepMs - 1) / game::kFixedStepMs;
    ASSERT_TRUE(vx::test::RunRecording(home, r,
                                       {game::kDemoControlsOption, game::kSnapshotFramesOption, std::to_string(frame)},
                                       90000, vx::test::ChildOnDisplay(x.Display(), vx::test::kSuppressions)))
        << home.Log();
    vx::test::RgbImage shot;
    std::string error;
    ASSERT_TRUE(vx::test::ReadSnapshot(home, frame, shot, error)) << error;
    // Each window read as a player reads it: the seven bars of the digit
    // in it (40 by 70 at 20, 22 of the window, the bars 8 thick), dark on the
    // light strip, make the digit.
    for (int w = 1; w <= 4; ++w) {
        SCOPED_TRACE(w);
        const hall::Point glyph = hall::InCloseup(200 * w + 80, 422);
        constexpr int kBars[7][2] = {{20, 4}, {36, 17}, {36, 52}, {20, 66}, {4, 52}, {4, 17}, {20, 35}};
        unsigned bars = 0;
        for (int b = 0; b < 7; ++b)
            if (vx::test::MeanBrightness(shot, glyph.x + kBars[b][0] - 2, glyph.y + kBars[b][1] - 2, 4, 4) < 100)
                bars |= 1u << b;
        int read = -1;
        for (int d = 0; d <= 9; ++d)
            if (demogen::kSevenBars[d] == bars) read = d;
        EXPECT_EQ(read, wheels[w - 1].digit) << "bars " << bars;
    }
}

} // namespace
