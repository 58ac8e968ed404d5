// The headless backend: a virtual desktop whose windows have only a size and
// a place, and whose input the tests inject.
#include "platform/Cursors.h"
#include "platform/NativeWindow.h"
#include "platform/Platform.h"
#include "platform/WindowInternal.h"
#include "platform/WindowTesting.h"

#include <algorithm>
#include <mutex>

namespace vx::platform {

namespace {

// Keeps one in-process record of screen, pointer, focus and clipboard, and implements the window
// driver against it with no real window behind it. Driver calls change the caller's window record
// and append the resulting messages to the list passed in. The headless functions work from the
// other end: they run made-up input through the live input translator and queue what comes out, or
// change the desktop and post a message directly. Both sides share the same desktop, so an
// injected pointer move also changes the position that CursorPos reports. Nothing here locks that
// state.
struct Desktop {
    CDisplayMode mode{1920, 1080, 1};
    Rect workArea{0, 0, 1920, 1040};
    // The frame of a captioned window at 96 DPI.
    Rect frame{8, 31, 8, 8};
    // 1024x768 and 800x600 each appear twice, differing only in the third value. Modes returns the
    // list as it stands, without sorting or merging.
    std::vector<CDisplayMode> modes{{1920, 1080, 1}, {1680, 1050, 1}, {1600, 900, 1}, {1440, 900, 1},
                                    {1366, 768, 1},  {1280, 1024, 1}, {1280, 720, 1}, {1024, 768, 1},
                                    {800, 600, 1},   {1024, 768, 0},  {800, 600, 0}};
    Point cursor{960, 540};
    // Id of the window with the focus, 0 for none. Destroy and Shutdown clear it without a
    // message; Show, Raise and InjectFocus pair a change with WM_ACTIVATEAPP.
    WindowId foreground = 0;
    // Kept apart from the string so that empty text still counts as text: after ClipboardSet with
    // an empty string, ClipboardGet succeeds.
    bool clipboardIsText = false;
    std::u16string clipboard;
};

// The object is never deleted, so it stays usable while other statics are being destroyed. Reset
// assigns over it, which keeps references to it valid.
Desktop& D()
{
    static Desktop* desktop = new Desktop();
    return *desktop;
}

// In Win32 WS_CAPTION combines several bits, so the whole mask is compared; a style with only some
// of them has no frame here.
bool HasFrame(std::uint32_t style) { return (style & WS_CAPTION) == WS_CAPTION; }

WindowMessage Msg(WindowId w, std::uint32_t msg, std::uint32_t wp, std::int32_t lp)
{
    WindowMessage m;
    m.window = w;
    m.message = msg;
    m.wParam = wp;
    m.lParam = lp;
    m.time = GetTickCountMs();
    return m;
}

class HeadlessBackend final : public detail::WindowDriver {
public:
    bool Init() override { return true; }
    // Mode, cursor and clipboard survive a shutdown; Reset is what restores them.
    void Shutdown() override { D().foreground = 0; }

    // The client size must already be in the record, because the virtual surface is made from it.
    bool Create(detail::WindowRecord& w) override
    {
        w.native = CreateVirtualWindow(w.clientWidth, w.clientHeight);
        return w.native != nullptr;
    }

    void Destroy(detail::WindowRecord& w) override
    {
        if (D().foreground == w.id) D().foreground = 0;
        DestroyNativeWindow(w.native);
        w.native = nullptr;
        w.visible = false;
    }

    // Reads the old style from the record, so the caller must not store the new one before this
    // call. Dropping the caption from a window with a 784x561 client area gives 784+16 by 561+39,
    // which is 800x600 with the default frame.
    bool ApplyStyle(detail::WindowRecord& w, std::uint32_t style) override
    {
        // The outer rectangle stays; the client area gains or loses the frame.
        const Rect oldFrame = FrameOf(w.style);
        const Rect newFrame = FrameOf(style);
        w.clientWidth = std::max(0, w.clientWidth + oldFrame.left + oldFrame.right - newFrame.left - newFrame.right);
        w.clientHeight = std::max(0, w.clientHeight + oldFrame.top + oldFrame.bottom - newFrame.top - newFrame.bottom);
        SetVirtualWindowClientSize(w.native, w.clientWidth, w.clientHeight);
        return true;
    }

