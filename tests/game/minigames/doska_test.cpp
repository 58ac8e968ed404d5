// The board of numbered papers on the real close-up, registry and manager.
#include "core/time/TimeSystem.h"
#include "game/minigames/DoskaMinigame.h"
#include "game/play/hud/HintButton.h"
#include "game/play/hud/Hud.h"
#include "game/play/minigame/MiniFinishEffect.h"
#include "tests/support/PuzzleFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using game::CDoskaMinigame;
using game::CDoskaPaper;
using game::TransformPoint;
using game::puzzletest::DrawnQuad;
using game::puzzletest::Image;

// One paper: its object name and the centre of its picture in the scene. ClickPaper presses at
// this same centre.
struct Spot {
    const char* name;
    int x, y;
};
// Two pairs and the board under them, whose name starts with no digit.
constexpr Spot kPapers[] = {{"1a", 200, 200}, {"2a", 500, 200}, {"1b", 200, 600}, {"2b", 500, 600}};
// The size spreads evenly around the centre, so 1a covers x 150 to 250 and y 160 to 240. A point
// such as (900, 800) therefore meets the board and no paper.
constexpr int kPaperW = 100, kPaperH = 80;

// Builds the four papers and the board as a scene, opens it as the puzzle and presses papers at
// their centres. StartBoard has to come first in a test, because Paper and QuadsAt go through the
// pointer it sets.
class DoskaTest : public game::puzzletest::PuzzleTest {
public:
    // doneFlagsOfOnes goes on both papers numbered 1, as a saved scene would bring them back. With
    // declare false neither the match sound nor the sparkle is registered. Everything is
    // registered before Start, which opens the puzzle.
    void StartBoard(int doneFlagsOfOnes = 0, bool declare = true)
    {
        AddPicture("paper", kPaperW, kPaperH);
        AddPicture("board", 1200, 900, 0xFF402010u);
        if (declare) {
            AddSound(CDoskaMinigame::kMatchSound);
            AddParticles(CDoskaMinigame::kSparkle);
        }
        std::string objects;
        for (const Spot& s : kPapers)
            objects += Image(s.name, "paper", s.x, s.y, kPaperW, kPaperH, s.name[0] == '1' ? doneFlagsOfOnes : 0);
        objects += Image("board", "board", 600, 450, 1200, 900);
        Start(objects, "doska");
        board = PuzzleAs<CDoskaMinigame>();
        ASSERT_NE(board, nullptr);
    }
    // Gives what the press returned, so false means the puzzle did not consume it. A name missing
    // from kPapers also gives false, without any press.
    bool ClickPaper(const char* name)
    {
        for (const Spot& s : kPapers)
            if (std::string(s.name) == name) return Down(s.x, s.y);
        return false;
    }
    // Looks a paper up by its object name. An unknown name falls back to the first paper, so the
    // name has to be spelled exactly as in kPapers.
    const CDoskaPaper& Paper(const char* name) const
    {
        for (std::size_t i = 0; i < board->GetPaperCount(); ++i)
            if (board->GetPaper(i).GetObject().GetName().CStr() == std::string(name)) return board->GetPaper(i);
        return board->GetPaper(0);
    }
    // The quads drawn over a paper's place, in order.
    std::vector<DrawnQuad> QuadsAt(const std::vector<DrawnQuad>& quads, const char* name)
    {
        // The object's position is its centre, while the search wants the top left corner, hence
        // the half sizes: 1a at (200, 200) is looked for from (150, 160).
        const vx::misc::FloatVector at = Paper(name).GetObject().GetPosition();
        return QuadsOver(quads, SceneTransform(), at.X - kPaperW / 2.0f, at.Y - kPaperH / 2.0f,
                         static_cast<float>(kPaperW), static_cast<float>(kPaperH));
    }

    CDoskaMinigame* board = nullptr;
};

TEST_F(DoskaTest, PapersAreTheNumberedObjectsHiddenInTheScene)
{
    StartBoard();
    ASSERT_EQ(board->GetPaperCount(), 4u);
    EXPECT_TRUE(Paper("1a").GetObject().HasFlag(ka::kObjectHidden));
    EXPECT_EQ(Paper("2b").GetNumber(), 2);
    EXPECT_FALSE(Object("board").HasFlag(ka::kObjectHidden));
}

