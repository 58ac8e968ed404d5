#pragma once
// The texture manager: the texture table made drawable. Every declared
// surface becomes a CSurface loaded the first time it is drawn, every declared
// image a CTexture handle that callers look up by name once and keep. It also
// makes surfaces without declaration (video frames, generated pictures,
// render targets), keeps device memory under a budget by unloading the least
// recently used surfaces that may be unloaded, gives back device textures when
// the device is lost or reset, and can load a queue of surfaces a few per frame.
//
// Main thread only; nothing is locked.
#include "graphics/font/FontTexture.h"
#include "graphics/texture/Surface.h"
#include "graphics/texture/Texture.h"
#include "graphics/texture/TextureTable.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vx::graphics {

class CTextureManager {
public:
    static constexpr std::uint32_t kDefaultHighMark = 0x8000000; // 128 MiB: above it surfaces are unloaded
    static constexpr std::uint32_t kDefaultLowMark = 0x6000000;  // 96 MiB: down to here
    static constexpr double kQueueBudgetMs = 10.0;               // per frame for the load queue

    // The manager of the running program, created on first use, never destroyed.
    static CTextureManager& Instance();
    // Ends the process's instance; the next Instance makes a fresh one (tests
    // run whole in one process this way).
    static void Shutdown();

    // A manager of its own (tests); installs the pack as the image file source.
    CTextureManager();
    ~CTextureManager();
    CTextureManager(const CTextureManager&) = delete;
    CTextureManager& operator=(const CTextureManager&) = delete;

    // From the setting "all_on_demand", before the texture information is built.
    void SetLoadOnDemand(bool onDemand) { m_OnDemand = onDemand; }
    bool GetLoadOnDemand() const { return m_OnDemand; }

    // Surfaces and handles for every declaration of the table, once; nothing
    // happens while the table has no image. The handles and surfaces point
    // into the table's image, so the manager watches the table: when the
    // image is given back (released, reloaded, the table destroyed, or the
    // pack under it set up anew) the information is dropped, and the next
    // build makes it afresh.
    void BuildTextureInformation(const CTextureDeclarationTable& table);
    bool IsBuilt() const { return m_Built; }
    // Every handle emptied (it keeps no surface and no record), every declared
    // surface no one else holds erased and the others cut from their
    // declaration, the load queue freed.
    void DropTextureInformation();

    // The handle of a declared image; null for a null or empty name, before
    // the information is built, or for an image that is unknown or has no
    // surface. A handle stays an object for the manager's life: once its
    // table's image is gone it is empty, never memory given back.
    CTexture* GetTexture(const char* name);

    // A surface without declaration whose device texture is made at once
    // (format 1); null when that fails. The caller fills it with Upload.
    CSurface* CreateSurface(int width, int height);
    // The same as a render target (default pool, released before a reset).
    CSurface* CreateRenderTargetSurface(int width, int height);
    // Erases every surface no handle names.
    void RemoveUnusedSurfaces();
    // Device lost or shut down: every device texture is given back.
    void ReleaseAllSurfaces();
    // Before a device reset: the render targets' textures are given back.
    void ReleaseRenderTargets();

    // Device texture and contents of a surface: its pixel copy when it has
    // one, else its file. Reached through CSurface::GetD3DTexture.
    void LoadSurface(CSurface& surface);

    // The budget. Adding past the high mark unloads evictable surfaces from
    // the least recently used end while the use is above the low mark.
    void AddDeviceBytes(std::uint32_t bytes);
    void SubDeviceBytes(std::uint32_t bytes);
    std::uint32_t GetDeviceBytes() const { return m_DeviceBytes; }
    void SetHighMark(std::uint32_t bytes) { m_HighMark = bytes; }
    void SetLowMark(std::uint32_t bytes) { m_LowMark = bytes; }
    std::uint32_t GetHighMark() const { return m_HighMark; }
    std::uint32_t GetLowMark() const { return m_LowMark; }

    // The surface that holds a device texture (every loaded surface passed on
    // the way is marked used).
    CSurface* FindSurfaceByTexture(const d3d::IDirect3DBaseTexture9* texture);

    // Once per frame: loads queued surfaces, at least one and more until
    // 10 ms of clock time have passed.
    void Update();
    // The queue: every surface whose path is a pack entry under the prefix.
    void QueueSurfaces(const char* prefix);
    void FreeQueue();
    std::size_t QueuedSurfaces() const { return m_Queue.size() - m_QueueNext; }

    // The destination becomes the source with a copy of its surface; false
    // when the source has no surface.
    bool CopyTexture(const CTexture& source, CTexture& destination);
    // A new surface holding a copy of the source; null when it cannot be made.
    CSurface* CopySurface(CSurface& source);
    void UnloadEvictableSurfaces();
    void RestoreLoadedSurfaces();

    static const char* GetTextureName(const CTexture* texture);
    static const char* GetSurfacePath(const CSurface* surface);

    CSurfacePool& GetPool() { return m_Pool; }
    std::size_t GetImageCount() const { return m_Handles.size(); }
    // The recently-used list, least recently used first.
    const CSurface* GetLeastRecentlyUsed() const { return m_LruFirst; }
    static const CSurface* NextMoreRecent(const CSurface* surface) { return surface ? surface->m_Next : nullptr; }

    // The frame time surfaces are marked with (the time system's, in ms).
    static std::uint32_t CurrentTime();

private:
    friend class CSurface;
    void MoveToMostRecent(CSurface& surface);
    void Unlink(CSurface& surface);

    CSurfacePool m_Pool;
    bool m_OnDemand = true;
    bool m_Built = false;
    const CTextureDeclarationTable* m_Table = nullptr;
    const TextureTableImage* m_Image = nullptr;
    std::vector<CTexture> m_Handles;
    // The emptied handles of earlier builds, kept so that a pointer held
    // past a reload reads an empty handle.
    std::vector<std::vector<CTexture>> m_DroppedHandles;
    std::vector<CSurface*> m_Queue;
    std::size_t m_QueueNext = 0;
    std::uint32_t m_DeviceBytes = 0;
    std::uint32_t m_HighMark = kDefaultHighMark;
    std::uint32_t m_LowMark = kDefaultLowMark;
    CSurface* m_LruFirst = nullptr;
    CSurface* m_LruLast = nullptr;
};

// The texture manager as the fonts reach their textures.
class CTextureManagerFontSource final : public IFontTextureSource {
public:
    explicit CTextureManagerFontSource(CTextureManager& manager) : m_Manager(manager) {}
    CTexture* GetTexture(const char* image) override { return m_Manager.GetTexture(image); }
    bool GetSurfaceSize(const CTexture* texture, int& width, int& height) override;

private:
    CTextureManager& m_Manager;
};

} // namespace vx::graphics
