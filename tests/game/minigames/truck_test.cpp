// The ball routing puzzle on the real close-up, registry and minigame manager.
#include "game/minigames/TruckMinigame.h"
#include "scene/ImageObject.h"
#include "tests/support/PuzzleFixture.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using game::CTruckMinigame;
using game::puzzletest::Area;
using game::puzzletest::Image;

// point1 - point2 - point3 along the top; from point2 down through point4
// to point5, from point3 down through point8 to point6, and point5 -
// point6 along the bottom: a cycle through point2, point3, point6, point5.
const std::map<std::string, std::pair<int, int>> kPoints = {
    {"point1", {200, 300}}, {"point2", {400, 300}}, {"point3", {600, 300}}, {"point4", {400, 450}},
    {"point5", {400, 600}}, {"point6", {600, 600}}, {"point8", {600, 450}}};

// Builds the puzzle's XML. Without an argument it holds the five paths of the map above, numbered
// 0 to 4 in document order; a given text replaces all of them, which is how the bad-file cases put
// in their own paths.
std::string Network(const std::string& paths = "")
{
    const auto path = [](int id, std::initializer_list<const char*> points) {
        std::string out = "<path id=\"" + std::to_string(id) + "\" direction=\"d\" reverse=\"r\">";
        for (const char* p : points) out += "<p id=\"" + std::string(p) + "\"/>";
        return out + "</path>";
    };
    const std::string body = paths.empty() ? path(0, {"point1", "point2"}) + path(1, {"point2", "point3"}) +
                                                 path(2, {"point2", "point4", "point5"}) +
                                                 path(3, {"point3", "point8", "point6"}) + path(4, {"point5", "point6"})
                                           : paths;
    return "<?xml version=\"1.0\"?>\n<minigame id=\"truck\">" + body + "</minigame>";
}

// Image has no parameter for a hint, so the attribute is spliced in before image_id. If the text
// had no " image_id", insert would throw out_of_range. The width serves as the height too.
std::string Hinted(const std::string& id, const std::string& picture, const std::string& point, int w)
{
    // An unknown point throws here, so a ball with a bad hint has to be built separately in
    // Objects.
    const auto& [x, y] = kPoints.at(point);
    std::string image = Image(id, picture, x, y, w, w);
    return image.insert(image.find(" image_id"), " hint=\"" + point + "\"");
}

struct Layout {
    std::string yellowAt = "point3";
    // A green dot, which no ball can fill.
    std::string greenDotAt;
    // When not empty, Objects adds a ball bball_red2 at (1000, 800) with this text as its hint,
    // away from every point of the map.
    std::string badHint;
};

// Builds the scene's objects. The point areas are given by their corner, hence the 10 subtracted
// for a 20 unit square, while the pictures are placed by their centre. Each ball lies on its
// start, and the two dots lie on other points, so the board begins unsolved.
std::string Objects(const Layout& layout)
{
    std::string out;
    for (const auto& [name, at] : kPoints) out += Area(name, at.first - 10, at.second - 10, 20, 20);
    out += Hinted("dot_red1", "dot", "point6", 24) + Hinted("dot_yellow1", "dot", "point1", 24);
    if (!layout.greenDotAt.empty()) out += Hinted("dot_green1", "dot", layout.greenDotAt, 24);
    out += Hinted("start_red1", "start", "point1", 24) + Hinted("start_yellow1", "start", layout.yellowAt, 24);
    out += Hinted("bball_red1", "ball", "point1", 30) + Hinted("bball_yellow1", "ball", layout.yellowAt, 30);
    if (!layout.badHint.empty()) {
        std::string stray = Image("bball_red2", "ball", 1000, 800, 30, 30);
        out += stray.insert(stray.find(" image_id"), " hint=\"" + layout.badHint + "\"");
    }
    out += Image("lbball_red1", "look", 50, 50, 32, 32, 2) + Image("lbball_yellow1", "look", 50, 50, 32, 32, 2);
    out += Image("button_reset", "button", 1100, 100, 60, 60) + Image("light_reset", "button", 1100, 100, 60, 60, 2);
    out += Image("shadow", "shadow", 50, 150, 36, 36, 2) + Image("white_light", "white", 50, 250, 40, 40, 2) +
           Image("red_light", "red", 50, 350, 44, 44, 2);
    return out;
}

