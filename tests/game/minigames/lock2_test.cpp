// The padlock and wire on the real close-up, registry and minigame manager.
#include "game/minigames/Lock2Minigame.h"
#include "scene/AreaObject.h"
#include "scene/ImageObject.h"
#include "tests/support/PuzzleFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using game::CLock2Minigame;
using game::puzzletest::Area;
using game::puzzletest::Image;

// Works a padlock by pressing two levers and reads back the tongue, the wire, the shackle and the
// sounds. A flip that matches the fixed order turns the wire and pushes the tongue one step; a
// wrong one unwinds what was done and starts the order again. After the last step's move the
// shackle rises, and only then does the finish effect run. Presses are ignored while the wire
// moves, so a case has to run the frames of one move before it flips again.
constexpr int kTongueX = 600, kTongueY = 500, kShackleY = 300;
constexpr int kLeftX = 300, kRightX = 900, kLeverY = 700;
// On 50 ms frames the last frame of each quarter-second move falls on its
// end, so a move reaches its last key.
constexpr int kStepMs = 50;

// Images are placed by their centre and areas by their corner, hence the 50 px taken off to lay
// each 100 px area over its lever. The wire's middle lies outside "center", so turning about it
// moves the wire as well as rotating it.
std::string Padlock()
{
    return Image("tongue", "tongue", kTongueX, kTongueY, 60, 20) + Image("WireOne", "wire", 600, 450, 100, 20) +
           Area("center", 620, 440, 20, 20) + Image("left", "lever", kLeftX, kLeverY, 100, 100) +
           Image("right", "lever", kRightX, kLeverY, 100, 100) +
           Area("area_left", kLeftX - 50, kLeverY - 50, 100, 100) +
           Area("area_right", kRightX - 50, kLeverY - 50, 100, 100) +
           Image("shackle", "shackle", 600, kShackleY, 200, 200);
}

class Lock2Test : public game::puzzletest::PuzzleTest {
public:
    void StartPadlock(const std::string& objects = Padlock())
    {
        for (const char* picture : {"tongue", "wire", "lever", "shackle"}) AddPicture(picture, 20, 20);
        AddSound(CLock2Minigame::kStepSound);
        AddSound(CLock2Minigame::kWrongSound);
        Start(objects, "lock2");
        lock = PuzzleAs<CLock2Minigame>();
        ASSERT_NE(lock, nullptr);
    }
    // The press is expected to return false whether the flip is right, wrong or ignored, so cases
    // tell these apart by the step count and the sounds.
    void Flip(CLock2Minigame::Lever lever)
    {
        EXPECT_FALSE(Down(lever == CLock2Minigame::Left ? kLeftX : kRightX, kLeverY));
        Up(lever == CLock2Minigame::Left ? kLeftX : kRightX, kLeverY);
    }
    // A flip, then the frames until its move is over.
    void FlipAndWait(CLock2Minigame::Lever lever)
    {
        Flip(lever);
        // The limit of 3000 ms keeps a move that never ends from hanging the test; the assertion
        // after the loop reports it instead.
        for (int waited = 0; lock->GetWire()->IsAnimating() && waited < 3000; waited += kStepMs) Frame(kStepMs);
        ASSERT_FALSE(lock->GetWire()->IsAnimating());
    }
    // The lever that is not the given one; applied to an entry of kFlipOrder it gives the wrong
    // flip for that step.
    static CLock2Minigame::Lever Wrong(CLock2Minigame::Lever lever)
    {
        return lever == CLock2Minigame::Left ? CLock2Minigame::Right : CLock2Minigame::Left;
    }
    float TongueX() { return Object("tongue").GetPosition().X; }
    float WireAngle() { return Object("WireOne").GetAngle(); }

    CLock2Minigame* lock = nullptr;
};

