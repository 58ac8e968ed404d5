// The combination lock on the real close-up, registry and minigame manager.
#include "game/minigames/LockMinigame.h"
#include "scene/QuestLevel.h"
#include "tests/support/PuzzleFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using game::CLockMinigame;
using game::CLockWheel;
using game::puzzletest::Area;
using game::puzzletest::Image;

// Wheel w's area: 100 wide and 120 high, its middle at (200 w, 450).
constexpr int kMiddleY = 450, kAreaH = 120;
// The two strips differ in height, so the drawing test can tell which height went into which
// position, and both are narrower than the 100 wide wheel area.
constexpr int kStrip1H = 40, kStrip2H = 60, kStripW = 80;
int WheelX(int wheel) { return 200 * wheel; }

// The areas are named "1" to "4", the names the puzzle looks its wheels up by. Wheel 1 comes out
// at left 150, top 390, the same rectangle the missing-objects test writes out by hand.
std::string Wheels()
{
    std::string out;
    for (int w = 1; w <= 4; ++w) out += Area(std::to_string(w), WheelX(w) - 50, kMiddleY - kAreaH / 2, 100, kAreaH);
    return out;
}

std::string Pictures()
{
    return Image("back", "lock_back", 600, 450, 1200, 900) + Image("castle", "lock_castle", 600, 700, 200, 100) +
           Image("shadow", "lock_shadow", 600, 200, 300, 60);
}

class LockTest : public game::puzzletest::PuzzleTest {
public:
    // The suitcase's scene with its lock area, flags as told; none when
    // negative.
    void StartLock(int lockFlags = 0, const std::string& objects = Pictures() + Wheels(),
                   const char* areaScene = "06_Chemodan")
    {
        // Pictures, sound and the lock area's scene are all set up before Start brings up the
        // close-up; the puzzle can only be fetched after that.
        AddPicture("lock_back", 1200, 900);
        AddPicture("lock_castle", 200, 100);
        AddPicture("lock_shadow", 300, 60);
        AddPicture(CLockWheel::kStrip, kStripW, kStrip1H);
        AddPicture(CLockWheel::kStrip2, kStripW, kStrip2H);
        AddSound(CLockWheel::kSound);
        if (lockFlags >= 0) AddScene(areaScene, Image("lock_area", "lock_castle", 10, 10, 10, 10, lockFlags));
        Start(objects, "lock");
        lock = PuzzleAs<CLockMinigame>();
        ASSERT_NE(lock, nullptr);
    }
    // The y axis points down, so 10 more than the middle is a press below it. Back presses exactly
    // on the middle line, the boundary that still counts as back. Both return whether the press
    // was consumed, which is false while the lock is in play even though the wheel turns.
    bool Forward(int wheel) { return Down(WheelX(wheel), kMiddleY + 10); }
    bool Back(int wheel) { return Down(WheelX(wheel), kMiddleY); }
    // Long enough for one scroll to end. A press made sooner on the same wheel would be dropped,
    // so a helper or test that counts turns settles after each one.
    void Settle() { Run(400); }
    // Each wheel turned the shorter way to its digit of the combination.
    void EnterCombination()
    {
        for (int w = 1; w <= 4; ++w) {
            const int target = CLockMinigame::kCombination[static_cast<std::size_t>(w - 1)];
            // This relies on every wheel starting at 0. A target of 7 takes 10 - 7 = 3 turns back
            // (9, 8, 7), a target of 5 takes five forward, and 0 takes none.
            for (int i = 0; i < (target <= 5 ? target : 10 - target); ++i) {
                target <= 5 ? Forward(w) : Back(w);
                Settle();
            }
            ASSERT_EQ(lock->GetWheel(w).GetDigit(), target);
        }
    }

    CLockMinigame* lock = nullptr;
};

