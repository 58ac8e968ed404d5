#pragma once
// A surface is one managed device texture: a declared picture loaded from its
// file the first time it is drawn, or a picture made in memory (video frames,
// generated pictures, render targets). The surface pool owns every surface by
// value; addresses never change while a surface exists.
//
// Surfaces made in memory have no file to come back from, so whenever their
// device texture is given back (device loss, budget, shut-down of the device)
// their pixels are read back first and uploaded again on the next draw.
//
// Main thread only; nothing is locked.
#include "core/time/TimeSystem.h"
#include "graphics/texture/PixelFormat.h"
#include "graphics/texture/TextureTable.h"
#include "platform/d3d/D3D9.h"

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>

namespace vx::graphics {

namespace d3d = vx::platform::d3d;

class CTextureManager;
class CSurfacePool;

class CSurface {
public:
    enum Flags : std::uint8_t {
        kFlagEvictable = 0x02, // may be unloaded to keep within the budget
        kFlagNotLoaded = 0x04,
        kFlagRenderTarget = 0x08, // default pool, released before every device reset
        kFlagNearest = 0x10,      // from the declaration; no drawing consults it
        kFlagSizeFromFile = 0x20,
    };

    CSurface(CTextureManager* manager, std::uint16_t width, std::uint16_t height, std::uint8_t flags);
    ~CSurface();
    CSurface(const CSurface&) = delete;
    CSurface& operator=(const CSurface&) = delete;

    // The device texture, loaded when there is none; marks the surface used in
    // this frame. Every draw goes through here. Null when it cannot be made.
    d3d::IDirect3DTexture9* GetD3DTexture()
    {
        // Already loaded and marked in this frame: every further draw of it.
        if (m_Texture && m_InList && m_LastUsed == CurrentTime()) return m_Texture;
        return LoadAndMark();
    }
    // The device texture as it is, without loading or marking.
    d3d::IDirect3DTexture9* PeekD3DTexture() const { return m_Texture; }
    bool IsLoaded() const { return m_Texture != nullptr; }

    // 32-bit pixels of exactly the surface's size into the device texture
    // (made when there is none, without loading the file). Only 32-bit surfaces.
    bool Upload(const std::uint32_t* pixels, std::uint32_t width, std::uint32_t height);
    // Packed data in the surface's own format (see GetPixelDataLayout) into
    // level 0. False when the size differs, there is no device texture or the
    // data is shorter than the level.
    bool UploadData(const void* data, std::size_t size, std::uint32_t width, std::uint32_t height);

    // A zeroed system-memory copy; the device texture is loaded first, and
    // without one there is no copy (false).
    bool AllocatePixelCopy();
    // Takes `words` 32-bit pixels as the copy instead of allocating one, as
    // AllocatePixelCopy would (false, with nothing taken, when they are fewer
    // than the copy holds or there is no device texture).
    bool AdoptPixelCopy(std::unique_ptr<std::uint32_t[]>& pixels, std::size_t words);
    void FreePixelCopy();
    // The copy into the device texture (when both exist).
    bool UploadPixelCopy();
    // Level 0 of the device texture into the copy (when both exist), in the
    // same packed layout uploads take.
    bool ReadBack();
    // The copy: width x height 32-bit pixels for 32-bit surfaces; for other
    // formats the packed level data at its start. Null when absent.
    std::uint32_t* GetPixelCopy() { return m_PixelCopy.get(); }
    const std::uint32_t* GetPixelCopy() const { return m_PixelCopy.get(); }
    std::size_t GetPixelCopyBytes() const { return m_PixelCopy ? m_CopyWords * 4 : 0; }

    // Gives the device texture back (and its bytes to the budget) and leaves
    // the recently-used list. A surface with a file frees its pixel copy too;
    // one made in memory keeps its pixels for the next draw.
    void ReleaseDeviceTexture();
    // ReleaseDeviceTexture and marks the surface not loaded.
    void Unload();
    // Loads it now and clears the not-loaded mark.
    void Load();

    void SetFlags(std::uint8_t flags) { m_Flags = flags; }
    std::uint8_t GetFlags() const { return m_Flags; }
    std::uint8_t GetFormat() const { return m_Format; }
    std::uint16_t GetWidth() const { return m_Width; }
    std::uint16_t GetHeight() const { return m_Height; }
    std::int32_t GetRefCount() const { return m_RefCount; }
    void AddRef() { ++m_RefCount; }
    void ReleaseRef()
    {
        if (m_RefCount > 0) --m_RefCount;
    }
    std::uint32_t GetDeviceBytes() const { return m_DeviceBytes; }
    std::uint32_t GetLastUsed() const { return m_LastUsed; }

