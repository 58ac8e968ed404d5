// The mirrored suns on the real close-up, registry and minigame manager.
#include "game/minigames/DragonMinigame.h"
#include "scene/ImageObject.h"
#include "tests/support/PuzzleFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using game::CDragonMinigame;
using game::puzzletest::Image;
using vx::misc::FloatVector;

// Two 3 by 3 grids of points numbered 10 + 3 row + column; the right
// track's columns count from the left, the left track's from the right, so
// a mirrored pair of moves keeps both suns at the same numbers. The right
// sun starts on r18 (bottom right), the left on l13 (middle row, inner
// column); each way home leads along the row, then the column.
constexpr int kSpacing = 150;

// Columns grow away from the middle of the board on both tracks. For example r18 is row 2, column
// 2 and lies at (1000, 500), while l13 is row 1, column 0 and lies at (500, 350).
FloatVector PointAt(char track, int row, int column)
{
    return track == 'r' ? FloatVector(700.0f + kSpacing * column, 200.0f + kSpacing * row)
                        : FloatVector(500.0f - kSpacing * column, 200.0f + kSpacing * row);
}

// Row 1, column 2 of the right track gives 10 + 3 + 2, so r15. The numbers run from 10 to 18 and
// keep two digits.
std::string Name(char track, int row, int column) { return track + std::to_string(10 + 3 * row + column); }

// The roads of one grid; `skip` leaves a road out ("l10 up" style).
std::string Links(char track)
{
    std::string out;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) {
            out += "<point id=\"" + Name(track, row, column) + "\">";
            // One step to the right on the screen raises the column on the right track and lowers
            // it on the left one. So the road named right leads from r14 to r15, but from l14 to
            // l13.
            const int sideways = track == 'r' ? 1 : -1;
            const struct {
                const char* name;
                int dr, dc;
            } roads[] = {{"up", -1, 0}, {"left", 0, -sideways}, {"down", 1, 0}, {"right", 0, sideways}};
            for (const auto& road : roads) {
                const int r = row + road.dr, c = column + road.dc;
                // A road off the grid is left out, which gives corners two roads, edges three and
                // the middle four. l10 has only left and down, and several tests rely on the left
                // sun being stuck there.
                if (r < 0 || r > 2 || c < 0 || c > 2) continue;
                out += "<road name=\"" + std::string(road.name) + "\" id=\"" + Name(track, r, c) + "\"/>";
            }
            out += "</point>";
        }
    return out;
}

// Both tracks share one minigame element, so the track letter in a point's name is what tells
// their points apart.
std::string PointsFile()
{
    return "<?xml version=\"1.0\"?>\n<minigames><minigame id=\"dragon\">" + Links('l') + Links('r') +
           "</minigame></minigames>\n";
}

// Home for r is (2, 2), for l (1, 0): along the row first, then the column.
std::string WayBackSteps(char track)
{
    // The home point gets no step of its own. Any other point first moves a column closer and
    // changes its row only once the column fits: r10 goes by r11, r12 and r15 to r18, and l10 goes
    // straight to l13.
    const int homeRow = track == 'r' ? 2 : 1, homeColumn = track == 'r' ? 2 : 0;
    std::string out;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) {
            if (row == homeRow && column == homeColumn) continue;
            const int c = column + (column < homeColumn ? 1 : column > homeColumn ? -1 : 0);
            const int r = column != homeColumn ? row : row + (row < homeRow ? 1 : -1);
            out += "<step now=\"" + Name(track, row, column) + "\" back=\"" + Name(track, r, c) + "\"/>";
        }
    return out;
}

// Takes the steps as text so that a test can pass a broken way home; the default leads both suns
// home from every point.
std::string RoadsFile(const std::string& steps = WayBackSteps('l') + WayBackSteps('r'))
{
    return "<?xml version=\"1.0\"?>\n<roads><road id=\"way_back\">" + steps + "</road></roads>\n";
}

