#pragma once
// The angle between two pointer or ring vectors, as the turning puzzles
// measure it. Rounding can put the cosine a little beyond 1, and a point at
// the centre has no direction, so both are handled here instead of giving
// NaN that would stick in a puzzle's angles.
#include "core/math/Vector.h"

#include <algorithm>
#include <cmath>

namespace game {

// The unsigned angle from u to v in [0, pi]; false (angle 0) when either
// vector has no length.
inline bool AngleBetween(const vx::misc::FloatVector& u, const vx::misc::FloatVector& v, float& angle)
{
    angle = 0.0f;
    const float lengths = std::sqrt(u.X * u.X + u.Y * u.Y) * std::sqrt(v.X * v.X + v.Y * v.Y);
    if (!(lengths > 0.0f) || !std::isfinite(lengths)) return false;
    const float ratio = std::clamp((u.X * v.X + u.Y * v.Y) / lengths, -1.0f, 1.0f);
    angle = std::acos(ratio);
    return true;
}

// The vector turned by the angle (x cos - y sin, x sin + y cos).
inline vx::misc::FloatVector Turned(const vx::misc::FloatVector& v, float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    return {v.X * c - v.Y * s, v.X * s + v.Y * c};
}

} // namespace game
