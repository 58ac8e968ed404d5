// The SDL2 backend: a real window; SDL's events become window messages.
#include "platform/NativeWindow.h"
#include "platform/Platform.h"
#include "platform/WindowInternal.h"
#include "platform/WindowTesting.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace vx::platform {

namespace {

// Compares against the whole mask, so a style with only one of the two caption bits counts as
// frameless.
bool HasFrame(std::uint32_t style) { return (style & WS_CAPTION) == WS_CAPTION; }

// Null before Create and after Destroy, so methods that may meet such a record test the result
// first.
SDL_Window* Sdl(const detail::WindowRecord& w) { return static_cast<SDL_Window*>(w.backendData); }

// Builds a message stamped with the current tick count. It serves the messages the backend makes
// itself; those from mouse, keys and text come out of InputTranslator.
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

// Goes by the key's symbol first, so letters follow the user's keyboard layout, and falls back on
// the key's position when the symbol has no match. Keypad digits are taken by position. Returns 0
// for a key without a counterpart, which TranslateInput drops.
int SdlKeyToVirtualKey(SDL_Keycode sym, SDL_Scancode sc)
{
    // SDL names letter keys by their lower-case character while virtual keys use the capital:
    // SDLK_d gives 'D', 0x44.
    if (sym >= SDLK_a && sym <= SDLK_z) return 'A' + static_cast<int>(sym - SDLK_a);
    if (sym >= SDLK_0 && sym <= SDLK_9) return '0' + static_cast<int>(sym - SDLK_0);
    if (sym >= SDLK_F1 && sym <= SDLK_F12) return VK_F1 + static_cast<int>(sym - SDLK_F1);
    // A range of its own because SDL does not number F13 right after F12. F13 becomes 0x70 + 12 =
    // 0x7C.
    if (sym >= SDLK_F13 && sym <= SDLK_F24) return VK_F1 + 12 + static_cast<int>(sym - SDLK_F13);
    // SDL orders the keypad 1 to 9 and then 0, so 0 is left to the switch. Keypad 7 gives 0x60 + 1
    // + 6 = 0x67, whatever the Num Lock state.
    if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9) return VK_NUMPAD0 + 1 + (sc - SDL_SCANCODE_KP_1);
    switch (sym) {
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_TAB: return VK_TAB;
    case SDLK_CLEAR: return VK_CLEAR;
    case SDLK_RETURN:
    // Both Enter keys share one virtual key; the E0 prefix of the keypad's one, passed on as the
    // extended flag, can tell them apart.
    case SDLK_KP_ENTER: return VK_RETURN;
    case SDLK_PAUSE: return VK_PAUSE;
    case SDLK_CAPSLOCK: return VK_CAPITAL;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_PAGEUP: return VK_PRIOR;
    case SDLK_PAGEDOWN: return VK_NEXT;
    case SDLK_END: return VK_END;
    case SDLK_HOME: return VK_HOME;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_UP: return VK_UP;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_PRINTSCREEN: return VK_SNAPSHOT;
    case SDLK_INSERT: return VK_INSERT;
    case SDLK_DELETE: return VK_DELETE;
    case SDLK_LGUI: return VK_LWIN;
    case SDLK_RGUI: return VK_RWIN;
    case SDLK_APPLICATION: return VK_APPS;
    case SDLK_KP_0: return VK_NUMPAD0;
    case SDLK_KP_MULTIPLY: return VK_MULTIPLY;
    case SDLK_KP_PLUS: return VK_ADD;
    case SDLK_KP_MINUS: return VK_SUBTRACT;
    case SDLK_KP_PERIOD: return VK_DECIMAL;
    case SDLK_KP_DIVIDE: return VK_DIVIDE;
    case SDLK_NUMLOCKCLEAR: return VK_NUMLOCK;
    case SDLK_SCROLLLOCK: return VK_SCROLL;
    // The sided codes are kept here; InputTranslator::Key turns them into the plain ones for the
    // message.
    case SDLK_LSHIFT: return VK_LSHIFT;
    case SDLK_RSHIFT: return VK_RSHIFT;
    case SDLK_LCTRL: return VK_LCONTROL;
    case SDLK_RCTRL: return VK_RCONTROL;
    case SDLK_LALT: return VK_LMENU;
    case SDLK_RALT: return VK_RMENU;
    case SDLK_SEMICOLON: return VK_OEM_1;
    case SDLK_EQUALS:
    // Some layouts have plus on an unshifted key, which then reports this symbol in place of
    // equals.
    case SDLK_PLUS: return VK_OEM_PLUS;
    case SDLK_COMMA: return VK_OEM_COMMA;
    case SDLK_MINUS: return VK_OEM_MINUS;
    case SDLK_PERIOD: return VK_OEM_PERIOD;
    case SDLK_SLASH: return VK_OEM_2;
    case SDLK_BACKQUOTE: return VK_OEM_3;
    case SDLK_LEFTBRACKET: return VK_OEM_4;
    case SDLK_BACKSLASH: return VK_OEM_5;
    case SDLK_RIGHTBRACKET: return VK_OEM_6;
    case SDLK_QUOTE: return VK_OEM_7;
    default: break;
    }
    // Layouts without Latin letters still name the letter keys by position.
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return 'A' + (sc - SDL_SCANCODE_A);
    // Reached when the digit row gives other characters unshifted and the switch names none of
    // them. SDL puts 0 after 9 here too, so it needs its own line.
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return '1' + (sc - SDL_SCANCODE_1);
    if (sc == SDL_SCANCODE_0) return '0';
    return 0;
}

