/*
 * Keeps the device textures behind pictures and render targets, with optional copies of their
 * pixels in system memory. A surface gets its texture on use: LoadAndMark has the manager load it,
 * the pool creates and charges the texture, and UploadData fills level 0. When the texture is
 * given up, a surface with a file drops its copy, while one made in memory first reads its pixels
 * back for the next load. The pool walks its surfaces to release, restore, find or erase them, and
 * makes copies and resized versions. The byte total and the list of recent use belong to the
 * manager, and DropTexture updates both along with the texture.
 */
#include "graphics/texture/Surface.h"

#include "core/log/Log.h"
#include "graphics/D3DDevice.h"
#include "graphics/imagelib/Pvr.h"
#include "graphics/texture/TextureManager.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace vx::graphics {

using core::CLog;

namespace {

// The declaration of every surface made in memory: all zero, so its path reads "".
const SurfaceDeclaration kNoDeclaration{};

// Level 0 locked whole, unlocked on destruction (failures reported).
class CLevelLock {
public:
    CLevelLock(d3d::IDirect3DTexture9* texture, d3d::DWORD flags) : m_Texture(texture)
    {
        if (!texture) return;
        const d3d::HRESULT hr = texture->LockRect(0, &m_Rect, nullptr, flags);
        m_Locked = !CheckD3DResult(hr, "LockRect", CLog::Error) && m_Rect.pBits && m_Rect.Pitch > 0;
        // A lock that succeeded but gave no usable memory is undone here, because the destructor
        // unlocks only when m_Locked is set.
        if (!m_Locked && !d3d::FAILED(hr)) texture->UnlockRect(0);
    }
    ~CLevelLock() { Unlock(); }
    // Called directly when the caller needs to know whether the unlock worked. The flag is cleared
    // first, so the destructor does not unlock a second time; without a held lock the answer is
    // false.
    bool Unlock()
    {
        if (!m_Locked) return false;
        m_Locked = false;
        return !CheckD3DResult(m_Texture->UnlockRect(0), "UnlockRect", CLog::Error);
    }
    bool IsLocked() const { return m_Locked; }
    unsigned char* Bits() const { return static_cast<unsigned char*>(m_Rect.pBits); }
    std::size_t Pitch() const { return static_cast<std::size_t>(m_Rect.Pitch); }

private:
    d3d::IDirect3DTexture9* m_Texture;
    d3d::D3DLOCKED_RECT m_Rect{};
    bool m_Locked = false;
};

} // namespace

// ---- CSurface ----

CSurface::CSurface(CTextureManager* manager, std::uint16_t width, std::uint16_t height, std::uint8_t flags)
    : m_Manager(manager), m_Width(width), m_Height(height), m_Flags(flags), m_Declaration(&kNoDeclaration)
{}

// Points at the shared empty declaration rather than null, so the path can still be read.
// IsDeclared compares addresses, not contents.
void CSurface::ForgetDeclaration() { m_Declaration = &kNoDeclaration; }

bool CSurface::IsDeclared() const { return m_Declaration != &kNoDeclaration; }

// DropTexture calls into the manager, so the manager must still exist when a surface is destroyed.
CSurface::~CSurface()
{
    DropTexture();
    FreePixelCopy();
}

void CSurface::MarkUsed()
{
    const std::uint32_t now = CTextureManager::CurrentTime();
    // A loaded surface outside the list joins it whatever the time, so that a
    // surface loaded again within one frame can still be unloaded later.
    if (!m_InList || m_LastUsed != now) {
        m_LastUsed = now;
        m_Manager->MoveToMostRecent(*this);
    }
}

d3d::IDirect3DTexture9* CSurface::LoadAndMark()
{
    if (!m_Texture) {
        // Creation failed in this frame already: the next frame tries again.
        if (m_CreateFailed && m_FailedAt == CTextureManager::CurrentTime()) return nullptr;
        m_Manager->LoadSurface(*this);
        // Cleared even when the load failed, so RestoreLoaded counts this surface among those to
        // bring back.
        m_Flags &= static_cast<std::uint8_t>(~kFlagNotLoaded);
        if (!m_Texture) return nullptr;
    }
    MarkUsed();
    return m_Texture;
}

