// The puzzle hall's close-ups from game.pack in the real game window: the
// pointer over a piece that a press takes or turns (a brick, a decoration, a
// ring, a token, a stone, a paper, a lock's wheel, a bead) shows the action
// cursor, over the bare close-up the plain one; the beads behind their shut
// case are no pieces yet.
#include "game/play/cursors/GameCursors.h"
#include "game/play/minigame/Minigame.h"
#include "graphics/cursor/CursorManager.h"
#include "tests/game/minigames/demo_hall_fixture.h"
#include "tests/game/minigames/luk_ring.h"
#include "tools/demogen/CakeWiresPictures.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using vx::misc::IntVector;

constexpr IntVector kHallDoor{1830, 575};
constexpr IntVector kPoliceDoor{520, 160}, kRosaryDoor{780, 160}, kRosaryCase{600, 450};

class DemoPieceCursor : public game::demotest::DemoHallTest {
protected:
    // The pointer moved there as the platform reports it: the cursor
    // manager learns the point, then the window.
    int CursorAt(IntVector p)
    {
        vx::graphics::CCursorManager::Instance().OnMouseMove(p);
        window->OnMouseMove(p, 0, false);
        return game::GetGameCursor();
    }
    // A close-up that holds a puzzle, or only a clue.
    void Open(IntVector door, bool puzzle = true)
    {
        Click(door);
        const std::size_t active = puzzle ? 1 : 0;
        for (int i = 0; i < 200 && !(Closeup() && window->GetMinigameManager().GetActiveCount() == active); ++i)
            Frames(1);
        Frames(40);
        ASSERT_NE(Closeup(), nullptr);
        ASSERT_EQ(window->GetMinigameManager().GetActiveCount(), active);
    }
    void Leave()
    {
        Click({100, 500});
        Frames(60);
        ASSERT_EQ(window->GetViewManager().GetCloseupCount(), 0);
    }
};

TEST_F(DemoPieceCursor, APieceUnderThePointerShowsTheActionCursor)
{
    Click(kHallDoor);
    ASSERT_TRUE(ReachScene("puzzle_hall"));
    const demogen::cake::Spot candle = demogen::cake::DecorationSpot(0);
    const IntVector token = game::luktest::SlotPoint(0);
    const struct {
        const char* what;
        IntVector door;
        IntVector piece; // scene point of the close-up
    } cases[] = {
        {"an upright brick", {960, 480}, {450, 450}},
        {"a candle of the cake", {1240, 580}, {candle.x, candle.y}},
        {"the outer ring", {195, 690}, {900, 450}},
        {"a token of the ring", {350, 140}, {token.X, token.Y}},
        {"a mermaid stone", {1060, 745}, {250, 300}},
        {"a numbered paper", {1520, 480}, {250, 250}},
        {"a wheel of the suitcase's lock", {200, 160}, {300, 480}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(Open(c.door));
        EXPECT_EQ(CursorAt(At(c.piece.X, c.piece.Y)), game::kCursorAction);
        EXPECT_EQ(CursorAt(At(20, 20)), game::kCursorDefault) << "the bare corner of the close-up";
        EXPECT_EQ(CursorAt(At(c.piece.X, c.piece.Y)), game::kCursorAction) << "and back";
        ASSERT_NO_FATAL_FAILURE(Leave());
    }
}

TEST_F(DemoPieceCursor, TheBeadsBecomePiecesOnceTheirCaseIsOpen)
{
    Click(kHallDoor);
    ASSERT_TRUE(ReachScene("puzzle_hall"));
    // Every string's beads lie somewhere on the close-up; one of them is
    // found by the pointer wherever the scramble put it.
    const auto anyBead = [this] {
        for (int y = 30; y < 870; y += 15)
            for (int x = 30; x < 1170; x += 15)
                if (CursorAt(At(x, y)) == game::kCursorAction) return true;
        return false;
    };
    ASSERT_NO_FATAL_FAILURE(Open(kRosaryDoor));
    EXPECT_FALSE(anyBead()) << "the case is shut";
    ASSERT_NO_FATAL_FAILURE(Leave());
    ASSERT_NO_FATAL_FAILURE(Open(kPoliceDoor, false));
    Click(At(kRosaryCase.X, kRosaryCase.Y));
    Frames(30);
    ASSERT_NO_FATAL_FAILURE(Leave());
    ASSERT_NO_FATAL_FAILURE(Open(kRosaryDoor));
    EXPECT_TRUE(anyBead());
}

} // namespace
