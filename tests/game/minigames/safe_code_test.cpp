// The safe's keypad on the real close-up, registry, HUD and minigame manager.
#include "game/minigames/SafeCodeMinigame.h"
#include "game/play/hud/HintButton.h"
#include "game/play/hud/Hud.h"
#include "scene/ImageObject.h"
#include "tests/support/PuzzleFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using game::CSafeCodeMinigame;
using game::puzzletest::Area;
using game::puzzletest::Image;

// Digit d at x = 100 + 100 d on the top row, clear and backspace below.
constexpr int kKeyY = 200, kLowY = 400, kClearX = 100, kBackX = 300;
// Digit 0 sits at x = 100 and digit 9 at x = 1000. The areas are 80 wide at a spacing of 100, so
// neighbouring keys leave a gap of 20 and a press can hit just one of them.
int KeyX(int digit) { return 100 + 100 * digit; }

// Builds the scene text of one key from up to three objects that share a prefix. leaveOut is a
// full object name such as "3light"; the empty default matches no name and leaves the key whole.
std::string Key(const std::string& prefix, int x, int y, const std::string& leaveOut)
{
    std::string out;
    // An area is given by its corner, so taking 40 off both coordinates centres the square on the
    // point that the press helpers use.
    if (prefix + "area" != leaveOut) out += Area(prefix + "area", x - 40, y - 40, 80, 80);
    // The scene shows the lit images and hides the normal ones: Init turns
    // that round for the digits.
    if (prefix + "light" != leaveOut) out += Image(prefix + "light", "lit", x, y, 80, 80, 0);
    if (prefix + "norm" != leaveOut) out += Image(prefix + "norm", "norm", x, y, 80, 80, 2);
    return out;
}

// leaveOut is handed to all twelve keys, but since names start with the key's own prefix it can
// drop one object of one key at most.
std::string Keypad(const std::string& leaveOut = "")
{
    std::string out;
    for (int d = 0; d <= 9; ++d) out += Key(std::to_string(d), KeyX(d), kKeyY, leaveOut);
    return out + Key("R", kClearX, kLowY, leaveOut) + Key("B", kBackX, kLowY, leaveOut);
}

// The gate's object, shut while it has flag 64.
std::string GateScene(int flags) { return Image(CSafeCodeMinigame::kGateObject, "norm", 10, 10, 8, 8, flags); }

class SafeCodeTest : public game::puzzletest::PuzzleTest {
public:
    // Puts the pictures, the click sound and the gate's scene in place before Start opens the
    // puzzle. With withGate false the gate's scene is not added at all, which differs from a gate
    // whose flags are 0.
    void StartSafe(int gateFlags = 0, const std::string& leaveOut = "", bool withGate = true)
    {
        AddPicture("lit", 80, 80);
        AddPicture("norm", 80, 80);
        AddSound(CSafeCodeMinigame::kClickSound);
        if (withGate) AddScene(CSafeCodeMinigame::kGateScene, GateScene(gateFlags));
        Start(Keypad(leaveOut), CSafeCodeMinigame::kTypeName);
        safe = PuzzleAs<CSafeCodeMinigame>();
        // A failed ASSERT leaves just this helper, not the calling test, so a test would go on
        // with a null pointer.
        ASSERT_NE(safe, nullptr);
    }
    bool Digit(int d) { return Down(KeyX(d), kKeyY); }
    bool Clear() { return Down(kClearX, kLowY); }
    bool Backspace() { return Down(kBackX, kLowY); }
    // Four digits, leading zeros included.
    void Type(int code)
    {
        // Dividing by 1000, 100, 10 and 1 takes the digits from the left: 1234 gives 1, then 12 %
        // 10 = 2, 123 % 10 = 3 and 1234 % 10 = 4. A code below 1000 gives 0 first, so four keys
        // are pressed whatever the value.
        for (int div = 1000; div >= 1; div /= 10) ASSERT_TRUE(Digit(code / div % 10));
    }
    // Flag 2 hides an object, so a key counts as lit when its light picture lacks the flag. The
    // normal picture is not looked at.
    bool Lit(int d) { return !Object((std::to_string(d) + "light").c_str()).HasFlag(2); }
    game::CBubbleHelp& Bubble() { return window->GetHud().GetBubble(); }
    std::u16string BubbleText() { return std::u16string(Bubble().GetText()); }
    void OpenGate()
    {
        window->GetLevel()->FindScene(CSafeCodeMinigame::kGateScene)->FindObject("code_area")->ClearFlags(64);
    }

