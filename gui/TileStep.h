#pragma once
// Internal: the middle of a nine-slice background kept a whole number of
// tiles. The inner size (the size less two corners) is rounded up on each
// axis with a step other than 0; the result is the size to take, or false
// when the size already fits.
#include "core/math/Vector.h"

#include <cstdint>

namespace vx::gui {

inline bool SnapToTileSteps(const misc::FloatVector& size, const misc::IntVector& corner, std::int32_t stepX,
                            std::int32_t stepY, misc::FloatVector& snapped)
{
    const misc::IntVector whole(size);
    const std::int64_t inner[2] = {std::int64_t(whole.X) - 2 * std::int64_t(corner.X),
                                   std::int64_t(whole.Y) - 2 * std::int64_t(corner.Y)};
    const std::int64_t steps[2] = {stepX, stepY};
    std::int64_t out[2] = {inner[0], inner[1]};
    for (int axis = 0; axis < 2; ++axis)
        if (steps[axis] != 0 && out[axis] % steps[axis] != 0) out[axis] = (out[axis] / steps[axis] + 1) * steps[axis];
    if (out[0] == inner[0] && out[1] == inner[1]) return false;
    snapped = {static_cast<float>(out[0] + 2 * corner.X), static_cast<float>(out[1] + 2 * corner.Y)};
    return true;
}

} // namespace vx::gui
