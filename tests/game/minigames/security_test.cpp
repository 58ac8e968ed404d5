// The ball ring lock on the real close-up, registry and minigame manager.
#include "game/minigames/SecurityMinigame.h"
#include "scene/ImageObject.h"
#include "tests/support/PuzzleFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using game::CSecurityMinigame;
using game::puzzletest::Area;
using game::puzzletest::Image;
using vx::misc::FloatVector;

// A ring of radius 200 about (600, 450): point 2 on top, 5 right, 8 at the
// bottom, 11 on the left. The red area is everything left of x = 590, the
// green one the rest; blue and yellow lie in a corner no ball reaches.
constexpr int kCx = 600, kCy = 450, kRadius = 200, kRing = 12;
// The edge lies 10 left of the centre line, so balls at x = 600 are clearly green. On the ring
// that makes points 9, 10, 11, 0 and 1 red and points 2 to 8 green.
constexpr int kRedRight = 590;

// Steps 30 degrees per point, with y growing downwards, so -90 degrees is the top. Point 2 is
// (600, 250), point 5 is (800, 450), and point 0 at -150 degrees is (427, 350). Rounding to whole
// numbers matters because Objects casts positions to int; unrounded values would differ from where
// the balls really lie.
FloatVector RingPoint(int i)
{
    const double angle = (-90.0 + 30.0 * (i - 2)) * 3.14159265358979 / 180.0;
    return {static_cast<float>(std::lround(kCx + kRadius * std::cos(angle))),
            static_cast<float>(std::lround(kCy + kRadius * std::sin(angle)))};
}

// The inner slots 0 and 1 of each arm, left, right, up, down.
const FloatVector kInner[4][2] = {
    {{520, 450}, {460, 450}}, {{680, 450}, {740, 450}}, {{600, 360}, {600, 305}}, {{600, 530}, {600, 590}}};

// The comparison is strict because the red area spans x from 0 to 590 and the green one starts at
// 590.
char ColourAt(const FloatVector& p) { return p.X < kRedRight ? 'r' : 'g'; }

// Button b's area is the square at (20, 100 + 120 b).
int ButtonY(int b) { return 130 + 120 * b; }
constexpr int kButtonX = 70;

// All points are written as 0, 0 on purpose: the tests find the tracks where the balls lie, so
// just the number of points in the file counts.
std::string Track(const std::string& id, int points)
{
    std::string out = "<track id=\"" + id + "\">";
    for (int i = 0; i < points; ++i) out += "<p x=\"0\" y=\"0\"/>";
    return out + "</track>";
}

// The defaults, 12 ring points and 5 per arm, are the counts with which the lock is built. The
// unbuilt cases pass other counts.
std::string File(int ring = kRing, int arm = 5)
{
    return "<?xml version=\"1.0\"?>\n<minigame id=\"security\">" + Track("round", ring) + Track("left", arm) +
           Track("right", arm) + Track("up", arm) + Track("down", arm) + "</minigame>";
}

// Describes a starting scene for Objects. Colours are indexed by ball number: 0 to 11 on the ring,
// then two for each arm in the order of kInner.
struct Layout {
    // The colour of ring ball i and of the arms' balls; by default each ring
    // ball takes the colour of the next point forward, so one "right" solves.
    std::vector<char> colours;
    // A smaller number drops balls from the end. It must not exceed the 20 colours and positions,
    // since Objects indexes both without a check.
    int balls = kRing + 8;
    // Buttons' parts, bars or areas the scene lacks.
    std::vector<std::string> leaveOut;
    // One ball of a colour whose area no ball reaches: never solved.
    static Layout Unsolvable()
    {
        Layout layout;
        // Ball 19, the second one of the down arm, gets the blue that lies far off in the corner.
        layout.colours.back() = 'b';
        return layout;
    }
    Layout()
    {
        // The modulo gives ball 11 the colour of point 0. Most balls already fit where they start;
        // ball 1 is green on a red point and ball 8 red on a green one, so the lock does not start
        // solved.
        for (int i = 0; i < kRing; ++i) colours.push_back(ColourAt(RingPoint((i + 1) % kRing)));
        // A turn of the ring leaves these eight balls where they are, so they take the colour of
        // their own place: red on the left arm, green on the other three.
        for (const auto& arm : kInner)
            for (const FloatVector& p : arm) colours.push_back(ColourAt(p));
    }
};

