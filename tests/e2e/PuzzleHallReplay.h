#pragma once
// What the replays of the puzzle hall share: recorded presses in a close-up's
// scene units, the way from "Play" to the puzzle hall and into and out of a
// close-up, and which close-ups' puzzles a saved game has done, read back by
// resuming it in a game window of the test's own process on the same data.
#include "anim/ClipTable.h"
#include "anim/ParticleTable.h"
#include "game/minigames/BardachekMinigame.h"
#include "game/minigames/KolbiPours.h"
#include "game/minigames/Lock2Minigame.h"
#include "game/minigames/LockMinigame.h"
#include "game/minigames/MinigameRegistration.h"
#include "game/minigames/NochnikiBoard.h"
#include "game/minigames/OpenKolbi.h"
#include "game/minigames/SafeCodeMinigame.h"
#include "game/play/music/MusicPlayer.h"
#include "game/play/profiles/ProfileManager.h"
#include "game/play/views/MinisceneView.h"
#include "game/play/window/GameWindow.h"
#include "scene/QuestLevel.h"
#include "scene/Scene.h"
#include "scene/scripts/LevelScripts.h"
#include "scene/scripts/blocks/MinigameBlock.h"
#include "tests/e2e/GameRun.h"
#include "tests/game/minigames/luk_ring.h"
#include "tests/game/play/demo_fixture.h"
#include "tests/support/EngineEnvironment.h"
#include "tools/demogen/BallGearLayouts.h"
#include "tools/demogen/CakeWiresPictures.h"
#include "tools/demogen/FlaskPictures.h"
#include "tools/demogen/NightLightsPictures.h"
#include "tools/demogen/SafePictures.h"
#include "tools/demogen/WindowSearchVinesPictures.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace vx::test::puzzlehall {

struct Point {
    int x, y;
};

// The hall's door to the puzzle hall; beside a close-up's frame, the click
// that closes it.
inline constexpr Point kPuzzleHallDoor{1830, 575}, kBesideCloseup{100, 500};

// A point of a 1200 by 900 close-up in design units, as the close-up view
// lays it out at scale 1.
inline Point InCloseup(int x, int y)
{
    using game::CMinisceneView;
    return {x + (CMinisceneView::kDesignWidth - 1200) / 2,
            y + (CMinisceneView::kDesignHeight - CMinisceneView::kBottomBand - 900) / 2 + CMinisceneView::kTopOffset};
}

// A press in the close-up at that time.
inline void Press(Recording& r, std::int32_t at, Point scene)
{
    const Point d = InCloseup(scene.x, scene.y);
    r.Click(at, d.x, d.y);
}

// From "Play" (at 1.5 s) to the puzzle hall, whose zoom and dip to black are
// over at the time returned.
inline std::int32_t ToPuzzleHall(Recording& r)
{
    r.Click(4000, kPuzzleHallDoor.x, kPuzzleHallDoor.y);
    return 8000;
}

// Into the close-up behind the door, its fade-in over by the time returned.
inline std::int32_t Enter(Recording& r, std::int32_t at, Point door)
{
    r.Click(at, door.x, door.y);
    return at + 2000;
}

// The finish effect runs for 4 s and the block completes; the click beside
// the frame closes the close-up. The time after.
inline std::int32_t CloseAfterFinish(Recording& r, std::int32_t solvedBy)
{
    r.Click(solvedBy + 5000, kBesideCloseup.x, kBesideCloseup.y);
    return solvedBy + 6500;
}

