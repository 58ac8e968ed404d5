/*
 * Connects the application to the engine's renderer in both directions: the frame's requests for
 * modes, sizes and quads go down to the renderer, and as its host the service answers questions
 * about window, client size and user folder from the application. The constructor sets up the host
 * link, while Install makes the frame draw through this object. The destructor undoes both, so the
 * application must outlive it.
 */
#include "core/frame/RendererService.h"

#include "core/frame/Application.h"
#include "core/frame/StandaloneApplicationWindows.h"
#include "core/frame/WindowManager.h"
#include "graphics/D3DDevice.h"
#include "platform/Window.h"

namespace vx::core {

CRendererService::CRendererService(CApplication& app) : m_App(app) { m_Renderer.SetHost(this); }

CRendererService::~CRendererService()
{
    // The application must not go on drawing through a renderer that is gone.
    FrameServices& services = m_App.GetServices();
    // A renderer service installed later must stay in place, hence the comparison.
    if (services.renderer == this) services.renderer = nullptr;
    m_Renderer.SetHost(nullptr);
}

void CRendererService::Install()
{
    FrameServices& services = m_App.GetServices();
    // The design size (and aspect) asked of the renderer so far carries over.
    if (IRenderer* previous = services.renderer; previous && previous != this) {
        const misc::IntVector source = previous->GetSourceSize();
        if (source.X > 0 && source.Y > 0) m_Renderer.SetSourceSize(source.X, source.Y);
    }
    services.renderer = this;
}

bool CRendererService::EnumerateDisplayModes()
{
    const bool ok = m_Renderer.EnumerateDisplayModes();
    // The list is rebuilt even when enumeration fails, so it mirrors what the renderer holds now
    // and not an earlier result.
    m_Modes.clear();
    for (const graphics::CDisplayMode& m : m_Renderer.GetDisplayModes())
        m_Modes.push_back({m.Width, m.Height, m.Is32Bit != 0});
    return ok;
}

void CRendererService::SetSourceSize(int width, int height, bool keepAspect)
{
    m_Renderer.SetKeepAspect(keepAspect);
    m_Renderer.SetSourceSize(width, height);
}

bool CRendererService::SetMode(bool fullscreen, bool is32Bit, int width, int height)
{
    return m_Renderer.SetMode(fullscreen, is32Bit, width, height);
}

void CRendererService::ReleaseDeviceResources(bool keepDevice)
{
    if (!keepDevice) {
        m_Renderer.ReleaseDeviceResources(false);
        return;
    }
    // Resources go before the device is reset, and the batcher's state is set up again after it.
    // With no device, or when the reset fails, that last step is skipped.
    m_Renderer.ReleaseDeviceResources(true);
    graphics::CD3DDevice& device = graphics::CD3DDevice::Instance();
    // A reset forgets the device state; a failed one is the next frame's
    // device check's to handle.
    if (device.GetDevice() && device.CreateOrReset(GetRenderWindow(), 0, 0, false))
        m_Renderer.GetVertexBatcher().InitDeviceState();
}

void CRendererService::FillQuad(const misc::FloatQuad& quad, std::uint32_t color)
{
    m_Renderer.FillQuad(quad, misc::Color(color));
}

// Prefers the window of the application's own system integration and falls back to the platform's
// main window when that is of another type or has no handle yet. A handle of 0 means no window,
// and the result is then null.
platform::NativeWindow* CRendererService::GetRenderWindow()
{
    platform::WindowId window = 0;
    if (auto* windows = dynamic_cast<CStandaloneApplicationWindows*>(m_App.GetSystemIntegration()))
        window = windows->GetWindowHandle();
    if (!window) window = platform::GetMainWindow();
    return window ? platform::GetNativeWindow(window) : nullptr;
}

bool CRendererService::GetClientSize(int& width, int& height)
{
    CSystemIntegration* system = m_App.GetSystemIntegration();
    // Without a system integration, width and height keep the caller's values.
    if (!system) return false;
    misc::IntRect client;
    system->GetClientRect(client);
    width = client.Width;
    height = client.Height;
    return true;
}

void CRendererService::OnViewportChanged(const misc::FloatRect& viewport, const misc::FloatVector& scale)
{
    // A change reported while there is no window manager is dropped, not stored for later.
    if (CWindowManager* wm = m_App.GetWindowManager()) wm->SetViewport(viewport, scale);
}

void CRendererService::RequestScreenMode(bool fullscreen, bool is32Bit, int width, int height)
{
    // Goes through the application and not straight to SetMode, so that the application carries
    // out the switch.
    m_App.SetScreenMode(fullscreen, is32Bit, width, height);
}

void CRendererService::GetScreenModeSize(int& width, int& height) { m_App.GetScreenModeSize(width, height); }

std::u16string CRendererService::GetUserFolder() { return m_App.GetUserFolder(); }

} // namespace vx::core