TEST_F(Lock2Test, SixRightFlipsPushTheTongueAndOpenTheLockAfterTheLastHalfTurn)
{
    StartPadlock();
    for (int step = 0; step < CLock2Minigame::kSteps; ++step) {
        SCOPED_TRACE(step);
        Flip(CLock2Minigame::kFlipOrder[static_cast<std::size_t>(step)]);
        // The step counts from the press on, before the wire has moved.
        EXPECT_EQ(lock->GetWire()->GetSteps(), step + 1);
        // The lock waits for the half turn to end.
        Frame(kStepMs);
        EXPECT_FALSE(lock->IsOpening());
        // The check stands ahead of each frame, so it covers the last half turn too: the lock may
        // open only in the frame that ends the move.
        for (int waited = 0; lock->GetWire()->IsAnimating() && waited < 1000; waited += kStepMs) {
            EXPECT_FALSE(lock->IsOpening());
            Frame(kStepMs);
        }
        // Each step pushes the tongue 9 px to the left, from 600 to 591 after the first and to 546
        // after the sixth.
        EXPECT_NEAR(TongueX(), static_cast<float>(kTongueX) - 9.0f * static_cast<float>(step + 1), 1e-3f);
    }
    EXPECT_TRUE(lock->IsOpening());
    EXPECT_EQ(CountStarted(CLock2Minigame::kStepSound), CLock2Minigame::kSteps);
    EXPECT_EQ(CountStarted(CLock2Minigame::kWrongSound), 0);
    // Open, presses are refused.
    Flip(CLock2Minigame::Left);
    EXPECT_EQ(CountStarted(CLock2Minigame::kWrongSound), 0);

    // The shackle rises 250 px over 2 s and stays raised.
    Run(1000, kStepMs);
    const float halfway = Object("shackle").GetPosition().Y;
    // A wide band, between 100 and 250, so the case does not depend on the exact curve of the
    // rise.
    EXPECT_LT(halfway, static_cast<float>(kShackleY) - 50.0f);
    EXPECT_GT(halfway, static_cast<float>(kShackleY) - 200.0f);
    EXPECT_FALSE(Minigames().IsFinishEffectRunning());
    // Brings the total to 2100 ms, just past the two seconds of the lift; the finish effect must
    // wait for its end.
    Run(1100, kStepMs);
    EXPECT_TRUE(Minigames().IsFinishEffectRunning());
    // The lift time goes back to -1 when no lift is running, which keeps the shackle still in the
    // later frames.
    EXPECT_EQ(lock->GetLiftTime(), -1.0f);
    EXPECT_NEAR(Object("shackle").GetPosition().Y, static_cast<float>(kShackleY) - 250.0f, 0.5f);
    const float raised = Object("shackle").GetPosition().Y;
    Run(1000, kStepMs);
    EXPECT_EQ(Object("shackle").GetPosition().Y, raised);
    EXPECT_EQ(env.CountLog("lock2: solved"), 1);
    // Completing the block removes the puzzle, so lock must not be used after this line.
    Run(3500, 100);
    EXPECT_TRUE(BlockCompleted());
    EXPECT_EQ(Puzzle(), nullptr);
}

TEST_F(Lock2Test, AWrongFlipAfterThreeUnwindsTheWireAndTheTongue)
{
    StartPadlock();
    // Each flip waits for its move, as the next one would be ignored otherwise.
    for (int step = 0; step < 3; ++step) FlipAndWait(CLock2Minigame::kFlipOrder[static_cast<std::size_t>(step)]);
    ASSERT_NEAR(TongueX(), static_cast<float>(kTongueX) - 27.0f, 1e-3f);
    ASSERT_NE(WireAngle(), 0.0f);

    Flip(Wrong(CLock2Minigame::kFlipOrder[3]));
    // The count drops to 0 at the press, while the wire and tongue still have their way back to
    // go.
    EXPECT_EQ(lock->GetWire()->GetSteps(), 0);
    EXPECT_EQ(CountStarted(CLock2Minigame::kWrongSound), 1);
    // Three quarter seconds, one for each step undone; on 10 ms frames the
    // last one within them comes close to the end.
    Run(700, 10);
    // At 700 ms the unwinding of three steps, 750 ms long, is still running; at 800 ms it is over.
    EXPECT_TRUE(lock->GetWire()->IsAnimating());
    Run(100, 10);
    EXPECT_FALSE(lock->GetWire()->IsAnimating());
    EXPECT_NEAR(TongueX(), static_cast<float>(kTongueX), 0.05f);
    EXPECT_NEAR(WireAngle(), 0.0f, 0.02f);
    // The wire is back where it was built, turned about the centre.
    EXPECT_NEAR(Object("WireOne").GetPosition().X, 600.0f, 0.5f);
    EXPECT_NEAR(Object("WireOne").GetPosition().Y, 450.0f, 0.5f);

    // The order starts again at its first flip.
    FlipAndWait(CLock2Minigame::kFlipOrder[0]);
    EXPECT_EQ(lock->GetWire()->GetSteps(), 1);
}

TEST_F(Lock2Test, AWrongLeftFlipAtTheStartSwingsHalfATurnAndBack)
{
    // The case is written for one particular order; if the first flip changed to left, this stops
    // it with a reason instead of misleading failures below.
    ASSERT_EQ(CLock2Minigame::kFlipOrder[0], CLock2Minigame::Right) << "the case needs a wrong left flip at step 0";
    StartPadlock();
    Flip(CLock2Minigame::Left);
    EXPECT_EQ(CountStarted(CLock2Minigame::kWrongSound), 1);
    // A quarter second for the half turn out, to an angle of about pi, and the same again for the
    // way back. The tongue stays put throughout, as there is no step to undo.
    Run(250, 10);
    EXPECT_NEAR(WireAngle(), 3.14159f, 0.02f);
    EXPECT_EQ(TongueX(), static_cast<float>(kTongueX));
    Run(250, 10);
    EXPECT_NEAR(WireAngle(), 0.0f, 0.02f);
    // One more frame to carry the move safely past its end at 500 ms.
    Frame(20);
    EXPECT_FALSE(lock->GetWire()->IsAnimating());
    EXPECT_EQ(lock->GetWire()->GetSteps(), 0);
    EXPECT_EQ(TongueX(), static_cast<float>(kTongueX));
}

