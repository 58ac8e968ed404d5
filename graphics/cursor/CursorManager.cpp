/*
 * Keeps a fixed table of cursors, looks up their textures once the texture manager is built, and
 * shows the entry whose id is current. SetCursor and OnMouseMove record what is wanted; Update
 * then finds the entry and passes it to the host, uploads its pixels as the hardware pointer, or
 * stores a pointer to the picture that Draw paints. Those picture pointers aim into the table, so
 * replacing the table clears them first. m_LastAppliedId holds the id whose hardware picture was
 * last tried, and changing it is how other code asks for a new upload.
 */
#include "graphics/cursor/CursorManager.h"

#include "core/log/Log.h"
#include "core/math/MathUtil.h"
#include "graphics/Renderer.h"
#include "graphics/texture/Surface.h"
#include "graphics/texture/Texture.h"
#include "graphics/texture/TextureManager.h"
#include "platform/Cursors.h"
#include "platform/WindowMessages.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace vx::graphics {

namespace {

constexpr const char* kChannel = "cursor";

} // namespace

namespace {
CCursorManager* g_CursorManager = nullptr;
} // namespace

CCursorManager& CCursorManager::Instance()
{
    if (!g_CursorManager) g_CursorManager = new CCursorManager(CTextureManager::Instance());
    return *g_CursorManager;
}

void CCursorManager::Shutdown()
{
    // References handed out by Instance dangle after this; a second call deletes null and does
    // nothing.
    delete g_CursorManager;
    g_CursorManager = nullptr;
}

CCursorManager::CCursorManager(CTextureManager& textures) : m_Textures(textures)
{
    AddDefaultCursors();
    // If the texture manager is not built yet, m_Initialised stays false and SetCursor or Update
    // tries again.
    PrepareCursors();
}

void CCursorManager::AddDefaultCursors()
{
    Append({
        CCursorEntry(kCursorPointer, "gui_cursors_pointer", platform::IDC_ARROW),
        CCursorEntry(kCursorHand, "gui_cursors_hand", platform::IDC_HAND),
        CCursorEntry(kCursorText, "gui_cursors_text", platform::IDC_IBEAM),
        CCursorEntry(kCursorHourglass, "gui_cursors_hourglass", platform::IDC_WAIT),
    });
}

// Copies the entries in behind m_LastIndex but loads nothing, so callers follow it with
// PrepareCursors. Ids are not compared: a duplicate takes a slot of its own.
void CCursorManager::Append(const std::vector<CCursorEntry>& entries)
{
    std::size_t refused = 0;
    for (const CCursorEntry& e : entries) {
        if (static_cast<std::size_t>(m_LastIndex + 1) >= kMaxCursors) {
            ++refused;
            continue;
        }
        CCursorEntry& slot = m_Cursors[static_cast<std::size_t>(++m_LastIndex)];
        slot = e;
        // Pictures come from this manager's textures, whatever the entry held.
        slot.Prepared = false;
        slot.SoftwarePicture = CImage();
        slot.WindowsModePicture = CImage();
        slot.HardwarePicture = nullptr;
    }
    if (refused)
        core::CLog::Instance().Write(kChannel, core::CLog::Warning, "cursor table full (%zu entries): %zu refused",
                                     kMaxCursors, refused);
}

void CCursorManager::ReplaceCursors(const std::vector<CCursorEntry>& entries)
{
    // The pictures to draw lie in the table that goes.
    m_SoftwarePicture = nullptr;
    m_WindowsModePicture = nullptr;
    for (CCursorEntry& e : m_Cursors) e = CCursorEntry();
    m_LastIndex = -1;
    // The same id may now mean another picture, so the hardware path must not take it for already
    // applied.
    m_LastAppliedId = -1;
    Append(entries);
    PrepareCursors();
}

void CCursorManager::AddCursors(const std::vector<CCursorEntry>& entries)
{
    // The built-in ones go first and FindCursor returns the first match, so an entry with id 100
    // added here does not displace the built-in pointer.
    if (m_LastIndex < 0) AddDefaultCursors();
    Append(entries);
    PrepareCursors();
}

