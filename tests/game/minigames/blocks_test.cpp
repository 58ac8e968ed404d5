// The sliding bricks on the real close-up, registry and manager.
#include "game/minigames/BlocksMinigame.h"
#include "scene/ImageObject.h"
#include "tests/support/PuzzleFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using game::CBlocksBrick;
using game::CBlocksMinigame;
using game::puzzletest::Area;
using game::puzzletest::Image;
using vx::misc::FloatVector;
using vx::misc::IntVector;

// Edges are half a size away from the centre: brick1 runs from 200 to 400 across and from 75 to
// 125 down. The walls, made with Area, are given by their top left corner instead.
struct Piece {
    const char* name;
    int x, y, w, h; // centre and size
};

// brick1 lies across, brick2 stands; brick3 stops brick1 on the left, wall1
// on the right; wall2 stops brick2 below; brick4 sticks out of the field on
// the left. The magic bricks lie 200 and 300 units from their places.
constexpr Piece kBricks[] = {
    {"brick1", 300, 100, 200, 50},
    {"brick2", 600, 300, 50, 200},
    {"brick3", 125, 100, 50, 150},
    {"brick4", 10, 800, 60, 40},
};
// Each magic brick is followed by the lit image at its place: the first has to go from x 300 to
// 500, the second from y 300 to 600.
constexpr Piece kMagic[] = {
    {"magic_bricks1", 300, 500, 100, 50},
    {"magic_bricks1_light", 500, 500, 100, 50},
    {"magic_bricks2", 1000, 300, 50, 100},
    {"magic_bricks2_light", 1000, 600, 50, 100},
};

class BlocksTest : public game::puzzletest::PuzzleTest {
public:
    // The pictures and the sound are added before Start, which builds the close-up. Objects in
    // extra come first in the scene, ahead of the standard bricks.
    void StartField(const std::string& extra = "", bool withWalls = true)
    {
        AddPicture("stone", 16, 16);
        AddSound(CBlocksMinigame::kHitSound);
        std::string objects = extra;
        for (const Piece& p : kBricks) {
            objects += Image(p.name, "stone", p.x, p.y, p.w, p.h);
            objects += Image(std::string(p.name) + "_shadow", "stone", p.x + 5, p.y + 5, p.w, p.h);
        }
        for (const Piece& p : kMagic)
            objects += Image(p.name, "stone", p.x, p.y, p.w, p.h, std::string(p.name).find("light") ? 2 : 0);
        objects += Image("light_1", "stone", 500, 500, 120, 70, 2) + Image("light_2", "stone", 1000, 600, 70, 120, 2);
        if (withWalls) objects += Area("wall1", 800, 50, 50, 100) + Area("wall2", 550, 700, 100, 50);
        Start(objects, "blocks");
        field = PuzzleAs<CBlocksMinigame>();
        ASSERT_NE(field, nullptr);
    }
    // The index runs over ordinary and magic bricks alike, so both can be looked up by name.
    CBlocksBrick& Brick(const char* name)
    {
        for (std::size_t i = 0; i < field->GetBrickCount(); ++i)
            if (field->GetBrick(i).GetImage()->GetName().CStr() == std::string(name)) return field->GetBrick(i);
        // Records the failure but still returns a real brick, since a reference cannot be empty;
        // the test goes on and ends as failed.
        ADD_FAILURE() << name;
        return field->GetBrick(0);
    }
    FloatVector At(const char* name) { return Object(name).GetPosition(); }
    // A press on the brick's centre, one move by (dx, dy), no release.
    void Drag(const char* name, int dx, int dy)
    {
        // The position is copied before the press, so the move is measured from where the brick
        // stood even if it shifts meanwhile.
        const FloatVector at = At(name);
        Down(static_cast<int>(at.X), static_cast<int>(at.Y));
        Move(static_cast<int>(at.X) + dx, static_cast<int>(at.Y) + dy);
    }
    void DragAndRelease(const char* name, int dx, int dy)
    {
        Drag(name, dx, dy);
        // The place of the release does not matter, only that the drag ends.
        Up(0, 0);
    }

    CBlocksMinigame* field = nullptr;
};

