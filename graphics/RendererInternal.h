#pragma once
// The renderer's parts below its drawing operations: the vertex batcher, the
// render-state stacks and the snapshot recorder. Not for drawing code of other
// subsystems; for the paths that feed the batcher themselves (particles), the
// frame's device set-up, and tests and benchmarks that look inside.
#include "graphics/RenderSnapshot.h"
#include "graphics/RenderState.h"
#include "graphics/Renderer.h"
#include "graphics/VertexBatcher.h"

namespace vx::graphics {

struct CRendererInternal {
    static CVertexBatcher& GetVertexBatcher(CRenderer& renderer) { return *renderer.m_VertexBatcher; }
    static CRenderState& GetRenderState(CRenderer& renderer) { return *renderer.m_RenderState; }
    static RenderSnapshot& GetSnapshot(CRenderer& renderer) { return renderer.m_Snapshot; }
};

} // namespace vx::graphics
