// The device layer's creation, reset, result logging and failure handling,
// against the null device.
#include "device_fixture.h"

#include "graphics/D3DDevice.h"

#include <gtest/gtest.h>

namespace {

using namespace vx::platform::d3d;
using vx::graphics::CD3DDevice;
using vx::graphics::CheckD3DResult;
using DeviceLayerTest = vx::test::NullDeviceTest;

// Both modes run through one loop over a table, and a trace names the failing mode. The values
// checked are those CreateOrReset asked for, so a windowed 0 by 0 is still visible here although
// the device then works with a real size.
TEST_F(DeviceLayerTest, PresentParametersFollowTheMode)
{
    struct Case {
        bool fullscreen;
        UINT expectedWidth, expectedHeight;
    };
    // A window passes 0 by 0 (its client size); full screen the requested size.
    for (const Case c : {Case{false, 0, 0}, Case{true, 1280, 720}}) {
        SCOPED_TRACE(c.fullscreen ? "full screen" : "windowed");
        // Drops the device left by the previous pass. Without this the second pass would be a
        // reset, and Direct3D takes the focus window and behavior flags only at creation.
        CD3DDevice::Instance().Release(false);
        ASSERT_TRUE(CreateDevice(1280, 720, c.fullscreen));
        // The request is kept apart from PresentParameters(), which holds the resolved values: for
        // the window, a requested width of 0 became 800.
        const D3DPRESENT_PARAMETERS& p = Null()->RequestedParameters();
        EXPECT_EQ(p.BackBufferWidth, c.expectedWidth);
        EXPECT_EQ(p.BackBufferHeight, c.expectedHeight);
        EXPECT_EQ(p.BackBufferFormat, D3DFMT_X8R8G8B8);
        EXPECT_EQ(p.BackBufferCount, 1u);
        EXPECT_EQ(p.MultiSampleType, D3DMULTISAMPLE_NONE);
        EXPECT_EQ(p.SwapEffect, D3DSWAPEFFECT_DISCARD);
        EXPECT_EQ(p.hDeviceWindow, nullptr);
        EXPECT_EQ(p.Windowed, c.fullscreen ? FALSE : TRUE);
        EXPECT_EQ(p.EnableAutoDepthStencil, FALSE);
        EXPECT_EQ(p.Flags, 0u);
        // Direct3D accepts only 0 here for a window; in full screen, 0 leaves the refresh rate to
        // the default.
        EXPECT_EQ(p.FullScreen_RefreshRateInHz, 0u);
        EXPECT_EQ(p.PresentationInterval, D3DPRESENT_INTERVAL_IMMEDIATE);
        EXPECT_EQ(Null()->FocusWindow(), m_Window);
        EXPECT_EQ(Null()->BehaviorFlags(), D3DCREATE_SOFTWARE_VERTEXPROCESSING);
        // The windowed back buffer took the window's client size.
        EXPECT_EQ(Null()->PresentParameters().BackBufferWidth, c.fullscreen ? 1280u : 800u);
    }
}

// A second CreateOrReset on a live device must go through Reset on the same object. The pointer
// stays equal, the reset count goes from 0 to 1 and the number of devices created stays at 1.
TEST_F(DeviceLayerTest, ASecondModeResetsTheDeviceAndKeepsTheBackBuffer)
{
    ASSERT_TRUE(CreateDevice());
    // Kept to compare identities after the reset. It must not be used once Release(false) has run
    // below, because the device is gone by then.
    NullDevice* first = Null();
    EXPECT_EQ(CD3DDevice::Instance().GetBackBuffer(), first->CurrentBackBuffer());
    EXPECT_EQ(first->ResetCount(), 0);

    // The renderer releases the back buffer first; a reference still held is let go here.
    ASSERT_TRUE(CreateDevice(1024, 768, true));
    EXPECT_EQ(Null(), first);
    EXPECT_EQ(first->ResetCount(), 1);
    EXPECT_EQ(NullBackend::Instance().DevicesCreated(), 1);
    EXPECT_EQ(first->RequestedParameters().BackBufferWidth, 1024u);
    ASSERT_NE(CD3DDevice::Instance().GetBackBuffer(), nullptr);
    EXPECT_EQ(CD3DDevice::Instance().GetBackBuffer(), first->CurrentBackBuffer());

    // Release(true) lets go of the back buffer but keeps the device, ready for a reset.
    // Release(false) also drops the device and the Direct3D object.
    CD3DDevice::Instance().Release(true);
    EXPECT_EQ(CD3DDevice::Instance().GetBackBuffer(), nullptr);
    EXPECT_NE(CD3DDevice::Instance().GetDevice(), nullptr);
    CD3DDevice::Instance().Release(false);
    EXPECT_EQ(CD3DDevice::Instance().GetDevice(), nullptr);
    EXPECT_EQ(CD3DDevice::Instance().GetDirect3D(), nullptr);
    EXPECT_EQ(NullBackend::Instance().Device(), nullptr);
    // Created anew, Direct3D object included.
    EXPECT_TRUE(CreateDevice());
    EXPECT_EQ(NullBackend::Instance().DevicesCreated(), 2);
}

// The function returns true on failure. S_FALSE is nonzero but still a success code, so a
// comparison with D3D_OK would wrongly report it.
TEST_F(DeviceLayerTest, CheckD3DResultLogsFailuresOnly)
{
    EXPECT_FALSE(CheckD3DResult(D3D_OK, "Begin scene", 0));
    EXPECT_FALSE(CheckD3DResult(S_FALSE, "Begin scene", 0));
    EXPECT_TRUE(CheckD3DResult(D3DERR_DEVICELOST, "Present", 0));
    EXPECT_TRUE(CheckD3DResult(D3DERR_INVALIDCALL, "Create texture", 3));
    EXPECT_TRUE(CheckD3DResult(E_OUTOFMEMORY, "LockRect", 3));
    EXPECT_EQ(m_Log.Count("Begin scene"), 0);
    // The third argument lands in the second pair of brackets, and the result is printed as
    // lowercase hex without a prefix.
    EXPECT_EQ(m_Log.Count("[graphics][0]: Present failed, result: 88760868"), 1);
    EXPECT_EQ(m_Log.Count("[graphics][3]: Create texture failed, result: 8876086c"), 1);
    EXPECT_EQ(m_Log.Count("[graphics][3]: LockRect failed, result: 8007000e"), 1);
}

// A repeated failure is logged once until its result changes or a creation succeeds. Sixty
// attempts with one result give one line, two with another result give one more, and the first
// result is logged again after a success.
TEST_F(DeviceLayerTest, AFailingCreationIsReportedAndLoggedOnce)
{
    NullBackend::Instance().FailAlways(DeviceCall::CreateDevice, D3DERR_NOTAVAILABLE);
    for (int frame = 0; frame < 60; ++frame) EXPECT_FALSE(CreateDevice());
    EXPECT_EQ(Device(), nullptr);
    EXPECT_EQ(m_Log.Count("[graphics][3]: Create D3D device failed, result: 8876086a"), 1);

    // Another cause is news again.
    NullBackend::Instance().FailAlways(DeviceCall::CreateDevice, D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_FALSE(CreateDevice());
    EXPECT_FALSE(CreateDevice());
    EXPECT_EQ(m_Log.Count("Create D3D device failed, result: 8876017c"), 1);

    // After a success the same failure is reported anew.
    NullBackend::Instance().ClearFailures();
    EXPECT_TRUE(CreateDevice());
    // With the device still alive the next call would be a reset and would never reach the
    // CreateDevice failure set up below.
    CD3DDevice::Instance().Release(false);
    NullBackend::Instance().FailNext(DeviceCall::CreateDevice, D3DERR_NOTAVAILABLE);
    EXPECT_FALSE(CreateDevice());
    // The count covers the whole log: one line from the sixty frames and one from this attempt.
    EXPECT_EQ(m_Log.Count("Create D3D device failed, result: 8876086a"), 2);
}

// Walks the device through its three states: lost, where resets fail; not reset, where a reset
// succeeds; and working again.
TEST_F(DeviceLayerTest, ALostDeviceFailsItsResetsQuietlyUntilItCanBeReset)
{
    ASSERT_TRUE(CreateDevice());
    Null()->SimulateDeviceLost();
    EXPECT_EQ(Device()->TestCooperativeLevel(), D3DERR_DEVICELOST);
    // The device itself stays, so each attempt in the loop is a reset of the lost device and not a
    // creation.
    CD3DDevice::Instance().Release(true);
    for (int frame = 0; frame < 30; ++frame) EXPECT_FALSE(CreateDevice());
    EXPECT_EQ(m_Log.Count("[graphics][3]: Reset D3D device failed, result: 88760868"), 1);

    Null()->SimulateDeviceNotReset();
    EXPECT_EQ(Device()->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    EXPECT_TRUE(CreateDevice());
    EXPECT_EQ(Device()->TestCooperativeLevel(), D3D_OK);
    EXPECT_NE(CD3DDevice::Instance().GetBackBuffer(), nullptr);
}

// Direct3D refuses a reset while a resource in D3DPOOL_DEFAULT is alive, which the render target
// here stands for.
TEST_F(DeviceLayerTest, AResetRefusedForALiveRenderTargetIsReported)
{
    ASSERT_TRUE(CreateDevice());
    IDirect3DTexture9* target = nullptr;
    ASSERT_EQ(
        Device()->CreateTexture(64, 64, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target, nullptr),
        D3D_OK);
    EXPECT_FALSE(CreateDevice());
    EXPECT_EQ(m_Log.Count("Reset D3D device failed, result: 8876086c"), 1);
    // A refused reset leaves the device unusable until a later reset succeeds.
    EXPECT_EQ(Device()->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    // Gives up the only reference, so the texture no longer blocks the next reset.
    target->Release();
    EXPECT_TRUE(CreateDevice());
}

TEST_F(DeviceLayerTest, ACapabilityFailureFailsTheCreation)
{
    // Only one call fails, so the second attempt can read the capabilities.
    NullBackend::Instance().FailNext(DeviceCall::GetDeviceCaps, D3DERR_INVALIDCALL);
    EXPECT_FALSE(CreateDevice());
    EXPECT_EQ(m_Log.Count("[graphics][3]: Get device capabilities failed, result: 8876086c"), 1);
    // The device exists; the next attempt resets it.
    EXPECT_TRUE(CreateDevice());
    EXPECT_EQ(Null()->ResetCount(), 1);
}

// Both modes fail with the same result, so the two calls leave a single log line.
TEST_F(DeviceLayerTest, NoWindowIsAFailureNotACrash)
{
    EXPECT_FALSE(CD3DDevice::Instance().CreateOrReset(nullptr, 0, 0, false));
    EXPECT_FALSE(CD3DDevice::Instance().CreateOrReset(nullptr, 0, 0, true));
    EXPECT_EQ(m_Log.Count("Create D3D device failed, result: 8876086c"), 1);
}

} // namespace
