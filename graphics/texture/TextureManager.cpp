/*
 * Turns the records of a texture table into surfaces and drawable handles, and controls when their
 * pixels occupy device memory. BuildTextureInformation creates the surfaces first and then the
 * handles in index order, so GetTexture can use the position of a found index entry as the
 * handle's position. Pixels come later: LoadSurface makes the device texture and fills it from a
 * pixel copy or an image file, and Update drives that for queued surfaces within a time budget.
 * The byte counter and the linked list of surfaces work together, the list giving the order in
 * which AddDeviceBytes unloads. Handles, the queue and the list all hold pointers to surfaces of
 * the pool, so they must be cleared or unlinked before a surface is erased.
 */
#include "graphics/texture/TextureManager.h"

#include "core/log/Log.h"
#include "core/pack/PackFileSystem.h"
#include "core/time/TimeSystem.h"
#include "graphics/imagelib/ImageLib.h"

#include <chrono>
#include <cstring>
#include <string>

namespace vx::graphics {

using core::CLog;

namespace {

// A plain function because SetImageFileSource takes function pointers. What it returns has to go
// back through PackRelease.
const void* PackRead(const char* path, std::uint32_t* size)
{
    return core::CPackFileSystem::Instance().Read(path, size);
}

void PackRelease(const void* data) { core::CPackFileSystem::Instance().Release(data); }

// Carries both targets through the single integer argument that the pack's enumeration hands to
// its callback.
struct QueueFill {
    CSurfacePool* pool;
    std::vector<CSurface*>* queue;
};

void QueueName(std::uintptr_t user, const char* name)
{
    auto* fill = reinterpret_cast<QueueFill*>(user);
    // Pack entries that no surface is named after are skipped, so the queue filled here holds no
    // null pointers.
    if (CSurface* s = fill->pool->FindByName(name)) fill->queue->push_back(s);
}

} // namespace

namespace {
CTextureManager* g_TextureManager = nullptr;
} // namespace

CTextureManager& CTextureManager::Instance()
{
    if (!g_TextureManager) g_TextureManager = new CTextureManager();
    return *g_TextureManager;
}

void CTextureManager::Shutdown()
{
    // The destructor unhooks the manager from its table, so a later release of the table does not
    // call into a deleted object.
    delete g_TextureManager;
    g_TextureManager = nullptr;
    // Image files come from loose files again until a manager is made.
    misc::imagelib::SetImageFileSource(nullptr, nullptr);
}

CTextureManager::CTextureManager() : m_Pool(this)
{
    // Image files are content: they come through the pack like every other.
    misc::imagelib::SetImageFileSource(PackRead, PackRelease);
}

CTextureManager::~CTextureManager()
{
    // The table holds this object's address as a watcher; without this call its next release would
    // call a destroyed manager.
    if (m_Table) m_Table->UnwatchRelease(this);
    // Handles refer to surfaces in the pool, so both sets of them and the queue go before the pool
    // is cleared.
    m_Handles.clear();
    m_DroppedHandles.clear();
    FreeQueue();
    m_Pool.Clear();
}

std::uint32_t CTextureManager::CurrentTime() { return CSurface::CurrentTime(); }

// ---- Building ----

void CTextureManager::DropTextureInformation()
{
    if (m_Table) m_Table->UnwatchRelease(this);
    m_Built = false;
    m_Table = nullptr;
    m_Image = nullptr;
    FreeQueue();
    if (!m_Handles.empty()) {
        for (CTexture& handle : m_Handles) handle = CTexture();
        // Moving the vector hands over its storage without relocating the elements, so a CTexture
        // pointer a caller still holds keeps pointing at a live, emptied handle.
        m_DroppedHandles.push_back(std::move(m_Handles));
        m_Handles.clear();
    }
    auto& surfaces = m_Pool.Surfaces();
    for (auto it = surfaces.begin(); it != surfaces.end();) {
        // Surfaces made in memory do not depend on the table and stay as they are.
        if (!it->IsDeclared()) {
            ++it;
        } else if (it->GetRefCount() <= 0) {
            it = surfaces.erase(it);
        } else {
            // Someone outside the handles still holds this surface. It survives, but its
            // declaration lies in the image that is going away, so the link is cut.
            it->ForgetDeclaration();
            ++it;
        }
    }
}

void CTextureManager::BuildTextureInformation(const CTextureDeclarationTable& table)
{
    // Built from this table's present image: any change of it would have
    // dropped the information.
    if (m_Built && m_Table == &table) return;
    DropTextureInformation();
    const TextureTableImage* image = table.GetData();
    // Nothing has been marked as built yet, so a table without an image can be tried again by a
    // later call.
    if (!image) return;
    const auto start = std::chrono::steady_clock::now();
    m_Built = true;
    m_Table = &table;
    m_Image = image;
    // Registered before any pointer into the image is stored in a surface or handle, so a release
    // of the image reaches them all.
    table.WatchRelease(this, [](void* manager) { static_cast<CTextureManager*>(manager)->DropTextureInformation(); });
    auto& log = CLog::Instance();
    auto& pack = core::CPackFileSystem::Instance();

    const std::uint32_t surfaceCount = image->SurfaceCount();
    std::vector<CSurface*> surfaces(surfaceCount, nullptr);
    // Remembers per surface whether its real file size replaced the declared one; the handle loop
    // below then needs a record of its own instead of the table's.
    std::vector<bool> sizedFromFile(surfaceCount, false);
    for (std::uint32_t i = 0; i < surfaceCount; ++i) {
        const SurfaceDeclaration* declaration = image->GetSurface(i);
        if (!declaration) continue;
        const char* path = declaration->PathText();
        // Only the nearest and size-from-file bits belong to a declaration.
        std::uint8_t flags =
            static_cast<std::uint8_t>(declaration->Flags() & (CSurface::kFlagNearest | CSurface::kFlagSizeFromFile));
        // Only surfaces built in on-demand mode are given the evictable flag here, so the mode
        // also decides what the memory budget may unload.
        if (m_OnDemand) flags |= CSurface::kFlagEvictable | CSurface::kFlagNotLoaded;
        std::uint16_t width = declaration->Width();
        std::uint16_t height = declaration->Height();
        std::uint16_t format = declaration->Format();
        // A localized file can differ in size from the one the table was built with, so its header
        // is read now. If that fails, or a side is 0 or above 65535, the declared size and format
        // stay in use and the error is logged.
        if (pack.IsLocalized(path) || (declaration->Flags() & kSurfaceSizeFromFile)) {
            std::uint32_t w = 0, h = 0;
            std::uint8_t f = kPixelFormatARGB8888;
            if (ReadSurfaceFileInfo(path, w, h, f) && w > 0 && h > 0 && w <= 0xFFFF && h <= 0xFFFF) {
                width = static_cast<std::uint16_t>(w);
                height = static_cast<std::uint16_t>(h);
                format = f;
                sizedFromFile[i] = true;
            } else {
                log.Write(kTextureLogChannel, CLog::Error, "Cannot load surface dimensions: \"%s\"", path);
            }
        }
        CSurface* surface = m_Pool.Create(width, height, flags);
        // A code that does not fit the byte has no device format either.
        surface->m_Format = format <= 0xFF ? static_cast<std::uint8_t>(format) : std::uint8_t(kPixelFormatNone);
        surface->m_Declaration = declaration;
        surfaces[i] = surface;
    }

    const std::uint32_t imageCount = image->ImageCount();
    // Sized once and not grown afterwards, because GetTexture gives out addresses of its elements.
    m_Handles = std::vector<CTexture>(imageCount);
    for (std::uint32_t i = 0; i < imageCount; ++i) {
        const TextureIndexEntry* entry = image->GetIndexEntry(i);
        const TextureDeclaration* record = entry ? image->GetImage(*entry) : nullptr;
        if (!record) continue; // refused (and logged) by the table
        const std::int32_t index = image->GetSurfaceIndex(record->SurfaceOffset());
        // GetSurfaceIndex answers -1 for a bad offset, which must be ruled out before the cast to
        // unsigned.
        CSurface* surface = index >= 0 && std::uint32_t(index) < surfaceCount ? surfaces[index] : nullptr;
        if (!surface) {
            // Offset 0 would be read as the first surface: a wrong picture.
            log.Write(kTextureLogChannel, CLog::Error, "Texture \"%s\" has no surface and is not drawn",
                      record->IdText());
            continue;
        }
        CTexture& handle = m_Handles[i];
        handle.SetSurface(surface);
        if (sizedFromFile[index] || (surface->m_Flags & CSurface::kFlagSizeFromFile)) {
            std::uint16_t w = surface->GetWidth(), h = surface->GetHeight();
            // A path containing "_2!" marks a picture stored at twice its drawn size: a 256x128
            // file gives the handle 128x64, while the surface keeps 256x128. Odd sizes round down.
            if (std::strstr(surface->GetPath(), "_2!")) {
                w = static_cast<std::uint16_t>(w / 2);
                h = static_cast<std::uint16_t>(h / 2);
            }
            handle.SetOwnRecord(record->IdText(), w, h);
        } else {
            handle.SetRecord(record);
        }
    }

    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    log.Write(kTextureLogChannel, CLog::Detail, "Texture information created in %dms", static_cast<int>(ms));
}

CTexture* CTextureManager::GetTexture(const char* name)
{
    if (!name || !*name || !m_Built || !m_Image) return nullptr;
    const TextureIndexEntry* entry = m_Image->FindImageEntry(name);
    if (!entry) return nullptr;
    const std::ptrdiff_t index = m_Image->IndexOf(entry);
    if (index < 0 || std::size_t(index) >= m_Handles.size()) return nullptr;
    CTexture& handle = m_Handles[static_cast<std::size_t>(index)];
    // A handle whose record was refused or whose surface was missing exists but is empty; callers
    // get null for it, the same as for an unknown name.
    return handle.GetSurface() ? &handle : nullptr;
}

// ---- Surfaces made in memory ----

CSurface* CTextureManager::CreateSurface(int width, int height)
{
    // Sizes are kept in 16 bits, so the range is checked before the casts; 65536 would otherwise
    // become 0.
    if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF) return nullptr;
    CSurface* surface = m_Pool.Create(static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height), 0);
    if (!m_Pool.CreateDeviceTexture(*surface)) {
        // The surface already sits in the pool, so a failed creation has to take it out again.
        m_Pool.Erase(surface);
        return nullptr;
    }
    return surface;
}

