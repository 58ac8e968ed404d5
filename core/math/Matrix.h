/*
 * Builds, combines and applies plane transforms held as plain values. Elementary matrices come
 * from the Make functions, are chained with the matrix product, and finally act on a FloatVector
 * through the free operators at the end. Those read just the first two columns and never divide by
 * m22, so the third column affects points only through earlier matrix products.
 */
#pragma once
// 3x3 transform for row vectors: a point (x, y) maps to
// (x*m00 + y*m10 + m20, x*m01 + y*m11 + m21), so the translation sits in the
// third row and A * B applies A first, then B.
#include "core/math/MathUtil.h"
#include "core/math/Vector.h"

namespace vx::misc {

struct FloatMatrix {
    // These defaults form the identity, and both the default constructor and SetIdentity depend on
    // them.
    float m00 = 1.0f, m01 = 0.0f, m02 = 0.0f;
    float m10 = 0.0f, m11 = 1.0f, m12 = 0.0f;
    float m20 = 0.0f, m21 = 0.0f, m22 = 1.0f;

    // Identity.
    constexpr FloatMatrix() = default;
    constexpr FloatMatrix(float a00, float a01, float a02, float a10, float a11, float a12, float a20, float a21,
                          float a22)
        : m00(a00), m01(a01), m02(a02), m10(a10), m11(a11), m12(a12), m20(a20), m21(a21), m22(a22)
    {}

    constexpr void Set(float a00, float a01, float a02, float a10, float a11, float a12, float a20, float a21,
                       float a22)
    {
        *this = FloatMatrix(a00, a01, a02, a10, a11, a12, a20, a21, a22);
    }
    constexpr void SetIdentity() { *this = FloatMatrix(); }

    static constexpr FloatMatrix MakeTranslation(float x, float y)
    {
        return {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, x, y, 1.0f};
    }
    // Scales about the origin. To keep another point fixed, translate it to the origin first and
    // back afterwards: shifting by -5, scaling by 2 and shifting by 5 takes x = 7 to 9.
    static constexpr FloatMatrix MakeScale(float sx, float sy)
    {
        return {sx, 0.0f, 0.0f, 0.0f, sy, 0.0f, 0.0f, 0.0f, 1.0f};
    }
    // Rows (cos, sin, 0), (-sin, cos, 0), (0, 0, 1); the angle in radians.
    static FloatMatrix MakeRotation(float angle)
    {
        // A positive angle turns +X toward +Y: a quarter turn takes (1, 0) to (0, 1).
        const float c = CosFloat(angle);
        const float s = SinFloat(angle);
        return {c, s, 0.0f, -s, c, 0.0f, 0.0f, 0.0f, 1.0f};
    }

    // Order matters: translating by 10 and then scaling by 2 takes x = 1 to 22, while the reverse
    // order gives 12.
    constexpr FloatMatrix operator*(const FloatMatrix& o) const
    {
        return {m00 * o.m00 + m01 * o.m10 + m02 * o.m20, m00 * o.m01 + m01 * o.m11 + m02 * o.m21,
                m00 * o.m02 + m01 * o.m12 + m02 * o.m22, m10 * o.m00 + m11 * o.m10 + m12 * o.m20,
                m10 * o.m01 + m11 * o.m11 + m12 * o.m21, m10 * o.m02 + m11 * o.m12 + m12 * o.m22,
                m20 * o.m00 + m21 * o.m10 + m22 * o.m20, m20 * o.m01 + m21 * o.m11 + m22 * o.m21,
                m20 * o.m02 + m21 * o.m12 + m22 * o.m22};
    }
    // this = this * other
    constexpr FloatMatrix& operator*=(const FloatMatrix& o) { return *this = *this * o; }

    // An element-wise sum, not a composition: adding two translations leaves m22 at 2.
    constexpr FloatMatrix operator+(const FloatMatrix& o) const
    {
        return {m00 + o.m00, m01 + o.m01, m02 + o.m02, m10 + o.m10, m11 + o.m11,
                m12 + o.m12, m20 + o.m20, m21 + o.m21, m22 + o.m22};
    }
    constexpr FloatMatrix operator-(const FloatMatrix& o) const
    {
        return {m00 - o.m00, m01 - o.m01, m02 - o.m02, m10 - o.m10, m11 - o.m11,
                m12 - o.m12, m20 - o.m20, m21 - o.m21, m22 - o.m22};
    }
    constexpr FloatMatrix operator-() const { return {-m00, -m01, -m02, -m10, -m11, -m12, -m20, -m21, -m22}; }
    constexpr FloatMatrix& operator+=(const FloatMatrix& o) { return *this = *this + o; }
    constexpr FloatMatrix& operator-=(const FloatMatrix& o) { return *this = *this - o; }
    // Scales m22 as well, so a translation multiplied on afterwards is enlarged by s too.
    constexpr FloatMatrix& operator*=(float s)
    {
        m00 *= s;
        m01 *= s;
        m02 *= s;
        m10 *= s;
        m11 *= s;
        m12 *= s;
        m20 *= s;
        m21 *= s;
        m22 *= s;
        return *this;
    }
    // A zero s is not caught and leaves infinities or NaN in the elements, which is how Inverse
    // behaves on a singular matrix.
    constexpr FloatMatrix& operator/=(float s)
    {
        m00 /= s;
        m01 /= s;
        m02 /= s;
        m10 /= s;
        m11 /= s;
        m12 /= s;
        m20 /= s;
        m21 /= s;
        m22 /= s;
        return *this;
    }

    // Adjugate over determinant. A singular matrix is not detected: its inverse
    // holds infinities or NaN.
    FloatMatrix Inverse() const;

    // Exact float comparison without tolerance, so a matrix holding NaN is unequal even to itself.
    constexpr bool operator==(const FloatMatrix&) const = default;
};

constexpr FloatVector operator*(const FloatVector& p, const FloatMatrix& m)
{
    return {p.X * m.m00 + p.Y * m.m10 + m.m20, p.X * m.m01 + p.Y * m.m11 + m.m21};
}
// The product is complete before p is assigned, because the new Y still needs the old X.
constexpr FloatVector& operator*=(FloatVector& p, const FloatMatrix& m) { return p = p * m; }

} // namespace vx::misc