    // Set by StartSafe. Once the block has completed Puzzle() is null, so tests must not use this
    // pointer after that.
    CSafeCodeMinigame* safe = nullptr;
};

constexpr int kWrongCode = 1234;
// Stops the build if the real code is ever changed to 1234, which would turn the wrong-code tests
// into solving ones.
static_assert(kWrongCode != CSafeCodeMinigame::kCode);

TEST_F(SafeCodeTest, InitShowsTheNormalKeysAndHidesTheLitOnes)
{
    StartSafe();
    EXPECT_EQ(safe->GetDigitKeyCount(), 10u);
    EXPECT_TRUE(safe->HasClearKey());
    EXPECT_TRUE(safe->HasBackspaceKey());
    for (int d = 0; d <= 9; ++d) {
        SCOPED_TRACE(d);
        EXPECT_FALSE(Lit(d));
        EXPECT_FALSE(Object((std::to_string(d) + "norm").c_str()).HasFlag(2));
    }
    // Clear and backspace keep their scene state.
    EXPECT_FALSE(Object("Rlight").HasFlag(2));
    // Flag 2 is still there from Key, which shows that the swap made for the digits was not
    // applied here.
    EXPECT_TRUE(Object("Bnorm").HasFlag(2));
    EXPECT_TRUE(MessageBoxes().empty());
}

TEST_F(SafeCodeTest, TheRightCodeWithItsLeadingZeroSolvesAndTheKeysStayLit)
{
    StartSafe();
    Type(CSafeCodeMinigame::kCode);
    EXPECT_EQ(safe->GetEnteredValue(), CSafeCodeMinigame::kCode);
    EXPECT_EQ(CountStarted(CSafeCodeMinigame::kClickSound), 4);
    // The pressed keys glow: white, alpha 64, added on.
    const auto quads = DrawPuzzle();
    // One quad for each of the four different keys pressed; the unpressed ones add nothing.
    ASSERT_EQ(quads.size(), 4u);
    for (const auto& q : quads) {
        EXPECT_TRUE(q.IsAdditive());
        EXPECT_EQ(q.Alpha(), 64u);
    }
    // The code is judged about half a second after the fourth digit: not yet at 480 ms, but done
    // by 528 ms.
    Run(480);
    EXPECT_FALSE(Minigames().IsFinishEffectRunning());
    Run(48);
    ASSERT_TRUE(Minigames().IsFinishEffectRunning());
    for (int d : {0, 7, 1, 8}) {
        SCOPED_TRACE(d);
        EXPECT_TRUE(Lit(d));
    }
    EXPECT_EQ(env.CountLog("safe: solved"), 1);
    Run(4200, 100);
    EXPECT_TRUE(BlockCompleted());
    EXPECT_EQ(Puzzle(), nullptr);
}

TEST_F(SafeCodeTest, BackspaceInTheWaitTakesTheFourthDigitAndNothingIsJudgedUntilAFourthAgain)
{
    StartSafe();
    Type(kWrongCode);
    Run(300);
    ASSERT_TRUE(Backspace());
    EXPECT_EQ(safe->GetDigitCount(), 3);
    // Backspace drops the last decimal digit, so 1234 becomes 123, and the key of that digit goes
    // dark again.
    EXPECT_EQ(safe->GetEnteredValue(), 123);
    EXPECT_FALSE(Lit(4));
    Run(1000);
    // Not judged: no remark, the three digits stay.
    EXPECT_FALSE(Bubble().HasText());
    EXPECT_EQ(safe->GetEnteredValue(), 123);
    // A fourth again restarts the wait from it.
    ASSERT_TRUE(Digit(5));
    // The new wait counts from the 5. Had the 300 ms from before the backspace been kept, the code
    // would have been judged by now and the digits cleared.
    Run(480);
    EXPECT_EQ(safe->GetDigitCount(), 4);
    Run(48);
    EXPECT_EQ(safe->GetDigitCount(), 0);
    EXPECT_NE(BubbleText().find(u"573"), std::u16string::npos);
}

// The HUD's aura: 0 none, so the puzzle's remarks show; 1 one is set.
class SafeAuraTest : public SafeCodeTest, public ::testing::WithParamInterface<int> {};

// Runs each SafeAuraTest case twice, so the silent and the speaking path go through the same
// presses.
INSTANTIATE_TEST_SUITE_P(Aura, SafeAuraTest, ::testing::Values(0, 1));

