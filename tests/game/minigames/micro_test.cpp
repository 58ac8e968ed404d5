// The three coupled rings on the real close-up, registry and minigame
// manager.
#include "core/misc/Random.h"
#include "game/minigames/MicroMinigame.h"
#include "scene/ImageObject.h"
#include "scene/QuestLevel.h"
#include "tests/support/PuzzleFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using game::CMicroMinigame;
using game::puzzletest::Image;

constexpr float kPi = 3.14159265f;
// Ring i (1 to 3) of 300 by 300 centred at (250 + 350 (i - 1), 450), side by
// side so that each is grabbed on its own.
int RingX(int ring) { return 250 + 350 * (ring - 1); }
constexpr int kRingY = 450;

std::string Rings()
{
    std::string out;
    for (int i = 1; i <= 3; ++i) out += Image("circle" + std::to_string(i), "ring", RingX(i), kRingY, 300, 300);
    for (const char* sample : CMicroMinigame::kSamples)
        for (const char* end : {"", "_blur", "_blur1"})
            out += Image(std::string(sample) + end, "sample", 600, 100, 40, 40);
    return out;
}

class MicroTest : public game::puzzletest::PuzzleTest {
public:
    // The variant argument as the block gives it (null: no argument).
    void StartRings(const char* variant = "1", std::uint32_t seed = 1)
    {
        AddPicture("ring", 300, 300);
        AddPicture("sample", 40, 40);
        AddPicture("tube", 20, 20);
        AddScene("29_Table", Image("tube_m", "tube", 10, 10, 20, 20, 64) + Image("tube_y", "tube", 40, 10, 20, 20, 64) +
                                 Image("tube_r", "tube", 70, 10, 20, 20, 64));
        if (variant) blockArguments = std::string("<arguments><a key=\"v\" value=\"") + variant + "\"/></arguments>";
        Start(Rings(), CMicroMinigame::kTypeName, "1200 900", seed);
        micro = PuzzleAs<CMicroMinigame>();
        ASSERT_NE(micro, nullptr);
    }
    void SetAngles(float a1, float a2, float a3)
    {
        micro->Ring(1).SetAngle(a1);
        micro->Ring(2).SetAngle(a2);
        micro->Ring(3).SetAngle(a3);
    }
    ka::CSceneObject& Tube(const char* name) { return *window->GetLevel()->FindObjectByPath(name); }
    // A press on the ring at the offset from its centre, then moves to the
    // other offsets, then the release.
    void DragRing(int ring, std::initializer_list<std::pair<int, int>> offsets)
    {
        auto it = offsets.begin();
        Down(RingX(ring) + it->first, kRingY + it->second);
        for (++it; it != offsets.end(); ++it) Move(RingX(ring) + it->first, kRingY + it->second);
        Up(RingX(ring) + (offsets.end() - 1)->first, kRingY + (offsets.end() - 1)->second);
    }

    CMicroMinigame* micro = nullptr;
};

class MicroVariantTest : public MicroTest, public ::testing::WithParamInterface<int> {};

