#pragma once
// The engine's mouse cursor service. A table of cursors, each with a number,
// a system cursor and pictures for three ways of showing it: as a system
// cursor through the system integration (mode 0, what the game uses), as a
// hardware cursor made from a texture's pixels, or as a software cursor the
// renderer draws at the end of every frame. Widgets ask for the hand or the
// text cursor while the mouse is over them; every mouse move returns to the
// pointer. The application frame updates the manager every frame and draws
// the software cursor. Main thread only.
//
// The manager stands below the application frame: what it needs of the
// system integration and the application it asks through ICursorHost.
#include "core/math/Vector.h"
#include "core/misc/CursorDescription.h"
#include "core/strings/HashedString.h"
#include "graphics/image/Image.h"

#include <array>
#include <cstdint>
#include <vector>

namespace vx::graphics {

class CRenderer;
class CTexture;
class CTextureManager;

// What the cursor manager asks of the application that drives it.
class ICursorHost {
public:
    // CStandaloneApplicationWindows::SetCursor.
    virtual void SetSystemCursor(const core::CCursorDescription& cursor, bool showNow) = 0;
    // CStandaloneApplicationWindows::ShowCursor.
    virtual void ShowSystemCursor(bool show) = 0;
    // The pointer in the main window's client area (pixels); false when unknown.
    virtual bool GetCursorClientPosition(misc::IntVector& client) = 0;
    virtual bool IsApplicationActive() = 0;
    virtual bool IsFullscreen() = 0;

protected:
    ~ICursorHost() = default;
};

enum CursorId : std::int32_t {
    kCursorPointer = 100,
    kCursorHand = 101,
    kCursorText = 102,
    kCursorHourglass = 103,
    // No cursor has it: as the last applied id it makes the hardware picture be set again.
    kCursorForceApply = 104,
};

struct CCursorEntry {
    std::int32_t Id = -1;
    misc::THashedString<char, 88> Picture;
    misc::THashedString<char, 88> WindowsPicture;
    core::CCursorDescription Description;
    bool Prepared = false;
    // Centred on the hot spot by its transform (once it has a texture).
    CImage SoftwarePicture;
    CImage WindowsModePicture;
    CTexture* HardwarePicture = nullptr;

    CCursorEntry() = default;
    CCursorEntry(std::int32_t id, const char* picture, std::uint32_t systemCursor, const char* windowsPicture = "")
        : Id(id), Picture(picture), WindowsPicture(windowsPicture), Description(systemCursor)
    {}
};

class CCursorManager {
public:
    static constexpr std::size_t kMaxCursors = 32;
    // Where a Windows-mode picture sits from the pointer, in design units.
    static constexpr int kWindowsPictureOffset = 9;

    // The manager of the running program, created on first use, never destroyed.
    static CCursorManager& Instance();
    // Ends the process's instance; the next Instance makes a fresh one (tests
    // run whole in one process this way).
    static void Shutdown();

    // A manager of its own (tests) over the given texture manager. The
    // built-in table is prepared at once.
    explicit CCursorManager(CTextureManager& textures);
    CCursorManager(const CCursorManager&) = delete;
    CCursorManager& operator=(const CCursorManager&) = delete;

    // Null: nothing reaches the system (and the software cursor has no position).
    void SetHost(ICursorHost* host) { m_Host = host; }
    ICursorHost* GetHost() const { return m_Host; }

    // Takes effect at the next update.
    void SetCursor(std::int32_t id);
    std::int32_t GetCursor() const { return m_CurrentId; }
    // Design units, as the window manager passes them. The cursor goes back
    // to the pointer unless hidden or showing the hourglass.
    void OnMouseMove(const misc::IntVector& position);
    const misc::IntVector& GetMousePosition() const { return m_MousePosition; }
    // Both apply the current cursor.
    void Update();
    void Refresh() { Update(); }
    void Draw(CRenderer& renderer);

    void SetHidden(bool hidden) { m_Hidden = hidden; }
    bool IsHidden() const { return m_Hidden; }
    void SetDisabled(bool disabled) { m_Disabled = disabled; }
    bool IsDisabled() const { return m_Disabled; }

    // ---- Without a caller in the game ----
    // 0: system cursors; otherwise hardware or software cursors.
    void SetMode(std::uint8_t mode);
    std::uint8_t GetMode() const { return m_Mode; }
    void SetHardwareCursor(bool hardware) { m_Hardware = hardware; }
    bool GetHardwareCursor() const { return m_Hardware; }
    // Entries beyond kMaxCursors are refused (and logged).
    void ReplaceCursors(const std::vector<CCursorEntry>& entries);
    // After the built-in ones, which come first when the table is empty.
    void AddCursors(const std::vector<CCursorEntry>& entries);

    CCursorEntry* FindCursor(std::int32_t id);
    std::size_t GetCursorCount() const { return static_cast<std::size_t>(m_LastIndex + 1); }
    bool IsInitialised() const { return m_Initialised; }
    std::int32_t GetLastAppliedId() const { return m_LastAppliedId; }
    // The pictures to draw, null until a cursor has been applied.
    const CImage* GetSoftwarePicture() const { return m_SoftwarePicture; }
    const CImage* GetWindowsModePicture() const { return m_WindowsModePicture; }

private:
    void AddDefaultCursors();
    void Append(const std::vector<CCursorEntry>& entries);
    void PrepareCursors();
    void PrepareEntry(CCursorEntry& entry);
    // The hardware picture's pixels become the pointer; false when they cannot be had.
    bool ApplyHardwarePicture(CTexture& texture);

    CTextureManager& m_Textures;
    ICursorHost* m_Host = nullptr;
    bool m_Initialised = false;
    std::array<CCursorEntry, kMaxCursors> m_Cursors;
    std::int32_t m_LastIndex = -1;
    std::int32_t m_CurrentId = kCursorPointer;
    const CImage* m_SoftwarePicture = nullptr;
    const CImage* m_WindowsModePicture = nullptr;
    bool m_Hidden = false;
    bool m_Disabled = false;
    std::uint8_t m_Mode = 0;
    bool m_Hardware = false;
    bool m_LastFullscreen = false;
    std::int32_t m_LastAppliedId = -1;
    misc::IntVector m_MousePosition;
    // The unknown id logged last, so that a widget asking again every move
    // does not fill the log.
    std::int32_t m_LoggedUnknownId = -1;
};

} // namespace vx::graphics
