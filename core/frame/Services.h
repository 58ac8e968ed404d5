#pragma once
// What the application frame asks of the engine services it drives. The frame
// stands above the renderer, the texture, audio and cursor managers, the Flash
// host, the widget factory and the windows, and reaches each of them only
// through these small interfaces: the services implement them (or an adapter
// in this folder forwards to them), and until a service exists a stand-in of
// StandIns.h takes its place. Tests put recording fakes in the same places.
#include "core/math/Quad.h"
#include "core/math/Rect.h"
#include "core/math/Vector.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace vx::core {

class CSystemIntegration;

// One display mode as the renderer lists it.
struct RendererDisplayMode {
    int Width = 0;
    int Height = 0;
    bool Is32Bit = true;
    bool operator==(const RendererDisplayMode&) const = default;
};

class IRenderer {
public:
    virtual ~IRenderer() = default;

    // Fills the list of display modes (creating the device interface).
    virtual bool EnumerateDisplayModes() = 0;
    virtual const std::vector<RendererDisplayMode>& GetDisplayModes() const = 0;

    // The design size the game composes in, and whether its aspect is kept.
    virtual void SetSourceSize(int width, int height, bool keepAspect) = 0;
    virtual misc::IntVector GetSourceSize() const = 0;

    // Sets the device up for the mode; the window has its size already.
    virtual bool SetMode(bool fullscreen, bool is32Bit, int width, int height) = 0;
    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;
    virtual bool Is32Bit() const = 0;
    virtual bool IsFullscreen() const = 0;
    // A display change asks for the windowed mode to be set again; the next
    // frame does it.
    virtual void RequestModeReapply(bool is32Bit) = 0;
    virtual void ApplyPendingModeChange() = 0;
    // keepDevice: only what a windowed reset must recreate goes (the device
    // is then reset for the window); otherwise textures, device and all.
    virtual void ReleaseDeviceResources(bool keepDevice) = 0;

    // False when nothing can be drawn this frame (device lost, not yet reset).
    virtual bool BeginFrame() = 0;
    virtual void EndFrame() = 0;
    // Design units; colour packed 0xAARRGGBB.
    virtual void FillQuad(const misc::FloatQuad& quad, std::uint32_t color) = 0;

    // The game picture inside the client area (pixels) and pixels per design unit.
    virtual misc::FloatRect GetViewportRect() const = 0;
    virtual misc::FloatVector GetAspectK() const = 0;
};

class IAudioManager {
public:
    virtual ~IAudioManager() = default;
    virtual void Update() = 0;
    virtual void PauseAll(bool pause) = 0;
    virtual void SetLoadOnDemand(bool onDemand) = 0;
};

class ITextureManager {
public:
    virtual ~ITextureManager() = default;
    virtual void Update() = 0;
    virtual void SetLoadOnDemand(bool onDemand) = 0;
};

class ICursorManager {
public:
    virtual ~ICursorManager() = default;
    virtual void Update() = 0;
    virtual void Draw(IRenderer& renderer) = 0;
    // Applies the current cursor at once.
    virtual void Refresh() = 0;
    // The pointer in design units, without the main window's transform.
    virtual void OnMouseMove(const misc::IntVector& designPoint) = 0;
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

// The time system as the frame uses it.
class ITimeService {
public:
    virtual ~ITimeService() = default;
    virtual void Update() = 0;
    virtual void Pause(bool pause) = 0;
    virtual std::int32_t GetTime() const = 0;
    virtual std::int32_t GetRootGroupTime() const = 0;
};

// The frame timer as the frame uses it.
class IFramePacer {
public:
    virtual ~IFramePacer() = default;
    virtual void SetFrameRate(unsigned fps) = 0;
    virtual void Wait() = 0;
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
    virtual void Render(IRenderer& renderer) {}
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

// The services of one application. The pointers are not owned: services live
// until the process ends.
struct FrameServices {
    IRenderer* renderer = nullptr;
    IAudioManager* audio = nullptr;
    ITextureManager* textures = nullptr;
    ICursorManager* cursors = nullptr;
    IFlashHost* flash = nullptr;
    IWidgetFactory* widgets = nullptr;
    ITimeService* time = nullptr;
    IFramePacer* pacer = nullptr;
    // The platform layer, once the application has one.
    CSystemIntegration* system = nullptr;
};

} // namespace vx::core
