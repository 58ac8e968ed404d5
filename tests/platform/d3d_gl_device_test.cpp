// The OpenGL backend under Mesa (llvmpipe), on SDL's offscreen driver: pixels
// read back from the back buffer after real rasterisation.
#include "platform/NativeWindow.h"
#include "platform/d3d/D3D9.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace vx::platform::d3d;

constexpr int kWidth = 96;
constexpr int kHeight = 64;

struct Vertex {
    float x, y, z, rhw;
    DWORD diffuse, specular;
    float u, v;
};

int Channel(DWORD argb, int shift) { return static_cast<int>((argb >> shift) & 0xFF); }

::testing::AssertionResult Near(DWORD got, DWORD want, int tolerance)
{
    for (int shift : {0, 8, 16, 24})
        if (std::abs(Channel(got, shift) - Channel(want, shift)) > tolerance)
            return ::testing::AssertionFailure() << std::hex << "got 0x" << got << ", want 0x" << want;
    return ::testing::AssertionSuccess();
}

class GlDeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetDeviceBackend(DeviceBackend::OpenGL);
        std::string error;
        window = vx::platform::CreateHiddenGlWindow(kWidth, kHeight, &error);
        if (!window) GTEST_SKIP() << "no SDL window here: " << error;
        d3d = Direct3DCreate9(31);
        if (!d3d) GTEST_SKIP() << "no Direct3D object: " << LastDeviceError();
        D3DPRESENT_PARAMETERS p = Parameters();
        const HRESULT hr =
            d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &p, &device);
        if (FAILED(hr)) GTEST_SKIP() << "no OpenGL 3.3 core context: " << LastDeviceError();
        ASSERT_EQ(p.BackBufferWidth, static_cast<UINT>(kWidth));
        ASSERT_EQ(p.BackBufferHeight, static_cast<UINT>(kHeight));
        ASSERT_EQ(device->GetRenderTarget(0, &backBuffer), D3D_OK);
        DefaultState();
        ASSERT_EQ(device->BeginScene(), D3D_OK);
    }
    void TearDown() override
    {
        for (IDirect3DTexture9* t : textures) t->Release();
        if (backBuffer) backBuffer->Release();
        if (device) device->Release();
        if (d3d) d3d->Release();
        vx::platform::DestroyNativeWindow(window);
    }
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
    // The device reset to a back buffer of this size (0: the window's own
    // framebuffer), in the default state with the copying blend (one, zero),
    // cleared to black and in a scene; its size in w and h.
    void StartOnBackBuffer(UINT size, int& w, int& h)
    {
        device->EndScene();
        backBuffer->Release();
        backBuffer = nullptr;
        D3DPRESENT_PARAMETERS p = Parameters();
        p.BackBufferWidth = size;
        p.BackBufferHeight = size;
        ASSERT_EQ(device->Reset(&p), D3D_OK);
        ASSERT_EQ(device->GetRenderTarget(0, &backBuffer), D3D_OK);
        D3DSURFACE_DESC d{};
        backBuffer->GetDesc(&d);
        w = static_cast<int>(d.Width), h = static_cast<int>(d.Height);
        DefaultState();
        ASSERT_EQ(device->BeginScene(), D3D_OK);
        Blend(1);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 0, 0);
    }
    // The fixture's device made again (its textures go first) with a back
    // buffer of width by height (0: the window's size), the environment
    // variables given set while it is made; in the default state, outside a
    // scene. False, with the failure told, when there is no device.
    bool RecreateDevice(UINT width, UINT height, std::initializer_list<std::pair<const char*, const char*>> env)
    {
        for (IDirect3DTexture9* t : textures) t->Release();
        textures.clear();
        if (backBuffer) backBuffer->Release();
        backBuffer = nullptr;
        if (device) {
            device->EndScene();
            device->Release();
            device = nullptr;
        }
        for (const auto& [name, value] : env) setenv(name, value, 1);
        D3DPRESENT_PARAMETERS p = Parameters();
        p.BackBufferWidth = width;
        p.BackBufferHeight = height;
        const HRESULT hr =
            d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &p, &device);
        for (const auto& [name, value] : env) unsetenv(name);
        EXPECT_EQ(hr, D3D_OK);
        if (!device) return false;
        EXPECT_EQ(device->GetRenderTarget(0, &backBuffer), D3D_OK);
        DefaultState();
        return backBuffer != nullptr;
    }
    // The engine's default state: texture times vertex colour, alpha blending.
    void DefaultState()
    {
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        device->SetFVF(0x1C4);
        for (DWORD s = 0; s < 2; ++s) {
            const DWORD op = s == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
            device->SetTextureStageState(s, D3DTSS_COLOROP, op);
            device->SetTextureStageState(s, D3DTSS_COLORARG1, D3DTA_TEXTURE);
            device->SetTextureStageState(s, D3DTSS_COLORARG2, D3DTA_CURRENT);
            device->SetTextureStageState(s, D3DTSS_ALPHAOP, op);
            device->SetTextureStageState(s, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
            device->SetTextureStageState(s, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
            device->SetTextureStageState(s, D3DTSS_TEXCOORDINDEX, 0);
            device->SetSamplerState(s, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
            device->SetSamplerState(s, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
            device->SetSamplerState(s, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
            device->SetSamplerState(s, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
            device->SetSamplerState(s, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
        }
        Blend(2);
    }
    void Blend(int mode)
    {
        const DWORD src = mode == 1 ? D3DBLEND_ONE : D3DBLEND_SRCALPHA;
        const DWORD dest = mode == 1 ? D3DBLEND_ZERO : mode == 2 ? D3DBLEND_INVSRCALPHA : D3DBLEND_ONE;
        device->SetRenderState(D3DRS_SRCBLEND, src);
        device->SetRenderState(D3DRS_DESTBLEND, dest);
    }
    // A texture whose level 0 is filled by fill(x, y) (a DWORD per pixel for
    // 32-bit formats, a WORD for 16-bit ones).
    IDirect3DTexture9* Texture(UINT w, UINT h, D3DFORMAT format, const std::function<DWORD(UINT, UINT)>& fill,
                               DWORD usage = 0, D3DPOOL pool = D3DPOOL_MANAGED)
    {
        IDirect3DTexture9* t = nullptr;
        if (device->CreateTexture(w, h, 1, usage, format, pool, &t, nullptr) != D3D_OK) return nullptr;
        textures.push_back(t);
        D3DLOCKED_RECT r{};
        EXPECT_EQ(t->LockRect(0, &r, nullptr, D3DLOCK_DISCARD), D3D_OK);
        const UINT bytes = FormatBytes(format);
        for (UINT y = 0; y < h; ++y)
            for (UINT x = 0; x < w; ++x) {
                BYTE* p = static_cast<BYTE*>(r.pBits) + y * r.Pitch + x * bytes;
                const DWORD v = fill(x, y);
                std::memcpy(p, &v, bytes);
            }
        EXPECT_EQ(t->UnlockRect(0), D3D_OK);
        return t;
    }
    // A w by h rectangle at (x, y), shifted by half a pixel as the engine does.
    void Quad(float x, float y, float w, float h, DWORD color, IDirect3DTexture9* texture)
    {
        x -= 0.5f;
        y -= 0.5f;
        const Vertex v[6] = {{x, y, 0, 1, color, 0, 0, 0},     {x + w, y, 0, 1, color, 0, 1, 0},
                             {x, y + h, 0, 1, color, 0, 0, 1}, {x, y + h, 0, 1, color, 0, 0, 1},
                             {x + w, y, 0, 1, color, 0, 1, 0}, {x + w, y + h, 0, 1, color, 0, 1, 1}};
        device->SetTexture(0, texture);
        ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, v, sizeof(Vertex)), D3D_OK);
    }
    std::vector<DWORD> Read(IDirect3DSurface9* surface)
    {
        D3DSURFACE_DESC d{};
        surface->GetDesc(&d);
        std::vector<DWORD> pixels(static_cast<std::size_t>(d.Width) * d.Height);
        D3DLOCKED_RECT r{};
        EXPECT_EQ(surface->LockRect(&r, nullptr, D3DLOCK_READONLY), D3D_OK);
        if (!r.pBits) return pixels;
        for (UINT y = 0; y < d.Height; ++y)
            std::memcpy(&pixels[y * d.Width], static_cast<BYTE*>(r.pBits) + y * r.Pitch, d.Width * 4);
        surface->UnlockRect();
        return pixels;
    }
    DWORD BackPixel(const std::vector<DWORD>& pixels, int x, int y) { return pixels[y * kWidth + x]; }

    vx::platform::NativeWindow* window = nullptr;
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    IDirect3DSurface9* backBuffer = nullptr;
    std::vector<IDirect3DTexture9*> textures;
};

DWORD Noise(UINT x, UINT y)
{
    DWORD s = x * 7919u + y * 104729u + 12345u;
    s = s * 214013u + 2531011u;
    return 0xFF000000u | ((s >> 8) & 0xFFFFFFu);
}

TEST_F(GlDeviceTest, AOneToOneBlitReadsBackIdenticalPixels)
{
    IDirect3DTexture9* full = Texture(kWidth, kHeight, D3DFMT_A8R8G8B8, Noise);
    IDirect3DTexture9* small = Texture(16, 12, D3DFMT_A8R8G8B8, [](UINT x, UINT y) { return Noise(y, x); });
    ASSERT_NE(full, nullptr);
    Blend(1);
    Quad(0, 0, kWidth, kHeight, 0xFFFFFFFFu, full);
    Quad(37, 21, 16, 12, 0xFFFFFFFFu, small);
    device->EndScene();
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    const auto pixels = Read(backBuffer);
    int wrong = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const bool inSmall = x >= 37 && x < 53 && y >= 21 && y < 33;
            const DWORD want = inSmall ? Noise(static_cast<UINT>(y - 21), static_cast<UINT>(x - 37))
                                       : Noise(static_cast<UINT>(x), static_cast<UINT>(y));
            if (BackPixel(pixels, x, y) != want && ++wrong < 5)
                ADD_FAILURE() << "pixel (" << x << ", " << y << "): " << std::hex << BackPixel(pixels, x, y)
                              << " instead of " << want;
        }
    EXPECT_EQ(wrong, 0);
}

TEST_F(GlDeviceTest, BlendModesOverAKnownBackground)
{
    const DWORD background = 0xFF285078; // 40, 80, 120
    const DWORD source = 0x80C86432;     // alpha 128; 200, 100, 50
    IDirect3DTexture9* t = Texture(8, 8, D3DFMT_A8R8G8B8, [&](UINT, UINT) { return source; });
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, background, 0, 0), D3D_OK);
    struct Case {
        int mode;
        DWORD expected;
    };
    const Case cases[] = {
        {1, 0xFFC86432}, // the source replaces the target
        {2, 0xFF785A55}, // s * a + d * (1 - a): 120, 90, 85
        {3, 0xFF8C8291}, // s * a + d: 140, 130, 145
    };
    for (int i = 0; i < 3; ++i) {
        Blend(cases[i].mode);
        Quad(static_cast<float>(10 + 20 * i), 10, 8, 8, 0xFFFFFFFFu, t);
    }
    device->EndScene();
    const auto pixels = Read(backBuffer);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(cases[i].mode);
        EXPECT_TRUE(Near(BackPixel(pixels, 14 + 20 * i, 14), cases[i].expected, 1));
        EXPECT_EQ(BackPixel(pixels, 9 + 20 * i, 14), background); // untouched beside it
    }
}