TEST_P(MicroVariantTest, TheCouplingTurnsTheRingsOfItsRow)
{
    const int variant = GetParam();
    StartRings(std::to_string(variant).c_str());
    // Rows: variant, turned ring, then how rings 1 to 3 move with +a.
    const int table[3][3][3] = {
        {{1, 0, -1}, {-1, 1, -1}, {0, -1, 1}},
        {{1, 0, 1}, {1, 1, -1}, {-1, 0, 1}},
        {{1, -1, -1}, {-1, 1, 1}, {1, -1, 1}},
    };
    for (int turned = 1; turned <= 3; ++turned) {
        SCOPED_TRACE("ring " + std::to_string(turned));
        SetAngles(0.1f, 0.2f, 0.3f);
        micro->TurnRings(0.5f, turned);
        for (int ring = 1; ring <= 3; ++ring) {
            SCOPED_TRACE(ring);
            const float start = 0.1f * static_cast<float>(ring);
            EXPECT_FLOAT_EQ(micro->GetRing(ring).Angle,
                            start + 0.5f * static_cast<float>(table[variant - 1][turned - 1][ring - 1]));
            EXPECT_FLOAT_EQ(Object(("circle" + std::to_string(ring)).c_str()).GetAngle(), micro->GetRing(ring).Angle);
        }
    }
    // The variant's sample shows, the others' are hidden.
    for (int v = 1; v <= 3; ++v) {
        SCOPED_TRACE(v);
        EXPECT_EQ(Object(CMicroMinigame::kSamples[v - 1]).HasFlag(ka::kObjectHidden), v != variant);
        EXPECT_EQ(Object((std::string(CMicroMinigame::kSamples[v - 1]) + "_blur1").c_str()).HasFlag(ka::kObjectHidden),
                  v != variant);
    }
}

INSTANTIATE_TEST_SUITE_P(Variants, MicroVariantTest, ::testing::Values(1, 2, 3));

TEST_F(MicroTest, ATurnOfAFullCircleOrMoreIsIgnored)
{
    StartRings();
    SetAngles(0, 0, 0);
    micro->Ring(1).Turn(6.3f);
    micro->Ring(2).Turn(-6.29f);
    micro->Ring(3).Turn(6.2f);
    EXPECT_EQ(micro->GetRing(1).Angle, 0.0f);
    EXPECT_EQ(micro->GetRing(2).Angle, 0.0f);
    EXPECT_FLOAT_EQ(micro->GetRing(3).Angle, 6.2f);
}

TEST_F(MicroTest, AlignmentAndTheBlurPictures)
{
    StartRings();
    SetAngles(0.7f, 0.7f, 0.7f);
    EXPECT_NEAR(micro->GetMisalignment(), 0.0f, 1e-6f);
    SetAngles(0.0f, 2.0f * kPi / 3.0f, 4.0f * kPi / 3.0f);
    EXPECT_NEAR(micro->GetMisalignment(), 1.0f, 1e-4f);
    // g, then the two blur pictures' alphas.
    struct Case {
        float g, blur, blur1;
    };
    const Case cases[] = {{0.05f, 0.5f, 0.0f}, {0.45f, 1.0f, 0.5f}, {0.9f, 1.0f, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.g);
        float low = 0.0f, high = 2.0f * kPi / 3.0f;
        for (int i = 0; i < 60; ++i) {
            const float t = (low + high) / 2.0f;
            SetAngles(0.0f, t, -t);
            (micro->GetMisalignment() < c.g ? low : high) = t;
        }
        ASSERT_NEAR(micro->GetMisalignment(), c.g, 1e-4f);
        EXPECT_FALSE(micro->CheckAlignment());
        EXPECT_NEAR(Object("pink_blur").GetAlpha(), c.blur, 1e-3f);
        EXPECT_NEAR(Object("pink_blur1").GetAlpha(), c.blur1, 1e-3f);
    }
}

TEST_F(MicroTest, InLineTheRingsSnapStopAndTheNextUpdateSolvesAndOpensTheTube)
{
    StartRings();
    ASSERT_TRUE(Tube("29_Table/tube_m").HasFlag(64));
    // Ring 1 of variant 1 turns rings 1 and 3 against each other: a tenth of
    // a radian brings them to 0.
    SetAngles(-0.1f, 0.0f, 0.1f);
    DragRing(1, {{100, 0}, {99, 10}});
    EXPECT_FALSE(micro->IsActive());
    EXPECT_EQ(micro->GetRing(1).Angle, micro->GetRing(2).Angle);
    EXPECT_EQ(micro->GetRing(3).Angle, micro->GetRing(2).Angle);
    EXPECT_FALSE(Minigames().IsFinishEffectRunning());
    // Drags stop.
    const float angle = micro->GetRing(1).Angle;
    DragRing(1, {{100, 0}, {0, 100}});
    EXPECT_EQ(micro->GetRing(1).Angle, angle);
    Frame();
    EXPECT_TRUE(Minigames().IsFinishEffectRunning());
    EXPECT_FALSE(Tube("29_Table/tube_m").HasFlag(64));
    EXPECT_TRUE(Tube("29_Table/tube_y").HasFlag(64));
    EXPECT_EQ(env.CountLog("micro: solved"), 1);
    Run(4200, 100);
    EXPECT_TRUE(BlockCompleted());
}

