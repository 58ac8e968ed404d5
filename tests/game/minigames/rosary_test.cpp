// The rosary on the real close-up, registry, HUD and minigame manager.
#include "game/minigames/RosaryMinigame.h"
#include "game/play/hud/BubbleHelp.h"
#include "game/play/hud/HintButton.h"
#include "game/play/hud/Hud.h"
#include "scene/ImageObject.h"
#include "tests/support/PuzzleFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using game::CRosaryMinigame;
using game::puzzletest::Area;
using game::puzzletest::Image;
using Bead = CRosaryMinigame::Bead;

// The frame's strings: top and bottom run from x 100 to 1100, left and right
// from y 180 to 830, each 120 wide; beads are 60 by 60.
constexpr int kBead = 60;
// Bead centres along a string, x for top and bottom and y for left and right. They are 170 apart,
// so 60 wide beads do not overlap at home.
constexpr int kAlong[4] = {250, 420, 590, 760};
constexpr const char* kStringAreas[4] = {"top", "bottom", "left", "right"};

// Scene text for the whole frame. The only name leaveOut acts on is "light".
std::string Strings(const std::string& leaveOut = "")
{
    // Areas are given by corner and size, beads by centre: the top area spans y 40 to 160, with
    // its beads in the middle at 100.
    std::string out = Area("top", 100, 40, 1000, 120) + Area("bottom", 100, 740, 1000, 120) +
                      Area("left", 40, 180, 120, 650) + Area("right", 1040, 180, 120, 650);
    for (int n = 1; n <= 4; ++n) {
        const std::string i = std::to_string(n);
        const int a = kAlong[n - 1];
        // The scene lists the beads by number across the strings, but the rosary indexes them
        // string by string: bead 0 is top1 and bead 8 is left1.
        out += Image("top" + i, "bead", a, 100, kBead, kBead) + Image("bottom" + i, "bead", a, 800, kBead, kBead) +
               Image("left" + i, "bead", 100, a, kBead, kBead) + Image("right" + i, "bead", 1100, a, kBead, kBead);
    }
    // Flag 2 keeps the light hidden until the rosary is solved.
    if (leaveOut != "light") out += Image("light", "bead", 600, 450, 200, 200, 2);
    return out;
}

