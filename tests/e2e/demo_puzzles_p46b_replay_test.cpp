// The real vxgame on the demo, headless, seeded and on the fixed 16 ms frame
// step, with a prepared player (normal, tutorials off) in a user folder of
// its own: from the engine controls' "Play" a recording goes through the
// hall to the puzzle hall and solves one close-up, then quits through the
// in-game menu. One chapter per puzzle, each from the fresh player, so each
// run stays short.
#include "game/app/Version.h"
#include "game/minigames/CrossMinigame.h"
#include "game/minigames/DragonMinigame.h"
#include "game/play/MinisceneView.h"
#include "tests/e2e/GameRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vx::test::GameHome;
using vx::test::PlayThenQuit;
using vx::test::Recording;

struct Point {
    int x, y;
};

// The hall's door to the puzzle hall, the puzzle hall's doors of the
// crossword and the suns, and beside a close-up's frame (which closes it).
constexpr Point kPuzzleHallDoor{1830, 575};
constexpr Point kCrosswordDoor{680, 380}, kSunsDoor{680, 580};
constexpr Point kBesideCloseup{100, 500};
constexpr const char* kUid = "puzzle46";

// A close-up of 1200 by 900 at scale 1, as the close-up view lays it out.
Point InCloseup(int x, int y)
{
    using game::CMinisceneView;
    return {x + (CMinisceneView::kDesignWidth - 1200) / 2,
            y + (CMinisceneView::kDesignHeight - CMinisceneView::kBottomBand - 900) / 2 + CMinisceneView::kTopOffset};
}

// From the controls' Play (at 1.5 s) through the hall's door to the puzzle
// hall's door of the close-up, whose puzzle takes presses from 10 s on.
std::int32_t EnterCloseup(Recording& r, Point door)
{
    r.Click(4000, kPuzzleHallDoor.x, kPuzzleHallDoor.y);
    // The switch to the puzzle hall zooms and dips to black first.
    r.Click(8000, door.x, door.y);
    return 10000;
}

class DemoPuzzlesP46bReplay : public ::testing::Test {
protected:
    void SetUp() override { home.WriteProfile(kUid, "Solver", 1, 2); }
    // Plays the presses in the close-up, waits out the finish effect, closes
    // the close-up and quits; the run's log.
    std::string Play(Point door, const std::vector<Point>& presses, std::int32_t pause)
    {
        // The finish effect shows for 4 s, then the block completes.
        const std::int32_t closeAt = 10000 + static_cast<std::int32_t>(presses.size()) * pause + 5500;
        const Recording recording = PlayThenQuit(closeAt + 1500, [&](Recording& r) {
            std::int32_t at = EnterCloseup(r, door);
            for (const Point& p : presses) {
                const Point to = InCloseup(p.x, p.y);
                r.Click(at, to.x, to.y);
                at += pause;
            }
            r.Click(closeAt, kBesideCloseup.x, kBesideCloseup.y);
        });
        EXPECT_TRUE(vx::test::RunRecording(home, recording, {game::kDemoControlsOption}, 120000)) << home.Log();
        return home.Log();
    }

    GameHome home;
};

TEST_F(DemoPuzzlesP46bReplay, TheCrosswordTakesTheDecoyOnNightsPlaceThenEveryWordHome)
{
    // GATE onto its place; NORTH onto NIGHT's, where it agrees with TRAIN
    // and not with GATE; NIGHT swapped in, which hands NORTH back; NORTH onto
    // its own place. Each place is pressed on a cell no other word shares.
    const std::vector<Point> presses = {{1080, 300}, {507, 368}, {170, 300}, {453, 356},
                                        {70, 300},   {453, 356}, {637, 519}};
    const std::string log = Play(kCrosswordDoor, presses, 400);
    EXPECT_EQ(log.find("is not registered"), std::string::npos) << log;
    EXPECT_EQ(log.find("crossword: cell"), std::string::npos) << log;
    EXPECT_EQ(log.find("crossword: properties"), std::string::npos) << log;
    EXPECT_NE(log.find("[game][1]: crossword: solved"), std::string::npos) << log;
}

TEST_F(DemoPuzzlesP46bReplay, TheSunsGoHomeOnResetThenReachTheRingsByUpUpLeftLeft)
{
    // Left alone (the left sun has no road that way), reset, then up, up,
    // left, left: the left sun waits at its ring while the right one comes.
    using game::CDragonMinigame;
    const std::vector<Point> presses = {{850, 550}, {600, 760}, {1000, 400}, {1000, 250}, {850, 250}, {700, 250}};
    const std::string log = Play(kSunsDoor, presses, 800);
    EXPECT_EQ(log.find("is not registered"), std::string::npos) << log;
    EXPECT_EQ(log.find("dragon: no"), std::string::npos) << log;
    EXPECT_EQ(log.find("dragon: properties"), std::string::npos) << log;
    EXPECT_NE(log.find("[game][1]: dragon: solved"), std::string::npos) << log;
}

} // namespace