// Each grid point gets a picture under its own name, and the first sun of each side lies on its
// starting point. The second suns carry flag 2 and mark where the final slide ends. The casts lose
// nothing, as the coordinates are whole numbers.
std::string Board()
{
    std::string out;
    for (char track : {'l', 'r'})
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column) {
                const FloatVector at = PointAt(track, row, column);
                out += Image(Name(track, row, column), "dot", static_cast<int>(at.X), static_cast<int>(at.Y), 40, 40);
            }
    const FloatVector left = PointAt('l', 1, 0), right = PointAt('r', 2, 2);
    out += Image("left_sun1", "sun", static_cast<int>(left.X), static_cast<int>(left.Y), 60, 60);
    out += Image("right_sun1", "sun", static_cast<int>(right.X), static_cast<int>(right.Y), 60, 60);
    out += Image("left_sun2", "sun", 350, 750, 60, 60, 2);
    out += Image("right_sun2", "sun", 850, 750, 60, 60, 2);
    out += Image("reset", "button", 600, 820, 80, 40);
    return out;
}

// Sets up the board with its two files and reads the suns' logical points by name. A sun's point
// changes at the press while its picture slides for about half a second, so tests check the point
// at once and the position after a Run.
class DragonTest : public game::puzzletest::PuzzleTest {
public:
    // A null text stands for the complete generated file, and files = false writes neither.
    // Writing comes before Start, because the puzzle has read them, or logged their absence, by
    // the time Start returns.
    void StartSuns(const char* points = nullptr, const char* roads = nullptr, bool files = true)
    {
        AddPicture("dot", 40, 40);
        AddPicture("sun", 60, 60);
        AddPicture("button", 80, 40);
        AddSound(CDragonMinigame::kSlideSound);
        AddParticles(CDragonMinigame::kSparks);
        if (files) {
            env.WriteFile(CDragonMinigame::kPointsFile, points ? points : PointsFile());
            env.WriteFile(CDragonMinigame::kRoadsFile, roads ? roads : RoadsFile());
        }
        Start(Board(), CDragonMinigame::kTypeName);
        suns = PuzzleAs<CDragonMinigame>();
        ASSERT_NE(suns, nullptr);
    }
    // Presses where the object is now, so the name of a sun follows it as it moves. The result
    // says whether the puzzle consumed the press, not whether a sun moved.
    bool Press(const std::string& name)
    {
        const FloatVector at = Object(name.c_str()).GetPosition();
        return Down(static_cast<int>(at.X), static_cast<int>(at.Y));
    }
    // A sun without a point reads as "(none)", so a failing comparison prints a text instead of
    // following a null pointer.
    std::string Left() const { return suns->GetLeftPoint() ? suns->GetLeftPoint()->GetName() : "(none)"; }
    std::string Right() const { return suns->GetRightPoint() ? suns->GetRightPoint()->GetName() : "(none)"; }
    FloatVector Sun(const char* name) { return Object(name).GetPosition(); }
    // A slide's last frame falls just short of its end: within half a unit
    // (a step home's within one).
    static void ExpectAt(FloatVector a, FloatVector b, float within = 0.5f)
    {
        EXPECT_NEAR(a.X, b.X, within);
        EXPECT_NEAR(a.Y, b.Y, within);
    }
    // Keeps the puzzle's own order, and the tests compare whole lists. From r15 that order is r12
    // above, r14 to the left, then r18 below.
    std::vector<std::string> Reachable() const
    {
        std::vector<std::string> out;
        for (const game::CDragonPoint* p : suns->GetReachable()) out.push_back(p->GetName());
        return out;
    }

    CDragonMinigame* suns = nullptr;
};

using Names = std::vector<std::string>;

