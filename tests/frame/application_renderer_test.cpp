// The application frame drives the real renderer: device loss and reset
// through the application, the letter-box bars, and whole frames on the
// OpenGL backend read back from the back buffer.
#include "tests/frame/FrameTestSupport.h"

#include "core/text/Utf.h"
#include "graphics/D3DDevice.h"
#include "graphics/RenderVertex.h"
#include "platform/Platform.h"
#include "platform/d3d/NullDevice.h"

#include <gtest/gtest.h>

namespace {

using namespace vx::platform::d3d;
using vx::graphics::CRenderer;
using vx::misc::Color;
using vx::misc::FloatQuad;

// The application frame on the null device.
class RendererApplicationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetDeviceBackend(DeviceBackend::Null);
        NullBackend::Instance().Restore();
        env.WriteGameXml("company=\"Tests\" product=\"Garden\"");
        env.UsePack();
        app = std::make_unique<vx::test::TestApplication>();
        app->GetRenderer().SetSourceSize(1920, 1080);
        ASSERT_TRUE(app->Init());
    }
    void TearDown() override
    {
        app->Shutdown();
        app.reset();
    }
    static NullDevice* Null() { return NullBackend::Instance().Device(); }

    vx::test::FrameEnvironment env;
    std::unique_ptr<vx::test::TestApplication> app;
};

TEST_F(RendererApplicationTest, AFullScreenDeviceLostAfterADisplayChangeIsMadeAgainThroughTheApplication)
{
    app->SetScreenMode(true, true, 0, 0);
    vx::graphics::CRenderer& r = app->GetRenderer();
    ASSERT_TRUE(r.IsFullscreen());
    EXPECT_EQ(r.GetWidth(), 1920);
    app->FrameRender();
    ASSERT_NE(Null(), nullptr);
    EXPECT_EQ(Null()->PresentCount(), 1);

    r.RequestModeReapply(true);
    Null()->SimulateDeviceNotReset();
    app->FrameRender();
    // Released in full and made anew through CApplication::SetScreenMode(true, ..., 0, 0).
    EXPECT_EQ(NullBackend::Instance().DevicesCreated(), 2);
    int w = -1, h = -1;
    app->GetScreenModeSize(w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    EXPECT_TRUE(r.IsFullscreen());
    EXPECT_FALSE(r.IsDeviceLost());
    app->FrameRender();
    EXPECT_EQ(Null()->PresentCount(), 2); // the new device presents (the frame that remade it was one)
}

TEST_F(RendererApplicationTest, FromFullScreenToAWindowTheDeviceIsResetForTheWindow)
{
    app->SetScreenMode(true, true, 0, 0);
    ASSERT_TRUE(app->GetRenderer().IsFullscreen());
    EXPECT_EQ(Null()->RequestedParameters().BackBufferWidth, 1920u);
    ASSERT_TRUE(app->SetScreenMode(false, true, 1024, 768));
    vx::graphics::CRenderer& r = app->GetRenderer();
    EXPECT_FALSE(r.IsFullscreen());
    EXPECT_EQ(r.GetWidth(), 1024);
    EXPECT_EQ(NullBackend::Instance().DevicesCreated(), 1);
    EXPECT_GE(Null()->ResetCount(), 1);
    EXPECT_EQ(Null()->RequestedParameters().Windowed, TRUE);
    EXPECT_EQ(Null()->RequestedParameters().BackBufferWidth, 0u);
    app->FrameRender();
    EXPECT_EQ(Null()->PresentCount(), 1);
}

TEST_F(RendererApplicationTest, TheWindowedFrameDrawsBlackBarsOutsideThePicture)
{
    app->SetScreenMode(false, true, 1024, 768);
    vx::graphics::CRenderer& r = app->GetRenderer();
    ASSERT_EQ(r.GetWidth(), 1024);
    ASSERT_EQ(r.GetHeight(), 768);
    EXPECT_EQ(app->GetWindowManager()->GetViewport(), r.GetViewportRect());
    Null()->ClearRecords();
    app->FrameRender();
    const auto& draws = Null()->Draws();
    ASSERT_EQ(draws.size(), 1u);
    ASSERT_EQ(draws[0].vertexCount, 12u); // two bars
    const auto* v = reinterpret_cast<const vx::graphics::RenderVertex*>(draws[0].vertices.data());
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(v[i].Diffuse, 0xFF000000u);
        // Above the picture (rows 0 to 96.5) or below it (671.5 to 768).
        EXPECT_TRUE(v[i].Y <= 96.5f || v[i].Y >= 671.0f) << v[i].Y;
    }
}

