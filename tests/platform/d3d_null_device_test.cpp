// The null device: texture memory and locking, the rules of Reset and device
// loss, object lifetimes and argument checks shared with the GL backend.
#include "platform/NativeWindow.h"
#include "platform/d3d/D3D9.h"
#include "platform/d3d/NullDevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using namespace vx::platform::d3d;

// Drives the null Direct3D device through the ordinary Direct3D 9 interfaces and checks return
// codes, pixel memory and reference counts without a real display. SetUp builds a fresh window,
// factory and device for each fixture test, and TearDown gives them back. Tests act through the
// device pointer, then look behind it through the concrete null device or the shared backend,
// which also holds switches such as memory limits and injected failures. Because the backend
// outlives a single device, it is restored before each fixture test. The last test stands outside
// the fixture, since it is about creations that must leave no device.
class NullDeviceTest : public ::testing::Test {
protected:
    // The backend is chosen before Direct3DCreate9, so that the factory hands out a null device;
    // the final assertion proves this by comparing the backend's device with the one just created.
    void SetUp() override
    {
        SetDeviceBackend(DeviceBackend::Null);
        NullBackend::Instance().Restore();
        window = vx::platform::CreateVirtualWindow(640, 480);
        d3d = Direct3DCreate9(31);
        ASSERT_NE(d3d, nullptr);
        D3DPRESENT_PARAMETERS p = Parameters();
        ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &p, &device),
                  D3D_OK);
        null = NullBackend::Instance().Device();
        ASSERT_EQ(null, device);
    }
    // Runs even when an assertion in SetUp stopped it early, hence the null checks. A test that
    // releases the device itself must also clear the pointer, or it would be released twice here.
    void TearDown() override
    {
        if (device) device->Release();
        if (d3d) d3d->Release();
        vx::platform::DestroyNativeWindow(window);
    }
    // Leaves the back buffer size at zero, which a windowed device replaces with the client size.
    // Reset writes the resolved size into the structure, so a test wanting an unresolved request
    // takes a new copy.
    static D3DPRESENT_PARAMETERS Parameters()
    {
        D3DPRESENT_PARAMETERS p{};
        p.BackBufferFormat = D3DFMT_X8R8G8B8;
        p.BackBufferCount = 1;
        p.SwapEffect = D3DSWAPEFFECT_DISCARD;
        p.Windowed = TRUE;
        p.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
        return p;
    }
    // The caller owns the returned reference. A failed creation is reported with EXPECT because
    // ASSERT returns without a value and cannot be used in a function that returns one.
    IDirect3DTexture9* Make(UINT w, UINT h, D3DFORMAT f, DWORD usage = 0, D3DPOOL pool = D3DPOOL_MANAGED)
    {
        IDirect3DTexture9* t = nullptr;
        EXPECT_EQ(device->CreateTexture(w, h, 1, usage, f, pool, &t, nullptr), D3D_OK);
        return t;
    }

    vx::platform::NativeWindow* window = nullptr;
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    // The same object as device, seen through its concrete type. It holds no reference of its own,
    // so it must not be used once device has been released for the last time.
    NullDevice* null = nullptr;
};

TEST_F(NullDeviceTest, AWindowedBackBufferTakesTheClientSize)
{
    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(device->GetRenderTarget(0, &back), D3D_OK);
    D3DSURFACE_DESC d{};
    ASSERT_EQ(back->GetDesc(&d), D3D_OK);
    EXPECT_EQ(d.Width, 640u);
    EXPECT_EQ(d.Height, 480u);
    EXPECT_EQ(d.Format, D3DFMT_X8R8G8B8);
    back->Release();
    // The size is resolved for the back buffer only; the recorded request keeps the zero that was
    // passed in.
    EXPECT_EQ(null->RequestedParameters().BackBufferWidth, 0u);
}