// Takes only 32-bit pixels of exactly the surface's size; nothing is converted or scaled.
bool CSurface::Upload(const std::uint32_t* pixels, std::uint32_t width, std::uint32_t height)
{
    if (!pixels || width != m_Width || height != m_Height || PixelFormatBits(m_Format) != 32) return false;
    // Only the texture is made here, never the file loaded: the caller's
    // pixels replace whatever it holds.
    if (!m_Texture && !m_Manager->GetPool().CreateDeviceTexture(*this)) return false;
    const bool ok = UploadData(pixels, std::size_t(width) * height * 4, width, height);
    // A copy kept for the reload holds the older pixels and would bring them back later. A copy
    // the caller asked for stays, though it no longer matches the texture.
    if (ok && m_CopyForReload) FreePixelCopy(); // superseded
    return ok;
}

bool CSurface::UploadData(const void* data, std::size_t size, std::uint32_t width, std::uint32_t height)
{
    if (!m_Texture || !data || width != m_Width || height != m_Height) return false;
    PixelDataLayout layout;
    if (!GetPixelDataLayout(m_Format, width, height, layout) || size < layout.Size()) return false;
    // Discarding gives up the old contents, which is fine only because all rows of the level are
    // written below.
    CLevelLock lock(m_Texture, d3d::D3DLOCK_DISCARD | d3d::D3DLOCK_NOSYSLOCK);
    if (!lock.IsLocked()) return false;
    const auto* source = static_cast<const unsigned char*>(data);
    if (lock.Pitch() == layout.rowBytes) {
        std::memcpy(lock.Bits(), source, layout.Size());
    } else {
        // For 5 pixels of 32 bits a row is 20 bytes; with a pitch of 32, 20 bytes are copied and
        // the 12 bytes of padding are skipped on the device side only.
        const std::size_t row = std::min(layout.rowBytes, lock.Pitch());
        for (std::size_t y = 0; y < layout.rows; ++y)
            std::memcpy(lock.Bits() + lock.Pitch() * y, source + layout.rowBytes * y, row);
    }
    return lock.Unlock();
}

bool CSurface::ReadLevel(void* out, std::size_t size)
{
    PixelDataLayout layout;
    if (!m_Texture || !out || !GetPixelDataLayout(m_Format, m_Width, m_Height, layout) || size < layout.Size())
        return false;
    // No discard flag here: the present contents are what is wanted.
    CLevelLock lock(m_Texture, 0);
    if (!lock.IsLocked()) return false;
    // Bytes per row come from the format, never from the pitch: a padded
    // pitch would otherwise overrun both the level and the copy.
    auto* dest = static_cast<unsigned char*>(out);
    const std::size_t row = std::min(layout.rowBytes, lock.Pitch());
    for (std::size_t y = 0; y < layout.rows; ++y) {
        std::memcpy(dest + layout.rowBytes * y, lock.Bits() + lock.Pitch() * y, row);
        // A pitch shorter than the row leaves a gap in the output, which is zeroed so that the
        // caller never sees stale bytes.
        if (row < layout.rowBytes) std::memset(dest + layout.rowBytes * y + row, 0, layout.rowBytes - row);
    }
    return lock.Unlock();
}

void CSurface::ClearDeviceTexture()
{
    PixelDataLayout layout;
    if (!m_Texture || !GetPixelDataLayout(m_Format, m_Width, m_Height, layout)) return;
    CLevelLock lock(m_Texture, d3d::D3DLOCK_DISCARD | d3d::D3DLOCK_NOSYSLOCK);
    if (!lock.IsLocked()) return;
    const std::size_t row = std::min(layout.rowBytes, lock.Pitch());
    for (std::size_t y = 0; y < layout.rows; ++y) std::memset(lock.Bits() + lock.Pitch() * y, 0, row);
    lock.Unlock();
}

