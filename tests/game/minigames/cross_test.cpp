// The crossword on the real close-up, hand, registry and minigame manager.
#include "game/minigames/CrossMinigame.h"
#include "game/play/hud/Hand.h"
#include "game/play/hud/Hud.h"
#include "graphics/texture/TextureManager.h"
#include "scene/ImageObject.h"
#include "tests/support/ClipTime.h"
#include "tests/support/PuzzleFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using game::CCrossCorrectPlace;
using game::CCrossMinigame;
using game::puzzletest::Area;
using game::puzzletest::Image;

// The board's words by their first cell. Each piece's letter names it; at
// a crossing a piece's "color" names the letter of the piece it must meet.
// The decoy v1 shares v5's length, direction, letter and first crossing,
// but expects "R" where g9 crosses: dropped on v5's place it agrees with g3
// and not with g9.
struct Word {
    const char* name;
    char letter;
    int length, column, row;
};
constexpr Word kWords[] = {
    {"g3", 'T', 5, 4, 2}, {"v13", 'K', 4, 4, 2}, {"g7", 'S', 3, 2, 5},  {"v5", 'N', 5, 8, 2},
    {"g9", 'G', 4, 8, 4}, {"v1", 'N', 5, 14, 8}, {"g2", 'X', 5, 2, 12}, {"v4", 'Y', 4, 16, 1},
};

constexpr const char* kCrossword = R"(<?xml version="1.0" encoding="utf-8"?>
<crosswords><crossword id="coupe_train">
<part id="g3"><c pos="0" color="K"/><c pos="4" color="N"/></part>
<part id="v13"><c pos="0" color="T"/><c pos="3" color="S"/></part>
<part id="g7"><c pos="2" color="K"/></part>
<part id="v5"><c pos="0" color="T"/><c pos="2" color="G"/></part>
<part id="g9"><c pos="0" color="N"/></part>
<part id="v1"><c pos="0" color="T"/><c pos="2" color="R"/></part>
<part id="g2"/><part id="v4"/>
</crossword></crosswords>
)";

std::string WithHint(const std::string& image, const std::string& hint)
{
    std::string out = image;
    out.insert(out.find(" image_id="), " hint=\"" + hint + "\"");
    return out;
}

// A place covers its cells, which lean with the board.
std::string Place(const Word& w, const std::string& hint = "")
{
    const bool across = w.name[0] == 'g';
    const int lastColumn = w.column + (across ? w.length - 1 : 0), lastRow = w.row + (across ? 0 : w.length - 1);
    const vx::misc::FloatVector a = CCrossMinigame::CellCentre(w.column, w.row);
    const vx::misc::FloatVector b = CCrossMinigame::CellCentre(lastColumn, lastRow);
    const int x = static_cast<int>(std::lround((a.X + b.X) / 2)), y = static_cast<int>(std::lround((a.Y + b.Y) / 2));
    const int lean = static_cast<int>(std::abs(across ? a.Y - b.Y : a.X - b.X));
    const int w1 = across ? 25 * w.length : 25 + lean, h1 = across ? 25 + lean : 24 * w.length;
    const std::string name = std::string(w.name) + "ready";
    return WithHint(Image(name, "pic_" + name, x, y, w1, h1, 2), hint.empty() ? std::to_string(w.length) + w.letter +
                                                                                    " " + std::to_string(w.column) +
                                                                                    " " + std::to_string(w.row)
                                                                              : hint);
}

// The spare pieces stand in a column inside "left".
vx::misc::IntVector SpareAt(std::size_t i) { return {100, 60 + 80 * static_cast<int>(i)}; }

std::string Board(const std::string& leaveOut = "")
{
    std::string out = Area("left", 20, 20, 160, 860) + Area("right", 1000, 20, 180, 860);
    for (std::size_t i = 0; i < std::size(kWords); ++i) {
        const Word& w = kWords[i];
        if (leaveOut == w.name) continue;
        out +=
            WithHint(Image(w.name, "piece", SpareAt(i).X, SpareAt(i).Y, 60, 30), std::to_string(w.length) + w.letter);
    }
    for (const Word& w : kWords) out += Place(w);
    if (leaveOut != "puzzle") out += Image("puzzle", "piece", 500, 500, 400, 400, 2);
    return out;
}

