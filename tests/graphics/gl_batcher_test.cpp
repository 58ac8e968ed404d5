// The device layer, render state and batcher end to end on the OpenGL backend
// (Mesa llvmpipe on SDL's offscreen driver).
#include "graphics/D3DDevice.h"
#include "graphics/RenderState.h"
#include "graphics/VertexBatcher.h"
#include "platform/NativeWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace vx::platform::d3d;
using vx::graphics::CD3DDevice;
using vx::graphics::CRenderState;
using vx::graphics::CVertexBatcher;
using vx::graphics::RenderVertex;

constexpr int kWidth = 128;
constexpr int kHeight = 96;

DWORD Pattern(int x, int y)
{
    return 0xFF000000u | (static_cast<DWORD>(x * 5) << 16) | (static_cast<DWORD>(y * 7) << 8) |
           static_cast<DWORD>((x ^ y) * 3);
}

class GlBatcherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetDeviceBackend(DeviceBackend::OpenGL);
        std::string error;
        window = vx::platform::CreateHiddenGlWindow(kWidth, kHeight, &error);
        if (!window) GTEST_SKIP() << "no SDL window here: " << error;
        if (!CD3DDevice::Instance().CreateOrReset(window, 0, 0, false))
            GTEST_SKIP() << "no OpenGL 3.3 core context: " << LastDeviceError();
        batcher = std::make_unique<CVertexBatcher>();
        ASSERT_TRUE(batcher->InitDeviceState());
        ASSERT_TRUE(batcher->BeginScene());
    }
    void TearDown() override
    {
        batcher.reset();
        if (texture) texture->Release();
        CD3DDevice::Instance().Release(false);
        vx::platform::DestroyNativeWindow(window);
    }
    void MakeTexture(int w, int h)
    {
        ASSERT_EQ(CD3DDevice::Instance().GetDevice()->CreateTexture(w, h, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                                                    &texture, nullptr),
                  D3D_OK);
        D3DLOCKED_RECT r{};
        ASSERT_EQ(texture->LockRect(0, &r, nullptr, D3DLOCK_DISCARD | D3DLOCK_NOSYSLOCK), D3D_OK);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) static_cast<DWORD*>(r.pBits)[y * (r.Pitch / 4) + x] = Pattern(x, y);
        ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
    }
    // A textured rectangle as the renderer builds it, through the render state.
    void DrawRect(float x, float y, float w, float h, DWORD diffuse = 0xFFFFFFFFu, int blend = 1)
    {
        RenderVertex v[CRenderState::kMaxClipVertices];
        const float xs[6] = {x, x + w, x, x, x + w, x + w};
        const float ys[6] = {y, y, y + h, y + h, y, y + h};
        for (int i = 0; i < 6; ++i) {
            v[i].X = xs[i];
            v[i].Y = ys[i];
            v[i].Diffuse = diffuse;
            v[i].U = xs[i] > x ? 1.0f : 0.0f;
            v[i].V = ys[i] > y ? 1.0f : 0.0f;
        }
        int n = 6;
        state.TransformAndClip(v, n, false);
        if (n < 3) return;
        batcher->SetPixelShader(nullptr);
        batcher->SetBlendMode(blend);
        batcher->SetTexture(0, texture);
        batcher->DrawPrimitive(D3DPT_TRIANGLELIST, v, n);
    }
    std::vector<DWORD> ReadBack()
    {
        std::vector<DWORD> pixels(kWidth * kHeight);
        IDirect3DSurface9* back = CD3DDevice::Instance().GetBackBuffer();
        D3DLOCKED_RECT r{};
        EXPECT_EQ(back->LockRect(&r, nullptr, D3DLOCK_READONLY), D3D_OK);
        for (int y = 0; y < kHeight && r.pBits; ++y)
            std::memcpy(&pixels[y * kWidth], static_cast<BYTE*>(r.pBits) + y * r.Pitch, kWidth * 4);
        back->UnlockRect();
        return pixels;
    }

    vx::platform::NativeWindow* window = nullptr;
    std::unique_ptr<CVertexBatcher> batcher;
    CRenderState state;
    IDirect3DTexture9* texture = nullptr;
};

TEST_F(GlBatcherTest, ASpriteDrawnOneToOneShowsItsTexelsExactly)
{
    MakeTexture(40, 30);
    DrawRect(20, 10, 40, 30);
    ASSERT_TRUE(batcher->Present());
    const auto pixels = ReadBack();
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const bool inside = x >= 20 && x < 60 && y >= 10 && y < 40;
            const DWORD want = inside ? Pattern(x - 20, y - 10) : 0xFF000000u;
            ASSERT_EQ(pixels[y * kWidth + x], want) << "at (" << x << ", " << y << ")";
        }
}