void CCursorManager::PrepareEntry(CCursorEntry& entry)
{
    CTexture* picture = m_Textures.GetTexture(entry.Picture.CStr());
    if (!picture && !entry.Picture.IsEmpty())
        core::CLog::Instance().Write(kChannel, core::CLog::Warning, "cursor %d: picture \"%s\" not found", entry.Id,
                                     entry.Picture.CStr());
    entry.SoftwarePicture = CImage(picture);
    if (picture) {
        // The centre is the hot spot.
        const misc::IntVector size = entry.SoftwarePicture.GetSize();
        // A 32 by 32 picture moves by (-16, -16); dividing in float keeps the half of an odd size,
        // so 33 gives -16.5.
        entry.SoftwarePicture.SetMatrix(
            misc::FloatMatrix::MakeTranslation(-static_cast<float>(size.X) / 2.0f, -static_cast<float>(size.Y) / 2.0f));
    }
    CTexture* windows = m_Textures.GetTexture(entry.WindowsPicture.CStr());
    if (!windows && !entry.WindowsPicture.IsEmpty())
        core::CLog::Instance().Write(kChannel, core::CLog::Warning, "cursor %d: picture \"%s\" not found", entry.Id,
                                     entry.WindowsPicture.CStr());
    entry.WindowsModePicture = CImage(windows);
    // Optional: most cursors have no hardware picture.
    entry.HardwarePicture = m_Textures.GetTexture(entry.Picture.ConcatText("_acc").CStr());
    // Set even if a lookup failed: the warning then comes once, and the entry is not searched for
    // again while it stays in the table.
    entry.Prepared = true;
}

void CCursorManager::PrepareCursors()
{
    if (m_LastIndex < 0) AddDefaultCursors();
    // Before the texture information exists every lookup would fail: the
    // entries wait for it instead of being prepared without pictures for good.
    if (!m_Textures.IsBuilt()) return;
    for (std::int32_t i = 0; i <= m_LastIndex; ++i) {
        CCursorEntry& e = m_Cursors[static_cast<std::size_t>(i)];
        // Skipping finished entries keeps their images untouched, so m_SoftwarePicture and
        // m_WindowsModePicture stay valid when cursors are added.
        if (!e.Prepared) PrepareEntry(e);
    }
    m_Initialised = true;
}

// Stops at m_LastIndex because unused slots carry id -1 and must not match. The first of several
// equal ids wins.
CCursorEntry* CCursorManager::FindCursor(std::int32_t id)
{
    for (std::int32_t i = 0; i <= m_LastIndex; ++i)
        if (m_Cursors[static_cast<std::size_t>(i)].Id == id) return &m_Cursors[static_cast<std::size_t>(i)];
    return nullptr;
}

void CCursorManager::SetCursor(std::int32_t id)
{
    if (!m_Initialised) PrepareCursors();
    m_CurrentId = id;
    if (!FindCursor(id) && id != m_LoggedUnknownId) {
        m_LoggedUnknownId = id;
        core::CLog::Instance().Write(kChannel, core::CLog::Warning, "unknown cursor %d", id);
    }
}

void CCursorManager::SetMode(std::uint8_t mode)
{
    // An id applied under the old mode no longer counts, so the hardware path uploads its picture
    // again after a change.
    if (mode != m_Mode) m_LastAppliedId = -1;
    m_Mode = mode;
    SetCursor(m_CurrentId);
}

void CCursorManager::OnMouseMove(const misc::IntVector& position)
{
    // Whoever wants the hand or text cursor has to call SetCursor again after each move and before
    // Update, or the pointer shows.
    if (!m_Hidden && m_CurrentId != kCursorHourglass) m_CurrentId = kCursorPointer;
    m_MousePosition = position;
    // A hardware cursor is the system's pointer here: it follows the mouse by itself.
}

void CCursorManager::Update()
{
    if (m_Disabled) return;
    if (!m_Initialised) PrepareCursors();
    CCursorEntry* entry = FindCursor(m_CurrentId);
    if (!entry) return;
    if (m_Mode == 0) {
        if (m_Host) m_Host->SetSystemCursor(entry->Description, true);
        m_WindowsModePicture = &entry->WindowsModePicture;
        return;
    }
    if (m_Hardware && entry->HardwarePicture) {
        platform::ShowHardwareCursor(m_Mode != 0);
        const bool fullscreen = m_Host && m_Host->IsFullscreen();
        if (fullscreen != m_LastFullscreen) {
            m_LastFullscreen = fullscreen;
            // After a switch between window and full screen the picture is uploaded again: with
            // 101 current and 101 applied, 104 makes the ids differ.
            m_LastAppliedId = kCursorForceApply;
        }
        if (m_LastAppliedId != m_CurrentId) {
            // Tried once per change: a picture that cannot be had is logged once, not every frame.
            ApplyHardwarePicture(*entry->HardwarePicture);
            m_LastAppliedId = m_CurrentId;
        }
        return;
    }
    // While the application is inactive the system cursor is left alone and Draw keeps the picture
    // chosen earlier.
    if (m_Host && m_Host->IsApplicationActive()) {
        m_Host->ShowSystemCursor(false);
        m_SoftwarePicture = &entry->SoftwarePicture;
    }
}