class TruckTest : public game::puzzletest::PuzzleTest {
public:
    // Pictures, sounds and the puzzle file have to be in place before Start builds the scene.
    // Apart from dot and start, which share 24, and the two button objects, every kind of picture
    // has a size of its own, so the drawing tests can tell by size which one a quad shows.
    void StartBoard(const Layout& layout = Layout(), const std::string& file = Network())
    {
        const std::pair<const char*, int> pictures[] = {{"dot", 24},    {"start", 24},  {"ball", 30},  {"look", 32},
                                                        {"button", 60}, {"shadow", 36}, {"white", 40}, {"red", 44}};
        for (const auto& [id, size] : pictures)
            AddPicture(id, static_cast<std::uint32_t>(size), static_cast<std::uint32_t>(size));
        for (const char* sound : {CTruckMinigame::kMoveSound, CTruckMinigame::kPathOpenSound,
                                  CTruckMinigame::kPathClosedSound, CTruckMinigame::kFinishSound})
            AddSound(sound);
        // An empty text leaves the file unwritten, which is the case of a missing file.
        if (!file.empty()) env.WriteFile(CTruckMinigame::kFile, file);
        Start(Objects(layout), "truck");
        board = PuzzleAs<CTruckMinigame>();
        ASSERT_NE(board, nullptr);
    }
    // Returns whether the press was taken: true when it selects or deselects a ball, but false on
    // a lit spot, even though that press starts the move.
    bool PressPoint(const std::string& point)
    {
        const auto& [x, y] = kPoints.at(point);
        return Down(x, y);
    }
    vx::misc::FloatVector BallAt(const char* ball) { return board->FindBall(ball)->GetPosition(); }
    void ExpectAtPoint(const char* ball, const std::string& point)
    {
        const auto& [x, y] = kPoints.at(point);
        EXPECT_NEAR(BallAt(ball).X, static_cast<float>(x), 0.5f);
        EXPECT_NEAR(BallAt(ball).Y, static_cast<float>(y), 0.5f);
    }
    // Each route's points joined by spaces.
    std::vector<std::string> Routes()
    {
        std::vector<std::string> out;
        for (const auto& route : board->GetRoutes()) {
            std::string text;
            for (const std::string& p : route.m_Points) text += (text.empty() ? "" : " ") + p;
            out.push_back(text);
        }
        return out;
    }

    // Frames until the ball's move is over.
    void FinishMove()
    {
        // The limit of 20 frames, two seconds, is well above the longest move here of 0.6 s, so a
        // ball that does not arrive fails the assertion instead of hanging the test.
        for (int frames = 0; board->IsMoving() && frames < 20; ++frames) Frame(100);
        ASSERT_FALSE(board->IsMoving());
    }

    CTruckMinigame* board = nullptr;
};

TEST(TruckKeyTest, TheKeyLiesBetweenTheFirstUnderscoreAndTheLastCharacter)
{
    // In "a_b_c9" the first underscore counts, so the key keeps the second one: "b_c". Names with
    // no underscore, or with at most one character behind it, give an empty key.
    const std::pair<const char*, const char*> cases[] = {
        {"bball_red1", "red"}, {"dot_lemon2", "lemon"}, {"ball", ""}, {"a_b_c9", "b_c"}, {"x_", ""}, {"x_1", ""}};
    for (const auto& [name, key] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(CTruckMinigame::ParseKey(name), key);
    }
}