TEST_F(NullDeviceTest, TexturesKeepTheirPixelsInDirect3DsLayout)
{
    // The sizes are picked so that rounding shows. R5G6B5 at width 3 needs 6 bytes and gets a
    // pitch of 8; DXT1 at width 10 needs 3 blocks of 8 bytes, which gives 24.
    struct Case {
        D3DFORMAT format;
        UINT width, height;
        INT pitch;
    };
    // Rows are 4-byte aligned; DXT rows are rows of 4x4 blocks.
    for (const Case c :
         {Case{D3DFMT_A8R8G8B8, 33, 7, 132}, Case{D3DFMT_R5G6B5, 3, 5, 8}, Case{D3DFMT_A4R4G4B4, 4, 4, 8},
          Case{D3DFMT_A1R5G5B5, 5, 2, 12}, Case{D3DFMT_DXT1, 10, 9, 24}, Case{D3DFMT_DXT5, 8, 8, 32}}) {
        SCOPED_TRACE(c.format);
        IDirect3DTexture9* t = Make(c.width, c.height, c.format);
        ASSERT_NE(t, nullptr);
        D3DLOCKED_RECT r{};
        ASSERT_EQ(t->LockRect(0, &r, nullptr, D3DLOCK_DISCARD | D3DLOCK_NOSYSLOCK), D3D_OK);
        EXPECT_EQ(r.Pitch, c.pitch);
        bool block = false;
        FormatBytes(c.format, &block);
        // A compressed height rounds up to whole blocks: 9 pixels make (9 + 3) / 4 = 3 rows.
        // Looping over 9 rows would run past the locked memory.
        const UINT rows = block ? (c.height + 3) / 4 : c.height;
        auto* bytes = static_cast<BYTE*>(r.pBits);
        // Fills the full pitch, padding included, with values that differ between neighbouring
        // rows and columns, so a wrong pitch or shifted row shows up in the comparison.
        for (UINT y = 0; y < rows; ++y)
            for (INT x = 0; x < r.Pitch; ++x) bytes[y * r.Pitch + x] = static_cast<BYTE>(x * 7 + y * 13);
        ASSERT_EQ(t->UnlockRect(0), D3D_OK);
        // The pointer is fetched again because the one from the first lock is valid only until
        // UnlockRect.
        ASSERT_EQ(t->LockRect(0, &r, nullptr, D3DLOCK_READONLY), D3D_OK);
        bytes = static_cast<BYTE*>(r.pBits);
        for (UINT y = 0; y < rows; ++y)
            for (INT x = 0; x < r.Pitch; ++x) ASSERT_EQ(bytes[y * r.Pitch + x], static_cast<BYTE>(x * 7 + y * 13));
        t->UnlockRect(0);
        t->Release();
    }
}