TEST_F(GlDeviceTest, TheVertexColourModulatesTheTexture)
{
    IDirect3DTexture9* t = Texture(8, 8, D3DFMT_A8R8G8B8, [](UINT, UINT) { return 0xFFC86432u; });
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 0, 0);
    Blend(2);
    Quad(0, 0, 8, 8, 0xFF80FF40u, t);        // 128, 255, 64
    Quad(16, 0, 8, 8, 0x80FFFFFFu, t);       // half transparent over black
    Quad(32, 0, 8, 8, 0xFF123456u, nullptr); // no texture: the vertex colour alone
    device->EndScene();
    const auto pixels = Read(backBuffer);
    EXPECT_TRUE(Near(BackPixel(pixels, 4, 4), 0xFF64640D, 1));  // 100, 100, 12.5
    EXPECT_TRUE(Near(BackPixel(pixels, 20, 4), 0xFF643219, 1)); // 100, 50, 25
    EXPECT_EQ(BackPixel(pixels, 36, 4), 0xFF123456u);
}

TEST_F(GlDeviceTest, ATargetTextureIsRenderedAndSampledTheRightWayUp)
{
    IDirect3DTexture9* target = nullptr;
    ASSERT_EQ(
        device->CreateTexture(32, 32, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target, nullptr),
        D3D_OK);
    textures.push_back(target);
    IDirect3DSurface9* surface = nullptr;
    ASSERT_EQ(target->GetSurfaceLevel(0, &surface), D3D_OK);
    ASSERT_EQ(device->SetRenderTarget(0, surface), D3D_OK);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000u, 0, 0);
    Blend(1);
    Quad(0, 0, 32, 16, 0xFF00FF00u, nullptr); // top half green
    const auto inTarget = Read(surface);
    EXPECT_EQ(inTarget[2 * 32 + 5], 0xFF00FF00u);
    EXPECT_EQ(inTarget[30 * 32 + 5], 0xFFFF0000u);
    surface->Release();

    ASSERT_EQ(device->SetRenderTarget(0, backBuffer), D3D_OK);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 0, 0);
    Quad(10, 5, 32, 32, 0xFFFFFFFFu, target);
    device->EndScene();
    const auto pixels = Read(backBuffer);
    for (int y = 0; y < 32; ++y) {
        SCOPED_TRACE(y);
        ASSERT_EQ(BackPixel(pixels, 20, 5 + y), y < 16 ? 0xFF00FF00u : 0xFFFF0000u);
    }
    EXPECT_EQ(BackPixel(pixels, 9, 10), 0xFF000000u);
}

