/*
 * Follows a texture handle to its surface and on to the device texture, and goes the other way for
 * snapshots. A null handle gives null, false, zero or an empty rectangle, so callers need no
 * checks of their own.
 */
#include "graphics/RendererTextures.h"

#include "graphics/SnapshotSurfaces.h"
#include "graphics/texture/TextureManager.h"

namespace vx::graphics::texture_access {

d3d::IDirect3DTexture9* DeviceTexture(CTexture* texture)
{
    CSurface* surface = texture ? texture->GetSurface() : nullptr;
    return surface ? surface->GetD3DTexture() : nullptr;
}

bool HasSurface(const CTexture* texture) { return texture && texture->GetSurface(); }

int Width(const CTexture* texture) { return texture ? texture->GetWidth() : 0; }

int Height(const CTexture* texture) { return texture ? texture->GetHeight() : 0; }

UvRect PartRect(const CTexture* texture, int part) { return texture ? texture->GetPartRect(part) : UvRect{}; }

UvRect FirstPartRect(const CTexture* texture) { return texture ? texture->GetFirstPartRect() : UvRect{}; }

// Both outputs are written even on failure, as 0 by 0, so a caller never reads stale sizes.
bool SurfaceSize(const CTexture* texture, int& width, int& height)
{
    const CSurface* surface = texture ? texture->GetSurface() : nullptr;
    width = surface ? surface->GetWidth() : 0;
    height = surface ? surface->GetHeight() : 0;
    return surface != nullptr;
}

// The result depends on the surface's flag alone; the texture is passed on as GetD3DTexture
// returns it.
bool RenderTargetTexture(CSurface* surface, d3d::IDirect3DTexture9*& texture)
{
    texture = nullptr;
    if (!surface || !(surface->GetFlags() & CSurface::kFlagRenderTarget)) return false;
    texture = surface->GetD3DTexture();
    return true;
}

void ReleaseRenderTargets() { CTextureManager::Instance().ReleaseRenderTargets(); }

void ReleaseAllSurfaces() { CTextureManager::Instance().ReleaseAllSurfaces(); }

} // namespace vx::graphics::texture_access

namespace vx::graphics {

// The reverse lookup, from device texture back to surface. The surface's address serves as Key, so
// it identifies the surface but keeps no reference to it.
SnapshotSurface SnapshotSurfaceOf(d3d::IDirect3DTexture9* texture)
{
    SnapshotSurface s;
    CSurface* surface = texture ? CTextureManager::Instance().FindSurfaceByTexture(texture) : nullptr;
    if (!surface) return s;
    s.Key = surface;
    s.Width = surface->GetWidth();
    s.Height = surface->GetHeight();
    s.VideoMemory = static_cast<int>(surface->GetDeviceBytes());
    s.Name = surface->GetPath();
    return s;
}

} // namespace vx::graphics