class CrossTest : public game::puzzletest::PuzzleTest {
public:
    void StartCrossword(const std::string& objects = Board(), const char* xml = kCrossword)
    {
        AddPicture("piece", 10, 10);
        for (const Word& w : kWords) AddPicture(std::string("pic_") + w.name + "ready", 20, 20);
        AddPicture(std::string(CCrossMinigame::kIconPrefix) + "v5", 12, 12);
        AddClip(CCrossMinigame::kRightClip);
        AddClip(CCrossMinigame::kWrongClip);
        if (xml) env.WriteFile(CCrossMinigame::kFile, xml);
        // Something else the hand may hold: an inventory item of another
        // scene whose hint and first letter would fit v5's place.
        AddScene("pantry", WithHint(Image("vial", "piece", 100, 100, 20, 20, 2), "5N"));
        Start(objects, CCrossMinigame::kTypeName);
        cross = PuzzleAs<CCrossMinigame>();
        ASSERT_NE(cross, nullptr);
    }
    game::CHand& Hand() { return window->GetHud().GetHand(); }
    const ka::CSceneObject* Held() { return Hand().GetHeldObject(); }
    ka::CSceneObject& Vial() { return *window->GetLevel()->FindScene("pantry")->FindObject("vial"); }
    CCrossCorrectPlace& PlaceOf(const char* piece)
    {
        return static_cast<CCrossCorrectPlace&>(*cross->FindPart((std::string(piece) + "ready").c_str()));
    }
    void PressPiece(const char* name)
    {
        const vx::misc::FloatVector at = Object(name).GetPosition();
        Down(static_cast<int>(at.X), static_cast<int>(at.Y));
    }
    void PressPlace(const char* piece)
    {
        const vx::misc::FloatVector at = Object((std::string(piece) + "ready").c_str()).GetPosition();
        Down(static_cast<int>(at.X), static_cast<int>(at.Y));
    }
    // Carries the piece from its spare place onto the place of another.
    void Drop(const char* piece, const char* onPlaceOf)
    {
        PressPiece(piece);
        ASSERT_EQ(Held(), &Object(piece));
        PressPlace(onPlaceOf);
    }
    int CountEffects(bool wrong) const
    {
        int n = 0;
        for (const auto& e : cross->GetEffects()) n += e->IsWrong() == wrong && !e->IsFinished();
        return n;
    }

    CCrossMinigame* cross = nullptr;
};

TEST(CrossGeometry, CellCentresLeanWithTheBoard)
{
    struct Case {
        int column, row;
        float x, y;
    };
    // The board's corners, and a cell a column and a row in.
    const Case cases[] = {{0, 0, 239.67f, 315.33f}, {18, 20, 776.53f, 717.16f}, {1, 1, 269.01f, 334.99f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.column << "," << c.row);
        const vx::misc::FloatVector at = CCrossMinigame::CellCentre(c.column, c.row);
        EXPECT_NEAR(at.X, c.x, 0.01f);
        EXPECT_NEAR(at.Y, c.y, 0.01f);
    }
}

TEST(CrossHints, TheLetterIsTheFirstWholeCharacterThatIsALetterAndTheCellFollowsIt)
{
    struct Case {
        const char* hint;
        char32_t letter;
        int column, row;
    };
    const Case cases[] = {
        {"5N 4 2", U'N', 4, 2},
        {"12ab 10  3", U'a', 10, 3},
        // Two-byte letters share their first byte: each is read whole.
        {"3\xD0\x96 7 8", U'\u0416', 7, 8},
        {"3\xD0\x99 7 8", U'\u0419', 7, 8},
        {"4 - x 2 1", U'x', -1, -1},
        {"5N", U'N', -1, -1},
        {"7", 0, -1, -1},
        {"", 0, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hint);
        EXPECT_EQ(CCrossMinigame::HintLetter(c.hint), c.letter);
        const auto [column, row] = CCrossMinigame::HintCell(c.hint);
        EXPECT_EQ(column, c.column);
        EXPECT_EQ(row, c.row);
    }
}