std::string Objects(const Layout& layout)
{
    // Names are compared whole, so leaving out a button takes all four of its part names.
    const auto kept = [&](const std::string& id) {
        return std::find(layout.leaveOut.begin(), layout.leaveOut.end(), id) == layout.leaveOut.end();
    };
    std::string out;
    for (int k = 0; k < layout.balls; ++k) {
        // Past the ring, two balls in a row share an arm: ball 17 gives (17 - 12) / 2 = 2, the up
        // arm, and 5 % 2 = 1, its second slot at (600, 305).
        const FloatVector p = k < kRing ? RingPoint(k) : kInner[(k - kRing) / 2][(k - kRing) % 2];
        // The name carries both the number and the colour, as in "0ball_r"; a letter without an
        // area leaves the ball without a colour.
        out += Image(std::to_string(k) + "ball_" + layout.colours[static_cast<std::size_t>(k)], "ball",
                     static_cast<int>(p.X), static_cast<int>(p.Y), 30, 30);
    }
    for (int b = 0; b < CSecurityMinigame::ButtonCount; ++b) {
        const std::string name = CSecurityMinigame::ButtonName(b);
        for (const char* part : {"_arrow", "_light", "_panel"})
            if (kept(name + part)) out += Image(name + part, "button", kButtonX, ButtonY(b), 100, 100, 2);
        if (kept(name + "_area")) out += Area(name + "_area", kButtonX - 50, ButtonY(b) - 50, 100, 100);
    }
    // The bars start on the four junctions. Their order is left, right, down, up, while kInner has
    // up before down, so the two must not be indexed with the same number.
    const int bars[4][2] = {{400, 450}, {800, 450}, {600, 650}, {600, 250}};
    const char* barNames[4] = {"line_left", "line_right", "line_down", "line_up"};
    for (int i = 0; i < 4; ++i)
        if (kept(barNames[i])) out += Image(barNames[i], "bar", bars[i][0], bars[i][1], 120, 10);
    const std::pair<std::string, std::string> areas[] = {
        {"red_area", Area("red_area", 0, 0, kRedRight, 900)},
        {"green_area", Area("green_area", kRedRight, 0, 1200 - kRedRight, 900)},
        {"blue_area", Area("blue_area", 1150, 0, 10, 10)},
        {"yellow_area", Area("yellow_area", 1170, 0, 10, 10)}};
    for (const auto& [id, area] : areas)
        if (kept(id)) out += area;
    return out;
}

class SecurityTest : public game::puzzletest::PuzzleTest {
public:
    // An empty file string writes no file at all, which is how the missing-file case is made. File
    // and scene have to be ready before Start, because the puzzle is built from both.
    void StartLock(const Layout& layout = Layout(), const std::string& file = File())
    {
        AddPicture("ball", 30, 30);
        AddPicture("button", 100, 100);
        AddPicture("bar", 120, 10);
        AddSound(CSecurityMinigame::kRotateSound);
        if (!file.empty()) env.WriteFile(CSecurityMinigame::kFile, file);
        Start(Objects(layout), "security");
        lock = PuzzleAs<CSecurityMinigame>();
        ASSERT_NE(lock, nullptr);
    }
    bool Press(int button) { return Down(kButtonX, ButtonY(button)); }
    // A press, then the move and the lock-out to their end.
    void PressAndWait(int button)
    {
        ASSERT_TRUE(Press(button));
        // 600 ms is more than the 0.5 s lock-out, so the next press in a test is taken. Without
        // the wait it would be refused.
        Run(600);
        ASSERT_FALSE(lock->IsBusy());
    }
    // Gives where the ball is now, which during a move or a fade is not yet where it will end.
    FloatVector At(int ball) { return lock->GetBall(static_cast<std::size_t>(ball)).GetPosition(); }
    // Inside the class this hides the free function of the same name; it reads the built lock's
    // points, not the file text. The point has to exist in the track, since the index is not
    // checked.
    FloatVector Track(const char* track, int point) { return lock->GetTrack(track)[static_cast<std::size_t>(point)]; }
    int Sounds() { return CountStarted(CSecurityMinigame::kRotateSound); }