// SDL counts left, middle, right from 1, while InputTranslator wants left 0, right 1, middle 2, so
// subtracting one would swap right and middle. Other buttons give -1.
int SdlButton(std::uint8_t button)
{
    switch (button) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    default: return -1;
    }
}

// The input half of an SDL event (shared by the live pump and the test hook).
// origin is the window's client origin on the desktop.
bool TranslateInput(const SDL_Event& e, WindowId id, Point origin, std::uint32_t now, detail::InputTranslator& in,
                    detail::MessageList& out)
{
    // The result tells whether the event was of an input kind, not whether a message was made: an
    // unmapped key or an extra button also returns true.
    switch (e.type) {
    case SDL_MOUSEMOTION: in.MouseMove(id, e.motion.x, e.motion.y, now, out); return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        const int b = SdlButton(e.button.button);
        // The translator keeps state for three buttons, so the -1 of an extra button must not
        // reach it.
        if (b >= 0) in.MouseButton(id, b, e.type == SDL_MOUSEBUTTONDOWN, e.button.x, e.button.y, now, out);
        return true;
    }
    case SDL_MOUSEWHEEL: {
        // The precise value keeps parts of a notch from smooth-scrolling devices: 0.25 of a notch
        // becomes a delta of 30.
        float y = e.wheel.preciseY;
        // With flipped scrolling SDL reports the opposite sign; turning it back makes a flipped
        // -1.0 a delta of +120.
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
        const int delta = static_cast<int>(std::lround(y * static_cast<float>(WHEEL_DELTA)));
        // The wheel wants a desktop point, unlike the motion and button calls, so the client
        // origin is added: origin (100, 50) and pointer (20, 30) give (120, 80).
        in.Wheel(id, delta, {origin.x + e.wheel.mouseX, origin.y + e.wheel.mouseY}, now, out);
        return true;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const int vk = SdlKeyToVirtualKey(e.key.keysym.sym, e.key.keysym.scancode);
        if (!vk) return true;
        bool extended = false;
        const int scan = detail::Set1ScanCode(e.key.keysym.scancode, &extended);
        in.Key(id, vk, scan, extended, e.type == SDL_KEYDOWN, e.key.repeat != 0, now, out);
        return true;
    }
    // Text comes as its own event apart from the key presses, in UTF-8, and one event may carry
    // several characters.
    case SDL_TEXTINPUT: in.Text(id, detail::Utf8To16(e.text.text), now, out); return true;
    default: return false;
    }
}

// Drives real windows through SDL. It holds no list of windows: calls work on the WindowRecord
// they are given, and Refresh copies SDL's view back into it. Its own state is a single frame
// thickness used for whichever window has a caption, the last known desktop mode and a cache of
// cursors. Init comes before the other calls, and Create before those that need a window.
class SdlBackend final : public detail::WindowDriver {
public:
    bool Init() override
    {
        // SIGINT and SIGTERM are ours (Signals.h): they become WM_ENDSESSION.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        // Lets the click that brings the window to the front arrive as a button event too. Both
        // hints are set before the video subsystem starts.
        SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
        // The starting point for the comparison in Handle, which reports a display change only
        // when the mode differs from this one.
        DesktopMode(m_Desktop);
        return true;
    }