TEST_F(TruckTest, RoutesRunBothWaysAlongPathsAndNeverBackThroughAJunction)
{
    // Yellow out of the way at the top right; red's spot is point6.
    StartBoard();
    ASSERT_EQ(board->GetPathCount(), 5u);
    // Only the object's position changes, and that is enough to free point3, so a ball blocks the
    // point where it stands, not the one its hint names.
    board->FindBall("bball_yellow1")->m_Object->SetPosition(1000, 100);
    ASSERT_TRUE(PressPoint("point1"));
    EXPECT_EQ(board->GetSelected(), board->FindBall("bball_red1"));
    // Down point3's path forwards and point5's path backwards from point6;
    // a chain that comes round to point6 again still ends there, but goes
    // no further.
    const std::vector<std::string> expected = {
        "point1 point2 point3 point8 point6", "point1 point2 point3 point8 point6 point5 point6",
        "point1 point2 point4 point5 point6", "point1 point2 point4 point5 point6 point8 point3 point8 point6"};
    EXPECT_EQ(Routes(), expected);
    // Four routes end at point6, but the spot there is listed as one target.
    ASSERT_EQ(board->GetTargets().size(), 1u);
    EXPECT_EQ(board->GetTargets()[0], board->FindSpot("dot_red1"));
    EXPECT_EQ(CountStarted(CTruckMinigame::kPathOpenSound), 1);
}

TEST_F(TruckTest, TheShortestRouteIsTakenTiesGoingToTheFirstExplored)
{
    StartBoard();
    board->FindBall("bball_yellow1")->m_Object->SetPosition(1000, 100);
    ASSERT_TRUE(PressPoint("point1"));
    EXPECT_FALSE(PressPoint("point6")) << "a press on a lit spot is not taken";
    EXPECT_TRUE(board->IsMoving());
    // A move takes 0.15 s for each step between points, whatever the distance: four steps make 0.6
    // s. After 300 ms two steps are done, which puts the ball on the route's third point.
    EXPECT_NEAR(board->GetMoveDuration(), 0.6f, 1e-5f);
    EXPECT_EQ(CountStarted(CTruckMinigame::kMoveSound), 1);
    Run(300, 100);
    // Through point3, the first explored of two routes of five points.
    ExpectAtPoint("bball_red1", "point3");
    Run(300, 100);
    ExpectAtPoint("bball_red1", "point6");
    // The frame that finds the time over ends the move.
    while (board->IsMoving()) {
        EXPECT_EQ(CountStarted(CTruckMinigame::kFinishSound), 0);
        ExpectAtPoint("bball_red1", "point6");
        Frame(100);
    }
    EXPECT_EQ(CountStarted(CTruckMinigame::kFinishSound), 1);
    EXPECT_EQ(board->GetSelected(), nullptr);
}

TEST_F(TruckTest, ABlockedBallGoesRoundAndThePressListSolves)
{
    // Yellow on point3 blocks red's shorter way; red then clears yellow's.
    StartBoard();
    ASSERT_TRUE(PressPoint("point1"));
    // With point3 occupied, both the way along the top and the longer chain that comes back round
    // through point3 drop out.
    EXPECT_EQ(Routes(), std::vector<std::string>{"point1 point2 point4 point5 point6"});
    EXPECT_FALSE(PressPoint("point6"));
    Run(300, 100);
    ExpectAtPoint("bball_red1", "point4");
    FinishMove();
    ExpectAtPoint("bball_red1", "point6");

    // Red has left point1, so yellow's spot is free and the route point3, point2, point1 is open.
    // Its two steps take 0.3 s.
    ASSERT_TRUE(PressPoint("point3"));
    ASSERT_EQ(board->GetTargets().size(), 1u);
    EXPECT_FALSE(PressPoint("point1"));
    EXPECT_NEAR(board->GetMoveDuration(), 0.3f, 1e-5f);
    Run(300, 100);
    // The ball has used up its time but the move is not yet closed, and the puzzle is judged
    // solved only when it is.
    EXPECT_FALSE(Minigames().IsFinishEffectRunning());
    FinishMove();
    EXPECT_TRUE(Minigames().IsFinishEffectRunning());
    EXPECT_EQ(env.CountLog("truck: solved"), 1);
    Run(4200, 100);
    EXPECT_TRUE(BlockCompleted());
}

