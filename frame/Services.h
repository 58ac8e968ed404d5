#pragma once
// The engine services the application frame drives. The renderer, the time
// system, the frame timer, the texture and cursor managers are used as their
// own classes. Three services are not built yet, and the frame reaches them
// through the small interfaces below until they are: the audio manager, the
// Flash host and the widget factory; the main window is IMainWindow until the
// GUI's windows take its place. Stand-ins of StandIns.h fill them in.
#include "core/math/Vector.h"

#include <cstdint>
#include <memory>

namespace vx::graphics {
class CCursorManager;
class CRenderer;
} // namespace vx::graphics

namespace vx::core {

class CStandaloneApplicationWindows;

class IAudioManager {
public:
    virtual ~IAudioManager() = default;
    virtual void Update() = 0;
    virtual void PauseAll(bool pause) = 0;
    virtual void SetLoadOnDemand(bool onDemand) = 0;
};

class IFlashHost {
public:
    virtual ~IFlashHost() = default;
    virtual void PauseAll(bool pause) = 0;
};

class IWidgetFactory {
public:
    virtual ~IWidgetFactory() = default;
    virtual void RegisterStandardWidgets() = 0;
};

class IMainWindow;
using MainWindowPtr = std::shared_ptr<IMainWindow>;

// The main window as the window manager drives it: a widget tree that updates,
// draws itself and takes input in two phases (0: the topmost widget under the
// point, 1: every widget that subscribed). Points are in the window's own
// coordinates. The input operations do nothing unless overridden.
class IMainWindow {
public:
    enum Flags : std::uint32_t { Hidden = 0x01, Disabled = 0x02, Removed = 0x08 };

    virtual ~IMainWindow() = default;

    virtual std::uint32_t GetFlags() const = 0;
    virtual bool OnShow() { return true; }
    virtual bool OnHide() { return true; }
    virtual void UpdateTree() {}
    virtual void Render(graphics::CRenderer& renderer) {}
    // Between the parent's (design) coordinates and the window's own.
    virtual misc::IntVector ParentToLocal(const misc::IntVector& p) const { return p; }
    virtual misc::IntVector LocalToParent(const misc::IntVector& p) const { return p; }
    // The window shown modally over this one, if any.
    virtual MainWindowPtr GetModalWindow() const { return {}; }

    virtual void OnMouseMove(const misc::IntVector& p, int modifiers, int phase) {}
    virtual void OnMouseDown(const misc::IntVector& p, int button, int modifiers, int phase) {}
    virtual void OnMouseUp(const misc::IntVector& p, int button, int modifiers, int phase) {}
    virtual void OnMouseDoubleClick(const misc::IntVector& p, int modifiers, int phase) {}
    virtual void OnMouseWheel(const misc::IntVector& p, int notches, int modifiers, int phase) {}
    virtual void OnChar(int character, int modifiers, std::uint32_t keyData, int phase) {}
    virtual void OnKeyDown(int keyCode, int modifiers, std::uint32_t keyData, int phase) {}
    virtual void OnKeyUp(int keyCode, int modifiers, std::uint32_t keyData, int phase) {}
    virtual void OnPointEventA(const misc::IntVector& p, int phase) {}
    virtual void OnPointEventB(const misc::IntVector& p, int phase) {}
    virtual void OnPointValueEventA(const misc::IntVector& p, int value, int phase) {}
    virtual void OnPointValueEventB(const misc::IntVector& p, int value, int phase) {}
    virtual void OnPointDeltaEventA(const misc::IntVector& p, float dx, float dy, int value, int phase) {}
    virtual void OnPointDeltaEventB(const misc::IntVector& p, float dx, float dy, int value, int phase) {}
    virtual void OnPointScaleEvent(const misc::IntVector& p, float scale, int value, int phase) {}
};

// What one application hands the window manager and the frame's loop. Not
// owned: the application owns the renderer, the platform layer and the
// stand-ins; the cursor manager is the process's.
struct FrameServices {
    graphics::CRenderer* renderer = nullptr;
    graphics::CCursorManager* cursors = nullptr;
    CStandaloneApplicationWindows* system = nullptr;
    IAudioManager* audio = nullptr;
    IFlashHost* flash = nullptr;
    IWidgetFactory* widgets = nullptr;
};

} // namespace vx::core
