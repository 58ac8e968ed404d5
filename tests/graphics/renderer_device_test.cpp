// The renderer's frame and device handling on the null device: mode changes,
// a lost device, its reset, the full release after a loss in full screen, and
// a device that cannot be made.
#include "graphics/RendererInternal.h"
#include "renderer_fixture.h"

#include "graphics/PixelShader.h"

#include <gtest/gtest.h>

namespace {

using namespace vx::platform::d3d;
using vx::misc::Color;
using vx::misc::FloatQuad;

class RendererDeviceTest : public vx::test::RendererTest {
protected:
    int Calls(DeviceCall call) { return Null() ? static_cast<int>(Null()->CallsOf(call).size()) : 0; }
};

TEST_F(RendererDeviceTest, TheSameModeDoesNotTouchTheDevice)
{
    ASSERT_TRUE(renderer->SetMode(false, true, 800, 600));
    EXPECT_EQ(NullBackend::Instance().DevicesCreated(), 1);
    EXPECT_EQ(m_Log.Count("CRenderer::InitGraphics called with m_SourceWidth=800 m_SourceHeight=600 m_Width=800 "
                          "m_Height=600 m_IsFullscreen=0"),
              1);
    ASSERT_TRUE(renderer->SetMode(false, true, 800, 600));
    EXPECT_EQ(Null()->ResetCount(), 0);
    EXPECT_EQ(NullBackend::Instance().DevicesCreated(), 1);
    // A different mode resets the same device.
    ASSERT_TRUE(renderer->SetMode(true, true, 1024, 768));
    EXPECT_EQ(Null()->ResetCount(), 1);
    EXPECT_EQ(NullBackend::Instance().DevicesCreated(), 1);
}

TEST_F(RendererDeviceTest, ALostDeviceSkipsFramesAndIsResetWithTheSameMode)
{
    ASSERT_TRUE(renderer->SetMode(false, true, 800, 600));
    ASSERT_TRUE(renderer->BeginFrame());
    renderer->FillQuad(FloatQuad(0, 0, 10, 10), Color());
    ASSERT_TRUE(renderer->EndFrame());
    const int presents = Null()->PresentCount();
    const D3DPRESENT_PARAMETERS before = Null()->RequestedParameters();

    Null()->SimulateDeviceLost();
    Null()->ClearRecords();
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(renderer->BeginFrame());
    EXPECT_TRUE(renderer->IsDeviceLost());
    EXPECT_EQ(Calls(DeviceCall::BeginScene), 0);
    EXPECT_EQ(Calls(DeviceCall::Reset), 0);
    EXPECT_EQ(Null()->PresentCount(), presents);
    // The frame's check is logged at level 0 under its step name.
    EXPECT_GE(m_Log.Count("Test cooperative level failed, result: 88760868"), 1);

    Null()->SimulateDeviceNotReset();
    ASSERT_TRUE(renderer->BeginFrame());
    EXPECT_FALSE(renderer->IsDeviceLost());
    EXPECT_EQ(Null()->ResetCount(), 1);
    EXPECT_EQ(NullBackend::Instance().DevicesCreated(), 1);
    EXPECT_EQ(Null()->RequestedParameters().Windowed, before.Windowed);
    EXPECT_EQ(Null()->RequestedParameters().BackBufferWidth, before.BackBufferWidth);
    EXPECT_EQ(renderer->GetWidth(), 800);
    // The reset device gets the whole default state, and the frame draws.
    EXPECT_GT(Calls(DeviceCall::SetFVF), 0);
    renderer->FillQuad(FloatQuad(0, 0, 10, 10), Color());
    ASSERT_TRUE(renderer->EndFrame());
    EXPECT_EQ(Null()->PresentCount(), presents + 1);
    EXPECT_EQ(Null()->Draws().size(), 1u);
}

TEST_F(RendererDeviceTest, ATextureTheBatcherStillNamesDoesNotBlockTheReset)
{
    ASSERT_TRUE(renderer->SetMode(false, true, 800, 600));
    ASSERT_TRUE(renderer->BeginFrame());
    IDirect3DTexture9* target = nullptr;
    ASSERT_EQ(
        Device()->CreateTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target, nullptr),
        D3D_OK);
    vx::graphics::CRendererInternal::GetVertexBatcher(*renderer).SetTexture(0, target);
    renderer->EndFrame();
    // Its owner lets it go before the reset; the batcher's cache still names it.
    target->Release();
    // A default-pool texture alive at the reset would make it fail.
    ASSERT_TRUE(renderer->SetMode(true, true, 1024, 768));
    EXPECT_EQ(Null()->ResetCount(), 1);
}

TEST_F(RendererDeviceTest, LostInFullScreenWithAModeReapplyReleasesEverythingAndAsksForFullScreen)
{
    ASSERT_TRUE(renderer->SetMode(true, true, 1920, 1080));
    ASSERT_TRUE(renderer->BeginFrame());
    renderer->EndFrame();
    renderer->RequestModeReapply(true);
    // Full screen does not re-apply the windowed mode.
    renderer->ApplyPendingModeChange();
    EXPECT_TRUE(host.requests.empty());

    Null()->SimulateDeviceLost();
    EXPECT_FALSE(renderer->BeginFrame());
    EXPECT_TRUE(host.requests.empty()); // still lost: only skipped
    EXPECT_EQ(NullBackend::Instance().DevicesCreated(), 1);

    Null()->SimulateDeviceNotReset();
    ASSERT_TRUE(renderer->BeginFrame());
    ASSERT_EQ(host.requests.size(), 1u);
    EXPECT_EQ(host.requests[0], "1 1 0x0");
    // A new device, not a reset of the old one.
    EXPECT_EQ(NullBackend::Instance().DevicesCreated(), 2);
    EXPECT_EQ(Null()->ResetCount(), 0);
    EXPECT_FALSE(renderer->IsReapplyPending());
    EXPECT_TRUE(renderer->EndFrame());
}