std::size_t CSurface::CopyWordsNeeded() const
{
    // Width x height pixels, or the packed level when that is larger (a DXT
    // surface smaller than one block).
    PixelDataLayout layout;
    // The result can be ignored, since a refused layout comes back with size 0 and the pixel count
    // then decides.
    GetPixelDataLayout(m_Format, m_Width, m_Height, layout);
    // A 1x1 DXT5 surface has one pixel but a whole block of 16 bytes, so it needs 4 words instead
    // of 1. A surface without a size needs 0, which the callers treat as failure.
    return std::max(std::size_t(m_Width) * m_Height, (layout.Size() + 3) / 4);
}

bool CSurface::AllocateCopyWords()
{
    const std::size_t words = CopyWordsNeeded();
    if (words == 0) return false;
    // The closing parentheses zero the words, and nothrow turns lack of memory into the null
    // handled below. Any earlier copy is gone either way.
    m_PixelCopy.reset(new (std::nothrow) std::uint32_t[words]());
    if (!m_PixelCopy) {
        CLog::Instance().Write(kTextureLogChannel, CLog::Error, "No memory for a pixel copy of %ux%u",
                               unsigned(m_Width), unsigned(m_Height));
        m_CopyWords = 0;
        return false;
    }
    m_CopyWords = words;
    m_CopyForReload = false;
    return true;
}

// The new copy is all zero; it shows the texture's pixels only after ReadBack.
bool CSurface::AllocatePixelCopy()
{
    // Loaded first: a copy kept for the reload is used by it before it goes.
    if (!m_Texture) Load();
    // Nothing to read back into it (and kept pixels stay for the reload).
    if (!m_Texture) return false;
    FreePixelCopy();
    return AllocateCopyWords();
}

bool CSurface::AdoptPixelCopy(std::unique_ptr<std::uint32_t[]>& pixels, std::size_t words)
{
    if (!m_Texture) Load();
    if (!m_Texture || !pixels) return false;
    // Until all tests have passed the caller's pointer is untouched, so after a refusal the caller
    // still owns the pixels.
    const std::size_t needed = CopyWordsNeeded();
    if (needed == 0 || words < needed) return false;
    FreePixelCopy();
    m_PixelCopy = std::move(pixels);
    // Records the words needed, not the words given: a larger buffer is accepted, but only its
    // first part takes part in uploads and read-backs.
    m_CopyWords = needed;
    return true;
}

void CSurface::FreePixelCopy()
{
    m_PixelCopy.reset();
    m_CopyWords = 0;
    m_CopyForReload = false;
}

// Needs both the copy and an existing texture and never loads one; ReadBack is the same transfer
// the other way.
bool CSurface::UploadPixelCopy()
{
    if (!m_PixelCopy || !m_Texture) return false;
    return UploadData(m_PixelCopy.get(), m_CopyWords * 4, m_Width, m_Height);
}

bool CSurface::ReadBack()
{
    if (!m_PixelCopy || !m_Texture) return false;
    return ReadLevel(m_PixelCopy.get(), m_CopyWords * 4);
}

void CSurface::KeepPixels()
{
    if (!m_Texture) return;
    // Tells a copy made here from one the caller already had. Only the former is marked for the
    // reload, so a later Upload may free it; the caller's copy is just refreshed.
    const bool fresh = !m_PixelCopy;
    if (fresh && !AllocateCopyWords()) return;
    if (ReadBack()) {
        if (fresh) m_CopyForReload = true;
        return;
    }
    CLog::Instance().Write(kTextureLogChannel, CLog::Error,
                           "Surface pixels (%ux%u) could not be kept; it is drawn empty", unsigned(m_Width),
                           unsigned(m_Height));
    // A failed read leaves the new copy zeroed or partly filled, so it is not kept as if it were
    // the picture.
    if (fresh) FreePixelCopy();
}

// Can be called repeatedly: the pointer and the charged bytes are zeroed as they are given back,
// so nothing is released or subtracted twice.
void CSurface::DropTexture()
{
    if (m_Texture) {
        m_Texture->Release();
        m_Texture = nullptr;
    }
    if (m_DeviceBytes) {
        m_Manager->SubDeviceBytes(m_DeviceBytes);
        m_DeviceBytes = 0;
    }
    m_Manager->Unlink(*this);
}

void CSurface::ReleaseDeviceTexture()
{
    // A file brings a declared surface back; a surface made in memory has
    // only its own pixels.
    if (HasFile())
        FreePixelCopy();
    else
        KeepPixels();
    // Must come last, because KeepPixels reads from the texture released here.
    DropTexture();
}