TEST_F(GlBatcherTest, AClippedSpriteKeepsItsTexturePosition)
{
    MakeTexture(40, 30);
    state.PushState();
    state.ClipToQuad(vx::misc::FloatQuad(35, 0, 100, 100)); // cuts the sprite's left part
    DrawRect(20, 10, 40, 30);
    state.PopState();
    ASSERT_TRUE(batcher->Present());
    const auto pixels = ReadBack();
    for (int y = 10; y < 40; ++y) {
        EXPECT_EQ(pixels[y * kWidth + 34], 0xFF000000u) << y;
        // Right of the cut the same texels as without a clip.
        for (int x = 36; x < 60; ++x) ASSERT_EQ(pixels[y * kWidth + x], Pattern(x - 20, y - 10)) << x << ", " << y;
    }
}

// The texture stages as the device runs them: each case sets stage 0 and the
// alpha test, draws an 8 x 8 sprite (1:1, unblended) in a place of its own,
// and every pixel must be what the stage formula gives for its texel and the
// vertex colour.
TEST_F(GlBatcherTest, TextureStageOperationsGiveTheirFormulas)
{
    MakeTexture(8, 8);
    constexpr DWORD kDiffuse = 0xC0406080u;
    using Channels = std::array<int, 4>; // a, r, g, b
    auto split = [](DWORD c) {
        return Channels{int(c >> 24), int((c >> 16) & 0xFF), int((c >> 8) & 0xFF), int(c & 0xFF)};
    };
    struct Case {
        const char* name;
        int colorOp, colorArg1, colorArg2;
        DWORD factor;
        bool alphaTest; // GREATER than 0x80 on the vertex alpha 0xC0 or 0x40
        DWORD diffuse;
        std::function<int(int t, int d, int f)> formula; // per colour channel; -1: nothing drawn
    };
    const std::vector<Case> cases = {
        {"modulate", D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0, false, kDiffuse,
         [](int t, int d, int) { return t * d / 255; }},
        {"select argument 2", D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0, false, kDiffuse,
         [](int, int d, int) { return d; }},
        {"add", D3DTOP_ADD, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0, false, kDiffuse,
         [](int t, int d, int) { return std::min(255, t + d); }},
        {"subtract", D3DTOP_SUBTRACT, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0, false, kDiffuse,
         [](int t, int d, int) { return std::max(0, t - d); }},
        {"complement", D3DTOP_MODULATE, D3DTA_TEXTURE | D3DTA_COMPLEMENT, D3DTA_DIFFUSE, 0, false, kDiffuse,
         [](int t, int d, int) { return (255 - t) * d / 255; }},
        {"texture factor", D3DTOP_SELECTARG1, D3DTA_TFACTOR, D3DTA_DIFFUSE, 0xFF123456u, false, kDiffuse,
         [](int, int, int f) { return f; }},
        {"alpha test passes", D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_DIFFUSE, 0, true, kDiffuse,
         [](int, int d, int) { return d; }},
        {"alpha test fails", D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_DIFFUSE, 0, true, 0x40406080u,
         [](int, int, int) { return -1; }},
    };
    IDirect3DDevice9* device = CD3DDevice::Instance().GetDevice();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        batcher->SetStageState(0, D3DTSS_COLOROP, c.colorOp);
        batcher->SetStageState(0, D3DTSS_COLORARG1, static_cast<int>(c.colorArg1));
        batcher->SetStageState(0, D3DTSS_COLORARG2, static_cast<int>(c.colorArg2));
        batcher->Flush();
        device->SetRenderState(D3DRS_TEXTUREFACTOR, c.factor);
        device->SetRenderState(D3DRS_ALPHATESTENABLE, c.alphaTest ? TRUE : FALSE);
        device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
        device->SetRenderState(D3DRS_ALPHAREF, 0x80);
        DrawRect(static_cast<float>(4 + 12 * i), 20, 8, 8, c.diffuse);
        batcher->Flush();
    }
    ASSERT_TRUE(batcher->Present());
    const auto pixels = ReadBack();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const int x0 = static_cast<int>(4 + 12 * i);
        for (int y = 20; y < 28; ++y)
            for (int x = x0; x < x0 + 8; ++x) {
                const Channels t = split(Pattern(x - x0, y - 20)), d = split(c.diffuse), f = split(c.factor);
                const Channels got = split(pixels[static_cast<std::size_t>(y * kWidth + x)]);
                for (int k = 1; k < 4; ++k) {
                    const int want = c.formula(t[k], d[k], f[k]);
                    ASSERT_NEAR(got[k], want < 0 ? 0 : want, 1) << "channel " << k << " at " << x << ", " << y;
                }
            }
    }
}

