// A whole frame through the renderer on the OpenGL backend (Mesa llvmpipe on
// SDL's offscreen driver): the picture, a sprite drawn 1:1 and the black
// letter-box bars, read back from the back buffer.
#include "renderer_fixture.h"

#include "graphics/texture/TextureManager.h"
#include "platform/Platform.h"

#include <gtest/gtest.h>

namespace {

using namespace vx::platform::d3d;
using vx::graphics::CRenderer;
using vx::graphics::CTexture;
using vx::graphics::CTextureManager;
using vx::misc::Color;
using vx::misc::FloatQuad;
using vx::misc::FloatRect;

constexpr int kWidth = 128;
constexpr int kHeight = 96;

std::uint32_t Pattern(int x, int y)
{
    return 0xFF000000u | static_cast<std::uint32_t>(x * 30) << 16 | static_cast<std::uint32_t>(y * 30) << 8 | 0x40u;
}

class RendererGlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetDeviceBackend(DeviceBackend::OpenGL);
        std::string error;
        window = vx::platform::CreateHiddenGlWindow(kWidth, kHeight, &error);
        if (!window) GTEST_SKIP() << "no SDL window here: " << error;
        host.window = window;
        renderer = std::make_unique<CRenderer>();
        host.renderer = renderer.get();
        renderer->SetHost(&host);
        // A 2:1 design space in a 4:3 back buffer: bars of 16 rows above and below.
        renderer->SetSourceSize(128, 64);
        if (!renderer->SetMode(false, true, kWidth, kHeight))
            GTEST_SKIP() << "no OpenGL 3.3 core context: " << LastDeviceError();
    }
    void TearDown() override
    {
        texture.reset();
        renderer.reset();
        if (window) vx::platform::DestroyNativeWindow(window);
    }

    vx::platform::NativeWindow* window = nullptr;
    vx::test::FakeRendererHost host;
    std::unique_ptr<CRenderer> renderer;
    std::unique_ptr<CTexture> texture;
};

TEST_F(RendererGlTest, AFrameShowsThePictureTheSpriteAndBlackBars)
{
    ASSERT_FLOAT_EQ(renderer->GetAspectOffset().Y, 16.0f);
    texture = std::make_unique<CTexture>();
    vx::graphics::CSurface* surface = CTextureManager::Instance().CreateSurface(8, 8);
    ASSERT_NE(surface, nullptr);
    std::vector<std::uint32_t> pixels(64);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) pixels[static_cast<std::size_t>(y * 8 + x)] = Pattern(x, y);
    ASSERT_TRUE(surface->Upload(pixels.data(), 8, 8));
    texture->CreateFromSurface(surface);

    ASSERT_TRUE(renderer->BeginFrame());
    // Paint the whole back buffer, bars included, so the bars must be drawn.
    renderer->FillQuad(FloatQuad(-1000, -1000, 3000, 3000), Color(0xFFFFFFFFu));
    renderer->FillQuad(FloatQuad(0, 0, 128, 64), Color(0xFFC00000u));
    renderer->DrawTextureRect(texture.get(), FloatRect(10, 10, 8, 8), {0, 0, 1, 1}, Color());
    // The application's bars, in design units.
    renderer->FillQuad(FloatQuad(0, -16, 128, 16), Color(0xFF000000u));
    renderer->FillQuad(FloatQuad(0, 64, 128, 16), Color(0xFF000000u));
    ASSERT_TRUE(renderer->EndFrame());

    std::vector<std::uint32_t> back;
    int w = 0, h = 0;
    ASSERT_TRUE(renderer->CaptureRegion(back, w, h, {}));
    ASSERT_EQ(w, kWidth);
    ASSERT_EQ(h, kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            std::uint32_t want = 0xFF000000u;
            if (y >= 16 && y < 80) want = 0xFFC00000u;
            if (x >= 10 && x < 18 && y >= 26 && y < 34) want = Pattern(x - 10, y - 26);
            ASSERT_EQ(back[static_cast<std::size_t>(y * kWidth + x)] | 0xFF000000u, want) << "at " << x << ", " << y;
        }

    // A design region comes back as the pixels it covers.
    ASSERT_TRUE(renderer->CaptureRegion(back, w, h, {10, 10, 8, 8}));
    ASSERT_EQ(w, 8);
    ASSERT_EQ(h, 8);
    EXPECT_EQ(back[0] | 0xFF000000u, Pattern(0, 0));
    EXPECT_EQ(back[63] | 0xFF000000u, Pattern(7, 7));
}

} // namespace