bool CCursorManager::ApplyHardwarePicture(CTexture& texture)
{
    auto fail = [&](const char* why) {
        core::CLog::Instance().Write(kChannel, core::CLog::Warning, "hardware cursor \"%s\": %s",
                                     CTextureManager::GetTextureName(&texture), why);
        return false;
    };
    CSurface* surface = texture.GetSurface();
    d3d::IDirect3DTexture9* device = surface ? surface->GetD3DTexture() : nullptr;
    if (!device) return fail("no pixels");
    d3d::D3DSURFACE_DESC desc;
    if (d3d::FAILED(device->GetLevelDesc(0, &desc))) return fail("no pixels");
    if (desc.Format != d3d::D3DFMT_A8R8G8B8 && desc.Format != d3d::D3DFMT_X8R8G8B8) return fail("not 32-bit");
    const int width = static_cast<int>(desc.Width);
    const int height = static_cast<int>(desc.Height);
    if (width < 1 || height < 1 || width > platform::kMaxHardwareCursorSize ||
        height > platform::kMaxHardwareCursorSize)
        return fail("size out of range");
    d3d::D3DLOCKED_RECT locked;
    if (d3d::FAILED(device->LockRect(0, &locked, nullptr, d3d::D3DLOCK_READONLY)) || !locked.pBits ||
        locked.Pitch < width * 4) {
        if (locked.pBits) device->UnlockRect(0);
        return fail("no pixels");
    }
    // Rows may be padded: a width of 32 needs 128 bytes while the pitch may be 256. Copying row by
    // row packs them without the padding.
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
        std::memcpy(pixels.data() + static_cast<std::size_t>(y) * width,
                    static_cast<const unsigned char*>(locked.pBits) + static_cast<std::ptrdiff_t>(locked.Pitch) * y,
                    static_cast<std::size_t>(width) * 4);
    device->UnlockRect(0);
    // The top byte of this format carries no alpha, so it is filled in: 0x00123456 becomes
    // 0xFF123456, fully opaque.
    if (desc.Format == d3d::D3DFMT_X8R8G8B8)
        for (std::uint32_t& p : pixels) p |= 0xFF000000u;
    if (!platform::SetHardwareCursor(pixels.data(), width, height, 0, 0)) return fail("refused by the system");
    return true;
}

void CCursorManager::Draw(CRenderer& renderer)
{
    if (m_Mode == 0) {
        if (m_WindowsModePicture)
            m_WindowsModePicture->DrawAt(renderer, static_cast<float>(m_MousePosition.X + kWindowsPictureOffset),
                                         static_cast<float>(m_MousePosition.Y + kWindowsPictureOffset));
        return;
    }
    if (!m_SoftwarePicture || m_Disabled || m_Hidden || !m_Host) return;
    misc::IntVector p;
    if (!m_Host->GetCursorClientPosition(p)) return;
    const misc::FloatRect v = renderer.GetViewportRect();
    const float x = static_cast<float>(p.X);
    const float y = static_cast<float>(p.Y);
    // In a window the cursor vanishes beyond the viewport; in full screen it is held at the edge
    // by the clamps below.
    const bool outside = x < v.X || x > v.X + v.Width || y < v.Y || y > v.Y + v.Height;
    if (outside && !renderer.IsFullscreen()) return;
    const misc::FloatVector k = renderer.GetAspectK();
    // Without a mode there is no picture to place the cursor in.
    if (!(k.X > 0.0f) || !(k.Y > 0.0f)) return;
    // With a viewport at 100, 800 wide, and a factor of 2, a pointer at 950 is clamped to 900,
    // becomes 800 within the viewport and 400 in design units.
    const float cx = std::clamp(x, v.X, v.X + v.Width) - v.X;
    const float cy = std::clamp(y, v.Y, v.Y + v.Height) - v.Y;
    const misc::FloatVector design(static_cast<float>(misc::TruncateToInt(cx / k.X)),
                                   static_cast<float>(misc::TruncateToInt(cy / k.Y)));
    m_SoftwarePicture->DrawInRect(renderer, misc::FloatRect(design, m_SoftwarePicture->GetSize()));
}

} // namespace vx::graphics