// The puzzle hall's doors and the gates' close-ups, as the demo places them.
inline constexpr Point kLockDoor{400, 480}, kBricksDoor{960, 480}, kPapersDoor{1520, 480};
inline constexpr Point kCrosswordDoor{680, 380}, kSunsDoor{680, 580};
inline constexpr Point kGlassDoor{1810, 340}, kSearchDoor{1810, 480}, kVinesDoor{1810, 620};
inline constexpr Point kPadlockDoor{1800, 160}, kSuitcaseDoor{1040, 160}, kSuitcaseLockDoor{200, 160};
inline constexpr Point kButtonRowsDoor{400, 760}, kLiftPanelDoor{640, 760};
inline constexpr Point kLukDoor{350, 140}, kMermaidDoor{1060, 745}, kMicroDoor{195, 690};
inline constexpr Point kAptekaDoor{1300, 160}, kSafeDoor{1560, 160}, kPoliceDoor{520, 160}, kRosaryDoor{780, 160};
inline constexpr Point kMartDoor{1240, 760}, kNochnikiDoor{1480, 760}, kKolbiDoor{220, 800};
inline constexpr Point kBallRingDoor{900, 760}, kGearTrainDoor{1630, 760}, kRoutingDoor{1240, 380};
inline constexpr Point kCakeDoor{1240, 580}, kFrontPoliceDoor{195, 400}, kWiresDoor{195, 580};
// The gates in their close-ups: the prescription, the rosary's case, the fuse box.
inline constexpr Point kPrescription{600, 450}, kRosaryCase{600, 450}, kFuseBox{300, 450};

// Presses in the close-up, `gap` ms apart from `at` on; the time after the last.
inline std::int32_t Presses(Recording& r, std::int32_t at, const std::vector<Point>& scenePoints, std::int32_t gap)
{
    for (const Point& p : scenePoints) {
        Press(r, at, p);
        at += gap;
    }
    return at;
}

// A gate's close-up: in, the press that opens the gate, and out again.
inline std::int32_t OpenGate(Recording& r, std::int32_t at, Point door, Point gate)
{
    at = Presses(r, Enter(r, at, door), {gate}, 500);
    r.Click(at, kBesideCloseup.x, kBesideCloseup.y);
    return at + 1500;
}

// Each puzzle played in its open close-up from `at` on, as a player would:
// the time by which it is solved and its finish effect runs.

// The code wheel lock: each wheel turned up from 9 to its digit of the note.
inline std::int32_t SolveCodeWheels(Recording& r, std::int32_t at)
{
    int code = game::CBardachekMinigame::kTargetCode;
    for (int wheel = 4; wheel >= 1; --wheel, code /= 10)
        for (int i = 0; i < (code % 10 + 1) % 10; ++i, at += 200) Press(r, at, {100 + 200 * wheel, 330});
    return at + 300;
}

// The bricks by their four drags.
inline std::int32_t SolveBricks(Recording& r, std::int32_t at)
{
    constexpr Point kDrags[][2] = {
        {{450, 450}, {450, 200}}, {{200, 450}, {700, 450}}, {{1025, 450}, {1225, 450}}, {{1000, 250}, {1000, 650}}};
    for (const auto& drag : kDrags) {
        const Point a = InCloseup(drag[0].x, drag[0].y), b = InCloseup(drag[1].x, drag[1].y);
        r.Move(at, a.x, a.y);
        r.Press(at + 80, a.x, a.y);
        r.Move(at + 160, b.x, b.y);
        r.Release(at + 240, b.x, b.y);
        at += 440;
    }
    return at + 300;
}

// The numbered papers by their three pairs.
inline std::int32_t SolvePapers(Recording& r, std::int32_t at)
{
    return Presses(r, at, {{250, 250}, {600, 650}, {600, 250}, {950, 650}, {950, 250}, {250, 650}}, 200) + 300;
}

// The crossword: GATE onto its place; NORTH onto NIGHT's, where it agrees
// with TRAIN and not with GATE; NIGHT swapped in, which hands NORTH back;
// NORTH onto its own place. Each place is pressed on a cell no other word shares.
inline std::int32_t SolveCrossword(Recording& r, std::int32_t at)
{
    return Presses(r, at, {{1080, 300}, {507, 368}, {170, 300}, {453, 356}, {70, 300}, {453, 356}, {637, 519}}, 400) +
           500;
}

// The suns: left alone (the left sun has no road that way), reset, then up,
// up, left, left: the left sun waits at its ring while the right one comes.
inline std::int32_t SolveSuns(Recording& r, std::int32_t at)
{
    return Presses(r, at, {{850, 550}, {600, 760}, {1000, 400}, {1000, 250}, {850, 250}, {700, 250}}, 800) + 500;
}