    // The rectangle is stored whole, so it must be complete even when only the position or only
    // the size changes.
    bool ApplyRect(detail::WindowRecord& w, const Rect& outer, bool move, bool size, detail::MessageList& out) override
    {
        Rect r = outer;
        // The limits apply to the outer size and keep the top left corner: with a maximum width of
        // 1000, left 100 and right 1500 become 100 and 1100.
        if (size && w.maxWidth > 0) r.right = r.left + std::min(r.Width(), w.maxWidth);
        if (size && w.maxHeight > 0) r.bottom = r.top + std::min(r.Height(), w.maxHeight);
        // This and the resized test compare against the old record, so both must run before the
        // fields are overwritten below.
        const bool moved = r.left != w.rect.left || r.top != w.rect.top;
        const Rect frame = w.fullscreen ? Rect{} : FrameOf(w.style);
        const int cw = std::max(0, r.Width() - frame.left - frame.right);
        const int ch = std::max(0, r.Height() - frame.top - frame.bottom);
        const bool resized = cw != w.clientWidth || ch != w.clientHeight;
        w.rect = r;
        w.clientWidth = cw;
        w.clientHeight = ch;
        SetVirtualWindowClientSize(w.native, cw, ch);
        // A hidden window changes silently; Show reports its size and place when it appears.
        // WM_MOVE carries the client origin, so a captioned window at (100, 50) reports (108, 81)
        // with the default frame.
        if (w.visible) {
            if (resized) out.push_back(Msg(w.id, WM_SIZE, SIZE_RESTORED, MakeLParam(cw, ch)));
            if (moved) out.push_back(Msg(w.id, WM_MOVE, 0, MakeLParam(r.left + frame.left, r.top + frame.top)));
        }
        return true;
    }

    bool ApplyFullscreen(detail::WindowRecord& w, bool on, int width, int height, detail::MessageList& out) override
    {
        if (on) {
            // The desktop's current size qualifies even when the mode list lacks it.
            bool known = width == D().mode.Width && height == D().mode.Height;
            // A rotated display lists its modes the other way round.
            for (const CDisplayMode& m : D().modes)
                if ((m.Width == width && m.Height == height) || (m.Width == height && m.Height == width)) known = true;
            // Refused before the record is touched, so the window stays as it was.
            if (!known) return false;
            w.fullscreen = true;
            w.rect = {0, 0, width, height};
            w.clientWidth = width;
            w.clientHeight = height;
        } else {
            w.fullscreen = false;
            // The earlier windowed rectangle is not restored here. The frame is taken out of the
            // current one, so leaving 1920x1080 with a caption gives a 1904x1041 client area.
            const Rect frame = FrameOf(w.style);
            w.clientWidth = std::max(0, w.rect.Width() - frame.left - frame.right);
            w.clientHeight = std::max(0, w.rect.Height() - frame.top - frame.bottom);
        }
        SetVirtualWindowClientSize(w.native, w.clientWidth, w.clientHeight);
        if (w.visible) out.push_back(Msg(w.id, WM_SIZE, SIZE_RESTORED, MakeLParam(w.clientWidth, w.clientHeight)));
        return true;
    }

    void ApplyTopmost(detail::WindowRecord&, bool) override {}
    void ApplyTitle(detail::WindowRecord&) override {}
    void ApplyMaximumSize(detail::WindowRecord&) override {}

