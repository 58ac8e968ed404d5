// The game's random numbers: the classic rand() sequence brought into
// [a, b) in 10,000 steps.
#include "core/misc/Random.h"
#include "game/play/RandomFloat.h"

#include <gtest/gtest.h>

namespace {

// The C runtime's rand() after srand(1) gives 41, 18467, 6334, 26500, 19169:
// modulo 10000 those are the steps of [0, 10000).
TEST(RandomFloat, StepsThroughTheClassicSequence)
{
    // Ten thousand steps over a width of 10000 make each step one unit, so the float equals the
    // step itself: 18467 % 10000 = 8467 gives 8467.0.
    vx::core::CRandom random(1);
    const float expected[] = {41.0f, 8467.0f, 6334.0f, 6500.0f, 9169.0f};
    for (float e : expected) EXPECT_FLOAT_EQ(game::RandomFloat(random, 0.0f, 10000.0f), e);
}

TEST(RandomFloat, StaysInsideTheRangeAndGivesBWhenBIsBelowA)
{
    struct Case {
        float a, b;
    };
    // The last case has an empty range: 5.0 must come back, so the strict upper bound is checked
    // just where b lies above a.
    const Case cases[] = {{0.0f, 30.0f}, {10.0f, 30.0f}, {-1.0f, 1.0f}, {0.0f, 1.0f}, {5.0f, 5.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " " << c.b);
        vx::core::CRandom random(7);
        for (int i = 0; i < 2000; ++i) {
            const float v = game::RandomFloat(random, c.a, c.b);
            EXPECT_GE(v, c.a);
            if (c.b > c.a) {
                EXPECT_LT(v, c.b);
            }
        }
    }
    vx::core::CRandom random(3);
    // A twin with the same seed: had the call drawn a number, the two generators would be one step
    // apart.
    vx::core::CRandom untouched(3);
    EXPECT_EQ(game::RandomFloat(random, 30.0f, 10.0f), 10.0f);
    EXPECT_EQ(random.Next(), untouched.Next()) << "b below a draws nothing";
}

TEST(RandomFloat, DrawsFromTheProcessGenerator)
{
    // Seeding here makes the result independent of what earlier tests drew.
    vx::core::CRandom::Instance().Seed(1);
    EXPECT_FLOAT_EQ(game::RandomFloat(0.0f, 10000.0f), 41.0f);
    EXPECT_FLOAT_EQ(game::RandomFloat(0.0f, 10000.0f), 8467.0f);
}

} // namespace
