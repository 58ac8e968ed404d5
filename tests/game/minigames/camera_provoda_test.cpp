// The tangled wires on the real close-up, hand, HUD, registry and minigame
// manager.
#include "core/misc/Random.h"
#include "game/minigames/CameraProvodaMinigame.h"
#include "game/play/hud/BubbleHelp.h"
#include "game/play/hud/Hand.h"
#include "game/play/hud/HintButton.h"
#include "game/play/hud/Hud.h"
#include "graphics/texture/TextureManager.h"
#include "scene/ImageObject.h"
#include "tests/support/PuzzleFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

using game::CCameraProvodaMinigame;
using game::puzzletest::Area;
using game::puzzletest::Image;
using vx::misc::FloatVector;
using Polygon = CCameraProvodaMinigame::Polygon;

// A fan: the sockets 20 apart along the top, the wires' lower ends 160
// apart. Moved with its socket, a wire's lower end shifts by the socket's
// step only, so any two wires out of order cross and the home order has no
// crossing.
constexpr int kTop = 100, kBottom = 800, kHalfWidth = 6;
// Takes socket numbers from 1: socket 1 is at 550 and socket 6 at 650. The puzzle's own GetSocket
// and GetWire count from 0.
int SocketX(int n) { return 550 + 20 * (n - 1); }
// The lower ends run from 200 to 1000. Even in the tightest case, wire 1 on socket 6 and wire 2 on
// socket 1, they end at 200 + 100 = 300 and 360 - 20 = 340, still in order while the tops are
// reversed, so the two cross.
int EndX(int n) { return 200 + 160 * (n - 1); }

// The corners are listed in order round the outline. The area's own offset is 0 0, so the points
// are plain scene coordinates.
std::string Polygon4(const std::string& id, int x0, int y0, int x1, int y1, int x2, int y2, int x3, int y3)
{
    const auto point = [](int x, int y) {
        return "<point offset=\"" + std::to_string(x) + " " + std::to_string(y) + "\"/>";
    };
    return "<area id=\"" + id + "\" guid=\"" + id + "\" offset=\"0 0\" size=\"0 0\">" + point(x0, y0) + point(x1, y1) +
           point(x2, y2) + point(x3, y3) + "</area>";
}

// Wire 1's hint names the picture the hand shows for it.
std::string Wires(bool shapes = true)
{
    std::string out;
    for (int n = 1; n <= 6; ++n) {
        const std::string w = "wire" + std::to_string(n);
        const int s = SocketX(n), e = EndX(n);
        // The picture is placed by its middle, halfway between the socket and the lower end, and
        // moves sideways from there when the wire changes sockets.
        std::string image = Image(w, "wire", (s + e) / 2, (kTop + kBottom) / 2, 12, kBottom - kTop);
        // Puts the hint attribute in front of image_id. If the text from Image held no "
        // image_id", find would return npos and insert would throw.
        if (n == 1) image.insert(image.find(" image_id"), " hint=\"wire_icon\"");
        out += image;
        // Leaving the outlines out takes away what crossings are computed from, while pictures,
        // bases and click areas remain.
        if (shapes)
            out += Polygon4(w + "_area", s - kHalfWidth, kTop, s + kHalfWidth, kTop, e + kHalfWidth, kBottom,
                            e - kHalfWidth, kBottom);
        out += Area("base" + std::to_string(n), s - 5, kTop - 5, 10, 10);
        // Lies above the wire's top, from 60 to 100 down, and is 16 wide with sockets 20 apart, so
        // neighbouring click areas leave a gap of 4.
        out += Area(w + "_click", s - 8, kTop - 40, 16, 40);
    }
    out += Image("wire_icon", "icon", 100, 850, 20, 20, 2);
    // Something to hold that is not a wire, for checking that the puzzle leaves foreign objects
    // alone.
    out += Image("coin", "icon", 100, 700, 20, 20);
    return out;
}

