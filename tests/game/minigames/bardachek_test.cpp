// The code wheel lock on the real close-up, registry and minigame manager.
#include "game/minigames/BardachekMinigame.h"
#include "game/play/hud/HintButton.h"
#include "game/play/hud/Hud.h"
#include "scene/ImageObject.h"
#include "tests/support/PuzzleFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using game::CBardachekMinigame;
using game::puzzletest::Area;
using game::puzzletest::Image;

// Wheel w stands at x = 200 w: its digits at y 450, its up arrow above,
// its down arrow below.
constexpr int kDigitY = 450, kUpY = 330, kDownY = 570;
int WheelX(int wheel) { return 200 * wheel; }

std::string DigitImages(const std::string& leaveOut = "")
{
    std::string out;
    for (int w = 1; w <= 4; ++w)
        for (int d = 0; d <= 9; ++d) {
            const std::string name = std::to_string(d) + "_" + std::to_string(w);
            if (name == leaveOut) continue;
            // The scene shows only the nines.
            out += Image(name, "digit_" + std::to_string(w), WheelX(w), kDigitY, 80, 120, d == 9 ? 0 : 2);
        }
    return out;
}

std::string Arrows()
{
    std::string out;
    for (int w = 1; w <= 4; ++w) {
        out += Area(std::to_string(w) + "up", WheelX(w) - 40, kUpY - 30, 80, 60);
        out += Area(std::to_string(w) + "down", WheelX(w) - 40, kDownY - 30, 80, 60);
    }
    return out;
}

class BardachekTest : public game::puzzletest::PuzzleTest {
public:
    void StartLock(const std::string& extra = "", const std::string& leaveOut = "")
    {
        for (int w = 1; w <= 4; ++w) AddPicture("digit_" + std::to_string(w), 80 + w, 120);
        AddSound(CBardachekMinigame::kMoveSound);
        Start(DigitImages(leaveOut) + Arrows() + extra, "bardachek");
        lock = PuzzleAs<CBardachekMinigame>();
        ASSERT_NE(lock, nullptr);
    }
    bool Turn(int wheel, int step) { return Down(WheelX(wheel), step > 0 ? kUpY : kDownY); }
    void Press(int wheel, int step, int times)
    {
        for (int i = 0; i < times; ++i) ASSERT_TRUE(Turn(wheel, step));
    }
    // From 9 9 9 9 to the code, by the shorter way round on each wheel.
    void EnterCode()
    {
        int code = CBardachekMinigame::kTargetCode;
        for (int w = 4; w >= 1; --w, code /= 10) {
            const int up = (code % 10 + 1) % 10; // presses up from 9
            if (up <= 5)
                Press(w, 1, up);
            else
                Press(w, -1, 10 - up);
        }
        ASSERT_EQ(lock->GetCode(), CBardachekMinigame::kTargetCode);
    }
    float Alpha(const std::string& name) { return Object(name.c_str()).GetAlpha(); }

    CBardachekMinigame* lock = nullptr;
};