class RosaryTest : public game::puzzletest::PuzzleTest {
public:
    // A gateFlags of 0 gives an open gate, 64 a shut one, and a negative value no gate at all.
    // Text in objects replaces the whole board, and leaveOut is then ignored.
    void StartRosary(int gateFlags = 0, const std::string& leaveOut = "", std::uint32_t seed = 1,
                     const std::string& objects = "")
    {
        AddPicture("bead", kBead, kBead);
        AddSound(CRosaryMinigame::kStopSound);
        AddSound(CRosaryMinigame::kDoneSound);
        // The gate is an object of another scene, which has to exist before Start, as the rosary
        // logs a missing gate while starting.
        if (gateFlags >= 0) AddScene("20_Police_Level_1", Image("rosary_area", "bead", 5, 5, 4, 4, gateFlags));
        Start(objects.empty() ? Strings(leaveOut) : objects, CRosaryMinigame::kTypeName, "1200 900", seed);
        rosary = PuzzleAs<CRosaryMinigame>();
        ASSERT_NE(rosary, nullptr);
    }
    // GetBead hands out const beads, while MoveBead needs one it can change.
    Bead& BeadAt(std::size_t i) { return const_cast<Bead&>(rosary->GetBead(i)); }
    vx::misc::FloatVector Pos(std::size_t i) { return rosary->GetBead(i).Image->GetPosition(); }
    // Presses on the bead and drags it by (dx, dy), keeping the press.
    void Grab(std::size_t i)
    {
        // Presses the bead's centre, rounded to whole pixels. An earlier bead of the same string
        // lying there takes the press instead, so tests check GetDragged afterwards.
        const vx::misc::FloatVector p = Pos(i);
        grab = {static_cast<int>(std::lround(p.X)), static_cast<int>(std::lround(p.Y))};
        Down(grab.X, grab.Y);
    }
    void DragBy(int dx, int dy)
    {
        // The pointer's place is kept between calls, so successive drags add up and Up can let go
        // where the last one ended.
        grab = {grab.X + dx, grab.Y + dy};
        EXPECT_TRUE(Move(grab.X, grab.Y));
    }
    // The solver reads the bead's place and drags it home. A press picks the
    // string's first bead under the pointer, so it presses where no earlier
    // bead lies, or first drags such a bead out of the way.
    void DragHome(std::size_t i)
    {
        // Integer division finds the string's first bead: for bead 6, 6 / 4 * 4 is 4.
        const std::size_t first = i / 4 * 4;
        // Looks through the lower indices in order, the same choice a press makes, and returns
        // null where the press would reach bead i.
        const auto earlierAt = [&](vx::misc::IntVector p) -> const Bead* {
            for (std::size_t j = first; j < i; ++j)
                if (rosary->GetBead(j).Image->HitTest(p)) return &rosary->GetBead(j);
            return nullptr;
        };
        // A try either moves a covering bead aside or drags this one home. The limit ends the loop
        // if neither helps, and the caller's own checks then fail.
        for (int tries = 0; tries < 12 && !rosary->IsBeadHome(rosary->GetBead(i)); ++tries) {
            const Bead& bead = rosary->GetBead(i);
            const vx::misc::FloatVector at = bead.Image->GetPosition();
            const Bead* cover = nullptr;
            bool pressed = false;
            // Tries points along the string from one edge of the bead to the other; 27 stays
            // inside its half width of 30.
            for (int o = -27; o <= 27 && !pressed; o += 3) {
                const vx::misc::IntVector p(static_cast<int>(at.X) + (bead.Sideways ? o : 0),
                                            static_cast<int>(at.Y) + (bead.Sideways ? 0 : o));
                // If no point is free, cover is left holding the bead found at the last one, so it
                // is not null in the branch below.
                cover = earlierAt(p);
                if (cover) continue;
                grab = p;
                Down(p.X, p.Y);
                pressed = true;
            }
            if (!pressed) {
                // Wholly under an earlier bead: that one moves 100 towards the middle.
                const vx::misc::FloatVector c = cover->Image->GetPosition();
                grab = {static_cast<int>(c.X), static_cast<int>(c.Y)};
                Down(grab.X, grab.Y);
                // 100 is more than a bead's width of 60, so the bead is uncovered, and a step
                // towards the middle is not cut short by the string's end. A cover at x 250 goes
                // to 350, one at 650 to 550.
                const int step = (bead.Sideways ? c.X < 600 : c.Y < 450) ? 100 : -100;
                DragBy(bead.Sideways ? step : 0, bead.Sideways ? 0 : step);
                Up(grab.X, grab.Y);
                // Starts over with fresh positions, since the bead may still be covered by
                // another.
                continue;
            }
            ASSERT_EQ(rosary->GetDragged(), &bead);
            // The bead moves by as much as the pointer does, so the distance from its centre to
            // home is right wherever on the bead the press landed.
            const vx::misc::FloatVector d = bead.Home - at;
            DragBy(static_cast<int>(std::lround(d.X)), static_cast<int>(std::lround(d.Y)));
            Up(grab.X, grab.Y);
        }
    }
    void SolveString(int s)
    {
        // Clearing a cover can drag a bead away that was already home, so the string is gone over
        // again, up to six times, until it is done.
        for (int pass = 0; pass < 6 && !rosary->GetString(s).Done; ++pass)
            for (int n = 0; n < 4; ++n) DragHome(static_cast<std::size_t>(4 * s + n));
    }

    CRosaryMinigame* rosary = nullptr;
    // The pointer's last place, set by a press and moved on by DragBy.
    vx::misc::IntVector grab;
};

