/*
 * Checks float and integer rectangles: how they are built from other types, which points they hold
 * and how two of them intersect. The left and top edges belong to a rectangle, the right and
 * bottom edges do not, and the point tables probe both sides of that rule. The intersection table
 * is run in both directions, since the result may not depend on which rectangle is asked.
 */
#include "core/math/Rect.h"

#include <gtest/gtest.h>

#include <limits>

using namespace vx::misc;

TEST(Rect, FloatRectContainsIsHalfOpen)
{
    const FloatRect r(0.0f, 0.0f, 10.0f, 10.0f);
    struct Case {
        int x, y;
        bool inside;
    } cases[] = {{0, 0, true}, {9, 9, true}, {10, 5, false}, {5, 10, false}, {-1, 5, false}, {5, -1, false}};
    for (const Case& c : cases) EXPECT_EQ(r.Contains(c.x, c.y), c.inside) << c.x << "," << c.y;
    // The integer point is compared with the unrounded range 0.5 to 1.5: 1 lies in it, 0 does not.
    EXPECT_TRUE(FloatRect(0.5f, 0.5f, 1.0f, 1.0f).Contains(1, 1));
    EXPECT_FALSE(FloatRect(0.5f, 0.5f, 1.0f, 1.0f).Contains(0, 1));
}

TEST(Rect, Construction)
{
    EXPECT_EQ(FloatRect(IntRect(1, -2, 3, 4)), FloatRect(1.0f, -2.0f, 3.0f, 4.0f));
    EXPECT_EQ(FloatRect(FloatVector(1.5f, 2.5f), 3, 4), FloatRect(1.5f, 2.5f, 3.0f, 4.0f));
    // Fractions are cut toward zero, so -1.9 becomes -1, and 1e20 is held at the largest integer.
    EXPECT_EQ(IntRect(1.9f, -1.9f, 3.99f, 1e20f), IntRect(1, -1, 3, std::numeric_limits<std::int32_t>::max()));
    EXPECT_EQ(IntRect::FromFloatPosition(FloatVector(-2.7f, 8.2f), 5, 6), IntRect(-2, 8, 5, 6));
    EXPECT_EQ(IntRect::FromFloatPosition(FloatVector(3.3f, 4.4f), IntVector(7, 8)), IntRect(3, 4, 7, 8));

    const Insets insets(1, 2, 3, 4); // left, top, right, bottom
    EXPECT_EQ(insets.Left, 1);
    EXPECT_EQ(insets.Top, 2);
    EXPECT_EQ(insets.Right, 3);
    EXPECT_EQ(insets.Bottom, 4);
}

TEST(Rect, IntRectContains)
{
    const IntRect r(0, 0, 10, 10);
    EXPECT_TRUE(r.Contains(0, 0));
    EXPECT_TRUE(r.Contains(9, 9));
    EXPECT_FALSE(r.Contains(10, 5));
    EXPECT_FALSE(r.Contains(5, 10));
    EXPECT_FALSE(r.Contains(-1, 0));
    EXPECT_FALSE(IntRect(0, 0, 0, 10).Contains(0, 0));
    // Edges near the 32-bit limit do not overflow.
    const int big = std::numeric_limits<std::int32_t>::max();
    // The right edge, big - 5 + 10, does not fit in 32 bits, yet the point is 5 into a width of
    // 10.
    EXPECT_TRUE(IntRect(big - 5, 0, 10, 10).Contains(big, 5));
    // A point, the same way.
    EXPECT_TRUE(r.Contains(IntVector(9, 0)));
    EXPECT_FALSE(r.Contains(IntVector(0, 10)));
}

TEST(Rect, IntRectIntersect)
{
    const IntRect r(0, 0, 10, 10);
    // Edges give the result: for {-5,-5,10,10} the larger left edge is 0 and the smaller right
    // edge is 5, hence a width of 5.
    struct Case {
        IntRect other, expected;
    } cases[] = {
        {{10, 0, 5, 5}, {10, 0, 0, 5}},                                     // touching edge: zero width at the edge
        {{0, 10, 5, 5}, {0, 10, 5, 0}},   {{10, 10, 5, 5}, {10, 10, 0, 0}}, // touching corner
        {{11, 0, 5, 5}, {0, 0, 0, 0}},                                      // disjoint: the all-zero rectangle
        {{0, -6, 5, 5}, {0, 0, 0, 0}},    {{2, 3, 4, 4}, {2, 3, 4, 4}},
        {{-5, -5, 10, 10}, {0, 0, 5, 5}}, {{-100, 4, 1000, 1}, {0, 4, 10, 1}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(r.Intersect(c.other), c.expected) << c.other.X << "," << c.other.Y;
        EXPECT_EQ(c.other.Intersect(r), c.expected) << "reversed " << c.other.X << "," << c.other.Y;
    }
}