    CSecurityMinigame* lock = nullptr;
};

// Compares with a small tolerance because moved balls and bars may end a rounding error away from
// the exact point.
void ExpectAt(const FloatVector& actual, const FloatVector& expected)
{
    EXPECT_NEAR(actual.X, expected.X, 1e-3f);
    EXPECT_NEAR(actual.Y, expected.Y, 1e-3f);
}

// Slots 0 and 1 are the inner balls' places, slot 2 is the ring junction, and slots 3 and 4 carry
// on outward by the same step. The left arm runs 520, 460, 400, 340, 280 in x, although its file
// points are all zero.
TEST_F(SecurityTest, TheArmsAreBuiltOutwardFromTheirJunctions)
{
    StartLock();
    ASSERT_TRUE(lock->IsBuilt());
    ASSERT_EQ(lock->GetBallCount(), 20u);
    struct Case {
        const char* arm;
        int junction;
        FloatVector step;
        int firstBall;
    };
    const Case cases[] = {
        {"left", 11, {-60, 0}, 12}, {"right", 5, {60, 0}, 14}, {"up", 2, {0, -55}, 16}, {"down", 8, {0, 60}, 18}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arm);
        ExpectAt(Track(c.arm, 0), At(c.firstBall));
        ExpectAt(Track(c.arm, 1), At(c.firstBall + 1));
        ExpectAt(Track(c.arm, 2), RingPoint(c.junction));
        ExpectAt(Track(c.arm, 3), RingPoint(c.junction) + c.step);
        ExpectAt(Track(c.arm, 4), RingPoint(c.junction) + c.step * 2.0f);
    }
    for (int i = 0; i < kRing; ++i) ExpectAt(Track("round", i), RingPoint(i));
}

// The band is not symmetric: 2.9 to the right still counts, but 2.5 to the left does not. That
// fits coordinates cut to whole numbers first. From x = 400, 402.9 becomes 402 and is 2 away,
// while 397.5 becomes 397 and is 3 away.
TEST_F(SecurityTest, ABallIsOnAPointWithinThreeUnitsInXAndY)
{
    StartLock();
    game::CSecurityBall& ball = lock->GetBall(11);
    const FloatVector p = RingPoint(11);
    struct Case {
        FloatVector offset;
        int expected;
    };
    const Case cases[] = {{{2, 0}, 11}, {{0, 2}, 11},  {{-2, -2}, 11},   {{2.9f, 2.9f}, 11},
                          {{3, 0}, -1}, {{0, -3}, -1}, {{-2.5f, 0}, -1}, {{3.9f, 0}, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset.X << ", " << c.offset.Y);
        // Moving the scene object is enough to change the answer, so the index follows the current
        // position and not a stored one.
        ball.GetObject()->SetPosition(p.X + c.offset.X, p.Y + c.offset.Y);
        EXPECT_EQ(lock->FindPointIndex(ball, "round"), c.expected);
    }
}

TEST_F(SecurityTest, TheRingTurnsRoundPastItsEnds)
{
    // With the default layout the first right turn would solve the lock and end the puzzle before
    // the other steps.
    StartLock(Layout::Unsolvable());
    struct Step {
        const char* why;
        int button, ball;
        FloatVector expected;
    };
    // The rows build on each other. Ball 11 goes to points 0 and 1 with the two right turns, then
    // back to 0 and 11 with two left turns; the last left turn carries ball 0 from its own point
    // to 11.
    const Step steps[] = {
        {"forward from the last point to 0", CSecurityMinigame::Right, 11, RingPoint(0)},
        {"and every ring ball one on", CSecurityMinigame::Right, 3, RingPoint(5)},
        {"back from 0 to the last point", CSecurityMinigame::Left, 11, RingPoint(0)},
        {"then back from the last point", CSecurityMinigame::Left, 11, RingPoint(11)},
        {"and ball 0 back past point 0", CSecurityMinigame::Left, 0, RingPoint(11)},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.why);
        PressAndWait(s.button);
        ExpectAt(At(s.ball), s.expected);
    }
    EXPECT_EQ(Sounds(), 5);
    // The arms' inner balls never turned.
    ExpectAt(At(12), kInner[0][0]);
}

