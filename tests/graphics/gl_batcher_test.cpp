// The device layer, render state and batcher end to end on the OpenGL backend
// (Mesa llvmpipe on SDL's offscreen driver).
#include "graphics/D3DDevice.h"
#include "graphics/RenderState.h"
#include "graphics/VertexBatcher.h"
#include "platform/NativeWindow.h"

#include <gtest/gtest.h>

#include <cstring>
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

DWORD Pattern(int x, int y) { return 0xFF000000u | (static_cast<DWORD>(x * 5) << 16) | (static_cast<DWORD>(y * 7) << 8) | static_cast<DWORD>((x ^ y) * 3); }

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
    void DrawRect(float x, float y, float w, float h)
    {
        RenderVertex v[CRenderState::kMaxClipVertices];
        const float xs[6] = {x, x + w, x, x, x + w, x + w};
        const float ys[6] = {y, y, y + h, y + h, y, y + h};
        for (int i = 0; i < 6; ++i) {
            v[i].X = xs[i];
            v[i].Y = ys[i];
            v[i].Diffuse = 0xFFFFFFFFu;
            v[i].U = xs[i] > x ? 1.0f : 0.0f;
            v[i].V = ys[i] > y ? 1.0f : 0.0f;
        }
        int n = 6;
        state.TransformAndClip(v, n, false);
        if (n < 3) return;
        batcher->SetPixelShader(nullptr);
        batcher->SetBlendMode(1);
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

} // namespace
