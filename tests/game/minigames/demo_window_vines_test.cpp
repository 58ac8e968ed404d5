// The demo's stained glass, close-up search and vines from game.pack in the
// real game window: each close-up behind its door on the puzzle hall's right
// is solved as a player would, and its block is done after the finish.
#include "game/minigames/GlassMinigame.h"
#include "game/minigames/HogMinigame.h"
#include "game/minigames/LiansMinigame.h"
#include "game/play/hud/Hand.h"
#include "game/play/hud/Hud.h"
#include "tests/game/minigames/demo_hall_fixture.h"
#include "tools/demogen/WindowSearchVinesPictures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using vx::misc::IntVector;
namespace glass = demogen::glass;

using DemoWindowVines = game::demotest::DemoHallTest;

// Points in the puzzle hall itself, so they go to Click as they are and only after the hall's own
// door has led there; points inside a close-up pass through At first.
constexpr IntVector kGlassDoor{1810, 340}, kSearchDoor{1810, 480}, kVinesDoor{1810, 620};

// The wanted colours are worked out from the picture generator's own adjacency, so the test
// follows the picture if its panes change.
TEST_F(DemoWindowVines, TheWindowIsColouredPotByPotAsTheSketchShows)
{
    Click({1830, 575});
    ASSERT_TRUE(ReachScene("puzzle_hall"));
    ASSERT_TRUE(OpenCloseup(kGlassDoor, "glass"));
    auto* puzzle = dynamic_cast<game::CGlassMinigame*>(window->GetMinigameManager().GetActive(0));
    ASSERT_NE(puzzle, nullptr);
    // The block starts with its close-up, so it is looked up only once the close-up is open.
    ka::scripts::CMinigameBlock* block = Block("glass");
    const auto adjacency = demogen::GlassAdjacency();
    for (int n = 1; n <= glass::kPaneCount; ++n) {
        SCOPED_TRACE(n);
        // Only the number of neighbours is compared, pane by pane, not which panes they are.
        EXPECT_EQ(puzzle->GetPiece(n).GetNeighbours().size(), adjacency[n].size()) << "the file has the picture's";
    }
    // Panes count from 1, so slot 0 stays unused; -1 means no colour yet.
    std::vector<int> colour(glass::kPaneCount + 1, -1);
    ASSERT_TRUE(demogen::ColourFrom(adjacency, colour, 1));
    game::CHand& hand = window->GetHud().GetHand();
    // One brush serves all panes of its colour before the next pot is pressed. A pane whose colour
    // lay outside 0 to 3 would never be clicked and would fail the comparison after the loop.
    for (int c = 0; c < 4; ++c) {
        SCOPED_TRACE(c);
        Click(At(glass::kPotX, glass::PotY(c)));
        Frames(2);
        ASSERT_NE(hand.GetHeldObject(), nullptr) << "the pot hands out its brush";
        EXPECT_STREQ(hand.GetHeldObject()->GetHint(), game::CGlassPiece::kColorKeys[static_cast<std::size_t>(c)]);
        for (int n = 1; n <= glass::kPaneCount; ++n)
            if (colour[n] == c) Click(At(glass::PaneCentreX(n), glass::PaneCentreY(n)));
    }
    for (int n = 1; n <= glass::kPaneCount; ++n) EXPECT_EQ(puzzle->GetPiece(n).GetColorIndex(), colour[n]) << n;
    Frames(2);
    Finish(block);
    EXPECT_TRUE(env.MessageBoxes().empty());
}

TEST_F(DemoWindowVines, TheSearchEndsWhenTheKeysAndCoinsAreFound)
{
    Click({1830, 575});
    ASSERT_TRUE(ReachScene("puzzle_hall"));
    ASSERT_TRUE(OpenCloseup(kSearchDoor, "search"));
    auto* search = dynamic_cast<game::CHogMinigame*>(window->GetMinigameManager().GetActive(0));
    ASSERT_NE(search, nullptr);
    ka::scripts::CMinigameBlock* block = Block("search");
    ASSERT_EQ(search->GetGroupCount(), 3u);
    EXPECT_EQ(search->FindGroup("keys_item")->GetShownText(), u"Keys (3)");
    // The label is read before any click, while the coins still have to count as missing.
    EXPECT_NE(search->FindGroup("coins_item")->GetLabel().find(u"not found"), std::u16string::npos);
    for (IntVector p : {IntVector{250, 300}, IntVector{720, 620}, IntVector{1000, 230}, IntVector{420, 720},
                        IntVector{860, 360}, IntVector{160, 610}}) {
        Click(At(p.X, p.Y));
        Frames(25);
    }
    // The solved state is read only after these further frames, not straight after the last click.
    Frames(40);
    EXPECT_TRUE(search->IsSolved());
    Finish(block);
    EXPECT_TRUE(env.MessageBoxes().empty());
}

TEST_F(DemoWindowVines, EachVineIsPickedInOneRunFromTheTopDown)
{
    Click({1830, 575});
    ASSERT_TRUE(ReachScene("puzzle_hall"));
    ASSERT_TRUE(OpenCloseup(kVinesDoor, "vines"));
    auto* vines = dynamic_cast<game::CLiansMinigame*>(window->GetMinigameManager().GetActive(0));
    ASSERT_NE(vines, nullptr);
    ka::scripts::CMinigameBlock* block = Block("vines");
    for (std::size_t i = 0; i < vines->GetVineCount(); ++i) {
        const game::CLiansVine& vine = vines->GetVine(i);
        SCOPED_TRACE(vine.GetLetter());
        EXPECT_EQ(vine.GetLetter(), demogen::kVineLetters[i]);
        // Vines at even indices carry three flowers, those at odd indices two.
        ASSERT_EQ(vine.GetFlowerCount(), i % 2 == 0 ? 3u : 2u);
        for (std::size_t k = 0; k < vine.GetFlowerCount(); ++k) {
            // The flowers hang 200 apart along a stem that sways as a sine 40 wide. For vine 0 the
            // clicks fall at (185, 220), (165, 420) and (112, 620), top first as the run requires.
            const float yl = 130.0f + 200.0f * static_cast<float>(k);
            const int x =
                150 + 150 * static_cast<int>(i) + static_cast<int>(std::lround(40.0f * std::sin(yl / 120.0f)));
            Click(At(x, 90 + static_cast<int>(yl)));
        }
        // Checked before the next vine is touched, so each vine must be complete by its own clicks
        // alone.
        EXPECT_TRUE(vine.IsComplete());
    }
    Frames(40);
    EXPECT_TRUE(vines->IsSolved());
    Finish(block);
    EXPECT_TRUE(env.MessageBoxes().empty());
}

} // namespace