// The stained glass coloured pot by pot in the sketch's colouring.
inline std::int32_t SolveGlass(Recording& r, std::int32_t at)
{
    namespace glass = demogen::glass;
    const auto adjacency = demogen::GlassAdjacency();
    std::vector<int> colour(glass::kPaneCount + 1, -1);
    demogen::ColourFrom(adjacency, colour, 1);
    std::vector<Point> presses;
    for (int c = 0; c < 4; ++c) {
        presses.push_back({glass::kPotX, glass::PotY(c)});
        for (int n = 1; n <= glass::kPaneCount; ++n)
            if (colour[n] == c) presses.push_back({glass::PaneCentreX(n), glass::PaneCentreY(n)});
    }
    return Presses(r, at, presses, 150);
}

// The close-up search's keys and coins; the last group settles half a
// second after its object has gone.
inline std::int32_t SolveSearch(Recording& r, std::int32_t at)
{
    return Presses(r, at, {{250, 300}, {720, 620}, {1000, 230}, {420, 720}, {860, 360}, {160, 610}}, 150) + 1200;
}

// Each vine's flowers in a row, the top vine first; the last vine fades in
// half a second.
inline std::int32_t SolveVines(Recording& r, std::int32_t at)
{
    std::vector<Point> presses;
    for (int i = 0; i < 7; ++i)
        for (int k = 0; k < (i % 2 == 0 ? 3 : 2); ++k) {
            const float yl = 130.0f + 200.0f * static_cast<float>(k);
            presses.push_back({150 + 150 * i + static_cast<int>(std::lround(40.0f * std::sin(yl / 120.0f))),
                               90 + static_cast<int>(yl)});
        }
    return Presses(r, at, presses, 150) + 800;
}

// The padlock by its note's flip order; the wire turns a quarter second a
// flip, and the shackle rises for 2 s before the lock counts as open.
inline std::int32_t SolvePadlock(Recording& r, std::int32_t at)
{
    std::vector<Point> flips;
    for (game::CLock2Minigame::Lever lever : game::CLock2Minigame::kFlipOrder)
        flips.push_back(lever == game::CLock2Minigame::Left ? Point{250, 650} : Point{950, 650});
    return Presses(r, at, flips, 500) + 2500;
}

// The suitcase's tag read (which frees its lock) from the hall, then the
// lock's wheels each from 0 the short way to the tag's digit: below its
// middle forward, above it back; a wheel scrolls for 0.35 s. Solved by
// play, the lock's close-up closes by itself 4 s after the finish began:
// the time back in the hall.
inline std::int32_t OpenTheSuitcase(Recording& r, std::int32_t at)
{
    at = Presses(r, Enter(r, at, kSuitcaseDoor), {{600, 450}}, 500);
    r.Click(at, kBesideCloseup.x, kBesideCloseup.y);
    at += 1500;
    std::vector<Point> turns;
    for (int w = 1; w <= 4; ++w) {
        const int digit = game::CLockMinigame::kCombination[static_cast<std::size_t>(w - 1)];
        const bool forward = digit <= 5;
        for (int i = 0; i < (forward ? digit : 10 - digit); ++i) turns.push_back({200 * w + 100, forward ? 480 : 420});
    }
    return Presses(r, Enter(r, at, kSuitcaseLockDoor), turns, 450) + 6000;
}

// The button rows by their clue's lamps 3, 1, 5, 2 (row r's button i at
// (200 + 180 (i - 1), 180 + 180 r)).
inline std::int32_t SolveButtonRows(Recording& r, std::int32_t at)
{
    return Presses(r, at, {{560, 180}, {200, 360}, {920, 540}, {380, 720}}, 300);
}

// The lift panel's figures moon, fish, key, bird (figure i's button at
// (150 + 180 i, 650)), judged half a second after the fourth.
inline std::int32_t SolveLiftPanel(Recording& r, std::int32_t at)
{
    return Presses(r, at, {{150, 650}, {510, 650}, {690, 650}, {1050, 650}}, 300) + 600;
}

// The mermaid stones in three swaps (holder h at x = 250 + 350 h, its
// stones at y 300 and 540): each swap's two picks, then the fades.
inline std::int32_t SolveMermaidStones(Recording& r, std::int32_t at)
{
    for (const auto& pair :
         {std::array<Point, 2>{{{250, 300}, {600, 300}}}, std::array<Point, 2>{{{250, 540}, {950, 300}}},
          std::array<Point, 2>{{{600, 540}, {950, 540}}}})
        at = Presses(r, at, {pair[0], pair[1]}, 300) + 500;
    return at;
}