TEST_F(Lock2Test, AnUnwindFromTheStartMovesNothing)
{
    // What a wrong right flip at step 0 does: only its sound plays.
    StartPadlock();
    // A second wire on the same scene objects, driven by hand without the puzzle. The casts rely
    // on Padlock making these names an image, an image and an area.
    game::CLock2Wire wire(&static_cast<ka::CImageObject&>(Object("tongue")),
                          &static_cast<ka::CImageObject&>(Object("WireOne")),
                          &static_cast<ka::CAreaObject&>(Object("center")));
    wire.Unwind();
    EXPECT_TRUE(wire.IsAnimating());
    // No time passes on a move of no length: position and angle must come out unchanged. The wire
    // counts as moving until an update with real time ends it.
    wire.Update(0.0f);
    EXPECT_EQ(TongueX(), static_cast<float>(kTongueX));
    EXPECT_EQ(WireAngle(), 0.0f);
    wire.Update(0.016f);
    EXPECT_FALSE(wire.IsAnimating());
    EXPECT_EQ(TongueX(), static_cast<float>(kTongueX));
}

TEST_F(Lock2Test, PressesWhileTheWireMovesAreIgnoredAndNotConsumed)
{
    StartPadlock();
    Flip(CLock2Minigame::kFlipOrder[0]);
    Frame(kStepMs);
    // Both levers are tried, so one of them is the right next flip; it must be ignored as well.
    for (CLock2Minigame::Lever lever : {CLock2Minigame::Left, CLock2Minigame::Right}) {
        SCOPED_TRACE(lever);
        Flip(lever);
        EXPECT_EQ(lock->GetWire()->GetSteps(), 1);
    }
    EXPECT_EQ(CountStarted(CLock2Minigame::kStepSound), 1);
    EXPECT_EQ(CountStarted(CLock2Minigame::kWrongSound), 0);
    // Presses off the levers do nothing either.
    Run(300, kStepMs);
    EXPECT_FALSE(Down(600, 100));
    EXPECT_EQ(lock->GetWire()->GetSteps(), 1);
}

TEST_F(Lock2Test, AHoveredLeversHighlightFadesInWithinAQuarterSecond)
{
    StartPadlock();
    EXPECT_EQ(Object("left").GetAlpha(), 0.0f);
    EXPECT_EQ(Object("right").GetAlpha(), 0.0f);
    EXPECT_TRUE(Move(kLeftX, kLeverY));
    Run(100, kStepMs);
    // Alpha changes by 4 a second: 0.4 after 100 ms, 1 after 250 ms, and it is held there.
    EXPECT_NEAR(Object("left").GetAlpha(), 0.4f, 1e-4f);
    Run(150, kStepMs);
    EXPECT_NEAR(Object("left").GetAlpha(), 1.0f, 1e-4f);
    Run(200, kStepMs);
    EXPECT_EQ(Object("left").GetAlpha(), 1.0f);
    EXPECT_EQ(Object("right").GetAlpha(), 0.0f);
    // Leaving fades it out as fast.
    EXPECT_TRUE(Move(kRightX, kLeverY));
    Run(250, kStepMs);
    EXPECT_NEAR(Object("left").GetAlpha(), 0.0f, 1e-4f);
    EXPECT_NEAR(Object("right").GetAlpha(), 1.0f, 1e-4f);
}

TEST_F(Lock2Test, TheSkipEndsThePuzzleWithoutOpeningTheLock)
{
    StartPadlock();
    Minigames().Skip();
    Frame(16);
    EXPECT_TRUE(Minigames().IsFinishEffectRunning());
    EXPECT_FALSE(lock->IsOpening());
    // As long as a full lift would take, so a shackle set moving by the skip would show here.
    Run(2000, 100);
    EXPECT_EQ(Object("shackle").GetPosition().Y, static_cast<float>(kShackleY));
    EXPECT_EQ(TongueX(), static_cast<float>(kTongueX));
    Run(2500, 100);
    EXPECT_TRUE(BlockCompleted());
}

TEST_F(Lock2Test, MissingObjectsGetTheLookupsMessagesAndPlaceholders)
{
    // Only the centre area is given; the levers, their areas, the tongue, the wire and the shackle
    // are all missing.
    StartPadlock(Area("center", 620, 440, 20, 20));
    EXPECT_GE(MessageBoxes().size(), 1u);
    // The placeholders take the flips; nothing breaks.
    EXPECT_FALSE(Down(kLeftX, kLeverY));
    Run(600, kStepMs);
    EXPECT_TRUE(Move(kLeftX, kLeverY));
    Run(300, kStepMs);
    EXPECT_NE(window->GetLevel(), nullptr);
}

} // namespace