TEST_F(CrossTest, TheThreeFixedPiecesStartOnTheirPlacesAndTheirCrossingsAgree)
{
    StartCrossword();
    EXPECT_EQ(cross->GetPartCount(), 2 * std::size(kWords));
    for (const char* name : CCrossMinigame::kFixedPieces) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(Object(name).HasFlag(2));
        EXPECT_EQ(PlaceOf(name).GetPlaced(), &Object(name));
        EXPECT_FALSE(PlaceOf(name).IsRemovable());
        EXPECT_EQ(PlaceOf(name).GetTexture(),
                  vx::graphics::CTextureManager::Instance().GetTexture((std::string("pic_") + name + "ready").c_str()));
    }
    EXPECT_TRUE(PlaceOf("v5").IsRemovable());
    EXPECT_EQ(cross->GetBoardCell(4, 2).size(), 2u);
    EXPECT_EQ(cross->GetBoardCell(4, 5).size(), 2u);
    EXPECT_EQ(cross->GetBoardCell(4, 2)[0].cell, cross->GetBoardCell(4, 2)[1].cell);
    EXPECT_EQ(cross->GetBoardCell(4, 5)[0].cell, cross->GetBoardCell(4, 5)[1].cell);
    EXPECT_EQ(cross->GetBoardCell(5, 2).size(), 1u);
    EXPECT_EQ(cross->GetBoardCell(8, 2).size(), 1u);
    // g3 meets v13 and v13 meets g7 as they expect: two right clips, gone
    // after their second.
    EXPECT_EQ(env.CountLog("crossword:"), 0);
    Run(1100);
    EXPECT_TRUE(cross->GetEffects().empty());
    EXPECT_TRUE(MessageBoxes().empty());
}

TEST_F(CrossTest, ARightClipGoesAfterASecondAndAWrongOneStaysUntilAWordLeaves)
{
    StartCrossword();
    Run(1100);
    Drop("g9", "g9");
    EXPECT_EQ(Held(), nullptr);
    EXPECT_EQ(cross->GetBoardCell(8, 4).size(), 1u);
    Drop("v1", "v5");
    EXPECT_EQ(Held(), nullptr);
    EXPECT_EQ(PlaceOf("v5").GetPlaced(), &Object("v1"));
    EXPECT_EQ(PlaceOf("v5").GetTexture(), vx::graphics::CTextureManager::Instance().GetTexture("pic_v1ready"));
    // With g3 at (8, 2) it agrees, with g9 at (8, 4) it does not.
    EXPECT_EQ(CountEffects(false), 1);
    EXPECT_EQ(CountEffects(true), 1);
    // Each clip runs from its start.
    std::vector<std::int32_t> started;
    for (const auto& effect : cross->GetEffects()) started.push_back(vx::test::ClipTime(effect->GetClip()));
    Run(48);
    for (std::size_t i = 0; i < started.size(); ++i) {
        EXPECT_GE(started[i], 0);
        EXPECT_GT(vx::test::ClipTime(cross->GetEffects()[i]->GetClip()), started[i]) << "frozen";
    }
    Run(1100);
    EXPECT_EQ(CountEffects(false), 0);
    EXPECT_EQ(CountEffects(true), 1);
    Run(3000);
    EXPECT_EQ(CountEffects(true), 1);

    // The right piece swaps in: the decoy comes into the hand with the
    // place's picture, and the wrong clip goes with it.
    Drop("v5", "v5");
    EXPECT_EQ(Held(), &Object("v1"));
    EXPECT_EQ(Hand().GetIcon(), vx::graphics::CTextureManager::Instance().GetTexture("pic_v1ready"));
    EXPECT_TRUE(Object("v1").HasFlag(2));
    EXPECT_EQ(PlaceOf("v5").GetPlaced(), &Object("v5"));
    EXPECT_EQ(CountEffects(true), 0);
    EXPECT_EQ(CountEffects(false), 2);
    ASSERT_EQ(cross->GetBoardCell(8, 4).size(), 2u);
    EXPECT_EQ(cross->GetBoardCell(8, 4)[1].piece, cross->FindPart("v5"));
}