TEST_F(GlDeviceTest, TheTextureManagersFormatsDrawTheirColours)
{
    struct Case {
        D3DFORMAT format;
        DWORD raw;
        DWORD expected;
    };
    const Case cases[] = {
        {D3DFMT_A8R8G8B8, 0xFF123456, 0xFF123456},
        {D3DFMT_X8R8G8B8, 0x00123456, 0xFF123456}, // the alpha byte is ignored
        {D3DFMT_A4R4G4B4, 0xF84C, 0xFF8844CC},
        {D3DFMT_R5G6B5, 0xF800, 0xFFFF0000},
        {D3DFMT_R5G6B5, 0x07E0, 0xFF00FF00},
        {D3DFMT_A1R5G5B5, 0x801F, 0xFF0000FF},
    };
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 0, 0);
    Blend(2);
    int i = 0;
    for (const Case& c : cases) {
        IDirect3DTexture9* t = Texture(5, 3, c.format, [&](UINT, UINT) { return c.raw; });
        ASSERT_NE(t, nullptr) << c.format;
        Quad(static_cast<float>(8 * i), 0, 5, 3, 0xFFFFFFFFu, t);
        ++i;
    }
    // A transparent A1R5G5B5 pixel lets the background through.
    IDirect3DTexture9* clear = Texture(4, 4, D3DFMT_A1R5G5B5, [](UINT, UINT) { return 0x7FFFu; });
    Quad(0, 20, 4, 4, 0xFFFFFFFFu, clear);
    device->EndScene();
    const auto pixels = Read(backBuffer);
    i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(BackPixel(pixels, 8 * i + 2, 1), c.expected);
        ++i;
    }
    EXPECT_EQ(BackPixel(pixels, 2, 22), 0xFF000000u);
}

