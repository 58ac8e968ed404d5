#pragma once
// The engine's interface to the system's windowing: the main window and its
// message loop, the single-instance guard, window styles for windowed and
// full-screen modes, screen and work-area sizes, the system cursor and
// coordinate conversions. CStandaloneApplicationWindows is the one
// implementation; tests may put a fake in its place.
#include "core/math/Rect.h"
#include "core/math/Vector.h"
#include "core/misc/CursorDescription.h"

#include <cstdint>
#include <string>

namespace vx::core {

// The message being dispatched.
struct WindowEvent {
    std::uint32_t window = 0;
    std::uint32_t message = 0;
    std::uint32_t wParam = 0;
    std::int32_t lParam = 0;
    std::int32_t result = 0; // what the window procedure answers
    bool inDispatch = false;
};

class CSystemIntegration {
public:
    virtual ~CSystemIntegration() = default;

    // Registers the window class.
    virtual bool Init() = 0;
    // The message loop, until a quit.
    virtual void Run() = 0;
    virtual void RequestQuit() = 0;
    // Destroys the window, unregisters the class, lets the instance guard go.
    virtual void Shutdown() = 0;
    // False when another copy of the product runs (it has been woken).
    virtual bool CheckSingleInstance() = 0;
    virtual void RunNestedLoop() = 0;
    virtual void ExitNestedLoop() = 0;
    // Creates or restyles the main window (is32Bit is the renderer's business).
    virtual bool SetScreenMode(bool fullscreen, bool is32Bit, int width, int height) = 0;
    // The desktop mode's size, read at creation and after every display change.
    virtual bool GetDesktopSize(int& width, int& height) = 0;
    virtual WindowEvent& GetCurrentEvent() = 0;
    // Default processing of the current message; its answer becomes the result.
    virtual void DefaultProcessEvent() = 0;
    // (0, 0, client width, client height).
    virtual void GetClientRect(misc::IntRect& out) = 0;
    // The window size for a client size in the windowed style.
    virtual void ClientToWindowSize(misc::IntRect& inOut) = 0;
    // (0, 0, width, height) of the desktop work area.
    virtual void GetWorkArea(misc::IntRect& out) = 0;
    virtual void ScreenToClient(misc::IntVector& inOut) = 0;
    virtual void ClientToScreen(misc::IntVector& inOut) = 0;
    // Told when an input listener registers; does nothing.
    virtual void SubscribeEvents(int kinds, bool flag) {}
    virtual void SetCursorPosition(const misc::IntVector& screenPoint) = 0;
    virtual void GetCursorPosition(misc::IntVector& screenPoint) = 0;
    virtual void SetCursor(const CCursorDescription& cursor, bool showNow) = 0;
    virtual CCursorDescription GetCursor() const = 0;
    virtual void ShowCursor(bool show) = 0;
    virtual bool IsCursorShown() const = 0;

    // ---- What the frame needs beyond that, kept here so that everything the
    // frame asks of the system passes one interface ----
    // The time stamp (ms) of the last message taken from the queue.
    virtual std::uint32_t GetLastMessageTime() const = 0;
    // The key (a virtual key) is held now.
    virtual bool IsKeyDown(int virtualKey) const = 0;
    // Mouse capture for the main window.
    virtual void SetMouseCapture(bool capture) = 0;
    // Confines the pointer to a screen rectangle; null frees it.
    virtual void ClipCursor(const misc::IntRect* screenRect) = 0;
    // Posts a message to the main window (handled after the current one).
    virtual void PostEvent(std::uint32_t message, std::uint32_t wParam, std::int32_t lParam) = 0;
    // Logical pixels per inch of the screen.
    virtual int GetDpiX() const { return 96; }
    virtual int GetDpiY() const { return 96; }
};

// Clipboard text (the main window owns it). False when the clipboard is busy
// or holds no text; the output is then empty.
bool GetClipboardText(std::u16string& text);
bool SetClipboardText(const std::u16string& text);
// The ISO 639 code of the user's interface language into a buffer of 64.
bool GetCurrentUserPreferredLanguage(char* buffer);
// The system's version (the kernel's release here).
void GetOSVersion(int& major, int& minor);
bool IsOSVersionAtLeast(int major, int minor);
// Set the application's active or minimised flag and, when that changed, run
// its activation update.
void SetApplicationActive(bool active);
void SetApplicationMinimised(bool minimised);

} // namespace vx::core
