// The ring of seven tokens on the real close-up, registry and minigame
// manager.
#include "core/misc/Random.h"
#include "game/minigames/LukMinigame.h"
#include "game/minigames/PuzzleAngles.h"
#include "game/play/RandomFloat.h"
#include "scene/AreaObject.h"
#include "scene/ImageObject.h"
#include "tests/game/minigames/luk_ring.h"
#include "tests/support/PuzzleFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

using game::CLukMinigame;
using game::CLukSwap;
using game::CLukToken;
using game::puzzletest::Image;
using vx::misc::FloatVector;
using vx::misc::IntVector;

using game::luktest::kPi;
using game::luktest::PointArea;
using game::luktest::RaisePoint;
using game::luktest::Ring;
using game::luktest::SlotPoint;

class LukTest : public game::puzzletest::PuzzleTest {
public:
    void StartRing(std::uint32_t seed = 1, const std::string& objects = Ring())
    {
        AddPicture("token", 80, 80);
        AddSound(CLukMinigame::kPickSound);
        AddSound(CLukMinigame::kSetSound);
        Start(objects, CLukMinigame::kTypeName, "1200 900", seed);
        luk = PuzzleAs<CLukMinigame>();
        ASSERT_NE(luk, nullptr);
    }
    CLukToken& On(int slot) { return *luk->TokenOnSlot(slot); }
    bool ClickSlot(int slot) { return Click(SlotPoint(slot).X, SlotPoint(slot).Y); }
    // Frames of 16 ms until the swap is over; the milliseconds it took.
    int RunSwap()
    {
        int ms = 0;
        while (luk->GetSwap() && ms < 5000) {
            Frame(16);
            ms += 16;
        }
        return ms;
    }
    // The token names on slots 1 to 7.
    std::array<std::string, 7> Arrangement()
    {
        std::array<std::string, 7> out;
        for (int n = 1; n <= 7; ++n) out[static_cast<std::size_t>(n - 1)] = On(n).GetName();
        return out;
    }

    CLukMinigame* luk = nullptr;
};

TEST_F(LukTest, TheShuffleIsTheSeedsFourteenSwapsOfSlotsTwoApart)
{
    StartRing(1);
    // The same draws, planned here: slots k + 1 and k + 3 trade.
    vx::core::CRandom random(1);
    std::array<std::string, 7> expected = {"1", "2", "3", "4", "5", "6", "7"};
    std::vector<std::pair<int, int>> swaps;
    for (int i = 0; i < CLukMinigame::kShuffleSwaps; ++i) {
        const int k = static_cast<int>(game::RandomFloat(random, 0.0f, 6.0f));
        const int a = k + 1, b = k + 3 > 7 ? k + 3 - 7 : k + 3;
        swaps.emplace_back(a, b);
        std::swap(expected[static_cast<std::size_t>(a - 1)], expected[static_cast<std::size_t>(b - 1)]);
    }
    EXPECT_EQ(swaps[0], std::make_pair(1, 3));
    EXPECT_EQ(swaps[1], std::make_pair(6, 1));
    EXPECT_EQ(Arrangement(), expected);
    std::string logged = "luk: slots 1 to 7 hold";
    for (const std::string& name : expected) logged += " " + name;
    EXPECT_EQ(env.CountLog(logged), 1);
    EXPECT_TRUE(SoundsStarted().empty()) << "the shuffle is silent";
}

class LukSeedTest : public LukTest, public ::testing::WithParamInterface<std::uint32_t> {};

