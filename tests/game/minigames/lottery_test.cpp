// The coloured button rows on the real close-up, registry and minigame
// manager.
#include "game/minigames/LotteryMinigame.h"
#include "scene/GroupObject.h"
#include "scene/Scene.h"
#include "tests/support/PuzzleFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using game::CLotteryMinigame;
using game::puzzletest::Area;
using game::puzzletest::Image;

const char* const kColours[] = {"Green", "Blue", "Red", "Yellow"};
// The wanted lamp of each row, 1 to 5, as the puzzle names them.
constexpr int kWanted[] = {3, 1, 5, 2};

// Row r's button i (1 to 5) at (100 + 120 i, 100 + 150 r), its lamp below it.
int ButtonX(int i) { return 100 + 120 * i; }
int RowY(int row) { return 100 + 150 * row; }
std::string Lamp(int row, int i) { return std::string("light") + kColours[row] + std::to_string(i); }

// Lamps start hidden unless listed in lit (10 row + i, e.g. 2 for row 0's
// second lamp); each row has the given number of buttons and lamps.
std::string Rows(const std::vector<int>& lit = {}, int buttons = 5)
{
    std::string out;
    for (int row = 0; row < 4; ++row) {
        const std::string colour = kColours[row];
        out += "<group id=\"Button" + colour + "\" guid=\"gb" + colour + "\">";
        for (int i = 1; i <= buttons; ++i)
            out += Area("button" + colour + std::to_string(i), ButtonX(i) - 40, RowY(row) - 40, 80, 80);
        out += "</group><group id=\"buttonLight" + colour + "\" guid=\"gl" + colour + "\">";
        for (int i = 1; i <= buttons; ++i) {
            const bool on = std::find(lit.begin(), lit.end(), 10 * row + i) != lit.end();
            out += Image(Lamp(row, i), "lamp", ButtonX(i), RowY(row) + 60, 20, 20, on ? 0 : 2);
        }
        out += "</group>";
    }
    return out;
}

class LotteryTest : public game::puzzletest::PuzzleTest {
public:
    void StartRows(const std::vector<int>& lit = {}, int buttons = 5)
    {
        AddPicture("lamp", 20, 20);
        AddSound(CLotteryMinigame::kClickSound);
        Start(Rows(lit, buttons), CLotteryMinigame::kTypeName);
        lottery = PuzzleAs<CLotteryMinigame>();
        ASSERT_NE(lottery, nullptr);
    }
    bool Press(int row, int i) { return Down(ButtonX(i), RowY(row)); }
    // Lamps are children of their row's group, not objects of the scene.
    bool Shown(int row, int i)
    {
        const std::string group = std::string("buttonLight") + kColours[row];
        const ka::CSceneObject* lamp = Scene().GetGroup(group.c_str())->FindChild(ka::KeyString(Lamp(row, i).c_str()));
        return lamp && !lamp->HasFlag(ka::kObjectHidden);
    }
    int ShownInRow(int row)
    {
        int n = 0;
        for (int i = 1; i <= 5; ++i) n += Shown(row, i) ? 1 : 0;
        return n;
    }

    CLotteryMinigame* lottery = nullptr;
};

TEST_F(LotteryTest, TheWantedLampsAreTheRowsOwn)
{
    for (int row = 0; row < 4; ++row) EXPECT_EQ(CLotteryMinigame::kWantedLamps[row], Lamp(row, kWanted[row]));
}

TEST_F(LotteryTest, PressesLightOneLampPerRow)
{
    StartRows();
    ASSERT_EQ(lottery->GetRowCount(), 4u);
    // Each step: the press (row, button), then the lit lamp of every row
    // afterwards (0 none).
    struct Step {
        int row, button;
        int lit[4];
    };
    const Step steps[] = {
        {0, 2, {2, 0, 0, 0}}, {1, 4, {2, 4, 0, 0}}, {0, 5, {5, 4, 0, 0}}, // the row's previous lamp goes out
        {0, 5, {5, 4, 0, 0}},                                             // the same button keeps its lamp
        {3, 1, {5, 4, 0, 1}},
    };
    int clicks = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(std::to_string(step.row) + "/" + std::to_string(step.button));
        EXPECT_TRUE(Press(step.row, step.button)) << "a press on a button is consumed";
        EXPECT_EQ(CountStarted(CLotteryMinigame::kClickSound), ++clicks) << "each press starts the click anew";
        for (int row = 0; row < 4; ++row) {
            SCOPED_TRACE(row);
            EXPECT_EQ(ShownInRow(row), step.lit[row] ? 1 : 0);
            EXPECT_EQ(lottery->GetRow(row).GetLitName(), step.lit[row] ? Lamp(row, step.lit[row]) : "");
            if (step.lit[row]) {
                EXPECT_TRUE(Shown(row, step.lit[row]));
            }
        }
    }
    // A miss is not consumed and plays nothing.
    EXPECT_FALSE(Down(20, 20));
    EXPECT_EQ(CountStarted(CLotteryMinigame::kClickSound), clicks);
    EXPECT_TRUE(Move(20, 20));
    EXPECT_FALSE(lottery->IsPatternMatched());
}