TEST_F(GlDeviceTest, CompressedFormatsDrawOrAreReportedUnsupported)
{
    const bool offered =
        d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_DXT1) == D3D_OK;
    IDirect3DTexture9* t = nullptr;
    const HRESULT hr = device->CreateTexture(8, 8, 1, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &t, nullptr);
    if (!offered) {
        EXPECT_EQ(hr, D3DERR_INVALIDCALL);
        GTEST_SKIP() << "the driver offers no S3TC formats";
    }
    ASSERT_EQ(hr, D3D_OK);
    textures.push_back(t);
    D3DLOCKED_RECT r{};
    ASSERT_EQ(t->LockRect(0, &r, nullptr, 0), D3D_OK);
    ASSERT_EQ(r.Pitch, 16);
    // Four blocks of solid red: colour 0 = 0xF800, colour 1 = 0, every index 0.
    const BYTE block[8] = {0x00, 0xF8, 0x00, 0x00, 0, 0, 0, 0};
    for (int row = 0; row < 2; ++row)
        for (int b = 0; b < 2; ++b) std::memcpy(static_cast<BYTE*>(r.pBits) + row * r.Pitch + b * 8, block, 8);
    ASSERT_EQ(t->UnlockRect(0), D3D_OK);
    Blend(1);
    Quad(0, 0, 8, 8, 0xFFFFFFFFu, t);
    device->EndScene();
    EXPECT_EQ(BackPixel(Read(backBuffer), 3, 3), 0xFFFF0000u);
}

TEST_F(GlDeviceTest, ADeletedTexturesNameDoesNotLingerInTheStateCache)
{
    IDirect3DTexture9* red = Texture(4, 4, D3DFMT_A8R8G8B8, [](UINT, UINT) { return 0xFFFF0000u; });
    textures.clear();
    Blend(1);
    Quad(0, 0, 4, 4, 0xFFFFFFFFu, red);
    red->Release();                 // still bound: the device keeps it
    device->SetTexture(0, nullptr); // now it goes, and its name may be given out again
    IDirect3DTexture9* blue = Texture(4, 4, D3DFMT_A8R8G8B8, [](UINT, UINT) { return 0xFF0000FFu; });
    Quad(8, 0, 4, 4, 0xFFFFFFFFu, blue);
    device->EndScene();
    const auto pixels = Read(backBuffer);
    EXPECT_EQ(BackPixel(pixels, 1, 1), 0xFFFF0000u);
    EXPECT_EQ(BackPixel(pixels, 9, 1), 0xFF0000FFu);
}

