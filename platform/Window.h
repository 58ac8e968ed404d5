#pragma once
// Windowing for the engine's one main window: creation and styles, the message
// queue, display modes and the work area, the system cursor, mouse capture and
// confinement, key state and the clipboard. Two backends (see Platform.h):
//  - SDL2: a real window; SDL events become the window messages of
//    WindowMessages.h (double clicks Windows-style, wheel in steps of 120,
//    virtual keys, characters as UTF-16 units, activation, minimise, close,
//    paint, display change).
//  - headless: a virtual desktop (1920x1080, work area 1920x1040, captioned
//    frame 16x39) whose input tests inject; the same translation runs on it.
// Coordinates are pixels; "screen" points are desktop coordinates. A window's
// rectangle is its outer frame, its client rectangle starts at (0, 0).
// Main thread only (except where noted).
#include "platform/DisplayMode.h"
#include "platform/WindowMessages.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vx::platform {

class NativeWindow;

struct Rect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    constexpr std::int32_t Width() const { return right - left; }
    constexpr std::int32_t Height() const { return bottom - top; }
    constexpr bool operator==(const Rect&) const = default;
};

struct Point {
    std::int32_t x = 0;
    std::int32_t y = 0;
    constexpr bool operator==(const Point&) const = default;
};

// ---- Set-up ----
// Starts the backend's windowing (SDL's video subsystem). Later calls do
// nothing. False when SDL cannot start; the headless backend always starts.
bool InitWindowing();
// Destroys every window and stops the backend's windowing.
void ShutdownWindowing();

// Window classes are bookkeeping only: a class must be registered before a
// window of it is made, and a name registers once.
bool RegisterWindowClass(const char* name);
bool UnregisterWindowClass(const char* name);
// A message number for a name, from kFirstRegisteredMessage on; the same name
// gives the same number. 0 for an empty name.
std::uint32_t RegisterWindowMessage(const std::u16string& name);

// ---- Windows ----
// Makes a hidden window of the class with that style and outer rectangle;
// ShowWindow shows it. 0 on failure.
WindowId CreateWindow(const char* className, std::uint32_t style, int x, int y, int width, int height);
// Later calls for the same window do nothing; false for an unknown window.
bool DestroyWindow(WindowId window);
bool IsWindow(WindowId window);
// The first window that is still there (the main window), or 0.
WindowId GetMainWindow();

bool SetWindowStyle(WindowId window, std::uint32_t style);
std::uint32_t GetWindowStyle(WindowId window);
// zOrder: HWND_TOPMOST, HWND_NOTOPMOST or HWND_TOP (keep); flags SWP_NOMOVE,
// SWP_NOSIZE, SWP_NOACTIVATE. The rectangle is the outer frame.
bool SetWindowPos(WindowId window, int zOrder, int x, int y, int width, int height, std::uint32_t flags);
// Full screen covers the display with a mode of that size (the desktop's own
// when it is the desktop size), with or without a window manager, and lifts
// the maximum size; off returns to a framed window.
bool SetWindowFullscreen(WindowId window, bool fullscreen, int width, int height);
bool IsWindowFullscreen(WindowId window);
bool IsWindowTopmost(WindowId window);
bool SetWindowTitle(WindowId window, const std::u16string& title);
std::u16string GetWindowTitle(WindowId window);
// SW_SHOW, SW_HIDE, SW_MINIMIZE, SW_MAXIMIZE, SW_RESTORE.
bool ShowWindow(WindowId window, int command);
bool IsWindowVisible(WindowId window);
bool IsWindowMinimized(WindowId window);
// Raises the window and gives it the input focus.
bool SetForegroundWindow(WindowId window);
bool IsForegroundWindow(WindowId window);
// Limits how large the window may grow (maximising included); 0 lifts a limit.
void SetWindowMaximumSize(WindowId window, int width, int height);

bool GetWindowRect(WindowId window, Rect& out);
// (0, 0, client width, client height).
bool GetClientRect(WindowId window, Rect& out);
bool ClientToScreen(WindowId window, Point& point);
bool ScreenToClient(WindowId window, Point& point);
// Grows a client rectangle by the frame that the style draws around it.
bool AdjustWindowRect(Rect& rect, std::uint32_t style);

// The surface the graphics device draws into (SDL window or a virtual one of
// the client size). Owned by the platform; gone with the window.
NativeWindow* GetNativeWindow(WindowId window);

// ---- Screen ----
// The desktop work area (the desktop without panels), in screen coordinates.
bool GetWorkArea(Rect& out);
// The display's current mode.
bool GetDesktopMode(CDisplayMode& out);
// The display's modes, largest first, without duplicates.
std::vector<CDisplayMode> EnumerateDisplayModes();
// Logical pixels per inch; 96 here (no DPI scaling).
int GetScreenDpiX();
int GetScreenDpiY();
// Stops the screen saver and display power-off while the program runs.
void KeepDisplayOn();

// ---- Messages ----
// Reads the system's events into the queue (also the termination request of
// Signals.h, as WM_ENDSESSION to the main window) and takes the oldest
// message. False when none is waiting.
bool PeekWindowMessage(WindowMessage& out);
// Appends a message. Safe from any thread.
void PostWindowMessage(WindowId window, std::uint32_t message, std::uint32_t wParam, std::int32_t lParam);
// The number of waiting messages (system events not yet read are not counted).
std::size_t PendingMessageCount();
// What the system does with a message nobody handled: WM_CLOSE destroys the
// window, WM_SYSCOMMAND minimises, maximises, restores or closes,
// Alt+F4 (WM_SYSKEYDOWN VK_F4) asks to close; the answer is the result.
std::int32_t DefaultWindowProc(const WindowMessage& message);

// ---- Input state ----
// The key is held, as the key messages taken from the queue so far tell:
// its down message has been taken and its up not yet. Plain modifiers
// (VK_SHIFT, VK_CONTROL, VK_MENU) count either side.
bool IsKeyDown(int virtualKey);
bool GetCursorPos(Point& screenPoint);
// Moves the pointer; a pointer that lands in the window's client area makes a
// WM_MOUSEMOVE there.
bool SetCursorPos(Point screenPoint);
void SetCapture(WindowId window);
void ReleaseCapture();
WindowId GetCapture();
// Confines the pointer to a screen rectangle; null frees it.
bool ClipCursor(const Rect* screenRect);
bool GetCursorClip(Rect& out); // false when free
// The system pointer shape (an IDC_ id; unknown ids give the arrow) and
// whether a pointer is shown at all.
void SetSystemCursor(std::uint32_t cursorId, bool visible);
std::uint32_t GetSystemCursor();
bool IsSystemCursorVisible();

// ---- Clipboard ----
// False, with text empty, when the clipboard holds no text.
bool GetClipboardText(std::u16string& text);
bool SetClipboardText(const std::u16string& text);

} // namespace vx::platform