// With complete files nothing is logged. The right sun in the bottom right corner has two roads,
// up to r15 and left to r17. FindPoint gives null both for an unknown track letter and for a
// number without a point.
TEST_F(DragonTest, PointsComeFromTheirNamesAndTheSunsStartOnL13AndR18)
{
    StartSuns();
    EXPECT_EQ(suns->GetLeftCount(), 9u);
    EXPECT_EQ(suns->GetRightCount(), 9u);
    EXPECT_EQ(Left(), "l13");
    EXPECT_EQ(Right(), "r18");
    EXPECT_EQ(Reachable(), (Names{"r15", "r17"}));
    EXPECT_EQ(suns->GetDirection(), "left");
    EXPECT_EQ(suns->GetForegroundObject(), &Object("right_sun1"));
    EXPECT_EQ(suns->FindPoint("x13"), nullptr);
    EXPECT_EQ(suns->FindPoint("l99"), nullptr);
    EXPECT_NE(suns->FindPoint("r13"), nullptr);
    EXPECT_NE(suns->FindPoint("l13"), nullptr);
    EXPECT_EQ(env.CountLog("dragon:"), 0);
}

// The argument is the right sun's direction and the answer is the left sun's next point, so "left"
// asks for l14's road to the right, l13. An unknown direction gives "-", and so does DirectionTo
// for l12, which is only a diagonal neighbour.
TEST_F(DragonTest, TheMirroredNeighbourSwapsLeftAndRightAndKeepsUpAndDown)
{
    StartSuns();
    const game::CDragonPoint& middle = *suns->FindPoint("l14");
    struct Case {
        const char* direction;
        const char* neighbour;
    };
    // l14's roads on the screen: up l11, down l17, left l15, right l13.
    const Case cases[] = {{"up", "l11"}, {"down", "l17"}, {"left", "l13"}, {"right", "l15"}, {"north", "-"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.direction);
        EXPECT_EQ(middle.MirroredNeighbour(c.direction), c.neighbour);
    }
    EXPECT_EQ(middle.DirectionTo("l11"), "up");
    EXPECT_EQ(middle.DirectionTo("l12"), "-");
}