// The fade ends between 320 and 336 ms after the match. At 320 ms the done flag is still missing
// and sparkles are alive; one more frame of 16 ms sets the flag on both papers and ends the
// removing state.
TEST_F(DoskaTest, AMatchingPairFadesOutWithSoundAndSparkleThenIsDone)
{
    StartBoard();
    EXPECT_TRUE(ClickPaper("1a"));
    EXPECT_EQ(board->GetSelected(), &Paper("1a"));
    EXPECT_TRUE(ClickPaper("1b"));
    EXPECT_EQ(board->GetSelected(), nullptr);
    EXPECT_EQ(CountStarted(CDoskaMinigame::kMatchSound), 1);
    for (const char* name : {"1a", "1b"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(Paper(name).IsRemoving());
        EXPECT_STREQ(Paper(name).GetParticles().GetName().CStr(), CDoskaMinigame::kSparkle);
    }
    Run(320);
    EXPECT_FALSE(Paper("1a").GetObject().HasFlag(ka::kObjectDone));
    EXPECT_GT(Paper("1a").GetParticles().GetParticleCount(), 0);
    Frame(16);
    for (const char* name : {"1a", "1b"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(Paper(name).GetObject().HasFlag(ka::kObjectDone));
        EXPECT_FALSE(Paper(name).IsRemoving());
    }
    EXPECT_FALSE(Paper("2a").GetObject().HasFlag(ka::kObjectDone));
}

// The cases run in order on one board, each starting from the selection the last one left. 1b
// matches nothing in the last step because the selected paper is then 2a; straight after 1a it
// would have made a pair.
TEST_F(DoskaTest, TheSelectionStaysOnItsPaperOrMovesToAnotherNumberSilently)
{
    StartBoard();
    struct Case {
        const char* why;
        const char* click;
        const char* selected;
    };
    const Case cases[] = {
        {"the first click selects", "1a", "1a"},
        {"the selected paper again keeps it", "1a", "1a"},
        {"another number takes the selection", "2a", "2a"},
        {"and back", "1b", "1b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_TRUE(ClickPaper(c.click));
        EXPECT_EQ(board->GetSelected(), &Paper(c.selected));
    }
    EXPECT_EQ(CountStarted(CDoskaMinigame::kMatchSound), 0);
    for (const Spot& s : kPapers) EXPECT_FALSE(Paper(s.name).IsRemoving()) << s.name;
}

// The match clears the hover even though the pointer still rests on 1a. From then on the pair
// ignores moves and presses, both during the fade and after it, when 400 ms have passed.
TEST_F(DoskaTest, FadingPapersAndTheBareBoardTakeNoPointer)
{
    StartBoard();
    EXPECT_FALSE(Move(900, 800));
    EXPECT_FALSE(Down(900, 800));
    EXPECT_TRUE(Move(200, 200));
    EXPECT_EQ(board->GetHovered(), &Paper("1a"));
    ClickPaper("1a");
    ClickPaper("1b");
    EXPECT_EQ(board->GetHovered(), nullptr);
    EXPECT_FALSE(ClickPaper("1a"));
    EXPECT_FALSE(Move(200, 600));
    EXPECT_EQ(board->GetSelected(), nullptr);
    Run(400);
    EXPECT_FALSE(ClickPaper("1b"));
    EXPECT_FALSE(Move(200, 200));
}

// The second pair is matched 100 ms after the first, so after the 320 ms run the first pair is
// gone while the second still has a frame to fade. That one unfinished pair holds the solution
// back.
TEST_F(DoskaTest, SolvedOnceInTheFrameAfterTheLastPairFaded)
{
    StartBoard();
    ClickPaper("1a");
    ClickPaper("1b");
    Run(100);
    ClickPaper("2b");
    ClickPaper("2a");
    Run(320);
    EXPECT_FALSE(board->IsSolved());
    EXPECT_FALSE(Minigames().IsFinishEffectRunning());
    Frame(16);
    EXPECT_TRUE(board->IsSolved());
    ASSERT_TRUE(Minigames().IsFinishEffectRunning());
    // The pointer is kept to show that later frames go on with the same effect: a restart would
    // give another object, a smaller elapsed time or a second finishing sound.
    const game::CMiniFinishEffect* effect = Minigames().GetFinishEffect();
    Run(1000, 100);
    EXPECT_EQ(Minigames().GetFinishEffect(), effect);
    EXPECT_GT(effect->GetElapsed(), 0.9f);
    EXPECT_EQ(CountStarted("mini_completed"), 1);
    Run(3500, 100);
    EXPECT_TRUE(BlockCompleted());
    EXPECT_EQ(Puzzle(), nullptr);
}

// Papers loaded with the done flag neither take a press nor draw, and they count as removed:
// matching the twos alone solves the board.
TEST_F(DoskaTest, AfterAReloadDonePapersStayGone)
{
    // The saved scene brought the ones back with their done flag.
    StartBoard(ka::kObjectDone);
    EXPECT_FALSE(ClickPaper("1a"));
    const std::vector<DrawnQuad> quads = DrawPuzzle();
    EXPECT_TRUE(QuadsAt(quads, "1a").empty());
    EXPECT_FALSE(QuadsAt(quads, "2a").empty());
    ClickPaper("2a");
    ClickPaper("2b");
    Run(400);
    EXPECT_TRUE(board->IsSolved());
}

// The selected paper gives 2 passes + 1 glow = 3 quads. The hovered one gives 2 passes of paper
// and highlight + 1 glow = 5, so index 1 is its first highlight. The sizes are asserted first
// because the indexing below relies on them.
TEST_F(DoskaTest, TheGlowsOfTheChosenAndHoveredPaperShowOverBothPasses)
{
    StartBoard();
    ClickPaper("1a");
    Move(500, 200);
    Run(200);
    const std::vector<DrawnQuad> quads = DrawPuzzle();
    const std::vector<DrawnQuad> selected = QuadsAt(quads, "1a");
    const std::vector<DrawnQuad> hovered = QuadsAt(quads, "2a");
    // Two passes of the paper, then the glow; the hovered paper's highlight
    // shows in both passes, the selected one's is 0 and draws nothing.
    ASSERT_EQ(selected.size(), 3u);
    ASSERT_EQ(hovered.size(), 5u);
    EXPECT_TRUE(hovered[1].IsAdditive());
    EXPECT_EQ(hovered[1].Alpha(), 63u);
    EXPECT_TRUE(selected.back().IsAdditive());
    EXPECT_EQ(selected.back().Alpha(), 128u);
    EXPECT_TRUE(hovered.back().IsAdditive());
    EXPECT_EQ(hovered.back().Alpha(), 64u);
    // Nothing of the paper draws after its glow.
    EXPECT_EQ(quads.back().left, hovered.back().left);
    EXPECT_FALSE(selected[0].IsAdditive());
    EXPECT_EQ(selected[0].Alpha(), 255u);
}

// Tells sparkles from papers by width: any quad more than one unit narrower than a paper counts as
// a sparkle. The total must equal the live particles of both papers, so drawing them in each of
// the two passes would double it and fail.
TEST_F(DoskaTest, EachSparkleDrawsOnce)
{
    StartBoard();
    ClickPaper("1a");
    ClickPaper("1b");
    Run(100);
    const int particles = Paper("1a").GetParticles().GetParticleCount() + Paper("1b").GetParticles().GetParticleCount();
    ASSERT_GT(particles, 0);
    const std::vector<DrawnQuad> quads = DrawPuzzle();
    // Subtracting two transformed points cancels the scene's offset and leaves just the scaled
    // width, the unit in which the drawn quads are measured.
    const float paperWidth = TransformPoint({static_cast<float>(kPaperW), 0.0f}, SceneTransform()).X -
                             TransformPoint({0.0f, 0.0f}, SceneTransform()).X;
    int small = 0;
    for (const DrawnQuad& q : quads) small += q.right - q.left < paperWidth - 1.0f;
    EXPECT_EQ(small, particles);
}

// The first count already includes the four timers of the open board. A second puzzle on the same
// block adds four, one per paper, and its destructor takes them back at the end of the scope;
// deleting the managed puzzle then removes the first four.
TEST_F(DoskaTest, EveryPaperTimerGoesWithThePuzzle)
{
    StartBoard();
    vx::core::CTimeSystem& time = vx::core::CTimeSystem::Instance();
    const std::size_t before = time.GetTimerCount();
    {
        CDoskaMinigame another;
        another.SetBlock(Puzzle()->GetBlock());
        another.Init();
        EXPECT_EQ(time.GetTimerCount(), before + 4);
    }
    EXPECT_EQ(time.GetTimerCount(), before);
    Minigames().DeleteAll();
    EXPECT_EQ(time.GetTimerCount(), before - 4);
}

// No paper is clicked and no frame runs between the skip and the check, so the finish effect has
// to start within the call itself.
TEST_F(DoskaTest, TheSkipSolvesTheBoard)
{
    StartBoard();
    game::CHintButton& skip = window->GetHud().GetSkipButton();
    skip.SetEnabledForMinigame(true, Scene().GetName().CStr());
    EXPECT_TRUE(skip.IsEnabled());
    Minigames().Skip();
    EXPECT_TRUE(Minigames().IsFinishEffectRunning());
}

// Missing resources cost one log line each and nothing else. The clicks run 1a, 1b, 2a, 2b, so the
// second and fourth each complete a pair and the board is solved within 400 ms.
TEST_F(DoskaTest, WithoutTheSoundAndSparkleTheBoardPlaysOn)
{
    StartBoard(0, false);
    EXPECT_EQ(env.CountLog(std::string("doska: no sound '") + CDoskaMinigame::kMatchSound + "'"), 1);
    EXPECT_EQ(env.CountLog(std::string("doska: no particles '") + CDoskaMinigame::kSparkle + "'"), 1);
    for (const char* name : {"1a", "1b", "2a", "2b"}) ClickPaper(name);
    Run(400);
    EXPECT_TRUE(board->IsSolved());
    EXPECT_EQ(env.CountLog("selection_hog copy1"), 1);
}

} // namespace