TEST_F(BlocksTest, TheClampStopsFlushAndNeverTurnsBack)
{
    StartField();
    struct Case {
        const char* why;
        const char* brick;
        IntVector wanted, expected;
    };
    // Clamp gets the wanted shift and returns the allowed one. For brick1 the right edge is 400
    // and wall1 begins at 800, so 400 is left of the 1000; on the left its edge 200 meets brick3's
    // edge 150, so 50 is left. Brick4 already reaches to -20, where a plain limit at 0 would push
    // it right by 20; it gets 0 instead.
    const Case cases[] = {
        {"free to the right up to the wall's left edge", "brick1", {1000, 0}, {400, 0}},
        {"a short move is not cut", "brick1", {50, 0}, {50, 0}},
        {"to the left the other brick's right edge", "brick1", {-500, 0}, {-50, 0}},
        {"up to the field's top", "brick2", {0, -500}, {0, -200}},
        {"down to the wall's top", "brick2", {0, 1000}, {0, 300}},
        {"the field's right edge", "magic_bricks1", {2000, 0}, {850, 0}},
        {"out of the field on the left: held, not pulled back in", "brick4", {-5, 0}, {0, 0}},
        {"and free to the right", "brick4", {30, 0}, {30, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(field->Clamp(Brick(c.brick), c.wanted), c.expected);
    }
}

TEST_F(BlocksTest, ABrickMovesOnlyAlongItsLongAxis)
{
    StartField();
    // Brick1 is wider than tall, so the vertical part of a move is dropped: (0, 120) does nothing
    // and (40, 120) shifts it by 40. The shadow keeps its offset of 5 on both axes.
    Drag("brick1", 0, 120);
    EXPECT_EQ(At("brick1"), FloatVector(300, 100));
    Drag("brick1", 40, 120);
    EXPECT_EQ(At("brick1"), FloatVector(340, 100));
    EXPECT_EQ(At("brick1_shadow"), FloatVector(345, 105));
    Up(0, 0);
    Drag("brick2", 120, 0);
    EXPECT_EQ(At("brick2"), FloatVector(600, 300));
}

TEST_F(BlocksTest, OnlyAMoveCutShortSoundsAndNotOverItself)
{
    StartField();
    const char* hit = CBlocksMinigame::kHitSound;
    // Wanted 1000, allowed 400: the brick stops at 700 while the pointer is already at 1300. The
    // cut is what starts the sound.
    Drag("brick1", 1000, 0);
    EXPECT_EQ(At("brick1"), FloatVector(700, 100));
    EXPECT_EQ(CountStarted(hit), 1);
    // Touching the wall: the pointer goes on, the brick stays, nothing sounds.
    Move(1400, 100);
    // Each move is measured from the pointer's last place, not from the press. After this one at
    // 1600, going back to 1500 shifts the brick by -100, although the pointer is still far to its
    // right.
    Move(1600, 100);
    EXPECT_EQ(At("brick1"), FloatVector(700, 100));
    EXPECT_EQ(CountStarted(hit), 1);
    // The pointer coming back moves the brick at once: it never caught up.
    Move(1500, 100);
    EXPECT_EQ(At("brick1"), FloatVector(600, 100));
    // Cut short again while the sound still plays.
    Move(1800, 100);
    EXPECT_EQ(At("brick1"), FloatVector(700, 100));
    EXPECT_EQ(CountStarted(hit), 1);
    Up(0, 0);
    // Once it has ended a cut-short move sounds again.
    vx::sound::CAudioManager::Instance().StopSoundsOfType(hit, 0.0f);
    Frame(16);
    // From 700 the brick's left edge is at 600 and brick3 ends at 150, so 450 of the 2000 are
    // allowed and it stops at 250.
    Drag("brick1", -2000, 0);
    EXPECT_EQ(At("brick1"), FloatVector(250, 100));
    EXPECT_EQ(CountStarted(hit), 2);
}

TEST_F(BlocksTest, AMagicBrickSnapsWithinTenUnitsAndAMoveOfTenPullsItFree)
{
    StartField();
    // 300 + 191 = 491 is 9 short of the place at 500, so the brick jumps there while the pointer
    // stays at 491. The next moves are counted from that pointer position.
    Drag("magic_bricks1", 191, 0);
    EXPECT_TRUE(field->GetMagicBrick(1).IsPlaced());
    EXPECT_EQ(At("magic_bricks1"), FloatVector(500, 500));
    EXPECT_TRUE(Object("magic_bricks1").HasFlag(ka::kObjectHidden));
    EXPECT_FALSE(Object("magic_bricks1_light").HasFlag(ka::kObjectHidden));
    EXPECT_FALSE(Object("light_1").HasFlag(ka::kObjectHidden));
    EXPECT_TRUE(Object("light_2").HasFlag(ka::kObjectHidden));

    // Nine units away it snaps back at once; ten pull it free.
    Move(491 - 9, 500);
    EXPECT_TRUE(field->GetMagicBrick(1).IsPlaced());
    EXPECT_EQ(At("magic_bricks1"), FloatVector(500, 500));
    // The brick snapped back to 500 after the nine units, so they do not add up with these ten. It
    // reaches 490, and a distance of exactly 10 no longer snaps.
    Move(482 - 10, 500);
    EXPECT_FALSE(field->GetMagicBrick(1).IsPlaced());
    EXPECT_EQ(At("magic_bricks1"), FloatVector(490, 500));
    EXPECT_FALSE(Object("magic_bricks1").HasFlag(ka::kObjectHidden));
    EXPECT_TRUE(Object("magic_bricks1_light").HasFlag(ka::kObjectHidden));
    EXPECT_TRUE(Object("light_1").HasFlag(ka::kObjectHidden));
    EXPECT_FALSE(Minigames().IsFinishEffectRunning());
}

TEST_F(BlocksTest, TheSecondPlacedMagicBrickSolvesWhileTheButtonIsHeld)
{
    StartField();
    DragAndRelease("magic_bricks1", 195, 0);
    ASSERT_TRUE(field->GetMagicBrick(1).IsPlaced());
    // 300 + 296 = 596 is 4 away from the place at 600. There is no release, so the move alone has
    // to finish the puzzle.
    Drag("magic_bricks2", 0, 296);
    EXPECT_TRUE(field->GetMagicBrick(2).IsPlaced());
    EXPECT_FALSE(Object("light_2").HasFlag(ka::kObjectHidden));
    EXPECT_TRUE(Minigames().IsFinishEffectRunning());
    // Runs past the finish effect in steps of 100 ms. The puzzle is gone after it, so the field
    // pointer is not used again.
    Run(4200, 100);
    EXPECT_TRUE(BlockCompleted());
    EXPECT_EQ(Puzzle(), nullptr);
}

TEST_F(BlocksTest, PressesAreNeverConsumedReleasesAlways)
{
    StartField();
    struct Case {
        const char* why;
        int x, y;
    };
    // The return values are the same whether or not a brick was hit. The move in each case comes
    // after the release, so it drags nothing and is not consumed.
    const Case cases[] = {{"on a brick", 300, 100}, {"on the bare field", 900, 850}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_FALSE(Down(c.x, c.y));
        EXPECT_TRUE(Up(c.x, c.y));
        EXPECT_FALSE(Move(c.x, c.y));
    }
}

TEST_F(BlocksTest, OnOverlappingBricksTheMagicOneWinsThenTheHigherNumber)
{
    // brick7 under brick9 at one place; brick8 under magic brick 1.
    StartField(Image("brick7", "stone", 900, 800, 80, 40) + Image("brick9", "stone", 900, 800, 80, 40) +
               Image("brick8", "stone", 300, 500, 60, 30));
    Down(900, 800);
    EXPECT_EQ(field->GetDragged(), &Brick("brick9"));
    Up(0, 0);
    Down(300, 500);
    EXPECT_EQ(field->GetDragged(), &Brick("magic_bricks1"));
}

TEST_F(BlocksTest, MissingBricksAndWallsTakeThePlaceholder)
{
    StartField("", false);
    // The number of bricks is fixed: the scene supplies four bricks and two magic ones, and the
    // remaining slots are filled without a message box.
    EXPECT_EQ(field->GetBrickCount(), 23u);
    EXPECT_TRUE(MessageBoxes().empty());
    // Without walls brick1 runs to the field's edge.
    Drag("brick1", 1200, 0);
    // With no wall1 in the way the right edge can go from 400 to the field's 1200, which allows
    // 800 of the 1200: 300 + 800 = 1100.
    EXPECT_EQ(At("brick1"), FloatVector(1100, 100));
}

} // namespace