    void Show(detail::WindowRecord& w, int command, detail::MessageList& out) override
    {
        switch (command) {
        case SW_HIDE:
            w.visible = false;
            if (D().foreground == w.id) {
                D().foreground = 0;
                out.push_back(Msg(w.id, WM_ACTIVATEAPP, 0, 0));
            }
            break;
        case SW_MINIMIZE:
        case SW_SHOWMINIMIZED:
            // A repeated minimise sends nothing. A hidden window, in contrast, becomes visible and
            // minimised.
            if (w.minimized) break;
            w.visible = true;
            w.minimized = true;
            out.push_back(Msg(w.id, WM_SIZE, SIZE_MINIMIZED, 0));
            if (D().foreground == w.id) {
                D().foreground = 0;
                out.push_back(Msg(w.id, WM_ACTIVATEAPP, 0, 0));
            }
            break;
        case SW_MAXIMIZE:
            w.visible = true;
            w.minimized = false;
            // The size limit holds the window where it is.
            out.push_back(Msg(w.id, WM_SIZE, SIZE_MAXIMIZED, MakeLParam(w.clientWidth, w.clientHeight)));
            Activate(w, out);
            break;
        default: { // SW_SHOW, SW_SHOWNORMAL, SW_RESTORE
            // Both flags are read before they are overwritten, since they decide which messages
            // follow. Showing a window that is already visible and not minimised does nothing, not
            // even activate it.
            const bool wasHidden = !w.visible;
            const bool wasMinimized = w.minimized;
            w.visible = true;
            w.minimized = false;
            if (wasHidden || wasMinimized) {
                out.push_back(Msg(w.id, WM_SIZE, SIZE_RESTORED, MakeLParam(w.clientWidth, w.clientHeight)));
                if (wasHidden) {
                    const Rect frame = w.fullscreen ? Rect{} : FrameOf(w.style);
                    out.push_back(Msg(w.id, WM_MOVE, 0, MakeLParam(w.rect.left + frame.left, w.rect.top + frame.top)));
                }
                Activate(w, out);
                out.push_back(Msg(w.id, WM_PAINT, 0, 0));
            }
            break;
        }
        }
    }

    bool Raise(detail::WindowRecord& w, detail::MessageList& out) override
    {
        // A minimised window still counts as visible and can take the focus; a hidden one cannot.
        if (!w.visible) return false;
        Activate(w, out);
        return true;
    }

    bool IsForeground(const detail::WindowRecord& w) override { return D().foreground == w.id; }
    void Refresh(detail::WindowRecord&) override {}

    Rect FrameOf(std::uint32_t style) override { return HasFrame(style) ? D().frame : Rect{}; }

    bool WorkArea(Rect& out) override
    {
        out = D().workArea;
        return true;
    }
    bool DesktopMode(CDisplayMode& out) override
    {
        out = D().mode;
        return true;
    }
    std::vector<CDisplayMode> Modes() override { return D().modes; }

    // There is no system queue to read: the inject functions append to the message queue
    // themselves.
    void Pump(detail::InputTranslator&, detail::MessageList&) override {}

    bool CursorPos(Point& screen) override
    {
        screen = D().cursor;
        return true;
    }

    // The position is stored as given, without clamping to the desktop. For a captioned window at
    // (100, 50), screen point (300, 200) becomes client point (192, 119) with the default frame.
    bool WarpCursor(Point screen, detail::MessageList& out) override
    {
        D().cursor = screen;
        // Moving the pointer over the window makes a move message there.
        if (detail::WindowRecord* w = detail::MainWindowRecord()) {
            const Rect frame = w->fullscreen ? Rect{} : FrameOf(w->style);
            const int x = screen.x - w->rect.left - frame.left;
            const int y = screen.y - w->rect.top - frame.top;
            // The right and bottom edges are exclusive: x equal to the client width is already
            // outside and makes no message.
            if (x >= 0 && y >= 0 && x < w->clientWidth && y < w->clientHeight)
                detail::LiveInput().MouseMove(w->id, x, y, GetTickCountMs(), out);
        }
        return true;
    }

    void Capture(detail::WindowRecord*, bool) override {}
    void Clip(detail::WindowRecord*, const Rect*) override {}
    // The shape itself is Window.cpp's to remember; the program's cursor in
    // place is no longer on screen.
    void Cursor(std::uint32_t, bool visible) override { detail::SystemShapeTookPointer(visible); }

