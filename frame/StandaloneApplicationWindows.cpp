#include "frame/StandaloneApplicationWindows.h"

#include "core/log/Log.h"
#include "core/text/Utf.h"
#include "frame/Application.h"
#include "graphics/Renderer.h"
#include "platform/Locale.h"
#include "platform/Signals.h"
#include "platform/SystemInfo.h"
#include "platform/Window.h"

namespace vx::core {

namespace p = vx::platform;

namespace {
CStandaloneApplicationWindows* g_Platform = nullptr;

p::WindowMessage ToMessage(const WindowEvent& ev)
{
    p::WindowMessage m;
    m.window = ev.window;
    m.message = ev.message;
    m.wParam = ev.wParam;
    m.lParam = ev.lParam;
    return m;
}

// The outer rectangle of a window of the style with that client size,
// centred in the work area (each half truncated toward zero).
p::Rect CentredWindowRect(std::uint32_t style, int width, int height)
{
    p::Rect rect{0, 0, width, height};
    p::AdjustWindowRect(rect, style);
    p::Rect work;
    p::GetWorkArea(work);
    const int x = (work.right - work.left) / 2 + work.left - rect.Width() / 2;
    const int y = (work.bottom - work.top) / 2 + work.top - rect.Height() / 2;
    return {x, y, x + rect.Width(), y + rect.Height()};
}
} // namespace

CStandaloneApplicationWindows::CStandaloneApplicationWindows(bool resizable) : m_Resizable(resizable)
{
    g_Platform = this;
    p::InitWindowing();
    p::CDisplayMode desktop;
    if (p::GetDesktopMode(desktop)) {
        m_DesktopWidth = desktop.Width;
        m_DesktopHeight = desktop.Height;
    }
}

CStandaloneApplicationWindows::~CStandaloneApplicationWindows()
{
    Shutdown();
    m_InstanceLock.Release();
    // An application that outlives its platform layer must not reach it.
    if (CApplication* app = CApplication::Instance())
        if (app->GetSystemIntegration() == this) app->SetSystemIntegration(nullptr);
    if (g_Platform == this) g_Platform = nullptr;
}

CStandaloneApplicationWindows* CStandaloneApplicationWindows::Instance() { return g_Platform; }

bool CStandaloneApplicationWindows::Init()
{
    // SIGTERM and SIGINT end the program through WM_ENDSESSION.
    p::InstallTerminationHandler();
    if (!p::InitWindowing()) return false;
    m_ClassRegistered = p::RegisterWindowClass(kMainWindowClass);
    return m_ClassRegistered;
}

void CStandaloneApplicationWindows::Shutdown()
{
    // The guard, the class and the signal handlers go with the run, window or not.
    m_InstanceLock.Release();
    p::RemoveTerminationHandler();
    if (m_ClassRegistered) p::UnregisterWindowClass(kMainWindowClass);
    m_ClassRegistered = false;
    if (!m_Window) return;
    p::DestroyWindow(m_Window);
    m_Window = 0;
}

bool CStandaloneApplicationWindows::CheckSingleInstance()
{
    CApplication* app = CApplication::Instance();
    const std::u16string product = app ? app->GetProduct() : std::u16string();
    if (product.empty()) return true; // no guard
    m_NotifyMessage = p::RegisterWindowMessage(u"Notify" + product);
    // A second copy knocks on the first one's socket (the broadcast of the
    // notify message) and gives up.
    return m_InstanceLock.Acquire(Utf16ToUtf8(product + u"MutexVX"));
}

bool CStandaloneApplicationWindows::SetScreenMode(bool fullscreen, bool is32Bit, int width, int height)
{
    const std::uint32_t style = fullscreen ? kFullscreenStyle : WindowedStyle();
    const p::Rect rect = fullscreen ? p::Rect{0, 0, width, height} : CentredWindowRect(style, width, height);
    const int x = rect.left, y = rect.top;
    const int windowWidth = rect.Width();
    const int windowHeight = rect.Height();
    // A window the player may resize has no maximum; one that may not cannot
    // be enlarged by maximising.
    const int maxWidth = m_Resizable ? 0 : windowWidth, maxHeight = m_Resizable ? 0 : windowHeight;

    if (m_Window) {
        if (!p::SetWindowStyle(m_Window, style)) return false;
        CApplication* app = CApplication::Instance();
        graphics::CRenderer* renderer = app ? &app->GetRenderer() : nullptr;
        // Only leaving full screen moves the window (to the centre), and a
        // frame that became known since it was centred; a windowed size
        // change keeps its top-left corner.
        const bool leavingFullscreen = renderer && renderer->IsFullscreen() && !fullscreen;
        const bool newFrame = !fullscreen && WindowFrame() != m_CentredFrame;
        if (fullscreen) {
            if (!p::SetWindowFullscreen(m_Window, true, width, height)) return false;
            if (!p::SetWindowPos(m_Window, p::HWND_TOPMOST, 0, 0, 0, 0, p::SWP_NOMOVE | p::SWP_NOSIZE)) return false;
        } else {
            if (p::IsWindowFullscreen(m_Window) && !p::SetWindowFullscreen(m_Window, false, 0, 0)) return false;
            const std::uint32_t flags = leavingFullscreen || newFrame ? 0u : p::SWP_NOMOVE;
            if (!(flags & p::SWP_NOMOVE)) m_CentredFrame = WindowFrame();
            p::SetWindowMaximumSize(m_Window, 0, 0);
            if (!p::SetWindowPos(m_Window, p::HWND_NOTOPMOST, x, y, windowWidth, windowHeight, flags)) return false;
            p::SetWindowMaximumSize(m_Window, maxWidth, maxHeight);
        }
        return true;
    }

    const p::WindowId window = p::CreateWindow(kMainWindowClass, style, x, y, windowWidth, windowHeight);
    if (!window) return false;
    if (!fullscreen) m_CentredFrame = WindowFrame();
    if (fullscreen) {
        p::SetWindowFullscreen(window, true, width, height);
        p::SetWindowPos(window, p::HWND_TOPMOST, 0, 0, 0, 0, p::SWP_NOACTIVATE | p::SWP_NOMOVE | p::SWP_NOSIZE);
    } else {
        p::SetWindowMaximumSize(window, maxWidth, maxHeight);
    }
    if (CApplication* app = CApplication::Instance()) p::SetWindowTitle(window, app->GetWindowTitle());
    p::ShowWindow(window, p::SW_SHOW);
    m_Window = window;
    return true;
}

p::Rect CStandaloneApplicationWindows::WindowFrame() const
{
    p::Rect frame;
    p::AdjustWindowRect(frame, WindowedStyle());
    return frame;
}

bool CStandaloneApplicationWindows::GetDesktopSize(int& width, int& height)
{
    width = m_DesktopWidth;
    height = m_DesktopHeight;
    return true;
}

WindowEvent& CStandaloneApplicationWindows::GetCurrentEvent()
{
    if (m_EventDepth <= 0) return m_Events[0];
    if (m_EventDepth > kMaxNesting) return m_OverflowEvent;
    return m_Events[static_cast<std::size_t>(m_EventDepth - 1)];
}

void CStandaloneApplicationWindows::DefaultProcessEvent()
{
    WindowEvent& ev = GetCurrentEvent();
    ev.result = p::DefaultWindowProc(ToMessage(ev));
}

void CStandaloneApplicationWindows::GetClientRect(misc::IntRect& out)
{
    p::Rect r;
    if (!m_Window || !p::GetClientRect(m_Window, r)) {
        out = {};
        return;
    }
    out = misc::IntRect(0, 0, r.right, r.bottom);
}

void CStandaloneApplicationWindows::ClientToWindowSize(misc::IntRect& inOut)
{
    p::Rect r{0, 0, inOut.Width, inOut.Height};
    p::AdjustWindowRect(r, WindowedStyle());
    inOut.Width = r.Width();
    inOut.Height = r.Height();
}

void CStandaloneApplicationWindows::GetWorkArea(misc::IntRect& out)
{
    p::Rect r;
    if (!p::GetWorkArea(r)) {
        out = {};
        return;
    }
    out = misc::IntRect(0, 0, r.Width(), r.Height());
}

void CStandaloneApplicationWindows::ScreenToClient(misc::IntVector& inOut)
{
    p::Point pt{inOut.X, inOut.Y};
    if (p::ScreenToClient(m_Window, pt)) inOut = {pt.x, pt.y};
}

void CStandaloneApplicationWindows::ClientToScreen(misc::IntVector& inOut)
{
    p::Point pt{inOut.X, inOut.Y};
    if (p::ClientToScreen(m_Window, pt)) inOut = {pt.x, pt.y};
}

void CStandaloneApplicationWindows::SetCursorPosition(const misc::IntVector& screenPoint)
{
    p::SetCursorPos({screenPoint.X, screenPoint.Y});
}

void CStandaloneApplicationWindows::GetCursorPosition(misc::IntVector& screenPoint)
{
    p::Point pt;
    p::GetCursorPos(pt);
    screenPoint = {pt.x, pt.y};
}

void CStandaloneApplicationWindows::SetCursor(const CCursorDescription& cursor, bool showNow)
{
    m_Cursor = cursor;
    if (showNow) ShowCursor(true);
}

void CStandaloneApplicationWindows::ShowCursor(bool show)
{
    // Named system cursors are the Win32 resource names; the ids cover them.
    p::SetSystemCursor(m_Cursor.Id, show);
    m_CursorShown = show;
}

bool CStandaloneApplicationWindows::IsKeyDown(int virtualKey) const { return p::IsKeyDown(virtualKey); }

void CStandaloneApplicationWindows::SetMouseCapture(bool capture)
{
    if (capture)
        p::SetCapture(m_Window);
    else
        p::ReleaseCapture();
}

void CStandaloneApplicationWindows::ClipCursor(const misc::IntRect* screenRect)
{
    if (!screenRect) {
        p::ClipCursor(nullptr);
        return;
    }
    const p::Rect r{screenRect->X, screenRect->Y, screenRect->X + screenRect->Width,
                    screenRect->Y + screenRect->Height};
    p::ClipCursor(&r);
}

void CStandaloneApplicationWindows::PostEvent(std::uint32_t message, std::uint32_t wParam, std::int32_t lParam)
{
    p::PostWindowMessage(m_Window, message, wParam, lParam);
}

void CStandaloneApplicationWindows::MessageLoop()
{
    CApplication* app = CApplication::Instance();
    while (!m_ExitNestedLoop) {
        PollInstanceWakeUp();
        p::WindowMessage msg;
        while (!m_QuitRequested && p::PeekWindowMessage(msg)) {
            m_LastMessageTime = msg.time;
            WindowProc(msg);
        }
        if (m_QuitRequested) break;
        if (!app) app = CApplication::Instance();
        if (app) {
            app->FrameUpdate();
            app->FrameRender();
        }
    }
    m_ExitNestedLoop = false;
}

void CStandaloneApplicationWindows::PollInstanceWakeUp()
{
    // A second copy of the program knocked: the notify message.
    if (m_InstanceLock.TakeWakeUp() && m_NotifyMessage) p::PostWindowMessage(m_Window, m_NotifyMessage, 0, 0);
}

void CStandaloneApplicationWindows::BringToFront()
{
    if (p::IsWindowMinimized(m_Window)) p::ShowWindow(m_Window, p::SW_RESTORE);
    p::SetForegroundWindow(m_Window);
    CLog::Instance().Write("app", CLog::Info, "another instance started: window brought to the front");
}

void CStandaloneApplicationWindows::HandleMainWindowMessage(WindowEvent& ev)
{
    CApplication* app = CApplication::Instance();
    graphics::CRenderer* renderer = app ? &app->GetRenderer() : nullptr;
    switch (ev.message) {
    case p::WM_SYSCOMMAND:
        // Alt and F10 do not open a window menu.
        if ((ev.wParam & 0xFFF0u) == p::SC_KEYMENU) {
            ev.result = 0;
            return;
        }
        break;
    case p::WM_DISPLAYCHANGE: {
        const int width = p::LoWord(static_cast<std::uint32_t>(ev.lParam));
        const int height = p::HiWord(static_cast<std::uint32_t>(ev.lParam));
        const bool is32 = ev.wParam == 32;
        ev.result = 1;
        if (renderer && width == renderer->GetWidth() && height == renderer->GetHeight() && is32 == renderer->Is32Bit())
            return;
        p::CDisplayMode desktop;
        if (p::GetDesktopMode(desktop)) {
            m_DesktopWidth = desktop.Width;
            m_DesktopHeight = desktop.Height;
        }
        if (renderer) renderer->RequestModeReapply(is32);
        return;
    }
    case p::WM_PAINT:
        if (app) app->Repaint();
        ev.result = 0;
        return;
    case p::WM_ERASEBKGND: ev.result = 1; return;
    case p::WM_SETTINGCHANGE:
    case p::WM_DWMNCRENDERINGCHANGED:
        if (renderer && !renderer->IsFullscreen()) {
            renderer->RequestModeReapply(renderer->Is32Bit());
            ev.result = 1;
            return;
        }
        break;
    case p::WM_GETMINMAXINFO:
        // The platform pins the maximum size of a window that may not be
        // resized to the window's own (SetScreenMode).
        ev.result = 1;
        return;
    default: break;
    }
    if (m_NotifyMessage && ev.message == m_NotifyMessage) BringToFront();
    if (app)
        app->OnWindowEvent();
    else
        DefaultProcessEvent();
    return;
}

std::int32_t CStandaloneApplicationWindows::WindowProc(const p::WindowMessage& msg)
{
    if (m_EventDepth >= kMaxNesting) {
        // Deeper than the record stack: the system's handling only.
        ++m_EventDepth;
        m_OverflowEvent = {msg.window, msg.message, msg.wParam, msg.lParam, 0, true};
        const std::int32_t result = p::DefaultWindowProc(msg);
        --m_EventDepth;
        return result;
    }
    WindowEvent& ev = m_Events[static_cast<std::size_t>(m_EventDepth++)];
    ev = {msg.window, msg.message, msg.wParam, msg.lParam, 0, true};
    if (m_Window && msg.window == m_Window) {
        HandleMainWindowMessage(ev);
    } else if (msg.message == p::WM_ENDSESSION && !m_Window && !p::IsWindow(msg.window)) {
        // A termination request before there is a window still ends the run.
        if (CApplication* app = CApplication::Instance())
            app->RequestQuit();
        else
            RequestQuit();
    } else {
        DefaultProcessEvent();
    }
    ev.inDispatch = false;
    const std::int32_t result = ev.result;
    --m_EventDepth;
    return result;
}

// ---- Free functions ----

bool GetClipboardText(std::u16string& text) { return p::GetClipboardText(text); }
bool SetClipboardText(const std::u16string& text) { return p::SetClipboardText(text); }
bool GetCurrentUserPreferredLanguage(char* buffer) { return p::GetCurrentUserPreferredLanguage(buffer); }

void GetOSVersion(int& major, int& minor) { p::GetSystemVersion(major, minor); }

bool IsOSVersionAtLeast(int major, int minor)
{
    int m = 0, n = 0;
    p::GetSystemVersion(m, n);
    return m > major || (m == major && n >= minor);
}

} // namespace vx::core