TEST_F(GlDeviceTest, EventQueriesComplete)
{
    device->EndScene();
    IDirect3DQuery9* q = nullptr;
    ASSERT_EQ(device->CreateQuery(D3DQUERYTYPE_EVENT, &q), D3D_OK);
    ASSERT_EQ(q->Issue(D3DISSUE_END), D3D_OK);
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    // Polled against a deadline, not a count: llvmpipe's threads finish the
    // frame whenever a loaded machine runs them.
    HRESULT hr = S_FALSE;
    BYTE done = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (hr == S_FALSE && std::chrono::steady_clock::now() < deadline) {
        hr = q->GetData(&done, 1, D3DGETDATA_FLUSH);
        if (hr == S_FALSE) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(done, TRUE);
    q->Release();
}

TEST_F(GlDeviceTest, AResetKeepsManagedTextures)
{
    IDirect3DTexture9* t = Texture(4, 4, D3DFMT_A8R8G8B8, [](UINT, UINT) { return 0xFF336699u; });
    device->EndScene();
    backBuffer->Release();
    backBuffer = nullptr;
    D3DPRESENT_PARAMETERS p = Parameters();
    ASSERT_EQ(device->Reset(&p), D3D_OK);
    ASSERT_EQ(device->GetRenderTarget(0, &backBuffer), D3D_OK);
    DefaultState();
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    Blend(1);
    Quad(0, 0, 4, 4, 0xFFFFFFFFu, t);
    device->EndScene();
    EXPECT_EQ(BackPixel(Read(backBuffer), 2, 2), 0xFF336699u);
}

TEST_F(GlDeviceTest, AWindowClosedUnderTheDeviceLosesItForGood)
{
    device->EndScene();
    backBuffer->Release();
    backBuffer = nullptr;
    vx::platform::DestroyNativeWindow(window);
    window = nullptr;
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    D3DPRESENT_PARAMETERS p = Parameters();
    EXPECT_EQ(device->Reset(&p), D3DERR_DEVICELOST);
    // Textures still keep their memory.
    IDirect3DTexture9* t = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr), D3D_OK);
    D3DLOCKED_RECT r{};
    EXPECT_EQ(t->LockRect(0, &r, nullptr, 0), D3D_OK);
    EXPECT_EQ(t->UnlockRect(0), D3D_OK);
    t->Release();
}

} // namespace

// The back buffer is the window's own framebuffer when it has the window's
// size and an off-screen one otherwise; in both, rectangle clears, culling by
// winding, drawing and pixels written through a lock land where Direct3D puts
// them (row 0 at the top).
TEST_F(GlDeviceTest, BothKindsOfBackBufferKeepRowsAndWindingTheDirect3DWay)
{
    for (const UINT size : {0u, 48u}) {
        SCOPED_TRACE(size == 0 ? "the window's framebuffer" : "off-screen");
        int w = 0, h = 0;
        ASSERT_NO_FATAL_FAILURE(StartOnBackBuffer(size, w, h));
        const D3DRECT cleared{4, 2, 12, 8};
        device->Clear(1, &cleared, D3DCLEAR_TARGET, 0xFFFF0000u, 0, 0);
        IDirect3DTexture9* white = Texture(4, 4, D3DFMT_A8R8G8B8, [](UINT, UINT) { return 0xFF00FF00u; });
        // Culling counter-clockwise triangles keeps the engine's clockwise quads.
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
        Quad(20, 10, 8, 6, 0xFFFFFFFFu, white);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
        Quad(20, 30, 8, 6, 0xFFFFFFFFu, white);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->EndScene();
        // Pixels written through a lock of a rectangle.
        D3DLOCKED_RECT locked{};
        const RECT written{30, 4, 34, 7};
        ASSERT_EQ(backBuffer->LockRect(&locked, &written, 0), D3D_OK);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
                reinterpret_cast<DWORD*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch)[x] = 0xFF0000FFu;
        ASSERT_EQ(backBuffer->UnlockRect(), D3D_OK);
        std::vector<DWORD> pixels = Read(backBuffer);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                DWORD want = 0xFF000000u;
                if (x >= 4 && x < 12 && y >= 2 && y < 8) want = 0xFFFF0000u;
                if (x >= 20 && x < 28 && y >= 10 && y < 16) want = 0xFF00FF00u;
                if (x >= 30 && x < 34 && y >= 4 && y < 7) want = 0xFF0000FFu;
                ASSERT_EQ(pixels[static_cast<std::size_t>(y * w + x)], want) << "at " << x << ", " << y;
            }
        ASSERT_EQ(device->BeginScene(), D3D_OK);
    }
}

