// An application written only from the frame's documented steps (derive from
// CApplication, attach the platform layer, set the design size and the frame
// rate, call the base Init, set the screen mode, load the data, show a
// window) draws the demo picture through the real renderer: the null device
// records the draw of the picture's texture over the whole game picture.
#include "core/pack/PackFileSystem.h"
#include "core/resources/Declaration.h"
#include "frame/Application.h"
#include "game/app/DemoWindow.h"
#include "graphics/RenderVertex.h"
#include "graphics/Renderer.h"
#include "graphics/font/FontManager.h"
#include "graphics/texture/Surface.h"
#include "graphics/texture/Texture.h"
#include "graphics/texture/TextureManager.h"
#include "graphics/texture/TextureTable.h"
#include "platform/d3d/NullDevice.h"
#include "tests/frame/FrameTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

namespace d3d = vx::platform::d3d;

class StepsApplication : public vx::core::CApplication {
public:
    bool Init() override
    {
        SetSystemIntegration(std::make_unique<vx::core::CStandaloneApplicationWindows>(false));
        GetRenderer().SetKeepAspect(true);
        GetRenderer().SetSourceSize(1920, 1080);
        SetFrameRate(60);
        if (!CApplication::Init()) return false;
        SetScreenMode(false, true, 1920, 1080);
        vx::graphics::CTextureDeclarationTable& table = vx::graphics::CTextureDeclarationTable::Instance();
        table.LoadDefault();
        GetDeclarations()->GetRoot().LoadFile("properties/fonts.xml");
        GetTextureManager().BuildTextureInformation(table);
        vx::core::CFontManager::Instance().LoadDeclarations(GetDeclarations()->GetRoot());
        SetMainWindow(vx::gui::WindowPtr(new game::CDemoWindow));
        return true;
    }
    ~StepsApplication() override { Shutdown(); }
};

TEST(ApplicationSteps, DrawTheDemoPictureThroughTheRealRenderer)
{
    vx::test::FrameEnvironment env;
    vx::core::CPackFileSystem::Init(VX_DEMO_DIR, "");
    StepsApplication app;
    ASSERT_TRUE(app.Init());
    app.FrameUpdate();
    app.FrameRender();

    vx::graphics::CTexture* picture =
        vx::graphics::CTextureManager::Instance().GetTexture(game::CDemoWindow::kBackground);
    ASSERT_NE(picture, nullptr);
    ASSERT_NE(picture->GetSurface(), nullptr);
    const d3d::IDirect3DBaseTexture9* deviceTexture = picture->GetSurface()->GetD3DTexture();
    ASSERT_NE(deviceTexture, nullptr);

    d3d::NullDevice* device = d3d::NullBackend::Instance().Device();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->PresentCount(), 1);
    float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
    int pictureDraws = 0;
    for (const d3d::DrawRecord& d : device->Draws()) {
        if (d.textures[0] != deviceTexture) continue;
        ++pictureDraws;
        std::vector<vx::graphics::RenderVertex> v(d.vertices.size() / sizeof(vx::graphics::RenderVertex));
        if (!v.empty()) std::memcpy(v.data(), d.vertices.data(), v.size() * sizeof(vx::graphics::RenderVertex));
        for (const vx::graphics::RenderVertex& x : v) {
            left = std::min(left, x.X);
            top = std::min(top, x.Y);
            right = std::max(right, x.X);
            bottom = std::max(bottom, x.Y);
        }
    }
    ASSERT_EQ(pictureDraws, 1);
    // The whole game picture of the window, less the half-pixel shift.
    const vx::misc::FloatRect view = app.GetRenderer().GetViewportRect();
    EXPECT_FLOAT_EQ(left, view.X - 0.5f);
    EXPECT_FLOAT_EQ(top, view.Y - 0.5f);
    EXPECT_FLOAT_EQ(right, view.X + view.Width - 0.5f);
    EXPECT_FLOAT_EQ(bottom, view.Y + view.Height - 0.5f);
}

} // namespace