TEST_F(TruckTest, WithNoReachableSpotTheBlockedDotsGlowRed)
{
    // Yellow on point2 cuts red off; the green dot there glows red.
    Layout layout;
    layout.yellowAt = "point2";
    layout.greenDotAt = "point2";
    StartBoard(layout);
    ASSERT_TRUE(PressPoint("point1"));
    EXPECT_TRUE(board->GetTargets().empty());
    EXPECT_TRUE(board->GetRoutes().empty());
    // Only the green dot is listed; dot_red1, which red cannot reach either, is not among the
    // blocked dots.
    EXPECT_EQ(board->GetBlockedDots(), std::vector<game::TruckItem*>{board->FindSpot("dot_green1")});
    EXPECT_EQ(CountStarted(CTruckMinigame::kPathClosedSound), 1);
    EXPECT_EQ(CountStarted(CTruckMinigame::kPathOpenSound), 0);

    board->SetPulseTime(250.0f);
    ASSERT_EQ(board->GetPulse(), 128);
    const auto quads = DrawPuzzle();
    // The 44 unit size picks out red_light, centred on point2. It is drawn twice, first plain and
    // opaque, then additively with the pulse.
    const auto red = QuadsOver(quads, SceneTransform(), 400 - 22, 300 - 22, 44, 44);
    ASSERT_EQ(red.size(), 2u);
    EXPECT_EQ(red[0].Alpha(), 255u);
    EXPECT_FALSE(red[0].IsAdditive());
    EXPECT_EQ(red[1].Alpha(), 255u) << "128 + 128 is drawn as 255";
    EXPECT_TRUE(red[1].IsAdditive());
}

TEST_F(TruckTest, TargetsGlowAndAYellowSpotGlowsLess)
{
    StartBoard();
    ASSERT_TRUE(PressPoint("point1"));
    // Red has to leave point1 first, since yellow's spot lies there and would not be a target with
    // a ball on it.
    EXPECT_FALSE(PressPoint("point6"));
    FinishMove();
    ASSERT_TRUE(PressPoint("point3"));
    board->SetPulseTime(250.0f);
    const auto quads = DrawPuzzle();
    // Yellow's spot dot_yellow1 at point1: its light white, then glowing,
    // then the spot itself at 128 + 20.
    const auto light = QuadsOver(quads, SceneTransform(), 200 - 20, 300 - 20, 40, 40);
    ASSERT_EQ(light.size(), 2u);
    EXPECT_EQ(light[1].Alpha(), 255u);
    const auto spot = QuadsOver(quads, SceneTransform(), 200 - 12, 300 - 12, 24, 24);
    // The count is left open because start_red1 has the same size and place as this dot; the dot's
    // quad is the first of them.
    ASSERT_FALSE(spot.empty());
    EXPECT_EQ(spot[0].Alpha(), 148u);
    EXPECT_TRUE(spot[0].IsAdditive());
    // Red stands far from its start: its shadow shows; yellow's does not.
    EXPECT_EQ(QuadsOver(quads, SceneTransform(), 600 - 18, 600 - 18, 36, 36).size(), 1u);
    EXPECT_EQ(QuadsOver(quads, SceneTransform(), 600 - 18, 300 - 18, 36, 36).size(), 0u);
    // The selected yellow ball shows its look.
    EXPECT_EQ(QuadsOver(quads, SceneTransform(), 600 - 16, 300 - 16, 32, 32).size(), 1u);
}