TEST_F(RendererDeviceTest, AWindowedReapplyAsksForTheLastRequestedSize)
{
    ASSERT_TRUE(renderer->SetMode(false, true, 800, 600));
    host.requestedWidth = 1280;
    host.requestedHeight = 720;
    renderer->RequestModeReapply(false);
    renderer->ApplyPendingModeChange();
    ASSERT_EQ(host.requests.size(), 1u);
    EXPECT_EQ(host.requests[0], "0 0 1280x720");
    renderer->ApplyPendingModeChange();
    EXPECT_EQ(host.requests.size(), 1u);
}

TEST_F(RendererDeviceTest, ADeviceThatCannotBeMadeIsRetriedEachFrameAndLoggedOnce)
{
    NullBackend::Instance().FailAlways(DeviceCall::CreateDevice, D3DERR_NOTAVAILABLE);
    EXPECT_FALSE(renderer->SetMode(false, true, 800, 600));
    EXPECT_TRUE(renderer->IsDeviceLost());
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(renderer->BeginFrame());
    EXPECT_EQ(m_Log.Count("CRenderer::InitGraphics called with"), 1);
    EXPECT_EQ(m_Log.Count("Create D3D device failed"), 1);
    // The viewport is right for the window even without a device.
    EXPECT_EQ(renderer->GetViewportRect(), vx::misc::FloatRect(0, 0, 800, 600));

    NullBackend::Instance().ClearFailures();
    ASSERT_TRUE(renderer->BeginFrame());
    EXPECT_FALSE(renderer->IsDeviceLost());
    EXPECT_TRUE(renderer->EndFrame());
}

TEST_F(RendererDeviceTest, AFailedBeginSceneSkipsTheFrameAndTheNextOneResets)
{
    ASSERT_TRUE(renderer->SetMode(false, true, 800, 600));
    NullBackend::Instance().FailNext(DeviceCall::BeginScene, D3DERR_INVALIDCALL);
    EXPECT_FALSE(renderer->BeginFrame());
    EXPECT_TRUE(renderer->IsDeviceLost());
    ASSERT_TRUE(renderer->BeginFrame());
    EXPECT_EQ(Null()->ResetCount(), 1);
}

TEST_F(RendererDeviceTest, ReleasingBeforeAResetKeepsTheDeviceAndAFullReleaseDropsIt)
{
    ASSERT_TRUE(renderer->SetMode(false, true, 800, 600));
    renderer->ReleaseDeviceResources(true);
    EXPECT_NE(vx::graphics::CD3DDevice::Instance().GetDevice(), nullptr);
    EXPECT_EQ(vx::graphics::CD3DDevice::Instance().GetBackBuffer(), nullptr);
    renderer->ReleaseDeviceResources(false);
    EXPECT_EQ(vx::graphics::CD3DDevice::Instance().GetDevice(), nullptr);
    EXPECT_EQ(vx::graphics::CD3DDevice::Instance().GetDirect3D(), nullptr);
    // Without a device the frame is skipped until the check makes one.
    ASSERT_TRUE(renderer->BeginFrame());
    EXPECT_EQ(NullBackend::Instance().DevicesCreated(), 2);
}

TEST_F(RendererDeviceTest, DisplayModesAreTheAdaptersList)
{
    NullBackend::Instance().SetDisplayModes(
        {{1024, 768, 60, D3DFMT_X8R8G8B8}, {1920, 1080, 60, D3DFMT_X8R8G8B8}, {1920, 1080, 75, D3DFMT_X8R8G8B8}});
    ASSERT_TRUE(renderer->EnumerateDisplayModes());
    const auto& modes = renderer->GetDisplayModes();
    ASSERT_EQ(modes.size(), 3u); // one entry per refresh rate
    EXPECT_EQ(modes[0].Width, 1024);
    EXPECT_EQ(modes[2].Height, 1080);
    for (const auto& m : modes) EXPECT_EQ(m.Is32Bit, 1);
}

// Measurements of start-up and frame rate read these two lines from the log.
TEST_F(RendererDeviceTest, TheFirstPresentedFrameAndTheFrameCountAreLogged)
{
    ASSERT_TRUE(renderer->SetMode(false, true, 800, 600));
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(renderer->BeginFrame());
        ASSERT_TRUE(renderer->EndFrame());
    }
    EXPECT_EQ(m_Log.Count("first frame presented"), 1);
    renderer->ReleaseDeviceResources(false);
    EXPECT_EQ(m_Log.Count("3 frames presented"), 1);
    // A second full release has presented nothing since.
    renderer->ReleaseDeviceResources(false);
    EXPECT_EQ(m_Log.Count("frames presented"), 1);
}

} // namespace
