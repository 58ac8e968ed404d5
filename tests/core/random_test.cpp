// The engine's random numbers reproduce the classic C runtime's rand sequence.
#include "core/misc/Random.h"

#include <gtest/gtest.h>

namespace {

using vx::core::CRandom;

TEST(Random, SeedOneGivesTheClassicSequence)
{
    CRandom random(1);
    for (int expected : {41, 18467, 6334, 26500, 19169}) EXPECT_EQ(random.Next(), expected);
    // A default generator starts as the C runtime does, from seed 1.
    CRandom fresh;
    EXPECT_EQ(fresh.Next(), 41);
}

TEST(Random, OneSeedOneSequenceAndEveryValueInRange)
{
    CRandom a(20240611u), b(0u);
    b.Seed(20240611u);
    for (int i = 0; i < 10000; ++i) {
        const int value = a.Next();
        ASSERT_EQ(value, b.Next()) << "draw " << i;
        ASSERT_GE(value, 0);
        ASSERT_LE(value, CRandom::kMax);
    }
}

} // namespace