TEST_F(LotteryTest, AnUnlitRowMatchesNothingAndThePatternSolvesOnce)
{
    StartRows();
    for (int row = 0; row < 3; ++row) ASSERT_TRUE(Press(row, kWanted[row]));
    EXPECT_FALSE(lottery->IsPatternMatched()) << "the yellow row has no lamp";
    ASSERT_TRUE(Press(3, kWanted[3]));
    EXPECT_TRUE(lottery->IsPatternMatched());
    EXPECT_TRUE(Minigames().IsFinishEffectRunning());
    EXPECT_EQ(env.CountLog("lottery: solved"), 1);
    Run(4200, 100);
    EXPECT_TRUE(BlockCompleted());
    EXPECT_EQ(Puzzle(), nullptr);
}

TEST_F(LotteryTest, AReloadKeepsOneLitLampPerRowAndItCountsAsTheRowsLamp)
{
    // Row 0 comes back with lamps 1 and 3 lit, row 2 with 2, 3 and 5, rows 1
    // and 3 with their wanted lamp.
    StartRows({1, 3, 11, 22, 23, 25, 32});
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(ShownInRow(row), 1);
    }
    EXPECT_EQ(lottery->GetRow(0).GetLitName(), Lamp(0, 1));
    EXPECT_EQ(lottery->GetRow(2).GetLitName(), Lamp(2, 2));
    // The next press in row 0 leaves one lamp lit there.
    ASSERT_TRUE(Press(0, 3));
    EXPECT_EQ(ShownInRow(0), 1);
    EXPECT_FALSE(Minigames().IsFinishEffectRunning());
    // Rows 1 and 3 count with the lamps the scene brought back.
    ASSERT_TRUE(Press(2, 5));
    EXPECT_EQ(ShownInRow(2), 1);
    EXPECT_TRUE(Minigames().IsFinishEffectRunning());
}

TEST_F(LotteryTest, AMissTestsThePattern)
{
    // Every wanted lamp lit by the scene already: only a press tests it.
    StartRows({3, 11, 25, 32});
    EXPECT_FALSE(Minigames().IsFinishEffectRunning());
    EXPECT_FALSE(Down(20, 20));
    EXPECT_TRUE(Minigames().IsFinishEffectRunning());
}

TEST_F(LotteryTest, ShortGroupsAreUsedAsTheyAreWithALogLinePerRow)
{
    StartRows({}, 3);
    EXPECT_EQ(env.CountLog("lottery: 'ButtonGreen' and 'buttonLightGreen' give 3 buttons of 5"), 1);
    EXPECT_EQ(env.CountLog("give 3 buttons of 5"), 4);
    EXPECT_EQ(lottery->GetRow(0).GetButtonCount(), 3u);
    EXPECT_TRUE(Press(0, 3));
    EXPECT_FALSE(Press(0, 4));
}

TEST_F(LotteryTest, MissingGroupsAreReportedAndThePuzzlePlaysOn)
{
    AddSound(CLotteryMinigame::kClickSound);
    Start(Image("x", "spark", 10, 10, 4, 4), CLotteryMinigame::kTypeName);
    ASSERT_NE(PuzzleAs<CLotteryMinigame>(), nullptr);
    EXPECT_FALSE(MessageBoxes().empty());
    EXPECT_FALSE(Down(ButtonX(1), RowY(0)));
    PuzzleAs<CLotteryMinigame>()->Solve();
    EXPECT_TRUE(Minigames().IsFinishEffectRunning());
}

} // namespace
