// A whole frame through the renderer on the OpenGL backend (Mesa llvmpipe on
// SDL's offscreen driver): the picture, a sprite drawn 1:1 and the black
// letter-box bars, read back from the back buffer.
#include "renderer_fixture.h"

#include "graphics/texture/TextureManager.h"
#include "platform/Platform.h"
#include "tests/graphics/text_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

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
    // A 2:1 design space in a 4:3 back buffer: bars of 16 rows above and below.
    void SetUp() override { Open(kWidth, kHeight, 128, 64); }
    void TearDown() override { Close(); }

    void Open(int width, int height, int sourceWidth, int sourceHeight)
    {
        SetDeviceBackend(DeviceBackend::OpenGL);
        std::string error;
        window = vx::platform::CreateHiddenGlWindow(width, height, &error);
        if (!window) GTEST_SKIP() << "no SDL window here: " << error;
        host.window = window;
        renderer = std::make_unique<CRenderer>();
        host.renderer = renderer.get();
        renderer->SetHost(&host);
        renderer->SetTextRender(&text);
        renderer->SetSourceSize(sourceWidth, sourceHeight);
        if (!renderer->SetMode(false, true, width, height))
            GTEST_SKIP() << "no OpenGL 3.3 core context: " << LastDeviceError();
    }
    void Close()
    {
        texture.reset();
        renderer.reset();
        if (window) vx::platform::DestroyNativeWindow(window);
        window = nullptr;
    }
    // A surface of those pixels behind the fixture's texture handle.
    void MakeTexture(int w, int h, const std::vector<std::uint32_t>& pixels)
    {
        vx::graphics::CSurface* surface = CTextureManager::Instance().CreateSurface(w, h);
        ASSERT_NE(surface, nullptr);
        ASSERT_TRUE(surface->Upload(pixels.data(), static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h)));
        texture = std::make_unique<CTexture>();
        texture->CreateFromSurface(surface);
    }
    std::vector<std::uint32_t> Frame(int& w, int& h)
    {
        std::vector<std::uint32_t> back;
        EXPECT_TRUE(renderer->EndFrame());
        EXPECT_TRUE(renderer->CaptureRegion(back, w, h, {}));
        for (auto& p : back) p |= 0xFF000000u;
        return back;
    }

    vx::platform::NativeWindow* window = nullptr;
    vx::test::FakeRendererHost host;
    vx::graphics::CTextRender text;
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

namespace {

// A nine-slice frame from a 6 x 6 texture of nine 2 x 2 cells: corners keep
// their texels, the edges and the centre repeat, and a remainder of one pixel
// shows the first texel column of the middle third.
TEST_F(RendererGlTest, NineSliceFramesRepeatTheirCellsTexelForTexel)
{
    std::vector<std::uint32_t> pixels(36);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) pixels[static_cast<std::size_t>(y * 6 + x)] = Pattern(x + 1, y + 1);
    MakeTexture(6, 6, pixels);
    ASSERT_TRUE(renderer->BeginFrame());
    renderer->DrawTextureNineSlice(texture.get(), FloatRect(10, 10, 21, 14), {0, 0, 1, 1}, Color());
    int w = 0, h = 0;
    const auto back = Frame(w, h);
    // The texel column of a frame column: left cell, 8 middle cells, the
    // partial one, the right cell; rows likewise without a partial row.
    auto column = [](int dx) { return dx < 2 ? dx : dx < 18 ? 2 + dx % 2 : dx == 18 ? 2 : 4 + (dx - 19); };
    auto row = [](int dy) { return dy < 2 ? dy : dy < 12 ? 2 + dy % 2 : 4 + (dy - 12); };
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const bool inside = x >= 10 && x < 31 && y >= 10 && y < 24;
            const std::uint32_t want = inside ? Pattern(column(x - 10) + 1, row(y - 10) + 1) : 0xFF000000u;
            ASSERT_EQ(back[static_cast<std::size_t>((y + 16) * w + x)], want) << "at " << x << ", " << y;
        }
}