TEST_F(TruckTest, ABallSevenUnitsFromItsStartDrawsItsShadow)
{
    StartBoard();
    // Red starts on point1 at (200, 300); its shadow is 36 units square.
    struct Case {
        float dx, dy;
        std::size_t shadows;
    };
    // The distance is taken on each axis separately and 7 itself counts. The offset (-6, 6) is
    // about 8.5 units away in a straight line, yet neither axis reaches 7, so no shadow is drawn.
    const Case cases[] = {{6.9f, 0, 0}, {7, 0, 1}, {0, 6.9f, 0}, {0, -7, 1}, {-6, 6, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dy);
        board->FindBall("bball_red1")->m_Object->SetPosition(200 + c.dx, 300 + c.dy);
        const auto quads = DrawPuzzle();
        EXPECT_EQ(QuadsOver(quads, SceneTransform(), 200 + c.dx - 18, 300 + c.dy - 18, 36, 36).size(), c.shadows);
    }
}

TEST_F(TruckTest, SelectingTheSelectedBallDeselectsAndAnotherTakesOver)
{
    StartBoard();
    ASSERT_TRUE(PressPoint("point1"));
    // The second press on the same ball is taken as well, and clears the targets along with the
    // selection.
    ASSERT_TRUE(PressPoint("point1"));
    EXPECT_EQ(board->GetSelected(), nullptr);
    EXPECT_TRUE(board->GetTargets().empty());
    ASSERT_TRUE(PressPoint("point1"));
    // Yellow takes the selection directly, without red being deselected first. It stands on a
    // point and not on a lit spot, so the press does not start a move.
    ASSERT_TRUE(PressPoint("point3"));
    EXPECT_EQ(board->GetSelected(), board->FindBall("bball_yellow1"));
    EXPECT_FALSE(Down(900, 800));
    EXPECT_FALSE(Move(900, 800));
}

TEST_F(TruckTest, ResetFadesOutJumpsHomeAndFadesInIgnoringPresses)
{
    StartBoard();
    ASSERT_TRUE(PressPoint("point1"));
    EXPECT_FALSE(PressPoint("point6"));
    FinishMove();
    ExpectAtPoint("bball_red1", "point6");
    ASSERT_TRUE(Down(1100, 100));
    EXPECT_TRUE(board->IsResetting());
    Run(200, 100);
    // Each half of the reset lasts 0.3 s, so after 200 ms the alpha is 1 - 0.2 / 0.3, a third.
    EXPECT_NEAR(Object("bball_red1").GetAlpha(), 1.0f / 3.0f, 0.01f);
    EXPECT_FALSE(PressPoint("point3"));
    // The frame after the fade-out's 0.3 s.
    Run(300, 100);
    ExpectAtPoint("bball_red1", "point1");
    // The ball's point must go home with its picture; otherwise the next route search would start
    // from point6.
    EXPECT_EQ(board->FindBall("bball_red1")->m_PointId, "point1");
    Run(400, 100);
    // The alpha never passes 1, though the half's last frame passes 0.3 s.
    EXPECT_TRUE(board->IsResetting());
    EXPECT_EQ(Object("bball_red1").GetAlpha(), 1.0f);
    Frame(100);
    EXPECT_FALSE(board->IsResetting());
    EXPECT_TRUE(PressPoint("point1"));
}

// A grid of w by h points "x.y", joined to their right and lower neighbours,
// each join a path of its own.
std::vector<std::unique_ptr<game::TruckPath>> Grid(int w, int h)
{
    std::vector<std::unique_ptr<game::TruckPath>> paths;
    const auto name = [](int x, int y) { return std::to_string(x) + "." + std::to_string(y); };
    const auto join = [&](const std::string& a, const std::string& b) {
        auto path = std::make_unique<game::TruckPath>();
        // The id is the number of paths before this one is added, so the ids run 0, 1, 2 in order,
        // as in the puzzle's file.
        path->m_Id = static_cast<int>(paths.size());
        path->m_Points = {a, b};
        paths.push_back(std::move(path));
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Joining only to the right and downwards makes each pair of neighbours one path. A 5
            // by 4 grid gets 16 joins across and 15 down, 31 in all.
            if (x + 1 < w) join(name(x, y), name(x + 1, y));
            if (y + 1 < h) join(name(x, y), name(x, y + 1));
        }
    return paths;
}

