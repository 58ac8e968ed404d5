// The lift's figure panel on the real close-up, registry, HUD and minigame
// manager.
#include "game/minigames/Panel.h"
#include "game/play/hud/HintButton.h"
#include "game/play/hud/Hud.h"
#include "tests/support/PuzzleFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using game::CPanel;
using game::puzzletest::Area;
using game::puzzletest::Image;

// Button i at x = 100 + 100 i, y = 200; figure i drawn at y = 500.
const std::vector<std::string> kFigures = {"figure_moon", "figure_sun",  "figure_fish",
                                           "figure_key",  "figure_star", "figure_bird"};
// Scene rows shared by the layout, the presses and the drawing check, so a change here moves all
// three together.
constexpr int kButtonY = 200, kFigureY = 500;
// Gives 100 for button 0 and 600 for button 5.
int ButtonX(int i) { return 100 + 100 * i; }

// Builds the two groups as scene text, with the area and the figure of one index in the same
// column.
std::string Panel()
{
    std::string figures = "<group id=\"glowing_figures\" guid=\"gf\">",
                buttons = "<group id=\"area_colors\" guid=\"ga\">";
    for (std::size_t i = 0; i < kFigures.size(); ++i) {
        const int x = ButtonX(static_cast<int>(i));
        // Figures stay hidden: the puzzle draws the lit ones itself.
        figures += Image(kFigures[i], "glow", x, kFigureY, 60, 60, 2);
        // Area takes a corner and a size, so button 0 covers x 60 to 140 and button 1 starts at
        // 160. The 20 wide gap between them is where the miss test presses, at x 150.
        buttons += Area("b" + std::to_string(i), x - 40, kButtonY - 40, 80, 80);
    }
    return figures + "</group>" + buttons + "</group>";
}

// StartPanel has to run before Press or FiguresDrawn, as it builds the close-up they act on and
// sets panel.
class PanelTest : public game::puzzletest::PuzzleTest {
public:
    void StartPanel()
    {
        // The picture and the sound are in place before Start builds the scene that uses them.
        AddPicture("glow", 60, 60);
        AddSound(CPanel::kButtonSound);
        Start(Panel(), CPanel::kTypeName);
        panel = PuzzleAs<CPanel>();
        ASSERT_NE(panel, nullptr);
    }
    // Presses the middle of button i and passes on whether the press was consumed.
    bool Press(int i) { return Down(ButtonX(i), kButtonY); }
    int Clicks() { return CountStarted(CPanel::kButtonSound); }
    // The figures drawn by the puzzle this frame.
    std::size_t FiguresDrawn()
    {
        // An image is placed by its centre, so the box of figure 0 starts at 70, 470. The scene
        // transform brings these scene boxes to where the quads were drawn.
        const auto quads = DrawPuzzle();
        std::size_t n = 0;
        for (std::size_t i = 0; i < kFigures.size(); ++i)
            n += QuadsOver(quads, SceneTransform(), ButtonX(static_cast<int>(i)) - 30.0f, kFigureY - 30.0f, 60, 60)
                     .size();
        return n;
    }

    CPanel* panel = nullptr;
};

// Checks the test's own data against the class: the indices in the choices below mean something
// only if the wanted names are in kFigures.
TEST_F(PanelTest, TheWantedFiguresAreChildrenOfThePanel)
{
    for (const char* wanted : CPanel::kWantedFigures) {
        SCOPED_TRACE(wanted);
        EXPECT_NE(std::find(kFigures.begin(), kFigures.end(), wanted), kFigures.end());
    }
}

TEST_F(PanelTest, PressesLightFiguresOnceAndMissesDoNothing)
{
    StartPanel();
    EXPECT_EQ(panel->GetButtonCount(), kFigures.size());
    EXPECT_FALSE(Press(0)) << "a press is never consumed";
    EXPECT_EQ(panel->GetLitCount(), 1u);
    EXPECT_EQ(Clicks(), 1);
    // The lit figure's button again: the sound, nothing new.
    EXPECT_FALSE(Press(0));
    // Lit figures are counted, not presses, so a second press on button 0 leaves the count at 1.
    EXPECT_EQ(panel->GetLitCount(), 1u);
    EXPECT_EQ(Clicks(), 2);
    // Between two buttons: nothing, silent.
    EXPECT_FALSE(Down(ButtonX(0) + 50, kButtonY));
    EXPECT_EQ(panel->GetLitCount(), 1u);
    EXPECT_EQ(Clicks(), 2);
    // Button 1 is still unlit here, so a move that lit figures would raise the drawn count to 2.
    EXPECT_FALSE(Move(ButtonX(1), kButtonY));
    EXPECT_EQ(FiguresDrawn(), 1u);
}

