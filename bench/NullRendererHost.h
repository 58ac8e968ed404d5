#pragma once
// What a renderer on the null device needs of the application in a benchmark:
// a virtual 1920 x 1080 main window, and nothing else.
#include "graphics/Renderer.h"
#include "platform/NativeWindow.h"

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
};

} // namespace vx::bench