// Linear filtering stays where it shows: a texture drawn at twice its size,
// or 1:1 but half a pixel off the texel grid, blends neighbouring texels,
// while a 1:1 draw on the grid reads each texel unchanged.
TEST_F(GlDeviceTest, LinearFilteringBlendsUnlessTexelsSitOnPixels)
{
    IDirect3DTexture9* t =
        Texture(4, 1, D3DFMT_A8R8G8B8, [](UINT x, UINT) { return x % 2 ? 0xFFFFFFFFu : 0xFF000000u; });
    Blend(1);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 0, 0);
    Quad(0, 0, 4, 1, 0xFFFFFFFFu, t);    // on the grid
    Quad(0, 4, 8, 1, 0xFFFFFFFFu, t);    // twice the size
    Quad(0.5f, 8, 4, 1, 0xFFFFFFFFu, t); // half a pixel off
    device->EndScene();
    const std::vector<DWORD> pixels = Read(backBuffer);
    auto grey = [](DWORD p) { return static_cast<int>(p & 0xFF); };
    for (int x = 0; x < 4; ++x) EXPECT_EQ(grey(BackPixel(pixels, x, 0)), x % 2 ? 255 : 0) << x;
    int blended = 0;
    for (int x = 0; x < 8; ++x) blended += grey(BackPixel(pixels, x, 4)) % 255 != 0 ? 1 : 0;
    EXPECT_GE(blended, 4);
    for (int x = 1; x < 4; ++x) EXPECT_NE(grey(BackPixel(pixels, x, 8)) % 255, 0) << x;
}

// Edges that lie on pixel centres, as a fill clamped to the back buffer's
// edges has them, follow Direct3D's top-left rule in both kinds of back
// buffer: a pixel on a left or top edge is drawn, one on a right or bottom
// edge is not. A fill of the whole buffer leaves no row or column out.
TEST_F(GlDeviceTest, EdgesOnPixelCentresFollowTheTopLeftRule)
{
    for (const UINT size : {0u, 48u}) {
        SCOPED_TRACE(size == 0 ? "the window's framebuffer" : "off-screen");
        int w = 0, h = 0;
        ASSERT_NO_FATAL_FAILURE(StartOnBackBuffer(size, w, h));
        // Quad shifts by half a pixel: these land on the centres 0 and w, h.
        Quad(0.5f, 0.5f, float(w), float(h), 0xFF0000FFu, nullptr);
        Quad(10.5f, 6.5f, 8, 4, 0xFF00FF00u, nullptr);
        device->EndScene();
        const std::vector<DWORD> pixels = Read(backBuffer);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const DWORD want = x >= 10 && x < 18 && y >= 6 && y < 10 ? 0xFF00FF00u : 0xFF0000FFu;
                ASSERT_EQ(pixels[static_cast<std::size_t>(y * w + x)], want) << "at " << x << ", " << y;
            }
        ASSERT_EQ(device->BeginScene(), D3D_OK);
    }
}