    // The declaration it was made from (an empty one for surfaces made in memory).
    const SurfaceDeclaration& GetDeclaration() const { return *m_Declaration; }
    // Its file path, "" for a surface made in memory.
    const char* GetPath() const { return m_Declaration->PathText(); }
    bool HasFile() const { return *GetPath() != '\0'; }

private:
    friend class CSurfacePool;
    friend class CTextureManager;

    // The texture only: released, its bytes given back, out of the list.
    void DropTexture();
    // The declaration's table is going: the surface keeps its pixels, if any,
    // but no longer has a file or a declaration.
    void ForgetDeclaration();
    bool IsDeclared() const;
    // Read-back into a copy that outlives the device texture.
    void KeepPixels();
    // Copies level 0 into out (at least the layout's size).
    bool ReadLevel(void* out, std::size_t size);
    // Zeroes level 0: a surface whose pixels could not be had draws nothing.
    void ClearDeviceTexture();
    void MarkUsed();
    d3d::IDirect3DTexture9* LoadAndMark();
    // The clock of "used in this frame": the time system's published time.
    static std::uint32_t CurrentTime() { return static_cast<std::uint32_t>(core::CTimeSystem::GetPublishedTime()); }
    bool AllocateCopyWords();
    std::size_t CopyWordsNeeded() const; // the copy's size in 32-bit words

    CTextureManager* m_Manager;
    d3d::IDirect3DTexture9* m_Texture = nullptr;
    std::unique_ptr<std::uint32_t[]> m_PixelCopy;
    std::size_t m_CopyWords = 0;
    bool m_CopyForReload = false; // made by KeepPixels, freed once uploaded again
    std::uint16_t m_Width;
    std::uint16_t m_Height;
    std::int32_t m_RefCount = 0;
    std::uint8_t m_Flags;
    std::uint8_t m_Format = kPixelFormatARGB8888;
    std::uint32_t m_DeviceBytes = 0;
    std::uint32_t m_LastUsed = 0;
    const SurfaceDeclaration* m_Declaration;
    // The recently-used list.
    CSurface* m_Next = nullptr;
    CSurface* m_Prev = nullptr;
    bool m_InList = false;
    // A device texture that could not be made is tried again in a later frame
    // only, and logged once until it succeeds.
    bool m_CreateFailed = false;
    std::uint32_t m_FailedAt = 0;
};

class CSurfacePool {
public:
    explicit CSurfacePool(CTextureManager* manager) : m_Manager(manager) {}
    ~CSurfacePool() { Clear(); }
    CSurfacePool(const CSurfacePool&) = delete;
    CSurfacePool& operator=(const CSurfacePool&) = delete;

    // A surface of that size appended (format 1, no declaration, not loaded).
    CSurface* Create(std::uint16_t width, std::uint16_t height, std::uint8_t flags);
    void ReleaseAll();
    void ReleaseRenderTargets();
    // Every surface with the evictable flag unloaded.
    void UnloadEvictable();
    // Every surface not marked not-loaded loaded again.
    void RestoreLoaded();
    // Erases the surfaces no handle names; their number.
    std::size_t RemoveUnused();
    // Device texture and contents (its pixel copy, else its file).
    bool CreateTextureAndUpload(CSurface& surface);
    // A new device texture of the surface's size and format; the bytes are
    // charged to the budget only when the texture exists.
    bool CreateDeviceTexture(CSurface& surface);
    // The destination takes the source's size, format, render-target flag and pixels.
    bool CopySurface(CSurface& source, CSurface& destination);
    // The destination becomes width x height, each pixel the mean of its block
    // of the source (32-bit surfaces only).
    bool ResampleSurface(CSurface& source, CSurface& destination, std::uint16_t width, std::uint16_t height);
    CSurface* FindByTexture(const d3d::IDirect3DBaseTexture9* texture);
    // The surface whose declaration path equals the text.
    CSurface* FindByName(const char* path);
    void Erase(CSurface* surface);
    void Clear() { m_Surfaces.clear(); }

    std::size_t Count() const { return m_Surfaces.size(); }
    std::list<CSurface>& Surfaces() { return m_Surfaces; }
    const std::list<CSurface>& Surfaces() const { return m_Surfaces; }

private:
    CTextureManager* m_Manager;
    std::list<CSurface> m_Surfaces;
};

} // namespace vx::graphics

namespace vx::misc::imagelib {
// A ".pvr" or ".pvrlzo" file's top level into a loaded surface of the same
// size and format. False for an empty path, a null surface or a file that is
// missing, damaged or does not match.
bool LoadPvrTexture(const char* path, graphics::CSurface* surface);
} // namespace vx::misc::imagelib
