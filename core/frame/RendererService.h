#pragma once
// The application's renderer: the frame's IRenderer interface forwarded to the
// engine's CRenderer, and the renderer's host (main window, client size,
// screen-mode requests, window-manager viewport, user folder) answered from
// the application. Install puts it in place of the renderer stand-in.
#include "core/frame/Services.h"
#include "graphics/Renderer.h"

#include <vector>

namespace vx::core {

class CApplication;

class CRendererService final : public IRenderer, public graphics::IRendererHost {
public:
    explicit CRendererService(CApplication& app);
    ~CRendererService() override;
    CRendererService(const CRendererService&) = delete;
    CRendererService& operator=(const CRendererService&) = delete;

    // Makes this the application's renderer (before Init, which lists the modes).
    void Install();

    graphics::CRenderer& GetRenderer() { return m_Renderer; }

    // ---- IRenderer ----
    bool EnumerateDisplayModes() override;
    const std::vector<RendererDisplayMode>& GetDisplayModes() const override { return m_Modes; }
    void SetSourceSize(int width, int height, bool keepAspect) override;
    misc::IntVector GetSourceSize() const override { return m_Renderer.GetSourceSize(); }
    bool SetMode(bool fullscreen, bool is32Bit, int width, int height) override;
    int GetWidth() const override { return m_Renderer.GetWidth(); }
    int GetHeight() const override { return m_Renderer.GetHeight(); }
    bool Is32Bit() const override { return m_Renderer.Is32Bit(); }
    bool IsFullscreen() const override { return m_Renderer.IsFullscreen(); }
    void RequestModeReapply(bool is32Bit) override { m_Renderer.RequestModeReapply(is32Bit); }
    void ApplyPendingModeChange() override { m_Renderer.ApplyPendingModeChange(); }
    // keepDevice: the render targets go and the device is reset for the window
    // (a full-screen device about to become windowed); otherwise everything.
    void ReleaseDeviceResources(bool keepDevice) override;
    bool BeginFrame() override { return m_Renderer.BeginFrame(); }
    void EndFrame() override { m_Renderer.EndFrame(); }
    void FillQuad(const misc::FloatQuad& quad, std::uint32_t color) override;
    misc::FloatRect GetViewportRect() const override { return m_Renderer.GetViewportRect(); }
    misc::FloatVector GetAspectK() const override { return m_Renderer.GetAspectK(); }

    // ---- graphics::IRendererHost ----
    platform::NativeWindow* GetRenderWindow() override;
    bool GetClientSize(int& width, int& height) override;
    void OnViewportChanged(const misc::FloatRect& viewport, const misc::FloatVector& scale) override;
    void RequestScreenMode(bool fullscreen, bool is32Bit, int width, int height) override;
    void GetScreenModeSize(int& width, int& height) override;
    std::u16string GetUserFolder() override;

private:
    CApplication& m_App;
    graphics::CRenderer m_Renderer;
    std::vector<RendererDisplayMode> m_Modes;
};

} // namespace vx::core
