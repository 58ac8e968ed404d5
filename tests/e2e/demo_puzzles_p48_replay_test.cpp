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
#include "tests/game/minigames/luk_ring.h"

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
using vx::test::puzzlehall::InCloseup;
using vx::test::puzzlehall::kBesideCloseup;
using vx::test::puzzlehall::Point;
using vx::test::puzzlehall::Press;
using vx::test::puzzlehall::ToPuzzleHall;

constexpr const char* kUid = "puzzle48";
constexpr Point kButtonRowsDoor{400, 760}, kLiftPanelDoor{640, 760};
constexpr Point kLukDoor{350, 140}, kMermaidDoor{1060, 745}, kMicroDoor{195, 690};
// The rings' centre in their close-up, and the radii a press takes ring 1
// (its band from 250 to 350) and ring 3 (up to 150) at.
constexpr Point kRingsCentre{600, 450};
constexpr int kRing1Radius = 300, kRing3Radius = 100;

// Presses in the close-up, `gap` ms apart from `at` on; the time after the last.
std::int32_t Presses(Recording& r, std::int32_t at, const std::vector<Point>& scenePoints, std::int32_t gap)
{
    for (const Point& p : scenePoints) {
        Press(r, at, p);
        at += gap;
    }
    return at;
}

// The tokens' swaps: two presses, then the longest swap (1.5 s) is over.
std::int32_t SolveTokens(Recording& r, std::int32_t at, const std::array<int, 7>& tokens)
{
    for (const auto& [a, b] : game::luktest::PlanLukSwaps(tokens)) {
        std::vector<Point> slots;
        for (int slot : {a, b}) slots.push_back({game::luktest::SlotPoint(slot).X, game::luktest::SlotPoint(slot).Y});
        at = Presses(r, at, slots, 300) + 1500;
    }
    return at;
}

// A drag of the ring about the centre from angle 0 at that radius by the turn,
// in steps below a radian, one frame apart; the turn the whole-unit pointer
// positions give, which the ring takes.
float DragRing(Recording& r, std::int32_t& at, int radius, float turn)
{
    const int steps = static_cast<int>(std::ceil(std::fabs(turn))) + 1;
    const Point start = InCloseup(kRingsCentre.x + radius, kRingsCentre.y);
    r.Move(at, start.x, start.y);
    r.Press(at + 20, start.x, start.y);
    at += 40;
    float turned = 0.0f, last = 0.0f;
    for (int i = 1; i <= steps; ++i) {
        const float a = turn * static_cast<float>(i) / static_cast<float>(steps);
        const int dx = static_cast<int>(std::lround(radius * std::cos(a)));
        const int dy = static_cast<int>(std::lround(radius * std::sin(a)));
        const Point p = InCloseup(kRingsCentre.x + dx, kRingsCentre.y + dy);
        r.Move(at, p.x, p.y);
        at += 20;
        // Unwrapped: each step is below half a turn.
        const float now = std::atan2(static_cast<float>(dy), static_cast<float>(dx));
        float step = now - last;
        if (step > 3.14159265f) step -= 6.2831853f;
        if (step < -3.14159265f) step += 6.2831853f;
        turned += step;
        last = now;
    }
    const Point end = InCloseup(kRingsCentre.x, kRingsCentre.y);
    r.Release(at, end.x, end.y);
    at += 100;
    return turned;
}

// Variant 1: ring 1 turns rings 1 and 3 against each other, ring 3 turns
// ring 3 with the turn and ring 2 against it. Ring 1 by x and ring 3 by y
// bring a1 - a2 and a3 - a2 to 0 for y = -(d1 + d3) / 3 and x = -d1 - y; the
// second drag is planned from where the first one left the rings.
std::int32_t SolveRings(Recording& r, std::int32_t at, std::array<float, 3> a)
{
    float d1 = a[0] - a[1], d3 = a[2] - a[1];
    const float x = DragRing(r, at, kRing1Radius, -d1 + (d1 + d3) / 3.0f);
    d1 += x;
    d3 -= x;
    // What ring 3 can still do for both: (d1 + y)^2 + (d3 + 2 y)^2 at its least.
    DragRing(r, at, kRing3Radius, -(d1 + 2.0f * d3) / 5.0f);
    return at;
}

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
        // Row r's button i at (200 + 180 (i - 1), 180 + 180 r): the clue's
        // lamps 3, 1, 5, 2.
        at = Presses(r, Enter(r, at, kButtonRowsDoor), {{560, 180}, {200, 360}, {920, 540}, {380, 720}}, 300);
        at = CloseAfterFinish(r, at);
        // Figure i's button at (150 + 180 i, 650): moon, fish, key, bird,
        // judged half a second after the fourth.
        at = Presses(r, Enter(r, at, kLiftPanelDoor), {{150, 650}, {510, 650}, {690, 650}, {1050, 650}}, 300);
        at = CloseAfterFinish(r, at + 600);
        // Holder h at x = 250 + 350 h, its stones at y 300 and 540: each
        // swap's two picks, then the fades.
        at = Enter(r, at, kMermaidDoor);
        for (const auto& pair :
             {std::array<Point, 2>{{{250, 300}, {600, 300}}}, std::array<Point, 2>{{{250, 540}, {950, 300}}},
              std::array<Point, 2>{{{600, 540}, {950, 540}}}})
            at = Presses(r, at, {pair[0], pair[1]}, 300) + 500;
        end = CloseAfterFinish(r, at);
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
        std::int32_t at = Enter(r, ToPuzzleHall(r), kMicroDoor);
        r.Click(at, kBesideCloseup.x, kBesideCloseup.y);
        opened = Enter(r, at + 1500, kLukDoor);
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
        std::int32_t at = CloseAfterFinish(r, SolveTokens(r, opened, tokens));
        at = Enter(r, at, kMicroDoor);
        end = CloseAfterFinish(r, SolveRings(r, at, rings) + 100);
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
