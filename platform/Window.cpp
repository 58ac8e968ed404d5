// The windowing layer's own half: window records, the message queue,
// registered names and the state both backends share.
#include "platform/Window.h"

#include "platform/NativeWindow.h"
#include "platform/Platform.h"
#include "platform/Signals.h"
#include "platform/WindowInternal.h"

#include <algorithm>
#include <array>
#include <deque>
#include <map>
#include <mutex>
#include <set>

namespace vx::platform {

namespace {

// The one set of windowing state, used without a lock. The message queue is kept apart behind its
// own mutex, so PostWindowMessage can be called from other threads while the rest cannot.
struct State {
    std::unique_ptr<detail::WindowDriver> backend;
    bool initialised = false;
    bool initFailed = false;
    // In order of creation. A destroyed window's record stays, marked as such, until
    // ShutdownWindowing, so record pointers remain valid through a DestroyWindow call.
    std::vector<std::unique_ptr<detail::WindowRecord>> windows;
    // Starts at 1 because 0 stands for no window. ShutdownWindowing does not reset it, so an old
    // id never finds a newer window.
    WindowId nextId = 1;
    std::set<std::string> classes;
    std::map<std::u16string, std::uint32_t> registered;
    std::uint32_t nextRegistered = kFirstRegisteredMessage;
    detail::InputTranslator input;
    // Keys as the messages taken from the queue so far say: a count of the
    // down messages (both sides of a modifier) not yet matched by an up.
    std::array<std::uint8_t, kVirtualKeyCount> heldKeys{};
    WindowId capture = 0;
    bool clipped = false;
    // In screen coordinates; meaningful only while clipped is true.
    Rect clip;
    std::uint32_t cursorId = IDC_ARROW;
    bool cursorVisible = true;
};

State& S()
{
    // Never destroyed: the message queue may be posted to from other threads at exit.
    static State* state = new State();
    return *state;
}

// Guards Queue(). The mutex is not recursive, so neither Append nor PostWindowMessage may be
// called while it is held.
std::mutex& QueueLock()
{
    static std::mutex* lock = new std::mutex();
    return *lock;
}

std::deque<WindowMessage>& Queue()
{
    static std::deque<WindowMessage>* queue = new std::deque<WindowMessage>();
    return *queue;
}

// Queues a backend's messages under one lock, so that a post from another thread cannot land
// between them.
void Append(const detail::MessageList& list)
{
    if (list.empty()) return;
    std::lock_guard<std::mutex> lock(QueueLock());
    for (const WindowMessage& m : list) Queue().push_back(m);
}

// Gives the backend, creating and initialising it on first use, or null when that failed. A
// failure is remembered, so later calls return null at once instead of trying again, until
// ShutdownWindowing clears the flag. Callers must therefore check the result each time.
detail::WindowDriver* B()
{
    State& s = S();
    if (!s.backend) {
        s.backend = ActiveBackend() == Backend::Headless ? detail::MakeHeadlessBackend() : detail::MakeSdlBackend();
    }
    if (!s.initialised && !s.initFailed) {
        if (s.backend->Init())
            s.initialised = true;
        else
            s.initFailed = true;
    }
    return s.initialised ? s.backend.get() : nullptr;
}

// The lookup for the public functions: an id that is 0, unknown or already destroyed gives null,
// which they turn into a plain failure.
detail::WindowRecord* Live(WindowId id)
{
    detail::WindowRecord* w = detail::FindWindowRecord(id);
    return (w && !w->destroyed) ? w : nullptr;
}

// The key state that IsKeyDown reports follows the messages as they are taken,
// so a handler sees the modifiers that were held when its key went down.
void TrackHeldKeys(const WindowMessage& m)
{
    auto& held = S().heldKeys;
    const auto index = static_cast<std::size_t>(m.wParam);
    switch (m.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        // A repeat (previous state down) is no new press.
        if (index < held.size() && !(static_cast<std::uint32_t>(m.lParam) & (1u << 30)) && held[index] < 255)
            ++held[index];
        break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        // An up without a counted down leaves the count at 0 instead of wrapping it to 255.
        if (index < held.size() && held[index] > 0) --held[index];
        break;
    case WM_ACTIVATEAPP:
        // The program lost activation. Keys let go while another program is active may send no up
        // message here, so all of them count as released.
        if (m.wParam == 0) held.fill(0);
        break;
    default: break;
    }
}

} // namespace

namespace detail {

// Also finds destroyed records, unlike Live and the two lookups below.
WindowRecord* FindWindowRecord(WindowId id)
{
    if (id == 0) return nullptr;
    for (auto& w : S().windows)
        if (w->id == id) return w.get();
    return nullptr;
}

// The main window is the oldest one still alive; when it is destroyed, the next oldest takes its
// place.
WindowRecord* MainWindowRecord()
{
    for (auto& w : S().windows)
        if (!w->destroyed) return w.get();
    return nullptr;
}

WindowRecord* FindWindowRecordByBackend(const void* data)
{
    // Without this check, null would match a record that has no backend data.
    if (!data) return nullptr;
    for (auto& w : S().windows)
        if (!w->destroyed && w->backendData == data) return w.get();
    return nullptr;
}

InputTranslator& LiveInput() { return S().input; }

void AppendMessages(const MessageList& list) { Append(list); }

} // namespace detail

bool InitWindowing() { return B() != nullptr; }

// Takes everything down so that the next call to B() can start afresh, even after a failed
// initialisation. Registered classes and message names are kept, and so are the cursor's shape and
// visibility.
void ShutdownWindowing()
{
    State& s = S();
    if (s.backend && s.initialised) {
        // The windows go before the backend's Shutdown, while it can still release what it holds
        // for them.
        for (auto& w : s.windows)
            if (!w->destroyed) {
                s.backend->Destroy(*w);
                w->destroyed = true;
            }
        s.backend->Shutdown();
    }
    s.windows.clear();
    s.initialised = false;
    s.initFailed = false;
    s.backend.reset();
    s.capture = 0;
    s.clipped = false;
    s.input.Reset();
    s.heldKeys.fill(0);
    // Messages still waiting name windows that no longer exist, so they are dropped.
    std::lock_guard<std::mutex> lock(QueueLock());
    Queue().clear();
}

bool RegisterWindowClass(const char* name)
{
    if (!name || !*name) return false;
    return S().classes.insert(name).second;
}

bool UnregisterWindowClass(const char* name)
{
    if (!name) return false;
    return S().classes.erase(name) > 0;
}

// The same name gives the same number for the life of the process. 0 means an empty name or that
// the numbers up to 0xFFFF are used up.
std::uint32_t RegisterWindowMessage(const std::u16string& name)
{
    if (name.empty()) return 0;
    State& s = S();
    auto it = s.registered.find(name);
    if (it != s.registered.end()) return it->second;
    if (s.nextRegistered > 0xFFFF) return 0;
    const std::uint32_t id = s.nextRegistered++;
    s.registered.emplace(name, id);
    return id;
}

// Width and height are those of the whole window, frame included. The class must have been
// registered, or the result is 0. The window is recorded as created; showing it is left to
// ShowWindow.
WindowId CreateWindow(const char* className, std::uint32_t style, int x, int y, int width, int height)
{
    detail::WindowDriver* b = B();
    if (!b || !className || !S().classes.count(className)) return 0;
    auto w = std::make_unique<detail::WindowRecord>();
    w->id = S().nextId++;
    // Visibility lives in the record's own visible field; GetWindowStyle puts the bit back from
    // there.
    w->style = style & ~WS_VISIBLE;
    w->rect = {x, y, x + std::max(0, width), y + std::max(0, height)};
    // FrameOf gives the thickness of each side, not a position: with 4 on the left and 4 on the
    // right, a window 800 wide has a client width of 792.
    const Rect frame = b->FrameOf(style);
    w->clientWidth = std::max(0, width - frame.left - frame.right);
    w->clientHeight = std::max(0, height - frame.top - frame.bottom);
    // The record joins the list only once the backend has made the window. On failure it is freed
    // here and its id is not used again.
    if (!b->Create(*w)) return 0;
    const WindowId id = w->id;
    S().windows.push_back(std::move(w));
    return id;
}

bool DestroyWindow(WindowId window)
{
    detail::WindowRecord* w = Live(window);
    if (!w) return false;
    State& s = S();
    // The capture ends without a WM_CAPTURECHANGED, as its receiver is going away.
    if (s.capture == window) s.capture = 0;
    if (detail::WindowDriver* b = B()) b->Destroy(*w);
    // Only marked: Live no longer finds it, and the record itself is freed in ShutdownWindowing.
    w->destroyed = true;
    return true;
}

bool IsWindow(WindowId window) { return Live(window) != nullptr; }

WindowId GetMainWindow()
{
    detail::WindowRecord* w = detail::MainWindowRecord();
    return w ? w->id : 0;
}

bool SetWindowStyle(WindowId window, std::uint32_t style)
{
    detail::WindowRecord* w = Live(window);
    detail::WindowDriver* b = B();
    if (!w || !b) return false;
    // The stored style changes only after the backend accepted the new one, so the two do not
    // drift apart.
    if (!b->ApplyStyle(*w, style)) return false;
    w->style = style & ~WS_VISIBLE;
    return true;
}

std::uint32_t GetWindowStyle(WindowId window)
{
    detail::WindowRecord* w = Live(window);
    if (!w) return 0;
    return w->style | (w->visible ? WS_VISIBLE : 0u);
}

bool SetWindowPos(WindowId window, int zOrder, int x, int y, int width, int height, std::uint32_t flags)
{
    detail::WindowRecord* w = Live(window);
    detail::WindowDriver* b = B();
    if (!w || !b) return false;
    // This comes before the early return below, so a call with both SWP_NOMOVE and SWP_NOSIZE can
    // still change the topmost state. Other zOrder values are ignored.
    if (zOrder == HWND_TOPMOST || zOrder == HWND_NOTOPMOST) {
        const bool on = zOrder == HWND_TOPMOST;
        b->ApplyTopmost(*w, on);
        w->topmost = on;
    }
    const bool move = !(flags & SWP_NOMOVE);
    const bool size = !(flags & SWP_NOSIZE);
    if (!move && !size) return true;
    // The parts that are not being changed are taken from the record, so the backend is asked to
    // refresh it first.
    b->Refresh(*w);
    Rect outer = w->rect;
    if (move) {
        // The far edges are set first because Width and Height depend on the old left and top.
        // Moving a window from 10..110 to x = 50 gives right = 50 + 100 = 150, then left = 50.
        outer.right = x + outer.Width();
        outer.bottom = y + outer.Height();
        outer.left = x;
        outer.top = y;
    }
    // Done after the move, so that the new size is measured from the new corner.
    if (size) {
        outer.right = outer.left + std::max(0, width);
        outer.bottom = outer.top + std::max(0, height);
    }
    // The backend collects the messages a change causes in this list. They are queued after its
    // call returns, whether or not it succeeded, and reach the program through PeekWindowMessage.
    detail::MessageList out;
    const bool ok = b->ApplyRect(*w, outer, move, size, out);
    Append(out);
    return ok;
}

bool SetWindowFullscreen(WindowId window, bool fullscreen, int width, int height)
{
    detail::WindowRecord* w = Live(window);
    detail::WindowDriver* b = B();
    if (!w || !b) return false;
    // The maximum is not put back here on leaving fullscreen; a caller that wants it must call
    // SetWindowMaximumSize again.
    if (fullscreen && (w->maxWidth || w->maxHeight)) {
        // A pinned maximum would keep the window from covering the display.
        w->maxWidth = w->maxHeight = 0;
        b->ApplyMaximumSize(*w);
    }
    detail::MessageList out;
    const bool ok = b->ApplyFullscreen(*w, fullscreen, width, height, out);
    if (ok) w->fullscreen = fullscreen;
    Append(out);
    return ok;
}

bool IsWindowFullscreen(WindowId window)
{
    detail::WindowRecord* w = Live(window);
    return w && w->fullscreen;
}

bool IsWindowTopmost(WindowId window)
{
    detail::WindowRecord* w = Live(window);
    return w && w->topmost;
}

bool SetWindowTitle(WindowId window, const std::u16string& title)
{
    detail::WindowRecord* w = Live(window);
    detail::WindowDriver* b = B();
    if (!w || !b) return false;
    w->title = title;
    b->ApplyTitle(*w);
    return true;
}

std::u16string GetWindowTitle(WindowId window)
{
    detail::WindowRecord* w = Live(window);
    return w ? w->title : std::u16string();
}

bool ShowWindow(WindowId window, int command)
{
    detail::WindowRecord* w = Live(window);
    detail::WindowDriver* b = B();
    if (!w || !b) return false;
    detail::MessageList out;
    b->Show(*w, command, out);
    Append(out);
    return true;
}

bool IsWindowVisible(WindowId window)
{
    detail::WindowRecord* w = Live(window);
    return w && w->visible;
}

bool IsWindowMinimized(WindowId window)
{
    detail::WindowRecord* w = Live(window);
    detail::WindowDriver* b = B();
    if (!w || !b) return false;
    // The minimized state is refreshed before it is read, whereas IsWindowVisible answers from the
    // record as it stands.
    b->Refresh(*w);
    return w->minimized;
}

bool SetForegroundWindow(WindowId window)
{
    detail::WindowRecord* w = Live(window);
    detail::WindowDriver* b = B();
    if (!w || !b) return false;
    detail::MessageList out;
    const bool ok = b->Raise(*w, out);
    Append(out);
    return ok;
}

bool IsForegroundWindow(WindowId window)
{
    detail::WindowRecord* w = Live(window);
    detail::WindowDriver* b = B();
    return w && b && b->IsForeground(*w);
}

void SetWindowMaximumSize(WindowId window, int width, int height)
{
    detail::WindowRecord* w = Live(window);
    detail::WindowDriver* b = B();
    if (!w || !b) return;
    // Negative values become 0, the value SetWindowFullscreen also uses to lift the limit.
    w->maxWidth = std::max(0, width);
    w->maxHeight = std::max(0, height);
    b->ApplyMaximumSize(*w);
}

bool GetWindowRect(WindowId window, Rect& out)
{
    detail::WindowRecord* w = Live(window);
    detail::WindowDriver* b = B();
    if (!w || !b) return false;
    b->Refresh(*w);
    out = w->rect;
    return true;
}

bool GetClientRect(WindowId window, Rect& out)
{
    detail::WindowRecord* w = Live(window);
    detail::WindowDriver* b = B();
    if (!w || !b) return false;
    b->Refresh(*w);
    out = {0, 0, w->clientWidth, w->clientHeight};
    return true;
}

namespace {
// Finds the client area's top left corner on the screen, which ClientToScreen adds and
// ScreenToClient subtracts. A window at (100, 50) with a frame of 4 on the left and 24 on top has
// its origin at (104, 74).
bool ClientOrigin(WindowId window, Point& origin)
{
    detail::WindowRecord* w = Live(window);
    detail::WindowDriver* b = B();
    if (!w || !b) return false;
    b->Refresh(*w);
    // A fullscreen window has no frame, whatever its stored style says.
    const Rect frame = w->fullscreen ? Rect{} : b->FrameOf(w->style);
    origin = {w->rect.left + frame.left, w->rect.top + frame.top};
    return true;
}
} // namespace

bool ClientToScreen(WindowId window, Point& point)
{
    Point o;
    if (!ClientOrigin(window, o)) return false;
    point.x += o.x;
    point.y += o.y;
    return true;
}

bool ScreenToClient(WindowId window, Point& point)
{
    Point o;
    if (!ClientOrigin(window, o)) return false;
    point.x -= o.x;
    point.y -= o.y;
    return true;
}

// Grows a client rectangle to the window around it, the reverse of the subtraction in
// CreateWindow. With sides of 4 and a top of 24, (0, 0, 800, 600) becomes (-4, -24, 804, 604).
bool AdjustWindowRect(Rect& rect, std::uint32_t style)
{
    detail::WindowDriver* b = B();
    if (!b) return false;
    const Rect frame = b->FrameOf(style);
    rect.left -= frame.left;
    rect.top -= frame.top;
    rect.right += frame.right;
    rect.bottom += frame.bottom;
    return true;
}

NativeWindow* GetNativeWindow(WindowId window)
{
    detail::WindowRecord* w = Live(window);
    return w ? w->native : nullptr;
}

bool GetWorkArea(Rect& out)
{
    detail::WindowDriver* b = B();
    return b && b->WorkArea(out);
}

bool GetDesktopMode(CDisplayMode& out)
{
    detail::WindowDriver* b = B();
    return b && b->DesktopMode(out);
}

std::vector<CDisplayMode> EnumerateDisplayModes()
{
    detail::WindowDriver* b = B();
    if (!b) return {};
    std::vector<CDisplayMode> modes = b->Modes();
    // Largest first, and 32-bit before other depths at the same size. The order also matters for
    // std::unique, which removes only neighbouring duplicates.
    std::sort(modes.begin(), modes.end(), [](const CDisplayMode& a, const CDisplayMode& c) {
        if (a.Width != c.Width) return a.Width > c.Width;
        if (a.Height != c.Height) return a.Height > c.Height;
        return a.Is32Bit > c.Is32Bit;
    });
    modes.erase(std::unique(modes.begin(), modes.end()), modes.end());
    return modes;
}

// Fixed at 96, the usual value for 100 percent scaling, and not read from the display.
int GetScreenDpiX() { return 96; }
int GetScreenDpiY() { return 96; }

void KeepDisplayOn()
{
    if (detail::WindowDriver* b = B()) b->KeepDisplayOn();
}

// Removes the next message and returns it, or returns false without waiting. The backend's input
// is queued first, then a termination request, so both can be delivered by this very call. Posted
// messages still arrive when there is no backend.
bool PeekWindowMessage(WindowMessage& out)
{
    if (detail::WindowDriver* b = B()) {
        detail::MessageList list;
        b->Pump(S().input, list);
        Append(list);
    }
    // Several requests since the last call make one message. It must be posted before the lock
    // below is taken, since PostWindowMessage takes the same lock.
    if (TakeTerminationRequest())
        PostWindowMessage(GetMainWindow(), WM_ENDSESSION, 1, static_cast<std::int32_t>(ENDSESSION_CLOSEAPP));
    {
        std::lock_guard<std::mutex> lock(QueueLock());
        if (Queue().empty()) return false;
        out = Queue().front();
        Queue().pop_front();
    }
    // Key state changes when a message is taken, not when it is queued, so IsKeyDown matches the
    // message being handled.
    TrackHeldKeys(out);
    return true;
}

// The window is not checked: an id of 0 or of a destroyed window is queued as it is. The time is
// that of the post, not of the delivery.
void PostWindowMessage(WindowId window, std::uint32_t message, std::uint32_t wParam, std::int32_t lParam)
{
    WindowMessage m;
    m.window = window;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = GetTickCountMs();
    std::lock_guard<std::mutex> lock(QueueLock());
    Queue().push_back(m);
}

std::size_t PendingMessageCount()
{
    std::lock_guard<std::mutex> lock(QueueLock());
    return Queue().size();
}

std::int32_t DefaultWindowProc(const WindowMessage& m)
{
    switch (m.message) {
    case WM_CLOSE: DestroyWindow(m.window); return 0;
    case WM_SYSCOMMAND:
        // The low four bits are masked off because the system may use them for itself: 0xF063 is
        // handled as 0xF060.
        switch (m.wParam & 0xFFF0u) {
        case SC_MINIMIZE: ShowWindow(m.window, SW_MINIMIZE); break;
        case SC_MAXIMIZE: ShowWindow(m.window, SW_MAXIMIZE); break;
        case SC_RESTORE: ShowWindow(m.window, SW_RESTORE); break;
        // Posted rather than carried out, so the program's own handler sees WM_CLOSE and can
        // decline it before the default destroys the window.
        case SC_CLOSE: PostWindowMessage(m.window, WM_CLOSE, 0, 0); break;
        default: break; // SC_KEYMENU: there is no window menu
        }
        return 0;
    case WM_SYSKEYDOWN:
        // Alt+F4 takes the long way: WM_SYSCOMMAND, then WM_CLOSE, then DestroyWindow, and a
        // handler can step in at each stage.
        if (m.wParam == static_cast<std::uint32_t>(VK_F4)) PostWindowMessage(m.window, WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    default: return 0;
    }
}

bool IsKeyDown(int virtualKey)
{
    if (virtualKey <= 0 || virtualKey >= kVirtualKeyCount) return false;
    return S().heldKeys[static_cast<std::size_t>(virtualKey)] > 0;
}

bool GetCursorPos(Point& screenPoint)
{
    detail::WindowDriver* b = B();
    return b && b->CursorPos(screenPoint);
}

bool SetCursorPos(Point screenPoint)
{
    detail::WindowDriver* b = B();
    if (!b) return false;
    if (S().clipped) {
        const Rect& c = S().clip;
        // Right and bottom lie outside the clip: 0..640 allows x up to 639. The inner max keeps
        // the upper bound from falling below the lower one when the clip is empty, which
        // std::clamp requires.
        screenPoint.x = std::clamp(screenPoint.x, c.left, std::max(c.left, c.right - 1));
        screenPoint.y = std::clamp(screenPoint.y, c.top, std::max(c.top, c.bottom - 1));
    }
    detail::MessageList out;
    const bool ok = b->WarpCursor(screenPoint, out);
    Append(out);
    return ok;
}

// Replaces an earlier capture without telling the window that held it; WM_CAPTURECHANGED is posted
// by ReleaseCapture.
void SetCapture(WindowId window)
{
    detail::WindowRecord* w = Live(window);
    detail::WindowDriver* b = B();
    if (!w || !b) return;
    S().capture = window;
    b->Capture(w, true);
}

void ReleaseCapture()
{
    State& s = S();
    if (!s.capture) return;
    detail::WindowRecord* w = Live(s.capture);
    const WindowId was = s.capture;
    // Cleared before the backend is called and the message posted, so GetCapture already gives 0
    // when the window handles WM_CAPTURECHANGED. The id is kept in was to address that message.
    s.capture = 0;
    if (detail::WindowDriver* b = B()) b->Capture(w, false);
    PostWindowMessage(was, WM_CAPTURECHANGED, 0, 0);
}

WindowId GetCapture() { return S().capture; }

// Null lifts the limit. Otherwise the rectangle is remembered in screen coordinates, where
// SetCursorPos and GetCursorClip use it, and handed to the backend relative to the main window's
// client area.
bool ClipCursor(const Rect* screenRect)
{
    State& s = S();
    detail::WindowDriver* b = B();
    if (!b) return false;
    detail::WindowRecord* w = detail::MainWindowRecord();
    if (!screenRect) {
        s.clipped = false;
        b->Clip(w, nullptr);
        return true;
    }
    s.clipped = true;
    s.clip = *screenRect;
    // Without a main window the limit still holds for SetCursorPos, but the backend is not told.
    if (w) {
        Point tl{screenRect->left, screenRect->top};
        Point br{screenRect->right, screenRect->bottom};
        // With the client area's origin at (104, 74), a screen corner of (104, 74) becomes (0, 0).
        ScreenToClient(w->id, tl);
        ScreenToClient(w->id, br);
        const Rect client{tl.x, tl.y, br.x, br.y};
        b->Clip(w, &client);
    }
    return true;
}

bool GetCursorClip(Rect& out)
{
    if (!S().clipped) return false;
    out = S().clip;
    return true;
}

void SetSystemCursor(std::uint32_t cursorId, bool visible)
{
    State& s = S();
    // Stored even when there is no backend, so the two getters below report what was last asked
    // for.
    s.cursorId = cursorId;
    s.cursorVisible = visible;
    if (detail::WindowDriver* b = B()) b->Cursor(cursorId, visible);
}

std::uint32_t GetSystemCursor() { return S().cursorId; }
bool IsSystemCursorVisible() { return S().cursorVisible; }

bool GetClipboardText(std::u16string& text)
{
    // Cleared first, so no old text is left in the caller's string when there is no backend.
    text.clear();
    detail::WindowDriver* b = B();
    return b && b->ClipboardGet(text);
}

bool SetClipboardText(const std::u16string& text)
{
    detail::WindowDriver* b = B();
    return b && b->ClipboardSet(text);
}

} // namespace vx::platform
