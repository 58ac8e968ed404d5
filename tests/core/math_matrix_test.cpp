/*
 * Fixes the conventions of the 3x3 matrix that transforms 2D points. Points are row vectors, so in
 * p * A * B the matrix A acts first, and the factory functions, products and Inverse are checked
 * under that order. Results that pass through a rotation or an inversion are compared with a
 * tolerance, small whole numbers exactly.
 */
#include "core/math/Matrix.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vx::misc;

namespace {

void ExpectNear(const FloatVector& a, const FloatVector& b, float tolerance = 1e-3f)
{
    EXPECT_NEAR(a.X, b.X, tolerance);
    EXPECT_NEAR(a.Y, b.Y, tolerance);
}

void ExpectNear(const FloatMatrix& a, const FloatMatrix& b, float tolerance = 1e-4f)
{
    // Walks the nine elements by pointer from m00, so the matrix must hold them as consecutive
    // floats.
    const float* pa = &a.m00;
    const float* pb = &b.m00;
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(pa[i], pb[i], tolerance) << "element " << i;
}

} // namespace

TEST(Matrix, RowVectorConvention)
{
    const FloatVector p(1.0f, 1.0f);
    EXPECT_EQ(p * FloatMatrix::MakeTranslation(10.0f, 20.0f), FloatVector(11.0f, 21.0f));
    // A * B applies A first.
    EXPECT_EQ(p * (FloatMatrix::MakeScale(2.0f, 3.0f) * FloatMatrix::MakeTranslation(10.0f, 20.0f)),
              FloatVector(12.0f, 23.0f));
    // Translating first gives (11, 21), which the scale turns into (22, 63); the order above
    // scales to (2, 3) and then adds (10, 20).
    EXPECT_EQ(p * (FloatMatrix::MakeTranslation(10.0f, 20.0f) * FloatMatrix::MakeScale(2.0f, 3.0f)),
              FloatVector(22.0f, 63.0f));
    FloatMatrix m = FloatMatrix::MakeTranslation(10.0f, 20.0f);
    m *= FloatMatrix::MakeScale(2.0f, 3.0f);
    EXPECT_EQ(m, FloatMatrix::MakeTranslation(10.0f, 20.0f) * FloatMatrix::MakeScale(2.0f, 3.0f));

    ExpectNear(FloatVector(1.0f, 0.0f) * FloatMatrix::MakeRotation(1.5707963f), FloatVector(0.0f, 1.0f));
    FloatVector q(0.0f, 2.0f);
    q *= FloatMatrix::MakeRotation(1.5707963f);
    ExpectNear(q, FloatVector(-2.0f, 0.0f));
}

TEST(Matrix, Inverse)
{
    ExpectNear(FloatMatrix::MakeTranslation(5.0f, 7.0f).Inverse(), FloatMatrix::MakeTranslation(-5.0f, -7.0f));
    ExpectNear(FloatMatrix::MakeScale(4.0f, -0.5f).Inverse(), FloatMatrix::MakeScale(0.25f, -2.0f));

    const FloatMatrix m = FloatMatrix::MakeScale(2.0f, 0.5f) * FloatMatrix::MakeRotation(0.7f) *
                          FloatMatrix::MakeTranslation(100.0f, -40.0f);
    const FloatMatrix inverse = m.Inverse();
    ExpectNear(m * inverse, FloatMatrix());
    for (const FloatVector& p : {FloatVector(0.0f, 0.0f), FloatVector(960.0f, 540.0f), FloatVector(-33.5f, 1919.0f)}) {
        // Evaluated from the left, so the point passes through both matrices in turn; rounding
        // error grows with the coordinates, hence the wider tolerance.
        ExpectNear(p * m * inverse, p, 1e-2f);
    }
}

TEST(Matrix, SingularInverseIsNotFinite)
{
    // Not detected: the caller sees non-finite elements rather than a plausible matrix.
    const FloatMatrix inverse = FloatMatrix::MakeScale(0.0f, 1.0f).Inverse();
    EXPECT_FALSE(std::isfinite(inverse.m00));
}

TEST(Matrix, ElementWise)
{
    const FloatMatrix a(1, 2, 3, 4, 5, 6, 7, 8, 9);
    const FloatMatrix b(9, 8, 7, 6, 5, 4, 3, 2, 1);
    EXPECT_EQ(a + b, FloatMatrix(10, 10, 10, 10, 10, 10, 10, 10, 10));
    // The middle element is 5 - 5 = 0 on the left and -0 on the right, which are equal as floats
    // but differ in their bits.
    EXPECT_EQ(a - b, -(b - a));
    FloatMatrix c = a;
    c *= 2.0f;
    c -= a;
    EXPECT_EQ(c, a);
    c += a;
    c /= 2.0f;
    EXPECT_EQ(c, a);
    c.SetIdentity();
    EXPECT_EQ(c, FloatMatrix());
    c.Set(1, 2, 3, 4, 5, 6, 7, 8, 9);
    EXPECT_EQ(c, a);
}
