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
#include "game/minigames/KolbiPours.h"
#include "game/minigames/NochnikiBoard.h"
#include "game/minigames/OpenKolbi.h"
#include "game/minigames/SafeCodeMinigame.h"
#include "tests/e2e/GameRun.h"
#include "tests/e2e/PuzzleHallReplay.h"
#include "tools/demogen/FlaskPictures.h"
#include "tools/demogen/NightLightsPictures.h"
#include "tools/demogen/SafePictures.h"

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
using vx::test::puzzlehall::InCloseup;
using vx::test::puzzlehall::kBesideCloseup;
using vx::test::puzzlehall::Point;
using vx::test::puzzlehall::ToPuzzleHall;

constexpr const char* kUid = "puzzle49";
constexpr Point kAptekaDoor{1300, 160}, kSafeDoor{1560, 160}, kPoliceDoor{520, 160}, kRosaryDoor{780, 160};
constexpr Point kMartDoor{1240, 760}, kNochnikiDoor{1480, 760}, kKolbiDoor{220, 800};
// The gates in their close-ups: the prescription, the rosary's case, the fuse box.
constexpr Point kPrescription{600, 450}, kRosaryCase{600, 450}, kFuseBox{300, 450};

// Presses in the close-up, `gap` ms apart from `at` on; the time after the last.
std::int32_t Presses(Recording& r, std::int32_t at, const std::vector<Point>& scenePoints, std::int32_t gap)
{
    for (const Point& p : scenePoints) {
        vx::test::puzzlehall::Press(r, at, p);
        at += gap;
    }
    return at;
}

// A drag in the close-up, one frame a step; the time after it.
std::int32_t Drag(Recording& r, std::int32_t at, Point from, Point to)
{
    const Point a = InCloseup(from.x, from.y), b = InCloseup(to.x, to.y);
    r.Move(at, a.x, a.y);
    r.Press(at + 16, a.x, a.y);
    r.Move(at + 32, b.x, b.y);
    r.Release(at + 48, b.x, b.y);
    return at + 64;
}

// A gate's close-up: in, the press that opens the gate, and out again.
std::int32_t OpenGate(Recording& r, std::int32_t at, Point door, Point gate)
{
    at = Presses(r, Enter(r, at, door), {gate}, 500);
    r.Click(at, kBesideCloseup.x, kBesideCloseup.y);
    return at + 1500;
}

// The rosary's strings as the demo lays them out: the line the beads run
// on, the centre a bead stops at on either end, and the homes.
struct RosaryString {
    bool sideways;
    int line, low, high;
    int homes[4];
};
constexpr RosaryString kStrings[] = {
    {true, 100, 130, 1070, {250, 420, 590, 760}},
    {true, 800, 130, 1070, {250, 420, 590, 760}},
    {false, 100, 210, 800, {250, 420, 590, 760}},
    {false, 1100, 210, 800, {250, 420, 590, 760}},
};
// A bead is hit within 26 of its centre: presses 48 apart find every bead.
constexpr int kSweepStep = 48, kBeadReach = 26;

// Every bead of the string pushed to its low end (each point pressed once
// per bead that may lie under it), then slid from there to its home in
// string order: a press on the heap takes the first bead of the string it
// holds.
std::int32_t SolveString(Recording& r, std::int32_t at, const RosaryString& s)
{
    const auto on = [&s](int along) { return s.sideways ? Point{along, s.line} : Point{s.line, along}; };
    std::vector<int> sweep;
    for (int p = s.high; p > s.low + kBeadReach + 2; p -= kSweepStep) sweep.push_back(p);
    sweep.push_back(s.low + kBeadReach + 2);
    for (int p : sweep)
        for (int n = 0; n < 4; ++n) at = Drag(r, at, on(p), on(s.low - 30));
    for (int home : s.homes) at = Drag(r, at, on(s.low), on(home));
    return at;
}

std::vector<Point> SafeCode()
{
    std::vector<Point> keys;
    int code = game::CSafeCodeMinigame::kCode;
    std::vector<int> digits;
    for (int i = 0; i < game::CSafeCodeMinigame::kDigits; ++i, code /= 10) digits.insert(digits.begin(), code % 10);
    for (int d : digits) keys.push_back({demogen::SafeKeyX(d), demogen::SafeKeyY(d)});
    return keys;
}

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
        at = OpenGate(r, at, kAptekaDoor, kPrescription);
        // The code is judged half a second after its fourth digit.
        at = Presses(r, Enter(r, at, kSafeDoor), SafeCode(), 300);
        at = CloseAfterFinish(r, at + 600);
        at = OpenGate(r, at, kPoliceDoor, kRosaryCase);
        at = Enter(r, at, kRosaryDoor);
        for (const RosaryString& s : kStrings) at = SolveString(r, at, s);
        end = CloseAfterFinish(r, at);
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
        at = OpenGate(r, at, kMartDoor, kFuseBox);
        // Each swap: the pick-up, the put-down, each followed by the 0.3 s lock.
        std::vector<Point> cells;
        for (auto [p, q] : game::nochniki::SwapsTo(game::nochniki::NearestLitArrangement()))
            for (int t : {p, q}) cells.push_back({demogen::NightColumnX(t % 4), demogen::NightRowY(t / 4)});
        at = Presses(r, Enter(r, at, kNochnikiDoor), cells, 400);
        at = CloseAfterFinish(r, at + 300);
        // Each pour waits out its level animations.
        std::vector<Point> switches;
        for (int s : game::kolbi::ShortestSwitches(game::COpenKolbi::kTargetAmount))
            switches.push_back({demogen::kFlaskSwitchX[s], demogen::kFlaskSwitchY[s]});
        at = Presses(r, Enter(r, at, kKolbiDoor), switches, 1300);
        // The close-up fades out over 2.7 s before the puzzle counts as solved.
        end = CloseAfterFinish(r, at + 2800);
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
