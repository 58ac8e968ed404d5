// The stained-glass window on the real close-up, hand, inventory, registry
// and minigame manager.
#include "core/misc/Random.h"
#include "game/minigames/GlassMinigame.h"
#include "game/play/hud/Hand.h"
#include "game/play/hud/Hud.h"
#include "game/play/hud/Inventory.h"
#include "scene/ImageObject.h"
#include "tests/support/PuzzleFixture.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using game::CGlassMinigame;
using game::CGlassPiece;
using game::puzzletest::Area;
using game::puzzletest::Image;

// Piece n on a grid of 7 by 4 cells of 100 px, 150 px apart: column
// (n - 1) % 7, row (n - 1) / 7.
constexpr int kColumns = 7;
// Together with PieceY this gives a piece's centre, which is also where the tests press. Piece 1
// is at (100, 100), piece 9 at (250, 250) and piece 28 at (1000, 550).
int PieceX(int n) { return 100 + 150 * ((n - 1) % kColumns); }
int PieceY(int n) { return 100 + 150 * ((n - 1) / kColumns); }

// The pick-up areas along the bottom, each 100 px wide.
int AreaX(int color) { return 100 + 150 * color; }
// The lowest pieces end at y 600 and the areas begin at 700, so a press on an area cannot hit a
// piece.
constexpr int kAreaY = 750;

// The king's-move neighbours of every cell, each pair under both pieces:
// a colouring that differs across every such pair needs four colours.
std::string KingsAdjacency()
{
    std::string out;
    for (int n = 1; n <= CGlassMinigame::kPieceCount; ++n) {
        out += "<glass id=\"" + std::to_string(n) + "\">";
        const int c = (n - 1) % kColumns, r = (n - 1) / kColumns;
        for (int dr = -1; dr <= 1; ++dr)
            for (int dc = -1; dc <= 1; ++dc) {
                // The bounds are checked on column and row, not on the number. For piece 7, at the
                // end of the first row, the column to the right would otherwise come out as number
                // 8, the first piece of the next row. The test on dr and dc leaves out the piece
                // itself.
                const int cc = c + dc, rr = r + dr;
                if ((dr || dc) && cc >= 0 && cc < kColumns && rr >= 0 && rr < 4)
                    out += "<connection id=\"" + std::to_string(rr * kColumns + cc + 1) + "\"/>";
            }
        out += "</glass>";
    }
    return out;
}

// The colour (0 to 3) of a four-colouring of the king's graph.
int KnownColor(int n) { return ((n - 1) / kColumns % 2) * 2 + (n - 1) % kColumns % 2; }

// Wraps the given elements in the id the puzzle looks for; under another id the file counts as
// having no data for it.
std::string GlassFile(const std::string& body)
{
    return "<?xml version=\"1.0\"?>\n<minigame id=\"glass\">" + body + "</minigame>";
}

// The hint carries the colour key. Flag 2 keeps the picture from being shown, and its place at
// (1150, 850) is clear of the pieces and the areas.
std::string Brush(const std::string& name, const std::string& hint)
{
    return "<image id=\"" + name + "\" guid=\"" + name + "\" hint=\"" + hint +
           "\" image_id=\"brush\" object_flags=\"2\" color=\"#255 255 255 255\" offset=\"1150 850\" size=\"10 10\"/>";
}

// Each piece has one picture per colour, all four in the same place and named by key and number,
// such as "m_5". An area is given by its top left corner, so 50 is taken off the centre that the
// tests press.
std::string Window()
{
    std::string out = Image("front", "front", 1190, 10, 10, 10);
    for (int c = 0; c < CGlassPiece::kColorCount; ++c)
        out += Area(std::string(CGlassPiece::kColorKeys[static_cast<std::size_t>(c)]) + "_area", AreaX(c) - 50,
                    kAreaY - 50, 100, 100);
    for (int n = 1; n <= CGlassMinigame::kPieceCount; ++n)
        for (const char* key : CGlassPiece::kColorKeys) {
            const std::string id = std::string(key) + "_" + std::to_string(n);
            out += Image(id, "piece", PieceX(n), PieceY(n), 100, 100);
        }
    for (const char* key : CGlassPiece::kColorKeys) out += Brush(std::string("flower_light_") + key, key);
    // Not a brush, though it has a colour key for a hint; a brush of no colour.
    out += Brush("lantern", "m") + Brush("flower_light_x", "x");
    return out;
}