TEST_F(CrossTest, APieceGoesIntoTheEmptyHandWithItsSparesIcon)
{
    StartCrossword();
    PressPiece("v5");
    EXPECT_EQ(Held(), &Object("v5"));
    EXPECT_TRUE(Object("v5").HasFlag(2));
    EXPECT_EQ(Hand().GetIcon(), vx::graphics::CTextureManager::Instance().GetTexture(
                                    (std::string(CCrossMinigame::kIconPrefix) + "v5").c_str()));
    // A full hand takes no other piece: the press lands among the spares,
    // which take the carried one back.
    PressPiece("g9");
    EXPECT_EQ(Held(), nullptr);
    EXPECT_FALSE(Object("g9").HasFlag(2));
    EXPECT_FALSE(Object("v5").HasFlag(2));
    // Without an icon of its own a piece is carried as its picture.
    PressPiece("g9");
    EXPECT_EQ(Held(), &Object("g9"));
    EXPECT_EQ(Hand().GetIcon(), static_cast<ka::CImageObject&>(Object("g9")).GetImage());
}

TEST_F(CrossTest, APlaceRefusesAnotherLengthDirectionAFixedPieceAndAnythingButAPiece)
{
    StartCrossword();
    struct Case {
        const char* held;
        const char* place;
        const char* why;
    };
    const Case cases[] = {
        {"g2", "v5", "five long but across"},
        {"v4", "v5", "down but four long"},
        {"g2", "g3", "the fixed place of a five long word across"},
        {"vial", "v5", "an inventory item"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ka::CSceneObject& held = std::string(c.held) == "vial" ? Vial() : Object(c.held);
        Hand().TakeWithIcon(&held, nullptr);
        held.AddFlags(2);
        PressPlace(c.place);
        EXPECT_EQ(Held(), &held);
        EXPECT_NE(PlaceOf(c.place).GetPlaced(), &held);
        Hand().Release();
    }
    // With an empty hand the fixed places keep their pieces.
    for (const char* name : CCrossMinigame::kFixedPieces) {
        SCOPED_TRACE(name);
        PressPlace(name);
        EXPECT_EQ(Held(), nullptr);
        EXPECT_EQ(PlaceOf(name).GetPlaced(), &Object(name));
    }
}

TEST_F(CrossTest, LeftAndRightTakeBackOnlyThePuzzlesOwnPieces)
{
    StartCrossword();
    struct Case {
        int x, y;
    };
    for (const Case& at : {Case{100, 860}, Case{1100, 300}}) {
        SCOPED_TRACE(at.x);
        PressPiece("v5");
        Down(at.x, at.y);
        EXPECT_EQ(Held(), nullptr);
        EXPECT_FALSE(Object("v5").HasFlag(2));
    }
    // A piece taken off its place goes back among the spares too.
    Drop("v5", "v5");
    PressPlace("v5");
    EXPECT_EQ(Held(), &Object("v5"));
    EXPECT_EQ(PlaceOf("v5").GetPlaced(), nullptr);
    EXPECT_EQ(cross->GetBoardCell(8, 2).size(), 1u);
    Down(100, 860);
    EXPECT_FALSE(Object("v5").HasFlag(2));

    // An inventory item stays hidden in the hand: showing it would make a
    // second one while the inventory keeps it.
    ka::CSceneObject& vial = Vial();
    Hand().TakeWithIcon(&vial, nullptr);
    Down(100, 860);
    EXPECT_EQ(Held(), &vial);
    EXPECT_TRUE(vial.HasFlag(2));
}

TEST_F(CrossTest, EveryPieceOnItsOwnPlaceSolvesItAndTheBlockCompletes)
{
    StartCrossword();
    // The decoy first, as the demo's player meets it, then each word home.
    Drop("g9", "g9");
    Drop("v1", "v5");
    Drop("v5", "v5");
    ASSERT_EQ(Held(), &Object("v1"));
    PressPlace("v1");
    EXPECT_EQ(env.CountLog("crossword: solved"), 0);
    Drop("g2", "g2");
    Drop("v4", "v4");
    EXPECT_EQ(env.CountLog("crossword: solved"), 1);
    EXPECT_TRUE(Minigames().IsFinishEffectRunning());
    for (const Word& w : kWords) {
        SCOPED_TRACE(w.name);
        EXPECT_FALSE(Object((std::string(w.name) + "ready").c_str()).HasFlag(2));
    }
    Run(4200, 100);
    EXPECT_TRUE(BlockCompleted());
}

TEST_F(CrossTest, TheSkipFadesThePartsOutAndThePuzzleInThenSolves)
{
    StartCrossword();
    Puzzle()->Solve();
    auto& picture = static_cast<ka::CImageObject&>(Object("puzzle"));
    EXPECT_FALSE(picture.HasFlag(2));
    EXPECT_EQ(picture.GetAlpha(), 0.0f);
    Run(250, 50);
    EXPECT_NEAR(picture.GetAlpha(), 0.5f, 0.01f);
    EXPECT_NEAR(Object("v5").GetAlpha(), 0.5f, 0.01f);
    EXPECT_NEAR(Object("g3ready").GetAlpha(), 0.5f, 0.01f);
    EXPECT_EQ(env.CountLog("crossword: solved"), 0);
    Run(300, 50);
    EXPECT_EQ(env.CountLog("crossword: solved"), 1);
    EXPECT_EQ(picture.GetAlpha(), 1.0f);
    EXPECT_EQ(Object("v5").GetAlpha(), 0.0f);
    Run(4200, 100);
    EXPECT_TRUE(BlockCompleted());
}

struct LetterCase {
    const char* expected;
    bool right;
};

class CrossLetterTest : public CrossTest, public ::testing::WithParamInterface<LetterCase> {};

TEST_P(CrossLetterTest, ANonAsciiLetterMatchesItselfAndNoOtherLetter)
{
    // g3 is called Ж; v13 expects Ж, Й (which shares Ж's first byte) or T
    // at their crossing.
    const std::string xml = std::string(R"(<?xml version="1.0" encoding="utf-8"?>
<crossword id="coupe_train"><part id="g3"><c pos="0" color="K"/></part><part id="v13"><c pos="0" color=")") +
                            GetParam().expected + R"("/></part></crossword>
)";
    std::string objects = Board();
    const std::string g3Hint = "hint=\"5T\"";
    objects.replace(objects.find(g3Hint), g3Hint.size(), "hint=\"5\xD0\x96\"");
    StartCrossword(objects, xml.c_str());
    ASSERT_EQ(cross->GetBoardCell(4, 2).size(), 2u);
    EXPECT_EQ(cross->GetBoardCell(4, 2)[0].cell, game::CrossCell(U'\u0416', U'K'));
    const bool right = cross->GetBoardCell(4, 2)[0].cell == cross->GetBoardCell(4, 2)[1].cell;
    EXPECT_EQ(right, GetParam().right);
}