TEST_F(SecurityTest, AJunctionBallLeavesTheRingOnTheArmAndComesBack)
{
    StartLock(Layout::Unsolvable());
    // Edge pushes all four arms one slot outward, so a junction is filled again by the ball that
    // was in slot 1.
    PressAndWait(CSecurityMinigame::Edge);
    // Ball 11 went from the left junction to slot 3; the arm's slot 1 ball
    // came onto the junction.
    ExpectAt(At(11), Track("left", 3));
    ExpectAt(At(13), RingPoint(11));
    // The turn moves the balls that lie on the ring at that moment, whatever their numbers: ball
    // 13 now takes part and ball 11, out on the arm, does not.
    PressAndWait(CSecurityMinigame::Right);
    ExpectAt(At(11), Track("left", 3));
    ExpectAt(At(13), RingPoint(0));
    ExpectAt(At(10), RingPoint(11));
    // Back in: the ball that turned onto the junction goes to slot 1, ball
    // 11 back onto the junction, where it turns again.
    PressAndWait(CSecurityMinigame::Center);
    ExpectAt(At(10), Track("left", 1));
    ExpectAt(At(11), RingPoint(11));
    // Ball 11 is a ring ball again and turns on, while ball 10 has taken its place in the arm and
    // stays behind.
    PressAndWait(CSecurityMinigame::Right);
    ExpectAt(At(11), RingPoint(0));
    ExpectAt(At(10), Track("left", 1));
}

TEST_F(SecurityTest, TheArmsStopAtTwoSlotsOutAndAtHomeButEveryPressLocks)
{
    StartLock(Layout::Unsolvable());
    // Taken before the first press, because the expected bar positions are counted from home and
    // not from the previous row.
    const FloatVector bars[4] = {lock->GetArmBar(0).GetPosition(), lock->GetArmBar(1).GetPosition(),
                                 lock->GetArmBar(2).GetPosition(), lock->GetArmBar(3).GetPosition()};
    // line_left, line_right, line_down, line_up.
    const FloatVector step[4] = {{-60, 0}, {60, 0}, {0, 60}, {0, -55}};
    // level runs from 0 at home to 2 fully out. sounds is the running total, so a press that moves
    // nothing repeats the number of the row before.
    struct Step {
        const char* why;
        int button, level, sounds;
        float barSteps;
    };
    const Step steps[] = {
        {"center at home only locks", CSecurityMinigame::Center, 0, 0, 0},
        {"edge once", CSecurityMinigame::Edge, 1, 1, 1},
        {"edge twice", CSecurityMinigame::Edge, 2, 2, 2},
        {"a third edge only locks", CSecurityMinigame::Edge, 2, 2, 2},
        {"center once", CSecurityMinigame::Center, 1, 3, 1},
        {"center back home", CSecurityMinigame::Center, 0, 4, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.why);
        ASSERT_TRUE(Press(s.button));
        EXPECT_TRUE(lock->IsBusy());
        Run(480);
        EXPECT_TRUE(lock->IsBusy()) << "the lock-out lasts 0.5 s";
        // The refused press must not start the lock-out anew either: the lock is free again 528 ms
        // after the first one.
        EXPECT_FALSE(Press(s.button)) << "a press while locked is not taken";
        Run(48);
        EXPECT_FALSE(lock->IsBusy());
        EXPECT_EQ(lock->GetArmLevel(), s.level);
        EXPECT_EQ(Sounds(), s.sounds);
        for (int b = 0; b < 4; ++b) ExpectAt(lock->GetArmBar(b).GetPosition(), bars[b] + step[b] * s.barSteps);
    }
}