TEST_F(NullDeviceTest, LockRulesFollowDirect3D)
{
    IDirect3DTexture9* t = Make(16, 16, D3DFMT_A8R8G8B8);
    D3DLOCKED_RECT r{};
    const RECT sub{4, 2, 8, 6};
    ASSERT_EQ(t->LockRect(0, &r, &sub, 0), D3D_OK);
    D3DLOCKED_RECT again{};
    EXPECT_EQ(t->LockRect(0, &again, nullptr, 0), D3DERR_INVALIDCALL); // locked already
    // With a sub-rectangle, pBits points at its top left corner, here x 4, y 2, and not at the
    // start of the texture.
    static_cast<DWORD*>(r.pBits)[0] = 0x11223344;
    ASSERT_EQ(t->UnlockRect(0), D3D_OK);
    EXPECT_EQ(t->UnlockRect(0), D3DERR_INVALIDCALL);
    ASSERT_EQ(t->LockRect(0, &r, nullptr, D3DLOCK_READONLY), D3D_OK);
    // The whole-texture lock finds the same pixel at row 2, column 4. The pitch is 16 pixels, so
    // its index is 2 * 16 + 4 = 36.
    EXPECT_EQ(static_cast<DWORD*>(r.pBits)[2 * 16 + 4], 0x11223344u);
    t->UnlockRect(0);

    // In turn: one pixel past the right edge, a negative left edge, zero width, and right and
    // bottom smaller than left and top.
    for (const RECT bad : {RECT{0, 0, 17, 4}, RECT{-1, 0, 4, 4}, RECT{4, 4, 4, 8}, RECT{8, 8, 2, 2}})
        EXPECT_EQ(t->LockRect(0, &r, &bad, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(t->LockRect(1, &r, nullptr, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(t->LockRect(0, nullptr, nullptr, 0), D3DERR_INVALIDCALL);
    t->Release();

    IDirect3DTexture9* dxt = Make(16, 16, D3DFMT_DXT3);
    // Left edge 2 falls inside a 4x4 block, and a compressed texture can be addressed only in
    // whole blocks.
    const RECT unaligned{2, 0, 8, 8};
    EXPECT_EQ(dxt->LockRect(0, &r, &unaligned, 0), D3DERR_INVALIDCALL);
    dxt->Release();

    // A default-pool texture is lockable only as a dynamic texture (or a target, read back).
    IDirect3DTexture9* plain = Make(8, 8, D3DFMT_A8R8G8B8, 0, D3DPOOL_DEFAULT);
    EXPECT_EQ(plain->LockRect(0, &r, nullptr, 0), D3DERR_INVALIDCALL);
    plain->Release();
    IDirect3DTexture9* dynamic = Make(8, 8, D3DFMT_A8R8G8B8, D3DUSAGE_DYNAMIC, D3DPOOL_DEFAULT);
    EXPECT_EQ(dynamic->LockRect(0, &r, nullptr, D3DLOCK_DISCARD), D3D_OK);
    dynamic->UnlockRect(0);
    dynamic->Release();
}

TEST_F(NullDeviceTest, BadCreationsFailWithoutAnObject)
{
    struct Case {
        UINT w, h, levels;
        DWORD usage;
        D3DFORMAT format;
        D3DPOOL pool;
    };
    // Each row breaks one rule: zero width, zero height, excessive width, more levels than the 5 a
    // 16x16 texture has, an unknown format, a managed render target, a render target in R5G6B5,
    // and a managed dynamic texture.
    const Case cases[] = {
        {0, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED},
        {16, 0, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED},
        {100000, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED},
        {16, 16, 9, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED},
        {16, 16, 1, 0, static_cast<D3DFORMAT>(12345), D3DPOOL_MANAGED},
        {16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED},
        {16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_R5G6B5, D3DPOOL_DEFAULT},
        {16, 16, 1, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED},
    };
    for (const Case& c : cases) {
        // Starts as a non-null address that is never dereferenced, so the null check below proves
        // that the failing call cleared the output.
        IDirect3DTexture9* t = reinterpret_cast<IDirect3DTexture9*>(this);
        EXPECT_EQ(device->CreateTexture(c.w, c.h, c.levels, c.usage, c.format, c.pool, &t, nullptr),
                  D3DERR_INVALIDCALL);
        EXPECT_EQ(t, nullptr);
    }
    EXPECT_EQ(device->CreateTexture(16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, nullptr, nullptr),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(null->LiveTextureCount(), 0);

    // Without compressed formats DXT is refused.
    NullBackend::Instance().SetCompressedTexturesSupported(false);
    IDirect3DTexture9* t = nullptr;
    EXPECT_EQ(device->CreateTexture(16, 16, 1, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &t, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_DXT1),
              D3DERR_NOTAVAILABLE);
    // A full mip chain: 16, 8, 4, 2, 1.
    ASSERT_EQ(device->CreateTexture(16, 16, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr), D3D_OK);
    EXPECT_EQ(t->GetLevelCount(), 5u);
    t->Release();

    // The limit is 16384 bytes, exactly one 64x64 texture at 4 bytes a pixel. The first creation
    // uses it all, so even the 256 bytes of an 8x8 texture are refused. The mip chain texture has
    // to be released before this, or it would count as well.
    NullBackend::Instance().SetTextureMemoryLimit(64 * 64 * 4);
    ASSERT_EQ(device->CreateTexture(64, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr), D3D_OK);
    IDirect3DTexture9* more = nullptr;
    EXPECT_EQ(device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &more, nullptr),
              D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(more, nullptr);
    t->Release();
}

TEST_F(NullDeviceTest, ResetNeedsEveryDefaultPoolObjectGone)
{
    IDirect3DTexture9* managed = Make(8, 8, D3DFMT_A8R8G8B8);
    D3DLOCKED_RECT r{};
    ASSERT_EQ(managed->LockRect(0, &r, nullptr, 0), D3D_OK);
    static_cast<DWORD*>(r.pBits)[5] = 0xCAFEBABE;
    managed->UnlockRect(0);
    // Two default-pool references are now held, this target and the back buffer below. They are
    // released one at a time to show that either alone blocks Reset.
    IDirect3DTexture9* target = Make(8, 8, D3DFMT_X8R8G8B8, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT);
    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(device->GetRenderTarget(0, &back), D3D_OK);

    D3DPRESENT_PARAMETERS p = Parameters();
    EXPECT_EQ(device->Reset(&p), D3DERR_INVALIDCALL);
    // A refused Reset is not harmless: the device, which was working before, now reports that it
    // needs a reset until one succeeds.
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    target->Release();
    EXPECT_EQ(device->Reset(&p), D3DERR_INVALIDCALL); // the back buffer is still held
    back->Release();
    // Starts again from a zero size, so the width checked below can only have been written by the
    // successful Reset.
    p = Parameters();
    ASSERT_EQ(device->Reset(&p), D3D_OK);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
    EXPECT_EQ(p.BackBufferWidth, 640u); // filled in, as Direct3D does

    // Managed textures survive with their pixels.
    ASSERT_EQ(managed->LockRect(0, &r, nullptr, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(static_cast<DWORD*>(r.pBits)[5], 0xCAFEBABEu);
    managed->UnlockRect(0);
    managed->Release();
}

TEST_F(NullDeviceTest, ALostDeviceRefusesPresentAndResetUntilItCanBeReset)
{
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    // The loss comes in the middle of a scene, where drawing and EndScene still report success. A
    // caller learns of it only from Present or TestCooperativeLevel.
    null->SimulateDeviceLost();
    BYTE v[32 * 3] = {};
    EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, 32), D3D_OK); // silently dropped
    EXPECT_TRUE(null->Draws().empty());
    ASSERT_EQ(device->EndScene(), D3D_OK);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
    D3DPRESENT_PARAMETERS p = Parameters();
    EXPECT_EQ(device->Reset(&p), D3DERR_DEVICELOST);
    // Moves from lost to resettable. Present goes on failing with the same code, but Reset is now
    // accepted and brings the device back.
    null->SimulateDeviceNotReset();
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    EXPECT_EQ(device->Reset(&p), D3D_OK);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
}

TEST_F(NullDeviceTest, DrawsAreRecordedWithTheirState)
{
    IDirect3DTexture9* t = Make(4, 4, D3DFMT_A8R8G8B8);
    device->SetFVF(0x1C4);
    device->SetTexture(0, t);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    float vertices[6 * 8] = {};
    // Eight floats make one 32-byte vertex, so element 8 is the first float of the second vertex.
    vertices[8] = 42.0f;
    EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, vertices, 32), D3DERR_INVALIDCALL); // outside a scene
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    EXPECT_EQ(device->BeginScene(), D3DERR_INVALIDCALL);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, vertices, 32), D3D_OK);
    EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, nullptr, 32), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->DrawPrimitiveUP(static_cast<D3DPRIMITIVETYPE>(9), 2, vertices, 32), D3DERR_INVALIDCALL);
    // Only the valid draw is recorded; the one outside the scene, the one with null vertices and
    // the one with an unknown primitive type leave no trace.
    ASSERT_EQ(null->Draws().size(), 1u);
    const DrawRecord& d = null->Draws()[0];
    EXPECT_EQ(d.vertexCount, 6u);
    EXPECT_EQ(d.fvf, 0x1C4u);
    EXPECT_EQ(d.textures[0], t);
    EXPECT_EQ(d.srcBlend, static_cast<DWORD>(D3DBLEND_SRCALPHA));
    // Two triangles make 6 vertices of 32 bytes, 192 in all. The record holds the vertex bytes
    // themselves, and the marker is found at offset 32.
    ASSERT_EQ(d.vertices.size(), 192u);
    float second = 0;
    std::memcpy(&second, d.vertices.data() + 32, 4);
    EXPECT_EQ(second, 42.0f);
    device->EndScene();
    t->Release();
}

