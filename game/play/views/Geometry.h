#pragma once
// The game side's shared geometry: used by the game window, the HUD, the
// close-up view, the puzzles and the spline curves.
#include "core/math/Matrix.h"
#include "core/math/Rect.h"
#include "core/math/Vector.h"

namespace ka {
class CAreaObject;
class CSceneView;
} // namespace ka
namespace vx::misc::anim {
class CClip;
} // namespace vx::misc::anim

namespace game {

// The row vector (x, y, 1) times the matrix.
vx::misc::FloatVector TransformPoint(const vx::misc::FloatVector& point, const vx::misc::FloatMatrix& matrix);
// An animation object of the clip reports a hit at the point, tried in the
// clip's order; false for a clip without objects.
bool ClipHitTest(const vx::misc::anim::CClip& clip, const vx::misc::FloatVector& point);
// The centre of the box around the clip's objects' positions; (0, 0)
// without objects.
vx::misc::FloatVector GetClipObjectsCentre(const vx::misc::anim::CClip& clip);
// The box (x, y, width, height) around the area's points, truncated to whole
// units; (2000, 2000, -2000, -2000) for an area without points.
vx::misc::IntRect GetAreaBounds(const ka::CAreaObject& area);
// Size 4: floats, equal exactly; size 8: two-float vectors, equal when both
// coordinates differ by less than 0.001; any other size: never equal.
bool AreValuesEqual(const void* a, const void* b, int valueSize);
// The view is a close-up and the point is on its close button.
bool IsCloseButtonHitIfMiniscene(const ka::CSceneView* view, const vx::misc::IntVector& point);

} // namespace game