// The steps in time are a fade-out of about 200 ms, the jump home while the balls are invisible,
// and a fade-in of the same length.
TEST_F(SecurityTest, ResetFadesOutPutsEverythingHomeAndFadesIn)
{
    StartLock(Layout::Unsolvable());
    PressAndWait(CSecurityMinigame::Edge);
    PressAndWait(CSecurityMinigame::Right);
    const FloatVector barHome = lock->GetArmBar(0).GetStartPosition();
    ASSERT_TRUE(Press(CSecurityMinigame::Reset));
    // The arm level drops to 0 with the press itself, while the balls and bars are still out and
    // just beginning to fade.
    EXPECT_EQ(lock->GetArmLevel(), 0);
    Run(100);
    // Half faded after 100 ms, and ball 11 has not moved yet; jumping earlier would be seen.
    EXPECT_NEAR(Object("0ball_r").GetAlpha(), 0.5f, 0.01f);
    ExpectAt(At(11), Track("left", 3));
    Run(112);
    // The jump home came at the end of the fade-out.
    for (int k = 0; k < 20; ++k) {
        SCOPED_TRACE(k);
        ExpectAt(At(k), lock->GetBall(static_cast<std::size_t>(k)).GetStartPosition());
    }
    ExpectAt(lock->GetArmBar(0).GetPosition(), barHome);
    // Now 308 ms after the press, about halfway through the fade-in. The next run reaches 420 ms,
    // past its end.
    Run(96);
    EXPECT_TRUE(lock->IsResetting());
    EXPECT_LT(Object("0ball_r").GetAlpha(), 1.0f);
    Run(112);
    EXPECT_FALSE(lock->IsResetting());
    EXPECT_EQ(Object("0ball_r").GetAlpha(), 1.0f);
    // Locked for 0.5 s after the jump.
    EXPECT_TRUE(lock->IsBusy());
    Run(400);
    EXPECT_FALSE(lock->IsBusy());
    // With the level back at 0, center has nothing to pull in: it locks without a sound and ball
    // 12 keeps its slot. A level left at 1 would move the arms past home.
    const int sounds = Sounds();
    PressAndWait(CSecurityMinigame::Center);
    EXPECT_EQ(Sounds(), sounds);
    ExpectAt(At(12), kInner[0][0]);
}

TEST_F(SecurityTest, ThePressThatCompletesTheColoursSolvesHalfASecondLater)
{
    StartLock();
    // Balls 1 and 8 lie in the wrong colour until the ring has turned by one.
    EXPECT_FALSE(lock->IsSolvedPending());
    ASSERT_TRUE(Press(CSecurityMinigame::Right));
    // Decided by where the balls are going.
    EXPECT_TRUE(lock->IsSolvedPending());
    // The decision falls at the press, but the finish waits: nothing at 496 ms, running by 528 ms.
    Run(496);
    EXPECT_FALSE(Minigames().IsFinishEffectRunning());
    Run(32);
    EXPECT_TRUE(Minigames().IsFinishEffectRunning());
    EXPECT_EQ(env.CountLog("security: solved"), 1);
    Run(4200, 100);
    EXPECT_TRUE(BlockCompleted());
}

TEST_F(SecurityTest, PointerMovesAreTakenAndLightTheHoveredButton)
{
    StartLock();
    EXPECT_TRUE(Move(kButtonX, ButtonY(CSecurityMinigame::Edge)));
    EXPECT_FALSE(Object("edge_light").HasFlag(2));
    EXPECT_TRUE(Object("reset_light").HasFlag(2));
    EXPECT_TRUE(Move(900, 100));
    EXPECT_TRUE(Object("edge_light").HasFlag(2));
    // A press on no button is not taken.
    EXPECT_FALSE(Down(900, 100));
    // A press beside the buttons starts no lock-out, unlike a center or edge press that moves
    // nothing.
    EXPECT_FALSE(lock->IsBusy());
}

TEST_F(SecurityTest, ABallOfNoKnownColourIsLeftOutOfTheCheck)
{
    Layout layout;
    // Ball 19 gets a letter that belongs to none of the four areas. If it counted as misplaced,
    // the lock could not be solved; it is logged once and passed over instead.
    layout.colours[19] = 'q';
    StartLock(layout);
    EXPECT_EQ(env.CountLog("security: ball '19ball_q' has no colour"), 1);
    ASSERT_TRUE(Press(CSecurityMinigame::Right));
    EXPECT_TRUE(lock->IsSolvedPending());
}

