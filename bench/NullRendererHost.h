#pragma once
// What a renderer on the null device needs of the application in a benchmark:
// a virtual 1920 x 1080 main window, and nothing else.
#include "graphics/Renderer.h"
#include "platform/NativeWindow.h"
#include "platform/d3d/D3D9.h"

#include <memory>
#include <string>

namespace vx::bench {

class NullRendererHost : public graphics::IRendererHost {
public:
    platform::NativeWindow* window = nullptr;
    platform::NativeWindow* GetRenderWindow() override { return window; }
    bool GetClientSize(int& w, int& h) override
    {
        return window && platform::GetNativeWindowClientSize(window, &w, &h);
    }
    void OnViewportChanged(const misc::FloatRect&, const misc::FloatVector&) override {}
    void RequestScreenMode(bool, bool, int, int) override {}
    void GetScreenModeSize(int& w, int& h) override
    {
        w = 1920;
        h = 1080;
    }
    std::u16string GetUserFolder() override { return {}; }

    // A renderer on the null device at the 1920 x 1080 design size, drawing
    // into a new virtual window; null when the mode cannot be set. The text
    // render, when given, is set before the mode.
    std::unique_ptr<graphics::CRenderer> OpenRenderer(graphics::ITextRenderer* text = nullptr)
    {
        platform::d3d::SetDeviceBackend(platform::d3d::DeviceBackend::Null);
        window = platform::CreateVirtualWindow(1920, 1080);
        auto renderer = std::make_unique<graphics::CRenderer>();
        renderer->SetHost(this);
        renderer->SetSourceSize(1920, 1080);
        if (text) renderer->SetTextRender(text);
        if (!renderer->SetMode(false, true, 1920, 1080)) return nullptr;
        return renderer;
    }
    // After the renderer has gone.
    void CloseWindow()
    {
        platform::DestroyNativeWindow(window);
        window = nullptr;
    }
};

} // namespace vx::bench
