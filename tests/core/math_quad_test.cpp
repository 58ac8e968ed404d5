/*
 * Checks a four-cornered shape built from a rectangle: the order of its corners, moving and
 * scaling it, and the point test. The point test runs over a table of shapes, among them one with
 * reversed winding and two without area. Both overloads of the point test are asked for each
 * point, so they have to agree.
 */
#include "core/math/Quad.h"

#include <gtest/gtest.h>

using namespace vx::misc;

TEST(Quad, CornersFromRect)
{
    // Size is added to position, 1 + 10 = 11 and 2 + 20 = 22, and the corners run around the
    // outline.
    const FloatQuad q(FloatRect(1.0f, 2.0f, 10.0f, 20.0f));
    EXPECT_EQ(q[0], FloatVector(1.0f, 2.0f));
    EXPECT_EQ(q[1], FloatVector(11.0f, 2.0f));
    EXPECT_EQ(q[2], FloatVector(11.0f, 22.0f));
    EXPECT_EQ(q[3], FloatVector(1.0f, 22.0f));
    EXPECT_EQ(FloatQuad(), FloatQuad(0.0f, 0.0f, 0.0f, 0.0f));
}

TEST(Quad, TranslateAndTransform)
{
    const FloatQuad q(0.0f, 0.0f, 10.0f, 10.0f);
    EXPECT_EQ(q + FloatVector(5.0f, -5.0f), FloatQuad(5.0f, -5.0f, 10.0f, 10.0f));
    EXPECT_EQ(q * FloatMatrix::MakeTranslation(5.0f, -5.0f), FloatQuad(5.0f, -5.0f, 10.0f, 10.0f));
    FloatQuad scaled = q;
    scaled *= FloatMatrix::MakeScale(2.0f, 3.0f);
    EXPECT_EQ(scaled, FloatQuad(0.0f, 0.0f, 20.0f, 30.0f));
}

TEST(Quad, Contains)
{
    const FloatQuad square(0.0f, 0.0f, 10.0f, 10.0f);
    const FloatQuad reversed(square[0], square[3], square[2], square[1]); // the other winding
    // The edges lie where |x| + |y| = 10: (4,4) is inside, (5,5) is on an edge and counts as
    // outside, and (6,6) is outside though the bounding box holds it.
    const FloatQuad diamond({0.0f, -10.0f}, {10.0f, 0.0f}, {0.0f, 10.0f}, {-10.0f, 0.0f});
    const FloatQuad point({3.0f, 3.0f}, {3.0f, 3.0f}, {3.0f, 3.0f}, {3.0f, 3.0f});
    const FloatQuad line({0.0f, 0.0f}, {10.0f, 0.0f}, {10.0f, 0.0f}, {0.0f, 0.0f});
    struct Case {
        const FloatQuad* quad;
        FloatVector p;
        bool inside;
    } cases[] = {
        {&square, {5.0f, 5.0f}, true},   {&square, {0.1f, 9.9f}, true},    {&square, {0.0f, 5.0f}, false},
        {&square, {5.0f, 10.0f}, false}, {&square, {10.0f, 10.0f}, false}, {&square, {11.0f, 5.0f}, false},
        {&square, {5.0f, -0.5f}, false}, {&reversed, {5.0f, 5.0f}, true},  {&reversed, {5.0f, 0.0f}, false},
        {&diamond, {0.0f, 0.0f}, true},  {&diamond, {4.0f, 4.0f}, true},   {&diamond, {6.0f, 6.0f}, false},
        {&diamond, {5.0f, 5.0f}, false}, {&point, {3.0f, 3.0f}, false},    {&line, {5.0f, 0.0f}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.quad->Contains(c.p), c.inside) << c.p.X << "," << c.p.Y;
        EXPECT_EQ(c.quad->Contains(c.p.X, c.p.Y), c.inside);
    }
}