CSurface* CTextureManager::CreateRenderTargetSurface(int width, int height)
{
    if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF) return nullptr;
    CSurface* surface = m_Pool.Create(static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height),
                                      CSurface::kFlagRenderTarget);
    if (!m_Pool.CreateDeviceTexture(*surface)) {
        m_Pool.Erase(surface);
        return nullptr;
    }
    return surface;
}

void CTextureManager::RemoveUnusedSurfaces()
{
    // The queue must not keep pointers to erased surfaces.
    for (CSurface*& queued : m_Queue)
        if (queued && queued->m_RefCount <= 0) queued = nullptr;
    m_Pool.RemoveUnused();
}

void CTextureManager::ReleaseAllSurfaces() { m_Pool.ReleaseAll(); }
void CTextureManager::ReleaseRenderTargets() { m_Pool.ReleaseRenderTargets(); }
void CTextureManager::UnloadEvictableSurfaces() { m_Pool.UnloadEvictable(); }
void CTextureManager::RestoreLoadedSurfaces() { m_Pool.RestoreLoaded(); }

// ---- Loading ----

void CTextureManager::LoadSurface(CSurface& surface)
{
    auto& log = CLog::Instance();
    if (!surface.m_Texture) {
        // Read before the new attempt, so a surface that failed earlier does not fill the log with
        // the same error at each try.
        const bool repeated = surface.m_CreateFailed;
        if (!m_Pool.CreateDeviceTexture(surface)) {
            if (!repeated) log.Write(kTextureLogChannel, CLog::Error, "Can't create surface \"%s\"", surface.GetPath());
            return;
        }
    }
    if (surface.m_PixelCopy) {
        if (!surface.UploadPixelCopy()) surface.ClearDeviceTexture();
        // Here m_CopyForReload marks a copy that serves a single upload; other copies stay and are
        // uploaded again at the next load.
        if (surface.m_CopyForReload) surface.FreePixelCopy();
        return;
    }
    const char* path = surface.GetPath();
    // The search matches anywhere in the path, so ".pvrlzo" files take this branch too.
    if (std::strstr(path, ".pvr")) {
        if (!misc::imagelib::LoadPvrTexture(path, &surface)) {
            log.Write(kTextureLogChannel, CLog::Error, "Cannot load surface data with pvrimagecontainer: \"%s\"", path);
            surface.ClearDeviceTexture();
        }
        return;
    }
    // With neither a pixel copy nor a path there is nothing to read, so the texture is cleared and
    // no error is logged.
    if (!*path) {
        surface.ClearDeviceTexture();
        return;
    }
    misc::imagelib::CImageBuffer picture;
    if (!misc::imagelib::DecodeImageFile(path, picture) || picture.IsEmpty()) {
        log.Write(kTextureLogChannel, CLog::Error, "Cannot load surface data with imagelib: \"%s\"", path);
        surface.ClearDeviceTexture();
        return;
    }
    // The picture is not scaled or converted: width and height must match exactly and the surface
    // format must have 32 bits per pixel.
    if (picture.GetWidth() != surface.m_Width || picture.GetHeight() != surface.m_Height ||
        PixelFormatBits(surface.m_Format) != 32) {
        log.Write(kTextureLogChannel, CLog::Error,
                  "Surface \"%s\" is declared %ux%u in format %d; its file is %ux%u and is not used", path,
                  unsigned(surface.m_Width), unsigned(surface.m_Height), int(surface.m_Format),
                  unsigned(picture.GetWidth()), unsigned(picture.GetHeight()));
        surface.ClearDeviceTexture();
        return;
    }
    if (!surface.Upload(picture.GetPixels(), picture.GetWidth(), picture.GetHeight())) surface.ClearDeviceTexture();
}