// Starts the puzzle on the fan of wires and reads or sets which wire hangs on which socket.
// StartWires has to come first, as the other helpers use the puzzle pointer it fills.
class WiresTest : public game::puzzletest::PuzzleTest {
public:
    // With the police station's stair area shut (flag 64) or open (0), or
    // without the station.
    void StartWires(int gateFlags = -1, std::uint32_t seed = 1, bool shapes = true)
    {
        AddPicture("wire", 12, kBottom - kTop);
        AddPicture("icon", 20, 20);
        for (const char* sound : {CCameraProvodaMinigame::kTakeSound, CCameraProvodaMinigame::kGoodSound,
                                  CCameraProvodaMinigame::kBadSound})
            AddSound(sound);
        AddClip(CCameraProvodaMinigame::kMarkerClip);
        // A negative value leaves the station scene out altogether, which is not the same as an
        // open stair area: then there is no gate object to find.
        if (gateFlags >= 0) AddScene("19_Front_Police", Image("stair_area", "icon", 50, 50, 20, 20, gateFlags));
        // The seed goes in with the start, because the puzzle shuffles the wires while it is being
        // set up.
        Start(Wires(shapes), "camera_provoda", "1200 900", seed);
        wires = PuzzleAs<CCameraProvodaMinigame>();
        ASSERT_NE(wires, nullptr);
    }
    game::CHand& Hand() { return window->GetHud().GetHand(); }
    const ka::CSceneObject* Held() { return Hand().GetHeldObject(); }
    // Socket n (1 to 6) by its click area.
    bool PressSocket(int n) { return Down(SocketX(n), kTop - 20); }
    // The wire (1 to 6) in each socket.
    std::array<int, 6> Arrangement() const
    {
        // Entry s holds the number of the wire on socket s + 1, found by comparing addresses. {2,
        // 1, 3, 4, 5, 6} means wire 2 on socket 1. An entry stays 0 if no wire matches.
        std::array<int, 6> out{};
        for (int s = 0; s < 6; ++s)
            for (int w = 0; w < 6; ++w)
                if (wires->GetSocket(s).Wire == &wires->GetWire(w)) out[static_cast<std::size_t>(s)] = w + 1;
        return out;
    }
    // Swaps the sockets straight into that arrangement and counts again.
    void Arrange(const std::array<int, 6>& wanted)
    {
        // Settles the sockets from the left: for each one, the wanted wire is looked up among the
        // later sockets and swapped in, which leaves the settled ones alone. The arrangement is
        // read afresh each time, since a swap changes it.
        for (int s = 0; s < 6; ++s)
            for (int t = s + 1; t < 6; ++t)
                if (Arrangement()[static_cast<std::size_t>(s)] != wanted[static_cast<std::size_t>(s)] &&
                    Arrangement()[static_cast<std::size_t>(t)] == wanted[static_cast<std::size_t>(s)])
                    wires->Swap(s, t);
        // Swap moves wires and their pictures; the markers are brought up to date here, once the
        // last swap is done.
        wires->Recount();
        ASSERT_EQ(Arrangement(), wanted);
    }
    // Every wire image back where it hung at the start, then Init again
    // with the generator at that seed.
    void InitAgain(std::uint32_t seed)
    {
        for (int w = 0; w < 6; ++w) {
            const FloatVector home = wires->GetWire(w).GetHome();
            Object(("wire" + std::to_string(w + 1)).c_str()).SetPosition(home.X, home.Y);
        }
        // Seeded directly before Init, which draws the shuffle; another draw in between would
        // change the arrangement a seed gives.
        vx::core::CRandom::Instance().Seed(seed);
        wires->Init();
    }

    CCameraProvodaMinigame* wires = nullptr;
};