// Opens the window, puts brushes into the real hand and presses pieces by number. Colours are
// indices into kColorKeys: 0 is m, 1 is y and 3 is g.
class GlassTest : public game::puzzletest::PuzzleTest {
public:
    // file: the adjacency file's text, none when empty.
    void StartGlass(const std::string& file = GlassFile(KingsAdjacency()), std::uint32_t seed = 1)
    {
        AddPicture("piece", 100, 100);
        AddPicture("front", 10, 10);
        AddPicture("brush", 10, 10);
        AddSound(CGlassMinigame::kBrushSound);
        if (!file.empty()) env.WriteFile(CGlassMinigame::kFile, file);
        Start(Window(), "glass", "1200 900", seed);
        glass = PuzzleAs<CGlassMinigame>();
        ASSERT_NE(glass, nullptr);
    }
    game::CHand& Hand() { return window->GetHud().GetHand(); }
    game::CInventory& Inventory() { return window->GetHud().GetInventory(); }
    // The object from the inventory into the hand.
    void Hold(const std::string& name)
    {
        ka::CSceneObject* object = &Object(name.c_str());
        // Tests take the same brush many times. An object in the hand may still be listed in the
        // inventory, so it is added only if it is not there yet.
        if (!Inventory().Contains(object)) Inventory().AddItem(object, false);
        Hand().TakeWithIcon(object, nullptr);
    }
    void HoldBrush(int color) { Hold(std::string("flower_light_") + CGlassPiece::kColorKeys[color]); }
    bool PressPiece(int n) { return Down(PieceX(n), PieceY(n)); }
    // Takes the brush and then presses the piece. The press comes back unconsumed even when it
    // paints, so success has to be read from the piece itself.
    void Paint(int n, int color)
    {
        HoldBrush(color);
        EXPECT_FALSE(PressPiece(n)) << "the puzzle never consumes a press";
    }
    // Numbers start at 1, as in the file and in the object names.
    CGlassPiece& Piece(int n) { return glass->GetPiece(n); }
    // The keys of the piece's images that are shown.
    std::string Shown(int n)
    {
        std::string out;
        for (int c = 0; c < CGlassPiece::kColorCount; ++c)
            if (!Piece(n).GetImage(c)->HasFlag(2)) out += CGlassPiece::kColorKeys[static_cast<std::size_t>(c)];
        return out;
    }
    // Collects the numbers of the blinking pieces as a set, so comparisons depend neither on their
    // order nor on which one was painted first.
    std::set<int> Blinking()
    {
        std::set<int> out;
        for (int n = 1; n <= CGlassMinigame::kPieceCount; ++n)
            if (Piece(n).IsBlinking()) out.insert(n);
        return out;
    }

    CGlassMinigame* glass = nullptr;
};

// No piece counts as correct while it has no colour, so an untouched window is not solved. Piece 1
// is a corner, and piece 9 is in the second row and second column with neighbours all around.
TEST_F(GlassTest, PiecesStartUncolouredWithTheirNeighboursFromTheFile)
{
    StartGlass();
    for (int n = 1; n <= CGlassMinigame::kPieceCount; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(Piece(n).GetId(), n);
        EXPECT_EQ(Piece(n).GetColorIndex(), -1);
        EXPECT_EQ(Shown(n), "");
        EXPECT_FALSE(Piece(n).IsColoredCorrectly());
    }
    // A corner has three king's neighbours, an inner cell eight.
    EXPECT_EQ(Piece(1).GetNeighbours().size(), 3u);
    EXPECT_EQ(Piece(9).GetNeighbours().size(), 8u);
    EXPECT_EQ(glass->GetForegroundObject(), &Object("front"));
    EXPECT_TRUE(MessageBoxes().empty());
    EXPECT_EQ(env.CountLog("glass:"), 0);
}

// Pieces 1 and 9 are painted without a clash of their own, so after them the old clash is the only
// one to blink. Painting 2 like 1 then moves the blinking to that pair, although 22 and 23 still
// clash. The five sounds are the five paintings.
TEST_F(GlassTest, AClashShowsTheColourAndBlinksThePieceWithItsSameColouredNeighbours)
{
    StartGlass();
    // A clash at 22/23 first, then one at 1/2: the first pair stops blinking.
    Paint(22, 0);
    Paint(23, 0);
    EXPECT_EQ(Blinking(), (std::set<int>{22, 23}));
    Paint(1, 1);
    Paint(9, 2);
    Paint(2, 1);
    EXPECT_EQ(Shown(2), "y");
    EXPECT_EQ(Blinking(), (std::set<int>{1, 2})) << "9 neighbours 2 in another colour";
    EXPECT_EQ(CountStarted(CGlassMinigame::kBrushSound), 5);
    EXPECT_FALSE(BlockCompleted());
}