TEST_F(MicroTest, SolveLeavesTheTubesFlag)
{
    StartRings();
    micro->Solve();
    Frame();
    EXPECT_TRUE(Minigames().IsFinishEffectRunning());
    EXPECT_TRUE(Tube("29_Table/tube_m").HasFlag(64));
}

TEST_F(MicroTest, NoSeedEndsTheShuffleInLine)
{
    StartRings();
    for (std::uint32_t seed = 1; seed <= 100; ++seed) {
        SCOPED_TRACE(seed);
        vx::core::CRandom::Instance().Seed(seed);
        micro->Init();
        EXPECT_GE(micro->GetMisalignment(), CMicroMinigame::kAligned);
        EXPECT_TRUE(micro->IsActive());
    }
}

TEST_F(MicroTest, DragsAtOnePointOrThroughTheCentreLeaveEveryAngleANumber)
{
    StartRings();
    SetAngles(0.5f, 1.0f, 1.5f);
    // (1, 1) to (2, 2): parallel, the cosine comes out above 1 in floats;
    // then the centre itself, away from it, and a step without movement.
    DragRing(2, {{1, 1}, {2, 2}, {0, 0}, {50, 0}, {50, 0}, {0, 50}});
    for (int ring = 1; ring <= 3; ++ring) {
        SCOPED_TRACE(ring);
        EXPECT_FALSE(std::isnan(micro->GetRing(ring).Angle));
    }
    // The quarter turn from (50, 0) to (0, 50) turned ring 2 by it.
    EXPECT_NEAR(micro->GetRing(2).Angle, 1.0f + kPi / 2.0f, 1e-3f);
    EXPECT_TRUE(micro->IsActive());
}

// The solver of the tests: with variant 1, a turn x of ring 1 and y of ring 3
// move d1 = a1 - a2 by x + y and d3 = a3 - a2 by 2y - x, so x = -d1 - y and
// y = -(d1 + d3) / 3 bring both to 0. Each is dragged about the ring's
// centre in steps below half a turn; whole-unit pointer positions leave a
// little over, so it plans again from the angles it reached.
TEST_F(MicroTest, AScriptedSolveDragsTheRingsIntoLine)
{
    StartRings("1", 9);
    for (int round = 0; round < 4 && micro->IsActive(); ++round) {
        const float d1 = micro->GetRing(1).Angle - micro->GetRing(2).Angle;
        const float d3 = micro->GetRing(3).Angle - micro->GetRing(2).Angle;
        const float y = -(d1 + d3) / 3.0f;
        const float x = -d1 - y;
        for (const auto& [ring, turn] : {std::pair<int, float>{1, x}, std::pair<int, float>{3, y}}) {
            const int steps = static_cast<int>(std::ceil(std::fabs(turn))) + 1;
            Down(RingX(ring) + 140, kRingY);
            for (int i = 1; i <= steps; ++i) {
                const float a = turn * static_cast<float>(i) / static_cast<float>(steps);
                Move(RingX(ring) + static_cast<int>(std::lround(140.0f * std::cos(a))),
                     kRingY + static_cast<int>(std::lround(140.0f * std::sin(a))));
            }
            Up(RingX(ring), kRingY);
        }
    }
    EXPECT_FALSE(micro->IsActive()) << "in line";
    Frame();
    EXPECT_TRUE(Minigames().IsFinishEffectRunning());
    EXPECT_EQ(env.CountLog("micro: solved"), 1);
    EXPECT_FALSE(Tube("29_Table/tube_m").HasFlag(64));
    Run(4200, 100);
    EXPECT_TRUE(BlockCompleted());
}

