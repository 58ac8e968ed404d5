// The night-lights on the real close-up, registry and minigame manager, and
// the board's search on its own.
#include "game/minigames/Nochniki.h"
#include "game/minigames/NochnikiBoard.h"
#include "game/play/hud/BubbleHelp.h"
#include "game/play/hud/Hud.h"
#include "scene/ImageObject.h"
#include "tests/game/minigames/nochniki_scene.h"
#include "tests/support/PuzzleFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <string>

namespace {

using game::CNochniki;
using game::puzzletest::Image;
using game::puzzletest::NochnikiBoard;
using game::puzzletest::NochnikiBoardSpec;
namespace board = game::nochniki;

// The rest of these tests lean on this search: the scene's default lamps, ExpectedGlows and the
// solving test all start from NearestLitArrangement. The two arrangements show the same colours in
// every cell, so the lights cannot tell them apart. They differ only in which of two alike tiles
// sits where, and so in how many swaps lead to them.
TEST(NochnikiBoard, ExactlyTwoArrangementsLightEveryInnerSideAndTheNearerIsSevenSwapsAway)
{
    const std::vector<board::Arrangement> all = board::FindLitArrangements();
    ASSERT_EQ(all.size(), 2u);
    // They differ only by the two alike tiles 1 and 3.
    int differ = 0;
    for (int p = 0; p < board::kTiles; ++p) differ += all[0][p] != all[1][p];
    EXPECT_EQ(differ, 2);
    EXPECT_EQ(board::ColoursOf(all[0]), board::ColoursOf(all[1]));
    EXPECT_EQ(board::SwapsTo(board::NearestLitArrangement()).size(), 7u);
    for (const board::Arrangement& a : all) {
        const board::Colours c = board::ColoursOf(a);
        // Goes over every tile and side, so each inner side is compared twice, once from each of
        // its tiles. Sides on the rim have a negative Neighbour and are skipped, since they meet a
        // lamp instead of a tile.
        for (int t = 0; t < board::kTiles; ++t)
            for (int s = 0; s < board::kSides; ++s)
                if (const int n = board::Neighbour(t, s); n >= 0) {
                    EXPECT_EQ(c[t][s], c[n][board::Opposite(s)]);
                }
    }
}

// Lamps 0 to 3 go down the left edge, 4 to 7 along the bottom, 8 to 11 up the right edge and 12 to
// 15 back along the top. A corner tile therefore faces two lamps: tile 12, at the bottom left, has
// lamp 3 on its left and lamp 4 below.
TEST(NochnikiBoard, LampsRunAroundTheBoardAgainstTheClock)
{
    struct Case {
        int tile, side, lamp;
    };
    // Both ends of each edge are listed, which fixes the direction of the numbering as well as its
    // start. The last two rows are sides between tiles, where the answer must be -1.
    const Case cases[] = {{0, board::kLeft, 0},   {12, board::kLeft, 3},  {12, board::kDown, 4}, {15, board::kDown, 7},
                          {15, board::kRight, 8}, {3, board::kRight, 11}, {3, board::kUp, 12},   {0, board::kUp, 15},
                          {5, board::kUp, -1},    {0, board::kRight, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tile * 10 + c.side);
        EXPECT_EQ(board::FacingLamp(c.tile, c.side), c.lamp);
    }
}

class NochnikiTest : public game::puzzletest::PuzzleTest {
public:
    // Gate flags -1: no gate scene.
    void StartBoard(int gateFlags = 0, const NochnikiBoardSpec& spec = {})
    {
        // Pictures, sounds and the gate's scene are registered before Start, which loads the board
        // that refers to them.
        AddPicture("circle", 100, 100);
        AddPicture("side", 10, 10);
        AddPicture("glow", 10, 10);
        AddPicture("lamp", 10, 10);
        AddSound(CNochniki::kPickSound);
        AddSound(CNochniki::kPutSound);
        // Zero gives a gate that is open from the start, 64 one that is still closed, and a
        // negative value leaves out the whole gate scene.
        if (gateFlags >= 0)
            AddScene(CNochniki::kGateScene, Image(CNochniki::kGateObject, "lamp", 5, 5, 4, 4, gateFlags));
        Start(NochnikiBoard(spec), CNochniki::kTypeName);
        puzzle = PuzzleAs<CNochniki>();
        // A failed ASSERT leaves only this helper, not the test that called it, and puzzle then
        // stays null.
        ASSERT_NE(puzzle, nullptr);
        // One frame passes here, so an open gate has already been noticed when a test takes over.
        Frame();
    }
    // Gives the centre of cell t on the screen, with four cells to a row. Tile 6 is in column 2,
    // row 1: 2 * 487 / 4 = 243 and 1 * 243 / 2 = 121, so the centre is (543, 321). Multiplying
    // before dividing matters: three steps of 487 / 4 rounded first would give 363, not 365.
    static vx::misc::IntVector Cell(int t)
    {
        return {game::puzzletest::kNochnikiCircleX + (t % 4 * 487) / 4,
                game::puzzletest::kNochnikiCircleY + (t / 4 * 243) / 2};
    }
    // The pointer moves first, so a carried tile is already over the cell when the button goes
    // down. No time is run here, so the caller has to wait out the press lock before the next
    // press that should count.
    void Press(int t)
    {
        const vx::misc::IntVector c = Cell(t);
        Move(c.X, c.Y);
        Down(c.X, c.Y);
        Up(c.X, c.Y);
    }
    // Picks p up, puts it down on q and waits out the light-up and the lock.
    void SwapTiles(int p, int q)
    {
        Press(p);
        // 320 ms is longer than both the 0.3 s press lock and the 0.2 s light-up. With a shorter
        // wait the second press would be ignored and the tile would stay in the hand.
        Run(320);
        Press(q);
        Run(320);
    }
    std::array<int, 4> Shown(int t) const
    {
        std::array<int, 4> out{};
        for (int s = 0; s < 4; ++s) out[s] = puzzle->ShownColour(t, s);
        return out;
    }
    // Counts the colour images of one side that have no flag set at all. A resting tile has
    // exactly one on each side, a carried tile none.
    int ShownCount(int t, int s) const
    {
        int n = 0;
        for (const ka::CImageObject* image : puzzle->GetTile(t).Colours[s]) n += image->GetFlags() == 0;
        return n;
    }
    // Glows the board's colours call for: two for every matched side.
    std::size_t ExpectedGlows() const
    {
        // The expected number is worked out from the colours on show, not from the puzzle's own
        // lists, so the two can be compared. The lamps are taken from the scene's default, so the
        // result holds only for a spec that leaves them alone.
        const auto lamps = board::LampColours(board::NearestLitArrangement());
        std::size_t glows = 0;
        for (int t = 0; t < board::kTiles; ++t)
            for (int s = 0; s < board::kSides; ++s) {
                const int c = puzzle->ShownColour(t, s), lamp = board::FacingLamp(t, s), n = board::Neighbour(t, s);
                // A rim side has a lamp and no neighbour, an inner side the reverse, so at most
                // one of these two checks adds to the sum for a side. The side between tiles 5 and
                // 6 is counted at 5's right and passed over at 6's left.
                if (lamp >= 0 && lamps[lamp] == c) glows += 2;
                // Each inner side counted from its left or upper tile.
                if ((s == board::kRight || s == board::kDown) && n >= 0 &&
                    puzzle->ShownColour(n, board::Opposite(s)) == c)
                    glows += 2;
            }
        return glows;
    }
    // The first tile with a lit side in the start layout, and that side's own glow.
    // Once the lights are up, a lit tile taken into the hand: its number
    // (-1 without one), its glow and the colours it showed.
    int CarryLitTile(ka::CImageObject*& glow, std::array<int, 4>& shown)
    {
        StartBoard();
        // Outlasts the 0.5 s intro, so the glow has settled before the tile is picked up.
        Run(600);
        const int t = LitTile(glow);
        if (t < 0) return t;
        // The colours have to be read before the press, because a tile in the hand shows none.
        shown = Shown(t);
        Press(t);
        return t;
    }
    int LitTile(ka::CImageObject*& glow) const
    {
        // Searches the steady list for a glow that belongs to a tile and stops at the lowest tile
        // number. When none is found the caller's glow pointer is left as it was, so the result
        // must be checked before glow is used.
        for (int t = 0; t < board::kTiles; ++t)
            for (const auto& side : puzzle->GetTile(t).Glows)
                for (ka::CImageObject* g : side)
                    if (Holds(puzzle->GetSteady(), g)) {
                        glow = g;
                        return t;
                    }
        return -1;
    }
    static bool Holds(const CNochniki::Images& list, const ka::CImageObject* image)
    {
        return std::count(list.begin(), list.end(), image) > 0;
    }
    // A set drops repeats, so equal sizes mean that no image was listed twice.
    static bool Unique(const CNochniki::Images& list)
    {
        return std::set<const ka::CImageObject*>(list.begin(), list.end()).size() == list.size();
    }