TEST_F(NullDeviceTest, BoundObjectsLiveUntilUnboundAndOutliveTheirDevice)
{
    IDirect3DTexture9* t = Make(4, 4, D3DFMT_A8R8G8B8);
    ASSERT_EQ(device->SetTexture(0, t), D3D_OK);
    t->Release();
    EXPECT_EQ(null->LiveTextureCount(), 1); // the device holds it
    device->SetTexture(0, nullptr);
    EXPECT_EQ(null->LiveTextureCount(), 0);

    // Level surfaces share their texture's count.
    IDirect3DTexture9* target = Make(8, 8, D3DFMT_A8R8G8B8, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT);
    IDirect3DSurface9* s = nullptr;
    ASSERT_EQ(target->GetSurfaceLevel(0, &s), D3D_OK);
    ASSERT_EQ(device->SetRenderTarget(0, s), D3D_OK);
    target->Release();
    s->Release();
    // Both references taken here are gone, yet the texture lives on because its surface is still
    // bound as the render target.
    EXPECT_EQ(null->LiveTextureCount(), 1);
    EXPECT_EQ(device->SetRenderTarget(0, nullptr), D3DERR_INVALIDCALL);
    IDirect3DTexture9* plain = Make(8, 8, D3DFMT_A8R8G8B8);
    ASSERT_EQ(plain->GetSurfaceLevel(0, &s), D3D_OK);
    EXPECT_EQ(device->SetRenderTarget(0, s), D3DERR_INVALIDCALL); // not a render target
    s->Release();
    EXPECT_EQ(device->SetTexture(99, plain), D3DERR_INVALIDCALL);

    // A texture released after its device still reads and writes its memory.
    device->Release();
    // Cleared so that TearDown does not release the device a second time.
    device = nullptr;
    EXPECT_EQ(NullBackend::Instance().Device(), nullptr);
    D3DLOCKED_RECT r{};
    ASSERT_EQ(plain->LockRect(0, &r, nullptr, 0), D3D_OK);
    static_cast<DWORD*>(r.pBits)[0] = 1;
    EXPECT_EQ(plain->UnlockRect(0), D3D_OK);
    plain->Release();
}