class RosarySeedTest : public RosaryTest, public ::testing::WithParamInterface<std::uint32_t> {};

// Several seeds, because the scramble is random and one lucky layout would prove little.
INSTANTIATE_TEST_SUITE_P(Seeds, RosarySeedTest, ::testing::Values(1u, 2u, 7u, 1234u));

TEST_P(RosarySeedTest, TheScrambleLeavesEveryBeadAwayFromHomeOnItsString)
{
    StartRosary(0, "", GetParam());
    ASSERT_EQ(rosary->GetBeadCount(), 16u);
    for (std::size_t i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        const Bead& bead = rosary->GetBead(i);
        // A bead left at home would give part of the solution away, so the scramble has to move
        // all sixteen.
        EXPECT_FALSE(rosary->IsBeadHome(bead));
        // Only along its string.
        EXPECT_EQ(bead.Sideways ? Pos(i).Y : Pos(i).X, bead.Sideways ? bead.Home.Y : bead.Home.X);
    }
}

TEST_F(RosaryTest, ABeadStopsAtItsStringsEndAndClicksOnlyWhileItStillMoves)
{
    StartRosary();
    Bead& top1 = BeadAt(0);
    struct Case {
        const char* why;
        int dx, dy;
        float x;
        int clicks;
    };
    // The top string's box starts at x 100: a 60 wide bead stops at 130.
    const Case cases[] = {
        {"a push well past the end stops at it", -2000, 0, 130, 1},
        {"a push that cannot move it is silent", -30, 0, 130, 1},
        {"a diagonal push moves it only sideways", 40, 90, 170, 1},
        {"the far end stops it too", 3000, 0, 1070, 2},
    };
    // The cases share one bead and build on each other: x goes to 130, stays, goes to 170 and ends
    // at 1070, which is 1100 less half a bead. The clicks are running totals, so their order
    // matters.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        rosary->MoveBead(top1, c.dx, c.dy);
        EXPECT_EQ(top1.Image->GetPosition().X, c.x);
        EXPECT_EQ(top1.Image->GetPosition().Y, 100.0f);
        EXPECT_EQ(CountStarted(CRosaryMinigame::kStopSound), c.clicks);
    }
    // A left bead moves only up and down, stopped by its box's top at 210.
    Bead& left1 = BeadAt(8);
    // The sideways part of 500 is ignored. The box starts at y 180, and half a bead more gives
    // 210.
    rosary->MoveBead(left1, 500, -1000);
    EXPECT_EQ(left1.Image->GetPosition().X, 100.0f);
    EXPECT_EQ(left1.Image->GetPosition().Y, 210.0f);
}

TEST_F(RosaryTest, AStringIsDoneDuringTheMoveThatBringsItsLastBeadHome)
{
    StartRosary();
    for (std::size_t n = 0; n < 3; ++n) DragHome(n);
    EXPECT_FALSE(rosary->GetString(0).Done) << "three beads home do not finish the string";
    Grab(3);
    ASSERT_EQ(rosary->GetDragged(), &rosary->GetBead(3));
    const vx::misc::FloatVector d = rosary->GetBead(3).Home - Pos(3);
    // There is no Up after this drag: the string must be done from the move alone.
    DragBy(static_cast<int>(std::lround(d.X)), 0);
    EXPECT_TRUE(rosary->GetString(0).Done);
    EXPECT_EQ(rosary->GetDragged(), nullptr) << "the drag is released at once";
    EXPECT_EQ(CountStarted(CRosaryMinigame::kDoneSound), 1);
    // A done string's beads pick nothing.
    Grab(2);
    EXPECT_EQ(rosary->GetDragged(), nullptr);
    // Its home beads glow: added on at alpha 150.
    const auto quads = DrawPuzzle();
    // One quad for each bead of the finished string; the other three strings add none.
    ASSERT_EQ(quads.size(), 4u);
    for (const auto& q : quads) {
        EXPECT_TRUE(q.IsAdditive());
        EXPECT_EQ(q.Alpha(), 150u);
    }
    // One finished string out of four does not solve the rosary.
    EXPECT_FALSE(Minigames().IsFinishEffectRunning());
}