// The flag is the difference from ReleaseDeviceTexture: RestoreLoaded passes over a surface that
// carries it, and the texture returns only when the surface is next loaded.
void CSurface::Unload()
{
    ReleaseDeviceTexture();
    m_Flags |= kFlagNotLoaded;
}

// Unlike LoadAndMark, this tries again even after a failure in the same frame, and it does not
// itself mark the surface as used.
void CSurface::Load()
{
    m_Manager->LoadSurface(*this);
    m_Flags &= static_cast<std::uint8_t>(~kFlagNotLoaded);
}

// ---- CSurfacePool ----

CSurface* CSurfacePool::Create(std::uint16_t width, std::uint16_t height, std::uint8_t flags)
{
    // Hands out the address of the pool's own element, which is good only until that surface is
    // erased.
    return &m_Surfaces.emplace_back(m_Manager, width, height, flags);
}

// Leaves kFlagNotLoaded as it was, so RestoreLoaded can afterwards tell which surfaces were in use
// and recreate just those.
void CSurfacePool::ReleaseAll()
{
    for (CSurface& s : m_Surfaces) {
        s.ReleaseDeviceTexture();
        s.m_CreateFailed = false; // the next device may take it
    }
}

// Render targets live in the default pool, which Direct3D 9 requires to be emptied before a device
// reset; managed textures survive one and are left alone.
void CSurfacePool::ReleaseRenderTargets()
{
    for (CSurface& s : m_Surfaces) {
        if (!(s.m_Flags & CSurface::kFlagRenderTarget)) continue;
        s.ReleaseDeviceTexture();
        s.m_CreateFailed = false;
    }
}

void CSurfacePool::UnloadEvictable()
{
    for (CSurface& s : m_Surfaces)
        if (s.m_Flags & CSurface::kFlagEvictable) s.Unload();
}

void CSurfacePool::RestoreLoaded()
{
    for (CSurface& s : m_Surfaces)
        if (!(s.m_Flags & CSurface::kFlagNotLoaded) && !s.m_Texture) CreateTextureAndUpload(s);
}

// Erasing runs the surface's destructor, which releases the texture and takes it off the manager's
// list. The iterator moves on by itself only when nothing was erased, as erase already returns the
// next one.
std::size_t CSurfacePool::RemoveUnused()
{
    std::size_t removed = 0;
    for (auto it = m_Surfaces.begin(); it != m_Surfaces.end();) {
        if (it->m_RefCount <= 0) {
            it = m_Surfaces.erase(it);
            ++removed;
        } else {
            ++it;
        }
    }
    return removed;
}

bool CSurfacePool::CreateTextureAndUpload(CSurface& surface)
{
    // Through the loader: a declared surface without a copy needs its file,
    // or it would come back as an empty texture that is never loaded.
    m_Manager->LoadSurface(surface);
    return surface.m_Texture != nullptr;
}