// ---- Budget ----

void CTextureManager::AddDeviceBytes(std::uint32_t bytes)
{
    // The sum saturates instead of wrapping, since a wrapped counter would look nearly empty and
    // stop the unloading.
    m_DeviceBytes = bytes > 0xFFFFFFFFu - m_DeviceBytes ? 0xFFFFFFFFu : m_DeviceBytes + bytes;
    if (m_DeviceBytes <= m_HighMark) return;
    // Two marks keep this from running at each load: with the defaults, going from 120 to 130 MiB
    // passes 128, and surfaces are unloaded until 96 MiB or less is in use. Surfaces that are not
    // evictable are passed over, so the use can stay above the low mark.
    for (CSurface* s = m_LruFirst; s && m_DeviceBytes > m_LowMark;) {
        // Fetched before Unload, because unlinking a surface clears its m_Next.
        CSurface* next = s->m_Next;
        if (s->m_Flags & CSurface::kFlagEvictable) s->Unload();
        s = next;
    }
}

void CTextureManager::SubDeviceBytes(std::uint32_t bytes)
{
    // Stops at 0; going below would wrap to a huge value and trigger unloading at the next
    // addition.
    m_DeviceBytes = bytes > m_DeviceBytes ? 0 : m_DeviceBytes - bytes;
}