// Two glyphs from a font texture: solid where the glyph's texels are opaque,
// in the text colour, at the advance and top offset the font gives.
TEST_F(RendererGlTest, TextDrawsGlyphTexelsInTheTextColour)
{
    // A: 4 x 6 solid at texel x 0; B: 3 x 6 at x 5 with its fourth row clear.
    std::vector<std::uint32_t> pixels(16 * 8, 0u);
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 4; ++x) pixels[static_cast<std::size_t>(y * 16 + x)] = 0xFFFFFFFFu;
        if (y != 3)
            for (int x = 5; x < 8; ++x) pixels[static_cast<std::size_t>(y * 16 + x)] = 0xFFFFFFFFu;
    }
    MakeTexture(16, 8, pixels);
    vx::test::MemoryFont font(R"(<Font Version="2" PixHeight="8" Space="3">
        <Char Code="A" Width="5" TopOffset="2" Rect="0 0 4 6"/><Char Code="B" Width="4" TopOffset="2" Rect="5 0 8 6"/>
      </Font>)",
                              "gl", 16, 8);
    font.font.SetTexture(texture.get());
    ASSERT_TRUE(renderer->BeginFrame());
    ASSERT_TRUE(renderer->DrawText(&font.font, u"AB", {20, 30, 100, 20}, 0, 0, Color(0xFFE02010u), Color(0u), Color(0u),
                                   Color(0u), -1, -1));
    int w = 0, h = 0;
    const auto back = Frame(w, h);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const bool a = x >= 20 && x < 24 && y >= 32 && y < 38;
            const bool b = x >= 25 && x < 28 && y >= 32 && y < 38 && y != 35;
            const std::uint32_t want = a || b ? 0xFFE02010u : 0xFF000000u;
            ASSERT_EQ(back[static_cast<std::size_t>((y + 16) * w + x)], want) << "at " << x << ", " << y;
        }
}

// A clip region turned by 45 degrees: a fill covers the pixels whose centres
// lie inside the diamond and none outside (a pixel from the edge may go
// either way).
TEST_F(RendererGlTest, ARotatedClipRegionCutsAlongItsEdges)
{
    ASSERT_TRUE(renderer->BeginFrame());
    renderer->PushState();
    const float cx = 64, cy = 32, r = 24;
    renderer->ClipToRect(vx::misc::FloatQuad({cx, cy - r}, {cx + r, cy}, {cx, cy + r}, {cx - r, cy}));
    renderer->FillQuad(FloatQuad(-100, -100, 400, 400), Color(0xFF30C050u));
    renderer->PopState();
    int w = 0, h = 0;
    const auto back = Frame(w, h);
    int inside = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // Distance of the pixel centre from the edge, in pixels.
            const float d = (r - (std::fabs(x + 0.5f - cx) + std::fabs(y + 0.5f - cy))) / std::sqrt(2.0f);
            const std::uint32_t got = back[static_cast<std::size_t>((y + 16) * w + x)];
            if (d > 0.75f) {
                ASSERT_EQ(got, 0xFF30C050u) << "at " << x << ", " << y;
                ++inside;
            } else if (d < -0.75f) {
                ASSERT_EQ(got, 0xFF000000u) << "at " << x << ", " << y;
            }
        }
    EXPECT_GT(inside, 1000);
}

// A picture offset by half a pixel (source 128 x 64 in 128 x 97): the picture
// and the bars above and below meet without a gap or an overlap, so the
// white painted under everything shows nowhere and the picture keeps its 64
// rows.
TEST_F(RendererGlTest, HalfPixelLetterBoxEdgesLeaveNoSeam)
{
    Close();
    Open(128, 97, 128, 64);
    if (!renderer) return;
    const float offset = renderer->GetAspectOffset().Y;
    ASSERT_FLOAT_EQ(offset, 16.5f);
    ASSERT_TRUE(renderer->BeginFrame());
    renderer->FillQuad(FloatQuad(-1000, -1000, 3000, 3000), Color(0xFFFFFFFFu));
    renderer->FillQuad(FloatQuad(0, 0, 128, 64), Color(0xFFC00000u));
    renderer->FillQuad(FloatQuad(0, -offset, 128, offset), Color(0xFF000000u));
    renderer->FillQuad(FloatQuad(0, 64, 128, offset), Color(0xFF000000u));
    int w = 0, h = 0;
    const auto back = Frame(w, h);
    ASSERT_EQ(h, 97);
    int pictureRows = 0;
    for (int y = 0; y < h; ++y) {
        const std::uint32_t first = back[static_cast<std::size_t>(y * w)];
        for (int x = 0; x < w; ++x) ASSERT_EQ(back[static_cast<std::size_t>(y * w + x)], first) << "row " << y;
        ASSERT_NE(first, 0xFFFFFFFFu) << "row " << y << " shows what lies under the frame";
        if (first == 0xFFC00000u) ++pictureRows;
        // Rows whose centres lie clearly inside the picture or a bar.
        const float centre = static_cast<float>(y) + 0.5f;
        if (centre > offset + 0.5f && centre < offset + 63.5f) {
            ASSERT_EQ(first, 0xFFC00000u) << "row " << y;
        }
        if (centre < offset - 0.5f || centre > offset + 64.5f) {
            ASSERT_EQ(first, 0xFF000000u) << "row " << y;
        }
    }
    EXPECT_EQ(pictureRows, 64);
}

} // namespace
