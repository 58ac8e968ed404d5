#pragma once
#include "graphics/RenderSnapshot.h"

namespace vx::graphics {

// The texture manager's surface that holds a device texture (marking it used,
// as a draw would); Key null when no surface holds it.
SnapshotSurface SnapshotSurfaceOf(d3d::IDirect3DTexture9* texture);

} // namespace vx::graphics