TEST_P(SafeAuraTest, AWrongCodeClearsTheKeypadAndSpeaksOnlyWithoutAnAura)
{
    const int aura = GetParam();
    StartSafe();
    window->GetHud().SetAura(aura);
    Type(kWrongCode);
    Run(600);
    EXPECT_EQ(safe->GetDigitCount(), 0);
    EXPECT_EQ(safe->GetEnteredValue(), 0);
    EXPECT_EQ(safe->GetPressedCount(), 0u);
    for (int d = 1; d <= 4; ++d) EXPECT_FALSE(Lit(d));
    // The aura decides over the remark alone; the digits, the value and the lit keys are cleared
    // in both runs.
    EXPECT_EQ(Bubble().HasText(), aura == 0);
    EXPECT_FALSE(Minigames().IsFinishEffectRunning());
}

TEST_F(SafeCodeTest, ClearBackspaceAndAFifthDigit)
{
    StartSafe();
    // Clear and backspace with nothing entered still click.
    EXPECT_TRUE(Clear());
    EXPECT_TRUE(Backspace());
    EXPECT_EQ(CountStarted(CSafeCodeMinigame::kClickSound), 2);
    Type(kWrongCode);
    // The fifth digit is not taken; clear and backspace still are.
    EXPECT_FALSE(Digit(9));
    EXPECT_FALSE(Lit(9));
    // The refused 9 must not reach the value, which would otherwise have become 12349.
    EXPECT_EQ(safe->GetEnteredValue(), kWrongCode);
    EXPECT_TRUE(Clear());
    EXPECT_EQ(safe->GetDigitCount(), 0);
    for (int d = 1; d <= 4; ++d) EXPECT_FALSE(Lit(d));
    // Moves are always taken, presses on no key are not.
    EXPECT_TRUE(Move(5, 5));
    // The nearest key area starts at x = 60, y = 160, so this point lies on no key.
    EXPECT_FALSE(Down(5, 5));
}

TEST_P(SafeAuraTest, WhileTheGateIsShutEveryPressSpeaksAndIsNotTaken)
{
    const int aura = GetParam();
    StartSafe(64);
    window->GetHud().SetAura(aura);
    EXPECT_FALSE(Digit(1));
    EXPECT_FALSE(Clear());
    EXPECT_FALSE(Lit(1));
    // A refused press makes no click, unlike clear and backspace on an open but empty keypad.
    EXPECT_EQ(CountStarted(CSafeCodeMinigame::kClickSound), 0);
    if (aura == 0) {
        EXPECT_NE(BubbleText().find(u"505"), std::u16string::npos);
    } else {
        EXPECT_FALSE(Bubble().HasText());
    }
    // Once a script clears the flag the keys answer.
    OpenGate();
    // The same puzzle answers right after the flag is cleared, so the gate has to be looked at
    // again after Init and not remembered as shut.
    EXPECT_TRUE(Digit(1));
    EXPECT_TRUE(Lit(1));
}

TEST_F(SafeCodeTest, AMissingGateCountsAsOpenWithOneLogLine)
{
    StartSafe(0, "", false);
    EXPECT_TRUE(Digit(1));
    EXPECT_TRUE(Digit(2));
    // Two presses were made, yet the missing gate is logged once.
    EXPECT_EQ(env.CountLog("safe: no gate '17_Apteka/code_area'"), 1);
}

TEST_F(SafeCodeTest, AKeyMissingAnObjectIsReportedAndNotMade)
{
    StartSafe(0, "3light");
    EXPECT_EQ(safe->GetDigitKeyCount(), 9u);
    ASSERT_FALSE(MessageBoxes().empty());
    EXPECT_NE(MessageBoxes()[0].text.find("3light"), std::string::npos);
    // The area of key 3 is still in the scene; without its light picture the whole key is dropped,
    // so the press finds nothing to take it.
    EXPECT_FALSE(Digit(3));
    EXPECT_TRUE(Digit(4));
}

TEST_F(SafeCodeTest, SolveDoesNothingAndTheHudOffersTheHintInItsCloseup)
{
    StartSafe();
    safe->Solve();
    Run(100);
    EXPECT_FALSE(Minigames().IsFinishEffectRunning());
    game::CHintButton& skip = window->GetHud().GetSkipButton();
    // Asking for the skip in this close-up leaves the skip button off and the hint button on,
    // which fits a puzzle whose Solve has no effect.
    skip.SetEnabledForMinigame(true, "17_Apteka_Code");
    EXPECT_FALSE(skip.IsEnabled());
    EXPECT_TRUE(window->GetHud().GetHintButton().IsEnabled());
}

} // namespace