void CTextureManager::MoveToMostRecent(CSurface& s)
{
    if (m_LruLast == &s) {
        s.m_InList = true;
        return;
    }
    // Does nothing for a surface not yet in the list, so the same path serves first insertion and
    // moving.
    Unlink(s);
    s.m_Prev = m_LruLast;
    s.m_Next = nullptr;
    if (m_LruLast)
        m_LruLast->m_Next = &s;
    else
        m_LruFirst = &s;
    m_LruLast = &s;
    s.m_InList = true;
}

void CTextureManager::Unlink(CSurface& s)
{
    // An unlisted surface has null links; without this test the code below would take it for the
    // sole element and reset both ends of the list.
    if (!s.m_InList) return;
    if (s.m_Prev)
        s.m_Prev->m_Next = s.m_Next;
    else
        m_LruFirst = s.m_Next;
    if (s.m_Next)
        s.m_Next->m_Prev = s.m_Prev;
    else
        m_LruLast = s.m_Prev;
    s.m_Prev = s.m_Next = nullptr;
    s.m_InList = false;
}

CSurface* CTextureManager::FindSurfaceByTexture(const d3d::IDirect3DBaseTexture9* texture)
{
    for (CSurface& s : m_Pool.Surfaces()) {
        if (!s.m_Texture) continue;
        s.MarkUsed();
        if (static_cast<const d3d::IDirect3DBaseTexture9*>(s.m_Texture) == texture) return &s;
    }
    return nullptr;
}