TEST_F(BardachekTest, WheelsStartOnNineAndWrapBothWays)
{
    StartLock();
    EXPECT_EQ(lock->GetCode(), 9999);
    EXPECT_EQ(lock->GetArrowCount(), 8u);
    struct Case {
        const char* why;
        int wheel, step, expected;
    };
    const Case cases[] = {
        {"up from 9 gives 0", 1, 1, 0},       {"down from 0 gives 9", 1, -1, 9}, {"down from 9 gives 8", 2, -1, 8},
        {"up again from 8 gives 9", 2, 1, 9}, {"up from 9 on wheel 4", 4, 1, 0}, {"up from 0 gives 1", 4, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_TRUE(Turn(c.wheel, c.step));
        EXPECT_EQ(lock->GetWheel(c.wheel).GetDigit(), c.expected);
    }
    EXPECT_EQ(CountStarted(CBardachekMinigame::kMoveSound), 6);
    EXPECT_EQ(lock->GetCode(), 9991);
}

TEST_F(BardachekTest, TheCrossFadeRunsFromEachPress)
{
    StartLock();
    ASSERT_TRUE(Turn(1, 1));
    Frame(100);
    Frame(50);
    EXPECT_NEAR(Alpha("9_1"), 0.5f, 1e-3f);
    EXPECT_NEAR(Alpha("0_1"), 0.5f, 1e-3f);

    // 0.1 s into the next fade a press starts it again from 0.
    ASSERT_TRUE(Turn(2, -1));
    Frame(100);
    ASSERT_TRUE(Turn(2, -1));
    EXPECT_EQ(lock->GetWheel(2).GetFadeElapsed(), 0.0f);
    EXPECT_EQ(lock->GetWheel(2).GetPreviousDigit(), 8);
    Frame(100);
    Frame(50);
    EXPECT_NEAR(Alpha("8_2"), 0.5f, 1e-3f);
    EXPECT_NEAR(Alpha("7_2"), 0.5f, 1e-3f);

    // While it runs both digits draw; once over only the current one.
    EXPECT_EQ(DrawPuzzle().size(), 4u + 1u);
    Run(200);
    EXPECT_EQ(DrawPuzzle().size(), 4u);
}

TEST_F(BardachekTest, PressesOutsideTheArrowsAreNotConsumedMovesAlwaysAre)
{
    StartLock();
    EXPECT_FALSE(Down(WheelX(1), kDigitY));
    EXPECT_FALSE(Down(5, 5));
    EXPECT_EQ(lock->GetCode(), 9999);
    EXPECT_EQ(CountStarted(CBardachekMinigame::kMoveSound), 0);
    EXPECT_TRUE(Move(5, 5));
    EXPECT_TRUE(Move(WheelX(3), kUpY));
}

TEST_F(BardachekTest, TheCodeSolvesInTheFrameAfterButNotWithinTheFirstThreeTenths)
{
    // Straight after creation: presses do not wait for the fade-in.
    waitForFadeIn = false;
    StartLock();
    ASSERT_LT(lock->GetElapsed(), 0.2f);
    EnterCode();
    EXPECT_FALSE(Minigames().IsFinishEffectRunning());
    float before = lock->GetElapsed();
    for (int waited = 0; !Minigames().IsFinishEffectRunning() && waited < 1000; waited += 16) {
        before = lock->GetElapsed();
        Frame(16);
    }
    ASSERT_TRUE(Minigames().IsFinishEffectRunning());
    EXPECT_LE(before, CBardachekMinigame::kSolveDelaySeconds);
    EXPECT_GT(lock->GetElapsed(), CBardachekMinigame::kSolveDelaySeconds);
    for (int w = 1; w <= 4; ++w) {
        SCOPED_TRACE(w);
        EXPECT_EQ(Alpha("9_" + std::to_string(w)), 0.0f);
    }
    // The finish effect's 4 s, then the block completes and the lock goes.
    Run(4200, 100);
    EXPECT_TRUE(BlockCompleted());
    EXPECT_EQ(Puzzle(), nullptr);
}

TEST_F(BardachekTest, ReachingTheCodeLaterSolvesInTheNextFrame)
{
    StartLock();
    Run(500);
    EnterCode();
    EXPECT_FALSE(Minigames().IsFinishEffectRunning());
    Frame(16);
    EXPECT_TRUE(Minigames().IsFinishEffectRunning());
    EXPECT_EQ(CountStarted("mini_completed"), 1);
}

TEST_F(BardachekTest, MalformedDigitNamesAreLeftOutAndAMissingDigitDrawsNothing)
{
    // Too short, wheel 0, wheel 5, a letter for the wheel, a digit past 9.
    const std::string bad = Image("3", "digit_1", 10, 10, 8, 8) + Image("3_0", "digit_1", 10, 10, 8, 8) +
                            Image("3_5", "digit_1", 10, 10, 8, 8) + Image("3_x", "digit_1", 10, 10, 8, 8) +
                            Image("12_1", "digit_1", 10, 10, 8, 8) + Area("up", 0, 0, 5, 5) + Area("7down", 0, 0, 5, 5);
    StartLock(bad, "5_2");
    for (const char* name : {"'3'", "'3_0'", "'3_5'", "'3_x'", "'12_1'", "'up'", "'7down'"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(env.CountLog(std::string("bardachek: ") + name + " left out"), 1);
    }
    EXPECT_EQ(lock->GetArrowCount(), 8u);
    // Nothing took the place of the real digits.
    EXPECT_EQ(lock->GetWheel(1).GetImage(3), &Object("3_1"));

    // Wheel 2 turns down to 5, which it has no image for: its 6 fades out
    // and nothing comes in.
    Press(2, -1, 4);
    EXPECT_EQ(lock->GetWheel(2).GetImage(5), nullptr);
    EXPECT_EQ(DrawPuzzle().size(), 3u + 1u);
    Run(400);
    EXPECT_EQ(DrawPuzzle().size(), 3u);
}

TEST_F(BardachekTest, TheSkipCountsAsDisabledUnderAnySceneName)
{
    // Its Solve does nothing: a skip would spend its recharge for nothing, so
    // the HUD offers the hint button instead, whatever the close-up is called.
    StartLock();
    game::CHintButton& skip = window->GetHud().GetSkipButton();
    skip.SetEnabledForMinigame(true, Scene().GetName().CStr());
    EXPECT_FALSE(skip.IsEnabled());
    EXPECT_TRUE(window->GetHud().GetHintButton().IsEnabled());
}

} // namespace