// The ring of tokens from the start its puzzle logged: each swap's two
// presses, then the longest swap (1.5 s) is over.
inline std::int32_t SolveTokens(Recording& r, std::int32_t at, const std::array<int, 7>& tokens)
{
    for (const auto& [a, b] : game::luktest::PlanLukSwaps(tokens)) {
        std::vector<Point> slots;
        for (int slot : {a, b}) slots.push_back({game::luktest::SlotPoint(slot).X, game::luktest::SlotPoint(slot).Y});
        at = Presses(r, at, slots, 300) + 1500;
    }
    return at;
}

// The rings' centre in their close-up, and the radii a press takes ring 1
// (its band from 250 to 350) and ring 3 (up to 150) at.
inline constexpr Point kRingsCentre{600, 450};
inline constexpr int kRing1Radius = 300, kRing3Radius = 100;

// A drag of the ring about the centre from angle 0 at that radius by the turn,
// in steps below a radian, one frame apart; the turn the whole-unit pointer
// positions give, which the ring takes.
inline float DragRing(Recording& r, std::int32_t& at, int radius, float turn)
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

// The three rings from the angles their puzzle logged. Variant 1: ring 1
// turns rings 1 and 3 against each other, ring 3 turns ring 3 with the turn
// and ring 2 against it. Ring 1 by x and ring 3 by y bring a1 - a2 and
// a3 - a2 to 0 for y = -(d1 + d3) / 3 and x = -d1 - y; the second drag is
// planned from where the first one left the rings.
inline std::int32_t SolveRings(Recording& r, std::int32_t at, std::array<float, 3> a)
{
    float d1 = a[0] - a[1], d3 = a[2] - a[1];
    const float x = DragRing(r, at, kRing1Radius, -d1 + (d1 + d3) / 3.0f);
    d1 += x;
    d3 -= x;
    // What ring 3 can still do for both: (d1 + y)^2 + (d3 + 2 y)^2 at its least.
    DragRing(r, at, kRing3Radius, -(d1 + 2.0f * d3) / 5.0f);
    return at + 100;
}

// The safe by the prescription's code, judged half a second after its
// fourth digit.
inline std::int32_t SolveSafe(Recording& r, std::int32_t at)
{
    std::vector<Point> keys;
    int code = game::CSafeCodeMinigame::kCode;
    std::vector<int> digits;
    for (int i = 0; i < game::CSafeCodeMinigame::kDigits; ++i, code /= 10) digits.insert(digits.begin(), code % 10);
    for (int d : digits) keys.push_back({demogen::SafeKeyX(d), demogen::SafeKeyY(d)});
    return Presses(r, at, keys, 300) + 600;
}

// A drag in the close-up, one frame a step; the time after it.
inline std::int32_t QuickDrag(Recording& r, std::int32_t at, Point from, Point to)
{
    const Point a = InCloseup(from.x, from.y), b = InCloseup(to.x, to.y);
    r.Move(at, a.x, a.y);
    r.Press(at + 16, a.x, a.y);
    r.Move(at + 32, b.x, b.y);
    r.Release(at + 48, b.x, b.y);
    return at + 64;
}

// The rosary's strings as the demo lays them out: the line the beads run
// on, the centre a bead stops at on either end, and the homes.
struct RosaryString {
    bool sideways;
    int line, low, high;
    int homes[4];
};
inline constexpr RosaryString kRosaryStrings[] = {
    {true, 100, 130, 1070, {250, 420, 590, 760}},
    {true, 800, 130, 1070, {250, 420, 590, 760}},
    {false, 100, 210, 800, {250, 420, 590, 760}},
    {false, 1100, 210, 800, {250, 420, 590, 760}},
};