// The device keeps the frame on screen: a frame equal to it draws nothing, one
// that differs in part draws its changed boxes under scissors, and what an
// opaque fill of the whole target hides is not drawn. Frames of moving,
// changing, covered and uncovered pictures, and of pictures drawn into a
// render target first, read back exactly as the same frames drawn in full, in
// both kinds of back buffer; so do they when the window's swap hands back a
// buffer two presents old, or one that stops being kept after the second.
TEST_F(GlDeviceTest, KeptFramesReadBackAsFramesDrawnInFull)
{
    constexpr int kFrames = 16;
    // One frame of the sequence; its pixels when read is set.
    auto frame = [&](int i, IDirect3DTexture9* back, IDirect3DTexture9* sprite, IDirect3DTexture9* cover,
                     IDirect3DTexture9* target, std::vector<DWORD>* read) {
        D3DSURFACE_DESC d{};
        backBuffer->GetDesc(&d);
        const float w = static_cast<float>(d.Width), h = static_cast<float>(d.Height);
        IDirect3DSurface9* inTarget = nullptr;
        ASSERT_EQ(target->GetSurfaceLevel(0, &inTarget), D3D_OK);
        ASSERT_EQ(device->BeginScene(), D3D_OK);
        if (i % 4 == 3) {
            // A picture composed in the render target before the frame.
            ASSERT_EQ(device->SetRenderTarget(0, inTarget), D3D_OK);
            device->Clear(0, nullptr, D3DCLEAR_TARGET, i % 8 == 3 ? 0xFF204060u : 0xFF604020u, 0, 0);
            device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
            device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
            Quad(2, 2, 8, 8, 0xFFFFFFFFu, sprite);
            device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
            ASSERT_EQ(device->SetRenderTarget(0, backBuffer), D3D_OK);
        }
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 0, 0);
        Quad(0, 0, 40, 40, 0xFFFFFFFFu, back);
        const float at = i < 2 ? 10.0f : i == 6 ? 20.0f : i >= 10 ? 4.0f + static_cast<float>(i) : 14.0f;
        Quad(at, at - 3.0f, 8, 8, 0xC0FFFFFFu, sprite);
        Quad(30, 30, 5, 5, i == 9 ? 0xFF00FF00u : 0xFFFF0000u, nullptr);
        Quad(w - 12, 2, 10, 10, 0xFFFFFFFFu, target);
        {
            // A batch of two sprites, the second moving: only its old and new places change.
            const float x = 38.0f, y = static_cast<float>(18 + (i % 5)), v = 0.0f;
            const Vertex batch[12] = {
                {x, 38, 0, 1, 0xFFFFFFFFu, 0, 0, 0},     {x + 6, 38, 0, 1, 0xFFFFFFFFu, 0, 1, 0},
                {x, 44, 0, 1, 0xFFFFFFFFu, 0, 0, 1},     {x, 44, 0, 1, 0xFFFFFFFFu, 0, 0, 1},
                {x + 6, 38, 0, 1, 0xFFFFFFFFu, 0, 1, 0}, {x + 6, 44, 0, 1, 0xFFFFFFFFu, 0, 1, 1},
                {x, y, 0, 1, 0xA0FFFFFFu, 0, v, v},      {x + 6, y, 0, 1, 0xA0FFFFFFu, 0, 1, v},
                {x, y + 6, 0, 1, 0xA0FFFFFFu, 0, v, 1},  {x, y + 6, 0, 1, 0xA0FFFFFFu, 0, v, 1},
                {x + 6, y, 0, 1, 0xA0FFFFFFu, 0, 1, v},  {x + 6, y + 6, 0, 1, 0xA0FFFFFFu, 0, 1, 1}};
            device->SetTexture(0, sprite);
            ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 4, batch, sizeof(Vertex)), D3D_OK);
        }
        if (i >= 5 && i <= 7) {
            // Over the whole target, opaque (the last one half transparent).
            Quad(0, 0, w, h, i == 7 ? 0x80FFFFFFu : 0xFFFFFFFFu, cover);
            Quad(4, 4, 6, 6, 0xFF0000FFu, nullptr);
        }
        if (i == 12) {
            // A draw into the target that a recorded command samples.
            ASSERT_EQ(device->SetRenderTarget(0, inTarget), D3D_OK);
            device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FFFFu, 0, 0);
            ASSERT_EQ(device->SetRenderTarget(0, backBuffer), D3D_OK);
            Quad(w - 24, 2, 10, 10, 0xFFFFFFFFu, target);
        }
        inTarget->Release();
        ASSERT_EQ(device->EndScene(), D3D_OK);
        if (read) *read = Read(backBuffer);
        ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    };
    auto run = [&](bool reuse, UINT size, const char* emulation) {
        std::vector<std::vector<DWORD>> pictures;
        if (!RecreateDevice(size, size,
                            {{"VX_REDRAW_EVERY_FRAME", reuse ? "0" : "1"}, {"VX_SWAP_EMULATION", emulation}}))
            return pictures;
        IDirect3DTexture9* back = Texture(48, 48, D3DFMT_A8R8G8B8, Noise);
        IDirect3DTexture9* sprite = Texture(8, 8, D3DFMT_A8R8G8B8, [](UINT x, UINT) { return 0x80FFFF00u + x; });
        IDirect3DTexture9* cover = Texture(16, 16, D3DFMT_A8R8G8B8, [](UINT x, UINT y) { return Noise(y, x); });
        IDirect3DTexture9* target = Texture(
            16, 16, D3DFMT_A8R8G8B8, [](UINT, UINT) { return 0xFF808080u; }, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT);
        if (!target) ADD_FAILURE() << "no render target";
        for (int i = 0; i < kFrames && target; ++i) {
            if (i == 4) {
                // New pixels in a texture the frame on screen shows.
                D3DLOCKED_RECT r{};
                const RECT part{0, 0, 4, 4};
                EXPECT_EQ(sprite->LockRect(0, &r, &part, 0), D3D_OK);
                for (int y = 0; y < 4; ++y)
                    for (int x = 0; x < 4; ++x)
                        reinterpret_cast<DWORD*>(static_cast<BYTE*>(r.pBits) + y * r.Pitch)[x] = 0xFF00FFFFu;
                EXPECT_EQ(sprite->UnlockRect(0), D3D_OK);
            }
            std::vector<DWORD> read;
            frame(i, back, sprite, cover, target,
                  i % 3 == 2 || (i >= 5 && i <= 9) || i == kFrames - 1 ? &read : nullptr);
            if (!read.empty()) pictures.push_back(read);
        }
        EXPECT_EQ(device->BeginScene(), D3D_OK);
        return pictures;
    };
    struct Case {
        UINT size;
        const char* emulation;
    };
    for (const Case c : {Case{0u, ""}, Case{48u, ""}, Case{0u, "age2"}, Case{0u, "discard3"}}) {
        SCOPED_TRACE(c.size == 0 ? "the window's framebuffer" : "off-screen");
        SCOPED_TRACE(c.emulation);
        const auto full = run(false, c.size, c.emulation);
        const auto kept = run(true, c.size, c.emulation);
        // Frames 2, 5 to 9, 11, 14 and 15.
        ASSERT_EQ(full.size(), 9u);
        ASSERT_EQ(kept.size(), full.size());
        for (std::size_t i = 0; i < full.size(); ++i) EXPECT_TRUE(kept[i] == full[i]) << "picture " << i;
        // What moves under the opaque cover does not show; the rest does.
        EXPECT_TRUE(full[1] == full[2]);
        EXPECT_FALSE(full[2] == full[3]);
        EXPECT_FALSE(full[0] == full[4]);
        EXPECT_FALSE(full[4] == full[5]);
        EXPECT_FALSE(full[6] == full[7]);
    }
}