TEST_P(LukSeedTest, AfterInitEveryTokenStandsOnItsSlotAndHomeTokensAreRaised)
{
    StartRing(GetParam());
    for (int n = 1; n <= 7; ++n) {
        SCOPED_TRACE(n);
        const CLukToken& token = On(n);
        const FloatVector at = token.GetImage().GetPosition();
        FloatVector want(SlotPoint(n));
        if (token.IsHome()) {
            // The lift path's point at 0.48 s: the last of the twenty lifts
            // that stay inside its half second.
            game::TSplineFunc<FloatVector> lift;
            const FloatVector slot(SlotPoint(n));
            lift.AddKey(0.0f, slot, 0.5f);
            lift.AddKey(0.5f, slot + slot - FloatVector(RaisePoint(n)), 0.5f);
            want = lift.Evaluate(0.48f);
            EXPECT_FLOAT_EQ(token.GetLiftTime(), 0.5f);
        }
        // The last placement of a move happens at 0.99 s of its second.
        EXPECT_NEAR(at.X, want.X, 3.0f);
        EXPECT_NEAR(at.Y, want.Y, 3.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, LukSeedTest, ::testing::Values(1u, 2u, 3u, 7u, 42u));

TEST_F(LukTest, SelectionMovesToATokenNotTwoApartAndAgainRestartsThePulse)
{
    StartRing();
    EXPECT_TRUE(ClickSlot(1));
    EXPECT_EQ(luk->GetSelected(), &On(1));
    Run(200);
    EXPECT_GT(luk->GetPulse(), 0);
    // Slot 2 is one step away: it takes the selection.
    EXPECT_TRUE(ClickSlot(2));
    EXPECT_EQ(luk->GetSelected(), &On(2));
    EXPECT_EQ(luk->GetSwap(), nullptr);
    Run(200);
    // The selected token again: its pulse starts from 0 (8 ms of pulse time
    // after one frame of 16 ms).
    EXPECT_TRUE(ClickSlot(2));
    Frame(16);
    EXPECT_EQ(luk->GetPulse(), static_cast<int>(std::fabs(std::sin(8.0f / 1000.0f * 6.28318f) * 128.0f)));
    EXPECT_EQ(luk->GetSelected(), &On(2));
    // A press beside every token is not consumed.
    EXPECT_FALSE(Click(600, 450));
    EXPECT_TRUE(SoundsStarted().empty());
}

TEST_F(LukTest, CandidatesPulseInSizeAndReturnToFullSizeAfterwards)
{
    StartRing();
    ASSERT_TRUE(ClickSlot(1));
    Run(160);
    // Slot 1's candidates are slots 6 and 3.
    const float grown = 80.0f * (1.0f + static_cast<float>(luk->GetPulse()) * 0.12f / 128.0f);
    ASSERT_GT(luk->GetPulse(), 0);
    for (int n = 1; n <= 7; ++n) {
        SCOPED_TRACE(n);
        EXPECT_FLOAT_EQ(On(n).GetImage().GetSize().X, n == 3 || n == 6 ? grown : 80.0f);
    }
    // The selection moves to slot 2 (candidates 7 and 4): 3 and 6 are back
    // at full size.
    ASSERT_TRUE(ClickSlot(2));
    Run(160);
    for (int n : {3, 6}) {
        SCOPED_TRACE(n);
        EXPECT_FLOAT_EQ(On(n).GetImage().GetSize().X, 80.0f);
    }
    EXPECT_GT(On(7).GetImage().GetSize().X, 80.0f);
    // A swap starts: no token is a candidate any more.
    ASSERT_TRUE(ClickSlot(4));
    Frame(16);
    for (int n = 1; n <= 7; ++n) {
        SCOPED_TRACE(n);
        EXPECT_FLOAT_EQ(On(n).GetImage().GetSize().X, 80.0f);
    }
}

TEST_F(LukTest, TheTurnsSignFollowsTheRingOrderWithSevenBeforeTwoAndSixBeforeOne)
{
    StartRing();
    // From, to, sign: 7 to 2 turns like 2 to 4, 2 to 7 like 4 to 2.
    struct Case {
        int from, to;
        float sign;
    };
    const Case cases[] = {{7, 2, -1}, {2, 4, -1}, {2, 7, 1}, {4, 2, 1}, {6, 1, -1}, {1, 6, 1}, {1, 3, -1}, {5, 3, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
        const CLukSwap swap(Scene(), On(c.from), On(c.to), true);
        EXPECT_EQ(swap.GetSign(), c.sign);
        // Slots two apart are 2 x 360 / 7 degrees apart: the pair turns the
        // rest of the full turn (the slots' points are whole units).
        EXPECT_NEAR(std::fabs(swap.GetTurn()), 2.0f * 3.14159f - 4.0f * kPi / 7.0f, 0.05f);
    }
}

TEST_F(LukTest, SwapTimesAndSounds)
{
    StartRing();
    // Each case: the first pair two apart that fits, by what the arrangement
    // shows; the swap's length in ms (16 ms frames).
    struct Case {
        const char* what;
        bool fromHome; // one token lowers from home
        bool intoHome; // one token rises into its home
        int ms;
    };
    const Case cases[] = {
        {"neither token home before or after", false, false, 1008},
        {"one token lowers from home", true, false, 1008 + 512},
        {"one token rises into its home", false, true, 1008 + 512},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int from = 0, to = 0;
        for (int a = 1; a <= 7 && !from; ++a)
            for (int step : {-2, 2}) {
                const int b = CLukMinigame::CandidateSlot(a, step);
                const bool lowers = On(a).IsHome() || On(b).IsHome();
                const bool rises = On(a).GetName() == std::to_string(b) || On(b).GetName() == std::to_string(a);
                if (lowers == c.fromHome && rises == c.intoHome) {
                    from = a;
                    to = b;
                    break;
                }
            }
        ASSERT_NE(from, 0) << "the seed's arrangement has no such pair";
        const int picks = CountStarted(CLukMinigame::kPickSound), sets = CountStarted(CLukMinigame::kSetSound);
        ASSERT_TRUE(ClickSlot(from));
        ASSERT_TRUE(ClickSlot(to));
        ASSERT_NE(luk->GetSwap(), nullptr);
        EXPECT_EQ(CountStarted(CLukMinigame::kPickSound), picks + 1) << "the pick sound at the start";
        // Input is refused while it runs, and the hover stays clear.
        Frame(16);
        EXPECT_FALSE(ClickSlot(to));
        EXPECT_TRUE(Move(SlotPoint(from).X, SlotPoint(from).Y));
        EXPECT_EQ(luk->GetHovered(), nullptr);
        EXPECT_EQ(luk->GetSelected(), nullptr);
        EXPECT_EQ(CountStarted(CLukMinigame::kSetSound), sets);
        EXPECT_EQ(RunSwap() + 16, c.ms);
        EXPECT_EQ(CountStarted(CLukMinigame::kSetSound), sets + 1) << "the set sound at the end";
        EXPECT_EQ(CountStarted(CLukMinigame::kPickSound), picks + 1);
    }
}

TEST_F(LukTest, TheFirstFrameDrawsNothingAndTheHoveredTokenGlows)
{
    StartRing();
    // Nothing selected or hovered yet.
    EXPECT_TRUE(DrawPuzzle().empty());
    ASSERT_TRUE(Move(SlotPoint(5).X, SlotPoint(5).Y));
    const auto quads = DrawPuzzle();
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_TRUE(quads[0].IsAdditive());
    EXPECT_EQ(quads[0].Alpha(), 128u);
    // Selected with its two candidates at the pulse's alpha.
    ASSERT_TRUE(ClickSlot(5));
    Run(160);
    const auto selected = DrawPuzzle();
    ASSERT_EQ(selected.size(), 3u);
    EXPECT_EQ(selected[1].Alpha(), static_cast<std::uint32_t>(luk->GetPulse()));
}

TEST_F(LukTest, AScriptedSolveBringsEveryTokenHomeAndCompletesTheBlock)
{
    StartRing(5);
    std::array<int, 7> tokens{};
    for (int n = 1; n <= 7; ++n) tokens[static_cast<std::size_t>(n - 1)] = std::stoi(On(n).GetName());
    const auto swaps = game::luktest::PlanLukSwaps(tokens);
    ASSERT_FALSE(swaps.empty());
    for (const auto& [a, b] : swaps) {
        SCOPED_TRACE(std::to_string(a) + " with " + std::to_string(b));
        ASSERT_FALSE(luk->AreAllHome());
        ASSERT_TRUE(ClickSlot(a));
        ASSERT_TRUE(ClickSlot(b));
        ASSERT_NE(luk->GetSwap(), nullptr);
        RunSwap();
    }
    EXPECT_TRUE(luk->AreAllHome());
    EXPECT_TRUE(Minigames().IsFinishEffectRunning());
    EXPECT_EQ(env.CountLog("luk: solved"), 1);
    Run(4200, 100);
    EXPECT_TRUE(BlockCompleted());
    EXPECT_EQ(Puzzle(), nullptr);
}

TEST_F(LukTest, SolveLeavesTheTokens)
{
    StartRing();
    const auto before = Arrangement();
    luk->Solve();
    EXPECT_TRUE(Minigames().IsFinishEffectRunning());
    EXPECT_EQ(Arrangement(), before);
    EXPECT_EQ(env.CountLog("luk: solved"), 0);
}

TEST(LukAngles, ParallelOrEmptyVectorsGiveANumber)
{
    // In floats the cosine of (0.1, 0.4) and (0.2, 0.8) comes out above 1.
    struct Case {
        FloatVector u, v;
        bool measured;
        float angle;
    };
    const Case cases[] = {
        {{0.1f, 0.4f}, {0.2f, 0.8f}, true, 0.0f},  {{1.0f, 1.0f}, {2.0f, 2.0f}, true, 0.0f},
        {{1.0f, 0.0f}, {-3.0f, 0.0f}, true, kPi},  {{0.0f, 0.0f}, {2.0f, 2.0f}, false, 0.0f},
        {{1.0f, 2.0f}, {0.0f, 0.0f}, false, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.u.X) + "," + std::to_string(c.u.Y));
        float angle = -1.0f;
        EXPECT_EQ(game::AngleBetween(c.u, c.v, angle), c.measured);
        EXPECT_FALSE(std::isnan(angle));
        EXPECT_NEAR(angle, c.angle, 1e-3f);
    }
}

TEST_F(LukTest, SlotsWithoutADirectionSwapWithoutTurning)
{
    // Slot 1's raise point lies on its ring point: no direction to turn by.
    std::string objects = Ring();
    const std::string raise = PointArea("_1", RaisePoint(1));
    objects.replace(objects.find(raise), raise.size(), PointArea("_1", SlotPoint(1)));
    StartRing(1, objects);
    const CLukSwap swap(Scene(), On(1), On(3), true);
    EXPECT_EQ(swap.GetTurn(), 0.0f);
    ASSERT_TRUE(ClickSlot(1));
    ASSERT_TRUE(ClickSlot(3));
    RunSwap();
    for (int n = 1; n <= 7; ++n) {
        SCOPED_TRACE(n);
        EXPECT_FALSE(std::isnan(On(n).GetImage().GetAngle()));
        EXPECT_FALSE(std::isnan(On(n).GetImage().GetPosition().X));
    }
}

TEST_F(LukTest, ASlotNumberIsReadCheckedAndSaturated)
{
    StartRing();
    CLukToken& token = luk->GetToken(0);
    const struct {
        const char* slot;
        int number;
    } kCases[] = {{"7", 7}, {"99999999999", INT32_MAX}, {"-99999999999", INT32_MIN}, {"x", 0}, {"", 0}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.slot);
        token.SetSlot(c.slot);
        EXPECT_EQ(token.GetSlotNumber(), c.number);
    }
}

TEST_F(LukTest, MissingObjectsAreReportedAndThePuzzlePlaysOn)
{
    AddSound(CLukMinigame::kPickSound);
    Start(Image("x", "spark", 10, 10, 4, 4), CLukMinigame::kTypeName);
    ASSERT_NE(PuzzleAs<CLukMinigame>(), nullptr);
    EXPECT_FALSE(MessageBoxes().empty());
    Frame(16);
    DrawPuzzle();
    EXPECT_FALSE(Down(600, 450));
    PuzzleAs<CLukMinigame>()->Solve();
    EXPECT_TRUE(Minigames().IsFinishEffectRunning());
}

} // namespace