// The rosary, string by string: every bead pushed to its string's low end
// (presses 48 apart find every bead, which is hit within 26 of its centre;
// each point is pressed once per bead that may lie under it), then slid
// from there to its home in string order: a press on the heap takes the
// first bead of the string it holds. Wherever the scramble left the beads.
inline std::int32_t SolveRosary(Recording& r, std::int32_t at)
{
    constexpr int kSweepStep = 48, kBeadReach = 26;
    for (const RosaryString& s : kRosaryStrings) {
        const auto on = [&s](int along) { return s.sideways ? Point{along, s.line} : Point{s.line, along}; };
        std::vector<int> sweep;
        for (int p = s.high; p > s.low + kBeadReach + 2; p -= kSweepStep) sweep.push_back(p);
        sweep.push_back(s.low + kBeadReach + 2);
        for (int p : sweep)
            for (int n = 0; n < 4; ++n) at = QuickDrag(r, at, on(p), on(s.low - 30));
        for (int home : s.homes) at = QuickDrag(r, at, on(s.low), on(home));
    }
    return at;
}

// The night-lights in the search's seven swaps: each the pick-up and the
// put-down, each followed by the 0.3 s lock.
inline std::int32_t SolveNightLights(Recording& r, std::int32_t at)
{
    std::vector<Point> cells;
    for (auto [p, q] : game::nochniki::SwapsTo(game::nochniki::NearestLitArrangement()))
        for (int t : {p, q}) cells.push_back({demogen::NightColumnX(t % 4), demogen::NightRowY(t / 4)});
    return Presses(r, at, cells, 400) + 300;
}

// The flasks by the fewest switches for their target, each pour waiting out
// its level animations; the close-up fades out over 2.7 s before the puzzle
// counts as solved.
inline std::int32_t SolveFlasks(Recording& r, std::int32_t at)
{
    std::vector<Point> switches;
    for (int s : game::kolbi::ShortestSwitches(game::COpenKolbi::kTargetAmount))
        switches.push_back({demogen::kFlaskSwitchX[s], demogen::kFlaskSwitchY[s]});
    return Presses(r, at, switches, 1300) + 2800;
}

// The ball ring lock by its plaque's presses, each after the last one's
// 0.5 s lock-out; decided at the last press, solved half a second later.
inline std::int32_t SolveBallRing(Recording& r, std::int32_t at)
{
    namespace ring = demogen::ballring;
    const std::string buttons = "XLREC";
    for (const char* press = ring::kSolution; *press; ++press, at += 700) {
        const int b = static_cast<int>(buttons.find(*press));
        Press(r, at, {ring::kButtonX, ring::kButtonY[b]});
    }
    return at + 600;
}

// The gear train: each gear of the sketch from the tray onto its axle.
inline std::int32_t SolveGearTrain(Recording& r, std::int32_t at)
{
    namespace train = demogen::geartrain;
    for (const train::Placement& p : train::kPlan) {
        const train::Gear& g = train::FindGear(p.gear);
        Press(r, at, {g.x, g.y});
        Press(r, at + 400, {train::kAxles[p.axle - 1][0], train::kAxles[p.axle - 1][1]});
        at += 800;
    }
    return at;
}

// The ball routing board: a ball selected, then its spot; a ball rolls
// 0.15 s a leg, at most four.
inline std::int32_t SolveBallRouting(Recording& r, std::int32_t at)
{
    namespace board = demogen::ballrouting;
    for (const char* point : board::kPresses) {
        const board::Point& p = board::FindPoint(point);
        Press(r, at, {p.x, p.y});
        at += 1000;
    }
    return at;
}

// The cake decorated by its recipe card (candles on the top tier, flowers
// and the pink butterfly on the bottom one, the rest in the middle); then
// the lid, the rose under it into the strip, and from the strip's cell
// `roseCell` onto its stand. The order is the one the cake's tutorial asks
// for, so it holds with tutorials on.
inline std::int32_t SolveCake(Recording& r, std::int32_t at, int roseCell = 0)
{
    namespace cake = demogen::cake;
    constexpr int kGap = 300;
    for (int i = 0; i < 18; ++i) {
        const cake::Box& tier = i < 5 ? cake::kTopTier : (i < 9 || i == 17) ? cake::kBottomTier : cake::kMiddleTier;
        const cake::Spot from = cake::DecorationSpot(i), to = tier.Centre();
        Press(r, at, {from.x, from.y});
        Press(r, at + kGap, {to.x, to.y});
        at += 2 * kGap;
    }
    Press(r, at, {cake::kLid.x, cake::kLid.y});
    Press(r, at + 1000, {cake::kLid.x, cake::kLid.y});
    // The strip's cells while a close-up is open: from (510, 991), 90 by 90, 115 apart.
    r.Click(at + 2500, 510 + 115 * roseCell + 45, 991 + 45);
    const cake::Spot stand = cake::kRoseStand.Centre();
    Press(r, at + 3000, {stand.x, stand.y});
    return at + 3000;
}

