#pragma once
// Inside the windowing layer: the Windows-style input translation shared by
// both backends, the window records and the backend interface.
#include "platform/Window.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vx::platform::detail {

using MessageList = std::vector<WindowMessage>;

// Turns raw input into the messages a Win32 window of a class with
// CS_DBLCLKS would get, and keeps the key and button state that
// IsKeyDown and the MK_ flags report.
class InputTranslator {
public:
    static constexpr std::uint32_t kDoubleClickTime = 500; // ms
    static constexpr int kDoubleClickHalfSize = 2;         // pixels each way (a 4x4 box)

    void Reset();

    // Client coordinates; screen is the same point on the desktop.
    void MouseMove(WindowId window, int x, int y, std::uint32_t time, MessageList& out);
    // button 0 left, 1 right, 2 middle.
    void MouseButton(WindowId window, int button, bool down, int x, int y, std::uint32_t time, MessageList& out);
    void Wheel(WindowId window, int delta, Point screen, std::uint32_t time, MessageList& out);
    // virtualKey may be a sided one (VK_LSHIFT ...); the message carries the
    // plain one. scanCode is the PC set-1 code, extended its E0 prefix.
    void Key(WindowId window, int virtualKey, int scanCode, bool extended, bool down, bool repeat, std::uint32_t time,
             MessageList& out);
    void Text(WindowId window, const std::u16string& text, std::uint32_t time, MessageList& out);
    // Focus went elsewhere: nothing is held any more.
    void ReleaseAll();

    bool IsKeyDown(int virtualKey) const;
    std::uint32_t MouseKeyFlags() const;

private:
    void SetKey(int virtualKey, bool down);

    std::array<bool, kVirtualKeyCount> m_Keys{};
    std::array<bool, 3> m_Buttons{};
    struct Press {
        bool valid = false;
        int button = 0;
        int x = 0, y = 0;
        std::uint32_t time = 0;
    } m_LastPress;
    std::int32_t m_LastKeyLParam = 1;
};

// PC set-1 scan code of an SDL (USB HID) scan code; extended for E0 keys.
int Set1ScanCode(int hidScanCode, bool* extended);

struct WindowRecord {
    WindowId id = 0;
    std::uint32_t style = 0;
    Rect rect; // outer frame, screen coordinates
    int clientWidth = 0;
    int clientHeight = 0;
    bool visible = false;
    bool minimized = false;
    bool maximized = false;
    bool fullscreen = false;
    bool topmost = false;
    bool destroyed = false;
    int maxWidth = 0, maxHeight = 0;
    std::u16string title;
    NativeWindow* native = nullptr;
    void* backendData = nullptr; // SDL_Window* on the SDL backend
};

// The driver of one windowing backend (the choice is platform::Backend).
class WindowDriver {
public:
    virtual ~WindowDriver() = default;
    virtual bool Init() = 0;
    virtual void Shutdown() = 0;

    // The record holds the requested style and outer rectangle.
    virtual bool Create(WindowRecord& w) = 0;
    virtual void Destroy(WindowRecord& w) = 0;
    virtual bool ApplyStyle(WindowRecord& w, std::uint32_t style) = 0;
    virtual bool ApplyRect(WindowRecord& w, const Rect& outer, bool move, bool size, MessageList& out) = 0;
    virtual bool ApplyFullscreen(WindowRecord& w, bool on, int width, int height, MessageList& out) = 0;
    virtual void ApplyTopmost(WindowRecord& w, bool on) = 0;
    virtual void ApplyTitle(WindowRecord& w) = 0;
    virtual void ApplyMaximumSize(WindowRecord& w) = 0;
    virtual void Show(WindowRecord& w, int command, MessageList& out) = 0;
    virtual bool Raise(WindowRecord& w, MessageList& out) = 0;
    virtual bool IsForeground(const WindowRecord& w) = 0;
    // Refreshes rect, client size and the minimised state from the system.
    virtual void Refresh(WindowRecord& w) = 0;
    // Thickness of the frame the style draws (left, top, right, bottom).
    virtual Rect FrameOf(std::uint32_t style) = 0;

    virtual bool WorkArea(Rect& out) = 0;
    virtual bool DesktopMode(CDisplayMode& out) = 0;
    virtual std::vector<CDisplayMode> Modes() = 0;

    virtual void Pump(InputTranslator& input, MessageList& out) = 0;

    virtual bool CursorPos(Point& screen) = 0;
    virtual bool WarpCursor(Point screen, MessageList& out) = 0;
    virtual void Capture(WindowRecord* w, bool on) = 0;
    virtual void Clip(WindowRecord* w, const Rect* clientRect) = 0;
    virtual void Cursor(std::uint32_t id, bool visible) = 0;
    virtual bool ClipboardGet(std::u16string& text) = 0;
    virtual bool ClipboardSet(const std::u16string& text) = 0;
    virtual void KeepDisplayOn() = 0;
};

std::unique_ptr<WindowDriver> MakeSdlBackend();
std::unique_ptr<WindowDriver> MakeHeadlessBackend();

// Shared with the backends (Window.cpp).
WindowRecord* FindWindowRecord(WindowId id);
WindowRecord* MainWindowRecord();
// The live window whose backendData is data.
WindowRecord* FindWindowRecordByBackend(const void* data);
InputTranslator& LiveInput();
// Appends messages to the queue as they are (times kept).
void AppendMessages(const MessageList& list);

// UTF conversions of the platform layer (the core's are a layer above).
std::u16string Utf8To16(const std::string& text);
std::string Utf16To8(const std::u16string& text);

} // namespace vx::platform::detail
