#pragma once
// The root of the GUI: the main window (switched at a frame boundary), its
// update and drawing, and the translation of window messages into widget input
// in the 1920x1080 design space. Pointer events reach the main window twice
// (phase 0, then phase 1 while it still accepts input), keys once. Mouse
// presses are counted for mouse capture; in full screen the pointer is kept on
// the picture; virtual keys become the engine's key codes.
#include "core/math/Rect.h"
#include "core/math/Vector.h"
#include "frame/Services.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace vx::core {

// Sees pointer input before the widgets. Nothing in the engine implements one.
class IInputListener {
public:
    using Points = std::vector<misc::IntVector>;

    virtual ~IInputListener() = default;
    virtual void OnPress(const Points& points, std::uint32_t time) = 0;
    virtual void OnMove(const Points& points, std::uint32_t time) = 0;
    virtual void OnRelease(const Points& points, std::uint32_t time) = 0;
    virtual void OnUpdate() = 0;
    virtual void Reset() = 0;

    // States 3, 4 and 5 mean finished.
    std::int32_t GetState() const { return m_State; }
    bool IsFinished() const { return m_State >= 3 && m_State <= 5; }
    std::int32_t GetSubscription() const { return m_Subscription; }

protected:
    std::int32_t m_State = 0;
    std::int32_t m_Subscription = 0;
};

using InputListenerPtr = std::shared_ptr<IInputListener>;

class CInputListenerList {
public:
    explicit CInputListenerList(FrameServices& services) : m_Services(services) {}
    // Appends a listener not yet in the list and tells the platform layer of
    // its subscription.
    void Add(const InputListenerPtr& listener);
    void Remove(const InputListenerPtr& listener);
    bool Contains(const InputListenerPtr& listener) const;
    void RemoveAll(const InputListenerPtr& listener);
    const std::vector<InputListenerPtr>& Items() const { return m_Items; }

private:
    FrameServices& m_Services;
    std::vector<InputListenerPtr> m_Items;
};

class CWindowManager {
public:
    // The services (renderer, cursor manager, platform layer) are read at each
    // use, so they may be attached later.
    explicit CWindowManager(FrameServices& services);
    CWindowManager(const CWindowManager&) = delete;
    CWindowManager& operator=(const CWindowManager&) = delete;

    // Once per active frame: listeners, the switch to a pending main window,
    // then the main window's widget tree.
    void Update();
    void Draw(graphics::CRenderer& renderer);
    // Drops the main window and the pending one (at shutdown).
    void Clear();

    void SetViewport(const misc::FloatRect& viewport, const misc::FloatVector& scale);
    const misc::FloatRect& GetViewport() const { return m_Viewport; }
    const misc::FloatVector& GetScale() const { return m_Scale; }

    // The window takes over at the next Update; an empty one cancels a pending switch.
    void SetPendingMainWindow(const MainWindowPtr& window) { m_PendingMainWindow = window; }
    const MainWindowPtr& GetPendingMainWindow() const { return m_PendingMainWindow; }
    const MainWindowPtr& GetMainWindow() const { return m_MainWindow; }

    misc::IntVector WindowToDesign(const misc::IntVector& clientPoint) const;
    misc::IntVector DesignToWindow(const misc::IntVector& point) const;

    // One window message of an active application.
    void HandleMessage(std::uint32_t window, std::uint32_t message, std::uint32_t wParam, std::int32_t lParam);

    // Senders: points are in the main window's coordinates.
    void SendMouseMove(const misc::IntVector& point, int modifiers, std::uint32_t time);
    // A move that stands for the pointer's own (a replay): the cursor manager
    // follows it as it follows a window message.
    void SendPointerMove(const misc::IntVector& point, int modifiers);
    void SendMouseDown(const misc::IntVector& point, int button, int modifiers, std::uint32_t time);
    void SendMouseUp(const misc::IntVector& point, int button, int modifiers, std::uint32_t time);
    void SendMouseDoubleClick(const misc::IntVector& point, int modifiers);
    void SendMouseWheel(const misc::IntVector& point, int notches, int modifiers);
    void SendChar(int character, int modifiers, std::uint32_t keyData);
    void SendKeyDown(int keyCode, int modifiers, std::uint32_t keyData);
    void SendKeyUp(int keyCode, int modifiers, std::uint32_t keyData);
    // The further pointer events take client points.
    void SendPointEventA(const misc::IntVector& clientPoint);
    void SendPointEventB(const misc::IntVector& clientPoint);
    void SendPointValueEventA(const misc::IntVector& clientPoint, int value);
    void SendPointValueEventB(const misc::IntVector& clientPoint, int value);
    void SendPointDeltaEventA(const misc::IntVector& clientPoint, float dx, float dy, int value);
    void SendPointDeltaEventB(const misc::IntVector& clientPoint, float dx, float dy, int value);
    void SendPointScaleEvent(const misc::IntVector& clientPoint, float scale, int value);

    // Press counting: capture at the first press, release when all are up.
    void CaptureMouse(bool press);
    void ReleaseMouseCapture();
    std::int32_t GetPressCount() const { return m_PressCount; }
    bool IsMouseCaptured() const { return m_Captured; }

    CInputListenerList& GetListeners() { return m_Listeners; }

    // The engine's key code of a virtual key (0 for keys without one).
    static int VirtualKeyToKeyCode(int virtualKey);

private:
    // The main window when it takes input (neither disabled nor removed).
    gui::CBaseWindow* AcceptingWindow() const;
    // Phase 0, then phase 1 if the same window still accepts input.
    template <typename Call>
    void SendBothPhases(Call call);
    int MouseModifiers(std::uint32_t wParam) const;
    int KeyModifiers() const;
    void HandleMouseMove(misc::IntVector p, int modifiers, std::uint32_t time);
    misc::IntVector ClampToViewport(misc::IntVector p) const;

    FrameServices& m_Services;
    MainWindowPtr m_PendingMainWindow;
    MainWindowPtr m_MainWindow;
    misc::FloatRect m_Viewport;
    misc::FloatVector m_Scale{1.0f, 1.0f};
    std::int32_t m_PressCount = 0;
    bool m_Captured = false;
    CInputListenerList m_Listeners;
};

} // namespace vx::core