// Whether the window's swap keeps its back buffer is learnt from the frames
// themselves: a reset presents nothing of its own (probe pictures would flash
// on the screen), and the first present after it shows the first frame.
TEST_F(GlDeviceTest, AResetPresentsNothingOfItsOwn)
{
    const std::uint64_t before = GlPresentsForTest();
    int w = 0, h = 0;
    ASSERT_NO_FATAL_FAILURE(StartOnBackBuffer(0, w, h));
    EXPECT_EQ(GlPresentsForTest(), before);
    Quad(4, 4, 8, 8, 0xFFFF0000u, nullptr);
    device->EndScene();
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_EQ(GlPresentsForTest(), before + 1);
    EXPECT_EQ(BackPixel(Read(backBuffer), 6, 6), 0xFFFF0000u);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
}

// A read of the back buffer after drawing into a render target shows the
// frame drawn, not the one before: llvmpipe's rasteriser threads may still be
// clearing the off-screen back buffer once the render target is bound, and a
// read does not wait for them by itself. Many rounds, as the race is rare.
TEST_F(GlDeviceTest, AReadAfterRenderTargetWorkShowsTheFrameNotTheOneBefore)
{
    for (const char* every : {"1", "0"}) {
        SCOPED_TRACE(std::string("VX_REDRAW_EVERY_FRAME=") + every);
        // Not the window's size: the off-screen back buffer.
        ASSERT_TRUE(RecreateDevice(1024, 768, {{"VX_REDRAW_EVERY_FRAME", every}}));
        IDirect3DTexture9* target = Texture(
            512, 512, D3DFMT_A8R8G8B8, [](UINT, UINT) { return 0u; }, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT);
        IDirect3DTexture9* dots =
            Texture(64, 64, D3DFMT_A8R8G8B8, [](UINT x, UINT y) { return (x + y) % 2 ? 0xFF00FF00u : 0x0000FF00u; });
        ASSERT_TRUE(target && dots);
        IDirect3DSurface9* inTarget = nullptr;
        ASSERT_EQ(target->GetSurfaceLevel(0, &inTarget), D3D_OK);
        int wrong = 0;
        for (int round = 0; round < 30; ++round) {
            ASSERT_EQ(device->BeginScene(), D3D_OK);
            Blend(1);
            Quad(0, 0, 1024, 768, 0xFFFF0000u, nullptr);
            device->EndScene();
            ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
            ASSERT_EQ(device->BeginScene(), D3D_OK);
            device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 0, 0);
            device->SetRenderTarget(0, inTarget);
            device->Clear(0, nullptr, D3DCLEAR_TARGET, 0u, 0, 0);
            device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
            device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
            Quad(0, 0, 512, 512, 0xFFFFFFFFu, dots);
            device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
            device->SetRenderTarget(0, backBuffer);
            device->EndScene();
            D3DLOCKED_RECT r{};
            ASSERT_EQ(backBuffer->LockRect(&r, nullptr, D3DLOCK_READONLY), D3D_OK);
            for (const int y : {10, 400, 700})
                if (reinterpret_cast<const DWORD*>(static_cast<const BYTE*>(r.pBits) + y * r.Pitch)[900] != 0xFF000000u)
                    ++wrong;
            backBuffer->UnlockRect();
            ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        }
        inTarget->Release();
        EXPECT_EQ(wrong, 0) << "pixels of the frame before";
        ASSERT_EQ(device->BeginScene(), D3D_OK);
    }
}