    bool ClipboardGet(std::u16string& text) override
    {
        // On failure the caller's string is left untouched.
        if (!D().clipboardIsText) return false;
        text = D().clipboard;
        return true;
    }
    bool ClipboardSet(const std::u16string& text) override
    {
        D().clipboard = text;
        D().clipboardIsText = true;
        return true;
    }
    void KeepDisplayOn() override {}

private:
    static void Activate(detail::WindowRecord& w, detail::MessageList& out)
    {
        // Activating the window that already has the focus sends no second WM_ACTIVATEAPP.
        if (D().foreground == w.id) return;
        D().foreground = w.id;
        out.push_back(Msg(w.id, WM_ACTIVATEAPP, 1, 0));
    }
};

// Zero means "now", so a test cannot inject an actual timestamp of 0.
std::uint32_t TimeOr(std::uint32_t time) { return time ? time : GetTickCountMs(); }

void Inject(const detail::MessageList& list) { detail::AppendMessages(list); }

WindowId MainId()
{
    detail::WindowRecord* w = detail::MainWindowRecord();
    return w ? w->id : 0;
}

} // namespace

namespace detail {
std::unique_ptr<WindowDriver> MakeHeadlessBackend() { return std::make_unique<HeadlessBackend>(); }
} // namespace detail

namespace headless {

void Reset()
{
    // Windows go first, since destroying them still uses the desktop state; the assignment then
    // brings back the default modes, frame, cursor and clipboard.
    ShutdownWindowing();
    D() = Desktop();
    detail::ResetPointerState();
}

// Changes the mode silently; InjectDisplayChange also posts the message.
void SetDesktopMode(const CDisplayMode& mode) { D().mode = mode; }
void SetWorkArea(const Rect& area) { D().workArea = area; }
void SetDisplayModes(const std::vector<CDisplayMode>& modes) { D().modes = modes; }
// Existing windows are not recomputed, so set the frame before making windows.
void SetFrame(int left, int top, int right, int bottom) { D().frame = {left, top, right, bottom}; }

void InjectMouseButton(int button, bool down, int clientX, int clientY, std::uint32_t time)
{
    detail::MessageList out;
    Point screen{clientX, clientY};
    // Moves the desktop cursor along with the click, so later position queries and wheel input
    // agree with it. If the conversion fails, the cursor stays put.
    if (ClientToScreen(MainId(), screen)) D().cursor = screen;
    detail::LiveInput().MouseButton(MainId(), button, down, clientX, clientY, TimeOr(time), out);
    Inject(out);
}

void InjectMouseMove(int clientX, int clientY, std::uint32_t time)
{
    detail::MessageList out;
    Point screen{clientX, clientY};
    if (ClientToScreen(MainId(), screen)) D().cursor = screen;
    // Unlike WarpCursor, this does not check the client bounds; outside coordinates go to the
    // translator as they are.
    detail::LiveInput().MouseMove(MainId(), clientX, clientY, TimeOr(time), out);
    Inject(out);
}

void InjectMouseWheel(int delta, std::uint32_t time)
{
    detail::MessageList out;
    // The wheel takes its place from the stored screen cursor, so inject a move first to choose
    // where it happens.
    detail::LiveInput().Wheel(MainId(), delta, D().cursor, TimeOr(time), out);
    Inject(out);
}

void InjectKey(int virtualKey, bool down, std::uint32_t time)
{
    detail::MessageList out;
    detail::LiveInput().Key(MainId(), virtualKey, 0, false, down, false, TimeOr(time), out);
    Inject(out);
}

void InjectText(const std::u16string& text, std::uint32_t time)
{
    detail::MessageList out;
    detail::LiveInput().Text(MainId(), text, TimeOr(time), out);
    Inject(out);
}

void InjectMinimize() { ShowWindow(MainId(), SW_MINIMIZE); }

void InjectFocus(bool focused)
{
    const WindowId id = MainId();
    if (!id) return;
    if (focused) {
        // Only a real change of focus posts a message, so repeated calls with the same value are
        // harmless to message counts.
        if (D().foreground != id) {
            D().foreground = id;
            PostWindowMessage(id, WM_ACTIVATEAPP, 1, 0);
        }
    } else if (D().foreground == id) {
        D().foreground = 0;
        // Held input is released in the translator before the deactivation message is queued.
        detail::LiveInput().ReleaseAll();
        PostWindowMessage(id, WM_ACTIVATEAPP, 0, 0);
    }
}

void InjectDisplayChange(const CDisplayMode& mode)
{
    // Stored before posting, so a handler that asks for the desktop mode gets the new one. The
    // message carries the colour depth in wParam and the size in lParam; the work area and mode
    // list stay unchanged.
    D().mode = mode;
    PostWindowMessage(MainId(), WM_DISPLAYCHANGE, mode.Is32Bit ? 32u : 16u, MakeLParam(mode.Width, mode.Height));
}

void SetClipboardNonText()
{
    // With the flag off, ClipboardGet fails as it does for a clipboard that holds something other
    // than text.
    D().clipboardIsText = false;
    D().clipboard.clear();
}

} // namespace headless

} // namespace vx::platform