// ---- The load queue ----

void CTextureManager::QueueSurfaces(const char* prefix)
{
    FreeQueue();
    QueueFill fill{&m_Pool, &m_Queue};
    // The address of the local fill is passed as an integer and is good only while this call runs.
    core::CPackFileSystem::Instance().Enumerate(prefix ? prefix : "", QueueName,
                                                reinterpret_cast<std::uintptr_t>(&fill));
}

void CTextureManager::FreeQueue()
{
    m_Queue.clear();
    m_Queue.shrink_to_fit();
    m_QueueNext = 0;
}

void CTextureManager::Update()
{
    if (m_QueueNext >= m_Queue.size()) return;
    auto& time = core::CTimeSystem::Instance();
    const double start = time.GetClockTimePrecise();
    // The test comes after the load, so a slow surface still makes progress each frame. With a 10
    // ms budget, loads of 6 ms give two per call: 6 is below 10, 12 is not.
    do {
        // The position moves on before loading, so a surface that fails to load is not tried again
        // from this queue.
        CSurface* surface = m_Queue[m_QueueNext++];
        if (surface) surface->GetD3DTexture();
    } while (m_QueueNext < m_Queue.size() && time.GetClockTimePrecise() - start < kQueueBudgetMs);
    if (m_QueueNext >= m_Queue.size()) FreeQueue();
}

// ---- Copies and names ----

CSurface* CTextureManager::CopySurface(CSurface& source)
{
    // The flags are 0, so the copy is not evictable even when the source is.
    CSurface* copy = m_Pool.Create(source.GetWidth(), source.GetHeight(), 0);
    if (!m_Pool.CopySurface(source, *copy)) {
        m_Pool.Erase(copy);
        return nullptr;
    }
    return copy;
}

bool CTextureManager::CopyTexture(const CTexture& source, CTexture& destination)
{
    if (!source.GetSurface()) return false;
    CSurface* copy = CopySurface(*source.GetSurface());
    if (!copy) return false;
    // The assignment also takes over the source's surface, so the copy must be set after it. On
    // the failures above the destination is left untouched.
    destination = source;
    destination.SetSurface(copy);
    return true;
}

const char* CTextureManager::GetTextureName(const CTexture* texture) { return texture ? texture->GetName() : ""; }

const char* CTextureManager::GetSurfacePath(const CSurface* surface) { return surface ? surface->GetPath() : ""; }

bool CTextureManagerFontSource::GetSurfaceSize(const CTexture* texture, int& width, int& height)
{
    // When there is no texture or no surface, width and height keep the caller's values.
    const CSurface* surface = texture ? texture->GetSurface() : nullptr;
    if (!surface) return false;
    width = surface->GetWidth();
    height = surface->GetHeight();
    return true;
}

} // namespace vx::graphics