// The four figures pressed, by index into kFigures, and whether they solve.
struct Choice {
    // Becomes part of the gtest name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    int figures[4];
    // Read only when the four figures differ, because the test returns early for a choice with
    // repeats.
    bool solves;
};

class PanelChoiceTest : public PanelTest, public ::testing::WithParamInterface<Choice> {};

// The wanted set is moon, fish, key and bird. OneWrong has the star in place of the bird, and
// NoneWanted presses sun, star, sun, sun, which lights just two figures.
INSTANTIATE_TEST_SUITE_P(Choices, PanelChoiceTest,
                         ::testing::Values(Choice{"Wanted", {0, 2, 3, 5}, true},
                                           Choice{"WantedInAnotherOrder", {5, 3, 0, 2}, true},
                                           Choice{"OneWrong", {0, 2, 3, 4}, false},
                                           Choice{"NoneWanted", {1, 4, 1, 1}, false}),
                         [](const ::testing::TestParamInfo<Choice>& info) { return std::string(info.param.name); });

TEST_P(PanelChoiceTest, FourFiguresAreJudgedHalfASecondLaterAndAllLightsGoOut)
{
    const Choice& choice = GetParam();
    StartPanel();
    for (int i : choice.figures) Press(i);
    if (panel->GetLitCount() < 4) {
        // A repeated figure: the panel waits for a fourth different one.
        EXPECT_FALSE(panel->IsJudging());
        // Twice the judging delay, so a judgement started by the count of presses would show up
        // here.
        Run(1000);
        EXPECT_EQ(panel->GetLitCount(), 2u);
        return;
    }
    ASSERT_TRUE(panel->IsJudging());
    EXPECT_EQ(FiguresDrawn(), 4u);
    // Presses while judging are ignored, also their sound.
    const int clicks = Clicks();
    // Figure 1 is unlit in the choices that get this far, so an accepted press would also change
    // the lit count checked below.
    Press(1);
    EXPECT_EQ(Clicks(), clicks);
    // 480 ms stays just short of the half second, and the 48 ms below bring it to 528, just past
    // it. The lights must hold until then.
    Run(480);
    EXPECT_EQ(panel->GetLitCount(), 4u);
    EXPECT_FALSE(Minigames().IsFinishEffectRunning());
    Run(48);
    EXPECT_EQ(panel->GetLitCount(), 0u);
    EXPECT_FALSE(panel->IsJudging());
    EXPECT_EQ(FiguresDrawn(), 0u);
    // The lights go out for right and wrong choices alike; only the finish effect tells them
    // apart.
    EXPECT_EQ(Minigames().IsFinishEffectRunning(), choice.solves);
    if (!choice.solves) {
        // The player tries again.
        EXPECT_FALSE(Press(0));
        EXPECT_EQ(panel->GetLitCount(), 1u);
        return;
    }
    EXPECT_EQ(env.CountLog("panel: solved"), 1);
    // Gives the finish effect time to end, since the block completes after it and not at the
    // judgement.
    Run(4200, 100);
    EXPECT_TRUE(BlockCompleted());
}

TEST_F(PanelTest, SolveLeavesItUnsolvedAndTheHudOffersTheHintInItsCloseup)
{
    StartPanel();
    panel->Solve();
    Run(100);
    EXPECT_FALSE(Minigames().IsFinishEffectRunning());
    game::CHintButton& skip = window->GetHud().GetSkipButton();
    // Asks for the skip as a close-up would, yet it must stay disabled, with the hint button
    // enabled in its place.
    skip.SetEnabledForMinigame(true, "28_Lift_Panel");
    EXPECT_FALSE(skip.IsEnabled());
    EXPECT_TRUE(window->GetHud().GetHintButton().IsEnabled());
}

TEST_F(PanelTest, MissingGroupsAreReportedAndNothingLights)
{
    AddSound(CPanel::kButtonSound);
    Start(Image("x", "spark", 10, 10, 4, 4), CPanel::kTypeName);
    ASSERT_NE(PuzzleAs<CPanel>(), nullptr);
    // A lower bound, with two groups missing, so a further message does not fail the test.
    EXPECT_GE(MessageBoxes().size(), 2u);
    EXPECT_FALSE(Down(ButtonX(0), kButtonY));
    EXPECT_EQ(PuzzleAs<CPanel>()->GetLitCount(), 0u);
}

} // namespace
