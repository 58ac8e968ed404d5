/*
 * Checks integer and float vectors, clamping and a substring search. The integer cases concentrate
 * on values where plain C++ arithmetic would be undefined: floats out of range, a zero divisor and
 * the smallest integer. Each has a fixed result that callers can rely on.
 */
#include "core/math/MathUtil.h"
#include "core/math/Vector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using namespace vx::misc;

TEST(MathVector, IntFromFloatTruncatesTowardZero)
{
    EXPECT_EQ(IntVector(FloatVector(2.9f, -2.9f)), IntVector(2, -2));
    EXPECT_EQ(IntVector(FloatVector(-0.5f, 0.999f)), IntVector(0, 0));
    // Values no int holds saturate instead of being undefined.
    EXPECT_EQ(IntVector(FloatVector(1e20f, -1e20f)),
              IntVector(std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::min()));
    EXPECT_EQ(IntVector(FloatVector(std::nanf(""), 3.0f)), IntVector(0, 3));
    EXPECT_EQ(FloatVector(IntVector(-3, 7)), FloatVector(-3.0f, 7.0f));
}

TEST(MathVector, IntDivisionTruncates)
{
    EXPECT_EQ(IntVector(7, -7) / 2, IntVector(3, -3));
    IntVector v(9, 10);
    // 9 / -4 is -2.25 and 10 / -4 is -2.5; both give -2, where rounding down would give -3.
    v /= -4;
    EXPECT_EQ(v, IntVector(-2, -2));
    // No fault for a zero divisor or for INT32_MIN / -1.
    EXPECT_EQ(IntVector(5, 6) / 0, IntVector(0, 0));
    // The exact quotient 2147483648 is one more than the largest integer, so X is held at the
    // limit while Y is divided as usual.
    EXPECT_EQ(IntVector(std::numeric_limits<std::int32_t>::min(), 4) / -1,
              IntVector(std::numeric_limits<std::int32_t>::max(), -4));
}

TEST(MathVector, IntLengthAndSum)
{
    EXPECT_FLOAT_EQ(IntVector(3, -4).Length(), 5.0f);
    EXPECT_EQ(IntVector(3, -4) + IntVector(-1, 10), IntVector(2, 6));
    // The squares of the extremes do not overflow.
    const std::int32_t min = std::numeric_limits<std::int32_t>::min();
    // The square is 2^62, far beyond 32 bits; its root 2^31 is exact as a float.
    EXPECT_FLOAT_EQ(IntVector(min, 0).Length(), 2147483648.0f);
}

TEST(MathVector, FloatOperations)
{
    EXPECT_FLOAT_EQ(FloatVector(3.0f, 4.0f).Length(), 5.0f);
    EXPECT_FLOAT_EQ(FloatVector(2.0f, -3.0f).Dot(FloatVector(4.0f, 5.0f)), -7.0f);
    EXPECT_EQ(2.0f * FloatVector(1.0f, -2.0f), FloatVector(1.0f, -2.0f) * 2.0f);
    EXPECT_EQ(FloatVector(1.0f, 2.0f) - FloatVector(3.0f, 5.0f) / 2.0f, FloatVector(-0.5f, -0.5f));
}

TEST(MathVector, IsNearIsStrict)
{
    const FloatVector a(1.0f, 2.0f);
    // Both axes differ by about 0.4, a straight distance of about 0.57, so the tolerance applies
    // to each axis by itself.
    EXPECT_TRUE(a.IsNear(FloatVector(1.4f, 1.6f), 0.5f));
    EXPECT_FALSE(a.IsNear(FloatVector(1.5f, 2.0f), 0.5f));
    EXPECT_FALSE(a.IsNear(FloatVector(1.0f, 2.5f), 0.5f));
    // A difference of 0 is not less than 0, so with no tolerance a vector is not even near itself.
    EXPECT_FALSE(a.IsNear(a, 0.0f));
}

TEST(MathClamp, EitherBoundOrder)
{
    // The bounds may come in either order: 0 within 10 and 1 gives the smaller bound 1, just as
    // within 1 and 10.
    struct Case {
        std::uint32_t value, a, b, expected;
    } cases[] = {
        {5, 10, 1, 5},
        {0, 10, 1, 1},
        {11, 10, 1, 10},
        {20, 1, 10, 10},
        {0, 1, 10, 1},
        {7, 7, 7, 7},
        {0xFFFFFFFFu, 0, 100, 100},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Clamp(c.value, c.a, c.b), c.expected) << c.value << " in " << c.a << ".." << c.b;
    }
    struct FloatCase {
        float value, a, b, expected;
    } floatCases[] = {
        {20.0f, 10.0f, 1.0f, 10.0f}, {-3.0f, 1.0f, 10.0f, 1.0f}, {-3.0f, 10.0f, 1.0f, 1.0f},
        {5.5f, 10.0f, 1.0f, 5.5f},   {2.0f, -1.0f, 1.0f, 1.0f},
    };
    for (const FloatCase& c : floatCases) {
        EXPECT_EQ(ClampFloat(c.value, c.a, c.b), c.expected) << c.value << " in " << c.a << ".." << c.b;
    }
}

TEST(MathUtil, FindSubstring)
{
    const char* text = "font_big";
    EXPECT_EQ(FindSubstring(text, "big"), text + 5);
    EXPECT_EQ(FindSubstring(text, "small"), nullptr);
    // An empty search text matches at the start, as with strstr; null on either side finds
    // nothing.
    EXPECT_EQ(FindSubstring(text, ""), text);
    EXPECT_EQ(FindSubstring(static_cast<const char*>(nullptr), "a"), nullptr);
    EXPECT_EQ(FindSubstring(text, nullptr), nullptr);
}