TEST_F(NullDeviceTest, InjectedFailuresAndQueries)
{
    // The count of 2 makes exactly the next two calls fail; the third goes through, so no explicit
    // clearing is needed.
    NullBackend::Instance().FailNext(DeviceCall::BeginScene, D3DERR_INVALIDCALL, 2);
    EXPECT_EQ(device->BeginScene(), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->BeginScene(), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->BeginScene(), D3D_OK);
    device->EndScene();

    IDirect3DQuery9* q = nullptr;
    NullBackend::Instance().SetQueryPendingPolls(2);
    ASSERT_EQ(device->CreateQuery(D3DQUERYTYPE_EVENT, &q), D3D_OK);
    q->Issue(D3DISSUE_END);
    BYTE done = 0;
    // With two pending polls set, the first two calls answer S_FALSE and the third S_OK, with the
    // result written to done.
    EXPECT_EQ(q->GetData(&done, 1, D3DGETDATA_FLUSH), S_FALSE);
    EXPECT_EQ(q->GetData(&done, 1, D3DGETDATA_FLUSH), S_FALSE);
    EXPECT_EQ(q->GetData(&done, 1, D3DGETDATA_FLUSH), S_OK);
    EXPECT_EQ(done, 1);
    q->Release();
    EXPECT_EQ(device->CreateQuery(D3DQUERYTYPE_OCCLUSION, &q), D3DERR_NOTAVAILABLE);
    NullBackend::Instance().SetQueriesSupported(false);
    EXPECT_EQ(device->CreateQuery(D3DQUERYTYPE_EVENT, &q), D3DERR_NOTAVAILABLE);
    // q still held the address of the released query before the refused creations, so null here
    // shows that a refusal clears the output.
    EXPECT_EQ(q, nullptr);
}

TEST(NullDirect3DTest, ModesAndBadDeviceRequests)
{
    SetDeviceBackend(DeviceBackend::Null);
    IDirect3D9* d3d = Direct3DCreate9(31);
    ASSERT_NE(d3d, nullptr);
    const UINT n = d3d->GetAdapterModeCount(0, D3DFMT_X8R8G8B8);
    EXPECT_EQ(n, NullBackend::Instance().DisplayModes().size());
    D3DDISPLAYMODE m{};
    // Mode indices run from 0 to n - 1, so the last one is valid and n itself is refused below.
    ASSERT_EQ(d3d->EnumAdapterModes(0, D3DFMT_X8R8G8B8, n - 1, &m), D3D_OK);
    EXPECT_EQ(m.Width, 1920u);
    EXPECT_EQ(d3d->EnumAdapterModes(0, D3DFMT_X8R8G8B8, n, &m), D3DERR_INVALIDCALL);
    EXPECT_EQ(d3d->GetAdapterModeCount(0, D3DFMT_R5G6B5), 0u);

    IDirect3DDevice9* device = nullptr;
    D3DPRESENT_PARAMETERS p{};
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    p.Windowed = FALSE; // full screen without a size
    p.BackBufferFormat = D3DFMT_X8R8G8B8;
    auto* window = vx::platform::CreateVirtualWindow(100, 100);
    EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, 0, &p, &device), D3DERR_INVALIDCALL);
    // Windowed mode makes the zero size acceptable, which leaves the missing window, and then the
    // missing parameters, as the only reason for refusal.
    p.Windowed = TRUE;
    EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0, &p, &device), D3DERR_INVALIDCALL);
    EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, 0, nullptr, &device), D3DERR_INVALIDCALL);
    EXPECT_EQ(device, nullptr);
    // A refused creation must not leave a device registered with the backend either.
    EXPECT_EQ(NullBackend::Instance().Device(), nullptr);
    vx::platform::DestroyNativeWindow(window);
    d3d->Release();
}

} // namespace