// Piece 15 has no coloured neighbours, so painting it clashes with nothing and the blinking piece
// is drawn from the clashes already there. The chosen piece blinks together with its neighbour of
// the same colour, so the result is one whole pair.
TEST_F(GlassTest, APressWithoutAClashBlinksOneClashingPieceDrawnBySeed)
{
    StartGlass();
    // Two clashes far apart: 1/2 and 27/28.
    Paint(1, 0);
    Paint(2, 0);
    Paint(27, 1);
    Paint(28, 1);
    Paint(15, 2);
    const std::set<int> blinking = Blinking();
    EXPECT_TRUE(blinking == (std::set<int>{1, 2}) || blinking == (std::set<int>{27, 28})) << blinking.size();
    // The draw is the generator's: the same seed picks the same pair.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // Seeding before each of the two checks puts the generator into the same state, so both
        // draws must agree. The test doesn't depend on which pair that is.
        vx::core::CRandom::Instance().Seed(99);
        EXPECT_FALSE(glass->CheckSolved());
        const std::set<int> first = Blinking();
        vx::core::CRandom::Instance().Seed(99);
        glass->CheckSolved();
        EXPECT_EQ(Blinking(), first);
        EXPECT_EQ(first.size(), 2u);
    }
}

// Painting twice in colour 3 must not toggle the picture off, and changing to colour 0 has to hide
// g before m shows.
TEST_F(GlassTest, PaintingAPieceInItsOwnColourAgainShowsTheSameImage)
{
    StartGlass();
    Paint(5, 3);
    Paint(5, 3);
    EXPECT_EQ(Shown(5), "g");
    Paint(5, 0);
    EXPECT_EQ(Shown(5), "m") << "one image at a time";
    EXPECT_EQ(Piece(5).GetColorIndex(), 0);
}

// Both conditions are tested apart: the lantern has a valid key but not a brush's name, and
// flower_light_x has the name but an unknown key. Neither colours the piece or plays the sound,
// and an empty hand does as little.
TEST_F(GlassTest, OnlyABrushOfAKnownColourPaints)
{
    StartGlass();
    struct Case {
        const char* held;
        const char* why;
    };
    const Case cases[] = {{"lantern", "its hint is a colour key, but it is no brush"},
                          {"flower_light_x", "a brush of no known colour"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Hold(c.held);
        EXPECT_FALSE(PressPiece(3));
        EXPECT_EQ(Shown(3), "");
        EXPECT_EQ(Piece(3).GetColorIndex(), -1);
    }
    Hand().Release();
    EXPECT_FALSE(PressPiece(3));
    EXPECT_EQ(Shown(3), "") << "an empty hand";
    EXPECT_EQ(CountStarted(CGlassMinigame::kBrushSound), 0);
}

// Area 3 - c is never the brush's own, since c = 3 - c has no whole solution. The brush leaves
// both the hand and the inventory, and the press still comes back unconsumed.
TEST_F(GlassTest, APickUpAreaTakesTheBrushOutOfTheInventoryAndLetsThePressThrough)
{
    StartGlass();
    for (int c = 0; c < CGlassPiece::kColorCount; ++c) {
        SCOPED_TRACE(c);
        HoldBrush(c);
        ka::CSceneObject* brush = Hand().GetHeldObject();
        // Any of the four areas takes any brush back.
        EXPECT_FALSE(Down(AreaX(3 - c), kAreaY));
        EXPECT_TRUE(Hand().IsEmpty());
        EXPECT_FALSE(Inventory().Contains(brush));
    }
    // A foreign object stays in the hand there.
    Hold("lantern");
    EXPECT_FALSE(Down(AreaX(0), kAreaY));
    EXPECT_EQ(Hand().GetHeldObject(), &Object("lantern"));
}

// The same call treats the two items differently: the brush is dropped from the inventory, while
// the lantern stays listed there, both right after the call and 3 seconds later.
TEST_F(GlassTest, ARightClickDiscardsABrushButAForeignItemStaysInTheInventory)
{
    StartGlass();
    HoldBrush(1);
    ka::CSceneObject* brush = Hand().GetHeldObject();
    // The game window's right click inside a puzzle.
    Hand().PutBack(false);
    EXPECT_TRUE(Hand().IsEmpty());
    EXPECT_FALSE(Inventory().Contains(brush));

    Hold("lantern");
    Hand().PutBack(false);
    EXPECT_TRUE(Hand().IsEmpty());
    EXPECT_TRUE(Inventory().Contains(&Object("lantern")));
    Run(3000);
    EXPECT_TRUE(Inventory().Contains(&Object("lantern"))) << "it flew back into its cell";
}

// The level starts at 1 and stops at the ends of its range: the sixth step would reach 0.55 and is
// held at 0.6, and the twelfth would reach 1.05 and is held at 1. The alpha is the previous level
// times 255 with the fraction cut off, so 0.925 gives 235.
TEST_F(GlassTest, ABlinkingPiecePulsesAndItsTintTrailsTheLevelByAFrame)
{
    StartGlass();
    Paint(1, 0);
    Paint(2, 0);
    ASSERT_TRUE(Piece(2).IsBlinking());
    struct Step {
        int ms;
        float level;
        int tintAlpha; // the level before the step
    };
    // 0.75 a second: 100 ms take 0.075 off, down to 0.6 and back to 1.
    const Step steps[] = {{100, 0.925f, 255}, {100, 0.85f, 235}, {100, 0.775f, 216}, {100, 0.7f, 197},
                          {100, 0.625f, 178}, {100, 0.6f, 159},  {100, 0.675f, 153}, {100, 0.75f, 172},
                          {100, 0.825f, 191}, {100, 0.9f, 210},  {100, 0.975f, 229}, {100, 1.0f, 248},
                          {100, 0.925f, 255}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.level);
        Frame(s.ms);
        EXPECT_NEAR(Piece(2).GetLevel(), s.level, 1e-4f);
        // The tint goes to all four pictures, shown or not, so a change of colour in the middle of
        // a pulse brings up a picture of the same strength.
        for (int c = 0; c < CGlassPiece::kColorCount; ++c) EXPECT_EQ(Piece(2).GetImage(c)->GetColor().A, s.tintAlpha);
    }
    // Stopped, it climbs back to full and stays there.
    Paint(2, 1);
    Run(1000, 100);
    EXPECT_FALSE(Piece(2).IsBlinking());
    EXPECT_FLOAT_EQ(Piece(2).GetLevel(), 1.0f);
}

