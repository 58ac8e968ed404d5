/*
 * Computes the full 3x3 inverse, third column included, by expanding the determinant along the
 * first row and dividing the transposed cofactors by it.
 */
#include "core/math/Matrix.h"

namespace vx::misc {

FloatMatrix FloatMatrix::Inverse() const
{
    const float det = m00 * (m11 * m22 - m12 * m21) - m01 * (m10 * m22 - m12 * m20) + m02 * (m10 * m21 - m11 * m20);
    FloatMatrix r(m11 * m22 - m12 * m21, -(m01 * m22 - m02 * m21), m01 * m12 - m02 * m11, -(m10 * m22 - m12 * m20),
                  m00 * m22 - m02 * m20, -(m00 * m12 - m02 * m10), m10 * m21 - m11 * m20, -(m00 * m21 - m01 * m20),
                  m00 * m11 - m01 * m10);
    r /= det;
    return r;
}

} // namespace vx::misc