bool CSurfacePool::CreateDeviceTexture(CSurface& s)
{
    // The old texture goes first, so its bytes are subtracted before the new ones are added.
    s.DropTexture();
    // Read before this attempt can change it. It limits the log to the first of a series of
    // failures; a success or ReleaseAll clears the flag and lets the next failure be reported.
    const bool repeated = s.m_CreateFailed;
    auto fail = [&s] {
        s.m_CreateFailed = true;
        // LoadAndMark compares this time with the current one and does not try again within the
        // same frame.
        s.m_FailedAt = CTextureManager::CurrentTime();
        return false;
    };
    const d3d::D3DFORMAT format = PixelFormatToDevice(s.m_Format);
    if (format == d3d::D3DFMT_UNKNOWN) {
        if (!repeated)
            CLog::Instance().Write(kTextureLogChannel, CLog::Error, "unknown format for windows texture: %d",
                                   int(s.m_Format));
        s.m_DeviceBytes = 0;
        return fail();
    }
    // A surface without a size has no picture to show: its file was missing
    // or unreadable when the texture table was built. Said with the file's
    // name, rather than as the device's refusal of a texture of no size.
    if (s.m_Width == 0 || s.m_Height == 0) {
        if (!repeated)
            CLog::Instance().Write(kTextureLogChannel, CLog::Error,
                                   "surface \"%s\" has no size: its picture file is missing or unreadable",
                                   s.GetPath());
        s.m_DeviceBytes = 0;
        return fail();
    }
    d3d::IDirect3DDevice9* device = CD3DDevice::Instance().GetDevice();
    // Fails without a log line, but still counts as a failure for this frame.
    if (!device) return fail();
    const bool target = (s.m_Flags & CSurface::kFlagRenderTarget) != 0;
    d3d::IDirect3DTexture9* texture = nullptr;
    // Direct3D 9 accepts render targets only in the default pool. Other textures are managed, so
    // the runtime keeps a system copy and restores them after a device reset.
    const d3d::HRESULT hr =
        device->CreateTexture(s.m_Width, s.m_Height, 1, target ? d3d::D3DUSAGE_RENDERTARGET : 0, format,
                              target ? d3d::D3DPOOL_DEFAULT : d3d::D3DPOOL_MANAGED, &texture, nullptr);
    if (d3d::FAILED(hr) || !texture) {
        // A call that reports success but gives no texture is logged as E_FAIL, since its own code
        // would not show as an error.
        if (!repeated) CheckD3DResult(d3d::FAILED(hr) ? hr : d3d::E_FAIL, "Create texture", CLog::Error);
        if (texture) texture->Release();
        return fail();
    }
    // The reference CreateTexture returned now belongs to the surface, and DropTexture releases
    // it.
    s.m_Texture = texture;
    s.m_CreateFailed = false;
    // Charged only now that the texture exists.
    s.m_DeviceBytes = DeviceByteCount(s.m_Width, s.m_Height, s.m_Format);
    m_Manager->AddDeviceBytes(s.m_DeviceBytes);
    return true;
}

// The destination takes over size, format and pixels. It must be another surface, as its own
// texture is dropped on the way.
bool CSurfacePool::CopySurface(CSurface& source, CSurface& destination)
{
    if (&source == &destination) return false;
    PixelDataLayout layout;
    if (!GetPixelDataLayout(source.m_Format, source.m_Width, source.m_Height, layout)) return false;
    // The source's pixels are taken before the destination's texture exists:
    // charging it may unload the source.
    std::vector<unsigned char> pixels(layout.Size());
    if (source.m_PixelCopy && source.m_Texture) {
        std::memcpy(pixels.data(), source.m_PixelCopy.get(), pixels.size());
    } else {
        if (!source.GetD3DTexture() || !source.ReadLevel(pixels.data(), pixels.size())) return false;
    }
    destination.m_Width = source.m_Width;
    destination.m_Height = source.m_Height;
    destination.m_Format = source.m_Format;
    // Only the render-target bit follows the source; the destination keeps its other flags, such
    // as whether it may be evicted.
    destination.m_Flags = static_cast<std::uint8_t>((destination.m_Flags & ~CSurface::kFlagRenderTarget) |
                                                    (source.m_Flags & CSurface::kFlagRenderTarget));
    // A copy sized for the old picture would not fit the new dimensions.
    destination.FreePixelCopy();
    if (!CreateDeviceTexture(destination)) return false;
    return destination.UploadData(pixels.data(), pixels.size(), destination.m_Width, destination.m_Height);
}