TEST_F(GlassTest, TheHoverHighlightIsAdditiveAndOnlyWithSomethingInTheHand)
{
    StartGlass();
    Paint(4, 2);
    const vx::misc::FloatMatrix scene = SceneTransform();
    // Draws the puzzle afresh at each call and keeps the quads over piece 4. The piece is already
    // painted, yet with an empty hand the list is empty, so what it finds later is the highlight
    // alone.
    const auto highlights = [&] {
        return QuadsOver(DrawPuzzle(), scene, static_cast<float>(PieceX(4) - 50), static_cast<float>(PieceY(4) - 50),
                         100.0f, 100.0f);
    };
    Hand().Release();
    EXPECT_TRUE(Move(PieceX(4), PieceY(4)));
    EXPECT_TRUE(highlights().empty()) << "an empty hand highlights nothing";

    HoldBrush(0);
    EXPECT_TRUE(Move(PieceX(4), PieceY(4)));
    EXPECT_EQ(glass->GetHovered(), &Piece(4));
    const auto drawn = highlights();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_TRUE(drawn[0].IsAdditive());
    EXPECT_EQ(drawn[0].Alpha(), 100u);

    // An uncoloured piece under the pointer is hovered but has nothing to light.
    EXPECT_TRUE(Move(PieceX(5), PieceY(5)));
    EXPECT_TRUE(highlights().empty());
    EXPECT_TRUE(Move(PieceX(4), PieceY(4)));
    // Emptying the hand does not clear the highlight by itself. The pointer has to move again,
    // which is why the same place is moved to once more.
    Hand().Release();
    EXPECT_TRUE(Move(PieceX(4), PieceY(4)));
    EXPECT_FALSE(Piece(4).IsHighlighted()) << "the last highlight clears at the next move";
    EXPECT_TRUE(highlights().empty());
}

