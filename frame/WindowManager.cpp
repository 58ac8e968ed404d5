/*
 * Turns window messages into input for one main window and its listeners, and drives that window's
 * update and drawing. HandleMessage decodes a message, converts its client pixels to design units
 * with the viewport and scale last given to SetViewport, and hands it to a Send method. Moves,
 * presses and releases reach the listeners first, in client pixels, and then the window in two
 * phases; keys and characters reach the window in one. Input and drawing both ask AcceptingWindow
 * first, so a disabled or removed window gets neither. A pending main window takes over only in
 * Update.
 */
#include "frame/WindowManager.h"

#include "core/diag/Assert.h"
#include "frame/InputReplay.h"
#include "frame/StandaloneApplicationWindows.h"
#include "graphics/Renderer.h"
#include "graphics/cursor/CursorManager.h"
#include "platform/WindowMessages.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vx::core {

namespace p = vx::platform;

namespace {

// Casting a double outside the int32 range is undefined in C++, so both ends are pinned before the
// cast; 3e9 becomes 2147483647.
std::int32_t TruncateDouble(double v)
{
    // Only NaN differs from itself; it would pass both range tests below and reach the cast.
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    if (v <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

// Pixels to design units, truncated toward zero. The quotient is taken in
// double: with the scale 2/3 as a float (0.6666667), 640 pixels are
// 959.99997 design units and so 959, where a float quotient rounds to 960.
std::int32_t PixelsToDesign(std::int32_t pixels, float scale)
{
    // A zero scale gives 0 here; the division would otherwise yield an infinity or NaN.
    if (scale == 0.0f) return 0;
    return TruncateDouble(static_cast<double>(pixels) / static_cast<double>(scale));
}

// Not an exact inverse of PixelsToDesign, as both truncate: at scale 2/3, 640 pixels become 959
// units, and 959 units come back as 639 pixels.
std::int32_t DesignToPixels(std::int32_t units, float scale)
{
    return TruncateDouble(static_cast<double>(units) * static_cast<double>(scale));
}

misc::IntVector LParamPoint(std::int32_t lParam) { return {p::LParamX(lParam), p::LParamY(lParam)}; }

} // namespace

// ---- Listener list ----

void CInputListenerList::Add(const InputListenerPtr& listener)
{
    VX_ASSERT(listener && "add a listener, not an empty pointer");
    // Refusing duplicates keeps a listener from being told twice of one event, and a repeated Add
    // does not subscribe again.
    if (!listener || Contains(listener)) return;
    m_Items.push_back(listener);
    if (m_Services.system) m_Services.system->SubscribeEvents(listener->GetSubscription(), false);
}

void CInputListenerList::Remove(const InputListenerPtr& listener)
{
    // Takes out the first match only and leaves the order of the rest; an unknown listener is no
    // error.
    auto it = std::find(m_Items.begin(), m_Items.end(), listener);
    if (it != m_Items.end()) m_Items.erase(it);
}

bool CInputListenerList::Contains(const InputListenerPtr& listener) const
{
    return std::find(m_Items.begin(), m_Items.end(), listener) != m_Items.end();
}

void CInputListenerList::RemoveAll(const InputListenerPtr& listener)
{
    m_Items.erase(std::remove(m_Items.begin(), m_Items.end(), listener), m_Items.end());
}

// ---- Window manager ----

CWindowManager::CWindowManager(FrameServices& services) : m_Services(services), m_Listeners(services) {}

// Order matters: listeners first, then the exchange of main windows, then the widget tree, so a
// newly shown window gets its first update in the same pass.
void CWindowManager::Update()
{
    // A listener may change the list while it is told.
    const std::vector<InputListenerPtr> listeners = m_Listeners.Items();
    // The copy also means that a listener taken off the list during this pass may still get its
    // call.
    for (const InputListenerPtr& l : listeners)
        if (!l->IsFinished()) l->OnUpdate();

    if (m_PendingMainWindow) {
        // The old window is told while it is still the main window; the new one is told only once
        // it has taken its place.
        if (m_MainWindow) m_MainWindow->OnHide();
        m_MainWindow = std::move(m_PendingMainWindow);
        // Emptied before OnShow runs, so a window queued from inside OnShow is kept for the next
        // Update.
        m_PendingMainWindow.reset();
        if (m_MainWindow) m_MainWindow->OnShow();
    }
    if (m_MainWindow) {
        const std::uint32_t flags = m_MainWindow->GetFlags();
        // A removed window is let go here without OnHide. A disabled one stays the main window but
        // is not updated.
        if (flags & gui::CBaseWidget::kRemoved) {
            m_MainWindow.reset();
        } else if (!(flags & gui::CBaseWidget::kDisabled)) {
            // The tree may replace the main window while it updates.
            const MainWindowPtr keep = m_MainWindow;
            keep->UpdateTree();
        }
    }
}

void CWindowManager::Draw(graphics::CRenderer& renderer)
{
    // A hidden main window is still drawn; its widgets decide what shows.
    if (gui::CBaseWindow* w = AcceptingWindow()) {
        // Holds a share in the window, since w is a bare pointer and rendering could lead to the
        // main window being replaced.
        const MainWindowPtr keep = m_MainWindow;
        w->Render(renderer);
    }
}

// Drops both windows at once; neither OnHide nor OnShow is called.
void CWindowManager::Clear()
{
    m_MainWindow.reset();
    m_PendingMainWindow.reset();
}

// The viewport is in client pixels and the scale in pixels per design unit; every conversion
// between the two spaces below depends on this pair.
void CWindowManager::SetViewport(const misc::FloatRect& viewport, const misc::FloatVector& scale)
{
    m_Viewport = viewport;
    m_Scale = scale;
}

// Subtracts the picture's origin, divides by the scale, then enters the main window's own space.
// With the origin at 100 and scale 2, client x 300 gives 100 before ParentToLocal. Without a main
// window the point comes back unchanged.
misc::IntVector CWindowManager::WindowToDesign(const misc::IntVector& clientPoint) const
{
    if (!m_MainWindow) return clientPoint;
    misc::IntVector q =
        clientPoint - misc::IntVector(misc::TruncateToInt(m_Viewport.X), misc::TruncateToInt(m_Viewport.Y));
    q.X = PixelsToDesign(q.X, m_Scale.X);
    q.Y = PixelsToDesign(q.Y, m_Scale.Y);
    return m_MainWindow->ParentToLocal(q);
}

// The steps of WindowToDesign in reverse order: out of the window's space, times the scale, plus
// the origin (100 * 2 + 100 = 300).
misc::IntVector CWindowManager::DesignToWindow(const misc::IntVector& point) const
{
    if (!m_MainWindow) return point;
    misc::IntVector q = m_MainWindow->LocalToParent(point);
    q.X = DesignToPixels(q.X, m_Scale.X);
    q.Y = DesignToPixels(q.Y, m_Scale.Y);
    return q + misc::IntVector(misc::TruncateToInt(m_Viewport.X), misc::TruncateToInt(m_Viewport.Y));
}

// The result is a bare pointer that owns nothing; a caller that runs widget code through it must
// hold a copy of m_MainWindow meanwhile.
gui::CBaseWindow* CWindowManager::AcceptingWindow() const
{
    if (!m_MainWindow) return nullptr;
    const std::uint32_t flags = m_MainWindow->GetFlags();
    if (flags & (gui::CBaseWidget::kDisabled | gui::CBaseWidget::kRemoved)) return nullptr;
    return m_MainWindow.get();
}

template <typename Call>
void CWindowManager::SendBothPhases(Call call)
{
    gui::CBaseWindow* w = AcceptingWindow();
    if (!w) return;
    const MainWindowPtr keep = m_MainWindow; // alive through both calls
    call(*w, false);
    // Phase 0 may have disabled, removed or replaced the window.
    if (AcceptingWindow() == w) call(*w, true);
}

// Bits: 1 Shift, 2 Control, 4 Alt; Shift with Alt gives 5. A mouse message carries no Alt flag in
// wParam, so that key's state is asked of the system.
int CWindowManager::MouseModifiers(std::uint32_t wParam) const
{
    int m = 0;
    if (wParam & p::MK_SHIFT) m |= 1;
    if (wParam & p::MK_CONTROL) m |= 2;
    if (m_Services.system && m_Services.system->IsKeyDown(p::VK_MENU)) m |= 4;
    return m;
}

// Same bits as MouseModifiers, but key messages carry no modifier flags in wParam, so all three
// are asked of the system.
int CWindowManager::KeyModifiers() const
{
    CSystemIntegration* s = m_Services.system;
    if (!s) return 0;
    int m = 0;
    if (s->IsKeyDown(p::VK_SHIFT)) m |= 1;
    if (s->IsKeyDown(p::VK_CONTROL)) m |= 2;
    if (s->IsKeyDown(p::VK_MENU)) m |= 4;
    return m;
}

// The right and bottom edges belong to the range: with X 100 and width 800, 950 becomes 900 and
// 900 stays. HandleMouseMove's outside test draws the same line.
misc::IntVector CWindowManager::ClampToViewport(misc::IntVector pt) const
{
    const float x = misc::ClampFloat(static_cast<float>(pt.X), m_Viewport.X, m_Viewport.X + m_Viewport.Width);
    const float y = misc::ClampFloat(static_cast<float>(pt.Y), m_Viewport.Y, m_Viewport.Y + m_Viewport.Height);
    return {misc::TruncateToInt(x), misc::TruncateToInt(y)};
}

void CWindowManager::HandleMessage(std::uint32_t window, std::uint32_t message, std::uint32_t wParam,
                                   std::int32_t lParam)
{
    // A replay owns the input while it plays.
    if (CInputPlayer::Instance().IsPlaying()) return;
    const std::uint32_t time = m_Services.system ? m_Services.system->GetLastMessageTime() : 0;
    // Only the mouse cases use this; for keys and characters lParam holds key data, not a point.
    const misc::IntVector client = LParamPoint(lParam);

    switch (message) {
    case p::WM_MOUSEMOVE: HandleMouseMove(client, MouseModifiers(wParam), time); break;
    case p::WM_LBUTTONDOWN:
        CaptureMouse(true);
        SendMouseDown(WindowToDesign(client), 0, MouseModifiers(wParam), time);
        break;
    case p::WM_LBUTTONUP:
        CaptureMouse(false);
        SendMouseUp(WindowToDesign(client), 0, MouseModifiers(wParam), time);
        break;
    case p::WM_LBUTTONDBLCLK:
        // A double click arrives in place of the second press message, so it must count as a press
        // to balance the release that follows.
        CaptureMouse(true);
        SendMouseDoubleClick(WindowToDesign(client), MouseModifiers(wParam));
        break;
    case p::WM_RBUTTONDOWN:
        CaptureMouse(true);
        SendMouseDown(WindowToDesign(client), 1, MouseModifiers(wParam), time);
        break;
    case p::WM_RBUTTONUP:
        CaptureMouse(false);
        SendMouseUp(WindowToDesign(client), 1, MouseModifiers(wParam), time);
        break;
    case p::WM_RBUTTONDBLCLK:
        // The right button has no double click: a second press.
        CaptureMouse(true);
        SendMouseDown(WindowToDesign(client), 1, MouseModifiers(wParam), 0);
        break;
    case p::WM_MBUTTONDOWN:
        CaptureMouse(true);
        SendMouseDown(WindowToDesign(client), 2, MouseModifiers(wParam), 0);
        break;
    case p::WM_MBUTTONUP:
        CaptureMouse(false);
        SendMouseUp(WindowToDesign(client), 2, MouseModifiers(wParam), 0);
        break;
    case p::WM_MOUSEWHEEL: {
        // The wheel's point is on the screen.
        misc::IntVector pt = client;
        if (m_Services.system) m_Services.system->ScreenToClient(pt);
        // The high word is a signed distance, so it goes through int16: 0xFF88 is -120, one notch
        // back. The integer division drops part notches; 60 gives 0, and the event is still sent.
        const int delta = static_cast<std::int16_t>(p::HiWord(wParam));
        SendMouseWheel(WindowToDesign(pt), delta / p::WHEEL_DELTA, MouseModifiers(p::LoWord(wParam)));
        break;
    }
    case p::WM_KEYDOWN:
    case p::WM_SYSKEYDOWN:
        // A key without a code of its own is sent on as 0. The SYSKEY messages, which come while
        // Alt is held, take the same path.
        SendKeyDown(VirtualKeyToKeyCode(static_cast<int>(wParam)), KeyModifiers(), static_cast<std::uint32_t>(lParam));
        break;
    case p::WM_KEYUP:
    case p::WM_SYSKEYUP:
        SendKeyUp(VirtualKeyToKeyCode(static_cast<int>(wParam)), KeyModifiers(), static_cast<std::uint32_t>(lParam));
        break;
    case p::WM_CHAR: SendChar(p::LoWord(wParam), KeyModifiers(), static_cast<std::uint32_t>(lParam)); break;
    default: break; // WM_DEADCHAR, WM_MBUTTONDBLCLK and the rest
    }
}

// The press and release cases pass their points unclamped; only moves are pulled to the picture's
// edge here.
void CWindowManager::HandleMouseMove(misc::IntVector pt, int modifiers, std::uint32_t time)
{
    const bool outside = pt.X < m_Viewport.X || pt.X > m_Viewport.X + m_Viewport.Width || pt.Y < m_Viewport.Y ||
                         pt.Y > m_Viewport.Y + m_Viewport.Height;
    const misc::IntVector clamped = ClampToViewport(pt);
    if (outside && m_Services.renderer && m_Services.renderer->IsFullscreen()) {
        // Back onto the picture; that move comes as a message of its own.
        if (CSystemIntegration* s = m_Services.system) {
            misc::IntVector screen = clamped;
            s->ClientToScreen(screen);
            s->SetCursorPosition(screen);
        }
        // Nobody is told of this move, neither cursor manager, listeners nor widgets.
        return;
    }
    // In a window a point on the bars counts as the nearest picture edge.
    if (m_Services.cursors) {
        const misc::IntVector origin(misc::TruncateToInt(m_Viewport.X), misc::TruncateToInt(m_Viewport.Y));
        const misc::IntVector d = clamped - origin;
        // The cursor manager gets design units from the picture's origin, without the main
        // window's ParentToLocal that the widgets' point goes through.
        m_Services.cursors->OnMouseMove({PixelsToDesign(d.X, m_Scale.X), PixelsToDesign(d.Y, m_Scale.Y)});
    }
    SendMouseMove(WindowToDesign(clamped), modifiers, time);
    // Runs after the listeners and widgets have handled the move, so it sees whatever they
    // changed.
    if (m_Services.cursors) m_Services.cursors->Update();
}

// Takes a point already in design units, so nothing is clamped or converted for the widgets;
// listeners get time 0.
void CWindowManager::SendPointerMove(const misc::IntVector& point, int modifiers)
{
    if (m_Services.cursors) m_Services.cursors->OnMouseMove(point);
    SendMouseMove(point, modifiers, 0);
    if (m_Services.cursors) m_Services.cursors->Update();
}

void CWindowManager::SendMouseMove(const misc::IntVector& point, int modifiers, std::uint32_t time)
{
    // Without an accepting window the listeners hear nothing either. SendBothPhases checks again,
    // because a listener may have closed or disabled the window.
    if (!AcceptingWindow()) return;
    const std::vector<InputListenerPtr> listeners = m_Listeners.Items();
    for (const InputListenerPtr& l : listeners)
        if (!l->IsFinished()) l->OnMove({DesignToWindow(point)}, time);
    SendBothPhases([&](gui::CBaseWindow& w, bool phase) { w.OnMouseMove(point, modifiers, phase); });
}

// Listeners hear presses of every button but are not told which one; only the widgets receive the
// button number (0 left, 1 right, 2 middle).
void CWindowManager::SendMouseDown(const misc::IntVector& point, int button, int modifiers, std::uint32_t time)
{
    if (!AcceptingWindow()) return;
    const std::vector<InputListenerPtr> listeners = m_Listeners.Items();
    for (const InputListenerPtr& l : listeners) {
        // A press revives a finished listener.
        if (l->IsFinished()) l->Reset();
        // Asked again because a listener may still report itself finished after Reset; it is then
        // skipped.
        if (!l->IsFinished()) l->OnPress({DesignToWindow(point)}, time);
    }
    SendBothPhases([&](gui::CBaseWindow& w, bool phase) { w.OnMouseDown(point, button, modifiers, phase); });
}

void CWindowManager::SendMouseUp(const misc::IntVector& point, int button, int modifiers, std::uint32_t time)
{
    if (!AcceptingWindow()) return;
    const std::vector<InputListenerPtr> listeners = m_Listeners.Items();
    // Unlike a press, a release does not revive a finished listener.
    for (const InputListenerPtr& l : listeners)
        if (!l->IsFinished()) l->OnRelease({DesignToWindow(point)}, time);
    SendBothPhases([&](gui::CBaseWindow& w, bool phase) { w.OnMouseUp(point, button, modifiers, phase); });
}

// Goes to the widgets only. Listeners get no press for it, though the release that follows does
// reach them.
void CWindowManager::SendMouseDoubleClick(const misc::IntVector& point, int modifiers)
{
    SendBothPhases([&](gui::CBaseWindow& w, bool phase) { w.OnMouseDoubleClick(point, modifiers, phase); });
}

void CWindowManager::SendMouseWheel(const misc::IntVector& point, int notches, int modifiers)
{
    SendBothPhases([&](gui::CBaseWindow& w, bool phase) { w.OnMouseWheel(point, notches, modifiers, phase); });
}

// One call with the phase flag false, as for keys; there is no second phase. The character is cut
// to a single UTF-16 unit.
void CWindowManager::SendChar(int character, int modifiers, std::uint32_t keyData)
{
    if (gui::CBaseWindow* w = AcceptingWindow()) {
        const MainWindowPtr keep = m_MainWindow;
        w->OnChar(static_cast<char16_t>(character), modifiers, keyData, false);
    }
}

void CWindowManager::SendKeyDown(int keyCode, int modifiers, std::uint32_t keyData)
{
    if (gui::CBaseWindow* w = AcceptingWindow()) {
        const MainWindowPtr keep = m_MainWindow;
        w->OnKeyDown(keyCode, modifiers, keyData, false);
    }
}

void CWindowManager::SendKeyUp(int keyCode, int modifiers, std::uint32_t keyData)
{
    if (gui::CBaseWindow* w = AcceptingWindow()) {
        const MainWindowPtr keep = m_MainWindow;
        w->OnKeyUp(keyCode, modifiers, keyData, false);
    }
}

// This and the point events below take client pixels and go to the widgets alone. The point is
// converted once, before the phases, so both get the same one even if the first moves the window.
void CWindowManager::SendPointEventA(const misc::IntVector& clientPoint)
{
    const misc::IntVector pt = WindowToDesign(clientPoint);
    SendBothPhases([&](gui::CBaseWindow& w, bool phase) { w.OnPointEventA(pt, phase); });
}

void CWindowManager::SendPointEventB(const misc::IntVector& clientPoint)
{
    const misc::IntVector pt = WindowToDesign(clientPoint);
    SendBothPhases([&](gui::CBaseWindow& w, bool phase) { w.OnPointEventB(pt, phase); });
}

void CWindowManager::SendPointValueEventA(const misc::IntVector& clientPoint, int value)
{
    const misc::IntVector pt = WindowToDesign(clientPoint);
    SendBothPhases([&](gui::CBaseWindow& w, bool phase) { w.OnPointValueEventA(pt, value, phase); });
}

void CWindowManager::SendPointValueEventB(const misc::IntVector& clientPoint, int value)
{
    const misc::IntVector pt = WindowToDesign(clientPoint);
    SendBothPhases([&](gui::CBaseWindow& w, bool phase) { w.OnPointValueEventB(pt, value, phase); });
}

// Only the point is converted; dx, dy and value reach the widgets as given.
void CWindowManager::SendPointDeltaEventA(const misc::IntVector& clientPoint, float dx, float dy, int value)
{
    const misc::IntVector pt = WindowToDesign(clientPoint);
    SendBothPhases([&](gui::CBaseWindow& w, bool phase) { w.OnPointDeltaEventA(pt, dx, dy, value, phase); });
}

void CWindowManager::SendPointDeltaEventB(const misc::IntVector& clientPoint, float dx, float dy, int value)
{
    const misc::IntVector pt = WindowToDesign(clientPoint);
    SendBothPhases([&](gui::CBaseWindow& w, bool phase) { w.OnPointDeltaEventB(pt, dx, dy, value, phase); });
}

void CWindowManager::SendPointScaleEvent(const misc::IntVector& clientPoint, float scale, int value)
{
    const misc::IntVector pt = WindowToDesign(clientPoint);
    SendBothPhases([&](gui::CBaseWindow& w, bool phase) { w.OnPointScaleEvent(pt, scale, value, phase); });
}

// Counts held buttons so that capture lasts until the last is let go. Left down, right down, left
// up, right up counts 1, 2, 1, 0: capture is asked for at each 1, which repeats the request
// harmlessly, and ends at 0.
void CWindowManager::CaptureMouse(bool press)
{
    m_PressCount += press ? 1 : -1;
    if (m_PressCount == 1) {
        m_Captured = true;
        if (m_Services.system) m_Services.system->SetMouseCapture(true);
    } else if (m_PressCount == 0) {
        ReleaseMouseCapture();
    }
}

// Forgets all held buttons, however many there are, so the next press starts again from 1.
void CWindowManager::ReleaseMouseCapture()
{
    m_PressCount = 0;
    m_Captured = false;
    if (m_Services.system) m_Services.system->SetMouseCapture(false);
}

int CWindowManager::VirtualKeyToKeyCode(int vk)
{
    // Virtual keys for digits and capital letters equal their ASCII codes, so they pass unchanged;
    // the codes from 10000 up cannot collide with them.
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')) return vk;
    switch (vk) {
    case p::VK_LEFT: return 10000;
    case p::VK_RIGHT: return 10001;
    case p::VK_UP: return 10002;
    case p::VK_DOWN: return 10003;
    case p::VK_HOME: return 10004;
    case p::VK_END: return 10005;
    case p::VK_PRIOR: return 10006;
    case p::VK_NEXT: return 10007;
    case p::VK_INSERT: return 10008;
    case p::VK_DELETE: return 10009;
    case p::VK_SPACE: return 10010;
    case p::VK_BACK: return 10011;
    case p::VK_RETURN: return 10012;
    case p::VK_TAB: return 10013;
    case p::VK_ESCAPE: return 10014;
    case p::VK_OEM_2: return 10027;
    case p::VK_OEM_MINUS: return 10029;
    case p::VK_OEM_PLUS: return 10030;
    default: break;
    }
    // The function keys are consecutive and fill 10015 (F1) to 10026 (F12), between Escape's 10014
    // and the 10027 above; F5 gives 10019.
    if (vk >= p::VK_F1 && vk <= p::VK_F12) return 10015 + (vk - p::VK_F1);
    return 0;
}

} // namespace vx::core
