#pragma once
// The placement of a clip object (OrientedBox) and the transform with which a
// clip in absolute-transform mode maps its objects' key points into its
// parent's coordinates (CObjectTransform).
#include "core/math/Quad.h"
#include "core/math/Vector.h"

namespace vx::misc::anim {

struct OrientedBox {
    FloatVector Position;
    FloatQuad Corners; // relative to the position
    float Rotation = 0.0f;

    // Each corner turned by the rotation, plus the position.
    FloatQuad WorldQuad() const;
    bool Contains(const FloatVector& p) const { return WorldQuad().Contains(p); }
};

// Rotates a point about the origin (x cos - y sin, x sin + y cos).
FloatVector Rotate(const FloatVector& p, float angle);

class CObjectTransform {
public:
    // The identity.
    CObjectTransform() = default;
    CObjectTransform(const FloatVector& scale, const FloatVector& translation, const FloatVector& pivot, float rotation)
        : m_Scale(scale), m_Translation(translation), m_Pivot(pivot), m_Rotation(rotation), m_Identity(false)
    {}

    // (p + pivot) scaled per axis, rotated, plus the translation.
    FloatVector TransformPoint(const FloatVector& p) const;
    float TransformRotation(float angle) const { return m_Identity ? angle : angle + m_Rotation; }
    // Every corner turned by angle, scaled, turned back; no translation.
    FloatQuad TransformQuad(const FloatQuad& corners, float angle) const;
    bool IsIdentity() const { return m_Identity; }
    const FloatVector& GetPivot() const { return m_Pivot; }

private:
    FloatVector m_Scale{1.0f, 1.0f};
    FloatVector m_Translation;
    FloatVector m_Pivot;
    float m_Rotation = 0.0f;
    bool m_Identity = true;
};

} // namespace vx::misc::anim