TEST_F(TruckTest, TheRouteSearchStopsAtItsLimitWithOneLogLine)
{
    // A 5 by 4 grid has 41943 chains from a corner; a fifth row takes it
    // past the limit.
    struct Case {
        int w, h;
        int explored;
        bool stopped;
    };
    // The chain that passes the limit is still counted before the search stops, hence the limit
    // plus one in the second case.
    const Case cases[] = {{5, 4, 41943, false}, {5, 5, CTruckMinigame::kMaxExploredChains + 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " by " << c.h);
        // The search is handed the vector while the grid keeps owning the paths, so the grid must
        // outlive the search.
        const auto paths = Grid(c.w, c.h);
        game::TruckRouteSearch search(paths);
        // The log is kept across both cases, so the line is counted before and after the run and
        // only the difference is compared.
        const int logged = env.CountLog("truck: the route search stopped after 100000 chains");
        search.Run("0.0", {"1.1"});
        EXPECT_EQ(search.GetExploredChains(), c.explored);
        EXPECT_EQ(search.Stopped(), c.stopped);
        EXPECT_EQ(env.CountLog("truck: the route search stopped after 100000 chains") - logged, c.stopped ? 1 : 0);
        // Stopping early does not throw away the routes found up to then.
        EXPECT_GT(search.GetRouteCount(), 0u);
    }
}

// One way to spoil the puzzle: the file's text, an optional ball hint, and the piece of log text
// that must appear exactly once.
struct BadFile {
    const char* name;
    std::string file;
    std::string badHint;
    const char* log;
};

class TruckBadFileTest : public TruckTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(TruckBadFileTest, TheFileIsRefusedAndOnlyTheSkipSolves)
{
    Layout layout;
    layout.badHint = GetParam().badHint;
    StartBoard(layout, GetParam().file);
    // A refusal leaves no paths at all, even if part of the file was good: the out-of-order case
    // has a valid path 0 ahead of the bad one.
    EXPECT_EQ(board->GetPathCount(), 0u);
    EXPECT_EQ(env.CountLog(GetParam().log), 1);
    // No routes: red reaches nothing.
    ASSERT_TRUE(PressPoint("point1"));
    EXPECT_TRUE(board->GetTargets().empty());
    // Without paths no ball can be moved, but Solve must still carry the puzzle through its finish
    // effect to the completed block.
    board->Solve();
    Run(4200, 100);
    EXPECT_TRUE(BlockCompleted());
}

TEST_F(TruckTest, ABallOnAnUnknownPointCannotBeSelected)
{
    Layout layout;
    layout.badHint = "nowhere";
    StartBoard(layout);
    // The press lands on the stray ball bball_red2. Its hint names no point, so there is nowhere
    // for a route to start and the press is not taken.
    EXPECT_FALSE(Down(1000, 800));
    EXPECT_EQ(board->GetSelected(), nullptr);
}

// The out-of-order file numbers its second path 2 where 1 is due. The last case has a sound
// network, and the ball's hint alone causes the refusal. The names become part of the test names,
// so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, TruckBadFileTest,
    ::testing::Values(BadFile{"Missing", "", "", "truck_minigame.xml is missing or malformed"},
                      BadFile{"Malformed", "<?xml version=\"1.0\"?>\n<minigame id=\"truck\"><path", "",
                              "truck_minigame.xml is missing or malformed"},
                      BadFile{"OutOfOrder",
                              Network("<path id=\"0\"><p id=\"point1\"/><p id=\"point2\"/></path><path id=\"2\"><p "
                                      "id=\"point2\"/><p id=\"point3\"/></path>"),
                              "", "numbers a path out of document order"},
                      BadFile{"OnePoint", Network("<path id=\"0\"><p id=\"point1\"/></path>"), "",
                              "fewer than two points"},
                      BadFile{"HintOfNoPoint", Network(), "nowhere", "a ball whose hint names no point area"}),
    [](const ::testing::TestParamInfo<BadFile>& info) { return std::string(info.param.name); });

} // namespace
