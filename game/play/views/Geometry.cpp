/*
 * Stateless helpers that turn points, clips and areas into a point, a box or a yes or no. The
 * centre and bounds functions start both corners at the first point and widen them over the rest,
 * so empty input has to return before that first read. The hit tests leave the geometry to the
 * clip's objects or the close-up view.
 */
#include "game/play/views/Geometry.h"

#include "anim/Clip.h"
#include "anim/ClipObject.h"
#include "game/play/views/MinisceneView.h"
#include "scene/AreaObject.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace game {

vx::misc::FloatVector TransformPoint(const vx::misc::FloatVector& point, const vx::misc::FloatMatrix& matrix)
{
    return point * matrix;
}

bool ClipHitTest(const vx::misc::anim::CClip& clip, const vx::misc::FloatVector& point)
{
    for (auto it = clip.GetConstObjects(); !it.IsAtEnd(); it.Next()) {
        if (it->HitTest(point)) return true;
    }
    return false;
}

vx::misc::FloatVector GetClipObjectsCentre(const vx::misc::anim::CClip& clip)
{
    auto it = clip.GetConstObjects();
    if (it.IsAtEnd()) return {};
    vx::misc::FloatVector low = it->GetPosition();
    vx::misc::FloatVector high = low;
    for (it.Next(); !it.IsAtEnd(); it.Next()) {
        const vx::misc::FloatVector p = it->GetPosition();
        low = {std::min(low.X, p.X), std::min(low.Y, p.Y)};
        high = {std::max(high.X, p.X), std::max(high.Y, p.Y)};
    }
    // Midpoint of the extremes, not the average: positions at x 0, 10 and 100 give 50.
    return (low + high) * 0.5f;
}

vx::misc::IntRect GetAreaBounds(const ka::CAreaObject& area)
{
    // An area without points keeps the classic empty box.
    if (area.GetPointCount() == 0) return {2000, 2000, -2000, -2000};
    // From the first point: an area right of 2000 or left of 0 is still boxed.
    vx::misc::FloatVector low = area.GetPoint(0);
    vx::misc::FloatVector high = low;
    for (std::uint32_t i = 1; i < area.GetPointCount(); ++i) {
        const vx::misc::FloatVector p = area.GetPoint(i);
        low = {std::min(low.X, p.X), std::min(low.Y, p.Y)};
        high = {std::max(high.X, p.X), std::max(high.Y, p.Y)};
    }
    // Both corners are truncated before the subtraction: x from 10.6 to 20.4 gives width 20 - 10 =
    // 10, where truncating 9.8 would give 9.
    const vx::misc::IntVector a(low);
    const vx::misc::IntVector b(high);
    return {a.X, a.Y, b.X - a.X, b.Y - a.Y};
}

bool AreValuesEqual(const void* a, const void* b, int valueSize)
{
    constexpr float kTolerance = 0.001f;
    if (valueSize == 4) {
        float x = 0.0f, y = 0.0f;
        std::memcpy(&x, a, sizeof x);
        std::memcpy(&y, b, sizeof y);
        // No tolerance here: 1.0 and 1.0005 differ as single floats but match as a coordinate
        // below.
        return x == y;
    }
    if (valueSize == 8) {
        float x[2] = {}, y[2] = {};
        std::memcpy(x, a, sizeof x);
        std::memcpy(y, b, sizeof y);
        return std::fabs(x[0] - y[0]) < kTolerance && std::fabs(x[1] - y[1]) < kTolerance;
    }
    return false;
}

bool IsCloseButtonHitIfMiniscene(const ka::CSceneView* view, const vx::misc::IntVector& point)
{
    // The cast gives null for a null view and for another kind of view, so both answer false.
    const auto* closeup = dynamic_cast<const CMinisceneView*>(view);
    return closeup && closeup->IsCloseButtonHit(point.X, point.Y);
}

} // namespace game