INSTANTIATE_TEST_SUITE_P(Letters, CrossLetterTest,
                         ::testing::Values(LetterCase{"\xD0\x96", true}, LetterCase{"\xD0\x99", false},
                                           LetterCase{"T", false}));

struct FileCase {
    const char* xml;
    const char* line;
};

class CrossFileTest : public CrossTest, public ::testing::WithParamInterface<FileCase> {};

TEST_P(CrossFileTest, AMissingFileCrosswordOrPartLeavesTheCellsTheirLetters)
{
    StartCrossword(Board(), GetParam().xml);
    EXPECT_EQ(env.CountLog(GetParam().line), 1);
    EXPECT_EQ(cross->FindPart("v13")->GetCells()[0], game::CrossCell(U'K', U'K'));
    // Letters alone never agree across two pieces of other names.
    EXPECT_NE(cross->GetBoardCell(4, 2)[0].cell, cross->GetBoardCell(4, 2)[1].cell);
}

INSTANTIATE_TEST_SUITE_P(
    Files, CrossFileTest,
    ::testing::Values(FileCase{nullptr, "crossword: properties/crossword.xml is missing or malformed"},
                      FileCase{"<?xml version=\"1.0\"?>\n<crossword id=\"dining_car\"/>\n",
                               "has no crossword 'coupe_train'"},
                      FileCase{"<?xml version=\"1.0\"?>\n<crossword id=\"coupe_train\"><part id=\"g3\"/></crossword>\n",
                               "has no part 'v13': its cells keep its letter"}));

