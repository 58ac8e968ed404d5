// Number texts of the animation tables' XML: numbers past the double range
// read as the C library reports them, infinities for huge ones and 0 for tiny
// ones, as do numbers that fit a double but not a float.
#include "anim/ValueText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

using namespace vx::misc::anim;

TEST(ValueTextTest, NumbersPastTheRangeGiveInfinitiesOrZero)
{
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        const char* text;
        float value;
        const char* why;
    } cases[] = {
        {"1e39", inf, "past the float range"},
        {"1e400", inf, "past the double range"},
        {"-1e400", -inf, "past it below"},
        {"0.05e310", inf, "a leading fraction with a large exponent"},
        {"123456789e300", inf, "digits before the point count"},
        {"1e-400", 0.0f, "too small for a double"},
        {"-1e-400", 0.0f, "too small, negative"},
        {"100000e-330", 0.0f, "tiny although it has many digits"},
        {"1e400xyz", inf, "the rest of the text is ignored"},
        {"2.5", 2.5f, "an ordinary number"},
        {"abc", 0.0f, "no number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + ": " + c.why);
        EXPECT_EQ(ValueToFloat(c.text), c.value);
    }
    EXPECT_TRUE(std::signbit(ValueToFloat("-1e-400")));

    vx::misc::FloatVector v(7, 7);
    ScanValueVector("1e400 -1e400", v);
    EXPECT_EQ(v, vx::misc::FloatVector(inf, -inf));
}

} // namespace