TEST_F(LockTest, PressesBelowTheMiddleTurnForwardAndAtOrAboveBack)
{
    StartLock();
    for (int w = 1; w <= 4; ++w) {
        SCOPED_TRACE(w);
        EXPECT_EQ(lock->GetWheel(w).GetDigit(), 0);
        EXPECT_FALSE(lock->GetWheel(w).IsScrolling());
    }
    struct Case {
        const char* why;
        bool forward;
        int expected;
    };
    // The cases form a chain on wheel 1, each starting from the digit the one before left: 0, 9,
    // 0, 1, 0. Reordering them breaks the expected digits.
    const Case cases[] = {{"back from 0 gives 9", false, 9},
                          {"forward from 9 gives 0", true, 0},
                          {"forward from 0 gives 1", true, 1},
                          {"back from 1 gives 0", false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_FALSE(c.forward ? Forward(1) : Back(1));
        Settle();
        EXPECT_EQ(lock->GetWheel(1).GetDigit(), c.expected);
    }
    // One sound for each of the four turns; the miss below comes after this count.
    EXPECT_EQ(CountStarted(CLockWheel::kSound), 4);
    // Off the wheels nothing turns.
    EXPECT_FALSE(Down(5, 5));
    EXPECT_FALSE(lock->GetWheel(1).IsScrolling());
}

TEST_F(LockTest, APressDuringTheScrollIsIgnoredWhileAnotherWheelTurns)
{
    StartLock();
    Forward(2);
    // Half of what Settle waits, so the second press on wheel 2 lands in the middle of its scroll.
    Run(200);
    Forward(2);
    Forward(3);
    // Wheel 2's first press and wheel 3's press make two sounds. The ignored press is not kept for
    // later either, or wheel 2 would end on 2 instead of 1.
    EXPECT_EQ(CountStarted(CLockWheel::kSound), 2);
    Settle();
    EXPECT_EQ(lock->GetWheel(2).GetDigit(), 1);
    EXPECT_EQ(lock->GetWheel(3).GetDigit(), 1);
}

TEST_F(LockTest, TenForwardTurnsGiveTheSameStripPosition)
{
    StartLock();
    const vx::misc::FloatVector start = lock->GetWheel(4).GetPosition();
    for (int i = 0; i < 10; ++i) {
        Forward(4);
        Settle();
    }
    EXPECT_EQ(lock->GetWheel(4).GetDigit(), 0);
    EXPECT_EQ(lock->GetWheel(4).GetPosition().X, start.X);
    // The scroll moves Y in floats, so a full round of ten turns may leave a rounding error there,
    // but must not add up to a visible drift. X has to stay exactly the same.
    EXPECT_NEAR(lock->GetWheel(4).GetPosition().Y, start.Y, 1e-3f);
}

TEST_F(LockTest, EachWheelDrawsItsStripsSixTimesInsideTheClip)
{
    StartLock();
    const auto quads = DrawPuzzle();
    // The back, 4 wheels of six strips, the castle and the shadow.
    ASSERT_EQ(quads.size(), 3u + 24u);
    // Quads come in drawn coordinates, so the 1200 by 900 scene rectangle is mapped the same way
    // before comparing, with one unit of slack for rounding.
    const vx::misc::FloatMatrix scene = SceneTransform();
    const vx::misc::FloatVector clipA = game::TransformPoint({0.0f, 0.0f}, scene);
    const vx::misc::FloatVector clipB = game::TransformPoint({1200.0f, 900.0f}, scene);
    for (const auto& q : quads) {
        EXPECT_GE(q.left, clipA.X - 1.0f);
        EXPECT_GE(q.top, clipA.Y - 1.0f);
        EXPECT_LE(q.right, clipB.X + 1.0f);
        EXPECT_LE(q.bottom, clipB.Y + 1.0f);
    }
    // Wheel 1's six strips at their top edges, in order, half a strip left
    // of the wheel.
    const vx::misc::FloatVector at = lock->GetWheel(1).GetPosition();
    const float y = at.Y - kStrip1H / 2, h1 = kStrip1H, h2 = kStrip2H;
    // With y taken as 0 the tops are -100, -140, 0, -40, 60 and 100. Strips of equal height would
    // stack end to end from three heights above y to three below.
    const float tops[] = {y - h1 - h2, y - 2 * h1 - h2, y, y - h1, y + h2, y + h1 + h2};
    const float heights[] = {h1, h2, h1, h2, h2, h1};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const auto over = QuadsOver(quads, scene, at.X - kStripW / 2, tops[i], kStripW, heights[i]);
        ASSERT_EQ(over.size(), 1u);
    }
    const auto first = QuadsOver(quads, scene, at.X - kStripW / 2, tops[0], kStripW, h1);
    const auto second = QuadsOver(quads, scene, at.X - kStripW / 2, tops[1], kStripW, h2);
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    // Position and size alone would not show that two different pictures alternate, so the
    // textures are compared too.
    EXPECT_NE(first[0].texture, second[0].texture);
}