    void Shutdown() override
    {
        // Cursors belong to the video subsystem and must go before it is shut down. An entry may
        // be null after a failed creation, which SDL_FreeCursor accepts.
        for (auto& c : m_Cursors) SDL_FreeCursor(c.second);
        m_Cursors.clear();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    bool Create(detail::WindowRecord& w) override
    {
        // SDL reads the OpenGL attributes while it creates an OpenGL window, so they have to be
        // set before that call.
        PrepareGlWindowAttributes();
        // Created hidden; the window appears only through Show.
        Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL;
        if (!HasFrame(w.style)) flags |= SDL_WINDOW_BORDERLESS;
        if (w.style & WS_THICKFRAME) flags |= SDL_WINDOW_RESIZABLE;
        // SDL places the client area while the record holds the outer frame, so the frame's left
        // and top are added. Until a frame has been measured FrameOf gives zeros, and the client
        // area lands on the outer corner itself.
        const Rect frame = FrameOf(w.style);
        const int x = w.rect.left + frame.left;
        const int y = w.rect.top + frame.top;
        const int cw = std::max(1, w.clientWidth);
        const int ch = std::max(1, w.clientHeight);
        SDL_Window* sdl = SDL_CreateWindow("", x, y, cw, ch, flags);
        // Without OpenGL the window still serves input (and the null device).
        if (!sdl) sdl = SDL_CreateWindow("", x, y, cw, ch, flags & ~static_cast<Uint32>(SDL_WINDOW_OPENGL));
        if (!sdl) return false;
        w.backendData = sdl;
        // The native handle is built on the SDL window, which is why Destroy releases it first.
        w.native = WrapSdlWindow(sdl);
        return true;
    }

    void Destroy(detail::WindowRecord& w) override
    {
        DestroyNativeWindow(w.native);
        w.native = nullptr;
        if (SDL_Window* sdl = Sdl(w)) SDL_DestroyWindow(sdl);
        // Cleared so that Sdl gives null from now on; a second Destroy then skips
        // SDL_DestroyWindow, and Refresh returns early.
        w.backendData = nullptr;
        w.visible = false;
    }

    // Changes the SDL window only. w.style is not written here, and the frame calculations
    // elsewhere go by w.style, so the caller has to keep it in step.
    bool ApplyStyle(detail::WindowRecord& w, std::uint32_t style) override
    {
        SDL_SetWindowBordered(Sdl(w), HasFrame(style) ? SDL_TRUE : SDL_FALSE);
        SDL_SetWindowResizable(Sdl(w), (style & WS_THICKFRAME) ? SDL_TRUE : SDL_FALSE);
        return true;
    }

    // Turns the outer rectangle into the client size and place that SDL takes. With a frame of 8,
    // 31, 8, 8 an outer size of 800x600 asks for a client area of 784x561, and never for less than
    // one pixel each way.
    bool ApplyRect(detail::WindowRecord& w, const Rect& outer, bool move, bool size, detail::MessageList&) override
    {
        const Rect frame = w.fullscreen ? Rect{} : FrameOf(w.style);
        if (size)
            SDL_SetWindowSize(Sdl(w), std::max(1, outer.Width() - frame.left - frame.right),
                              std::max(1, outer.Height() - frame.top - frame.bottom));
        if (move) SDL_SetWindowPosition(Sdl(w), outer.left + frame.left, outer.top + frame.top);
        // Reads the result back, so the record holds what SDL reports, which may differ from what
        // was asked.
        Refresh(w);
        return true;
    }

    bool ApplyFullscreen(detail::WindowRecord& w, bool on, int width, int height, detail::MessageList&) override
    {
        SDL_Window* sdl = Sdl(w);
        if (!on) {
            if (SDL_SetWindowFullscreen(sdl, 0) != 0) return false;
            // Refresh goes by w.fullscreen, which this method does not change: the frame is
            // counted in the new rectangle only if the caller has already cleared the flag.
            Refresh(w);
            return true;
        }
        CDisplayMode desktop;
        DesktopMode(desktop);
        // SDL returns a negative index on failure; the first display is used then.
        const int display = std::max(0, SDL_GetWindowDisplayIndex(sdl));
        // At the desktop's own size no mode switch is needed, so the window just covers the
        // desktop.
        if (width == desktop.Width && height == desktop.Height) {
            CoverDisplay(sdl, display, width, height);
            return SDL_SetWindowFullscreen(sdl, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0;
        }
        SDL_DisplayMode want{};
        want.w = width;
        want.h = height;
        SDL_DisplayMode got{};
        // Width and height are the only wishes; format and refresh rate left at zero mean no
        // preference. SDL may pick a larger mode than asked, and fails when none is large enough,
        // so what follows uses got and not want.
        if (!SDL_GetClosestDisplayMode(display, &want, &got)) return false;
        // Must come before the switch below, since SDL_WINDOW_FULLSCREEN enters the mode that is
        // set on the window.
        if (SDL_SetWindowDisplayMode(sdl, &got) != 0) return false;
        CoverDisplay(sdl, display, got.w, got.h);
        return SDL_SetWindowFullscreen(sdl, SDL_WINDOW_FULLSCREEN) == 0;
    }

    void ApplyTopmost(detail::WindowRecord& w, bool on) override
    {
        SDL_SetWindowAlwaysOnTop(Sdl(w), on ? SDL_TRUE : SDL_FALSE);
    }

    void ApplyTitle(detail::WindowRecord& w) override { SDL_SetWindowTitle(Sdl(w), detail::Utf16To8(w.title).c_str()); }

    void ApplyMaximumSize(detail::WindowRecord& w) override
    {
        // The record's limits are for the outer frame, with 0 meaning no limit. A maxWidth of 1024
        // with 8 pixels of frame on each side gives SDL 1008.
        const Rect frame = FrameOf(w.style);
        // SDL takes client sizes and has no "no limit" value: a very large one serves.
        const int mw = w.maxWidth > 0 ? std::max(1, w.maxWidth - frame.left - frame.right) : 16384;
        const int mh = w.maxHeight > 0 ? std::max(1, w.maxHeight - frame.top - frame.bottom) : 16384;
        SDL_SetWindowMaximumSize(Sdl(w), mw, mh);
    }

    void Show(detail::WindowRecord& w, int command, detail::MessageList&) override
    {
        SDL_Window* sdl = Sdl(w);
        switch (command) {
        case SW_HIDE:
            SDL_HideWindow(sdl);
            w.visible = false;
            break;
        case SW_MINIMIZE:
        case SW_SHOWMINIMIZED:
            SDL_MinimizeWindow(sdl);
            // A minimised window still counts as visible, as it does in Win32; only SW_HIDE clears
            // the flag.
            w.visible = true;
            break;
        case SW_MAXIMIZE:
            SDL_MaximizeWindow(sdl);
            w.visible = true;
            break;
        case SW_RESTORE:
            // Shown first, because restoring undoes a minimised or maximised state but does not
            // bring up a hidden window.
            SDL_ShowWindow(sdl);
            SDL_RestoreWindow(sdl);
            w.visible = true;
            break;
        // SW_SHOW and SW_SHOWNORMAL both end up here.
        default:
            SDL_ShowWindow(sdl);
            w.visible = true;
            break;
        }
        // Measured before Refresh, which adds the frame to the client area to get the outer
        // rectangle.
        if (w.visible) UpdateBorders(w);
        Refresh(w);
    }

    bool Raise(detail::WindowRecord& w, detail::MessageList&) override
    {
        // Only a request to the system: true does not mean that the focus has arrived, which
        // IsForeground tells.
        SDL_RaiseWindow(Sdl(w));
        return true;
    }

    bool IsForeground(const detail::WindowRecord& w) override
    {
        return (SDL_GetWindowFlags(Sdl(w)) & SDL_WINDOW_INPUT_FOCUS) != 0;
    }

    void Refresh(detail::WindowRecord& w) override
    {
        SDL_Window* sdl = Sdl(w);
        if (!sdl) return;
        int x = 0, y = 0, cw = 0, ch = 0;
        SDL_GetWindowPosition(sdl, &x, &y);
        SDL_GetWindowSize(sdl, &cw, &ch);
        const Uint32 flags = SDL_GetWindowFlags(sdl);
        w.minimized = (flags & SDL_WINDOW_MINIMIZED) != 0;
        w.maximized = (flags & SDL_WINDOW_MAXIMIZED) != 0;
        if (w.minimized) return; // the last size and place stand
        const Rect frame = w.fullscreen ? Rect{} : FrameOf(w.style);
        w.clientWidth = cw;
        w.clientHeight = ch;
        // The reverse of ApplyRect: a client area of 784x561 at (108, 131) with a frame of 8, 31,
        // 8, 8 gives the outer rectangle 100, 100, 900, 700.
        w.rect = {x - frame.left, y - frame.top, x + cw + frame.right, y + ch + frame.bottom};
    }

    // Zeros for a style without a caption, and also for a framed one until UpdateBorders has
    // measured a window.
    Rect FrameOf(std::uint32_t style) override { return HasFrame(style) ? m_Borders : Rect{}; }

    bool WorkArea(Rect& out) override
    {
        SDL_Rect r{};
        // The usable bounds leave out taskbars and docks. If SDL cannot tell them the whole
        // display is taken, and the call fails only when both queries do.
        if (SDL_GetDisplayUsableBounds(0, &r) != 0 && SDL_GetDisplayBounds(0, &r) != 0) return false;
        out = {r.x, r.y, r.x + r.w, r.y + r.h};
        return true;
    }

    // Asks for the desktop's mode, not the one a full-screen window may have switched to. On
    // failure out keeps its old value.
    bool DesktopMode(CDisplayMode& out) override
    {
        SDL_DisplayMode m{};
        if (SDL_GetDesktopDisplayMode(0, &m) != 0) return false;
        out = {m.w, m.h, Is32Bit(m.format)};
        return true;
    }

    std::vector<CDisplayMode> Modes() override
    {
        std::vector<CDisplayMode> modes;
        // Negative on error, in which case the loop does not run and the desktop mode becomes the
        // single entry.
        const int n = SDL_GetNumDisplayModes(0);
        for (int i = 0; i < n; ++i) {
            SDL_DisplayMode m{};
            // SDL lists refresh rates as separate modes, and the rate is not kept, so the same
            // size and depth can appear more than once.
            if (SDL_GetDisplayMode(0, i, &m) == 0) modes.push_back({m.w, m.h, Is32Bit(m.format)});
        }
        if (modes.empty()) {
            CDisplayMode d;
            if (DesktopMode(d)) modes.push_back(d);
        }
        return modes;
    }

    void Pump(detail::InputTranslator& in, detail::MessageList& out) override
    {
        SDL_Event e;
        while (SDL_PollEvent(&e)) Handle(e, in, out);
        // The window manager tells its frame only once it has framed a shown
        // window: a window sized and placed without it is told, as Windows
        // tells of new frame metrics, so that it fits the work area again.
        detail::WindowRecord* w = detail::MainWindowRecord();
        // A frame learnt while the window is in one of these states stays noted in m_FrameLearnt
        // and is reported by the first Pump after it is back to normal.
        if (!w || !w->visible || w->minimized || w->maximized || w->fullscreen) return;
        // Tried again on each Pump until a frame is known; for a frameless style UpdateBorders
        // returns at once.
        if (m_Borders == Rect{}) UpdateBorders(*w);
        if (m_FrameLearnt) out.push_back(Msg(w->id, WM_SETTINGCHANGE, SPI_SETNONCLIENTMETRICS, 0));
        m_FrameLearnt = false;
    }

    bool CursorPos(Point& screen) override
    {
        int x = 0, y = 0;
        // SDL refreshes its global position only on some input paths: pointer
        // motion injected through XTest (remote desktops, test tools) leaves it
        // standing. The position in the window follows every motion event.
        if (SDL_Window* focus = SDL_GetMouseFocus()) {
            int wx = 0, wy = 0;
            SDL_GetMouseState(&x, &y);
            SDL_GetWindowPosition(focus, &wx, &wy);
            // A window position of (200, 100) and a pointer at (15, 40) inside it give (215, 140).
            screen = {wx + x, wy + y};
            return true;
        }
        // The pointer is over none of our windows, so the global position is the only source left.
        SDL_GetGlobalMouseState(&x, &y);
        screen = {x, y};
        return true;
    }

    bool WarpCursor(Point screen, detail::MessageList&) override
    {
        // Fails where the system does not let a program place the pointer on the desktop.
        return SDL_WarpMouseGlobal(screen.x, screen.y) == 0;
    }

    // SDL captures for the program's focused window, so the record is not needed.
    void Capture(detail::WindowRecord*, bool on) override { SDL_CaptureMouse(on ? SDL_TRUE : SDL_FALSE); }

    void Clip(detail::WindowRecord* w, const Rect* client) override
    {
        if (!w || !Sdl(*w)) return;
        // No rectangle means the pointer is set free again.
        if (!client) {
            SDL_SetWindowMouseRect(Sdl(*w), nullptr);
            return;
        }
        // SDL wants a corner and a size in client coordinates. An empty or inverted rectangle
        // becomes one pixel wide and high.
        const SDL_Rect r{client->left, client->top, std::max(1, client->Width()), std::max(1, client->Height())};
        SDL_SetWindowMouseRect(Sdl(*w), &r);
    }

    void Cursor(std::uint32_t id, bool visible) override
    {
        if (!visible) {
            SDL_ShowCursor(SDL_DISABLE);
            return;
        }
        const SDL_SystemCursor which = SystemCursor(id);
        auto it = m_Cursors.find(which);
        // A failed creation is stored as null as well, so it is not tried again; the cursor shown
        // before then stays in use.
        if (it == m_Cursors.end()) it = m_Cursors.emplace(which, SDL_CreateSystemCursor(which)).first;
        if (it->second) SDL_SetCursor(it->second);
        SDL_ShowCursor(SDL_ENABLE);
    }

    bool ClipboardGet(std::u16string& text) override
    {
        if (!SDL_HasClipboardText()) return false;
        char* utf8 = SDL_GetClipboardText();
        if (!utf8) return false;
        text = detail::Utf8To16(utf8);
        // The buffer belongs to SDL's allocator and has to be released with SDL_free once the text
        // has been converted.
        SDL_free(utf8);
        return true;
    }

    bool ClipboardSet(const std::u16string& text) override
    {
        return SDL_SetClipboardText(detail::Utf16To8(text).c_str()) == 0;
    }

    void KeepDisplayOn() override { SDL_DisableScreenSaver(); }

private:
    // Full screen is a request to the window manager; without one the window
    // keeps its size and place while SDL reports the full-screen size, so the
    // picture and the pointer would be laid out for a size the window does not
    // have. Placed and sized first, the window covers the display either way.
    static void CoverDisplay(SDL_Window* sdl, int display, int width, int height)
    {
        // Once full screen, SDL keeps a size as the windowed one and leaves the window be.
        if (SDL_GetWindowFlags(sdl) & SDL_WINDOW_FULLSCREEN) return;
        SDL_Rect bounds{};
        // If the bounds cannot be read the window stays where it is and only its size changes.
        if (SDL_GetDisplayBounds(display, &bounds) == 0) SDL_SetWindowPosition(sdl, bounds.x, bounds.y);
        SDL_SetWindowSize(sdl, width, height);
    }

    // Gives 1 for formats of three or more bytes a pixel and 0 below that: RGB565, with two bytes,
    // gives 0.
    static std::uint8_t Is32Bit(Uint32 format)
    {
        // 24-bit colour travels in 32-bit pixels, as the display reports it elsewhere.
        return SDL_BYTESPERPIXEL(format) >= 3 ? 1 : 0;
    }

    static SDL_SystemCursor SystemCursor(std::uint32_t id)
    {
        switch (id) {
        case IDC_IBEAM: return SDL_SYSTEM_CURSOR_IBEAM;
        case IDC_WAIT: return SDL_SYSTEM_CURSOR_WAIT;
        case IDC_CROSS: return SDL_SYSTEM_CURSOR_CROSSHAIR;
        case IDC_SIZENWSE: return SDL_SYSTEM_CURSOR_SIZENWSE;
        case IDC_SIZENESW: return SDL_SYSTEM_CURSOR_SIZENESW;
        case IDC_SIZEWE: return SDL_SYSTEM_CURSOR_SIZEWE;
        case IDC_SIZENS: return SDL_SYSTEM_CURSOR_SIZENS;
        case IDC_SIZEALL: return SDL_SYSTEM_CURSOR_SIZEALL;
        case IDC_NO: return SDL_SYSTEM_CURSOR_NO;
        case IDC_HAND: return SDL_SYSTEM_CURSOR_HAND;
        case IDC_APPSTARTING: return SDL_SYSTEM_CURSOR_WAITARROW;
        // Also taken by IDC_UPARROW and IDC_HELP, for which SDL2 has no system cursor.
        default: return SDL_SYSTEM_CURSOR_ARROW;
        }
    }

    void UpdateBorders(detail::WindowRecord& w)
    {
        // Such a window has no frame to measure, and storing its zeros would wipe out the
        // thickness learnt earlier.
        if (!HasFrame(w.style) || w.fullscreen) return;
        int top = 0, left = 0, bottom = 0, right = 0;
        // Without a window manager there is no frame (and SDL says so by failing).
        if (SDL_GetWindowBordersSize(Sdl(w), &top, &left, &bottom, &right) != 0) return;
        // SDL hands the sides out as top, left, bottom, right, while Rect takes left, top, right,
        // bottom.
        const Rect borders{left, top, right, bottom};
        // Only the step from no frame to a real one is noted for Pump; a later change of thickness
        // is stored without a message.
        if (m_Borders == Rect{} && !(borders == Rect{})) m_FrameLearnt = true;
        m_Borders = borders;
    }

    // Null when the id no longer names a window, as can happen with an event queued before the
    // window went away, or when no live record belongs to it.
    detail::WindowRecord* RecordOf(Uint32 sdlId)
    {
        SDL_Window* sdl = SDL_GetWindowFromID(sdlId);
        return sdl ? detail::FindWindowRecordByBackend(sdl) : nullptr;
    }

    // SDL's window position is already the corner of the client area, so no frame is added.
    // Without a window the origin is (0, 0).
    Point OriginOf(detail::WindowRecord* w)
    {
        if (!w || !Sdl(*w)) return {};
        int x = 0, y = 0;
        SDL_GetWindowPosition(Sdl(*w), &x, &y);
        return {x, y};
    }

    void Handle(const SDL_Event& e, detail::InputTranslator& in, detail::MessageList& out)
    {
        switch (e.type) {
        case SDL_WINDOWEVENT: HandleWindow(e.window, in, out); return;
        case SDL_DISPLAYEVENT: {
            CDisplayMode now;
            // Display events also come for other reasons, such as a change of orientation, so only
            // a real difference in mode is passed on. For 1920x1080 the lParam is 0x04380780.
            if (DesktopMode(now) && !(now == m_Desktop)) {
                m_Desktop = now;
                if (detail::WindowRecord* w = detail::MainWindowRecord())
                    out.push_back(
                        Msg(w->id, WM_DISPLAYCHANGE, now.Is32Bit ? 32u : 16u, MakeLParam(now.Width, now.Height)));
            }
            return;
        }
        case SDL_MOUSEMOTION:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEWHEEL: {
            // The window id sits in a different member of the event union for each kind, so the
            // type decides where to read it.
            const Uint32 sdlId = e.type == SDL_MOUSEMOTION  ? e.motion.windowID
                                 : e.type == SDL_MOUSEWHEEL ? e.wheel.windowID
                                                            : e.button.windowID;
            detail::WindowRecord* w = RecordOf(sdlId);
            // Mouse positions mean nothing without the window they are relative to, so the event
            // is dropped.
            if (!w) return;
            TranslateInput(e, w->id, OriginOf(w), GetTickCountMs(), in, out);
            return;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP:
        case SDL_TEXTINPUT: {
            detail::WindowRecord* w = RecordOf(e.type == SDL_TEXTINPUT ? e.text.windowID : e.key.windowID);
            // Keys and text carry no position, so unlike mouse events they can go to the main
            // window when their own is unknown.
            if (!w) w = detail::MainWindowRecord();
            if (!w) return;
            TranslateInput(e, w->id, OriginOf(w), GetTickCountMs(), in, out);
            return;
        }
        default:
            // SDL_QUIT follows the window's own close event; nothing more to say.
            return;
        }
    }

    void HandleWindow(const SDL_WindowEvent& e, detail::InputTranslator& in, detail::MessageList& out)
    {
        detail::WindowRecord* w = RecordOf(e.windowID);
        if (!w) return;
        const WindowId id = w->id;
        switch (e.event) {
        // Whatever the window showed may be gone: it is painted again.
        case SDL_WINDOWEVENT_EXPOSED: out.push_back(Msg(id, WM_PAINT, 0, 0)); break;
        case SDL_WINDOWEVENT_MOVED:
            // The record is brought up to date before the message is queued, so whoever handles it
            // finds the new place there.
            Refresh(*w);
            out.push_back(Msg(id, WM_MOVE, 0, MakeLParam(e.data1, e.data2)));
            break;
        // SDL sends this for any change of size, whether by the user or by a call, and
        // SDL_WINDOWEVENT_RESIZED only for some, so handling this one alone avoids telling the
        // same change twice.
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            Refresh(*w);
            // A minimised window gets its WM_SIZE from the minimised event below.
            if (!w->minimized)
                out.push_back(
                    Msg(id, WM_SIZE, w->maximized ? SIZE_MAXIMIZED : SIZE_RESTORED, MakeLParam(e.data1, e.data2)));
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            // Only the flag is set, so the client size and rectangle from before stay in the
            // record.
            w->minimized = true;
            out.push_back(Msg(id, WM_SIZE, SIZE_MINIMIZED, 0));
            break;
        case SDL_WINDOWEVENT_MAXIMIZED:
            Refresh(*w);
            // This event carries no size of its own, so the one just read by Refresh is sent.
            out.push_back(Msg(id, WM_SIZE, SIZE_MAXIMIZED, MakeLParam(w->clientWidth, w->clientHeight)));
            break;
        case SDL_WINDOWEVENT_RESTORED:
            Refresh(*w);
            out.push_back(Msg(id, WM_SIZE, SIZE_RESTORED, MakeLParam(w->clientWidth, w->clientHeight)));
            out.push_back(Msg(id, WM_PAINT, 0, 0));
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: out.push_back(Msg(id, WM_ACTIVATEAPP, 1, 0)); break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            // Buttons held when the focus left are not released here.
            in.ReleaseAll();
            out.push_back(Msg(id, WM_ACTIVATEAPP, 0, 0));
            break;
        // Only passes the wish on; the window stays until something calls Destroy.
        case SDL_WINDOWEVENT_CLOSE: out.push_back(Msg(id, WM_CLOSE, 0, 0)); break;
        case SDL_WINDOWEVENT_SHOWN:
            // The window manager may have added the frame by now, so this is an early chance to
            // measure it.
            UpdateBorders(*w);
            out.push_back(Msg(id, WM_PAINT, 0, 0));
            break;
        default: break;
        }
    }

    // Thickness of each side as left, top, right, bottom; all zeros mean that none has been
    // measured yet.
    Rect m_Borders{};
    // The window manager's frame became known and the window was not told yet.
    bool m_FrameLearnt = false;
    CDisplayMode m_Desktop{};
    // Keyed by SDL's shape and not by the IDC_ number, so numbers that fall back to the arrow
    // share one entry. Filled on first use and emptied in Shutdown.
    std::map<SDL_SystemCursor, SDL_Cursor*> m_Cursors;
};

// A translator apart from the live one, so tests do not disturb real key and button state. It
// lives on between calls, which lets a test build up a double click, and it is never deleted, so
// no destructor runs at exit.
detail::InputTranslator& TestInput()
{
    static detail::InputTranslator* input = new detail::InputTranslator();
    return *input;
}

} // namespace

namespace detail {
std::unique_ptr<WindowDriver> MakeSdlBackend() { return std::make_unique<SdlBackend>(); }
} // namespace detail

// Builds an SDL event by hand and sends it through the same TranslateInput as the live pump. No
// window is needed: the messages carry window 1, and with the origin at (0, 0) the wheel's desktop
// point equals the given x and y.
std::vector<WindowMessage> TranslateSdlInputForTest(const SdlInputForTest& input)
{
    SDL_Event e{};
    switch (input.kind) {
    case SdlInputForTest::Kind::ButtonDown:
    case SdlInputForTest::Kind::ButtonUp:
        e.type = input.kind == SdlInputForTest::Kind::ButtonDown ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = static_cast<Uint8>(input.sdlButton);
        e.button.x = input.x;
        e.button.y = input.y;
        break;
    case SdlInputForTest::Kind::Motion:
        e.type = SDL_MOUSEMOTION;
        e.motion.x = input.x;
        e.motion.y = input.y;
        break;
    case SdlInputForTest::Kind::Wheel:
        e.type = SDL_MOUSEWHEEL;
        // The field TranslateInput reads; the whole-notch y below it drops the fraction, so 0.5
        // becomes 0 there.
        e.wheel.preciseY = input.wheelY;
        e.wheel.y = static_cast<Sint32>(input.wheelY);
        e.wheel.direction = input.wheelFlipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
        e.wheel.mouseX = input.x;
        e.wheel.mouseY = input.y;
        break;
    case SdlInputForTest::Kind::KeyDown:
    case SdlInputForTest::Kind::KeyUp:
        e.type = input.kind == SdlInputForTest::Kind::KeyDown ? SDL_KEYDOWN : SDL_KEYUP;
        // Without a name both symbol and scan code are unknown, the key maps to 0 and no message
        // comes out.
        e.key.keysym.sym = input.keyName ? SDL_GetKeyFromName(input.keyName) : SDLK_UNKNOWN;
        e.key.keysym.scancode = input.keyName ? SDL_GetScancodeFromName(input.keyName) : SDL_SCANCODE_UNKNOWN;
        e.key.repeat = input.repeat ? 1 : 0;
        break;
    case SdlInputForTest::Kind::Text:
        e.type = SDL_TEXTINPUT;
        // Copies no more than the event's fixed buffer holds, so a longer text is cut off.
        if (input.text) SDL_strlcpy(e.text.text, input.text, sizeof(e.text.text));
        break;
    }
    detail::MessageList out;
    // A time of 0 stands for now. Given times let a test place two clicks within or beyond the
    // double-click time without waiting.
    TranslateInput(e, 1, {}, input.time ? input.time : GetTickCountMs(), TestInput(), out);
    return out;
}

// Held keys and the last press carry over from one translation to the next, so a test that needs a
// fresh start calls this first.
void ResetSdlTranslationForTest() { TestInput().Reset(); }

} // namespace vx::platform