TEST(WiresGeometry, TheEvenOddRuleOnEdgesVerticesAndInside)
{
    // Worked on this square: from (10, 5) the ray to the left meets the edge at x = 0 and nothing
    // else, one crossing, so inside. From (0, 5) it meets none. At y = 0 the side edges count and
    // at y = 10 they do not, so (5, 0) is inside and (5, 10) outside.
    const Polygon square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    struct Case {
        const char* where;
        FloatVector point;
        bool inside;
    };
    // The ray runs to the left: it crosses the left edge only for points
    // beyond it, and an edge counts from its lower end up to, not at, its upper.
    const Case cases[] = {
        {"strictly inside", {5, 5}, true}, {"on the left edge", {0, 5}, false},    {"on the right edge", {10, 5}, true},
        {"on the top edge", {5, 0}, true}, {"on the bottom edge", {5, 10}, false}, {"vertex 0 0", {0, 0}, false},
        {"vertex 10 0", {10, 0}, true},    {"vertex 10 10", {10, 10}, false},      {"vertex 0 10", {0, 10}, false},
        {"right of it", {15, 5}, false},   {"left of it", {-1, 5}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        EXPECT_EQ(CCameraProvodaMinigame::IsInside(square, c.point), c.inside);
    }
    // Two squares sharing the edge x = 10: a point on it is in one only.
    const Polygon right = {{10, 0}, {20, 0}, {20, 10}, {10, 10}};
    // The left square has its edge at x = 0 beyond the point, one crossing. The right one has x =
    // 10 and x = 20, neither of them further left, so none.
    EXPECT_NE(CCameraProvodaMinigame::IsInside(square, {10, 5}), CCameraProvodaMinigame::IsInside(right, {10, 5}));
    // Without corners there is no edge to cross, so nothing is inside.
    EXPECT_FALSE(CCameraProvodaMinigame::IsInside({}, {0, 0}));
}

TEST(WiresGeometry, EachSegmentGivesItsLengthOverFivePlusOneSamplesAndTheLastPointNone)
{
    struct Case {
        const char* what;
        Polygon polyline;
        std::vector<FloatVector> samples;
    };
    // A length of 12 gives 12 / 5 = 2, plus 1, so 3 samples at steps of 12 / 3 = 4. In the
    // two-segment case the length 6 gives 2 samples and the length 4 gives 1, at the corner; the
    // end (6, 4) is not sampled.
    const Case cases[] = {
        {"12 long: 3", {{0, 0}, {12, 0}}, {{0, 0}, {4, 0}, {8, 0}}},
        {"exactly 10: 3", {{0, 0}, {0, 10}}, {{0, 0}, {0, 10.0f / 3}, {0, 20.0f / 3}}},
        {"shorter than 5: 1", {{1, 1}, {4, 1}}, {{1, 1}}},
        {"of no length: its start", {{2, 2}, {2, 2}}, {{2, 2}}},
        {"two segments", {{0, 0}, {6, 0}, {6, 4}}, {{0, 0}, {3, 0}, {6, 0}}},
        {"one point: none", {{3, 3}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto got = CCameraProvodaMinigame::Samples(c.polyline);
        // Fatal on purpose: the loop below indexes both lists with the same i.
        ASSERT_EQ(got.size(), c.samples.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].X, c.samples[i].X, 1e-4f);
            EXPECT_NEAR(got[i].Y, c.samples[i].Y, 1e-4f);
        }
    }
}

TEST_F(WiresTest, SeedOneSwapsTheFirstAndLastSocketsFirstAndEveryShuffleEndsCrossed)
{
    StartWires(-1, 1);
    EXPECT_EQ(wires->GetFirstSwap(), (std::array<int, 2>{0, 5}));
    EXPECT_GT(wires->GetMarkerCount(), 0u);
    // The swap count is a minimum. The shuffle goes on past it while nothing crosses, up to the
    // limit that the test without shapes reaches.
    EXPECT_GE(wires->GetShuffleSwaps(), CCameraProvodaMinigame::kShuffleSwaps);
    const std::array<int, 6> first = Arrangement();
    InitAgain(1);
    EXPECT_EQ(Arrangement(), first) << "one seed, one arrangement";
    for (std::uint32_t seed = 1; seed <= 100; ++seed) {
        SCOPED_TRACE(seed);
        InitAgain(seed);
        EXPECT_GT(wires->GetMarkerCount(), 0u);
        // The home arrangement has no crossing, so a shuffle that ended there would hand the
        // player a solved puzzle.
        EXPECT_NE(Arrangement(), (std::array<int, 6>{1, 2, 3, 4, 5, 6}));
    }
}

TEST_F(WiresTest, ThePlacedShapeMovesWithTheSocketAndTheImagesFollowTheSwaps)
{
    StartWires();
    Arrange({1, 2, 3, 4, 5, 6});
    EXPECT_EQ(wires->GetMarkerCount(), 0u);
    // Wire 1 as it would hang on socket 3, two steps of 20 to the right. Its first corner goes to
    // 590 - 6 = 584 and its third to 200 + 40 + 6 = 246.
    const Polygon shape = wires->PlacedShape(wires->GetWire(0), wires->GetSocket(2));
    ASSERT_EQ(shape.size(), 4u);
    EXPECT_FLOAT_EQ(shape[0].X, static_cast<float>(SocketX(3) - kHalfWidth));
    EXPECT_FLOAT_EQ(shape[2].X, static_cast<float>(EndX(1) + 40 + kHalfWidth));
    const FloatVector before = Object("wire1").GetPosition();
    // One call moves both pictures, wire 1 by 40 to the right and wire 3 by 40 to the left, so no
    // socket is left empty.
    wires->Swap(0, 2);
    EXPECT_FLOAT_EQ(Object("wire1").GetPosition().X, before.X + 40);
    EXPECT_FLOAT_EQ(Object("wire3").GetPosition().X, wires->GetWire(2).GetHome().X - 40);
    // The tops are now at 590 and 550 but the lower ends at 240 and 480: the order is reversed, so
    // the two cross.
    wires->Recount();
    EXPECT_GT(wires->GetMarkerCount(), 0u);
}

TEST_F(WiresTest, AWireGoesIntoTheHandWithItsIconAndItsOwnSocketSwapsNothing)
{
    StartWires();
    // Wires 1 and 2 are the only pair out of order, so every marker here belongs to them.
    Arrange({2, 1, 3, 4, 5, 6});
    const std::size_t markers = wires->GetMarkerCount();
    ASSERT_GT(markers, 0u);
    EXPECT_FALSE(PressSocket(2)) << "presses are never consumed";
    EXPECT_EQ(Held(), &Object("wire1"));
    EXPECT_TRUE(Object("wire1").HasFlag(2));
    EXPECT_EQ(Hand().GetIcon(), vx::graphics::CTextureManager::Instance().GetTexture("icon"))
        << "the picture its hint names";
    // A wire in the hand takes no part in the count. With wire 1 out, the one crossing pair is
    // gone.
    EXPECT_EQ(wires->GetMarkerCount(), 0u);
    EXPECT_EQ(CountStarted(CCameraProvodaMinigame::kTakeSound), 1);
    const FloatVector at = Object("wire1").GetPosition();
    EXPECT_FALSE(PressSocket(2));
    EXPECT_EQ(Held(), nullptr);
    EXPECT_FALSE(Object("wire1").HasFlag(2));
    EXPECT_EQ(Arrangement(), (std::array<int, 6>{2, 1, 3, 4, 5, 6}));
    EXPECT_EQ(Object("wire1").GetPosition().X, at.X);
    EXPECT_EQ(wires->GetMarkerCount(), markers);
    // Back on its own socket the wire crosses wire 2 as before, so the drop sounds bad although
    // nothing was swapped.
    EXPECT_EQ(CountStarted(CCameraProvodaMinigame::kBadSound), 1);
    // A wire without a hint shows its own picture.
    EXPECT_FALSE(PressSocket(3));
    EXPECT_EQ(Hand().GetIcon(), vx::graphics::CTextureManager::Instance().GetTexture("wire"));
}

TEST_F(WiresTest, TheSoundJudgesOnlyThePairsOfTheSocketTheWireCameFrom)
{
    StartWires();
    // 1 and 2 crossed, 5 and 6 crossed.
    Arrange({2, 1, 3, 4, 6, 5});
    // Wire 6 from socket 5 onto socket 6: socket 5 no longer crosses, 1 and 2 still do.
    EXPECT_FALSE(PressSocket(5));
    EXPECT_FALSE(PressSocket(6));
    EXPECT_EQ(Arrangement(), (std::array<int, 6>{2, 1, 3, 4, 5, 6}));
    // The markers left belong to wires 1 and 2. The good sound therefore cannot mean that the
    // whole board is free of crossings.
    EXPECT_GT(wires->GetMarkerCount(), 0u);
    EXPECT_EQ(CountStarted(CCameraProvodaMinigame::kGoodSound), 1);
    EXPECT_EQ(CountStarted(CCameraProvodaMinigame::kBadSound), 0);
    // Wire 2 from socket 1 onto socket 3: socket 1 now holds wire 3, which crosses 1 and 2.
    EXPECT_FALSE(PressSocket(1));
    EXPECT_FALSE(PressSocket(3));
    // A drop exchanges the two wires: wire 2 takes socket 3 and wire 3 comes back to socket 1.
    EXPECT_EQ(Arrangement(), (std::array<int, 6>{3, 1, 2, 4, 5, 6}));
    EXPECT_EQ(CountStarted(CCameraProvodaMinigame::kBadSound), 1);
    EXPECT_FALSE(Minigames().IsFinishEffectRunning());
}

class WiresSolveTest : public WiresTest, public ::testing::WithParamInterface<std::uint32_t> {};

TEST_P(WiresSolveTest, AScriptedSolveDropsEachWireOnItsHomeSocket)
{
    StartWires(-1, GetParam());
    // Reads which wire hangs where, and hangs wire n on socket n.
    for (int n = 1; n <= 6; ++n) {
        // Read again on each round, because hanging one wire home moves another. Sockets below n
        // are already right, so wire n is always found at n or further on.
        const std::array<int, 6> now = Arrangement();
        int from = 0;
        for (int s = 1; s <= 6; ++s)
            if (now[static_cast<std::size_t>(s - 1)] == n) from = s;
        if (from == n) continue;
        // While some wire is still away from home at least two are out of order, so the finish
        // must not have started yet.
        ASSERT_FALSE(Minigames().IsFinishEffectRunning());
        EXPECT_FALSE(PressSocket(from));
        ASSERT_EQ(Held(), &Object(("wire" + std::to_string(n)).c_str()));
        EXPECT_FALSE(PressSocket(n));
        ASSERT_EQ(Held(), nullptr);
    }
    EXPECT_EQ(Arrangement(), (std::array<int, 6>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(wires->GetMarkerCount(), 0u);
    for (int w = 0; w < 6; ++w) {
        SCOPED_TRACE(w);
        EXPECT_FLOAT_EQ(Object(("wire" + std::to_string(w + 1)).c_str()).GetPosition().X,
                        wires->GetWire(w).GetHome().X);
    }
    EXPECT_TRUE(Minigames().IsFinishEffectRunning());
    EXPECT_EQ(env.CountLog("camera_provoda: solved"), 1);
    Run(4200, 100);
    EXPECT_TRUE(BlockCompleted());
}

INSTANTIATE_TEST_SUITE_P(Seeds, WiresSolveTest, ::testing::Values(1u, 7u, 4711u));

TEST_F(WiresTest, WhileTheStairsAreShutNothingShowsAndPressesWait)
{
    StartWires(64);
    // The puzzle holds on to the stair object for as long as it is shut; GetGate returns null once
    // it has opened.
    EXPECT_EQ(wires->GetGate(), window->GetLevel()->FindObjectByPath(CCameraProvodaMinigame::kGatePath));
    ASSERT_NE(wires->GetGate(), nullptr);
    EXPECT_TRUE(Move(SocketX(1), kTop - 20));
    Run(500, 100);
    // The pointer rests on a click area for 500 ms, long enough for a highlight to reach its full
    // strength if the wires were answering.
    EXPECT_TRUE(DrawPuzzle().empty()) << "no highlight, no marker";
    EXPECT_FALSE(PressSocket(1));
    EXPECT_EQ(Held(), nullptr);
    EXPECT_NE(std::u16string(window->GetHud().GetBubble().GetText()).find(u"508"), std::u16string::npos)
        << "the press says what the wires wait for";
    // Off until the stairs open.
    window->GetHud().GetSkipButton().SetEnabledForMinigame(false, kCloseup);
    Frame();
    EXPECT_FALSE(window->GetHud().GetSkipButton().IsEnabled());
    // The stairs open: the skip is offered for this close-up and the wires answer.
    window->GetLevel()->FindObjectByPath(CCameraProvodaMinigame::kGatePath)->ClearFlags(64);
    // The cleared flag is noticed in a frame, not at the moment it changes, so one has to run
    // before the checks.
    Frame();
    EXPECT_EQ(wires->GetGate(), nullptr);
    EXPECT_TRUE(window->GetHud().GetSkipButton().IsEnabled());
    EXPECT_FALSE(DrawPuzzle().empty());
    EXPECT_FALSE(PressSocket(1));
    EXPECT_NE(Held(), nullptr);
}

TEST_F(WiresTest, TheHoverHighlightRisesAt1275ASecondToTwoHundredAndFalls)
{
    StartWires(0);
    // The stairs are open from the start, but a frame has to pass before the puzzle lets go of the
    // gate and answers the pointer.
    Frame();
    EXPECT_TRUE(Move(SocketX(2), kTop - 20));
    EXPECT_TRUE(wires->GetSocket(1).Hover);
    EXPECT_FALSE(wires->GetSocket(0).Hover);
    struct Step {
        int ms;
        int alpha;
    };
    // 1275 a second: 127 in 100 ms (truncated), then the cap.
    const Step rising[] = {{100, 127}, {50, 190}, {100, 200}};
    // The truncated value carries over between frames: 127 + 63.75 gives 190, where an unrounded
    // sum would give 191. The third step would pass 200 and is held there.
    for (const Step& s : rising) {
        SCOPED_TRACE(s.ms);
        Frame(s.ms);
        EXPECT_EQ(wires->GetSocket(1).Alpha, s.alpha);
    }
    // The highlight is the socket's wire drawn again, added on.
    const auto quads = DrawPuzzle();
    int highlighted = 0;
    for (const auto& q : quads)
        if (q.IsAdditive() && q.Alpha() == 200u) ++highlighted;
    // Exactly one added quad at full strength, so the neighbouring sockets are not lit as well.
    EXPECT_EQ(highlighted, 1);
    EXPECT_TRUE(Move(10, 890));
    // 200 - 127.5, truncated.
    Frame(100);
    EXPECT_EQ(wires->GetSocket(1).Alpha, 72);
    // 72 - 127.5 would be below zero, and the fall stops at 0.
    Frame(100);
    EXPECT_EQ(wires->GetSocket(1).Alpha, 0);
}

TEST_F(WiresTest, ThereIsNoHintAndSolveHangsEveryWireHome)
{
    StartWires();
    EXPECT_EQ(wires->GetHintObject(""), nullptr);
    ASSERT_GT(wires->GetMarkerCount(), 0u);
    // A wire in the hand hangs again too.
    EXPECT_FALSE(PressSocket(1));
    ASSERT_NE(Held(), nullptr);
    // Called with a wire in the hand. Solving has to empty the hand and show that wire again,
    // besides hanging the rest.
    wires->Solve();
    EXPECT_EQ(wires->GetMarkerCount(), 0u);
    EXPECT_EQ(Held(), nullptr);
    for (int w = 0; w < 6; ++w) {
        SCOPED_TRACE(w);
        const ka::CSceneObject& image = Object(("wire" + std::to_string(w + 1)).c_str());
        EXPECT_FLOAT_EQ(image.GetPosition().X, wires->GetWire(w).GetHome().X);
        EXPECT_FALSE(image.HasFlag(2));
    }
    EXPECT_TRUE(Minigames().IsFinishEffectRunning());
    EXPECT_EQ(env.CountLog("camera_provoda: solved"), 0) << "a skip is not play";
}

TEST_F(WiresTest, AnObjectThatIsNoWireNeitherHangsOnASocketNorIsPutBackByThePuzzle)
{
    StartWires();
    const std::array<int, 6> before = Arrangement();
    Hand().TakeWithIcon(&Object("coin"), nullptr);
    // Hidden by the test itself, so that the check below can tell whether the puzzle wrongly shows
    // an object that is not its own.
    Object("coin").AddFlags(2);
    EXPECT_FALSE(PressSocket(1));
    EXPECT_EQ(Held(), &Object("coin"));
    EXPECT_TRUE(Object("coin").HasFlag(2));
    EXPECT_EQ(Arrangement(), before);
    // True leaves the put-back to the hand, so the coin is still held. For a wire the puzzle does
    // the work itself and returns false, as checked further down.
    EXPECT_TRUE(wires->OnPutBack()) << "the hand's own put-back";
    EXPECT_EQ(Held(), &Object("coin"));
    // Empties the hand before the second half, since a press with something held would not take a
    // wire.
    Hand().Release();
    // A wire goes back to its socket.
    EXPECT_FALSE(PressSocket(4));
    ASSERT_NE(Held(), nullptr);
    const ka::CSceneObject* wire = Held();
    EXPECT_FALSE(wires->OnPutBack());
    EXPECT_EQ(Held(), nullptr);
    EXPECT_FALSE(wire->HasFlag(2));
    EXPECT_EQ(Arrangement(), before);
    EXPECT_GT(wires->GetMarkerCount(), 0u);
}

TEST_F(WiresTest, WiresWithoutShapesCannotCrossAndTheShuffleStops)
{
    StartWires(-1, 1, false);
    // Without outlines no swap can produce a crossing, so the limit is what ends the shuffle; a
    // loop waiting for a crossing alone would not return.
    EXPECT_EQ(wires->GetShuffleSwaps(), CCameraProvodaMinigame::kMaxShuffleSwaps);
    EXPECT_EQ(env.CountLog("camera_provoda: the wires never crossed in 1000 swaps"), 1);
    EXPECT_EQ(env.CountLog("camera_provoda: no object, a placeholder stands in: 'wire3_area'"), 1);
    EXPECT_EQ(env.CountLog("camera_provoda: no gate, the wires answer at once"), 1);
    // No markers right after the start does not count as a solved puzzle here: the wires can still
    // be taken.
    EXPECT_EQ(wires->GetMarkerCount(), 0u);
    // It plays from there: a wire can be taken and hung again.
    EXPECT_FALSE(PressSocket(1));
    EXPECT_NE(Held(), nullptr);
}

} // namespace