// r10 has no road from r18, and r18 is the sun's own point. l10 and l14 are linked to l13, where
// the left sun stands, yet presses on the left track move nothing.
TEST_F(DragonTest, APressOnAnUnlinkedRightPointOrAnyLeftPointIsConsumedAndDoesNothing)
{
    StartSuns();
    for (const char* name : {"r10", "r18", "l10", "l14", "left_sun1"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(Press(name));
        EXPECT_EQ(Left(), "l13");
        EXPECT_EQ(Right(), "r18");
        EXPECT_EQ(suns->GetDirection(), "left");
    }
    EXPECT_EQ(CountStarted(CDragonMinigame::kSlideSound), 0);
}

// Each moving sun plays its own slide sound, which makes the count a measure of who moved: two for
// the joint move up, then one more when the right sun goes left alone.
TEST_F(DragonTest, TheLeftSunMovesTheMirroredWayOrStaysWithoutARoad)
{
    StartSuns();
    // Up: both go up, each on its own track.
    EXPECT_TRUE(Press("r15"));
    EXPECT_EQ(Right(), "r15");
    EXPECT_EQ(Left(), "l10");
    EXPECT_EQ(suns->GetDirection(), "up");
    EXPECT_EQ(Reachable(), (Names{"r12", "r14", "r18"}));
    EXPECT_EQ(CountStarted(CDragonMinigame::kSlideSound), 2);
    // 250 ms is about half of the slide, and the extra 300 ms take it past its end. The margins of
    // 10 only demand that the sun has left one point and not yet reached the other.
    Run(250);
    // Halfway the suns are between their points.
    const FloatVector from = PointAt('r', 2, 2), to = PointAt('r', 1, 2);
    EXPECT_LT(Sun("right_sun1").Y, from.Y - 10);
    EXPECT_GT(Sun("right_sun1").Y, to.Y + 10);
    Run(300);
    ExpectAt(Sun("right_sun1"), to);
    ExpectAt(Sun("left_sun1"), PointAt('l', 0, 0));
    // Left on the screen: the left sun would go right, and l10 has no such road.
    EXPECT_TRUE(Press("r14"));
    EXPECT_EQ(Right(), "r14");
    EXPECT_EQ(Left(), "l10");
    EXPECT_EQ(CountStarted(CDragonMinigame::kSlideSound), 3);
    Run(550);
    ExpectAt(Sun("left_sun1"), PointAt('l', 0, 0));
    ExpectAt(Sun("right_sun1"), PointAt('r', 1, 1));
}

// The table checks the pure placement first. Sparks sit behind the motion: y grows downwards, so a
// sun going up has them 40 below it. Sideways the two suns move in opposite ways, so both the
// offsets and the angles swap sides.
TEST_F(DragonTest, TheSparksTrailTheSunsByTheRightSunsLastMove)
{
    struct Case {
        const char* direction;
        FloatVector right;
        float rightAngle;
        FloatVector left;
        float leftAngle;
    };
    const Case cases[] = {
        {"up", {0, 40}, 3.14f, {0, 40}, 3.14f},     {"left", {20, 0}, 1.57f, {-20, 0}, 4.71f},
        {"right", {-20, 0}, 4.71f, {20, 0}, 1.57f}, {"down", {0, -40}, 0.0f, {0, -40}, 0.0f},
        {"-", {0, 0}, 0.0f, {0, 0}, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.direction);
        const CDragonMinigame::SparksPlacement p = CDragonMinigame::SparksFor(c.direction);
        ExpectAt(p.rightOffset, c.right);
        ExpectAt(p.leftOffset, c.left);
        EXPECT_FLOAT_EQ(p.rightAngle, c.rightAngle);
        EXPECT_FLOAT_EQ(p.leftAngle, c.leftAngle);
    }

    StartSuns();
    EXPECT_FALSE(suns->AreRightSparksVisible());
    EXPECT_FALSE(suns->AreLeftSparksVisible());
    // Left alone (the left sun has no road to the screen's right), then up
    // together, then right: the left sun goes left.
    Press("r17");
    EXPECT_TRUE(suns->AreRightSparksVisible());
    EXPECT_FALSE(suns->AreLeftSparksVisible());
    Run(550);
    Press("r14");
    Run(550);
    Press("r15");
    // The checks below need both suns moving, and l11 proves it: r14 took the left sun up to l10,
    // from where it has a road to the left.
    ASSERT_EQ(Left(), "l11");
    EXPECT_TRUE(suns->AreRightSparksVisible());
    EXPECT_TRUE(suns->AreLeftSparksVisible());
    EXPECT_FLOAT_EQ(suns->GetRightSparks().GetRotation(), 4.71f);
    EXPECT_FLOAT_EQ(suns->GetLeftSparks().GetRotation(), 1.57f);
    Frame();
    // The sparks are compared with the sun's position in the same frame, within 0.01, so they have
    // to follow the sliding picture and not its start or end point.
    ExpectAt(suns->GetRightSparks().GetPosition(), Sun("right_sun1") + FloatVector(-20, 0), 0.01f);
    ExpectAt(suns->GetLeftSparks().GetPosition(), Sun("left_sun1") + FloatVector(20, 0), 0.01f);
    Run(520);
    EXPECT_FALSE(suns->AreRightSparksVisible());
    EXPECT_FALSE(suns->AreLeftSparksVisible());
}

// The left sun is on l10 because the second move up found no road there. Reset moves both points a
// step at once, to r15 and l13. The right sun's next step falls between 192 and 224 ms, and the
// left one then waits at home.
TEST_F(DragonTest, ResetWalksBothSunsHomeAStepEveryFifthOfASecond)
{
    StartSuns();
    Press("r15");
    Run(550);
    Press("r12");
    Run(550);
    ASSERT_EQ(Right(), "r12");
    ASSERT_EQ(Left(), "l10");
    EXPECT_TRUE(Press("reset"));
    EXPECT_TRUE(suns->IsSteppingBack());
    EXPECT_EQ(Right(), "r15");
    EXPECT_EQ(Left(), "l13");
    Run(192);
    EXPECT_EQ(Right(), "r15");
    Run(32);
    // Both took their first step; the left sun is home, the right goes on.
    EXPECT_EQ(Right(), "r18");
    EXPECT_EQ(Left(), "l13");
    ExpectAt(Sun("left_sun1"), PointAt('l', 1, 0), 1.0f);
    Run(240);
    EXPECT_FALSE(suns->IsSteppingBack());
    ExpectAt(Sun("right_sun1"), PointAt('r', 2, 2), 1.0f);
    EXPECT_EQ(Reachable(), (Names{"r15", "r17"}));
    EXPECT_EQ(env.CountLog("dragon:"), 0);
}

// With no step to take the stepping state is not entered at all, and 300 ms later both pictures
// are still on their home points.
TEST_F(DragonTest, ResetWithBothSunsHomeOnlyRefreshesTheGlowingPoints)
{
    StartSuns();
    EXPECT_TRUE(Press("reset"));
    EXPECT_FALSE(suns->IsSteppingBack());
    EXPECT_EQ(Reachable(), (Names{"r15", "r17"}));
    Run(300);
    ExpectAt(Sun("right_sun1"), PointAt('r', 2, 2));
    ExpectAt(Sun("left_sun1"), PointAt('l', 1, 0));
}

// One broken way home: `why` becomes the test's name, `steps` replaces the generated steps, and
// `line` is the log text expected once, which may be only its beginning.
struct WayBackCase {
    const char* why;
    const char* steps;
    const char* line;
};

class DragonWayBackTest : public DragonTest, public ::testing::WithParamInterface<WayBackCase> {};

// Both suns first go up, to r12 and l10, and reset sends them back over the broken steps. Counting
// the prefix "dragon:" as well shows that the expected line is the only one, so a cycle cannot
// fill the log.
TEST_P(DragonWayBackTest, AWayHomeThatNeverArrivesStopsTheSunWithOneLogLine)
{
    // The temporary string lives until the end of this full expression, so the pointer stays valid
    // for the whole call.
    StartSuns(nullptr, RoadsFile(GetParam().steps).c_str());
    Press("r15");
    Run(550);
    Press("r12");
    Run(550);
    Press("reset");
    Run(3000);
    EXPECT_FALSE(suns->IsSteppingBack());
    EXPECT_EQ(env.CountLog(GetParam().line), 1);
    EXPECT_EQ(env.CountLog("dragon:"), 1);
    // Forward moves go on from where the sun stopped.
    const std::string from = Right();
    // The sun may have stopped on r12 or on r15, depending on the case. Either way the press goes
    // to the point on its left, r11 or r14.
    EXPECT_TRUE(Press(from == "r12" ? "r11" : "r14"));
    EXPECT_NE(Right(), from);
}

// In the first case the sun reaches r15 and finds no further step. In the second r12 and r15 lead
// to each other. In the third r99 is no point, so the sun does not leave r12. The left sun has a
// good step home in all three.
INSTANTIATE_TEST_SUITE_P(
    Roads, DragonWayBackTest,
    ::testing::Values(WayBackCase{"missing", R"(<step now="r12" back="r15"/><step now="l10" back="l13"/>)",
                                  "dragon: no way back from r15 towards r18: the sun stops there"},
                      WayBackCase{"cycle",
                                  R"(<step now="r12" back="r15"/><step now="r15" back="r12"/>)"
                                  R"(<step now="l10" back="l13"/>)",
                                  "dragon: the way back from "},
                      WayBackCase{"unknown point", R"(<step now="r12" back="r99"/><step now="l10" back="l13"/>)",
                                  "dragon: no way back from r12 towards r18"}),
    [](const ::testing::TestParamInfo<WayBackCase>& info) {
        // The framework accepts no spaces in the names of parameterized tests, so "unknown point"
        // becomes "unknown_point".
        std::string name = info.param.why;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

// The sounds add up as 2 for the first joint move and 1 for each of r12, r11 and r10, so 5. The
// sixth is the final slide, which starts between 496 and 528 ms after the last press, once that
// slide has ended.
TEST_F(DragonTest, TheTargetPairStartsTheFinalSlideOnceBothSlidesEndAndSolvesHalfASecondLater)
{
    StartSuns();
    // Up, up, left, left: the left sun meets its top corner first and waits
    // there against the edges while the right one follows.
    Press("r15");
    // Only 200 ms pass here, so r12 is pressed while both suns are still sliding; the press has to
    // count all the same.
    Run(200);
    for (const char* next : {"r12", "r11"}) {
        Press(next);
        Run(550);
    }
    Press("r10");
    ASSERT_EQ(Left(), CDragonMinigame::kTargetLeft);
    ASSERT_EQ(Right(), CDragonMinigame::kTargetRight);
    Run(496);
    // The right sun's slide is not over yet: no final slide.
    EXPECT_EQ(CountStarted(CDragonMinigame::kSlideSound), 5);
    Run(32);
    EXPECT_EQ(CountStarted(CDragonMinigame::kSlideSound), 6);
    EXPECT_EQ(env.CountLog("dragon: solved"), 0);
    Run(480);
    EXPECT_EQ(env.CountLog("dragon: solved"), 0);
    Run(48);
    EXPECT_EQ(env.CountLog("dragon: solved"), 1);
    ExpectAt(Sun("right_sun1"), Sun("right_sun2"));
    ExpectAt(Sun("left_sun1"), Sun("left_sun2"));
    Run(4200, 100);
    EXPECT_TRUE(BlockCompleted());
}

// Alpha is 128 plus the pulse, capped at 255: a pulse of 0 gives 128, and the top pulse of 128
// would give 256. The low bound of 140 leaves room for frames that miss the exact bottom of the
// pulse.
TEST_F(DragonTest, TheReachablePointsGlowAddedOnAtHalfToFullStrengthOnceASecond)
{
    StartSuns();
    // Both start at the opposite extreme, so the first glow measured replaces them.
    int seenLow = 255, seenHigh = 0;
    for (int frame = 0; frame < 64; ++frame) {
        Frame();
        const int pulse = suns->GetPulse();
        ASSERT_GE(pulse, 0);
        ASSERT_LE(pulse, 128);
        const auto quads = DrawPuzzle();
        for (const char* name : {"r15", "r17"}) {
            SCOPED_TRACE(name);
            const FloatVector at = Object(name).GetPosition();
            const auto over = QuadsOver(quads, SceneTransform(), at.X - 20, at.Y - 20, 40, 40);
            ASSERT_EQ(over.size(), 1u);
            EXPECT_TRUE(over[0].IsAdditive());
            EXPECT_EQ(static_cast<int>(over[0].Alpha()), std::min(255, 128 + pulse));
            seenLow = std::min(seenLow, static_cast<int>(over[0].Alpha()));
            seenHigh = std::max(seenHigh, static_cast<int>(over[0].Alpha()));
        }
    }
    // A second of frames runs the glow from half to full and back.
    EXPECT_LT(seenLow, 140);
    EXPECT_EQ(seenHigh, 255);
    // The glow of a point the right sun cannot reach is not drawn.
    const FloatVector far = Object("r10").GetPosition();
    EXPECT_TRUE(QuadsOver(DrawPuzzle(), SceneTransform(), far.X - 20, far.Y - 20, 40, 40).empty());
}

// The suns still stand on r18 and l13, since the points come from the object names, but without
// roads nothing is reachable. Presses are consumed without effect. Solve skips the "solved" line
// and still completes the block.
TEST_F(DragonTest, WithoutItsFilesThePuzzleLogsThemPressesDoNothingAndTheSkipStillWorks)
{
    StartSuns(nullptr, nullptr, false);
    EXPECT_EQ(env.CountLog("dragon: properties/dragon_roads.xml is missing or malformed"), 1);
    EXPECT_EQ(env.CountLog("dragon: properties/dragon_minigame.xml is missing or malformed"), 1);
    EXPECT_TRUE(suns->GetReachable().empty());
    EXPECT_TRUE(Press("r15"));
    EXPECT_TRUE(Press("reset"));
    EXPECT_EQ(Right(), "r18");
    EXPECT_EQ(Left(), "l13");
    EXPECT_EQ(CountStarted(CDragonMinigame::kSlideSound), 0);
    suns->Solve();
    EXPECT_EQ(env.CountLog("dragon: solved"), 0) << "a skip is not play";
    Run(4200, 100);
    EXPECT_TRUE(BlockCompleted());
}

} // namespace
