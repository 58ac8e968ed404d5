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
    FloatQuad q;
    for (int i = 0; i < 4; ++i) q[i] = Rotate(Corners[i], Rotation) + Position;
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