TEST_F(RosaryTest, AllFourStringsShowTheLightAndSolve)
{
    StartRosary();
    for (int s = 0; s < 4; ++s) {
        SCOPED_TRACE(s);
        SolveString(s);
        ASSERT_TRUE(rosary->GetString(s).Done);
    }
    // The cleared flag is what makes the light visible.
    EXPECT_FALSE(Object("light").HasFlag(2));
    EXPECT_TRUE(Minigames().IsFinishEffectRunning());
    EXPECT_EQ(env.CountLog("rosary: solved"), 1);
    // The block completes and the puzzle goes away once the finish effect has ended, so rosary is
    // not used after this.
    Run(4200, 100);
    EXPECT_TRUE(BlockCompleted());
    EXPECT_EQ(Puzzle(), nullptr);
}

TEST_F(RosaryTest, WithoutTheLightTheRosaryIsSolvedAnywayWithOneLogLine)
{
    StartRosary(0, "light");
    for (int s = 0; s < 4; ++s) SolveString(s);
    EXPECT_TRUE(Minigames().IsFinishEffectRunning());
    EXPECT_EQ(env.CountLog("rosary: no object, the rosary is solved without it: 'light'"), 1);
}

TEST_F(RosaryTest, WhileTheGateIsShutPressesPickNothingAndItsOpeningOffersTheSkip)
{
    // Flag 64 on the gate object is what shuts it.
    StartRosary(64);
    Grab(0);
    EXPECT_EQ(rosary->GetDragged(), nullptr);
    EXPECT_NE(std::u16string(window->GetHud().GetBubble().GetText()).find(u"506"), std::u16string::npos)
        << "the press says what the beads wait for";
    EXPECT_TRUE(Move(5, 5)) << "moves are still taken";
    Up(5, 5);
    // Opens the gate as the level would, by clearing the flag. The frame after it lets the rosary
    // notice the change, so it has to come before the skip is checked.
    window->GetLevel()->FindObjectByPath(CRosaryMinigame::kGatePath)->ClearFlags(64);
    Frame();
    EXPECT_TRUE(window->GetHud().GetSkipButton().IsEnabled());
    Grab(0);
    EXPECT_EQ(rosary->GetDragged(), &rosary->GetBead(0));
}

TEST_F(RosaryTest, AMissingGateCountsAsOpenWithOneLogLine)
{
    StartRosary(-1);
    EXPECT_EQ(env.CountLog("rosary: no gate"), 1);
    // Bead 5 is the second of its string, so this press relies on seed 1 leaving bead 4 clear of
    // its centre.
    Grab(5);
    EXPECT_EQ(rosary->GetDragged(), &rosary->GetBead(5));
}

TEST_F(RosaryTest, AStringTooTightToScrambleStopsAfterAHundredExtraMoves)
{
    // The top string's area is the bead's own box: it cannot leave home.
    std::string objects = Area("top", 220, 70, 60, 60) + Image("top1", "bead", 250, 100, kBead, kBead) +
                          Image("light", "bead", 600, 450, 200, 200, 2);
    // The area runs from x 220 to 280, so both ends stop the bead at 250, its home. The scramble
    // has to give up with a log line instead of trying forever.
    StartRosary(0, "", 1, objects);
    // Only the one bead in the scene is counted, so the board also starts with the other strings
    // absent.
    EXPECT_EQ(rosary->GetBeadCount(), 1u);
    EXPECT_TRUE(rosary->IsBeadHome(rosary->GetBead(0)));
    EXPECT_EQ(env.CountLog("rosary: the string is too tight to move this bead from home: 'top1'"), 1);
}

} // namespace