TEST_F(LockTest, TheCombinationWaitsWhileTheLockAreaIsHeldShut)
{
    StartLock(CLockMinigame::kLockedFlag);
    EnterCombination();
    Run(500);
    EXPECT_FALSE(lock->IsSolved());
    EXPECT_FALSE(Minigames().IsFinishEffectRunning());
    window->GetLevel()->FindObjectByPath(CLockMinigame::kLockAreaPath)->ClearFlags(CLockMinigame::kLockedFlag);
    // A single frame with no new press is enough: the digits are tested again as frames run, not
    // only when a wheel turns.
    Frame();
    EXPECT_TRUE(lock->IsSolved());
    EXPECT_TRUE(Minigames().IsFinishEffectRunning());
    EXPECT_EQ(env.CountLog("lock: solved"), 1);
    // Every press is swallowed now and turns nothing.
    EXPECT_TRUE(Forward(1));
    EXPECT_FALSE(lock->GetWheel(1).IsScrolling());
}

TEST_F(LockTest, SolvedByPlayTheCloseupClosesAfterTheFinishEffect)
{
    StartLock();
    EnterCombination();
    Frame();
    ASSERT_TRUE(Minigames().IsFinishEffectRunning());
    // The close-up must still be there after 3800 and gone by 5000 in total, which brackets the
    // length of the finish effect without fixing it exactly.
    Run(3800, 100);
    EXPECT_NE(View(), nullptr);
    Run(1200, 50);
    EXPECT_TRUE(BlockCompleted());
    EXPECT_EQ(View(), nullptr);
}

TEST_F(LockTest, TheSkipStaysInTheCloseup)
{
    StartLock();
    Minigames().Skip();
    // The same 5000 in total that closes the close-up after a played solution; here the block
    // completes but the view stays.
    Run(5000, 100);
    EXPECT_TRUE(BlockCompleted());
    EXPECT_NE(View(), nullptr);
}

// Another game's lock area is the "lock_area" of whichever scene has one.
TEST_F(LockTest, TheLockAreaOfAnyScene)
{
    StartLock(CLockMinigame::kLockedFlag, Pictures() + Wheels(), "my_suitcase");
    EnterCombination();
    Run(500);
    EXPECT_FALSE(lock->IsSolved()) << "held shut";
    window->GetLevel()->FindObjectByPath("my_suitcase/lock_area")->ClearFlags(CLockMinigame::kLockedFlag);
    Frame();
    EXPECT_TRUE(lock->IsSolved());
}

// The log line names what the author's level lacks, no scene of the demo.
TEST_F(LockTest, AMissingLockAreaCountsAsOpenWithOneLogLine)
{
    // A negative flag value adds no scene at all, so no object named "lock_area" exists.
    StartLock(-1);
    EXPECT_EQ(env.CountLog("lock: no scene of the level has an object 'lock_area' (flag 64 on it holds the lock in '"),
              1);
    // The scene name StartLock uses by default must not turn up in the log of a level that lacks
    // it.
    EXPECT_EQ(env.CountLog("06_Chemodan"), 0);
    EnterCombination();
    Frame();
    EXPECT_TRUE(lock->IsSolved());
}

TEST_F(LockTest, MissingPicturesAndAreasAreLoggedAndDrawNothing)
{
    // Only wheel 1 has its area; the other six objects are left out and each must be logged once.
    StartLock(0, Area("1", 150, 390, 100, 120));
    for (const char* name : {"back", "2", "3", "4", "castle", "shadow"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(env.CountLog(std::string("lock: no object '") + name + "'"), 1);
    }
    // Only strips draw: no picture stands in for the missing ones.
    for (const auto& q : DrawPuzzle()) {
        // Mapping two points and subtracting cancels the scene's offset and leaves one strip's
        // drawn width. The back, castle and shadow are 1200, 200 and 300 wide against a strip's
        // 80, so any of them would exceed it.
        const vx::misc::FloatVector a = game::TransformPoint({0.0f, 0.0f}, SceneTransform());
        const vx::misc::FloatVector b = game::TransformPoint({static_cast<float>(kStripW), 0.0f}, SceneTransform());
        EXPECT_LE(q.right - q.left, b.X - a.X + 1.0f);
    }
    EXPECT_FALSE(Forward(2));
    // The wheel that does have an area keeps working without the others.
    Forward(1);
    Settle();
    EXPECT_EQ(lock->GetWheel(1).GetDigit(), 1);
}

} // namespace