// Each target pixel is the average of a block of source pixels. Only 32-bit formats are taken, as
// the sums work on four whole bytes per pixel.
bool CSurfacePool::ResampleSurface(CSurface& source, CSurface& destination, std::uint16_t width, std::uint16_t height)
{
    if (&source == &destination || width == 0 || height == 0 || PixelFormatBits(source.m_Format) != 32) return false;
    const std::uint32_t sw = source.m_Width, sh = source.m_Height;
    if (sw == 0 || sh == 0) return false;
    std::vector<std::uint32_t> from(std::size_t(sw) * sh);
    if (source.m_PixelCopy && source.m_Texture) {
        std::memcpy(from.data(), source.m_PixelCopy.get(), from.size() * 4);
    } else {
        if (!source.GetD3DTexture() || !source.ReadLevel(from.data(), from.size() * 4)) return false;
    }
    // From 100 to 40 columns the ratio is 2.5 and the block is 2 wide: target column 3 starts at 7
    // (7.5 cut down) and averages columns 7 and 8. From 2 to 8 the block is 1 wide, so source
    // pixels are simply repeated.
    const double rx = double(sw) / width, ry = double(sh) / height;
    // At least one source pixel per block, also when enlarging.
    const std::uint32_t bw = std::max<std::uint32_t>(1, static_cast<std::uint32_t>(rx));
    const std::uint32_t bh = std::max<std::uint32_t>(1, static_cast<std::uint32_t>(ry));
    std::vector<std::uint32_t> to(std::size_t(width) * height);
    for (std::uint32_t i = 0; i < height; ++i) {
        for (std::uint32_t j = 0; j < width; ++j) {
            const std::uint32_t x0 = static_cast<std::uint32_t>(rx * j), y0 = static_cast<std::uint32_t>(ry * i);
            std::uint64_t sum[4] = {};
            for (std::uint32_t y = 0; y < bh; ++y) {
                // The clamps on row and column keep the index inside the source even if a
                // floating-point product rounds up.
                const std::uint32_t sy = std::min(y0 + y, sh - 1);
                for (std::uint32_t x = 0; x < bw; ++x) {
                    const std::uint32_t p = from[std::size_t(sy) * sw + std::min(x0 + x, sw - 1)];
                    for (int c = 0; c < 4; ++c) sum[c] += (p >> (8 * c)) & 0xFF;
                }
            }
            const std::uint64_t n = std::uint64_t(bw) * bh;
            std::uint32_t out = 0;
            // Each byte is averaged by itself, so the channel order does not matter. The division
            // cuts off: 254 and 255 give 254.
            for (int c = 0; c < 4; ++c) out |= static_cast<std::uint32_t>(sum[c] / n) << (8 * c);
            to[std::size_t(i) * width + j] = out;
        }
    }
    destination.m_Width = width;
    destination.m_Height = height;
    destination.m_Format = source.m_Format;
    destination.FreePixelCopy();
    if (!CreateDeviceTexture(destination)) return false;
    return destination.UploadData(to.data(), to.size() * 4, width, height);
}

// Compares base-class pointers, so a texture known only by its base interface can be traced to its
// surface. Surfaces without a texture are passed over.
CSurface* CSurfacePool::FindByTexture(const d3d::IDirect3DBaseTexture9* texture)
{
    if (!texture) return nullptr;
    for (CSurface& s : m_Surfaces)
        if (s.m_Texture && static_cast<const d3d::IDirect3DBaseTexture9*>(s.m_Texture) == texture) return &s;
    return nullptr;
}

CSurface* CSurfacePool::FindByName(const char* path)
{
    // An empty path is refused because surfaces made in memory all read as "", and the first of
    // them would match.
    if (!path || !*path) return nullptr;
    for (CSurface& s : m_Surfaces)
        if (std::strcmp(s.GetPath(), path) == 0) return &s;
    return nullptr;
}

// Found by address and destroyed in place, so the caller's pointer is dead afterwards. A pointer
// that is not in the pool changes nothing.
void CSurfacePool::Erase(CSurface* surface)
{
    for (auto it = m_Surfaces.begin(); it != m_Surfaces.end(); ++it) {
        if (&*it == surface) {
            m_Surfaces.erase(it);
            return;
        }
    }
}

} // namespace vx::graphics

namespace vx::misc::imagelib {

bool LoadPvrTexture(const char* path, graphics::CSurface* surface)
{
    if (!path || !*path || !surface) return false;
    CPvrImage image;
    if (!image.Load(path)) return false;
    // The data is uploaded as stored, so size and format must agree exactly with the surface.
    if (image.GetWidth() != surface->GetWidth() || image.GetHeight() != surface->GetHeight() ||
        image.GetFormat() != surface->GetFormat())
        return false;
    // UploadData does not create a texture, so the surface must already have one or the result is
    // false.
    return surface->UploadData(image.GetPixels(), image.GetPixelBytes(), image.GetWidth(), image.GetHeight());
}

} // namespace vx::misc::imagelib