// Piece 3 lists 4 twice and itself once, and keeps a single neighbour. With both in one colour, 3
// is wrong while 4, which lists nobody, is correct. A pair that is to be checked from both sides
// therefore has to stand under both pieces in the file.
TEST_F(GlassTest, APairListedUnderOnePieceIsCheckedFromThatSideOnly)
{
    StartGlass(GlassFile("<glass id=\"3\"><connection id=\"4\"/><connection id=\"3\"/><connection id=\"4\"/></glass>"));
    EXPECT_EQ(Piece(3).GetNeighbours().size(), 1u) << "itself and the repeat are left out";
    EXPECT_TRUE(Piece(4).GetNeighbours().empty());
    Paint(4, 0);
    Paint(3, 0);
    EXPECT_FALSE(Piece(3).IsColoredCorrectly());
    EXPECT_TRUE(Piece(4).IsColoredCorrectly());
}

TEST_F(GlassTest, AKnownFourColouringSolvesItOnTheLastPiece)
{
    StartGlass();
    for (int n = 1; n <= CGlassMinigame::kPieceCount; ++n) {
        // The colour is twice the row's parity plus the column's parity, so piece 1 gets 0, piece
        // 2 gets 1, piece 8 gets 2 and piece 9 gets 3. Any two touching cells differ in at least
        // one parity, so no step on the way makes a clash.
        Paint(n, KnownColor(n));
        if (n < CGlassMinigame::kPieceCount) {
            EXPECT_TRUE(Blinking().empty()) << n;
        }
    }
    EXPECT_EQ(env.CountLog("glass: solved"), 1);
    EXPECT_TRUE(Hand().IsEmpty()) << "the finish empties the hand";
    Run(4500);
    EXPECT_TRUE(BlockCompleted());
    EXPECT_EQ(Puzzle(), nullptr);
}

// The skip does not paint the window: all 28 pieces stay without a picture, and the block still
// completes.
TEST_F(GlassTest, SolveFinishesWithNothingColoured)
{
    StartGlass();
    Minigames().Skip();
    for (int n = 1; n <= CGlassMinigame::kPieceCount; ++n) EXPECT_EQ(Shown(n), "") << n;
    Run(4500);
    EXPECT_TRUE(BlockCompleted());
}

// The name becomes part of the test's name, so it may hold no spaces. An empty file text means
// that no file is written.
struct BadFile {
    const char* name;
    const char* file;
};

class GlassBadFileTest : public GlassTest, public ::testing::WithParamInterface<BadFile> {};

// A missing file, one for another puzzle and a malformed one all lead to the same single log line.
// Without neighbours 1 and 2 cannot clash, so the same colour on both is correct and nothing
// blinks.
TEST_P(GlassBadFileTest, WithoutTheFileEveryColouringIsCorrect)
{
    StartGlass(GetParam().file);
    EXPECT_EQ(env.CountLog("glass: properties/glass_minigame.xml is missing or has no minigame of id glass"), 1);
    Paint(1, 0);
    Paint(2, 0);
    EXPECT_TRUE(Piece(2).IsColoredCorrectly());
    EXPECT_TRUE(Blinking().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Files, GlassBadFileTest,
    ::testing::Values(BadFile{"Missing", ""},
                      BadFile{"AnotherPuzzles", "<?xml version=\"1.0\"?>\n<minigame id=\"truck\"/>"},
                      BadFile{"Malformed", "<?xml version=\"1.0\"?>\n<minigame id=\"glass\"><glass"}),
    [](const ::testing::TestParamInfo<BadFile>& info) { return std::string(info.param.name); });

// 0 and 29 lie just outside the range at either end. A bad number costs only its own entry: piece
// 1 drops -3 and 99 and keeps 2, which stands between them, as its one neighbour.
TEST_F(GlassTest, AnIdOutsideThePiecesIsSkippedWithALogLine)
{
    StartGlass(
        GlassFile("<glass id=\"0\"><connection id=\"1\"/></glass><glass id=\"29\"/>"
                  "<glass id=\"1\"><connection id=\"-3\"/><connection id=\"2\"/><connection id=\"99\"/></glass>"));
    EXPECT_EQ(env.CountLog("glass: properties/glass_minigame.xml piece names no piece 1 to 28 (0)"), 1);
    EXPECT_EQ(env.CountLog("glass: properties/glass_minigame.xml piece names no piece 1 to 28 (29)"), 1);
    EXPECT_EQ(env.CountLog("glass: properties/glass_minigame.xml neighbour names no piece 1 to 28 (-3)"), 1);
    EXPECT_EQ(env.CountLog("glass: properties/glass_minigame.xml neighbour names no piece 1 to 28 (99)"), 1);
    ASSERT_EQ(Piece(1).GetNeighbours().size(), 1u);
    EXPECT_EQ(Piece(1).GetNeighbours()[0], &Piece(2));
}

} // namespace