TEST_F(CrossTest, CellsOffTheBoardOrThePieceAreLeftOutWithALogLine)
{
    // g3's place runs past the board's last column; v5's place is longer
    // than any of its pieces; the file sets a cell past g9's end.
    std::string objects = Board();
    const std::string g3 = "hint=\"5T 4 2\"", v5 = "hint=\"5N 8 2\"";
    objects.replace(objects.find(g3), g3.size(), "hint=\"5T 16 2\"");
    objects.replace(objects.find(v5), v5.size(), "hint=\"5N 8 19\"");
    std::string xml = kCrossword;
    const std::string g9 = "<part id=\"g9\"><c pos=\"0\" color=\"N\"/>";
    xml.replace(xml.find(g9), g9.size(), g9 + "<c pos=\"4\" color=\"N\"/><c pos=\"-1\" color=\"N\"/>");
    StartCrossword(objects, xml.c_str());
    EXPECT_EQ(env.CountLog("crossword: part 'g9' sets no cell"), 2);
    EXPECT_EQ(env.CountLog("of 'g3' on 'g3ready' lies off the board"), 2);
    EXPECT_EQ(cross->GetBoardCell(18, 2).size(), 1u);
    Drop("v5", "v5");
    EXPECT_EQ(env.CountLog("of 'v5' on 'v5ready' lies off the board"), 3);
    EXPECT_EQ(cross->GetBoardCell(8, 20).size(), 1u);
}

TEST_F(CrossTest, AWordLongerThanTheBoardIsCutToItsLongerSide)
{
    // Two thousand million cells would be some 16 GB of cells.
    std::string objects = Board();
    const std::string piece = "hint=\"5N\"", place = "hint=\"5N 8 2\"";
    objects.replace(objects.find(piece), piece.size(), "hint=\"2000000000N\"");
    objects.replace(objects.find(place), place.size(), "hint=\"2000000000N 8 2\"");
    StartCrossword(objects);
    EXPECT_EQ(env.CountLog("cells long, more than the board's 21: cut to 21"), 2);
    const game::CCrossPart* cut = cross->FindPart("v5");
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->GetLength(), CCrossMinigame::kMaxLength);
    EXPECT_EQ(cut->GetCells().size(), static_cast<std::size_t>(CCrossMinigame::kMaxLength));
}

TEST_F(CrossTest, MissingAreasAndPictureAreReportedAndThePuzzlePlaysOn)
{
    std::string objects = Board("puzzle");
    objects.erase(0, objects.find("<area id=\"right\""));
    StartCrossword(objects);
    const auto boxes = MessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NE(boxes[0].text.find("left"), std::string::npos);
    EXPECT_NE(boxes[1].text.find("puzzle"), std::string::npos);
    Puzzle()->Solve();
    Run(600, 50);
    EXPECT_EQ(env.CountLog("crossword: solved"), 1);
}

} // namespace