// Fills the whole back buffer white, so the frame's bars have to paint over it.
class PaintingWindow : public vx::gui::CBaseWindow {
public:
    PaintingWindow() : CBaseWindow("painting") {}
    void Draw(CRenderer& renderer) override
    {
        renderer.FillQuad(FloatQuad(-5000, -5000, 20000, 20000), Color(0xFFFFFFFFu));
        renderer.FillQuad(FloatQuad(0, 0, 1280, 640), Color(0xFF2080C0u));
    }
};

// vxgame's frame on SDL's offscreen driver: the SDL window, its OpenGL
// device, and a frame with black bars.
TEST(RendererGlApplication, TheApplicationDrawsRealFramesWithBlackBars)
{
    vx::platform::ForceBackend(vx::platform::Backend::Sdl);
    SetDeviceBackend(DeviceBackend::OpenGL);
    vx::test::FrameEnvironment env;
    env.WriteGameXml("company=\"Tests\" product=\"Garden\"");
    env.UsePack();
    vx::test::TestApplication app;
    CRenderer& r = app.GetRenderer();
    r.SetSourceSize(1280, 640);
    if (!app.Init()) GTEST_SKIP() << "no SDL video here";
    app.SetScreenMode(false, true, 640, 480);
    if (r.IsDeviceLost() || !vx::graphics::CD3DDevice::Instance().GetDevice())
        GTEST_SKIP() << "no OpenGL 3.3 core context: " << LastDeviceError();
    ASSERT_EQ(r.GetWidth(), 640);
    ASSERT_EQ(r.GetHeight(), 480);
    ASSERT_FLOAT_EQ(r.GetAspectOffset().Y, 80.0f);

    app.SetMainWindow(vx::gui::WindowPtr(new PaintingWindow));
    app.FrameUpdate();
    app.FrameRender();
    std::vector<std::uint32_t> back;
    int w = 0, h = 0;
    ASSERT_TRUE(r.CaptureRegion(back, w, h, {}));
    ASSERT_EQ(w, 640);
    ASSERT_EQ(h, 480);
    for (int y = 0; y < h; y += 7)
        for (int x = 0; x < w; x += 5) {
            const std::uint32_t want = y >= 80 && y < 400 ? 0xFF2080C0u : 0xFF000000u;
            ASSERT_EQ(back[static_cast<std::size_t>(y * w + x)] | 0xFF000000u, want) << "at " << x << ", " << y;
        }

    // Snapshots of listed frames: frame 1 has gone by, 2 and 3 are written
    // as they are shown, the bars and the picture in them.
    const std::string shots = env.dir.Utf8("shots");
    app.SetSnapshotFrames({3, 1, 2, 3}, vx::core::Utf8ToUtf16(shots));
    for (int i = 0; i < 3; ++i) {
        app.FrameUpdate();
        app.FrameRender();
    }
    EXPECT_EQ(app.GetFrameNumber(), 4u);
    EXPECT_TRUE(vx::test::ReadFileBytes(shots + "/frame_1.ppm").empty());
    EXPECT_TRUE(vx::test::ReadFileBytes(shots + "/frame_4.ppm").empty());
    for (const char* name : {"/frame_2.ppm", "/frame_3.ppm"}) {
        SCOPED_TRACE(name);
        const std::string ppm = vx::test::ReadFileBytes(shots + name);
        const std::string header = "P6\n640 480\n255\n";
        ASSERT_EQ(ppm.size(), header.size() + 640u * 480u * 3u);
        EXPECT_EQ(ppm.substr(0, header.size()), header);
        auto rgb = [&](int x, int y) {
            const std::size_t at = header.size() + (static_cast<std::size_t>(y) * 640 + x) * 3;
            return (std::uint32_t(std::uint8_t(ppm[at])) << 16) | (std::uint32_t(std::uint8_t(ppm[at + 1])) << 8) |
                   std::uint8_t(ppm[at + 2]);
        };
        EXPECT_EQ(rgb(10, 10), 0x000000u) << "a bar";
        EXPECT_EQ(rgb(320, 240), 0x2080C0u) << "the picture";
    }
    app.Shutdown();
}

} // namespace
