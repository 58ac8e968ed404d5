#include "core/math/Parse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using vx::misc::FloatVector;
using vx::misc::ParseFloatVector;

TEST(MathParseFloatVector, Table)
{
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* text;
        float x, y;
    } cases[] = {
        {"3.5", 3.5f, 0.0f},     {"1.5 -2", 1.5f, -2.0f}, {"  7\t8e1", 7.0f, 80.0f},     {"+2 +.5", 2.0f, 0.5f},
        {"4-3", 4.0f, -3.0f},                           // the blank of "%f %f" also matches no space
        {"1,5 2", 1.0f, 0.0f},                          // a comma is no decimal point, whatever the locale
        {"4 x", 4.0f, 0.0f},     {"abc 5", 0.0f, 0.0f}, // reading stops at the first failure
        {"--1 2", 0.0f, 0.0f},   {"", 0.0f, 0.0f},        {"0x10 0x1.8p1", 16.0f, 3.0f}, // hexadecimal floats as %f reads them
        {"0xg 1", 0.0f, 0.0f},   {"1e50 2", inf, 2.0f}, // out of range: infinity or zero, as strtof gives
        {"-1e50 2", -inf, 2.0f}, {"1e-50 2", 0.0f, 2.0f}, {"-inf 1", -inf, 1.0f},
    };
    for (const Case& c : cases) {
        const FloatVector v = ParseFloatVector(c.text);
        EXPECT_EQ(v.X, c.x) << c.text;
        EXPECT_EQ(v.Y, c.y) << c.text;
    }
    const FloatVector n = ParseFloatVector("nan 1");
    EXPECT_TRUE(std::isnan(n.X));
    EXPECT_EQ(n.Y, 1.0f);
    EXPECT_EQ(ParseFloatVector(static_cast<const char*>(nullptr)), FloatVector());
}

TEST(MathParseFloatVector, StopsAtEndOfView)
{
    // A view into a larger text reads only its own characters.
    const std::string text = "12 34";
    EXPECT_EQ(ParseFloatVector(std::string_view(text).substr(0, 4)), FloatVector(12.0f, 3.0f));
    EXPECT_EQ(ParseFloatVector(std::string_view(text).substr(0, 2)), FloatVector(12.0f, 0.0f));
}
