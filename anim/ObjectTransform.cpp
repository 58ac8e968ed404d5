#include "anim/ObjectTransform.h"

#include "core/math/MathUtil.h"

namespace vx::misc::anim {

FloatVector Rotate(const FloatVector& p, float angle)
{
    const float c = CosFloat(angle);
    const float s = SinFloat(angle);
    return {p.X * c - p.Y * s, p.X * s + p.Y * c};
}

FloatQuad OrientedBox::WorldQuad() const
{
    // A hit test asks this of every object it passes, and most objects are
    // not turned: no cosine and sine for them, and the turned ones take
    // theirs once for the four corners.
    FloatQuad q;
    if (Rotation == 0.0f) {
        for (int i = 0; i < 4; ++i) q[i] = Corners[i] + Position;
        return q;
    }
    const float c = CosFloat(Rotation);
    const float s = SinFloat(Rotation);
    for (int i = 0; i < 4; ++i) {
        const FloatVector& p = Corners[i];
        q[i] = FloatVector{p.X * c - p.Y * s, p.X * s + p.Y * c} + Position;
    }
    return q;
}

FloatVector CObjectTransform::TransformPoint(const FloatVector& p) const
{
    if (m_Identity) return p;
    const FloatVector moved = p + m_Pivot;
    return Rotate({moved.X * m_Scale.X, moved.Y * m_Scale.Y}, m_Rotation) + m_Translation;
}

FloatQuad CObjectTransform::TransformQuad(const FloatQuad& corners, float angle) const
{
    if (m_Identity) return corners;
    FloatQuad q;
    for (int i = 0; i < 4; ++i) {
        const FloatVector turned = Rotate(corners[i], angle);
        q[i] = Rotate({turned.X * m_Scale.X, turned.Y * m_Scale.Y}, -angle);
    }
    return q;
}

} // namespace vx::misc::anim