TEST_F(MicroTest, TheSaveKeyKeepsTheVariantAndAGameSavedDuringTheFinishLoads)
{
    StartRings();
    EXPECT_STREQ(micro->GetSaveKey().CStr(), "micro_puzzle1");
    SetAngles(-0.1f, 0.0f, 0.1f);
    DragRing(1, {{100, 0}, {99, 10}});
    Frame();
    ASSERT_TRUE(Minigames().IsFinishEffectRunning());
    EXPECT_STREQ(micro->GetSaveKey().CStr(), "micro_puzzle1");
    ka::CSaveWriter section;
    section.Allocate(Minigames().GetSaveSize());
    Minigames().Save(section);
    // The saved game resumed: the block makes its puzzle again, whose key
    // must match the saved one.
    ASSERT_TRUE(window->StartLevel("L", "hall"));
    Frame();
    ASSERT_EQ(Minigames().GetCreatedCount(), 1u);
    ka::CSaveReader reader(section.GetData(), section.GetSize());
    EXPECT_TRUE(Minigames().Load(reader));
}

class MicroBadVariantTest : public MicroTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(MicroBadVariantTest, LogsOnceNeitherShufflesNorTurnsAndTheSkipStillWorks)
{
    const char* variant = GetParam();
    StartRings(*variant == '-' ? nullptr : variant);
    EXPECT_EQ(env.CountLog("micro: the variant is not 1, 2 or 3"), 1);
    for (int ring = 1; ring <= 3; ++ring) EXPECT_EQ(micro->GetRing(ring).Angle, 0.0f) << ring;
    DragRing(1, {{100, 0}, {0, 100}});
    EXPECT_EQ(micro->GetGrabbed(), 0);
    for (int ring = 1; ring <= 3; ++ring) EXPECT_EQ(micro->GetRing(ring).Angle, 0.0f) << ring;
    micro->TurnRings(0.5f, 1);
    EXPECT_EQ(micro->GetRing(1).Angle, 0.0f);
    Frame();
    EXPECT_FALSE(Minigames().IsFinishEffectRunning()) << "rings at 0 are in line, and still nothing solves it";
    Minigames().Skip();
    EXPECT_TRUE(Minigames().IsFinishEffectRunning());
}

// "-": no argument at all.
INSTANTIATE_TEST_SUITE_P(Arguments, MicroBadVariantTest, ::testing::Values("0", "4", "abc", "1x", "-"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param[0] == '-'   ? "none"
                                                : info.param[0] == 'a' ? "text"
                                                : info.param[1] == 'x' ? "trailing"
                                                                       : info.param);
                         });

TEST_F(MicroTest, ATubeThatIsNotThereIsLoggedAndNoFlagChanges)
{
    AddPicture("ring", 300, 300);
    AddPicture("sample", 40, 40);
    blockArguments = "<arguments><a key=\"v\" value=\"2\"/></arguments>";
    Start(Rings(), CMicroMinigame::kTypeName);
    auto* puzzle = PuzzleAs<CMicroMinigame>();
    ASSERT_NE(puzzle, nullptr);
    EXPECT_EQ(env.CountLog("micro: no tube, solving it opens nothing: '29_Table/tube_y'"), 1);
    puzzle->Ring(1).SetAngle(0.0f);
    puzzle->Ring(2).SetAngle(0.0f);
    puzzle->Ring(3).SetAngle(0.0f);
    Down(RingX(1) + 100, kRingY);
    Move(RingX(1) + 100, kRingY + 1);
    Frame();
    EXPECT_TRUE(Minigames().IsFinishEffectRunning());
}

} // namespace
