#pragma once
// A renderer on the null device with a host that stands for the application:
// a virtual main window, the viewport it was given, and the screen-mode
// requests it received (applied to the renderer as the application would).
#include "device_fixture.h"

#include "graphics/RenderVertex.h"
#include "graphics/Renderer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace vx::test {

class FakeRendererHost : public graphics::IRendererHost {
public:
    platform::NativeWindow* GetRenderWindow() override { return window; }
    bool GetClientSize(int& w, int& h) override
    {
        if (!window) return false;
        return platform::GetNativeWindowClientSize(window, &w, &h);
    }
    void OnViewportChanged(const misc::FloatRect& v, const misc::FloatVector& k) override
    {
        viewport = v;
        scale = k;
        ++viewportChanges;
    }
    void RequestScreenMode(bool fullscreen, bool is32Bit, int w, int h) override
    {
        requests.push_back(std::to_string(fullscreen) + " " + std::to_string(is32Bit) + " " + std::to_string(w) + "x" +
                           std::to_string(h));
        // The application takes the desktop size for 0 by 0.
        if (renderer && (w == 0 || h == 0))
            renderer->SetMode(true, true, desktopWidth, desktopHeight);
        else if (renderer)
            renderer->SetMode(fullscreen, is32Bit, w, h);
    }
    void GetScreenModeSize(int& w, int& h) override
    {
        w = requestedWidth;
        h = requestedHeight;
    }
    std::u16string GetUserFolder() override { return userFolder; }

    platform::NativeWindow* window = nullptr;
    graphics::CRenderer* renderer = nullptr;
    misc::FloatRect viewport;
    misc::FloatVector scale;
    int viewportChanges = 0;
    std::vector<std::string> requests;
    int requestedWidth = 1920, requestedHeight = 1080;
    int desktopWidth = 1920, desktopHeight = 1080;
    std::u16string userFolder;
};

// A renderer whose source size equals the back buffer (800 by 600), so a
// design point lands on the same pixel (less the half-pixel shift).
class RendererTest : public NullDeviceTest {
protected:
    void SetUp() override
    {
        NullDeviceTest::SetUp();
        renderer = std::make_unique<graphics::CRenderer>();
        host.window = m_Window;
        host.renderer = renderer.get();
        renderer->SetHost(&host);
        renderer->SetSourceSize(800, 600);
    }
    void TearDown() override
    {
        renderer.reset();
        NullDeviceTest::TearDown();
    }

    // A windowed mode on the 800 by 600 virtual window and a frame begun.
    void StartFrame()
    {
        ASSERT_TRUE(renderer->SetMode(false, true, 800, 600));
        ASSERT_TRUE(renderer->BeginFrame());
        Null()->ClearRecords();
    }
    // Everything queued so far, drawn, as the device received it.
    struct Batch {
        d3d::D3DPRIMITIVETYPE type;
        std::vector<graphics::RenderVertex> vertices;
        d3d::IDirect3DBaseTexture9* texture;
    };
    std::vector<Batch> Drawn()
    {
        renderer->Flush();
        std::vector<Batch> out;
        for (const d3d::DrawRecord& d : Null()->Draws()) {
            Batch b{d.type, {}, d.textures[0]};
            b.vertices.resize(d.vertices.size() / sizeof(graphics::RenderVertex));
            if (!b.vertices.empty()) std::memcpy(b.vertices.data(), d.vertices.data(), d.vertices.size());
            out.push_back(std::move(b));
        }
        return out;
    }
    // All vertices drawn, in order.
    std::vector<graphics::RenderVertex> Vertices()
    {
        std::vector<graphics::RenderVertex> all;
        for (const Batch& b : Drawn()) all.insert(all.end(), b.vertices.begin(), b.vertices.end());
        return all;
    }

    std::unique_ptr<graphics::CRenderer> renderer;
    FakeRendererHost host;
};

} // namespace vx::test