TEST_F(SecurityTest, MissingPiecesGetTheLookupsMessagesAndTheLockPlaysOn)
{
    Layout layout = Layout::Unsolvable();
    layout.leaveOut = {"edge_arrow", "edge_light", "edge_panel", "edge_area", "line_up", "yellow_area"};
    StartLock(layout);
    ASSERT_TRUE(lock->IsBuilt());
    // Each lookup that finds nothing says so ("line_up" is looked up with
    // the tracks and again for its bar) and hands back the placeholder.
    const auto boxes = MessageBoxes();
    // Six names are missing, and "line_up" is reported twice, which makes seven.
    ASSERT_EQ(boxes.size(), 7u);
    for (const auto& box : boxes) EXPECT_EQ(box.caption, "Error");
    for (const char* id : {"edge_arrow", "edge_light", "edge_panel", "edge_area", "line_up", "yellow_area"}) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(std::any_of(boxes.begin(), boxes.end(),
                                [&](const auto& box) { return box.text.find(id) != std::string::npos; }));
    }
    // The placeholder area takes no press; the other buttons work.
    EXPECT_FALSE(Press(CSecurityMinigame::Edge));
    // The ring still turns although a button, a bar and one colour's area are absent, so none of
    // them is needed for building the lock.
    PressAndWait(CSecurityMinigame::Right);
    ExpectAt(At(11), RingPoint(0));
}

// One way to keep the lock from being built. An empty file means no file is written, and log is a
// part of the expected log line, not the whole of it.
struct Unbuilt {
    const char* name;
    std::string file;
    int balls;
    const char* log;
};

class SecurityUnbuiltTest : public SecurityTest, public ::testing::WithParamInterface<Unbuilt> {};

TEST_P(SecurityUnbuiltTest, WithoutItsGeometryTheLockIsNotBuiltAndOnlyTheSkipSolvesIt)
{
    Layout layout;
    layout.balls = GetParam().balls;
    StartLock(layout, GetParam().file);
    EXPECT_FALSE(lock->IsBuilt());
    EXPECT_EQ(env.CountLog(GetParam().log), 1);
    // Presses are refused in this state even though the buttons themselves are in the scene.
    EXPECT_FALSE(Press(CSecurityMinigame::Right));
    EXPECT_FALSE(Press(CSecurityMinigame::Edge));
    EXPECT_EQ(Sounds(), 0);
    // An unbuilt lock must not count as solved on its own, for example because there are no balls
    // to find misplaced.
    Run(600);
    EXPECT_FALSE(Minigames().IsFinishEffectRunning());
    // Solve works without any geometry, so the player can still get past the puzzle.
    lock->Solve();
    Run(4200, 100);
    EXPECT_TRUE(BlockCompleted());
}

// The first three cases spoil the file as a whole, the next two a track's length, and the last the
// number of balls: 19 where 20 are needed. The function at the end names the cases, so the names
// have to be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, SecurityUnbuiltTest,
    ::testing::Values(Unbuilt{"NoFile", "", kRing + 8, "security_minigame.xml is missing or malformed"},
                      Unbuilt{"Malformed", "<?xml version=\"1.0\"?>\n<minigame id=\"security\"><track", kRing + 8,
                              "security_minigame.xml is missing or malformed"},
                      Unbuilt{"AnotherPuzzlesFile", "<?xml version=\"1.0\"?>\n<minigame id=\"six\"/>", kRing + 8,
                              "has no element minigame of id security"},
                      Unbuilt{"ElevenRingPoints", File(11), kRing + 8, "'round' has 11 points"},
                      Unbuilt{"FourSlotArms", File(kRing, 4), kRing + 8, "'left' has 4 points"},
                      Unbuilt{"ABallShort", File(), kRing + 7, "19 balls for 12 ring points"}),
    [](const ::testing::TestParamInfo<Unbuilt>& info) { return std::string(info.param.name); });

} // namespace