// The device leaves blending out of a source-over draw whose texture and
// vertices are all opaque, as it then changes no pixel. Each case draws an
// 8 x 8 sprite blended normally over grey: a texel or a vertex that is not
// opaque must still be mixed with what lies below.
TEST_F(GlBatcherTest, SourceOverMixesWhateverIsNotOpaque)
{
    constexpr DWORD kGrey = 0xFF808080u;
    constexpr DWORD kTexel = 0xFF20C040u;
    struct Case {
        const char* name;
        D3DFORMAT format;
        DWORD diffuse;
        bool transparentTexel; // texel (3, 3) has alpha 0 from the start
        int laterUpload;       // a later upload of texel (5, 5) alone: 0 none, 1 opaque, 2 alpha 0
        DWORD atThree, atFive; // the pixels expected under texels (3, 3) and (5, 5)
    };
    const DWORD half = 0xFF50A060u; // kTexel at alpha 0x80 over grey, about (t + g) / 2 a channel
    const Case cases[] = {
        {"opaque texture, opaque vertices", D3DFMT_A8R8G8B8, 0xFFFFFFFFu, false, 0, kTexel, kTexel},
        {"one transparent texel", D3DFMT_A8R8G8B8, 0xFFFFFFFFu, true, 0, kGrey, kTexel},
        {"half transparent vertices", D3DFMT_A8R8G8B8, 0x80FFFFFFu, false, 0, half, half},
        {"made transparent by a later upload", D3DFMT_A8R8G8B8, 0xFFFFFFFFu, false, 2, kTexel, kGrey},
        {"a transparent texel outlives an opaque upload elsewhere", D3DFMT_A8R8G8B8, 0xFFFFFFFFu, true, 1, kGrey,
         kTexel},
        {"alpha bytes of an X8 texture count as opaque", D3DFMT_X8R8G8B8, 0xFFFFFFFFu, true, 0, kTexel, kTexel},
    };
    IDirect3DDevice9* device = CD3DDevice::Instance().GetDevice();
    ASSERT_TRUE(batcher->Clear(vx::misc::Color(kGrey)));
    std::vector<IDirect3DTexture9*> made;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        IDirect3DTexture9* t = nullptr;
        ASSERT_EQ(device->CreateTexture(8, 8, 1, 0, c.format, D3DPOOL_MANAGED, &t, nullptr), D3D_OK);
        made.push_back(t);
        D3DLOCKED_RECT r{};
        ASSERT_EQ(t->LockRect(0, &r, nullptr, 0), D3D_OK);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                static_cast<DWORD*>(r.pBits)[y * (r.Pitch / 4) + x] =
                    c.transparentTexel && x == 3 && y == 3 ? (kTexel & 0x00FFFFFFu) : kTexel;
        ASSERT_EQ(t->UnlockRect(0), D3D_OK);
        if (c.laterUpload) {
            const RECT part{5, 5, 6, 6};
            ASSERT_EQ(t->LockRect(0, &r, &part, 0), D3D_OK);
            *static_cast<DWORD*>(r.pBits) = c.laterUpload == 2 ? (kTexel & 0x00FFFFFFu) : kTexel;
            ASSERT_EQ(t->UnlockRect(0), D3D_OK);
        }
        texture = t;
        DrawRect(static_cast<float>(4 + 12 * i), 20, 8, 8, c.diffuse, 2);
        batcher->Flush();
    }
    texture = nullptr;
    ASSERT_TRUE(batcher->Present());
    const auto pixels = ReadBack();
    for (IDirect3DTexture9* t : made) t->Release();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const int x0 = static_cast<int>(4 + 12 * i);
        auto near = [](DWORD got, DWORD want) {
            for (int shift = 0; shift < 24; shift += 8)
                if (std::abs(int((got >> shift) & 0xFF) - int((want >> shift) & 0xFF)) > 1) return false;
            return true;
        };
        const DWORD three = pixels[static_cast<std::size_t>(23 * kWidth + x0 + 3)];
        const DWORD five = pixels[static_cast<std::size_t>(25 * kWidth + x0 + 5)];
        EXPECT_TRUE(near(three, c.atThree)) << std::hex << three << " instead of " << c.atThree;
        EXPECT_TRUE(near(five, c.atFive)) << std::hex << five << " instead of " << c.atFive;
    }
}

} // namespace
