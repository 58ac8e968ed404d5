// Programmer-error asserts: on in this build (debug or sanitizer), they report
// and abort; a file built as release code compiles them away.
#include "core/diag/Assert.h"

#include <gtest/gtest.h>

namespace vx::test {
// assert_release_test.cpp: VX_ASSERT(false) in code built without asserts.
bool ReleaseAssertRuns(int& evaluated);
} // namespace vx::test

namespace {

int Half(int even)
{
    VX_ASSERT(even % 2 == 0 && "pass an even number");
    return even / 2;
}

TEST(AssertDeathTest, AFailedAssertSaysWhatToFixAndAborts)
{
    if (!VX_ASSERTS_ENABLED) GTEST_SKIP() << "asserts are compiled out in a release build without VX_ENABLE_ASSERTS";
    EXPECT_EQ(Half(8), 4);
    EXPECT_DEATH(Half(7), "assertion failed \"even % 2 == 0 && \"pass an even number\"\", file \".*assert_test.cpp\"");
}

TEST(AssertDeathTest, ReleaseCodeNeitherChecksNorEvaluates)
{
    int evaluated = 0;
    EXPECT_TRUE(vx::test::ReleaseAssertRuns(evaluated));
    EXPECT_EQ(evaluated, 0);
}

} // namespace
