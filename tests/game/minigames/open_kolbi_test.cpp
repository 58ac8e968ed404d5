// The flasks on the real close-up, registry and minigame manager, and their
// pours and search on their own.
#include "game/minigames/KolbiPours.h"
#include "game/minigames/OpenKolbi.h"
#include "graphics/RenderState.h"
#include "graphics/Renderer.h"
#include "scene/ImageObject.h"
#include "tests/support/PuzzleFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using game::COpenKolbi;
using game::puzzletest::Area;
using game::puzzletest::Image;
namespace kolbi = game::kolbi;

// Covers the branches that choose who pours: both full, both empty, one full, and neither full.
// Amounts are listed left, up, down, right, and every row keeps its total, since a pour only moves
// liquid. The equal amounts are tried both ways round because there the order of the two flasks
// decides the direction.
TEST(KolbiPours, EachPourMovesWhatTheSwitchTableSays)
{
    struct Case {
        const char* why;
        kolbi::Amounts before;
        int a, b;
        kolbi::Amounts after;
    };
    // A pour stops when the receiver is full. With 2 in the lower flask, which holds 4, and a full
    // upper flask, only 2 units move, leaving 9 - 2 = 7 above.
    const Case cases[] = {
        {"two full flasks keep theirs", {18, 9, 0, 0}, kolbi::kLeft, kolbi::kUp, {18, 9, 0, 0}},
        {"two empty flasks keep theirs", {18, 0, 0, 0}, kolbi::kDown, kolbi::kUp, {18, 0, 0, 0}},
        {"a full first flask fills the second", {18, 0, 0, 0}, kolbi::kLeft, kolbi::kDown, {14, 0, 4, 0}},
        {"a full first flask gives all it has", {0, 9, 0, 3}, kolbi::kUp, kolbi::kRight, {0, 0, 0, 12}},
        {"a full second flask pours into the first", {0, 9, 2, 0}, kolbi::kDown, kolbi::kUp, {0, 7, 4, 0}},
        {"neither full: the fuller pours", {0, 3, 1, 0}, kolbi::kDown, kolbi::kUp, {0, 0, 4, 0}},
        {"neither full and equal: the second pours into the first",
         {0, 2, 2, 0},
         kolbi::kDown,
         kolbi::kUp,
         {0, 0, 4, 0}},
        {"equal amounts the other way round", {0, 2, 2, 0}, kolbi::kUp, kolbi::kDown, {0, 4, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        kolbi::Amounts amounts = c.before;
        kolbi::Pour(amounts, c.a, c.b);
        EXPECT_EQ(amounts, c.after);
    }
}

// ShortestSwitches lists switch numbers, counted from zero, that bring the right flask to an
// amount, or nothing if no sequence does. Any amount that arrives there is judged at once, so it
// has to come in a single pour. The largest flask pouring into it holds 9, which fits the limit.
TEST(KolbiPours, TheSearchReachesOnlyOneToNineAndTheTargetIsAmongThem)
{
    // Switch 0 joins left and down, switch 1 down and right: the lower flask takes its 4 units and
    // passes them on.
    EXPECT_EQ(kolbi::ShortestSwitches(4), (std::vector<int>{0, 1}));
    EXPECT_EQ(kolbi::ShortestSwitches(9), (std::vector<int>{4, 3}));
    EXPECT_EQ(kolbi::ShortestSwitches(7).size(), 11u);
    for (int amount = 1; amount <= 9; ++amount) {
        SCOPED_TRACE(amount);
        EXPECT_FALSE(kolbi::ShortestSwitches(amount).empty());
    }
    for (int amount = 10; amount <= 18; ++amount) {
        SCOPED_TRACE(amount);
        EXPECT_TRUE(kolbi::ShortestSwitches(amount).empty());
    }
    EXPECT_GE(COpenKolbi::kTargetAmount, 1);
    EXPECT_LE(COpenKolbi::kTargetAmount, 9);
    // Switch 4 fills the upper flask with 9, switch 2 pours 4 of them into the lower one, and
    // switch 3 sends the remaining 5 to the right.
    EXPECT_EQ(kolbi::ShortestSwitches(COpenKolbi::kTargetAmount), (std::vector<int>{4, 2, 3}));
}

// Keeps its own copy of the text, so a record stays valid after the draw call that made it.
struct DrawnText {
    std::u16string text;
    vx::misc::IntRect rect;
    vx::misc::Color color;
};

// Stands in for the text renderer and notes each call without drawing, so tests can read which
// amounts are shown and where.
class TextRecorder final : public vx::graphics::ITextRenderer {
public:
    bool RenderText(vx::graphics::CRenderer&, vx::graphics::CRenderState&, const vx::graphics::CFont*,
                    const char16_t* text, const vx::misc::IntRect& rect, std::uint32_t, int,
                    const vx::misc::Color& color, const vx::misc::Color&, const vx::misc::Color&,
                    const vx::misc::Color&, int, int) override
    {
        // A string must not be built from a null pointer, so a null text is recorded as an empty
        // one.
        texts.push_back({text ? text : u"", rect, color});
        return true;
    }
    std::vector<DrawnText> texts;
};

// Level images per flask: left and right 6, up 3, down 4.
constexpr int kLevelCounts[kolbi::kFlasks] = {6, 3, 4, 6};
// Listed in the same flask order as kLevelCounts: left, up, down, right. Both arrays are read with
// the same index, so they have to be changed together.
constexpr const char* kLevelNames[kolbi::kFlasks] = {"water_l_", "water_u_", "water_d_", "water_r_"};

// Builds the scene's markup. All level images of a flask lie on top of each other, numbered from
// 1, so only their alpha decides which one is seen. The parameter can leave out one of the fixed
// objects listed at the end, but no level image or switch.
std::string Flasks(const std::string& leaveOut = "")
{
    std::string out;
    for (int f = 0; f < kolbi::kFlasks; ++f)
        for (int i = 0; i < kLevelCounts[f]; ++i)
            out += Image(kLevelNames[f] + std::to_string(i + 1), "p", 200 + 250 * f, 300, 60, 100);
    for (int i = 0; i < kolbi::kSwitches; ++i) {
        // Images are placed by their centre and areas by their top-left corner. For the first
        // switch 100 - 80 / 2 = 60 and 800 - 40 / 2 = 780, so picture and area cover the same
        // rectangle.
        out += Image("switch_" + std::to_string(i + 1), "p", 100 + 200 * i, 800, 80, 40);
        out += Area("sw_" + std::to_string(i + 1), 60 + 200 * i, 780, 80, 40);
    }
    for (const char* id : {"yes", "no", "screens", "background2", "front2", "ballon_azot", "background"})
        if (leaveOut != id) out += Image(id, "p", 600, 450, 20, 20);
    return out;
}

class KolbiTest : public game::puzzletest::PuzzleTest {
public:
    void StartFlasks(const std::string& leaveOut = "", bool font = true)
    {
        AddPicture("p", 10, 10);
        AddSound(COpenKolbi::kPourSound);
        AddSound(COpenKolbi::kMoveSound);
        if (font) AddFont(COpenKolbi::kFontName);
        Start(Flasks(leaveOut), COpenKolbi::kTypeName);
        kolbi = PuzzleAs<COpenKolbi>();
        ASSERT_NE(kolbi, nullptr);
        // The renderer now points at a member of this fixture, which TearDown has to undo.
        env.Renderer().SetTextRender(&recorder);
    }
    void TearDown() override
    {
        // Detached before the fixture is destroyed, or the renderer would keep a pointer to a
        // recorder that no longer exists.
        env.Renderer().SetTextRender(nullptr);
        PuzzleTest::TearDown();
    }
    void PressSwitch(int i) { Click(100 + 200 * i, 800); }
    // A press and the wait for its level animations and the switch.
    void Pour(int i)
    {
        // 1100 ms covers the one-second level animation as well as the half second of the turned
        // switch, so the next press is accepted.
        PressSwitch(i);
        Run(1100);
    }
    int Amount(int f) const { return kolbi->GetFlask(f).Amount; }
    // Counts the level images with an alpha above zero; 0 and -1 both count as not shown. During
    // an animation more than one may be visible, so callers wait first.
    int Shown(int f) const
    {
        int n = 0;
        for (const ka::CImageObject* level : kolbi->GetFlask(f).Levels) n += level->GetAlpha() > 0.0f;
        return n;
    }
    std::vector<DrawnText> Texts()
    {
        // Cleared first, so that the result holds the texts of this one draw only.
        recorder.texts.clear();
        DrawPuzzle();
        return recorder.texts;
    }

    COpenKolbi* kolbi = nullptr;
    TextRecorder recorder;
};

TEST_F(KolbiTest, AmountsPickTheirLevelImage)
{
    StartFlasks();
    struct Case {
        int flask, amount, image;
    };
    // Image 0 is the fullest. Six images for 18 units give 3 units each, and a part counts as a
    // whole: 14 needs five steps, so image 1, and a single unit still shows the last image, 5. An
    // empty flask has no image, and an amount above the capacity stays on image 0.
    const Case cases[] = {{kolbi::kLeft, 18, 0}, {kolbi::kLeft, 17, 0}, {kolbi::kLeft, 14, 1}, {kolbi::kLeft, 3, 5},
                          {kolbi::kLeft, 1, 5},  {kolbi::kLeft, 0, -1}, {kolbi::kUp, 9, 0},    {kolbi::kUp, 5, 1},
                          {kolbi::kDown, 4, 0},  {kolbi::kDown, 1, 3},  {kolbi::kRight, 40, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flask * 100 + c.amount);
        EXPECT_EQ(kolbi->ImageOf(c.flask, c.amount), c.image);
    }
    EXPECT_EQ(Shown(kolbi::kLeft), 1);
    EXPECT_EQ(kolbi->GetFlask(kolbi::kLeft).Levels[0]->GetAlpha(), 1.0f);
    for (int f : {kolbi::kUp, kolbi::kDown, kolbi::kRight}) EXPECT_EQ(Shown(f), 0);
}

TEST_F(KolbiTest, APourBetweenTwoEmptyFlasksStillTurnsTheSwitchAndWaitsHalfASecond)
{
    StartFlasks();
    PressSwitch(2);
    EXPECT_EQ(kolbi->GetSwitch(2)->GetAngle(), COpenKolbi::kTurnedAngle);
    EXPECT_EQ(CountStarted(COpenKolbi::kPourSound), 1);
    EXPECT_EQ(Amount(kolbi::kUp), 0);
    EXPECT_EQ(Amount(kolbi::kDown), 0);
    // No level changes here, so the turned switch alone holds back the press. 480 ms is just short
    // of its half second, and the next 32 ms pass it.
    Run(480);
    PressSwitch(4);
    EXPECT_EQ(Amount(kolbi::kUp), 0) << "presses wait while the switch is turned";
    Run(32);
    EXPECT_EQ(kolbi->GetSwitch(2)->GetAngle(), 0.0f);
    PressSwitch(4);
    EXPECT_EQ(Amount(kolbi::kUp), 9);
    EXPECT_EQ(Amount(kolbi::kLeft), 9);
}

TEST_F(KolbiTest, AJudgedPourThatLeavesTheRightFlaskEmptyNeitherSucceedsNorResets)
{
    StartFlasks();
    // Switches 1 and 3 are the two that lead into the right flask, so their pours are judged even
    // though nothing flows. Zero must not count as a wrong amount.
    for (int sw : {1, 3}) {
        SCOPED_TRACE(sw);
        Pour(sw);
        EXPECT_FALSE(kolbi->IsResetPending());
        EXPECT_FALSE(kolbi->IsSuccessRunning());
        EXPECT_EQ(kolbi->GetLamp(0)->GetAlpha(), 0.0f);
        EXPECT_EQ(kolbi->GetLamp(1)->GetAlpha(), 0.0f);
    }
}

TEST_F(KolbiTest, LevelAnimationsTakeOneSecond)
{
    StartFlasks();
    PressSwitch(4);
    Frame();
    ka::CImageObject* up = kolbi->GetFlask(kolbi::kUp).Levels[0];
    // About the middle of the second, so the rising image has to be clearly between hidden and
    // full.
    Run(480);
    EXPECT_GT(up->GetAlpha(), 0.2f);
    EXPECT_LT(up->GetAlpha(), 0.8f);
    PressSwitch(0);
    EXPECT_EQ(Amount(kolbi::kDown), 0) << "presses wait for the level animation";
    Run(528);
    EXPECT_EQ(up->GetAlpha(), 1.0f);
    PressSwitch(0);
    EXPECT_EQ(Amount(kolbi::kDown), 4);
}

TEST_F(KolbiTest, TheSearchsSwitchesFillTheTargetLightYesAndFadeEverythingButTheBackgroundBeforeTheSolve)
{
    StartFlasks();
    const std::vector<int> presses = kolbi::ShortestSwitches(COpenKolbi::kTargetAmount);
    // All but the last pour are waited out. The last is a bare press, so the lamp and the start of
    // the finale can be checked before time moves on.
    for (std::size_t i = 0; i + 1 < presses.size(); ++i) Pour(presses[i]);
    PressSwitch(presses.back());
    EXPECT_EQ(Amount(kolbi::kRight), COpenKolbi::kTargetAmount);
    EXPECT_EQ(kolbi->GetLamp(0)->GetAlpha(), 1.0f);
    EXPECT_TRUE(kolbi->IsSuccessRunning());
    // The lower flask is full at this point, so an accepted press would empty it into the left
    // one; the unchanged 4 shows that the press was ignored.
    PressSwitch(0);
    EXPECT_EQ(Amount(kolbi::kDown), 4) << "the finale takes no presses";
    Run(1088);
    EXPECT_EQ(Texts().size(), 4u);
    Run(32);
    EXPECT_TRUE(Texts().empty()) << "the numbers go 1.1 s into the finale";
    EXPECT_EQ(CountStarted(COpenKolbi::kMoveSound), 0);
    Run(96);
    EXPECT_EQ(CountStarted(COpenKolbi::kMoveSound), 1) << "at 1.2 s";
    EXPECT_LT(Object("front2").GetAlpha(), 1.0f);
    EXPECT_FALSE(Minigames().IsFinishEffectRunning());
    // Brings the finale to 2736 ms, by which time the fade is over and the puzzle has reported
    // itself solved.
    Run(1520);
    EXPECT_TRUE(kolbi->IsFinished());
    EXPECT_TRUE(Minigames().IsFinishEffectRunning());
    EXPECT_EQ(env.CountLog("kolbi: solved"), 1);
    EXPECT_EQ(CountStarted(COpenKolbi::kMoveSound), 1);
    for (const char* faded : {"front2", "screens", "yes", "switch_1"}) {
        SCOPED_TRACE(faded);
        EXPECT_LT(Object(faded).GetAlpha(), 0.01f);
    }
    // The value -1 shows that the fade never gave these two an alpha, while 'no' rests at 0
    // because that lamp was not lit.
    EXPECT_EQ(Object("background").GetAlpha(), -1.0f);
    EXPECT_EQ(Object("ballon_azot").GetAlpha(), -1.0f);
    EXPECT_EQ(Object("no").GetAlpha(), 0.0f);
    Run(4200, 100);
    EXPECT_TRUE(BlockCompleted());
    EXPECT_EQ(Puzzle(), nullptr);
}

TEST_F(KolbiTest, AnyOtherAmountLightsNoAndResetsWithOneFullImageInTheLeftFlask)
{
    StartFlasks();
    Pour(0);
    // Sends 4 units to the right, which is not the target of 5. A bare press is used because a
    // full Pour would run almost to the moment of the reset.
    PressSwitch(1);
    EXPECT_EQ(Amount(kolbi::kRight), 4);
    EXPECT_EQ(kolbi->GetLamp(1)->GetAlpha(), 1.0f);
    EXPECT_TRUE(kolbi->IsResetPending());
    Run(1088);
    EXPECT_EQ(Amount(kolbi::kRight), 4);
    Run(32);
    EXPECT_FALSE(kolbi->IsResetPending());
    EXPECT_EQ(kolbi->GetLamp(1)->GetAlpha(), 0.0f);
    // Two pours and the reset, which plays the same sound once more.
    EXPECT_EQ(CountStarted(COpenKolbi::kPourSound), 3);
    const kolbi::Amounts start = kolbi::kStartAmounts;
    for (int f = 0; f < kolbi::kFlasks; ++f) EXPECT_EQ(Amount(f), start[static_cast<std::size_t>(f)]);
    // The refill has its own one-second animation, so the images are counted only after it ends.
    Run(1100);
    // Only the full image: the one the 14 units showed is gone.
    EXPECT_EQ(Shown(kolbi::kLeft), 1);
    EXPECT_EQ(kolbi->GetFlask(kolbi::kLeft).Levels[0]->GetAlpha(), 1.0f);
    for (int f : {kolbi::kUp, kolbi::kDown, kolbi::kRight}) EXPECT_EQ(Shown(f), 0);
}

TEST_F(KolbiTest, TheAmountsAreDrawnInBlackOnTheScreensAndSolveStartsTheFinaleWithoutALamp)
{
    StartFlasks();
    Pour(4);
    const auto texts = Texts();
    ASSERT_EQ(texts.size(), 4u);
    const struct {
        const char16_t* text;
        // In flask order: left, up, down, right. Switch 4 has split the 18 units into 9 and 9, and
        // empty flasks are drawn as a zero, not left out.
        int x, y;
    } expected[] = {{u"9", 272, 103}, {u"9", 607, 702}, {u"0", 616, 60}, {u"0", 940, 108}};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(texts[i].text, expected[i].text);
        EXPECT_EQ(texts[i].rect.X, expected[i].x);
        EXPECT_EQ(texts[i].rect.Y, expected[i].y);
        EXPECT_EQ(texts[i].rect.Width, 0);
        EXPECT_EQ(texts[i].color.A, 255);
        EXPECT_EQ(texts[i].color.R, 0);
    }
    // A switch is hovered while the pointer is over its area.
    Move(100, 800);
    // Hover numbers start at 1, with 0 for none, unlike the zero-based index of PressSwitch. The
    // first switch's area runs from 60 to 140 across and 780 to 820 down.
    EXPECT_EQ(kolbi->GetHovered(), 1);
    Move(100, 600);
    EXPECT_EQ(kolbi->GetHovered(), 0);
    // Solving this way leaves the amounts as they are and lights no lamp, but the numbers
    // disappear on the same schedule as after a played solution.
    kolbi->Solve();
    EXPECT_EQ(kolbi->GetLamp(0)->GetAlpha(), 0.0f);
    EXPECT_EQ(Amount(kolbi::kUp), 9);
    Run(1120);
    EXPECT_TRUE(Texts().empty());
}

TEST_F(KolbiTest, WithoutItsFontTheAmountsAreNotDrawnWithOneLogLine)
{
    StartFlasks("", false);
    EXPECT_EQ(env.CountLog("kolbi: no font 'pollock2c_40', the amounts are not drawn"), 1);
    EXPECT_TRUE(Texts().empty());
    // The font matters only for drawing, so pours must go on working without it.
    Pour(4);
    EXPECT_EQ(Amount(kolbi::kUp), 9);
}

TEST_F(KolbiTest, AMissingLampGetsTheLookupsMessage)
{
    StartFlasks("no");
    ASSERT_EQ(MessageBoxes().size(), 1u);
    EXPECT_NE(MessageBoxes()[0].text.find("no"), std::string::npos);
    // A wrong amount resets all the same.
    Pour(0);
    PressSwitch(1);
    // The reset must not hang on the lamp being there, or a wrong amount would stay in the right
    // flask.
    EXPECT_TRUE(kolbi->IsResetPending());
}

} // namespace
