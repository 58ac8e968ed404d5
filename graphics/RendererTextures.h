#pragma once
// What the renderer asks of texture handles, surfaces and the texture manager,
// in one place.
#include "graphics/Renderer.h"

namespace vx::graphics::texture_access {

// The device texture of the handle's surface, loading the surface on first
// use; null without a surface or when it cannot be loaded.
d3d::IDirect3DTexture9* DeviceTexture(CTexture* texture);
bool HasSurface(const CTexture* texture);
// The image's width and height (one frame, or the first part).
int Width(const CTexture* texture);
int Height(const CTexture* texture);
UvRect PartRect(const CTexture* texture, int part);
UvRect FirstPartRect(const CTexture* texture);
// The surface's size in pixels; false without a surface.
bool SurfaceSize(const CTexture* texture, int& width, int& height);
// A render-target surface's device texture; false for any other surface.
bool RenderTargetTexture(CSurface* surface, d3d::IDirect3DTexture9*& texture);

void ReleaseRenderTargets();
void ReleaseAllSurfaces();

} // namespace vx::graphics::texture_access