// The police station's stairs climbed from the hall, then into the wires'
// device, its shuffle made when it opens: the time it is open.
inline std::int32_t ToTheWires(Recording& r, std::int32_t at)
{
    at = Enter(r, at, kFrontPoliceDoor);
    Press(r, at, {demogen::wires::kStairsX, demogen::wires::kStairsY});
    r.Click(at + 500, kBesideCloseup.x, kBesideCloseup.y);
    return Enter(r, at + 2000, kWiresDoor);
}

// The wires from the shuffle the device logged ("sockets 1 to 6 hold wires
// ..."): wire n taken from where it hangs and hung on socket n, for n = 1 to 6.
inline std::int32_t HangWiresHome(Recording& r, std::int32_t at, std::array<int, 6> hold)
{
    namespace wires = demogen::wires;
    constexpr int kGap = 300;
    const auto socket = [](int n) { return Point{wires::SocketX(n), wires::kClickTop + wires::kClickHeight / 2}; };
    for (int n = 1; n <= 6; ++n) {
        int from = 0;
        for (int s = 1; s <= 6; ++s)
            if (hold[static_cast<std::size_t>(s - 1)] == n) from = s;
        if (from == n || from == 0) continue;
        Press(r, at, socket(from));
        Press(r, at + kGap, socket(n));
        std::swap(hold[static_cast<std::size_t>(from - 1)], hold[static_cast<std::size_t>(n - 1)]);
        at += 2 * kGap;
    }
    return at;
}

// A new game of the player with that uid played from the engine's controls
// through `between` up to the quit at quitAt, which saves: the run ends by
// itself, no minigame name goes unregistered and the saved game is there.
inline void PlayToSave(const GameHome& home, const char* uid, std::int32_t quitAt,
                       const std::function<void(Recording&)>& between)
{
    ASSERT_TRUE(RunRecording(home, PlayThenQuit(quitAt, between), {::game::kDemoControlsOption}, 120000)) << home.Log();
    const std::string log = home.Log();
    EXPECT_EQ(log.find("is not registered"), std::string::npos) << log;
    ASSERT_TRUE(std::filesystem::exists(home.SavesFolder() + uid + ".save")) << log;
}

// Whether the minigame block of the close-up is done in a running level.
inline bool BlockDone(const ka::CQuestLevel* level, const char* closeup)
{
    const ka::CScene* scene = level ? level->FindScene(closeup) : nullptr;
    const auto* scripts = scene ? dynamic_cast<const ka::CSceneScripts*>(scene->GetScripts()) : nullptr;
    return scripts && scripts->GetBlockCount(ka::BlockKind::Minigame) == 1 &&
           static_cast<const ka::scripts::CMinigameBlock&>(scripts->GetBlock(ka::BlockKind::Minigame, 0)).IsCompleted();
}

// Whether the minigame block of each close-up is done in the player's saved
// game in that saves folder.
inline std::vector<bool> BlocksDone(const std::string& savesFolder, const std::vector<const char*>& closeups)
{
    EngineEnvironment env;
    env.StartAudio("");
    game::demotest::LoadDemoData();
    game::RegisterGameMinigames();
    std::u16string saves = std::filesystem::path(savesFolder).u16string();
    if (!saves.empty() && saves.back() == u'/') saves.pop_back();
    game::CProfileManager::Create(saves);
    game::CProfileManager::Instance()->Load();
    std::vector<bool> done;
    {
        boost::intrusive_ptr<game::CGameWindow> window(new game::CGameWindow);
        ka::CQuestLevel* level = window->Init(nullptr) ? window->GetLevel() : nullptr;
        for (const char* name : closeups) done.push_back(BlockDone(level, name));
    }
    game::CMusicPlayer::Destroy();
    game::CProfileManager::Shutdown();
    misc::anim::CClipTable::Instance().Release();
    misc::anim::CParticleTable::Instance().Release();
    return done;
}

} // namespace vx::test::puzzlehall