    // Set by StartBoard. After a finished block Puzzle() returns null while this copy keeps its
    // old value, so a test that runs that far asks Puzzle().
    CNochniki* puzzle = nullptr;
};

TEST_F(NochnikiTest, InitLaysTheTilesOutInTheirCellsWithOneColourASideFromTheStartTable)
{
    StartBoard();
    ASSERT_TRUE(puzzle->IsBuilt());
    // Written out instead of taken from Cell, so that a mistake in the helper's formula would
    // show. The last column and row differ by rounding: 3 * 487 / 4 is 365, 3 * 243 / 2 is 364.
    const int xs[4] = {0, 121, 243, 365}, ys[4] = {0, 121, 243, 364};
    for (int t = 0; t < board::kTiles; ++t) {
        SCOPED_TRACE(t);
        const CNochniki::Tile& tile = puzzle->GetTile(t);
        EXPECT_EQ(tile.Offset.X, xs[t % 4]);
        EXPECT_EQ(tile.Offset.Y, ys[t / 4]);
        EXPECT_EQ(tile.Circle->GetPosition().X, 300.0f + static_cast<float>(xs[t % 4]));
        // The scene is authored on the top-left cell, where the upper images are at 200 - 40 =
        // 160. Each tile's images must have moved down by that tile's own offset.
        EXPECT_EQ(tile.Glows[board::kUp][0]->GetPosition().Y, 160.0f + static_cast<float>(ys[t / 4]));
        for (int s = 0; s < board::kSides; ++s) EXPECT_EQ(ShownCount(t, s), 1);
        EXPECT_EQ(Shown(t), board::kStartColours[t]);
    }
    for (int n = 0; n < board::kTiles; ++n) EXPECT_TRUE(puzzle->GetLamp(n).Image->HasFlag(ka::kObjectHidden));
}

TEST_F(NochnikiTest, EveryMatchedSideLightsTwoGlowsOnce)
{
    StartBoard();
    // Matched sides are in the steady list from the start, even though the intro is still raising
    // their alpha.
    EXPECT_EQ(puzzle->GetSteady().size(), ExpectedGlows());
    EXPECT_TRUE(Unique(puzzle->GetSteady()));
    // Tiles 6 and 7 exchanged: 7's colours then meet 5's on the shared side.
    SwapTiles(7, 6);
    // A tile number names a cell: the swap exchanges the colours, so cell 6 now shows what cell 7
    // began with.
    EXPECT_EQ(Shown(6), board::kStartColours[7]);
    EXPECT_EQ(Shown(7), board::kStartColours[6]);
    EXPECT_TRUE(puzzle->GetLightingUp().empty());
    EXPECT_EQ(puzzle->GetSteady().size(), ExpectedGlows());
    EXPECT_TRUE(Unique(puzzle->GetSteady())) << "a side shared by both swapped tiles lights once";
    // The first swap of the solution lights its shared sides the same way.
    Press(0);
    Run(320);
    Press(14);
    // Checked straight after the press, while the new lights are still rising; once the light-up
    // ends they are looked for in the steady list.
    EXPECT_TRUE(Unique(puzzle->GetLightingUp()));
    Run(320);
    EXPECT_EQ(puzzle->GetSteady().size(), ExpectedGlows());
}

TEST_F(NochnikiTest, TheSearchsSevenSwapsSolveTheBoardExactlyWhenAllEightyGlowsAreSteady)
{
    StartBoard();
    Run(600);
    const auto swaps = board::SwapsTo(board::NearestLitArrangement());
    // The swaps are played in the order the search returns them, two presses for each, with the
    // board required to be unsolved before every swap.
    for (std::size_t i = 0; i < swaps.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(puzzle->IsSolved());
        // The board has 24 inner sides and 16 facing lamps. At two glows each these 40 matches
        // make 80, so anything less is an unfinished board.
        EXPECT_LT(puzzle->GetSteady().size(), CNochniki::kAllGlows);
        Press(swaps[i].first);
        Run(320);
        Press(swaps[i].second);
        if (i + 1 == swaps.size()) {
            // 160 ms falls inside the 0.2 s light-up: the colours already match everywhere, but
            // the last glows are not steady yet.
            Run(160);
            EXPECT_FALSE(puzzle->IsSolved()) << "not before the last light-up is over";
        }
        Run(320);
    }
    EXPECT_TRUE(Minigames().IsFinishEffectRunning());
    EXPECT_EQ(env.CountLog("nochniki: solved"), 1);
    // Lets the finish effect play out; only then is the block completed and the puzzle gone.
    Run(4200, 100);
    EXPECT_TRUE(BlockCompleted());
    EXPECT_EQ(Puzzle(), nullptr);
}

TEST_F(NochnikiTest, PressesWithinTheLockAreIgnoredAndAPressOnNoTileRecountsAndLocks)
{
    StartBoard();
    Run(600);
    // This point is right of and below the last cell, whose centre is (665, 564), so the press
    // hits no tile yet still starts the lock.
    Move(1100, 800);
    Down(1100, 800);
    EXPECT_TRUE(puzzle->IsPressLocked());
    EXPECT_EQ(puzzle->GetPicked(), CNochniki::kNone);
    Run(288);
    Press(5);
    EXPECT_EQ(puzzle->GetPicked(), CNochniki::kNone) << "0.29 s after the last accepted press";
    // Brings the wait to 304 ms since the first press. It is enough only because the ignored press
    // at 288 ms did not start the lock again.
    Run(16);
    Press(5);
    EXPECT_EQ(puzzle->GetPicked(), 5);
    EXPECT_EQ(CountStarted(CNochniki::kPickSound), 1);
    Run(160);
    Press(9);
    EXPECT_EQ(puzzle->GetPicked(), 5) << "within 0.3 s of the pick-up";
    EXPECT_EQ(CountStarted(CNochniki::kPutSound), 0);
}

TEST_F(NochnikiTest, ATilePutDownOnItselfGetsItsColoursBackAndItsLightsReturn)
{
    ka::CImageObject* glow = nullptr;
    std::array<int, 4> before{};
    const int t = CarryLitTile(glow, before);
    ASSERT_GE(t, 0);
    ASSERT_EQ(puzzle->GetPicked(), t);
    for (int s = 0; s < 4; ++s) EXPECT_EQ(ShownCount(t, s), 0) << "a carried tile shows no colour";
    // The glow's way through the lists is followed here: from steady to going out on the pick-up,
    // then to lighting up on the put-down, and back to steady when that is over.
    EXPECT_FALSE(Holds(puzzle->GetSteady(), glow));
    EXPECT_TRUE(Holds(puzzle->GetGoingOut(), glow));
    // Carried over the board, then back to its own cell.
    Move(700, 800);
    // The circle is centred on the pointer and the side images keep their distance from it, so the
    // left one is at 700 - 40 = 660.
    EXPECT_EQ(puzzle->GetTile(t).Circle->GetPosition().X, 700.0f);
    EXPECT_EQ(puzzle->GetTile(t).Colours[board::kLeft][0]->GetPosition().X, 660.0f);
    Run(320);
    Press(t);
    EXPECT_EQ(puzzle->GetPicked(), CNochniki::kNone);
    EXPECT_EQ(Shown(t), before);
    for (int s = 0; s < 4; ++s) EXPECT_EQ(ShownCount(t, s), 1);
    EXPECT_EQ(vx::misc::IntVector(puzzle->GetTile(t).Circle->GetPosition()), Cell(t));
    EXPECT_TRUE(Holds(puzzle->GetLightingUp(), glow));
    Run(320);
    EXPECT_TRUE(Holds(puzzle->GetSteady(), glow));
    EXPECT_EQ(puzzle->GetSteady().size(), ExpectedGlows());
}

TEST_F(NochnikiTest, ASkipWhileATileIsCarriedPutsItHomeWithItsColours)
{
    ka::CImageObject* glow = nullptr;
    std::array<int, 4> before{};
    const int t = CarryLitTile(glow, before);
    ASSERT_GE(t, 0);
    Move(700, 800);
    ASSERT_EQ(puzzle->GetPicked(), t);
    // Solve has to put the tile down itself. If it did not, the tile would stay at the pointer
    // with all its colours hidden.
    puzzle->Solve();
    EXPECT_TRUE(puzzle->IsSolved());
    EXPECT_EQ(puzzle->GetPicked(), CNochniki::kNone);
    EXPECT_EQ(Shown(t), before);
    for (int s = 0; s < 4; ++s) EXPECT_EQ(ShownCount(t, s), 1);
    EXPECT_EQ(vx::misc::IntVector(puzzle->GetTile(t).Circle->GetPosition()), Cell(t));
}

TEST_F(NochnikiTest, TheHoverHighlightStaysOnTheLastTileAfterThePointerLeavesTheBoard)
{
    StartBoard();
    Run(600);
    const vx::misc::IntVector c = Cell(6);
    Move(c.X, c.Y);
    Move(1150, 850);
    EXPECT_EQ(puzzle->GetHovered(), 6);
    const auto quads = DrawPuzzle();
    // The rectangle is the 100 by 100 circle around the centre of tile 6, hence the 50 taken off
    // both coordinates. The single quad found there is the highlight.
    const auto over =
        QuadsOver(quads, SceneTransform(), static_cast<float>(c.X - 50), static_cast<float>(c.Y - 50), 100, 100);
    ASSERT_EQ(over.size(), 1u);
    EXPECT_TRUE(over[0].IsAdditive());
    EXPECT_EQ(over[0].Alpha(), 150u);
}

TEST_F(NochnikiTest, UntilTheGateLosesFlag64NothingIsDrawnAndPressesDoNothing)
{
    StartBoard(64);
    Run(600);
    EXPECT_FALSE(puzzle->IsActive());
    EXPECT_TRUE(DrawPuzzle().empty());
    Press(3);
    EXPECT_EQ(puzzle->GetPicked(), CNochniki::kNone);
    EXPECT_NE(std::u16string(window->GetHud().GetBubble().GetText()).find(u"507"), std::u16string::npos)
        << "the press says what the board waits for";
    // The flag is cleared on the running scene, so the board has to notice it on a later frame
    // without being started again.
    window->GetLevel()->FindObjectByPath("16_Mart_Level_1/nochniki_area")->ClearFlags(64);
    Frame();
    EXPECT_TRUE(puzzle->IsActive());
    EXPECT_FALSE(DrawPuzzle().empty());
    Press(3);
    EXPECT_EQ(puzzle->GetPicked(), 3);
}

TEST_F(NochnikiTest, LightsRiseFadeAndIntroOnTheirCurvesAtTintAlpha150AndSolveStopsThem)
{
    // The intro starts once the gate opens.
    StartBoard(64);
    window->GetLevel()->FindObjectByPath("16_Mart_Level_1/nochniki_area")->ClearFlags(64);
    Frame();
    ka::CImageObject* glow = nullptr;
    const int t = LitTile(glow);
    ASSERT_GE(t, 0);
    // The 150 belongs to the tint and stays the same, while the curves work on the separate alpha,
    // which is 0 on the intro's first frame.
    EXPECT_EQ(glow->GetColor().A, 150);
    EXPECT_EQ(glow->GetAlpha(), 0.0f);
    Run(480);
    EXPECT_GT(glow->GetAlpha(), 0.9f);
    Run(32);
    const float settled = glow->GetAlpha();
    Run(32);
    EXPECT_EQ(glow->GetAlpha(), settled) << "the intro is over after 0.5 s";
    // Carrying the tile puts its glow out: gone from every list at 0.2 s.
    Press(t);
    // About half of the 0.2 s fade. The next 112 ms bring it to 208 ms, just past the end, where
    // the alpha is set back to -1 and does not rest at 0.
    Run(96);
    EXPECT_GT(glow->GetAlpha(), 0.0f);
    EXPECT_LT(glow->GetAlpha(), 1.0f);
    Run(112);
    EXPECT_TRUE(puzzle->GetGoingOut().empty());
    EXPECT_EQ(glow->GetAlpha(), -1.0f);
    // Makes 320 ms since the pick-up, so the press lock is over and the next press puts the tile
    // down.
    Run(112);
    Press(t);
    Frame();
    EXPECT_LT(glow->GetAlpha(), 0.3f) << "rising from 0";
    EXPECT_LT(puzzle->GetTile(t).Circle->GetAlpha(), 0.3f) << "the tile rises with its lights";
    // With the frame before it this makes 192 ms of the 0.2 s, so the lights are still rising; one
    // more frame takes them past the end.
    Run(176);
    EXPECT_FALSE(puzzle->GetLightingUp().empty());
    Frame();
    EXPECT_TRUE(puzzle->GetLightingUp().empty()) << "the light-up takes 0.2 s";
    for (const auto& q : DrawPuzzle()) {
        if (q.IsAdditive()) {
            EXPECT_EQ(q.Alpha(), 150u);
        }
    }
    puzzle->Solve();
    EXPECT_TRUE(puzzle->IsSolved());
    EXPECT_TRUE(DrawPuzzle().empty());
    EXPECT_EQ(Shown(t), board::kStartColours[t]);
}

TEST_F(NochnikiTest, ALampWithoutAColourNeverMatchesWithOneLogLine)
{
    NochnikiBoardSpec spec;
    spec.lampWithoutColour = 0;
    StartBoard(0, spec);
    EXPECT_EQ(env.CountLog("nochniki: the lamp 'light_1' has no colour suffix, it never lights"), 1);
    // The colour must be one that no side can show, because lamps are matched by comparing
    // colours.
    EXPECT_EQ(puzzle->GetLamp(0).Colour, board::kNoColour);
    ka::CImageObject* lamp0 = puzzle->GetLamp(0).Image;
    EXPECT_FALSE(std::count(puzzle->GetSteady().begin(), puzzle->GetSteady().end(), lamp0));
}

// One way to break the board and what should be reported. The three numbers count tiles from zero
// and -1 leaves nothing out, so 9 removes the circle of 'gr10'. The message flag tells whether a
// message box is expected besides the log.
struct IncompleteBoard {
    const char* name;
    int withoutGroup, withoutCircle, withoutGlow;
    const char* log;
    bool message;
};

// WithParamInterface only adds GetParam, so the parameterised tests keep all the helpers of
// NochnikiTest.
class NochnikiIncompleteTest : public NochnikiTest, public ::testing::WithParamInterface<IncompleteBoard> {};

// Each case's name becomes part of its test's name, so it must be unique and made of letters and
// digits only.
INSTANTIATE_TEST_SUITE_P(
    Boards, NochnikiIncompleteTest,
    ::testing::Values(IncompleteBoard{"NoGroup", 4, -1, -1, "nochniki: the board is incomplete, it stays inactive",
                                      true},
                      IncompleteBoard{"NoCircle", -1, 9, -1, "nochniki: the group 'gr10' lacks its circle", false},
                      IncompleteBoard{"AGlowShort", -1, -1, 15, "nochniki: the group 'gr16' lacks its circle", false}),
    [](const ::testing::TestParamInfo<IncompleteBoard>& info) { return std::string(info.param.name); });

TEST_P(NochnikiIncompleteTest, TheBoardIsReportedStaysInactiveAndTheSkipStillSolvesIt)
{
    NochnikiBoardSpec spec;
    spec.withoutGroup = GetParam().withoutGroup;
    spec.withoutCircle = GetParam().withoutCircle;
    spec.withoutGlow = GetParam().withoutGlow;
    StartBoard(0, spec);
    EXPECT_FALSE(puzzle->IsBuilt());
    EXPECT_EQ(env.CountLog(GetParam().log), 1);
    // The count matches part of a line: in the NoGroup case this shorter text and the longer one
    // above find the same line.
    EXPECT_EQ(env.CountLog("nochniki: the board is incomplete"), 1);
    // A missing group has the typed lookup's message.
    EXPECT_EQ(MessageBoxes().size(), GetParam().message ? 1u : 0u);
    Run(100);
    EXPECT_FALSE(puzzle->IsActive());
    Press(0);
    EXPECT_EQ(puzzle->GetPicked(), CNochniki::kNone);
    EXPECT_TRUE(DrawPuzzle().empty());
    // Skipping must not depend on a built board, or an incomplete scene would leave the player
    // stuck.
    puzzle->Solve();
    EXPECT_TRUE(Minigames().IsFinishEffectRunning());
}

TEST_F(NochnikiTest, AMissingGateKeepsTheBoardInactiveWithOneLogLine)
{
    StartBoard(-1);
    // Many frames pass without a gate, and the single log line shows that the report is not
    // repeated on each of them.
    Run(200);
    EXPECT_FALSE(puzzle->IsActive());
    EXPECT_EQ(env.CountLog("nochniki: no gate '16_Mart_Level_1/nochniki_area', the board stays inactive"), 1);
    puzzle->Solve();
    EXPECT_TRUE(Minigames().IsFinishEffectRunning());
}

} // namespace
