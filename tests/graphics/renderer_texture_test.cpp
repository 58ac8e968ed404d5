// The renderer's textured drawing on the null device: the 6- and 12-vertex
// layouts with their texture coordinates, the colour rules, pixel regions,
// frames, the nine-slice plans, and what device resets do to surfaces.
#include "graphics/RendererInternal.h"
#include "renderer_fixture.h"

#include "graphics/texture/TextureManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using namespace vx::platform::d3d;
using vx::graphics::CSurface;
using vx::graphics::CTexture;
using vx::graphics::CTextureManager;
using vx::graphics::RenderVertex;
using vx::graphics::UvRect;
using vx::misc::Color;
using vx::misc::FloatQuad;
using vx::misc::FloatRect;
using vx::misc::FloatVector;

class RendererTextureTest : public vx::test::RendererTest {
protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        StartFrame();
    }
    void TearDown() override
    {
        textures.clear();
        RendererTest::TearDown();
    }
    // A handle over a whole surface made in memory.
    CTexture* Texture(int width, int height)
    {
        CSurface* surface = CTextureManager::Instance().CreateSurface(width, height);
        EXPECT_NE(surface, nullptr);
        textures.push_back(std::make_unique<CTexture>());
        textures.back()->CreateFromSurface(surface);
        return textures.back().get();
    }
    int Queued() { return vx::graphics::CRendererInternal::GetVertexBatcher(*renderer).QueuedVertices(); }

    std::vector<std::unique_ptr<CTexture>> textures;
};

void ExpectVertex(const RenderVertex& v, float x, float y, float u, float vv)
{
    EXPECT_NEAR(v.X, x - 0.5f, 1e-4f);
    EXPECT_NEAR(v.Y, y - 0.5f, 1e-4f);
    EXPECT_NEAR(v.U, u, 1e-6f);
    EXPECT_NEAR(v.V, vv, 1e-6f);
}

TEST_F(RendererTextureTest, ATexturedRectangleIsTwoTrianglesWithItsCoordinates)
{
    CTexture* t = Texture(64, 64);
    renderer->DrawTextureRect(t, FloatRect(10, 20, 40, 30), UvRect{0.1f, 0.2f, 0.6f, 0.7f}, Color());
    const auto drawn = Drawn();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].type, D3DPT_TRIANGLELIST);
    EXPECT_EQ(drawn[0].texture, t->GetSurface()->PeekD3DTexture());
    const auto& v = drawn[0].vertices;
    ASSERT_EQ(v.size(), 6u);
    // (top-left, top-right, bottom-left) and (bottom-left, top-right, bottom-right).
    ExpectVertex(v[0], 10, 20, 0.1f, 0.2f);
    ExpectVertex(v[1], 50, 20, 0.6f, 0.2f);
    ExpectVertex(v[2], 10, 50, 0.1f, 0.7f);
    ExpectVertex(v[3], 10, 50, 0.1f, 0.7f);
    ExpectVertex(v[4], 50, 20, 0.6f, 0.2f);
    ExpectVertex(v[5], 50, 50, 0.6f, 0.7f);
}

TEST_F(RendererTextureTest, ATexturedQuadIsFourTrianglesMeetingAtItsCentre)
{
    CTexture* t = Texture(64, 64);
    const FloatQuad q({100, 100}, {200, 100}, {220, 180}, {80, 180});
    renderer->DrawTextureQuad(t, q, UvRect{0.0f, 0.0f, 0.5f, 1.0f}, Color());
    const auto v = Vertices();
    ASSERT_EQ(v.size(), 12u);
    const float uvs[4][2] = {{0.0f, 0.0f}, {0.5f, 0.0f}, {0.5f, 1.0f}, {0.0f, 1.0f}};
    for (int i = 0; i < 4; ++i) {
        const int j = i == 0 ? 3 : i - 1;
        ExpectVertex(v[3 * i], 150, 140, 0.25f, 0.5f); // the quad's point (0.5, 0.5)
        ExpectVertex(v[3 * i + 1], q[i].X, q[i].Y, uvs[i][0], uvs[i][1]);
        ExpectVertex(v[3 * i + 2], q[j].X, q[j].Y, uvs[j][0], uvs[j][1]);
    }
}

TEST_F(RendererTextureTest, OpaqueWhiteTakesTheCurrentColourAndEverythingElseIsModulated)
{
    CTexture* t = Texture(16, 16);
    const FloatVector p[3] = {{0, 0}, {10, 0}, {0, 10}};
    renderer->SetColor(Color(100, 100, 100, 100));
    // Channels of 300 still count as opaque white: the current colour as it is.
    renderer->DrawTextureRect(t, FloatRect(0, 0, 10, 10), UvRect{0, 0, 1, 1}, Color(300, 300, 300, 300));
    // The textured triangle always modulates: 300 * 100 / 255 = 117.
    renderer->DrawTexturedTriangle(t, p, p, Color(300, 300, 300, 300));
    // Not quite white: modulated, 254 * 100 / 255 = 99.
    renderer->DrawTextureRect(t, FloatRect(0, 0, 10, 10), UvRect{0, 0, 1, 1}, Color(254, 255, 255, 255));
    const auto v = Vertices();
    ASSERT_EQ(v.size(), 15u);
    EXPECT_EQ(v[0].Diffuse, 0x64646464u);
    EXPECT_EQ(v[6].Diffuse, 0x75757575u);
    EXPECT_EQ(v[9].Diffuse, 0x63646464u);
}

TEST_F(RendererTextureTest, ACurrentColourOutOfRangeIsClampedWhenPacked)
{
    CTexture* t = Texture(16, 16);
    // Taken unmodulated (the draw's own colour is white), so only the packing
    // stands between red 300 and the alpha byte, and blue -5 and its neighbours.
    renderer->SetColor(Color(255, 300, 20, -5));
    renderer->DrawTextureRect(t, FloatRect(0, 0, 10, 10), UvRect{0, 0, 1, 1}, Color());
    EXPECT_EQ(Vertices().at(0).Diffuse, 0xFFFF1400u);
}

TEST_F(RendererTextureTest, InvisibleOrMissingDrawsQueueNothing)
{
    CTexture* t = Texture(16, 16);
    const FloatVector p[3] = {{0, 0}, {10, 0}, {0, 10}};
    const Color clear(0, 255, 255, 255);
    renderer->DrawTextureRect(t, FloatRect(0, 0, 10, 10), UvRect{0, 0, 1, 1}, clear);
    renderer->DrawTextureQuad(t, FloatQuad(0, 0, 10, 10), UvRect{0, 0, 1, 1}, clear);
    renderer->DrawTextureNineSlice(t, FloatRect(0, 0, 100, 100), UvRect{0, 0, 1, 1}, clear);
    renderer->DrawTexturedTriangle(t, p, p, clear);
    renderer->DrawRegion(t, FloatRect(0, 0, 10, 10), {0, 0, 4, 4}, clear);
    renderer->SetColor(clear);
    renderer->DrawFrameAt(t, 0, 0, 0, Color());
    renderer->DrawRegionQuad(t, FloatQuad(0, 0, 10, 10), {0, 0, 4, 4}, Color());
    renderer->SetColor(Color());
    // A handle without a surface: nothing, not a plain coloured box.
    CTexture empty;
    renderer->DrawTextureRect(&empty, FloatRect(0, 0, 10, 10), UvRect{0, 0, 1, 1}, Color());
    renderer->DrawRegionNineSlice(&empty, FloatRect(0, 0, 10, 10), {0, 0, 4, 4}, Color());
    // NaN destinations (empty and mirrored ones do draw).
    renderer->DrawFrame(t, FloatRect(std::nanf(""), 0, 10, 10), 0, Color());
    renderer->DrawTextureNineSlice(t, FloatRect(0, std::nanf(""), 100, 40), UvRect{0, 0, 1, 1}, Color());
    EXPECT_EQ(Queued(), 0);
}

TEST_F(RendererTextureTest, RegionsAndFramesTakeTheirCoordinates)
{
    CTexture* t = Texture(64, 32);
    renderer->DrawRegion(t, FloatRect(0, 0, 100, 100), {16, 8, 32, 16}, Color());
    renderer->DrawRegionAt(t, 200, 100, {0, 16, 64, 16}, Color());
    // A region of no size stands for the first part.
    renderer->DrawRegion(t, FloatRect(0, 0, 10, 10), {5, 5, 0, 9}, Color());
    renderer->DrawFrameAt(t, 300, 200, 7, Color()); // part 7 does not exist: part 0
    const FloatVector p[3] = {{10, 10}, {20, 10}, {10, 20}};
    const FloatVector uv[3] = {{0.1f, 0.2f}, {0.3f, 0.4f}, {0.5f, 0.6f}};
    renderer->DrawTexturedTriangle(t, p, uv, Color());
    const auto v = Vertices();
    ASSERT_EQ(v.size(), 27u);
    ExpectVertex(v[0], 0, 0, 0.25f, 0.25f);
    ExpectVertex(v[5], 100, 100, 0.75f, 0.75f);
    ExpectVertex(v[6], 200, 100, 0.0f, 0.5f);
    ExpectVertex(v[11], 264, 116, 1.0f, 1.0f);
    ExpectVertex(v[12], 0, 0, 0.0f, 0.0f);
    ExpectVertex(v[17], 10, 10, 1.0f, 1.0f);
    ExpectVertex(v[18], 300, 200, 0.0f, 0.0f);
    ExpectVertex(v[23], 364, 232, 1.0f, 1.0f);
    for (int i = 0; i < 3; ++i) ExpectVertex(v[24 + i], p[i].X, p[i].Y, uv[i].X, uv[i].Y);
}

// One drawn cell: its rectangle (without the half-pixel shift) and its UVs.
struct Cell {
    float x, y, w, h, u0, v0, u1, v1;
};

std::vector<Cell> Cells(const std::vector<RenderVertex>& v)
{
    std::vector<Cell> cells;
    for (std::size_t i = 0; i + 5 < v.size(); i += 6)
        cells.push_back({v[i].X + 0.5f, v[i].Y + 0.5f, v[i + 5].X - v[i].X, v[i + 5].Y - v[i].Y, v[i].U, v[i].V,
                         v[i + 5].U, v[i + 5].V});
    return cells;
}

TEST_F(RendererTextureTest, NineSlicePlans)
{
    CTexture* t = Texture(30, 30);
    const float third = 1.0f / 3.0f;

    // 100 by 40: cells of 10, 8 middle columns, 2 middle rows, no partial cells.
    renderer->DrawTextureNineSlice(t, FloatRect(0, 0, 100, 40), UvRect{0, 0, 1, 1}, Color());
    auto cells = Cells(Vertices());
    ASSERT_EQ(cells.size(), 40u);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const Cell& c = cells[i];
        EXPECT_FLOAT_EQ(c.x, static_cast<float>(i % 10) * 10.0f);
        EXPECT_FLOAT_EQ(c.y, static_cast<float>(i / 10) * 10.0f);
        EXPECT_FLOAT_EQ(c.w, 10.0f);
        EXPECT_FLOAT_EQ(c.h, 10.0f);
    }
    // Corners keep their thirds, edges and centre repeat the middle third.
    EXPECT_NEAR(cells[0].u1, third, 1e-6f);
    EXPECT_NEAR(cells[5].u0, third, 1e-6f);
    EXPECT_NEAR(cells[5].u1, 2 * third, 1e-6f);
    EXPECT_NEAR(cells[9].u0, 2 * third, 1e-6f);
    EXPECT_NEAR(cells[15].v0, third, 1e-6f);
    EXPECT_NEAR(cells[35].v1, 1.0f, 1e-6f);
    Null()->ClearRecords();

    // 95 by 30: 7 middle columns and a partial one of 5 showing the left half
    // of the middle third; one middle row.
    renderer->DrawTextureNineSlice(t, FloatRect(0, 0, 95, 30), UvRect{0, 0, 1, 1}, Color());
    cells = Cells(Vertices());
    ASSERT_EQ(cells.size(), 30u);
    for (int row = 0; row < 3; ++row) {
        const Cell& partial = cells[static_cast<std::size_t>(row * 10 + 8)];
        EXPECT_FLOAT_EQ(partial.x, 80.0f);
        EXPECT_FLOAT_EQ(partial.w, 5.0f);
        EXPECT_NEAR(partial.u0, third, 1e-6f);
        EXPECT_NEAR(partial.u1, 0.5f, 1e-6f);
        const Cell& right = cells[static_cast<std::size_t>(row * 10 + 9)];
        EXPECT_FLOAT_EQ(right.x, 85.0f);
        EXPECT_NEAR(right.u0, 2 * third, 1e-6f);
    }
    Null()->ClearRecords();

    // 30 by 30 (the source size) and 20 by 50 (too narrow): one stretched rectangle.
    for (const FloatRect r : {FloatRect(0, 0, 30, 30), FloatRect(5, 5, 20, 50)}) {
        renderer->DrawTextureNineSlice(t, r, UvRect{0, 0, 1, 1}, Color());
        cells = Cells(Vertices());
        ASSERT_EQ(cells.size(), 1u);
        EXPECT_FLOAT_EQ(cells[0].w, r.Width);
        EXPECT_FLOAT_EQ(cells[0].h, r.Height);
        EXPECT_FLOAT_EQ(cells[0].u1, 1.0f);
        EXPECT_FLOAT_EQ(cells[0].v1, 1.0f);
        Null()->ClearRecords();
    }

    // A partial row cuts the left, centre and right cells of that row.
    renderer->DrawTextureNineSlice(t, FloatRect(0, 0, 30, 45), UvRect{0, 0, 1, 1}, Color());
    cells = Cells(Vertices());
    ASSERT_EQ(cells.size(), 15u); // 3 columns: top, 2 middle, partial (5), bottom
    for (int col = 0; col < 3; ++col) {
        const Cell& c = cells[static_cast<std::size_t>(9 + col)];
        EXPECT_FLOAT_EQ(c.y, 30.0f);
        EXPECT_FLOAT_EQ(c.h, 5.0f);
        EXPECT_NEAR(c.v1, third + third * 0.5f, 1e-6f);
    }
    EXPECT_FLOAT_EQ(cells[12].y, 35.0f);
}

TEST_F(RendererTextureTest, AHugeNineSliceIsDrawnStretched)
{
    CTexture* t = Texture(3, 3);
    renderer->DrawTextureNineSlice(t, FloatRect(0, 0, 30000, 30000), UvRect{0, 0, 1, 1}, Color());
    EXPECT_EQ(Queued(), 6);
}

TEST_F(RendererTextureTest, AResetReleasesRenderTargetsAndKeepsManagedTextures)
{
    CTexture* managed = Texture(16, 16);
    CSurface* target = CTextureManager::Instance().CreateRenderTargetSurface(32, 32);
    ASSERT_NE(target, nullptr);
    renderer->SetRenderTarget(target);
    renderer->DrawTextureRect(managed, FloatRect(0, 0, 10, 10), UvRect{0, 0, 1, 1}, Color());
    renderer->SetRenderTarget(nullptr);
    renderer->EndFrame();
    ASSERT_NE(target->PeekD3DTexture(), nullptr);

    Null()->SimulateDeviceNotReset();
    ASSERT_TRUE(renderer->BeginFrame());
    EXPECT_EQ(Null()->ResetCount(), 1);
    EXPECT_EQ(target->PeekD3DTexture(), nullptr);
    EXPECT_NE(managed->GetSurface()->PeekD3DTexture(), nullptr);
    renderer->EndFrame();

    // A full release gives every surface back.
    renderer->ReleaseDeviceResources(false);
    EXPECT_EQ(managed->GetSurface()->PeekD3DTexture(), nullptr);
}

TEST_F(RendererTextureTest, NegativeSizesMirrorAndEmptySizesStillDraw)
{
    CTexture* t = Texture(16, 16);
    // A negative width runs the rectangle leftwards from x: the left edge of
    // the texture lands at x, as a mirroring transform would put it.
    renderer->DrawTextureRect(t, FloatRect(100, 10, -40, 20), UvRect{0, 0, 1, 1}, Color());
    renderer->DrawTextureRect(t, FloatRect(100, 10, 0, 20), UvRect{0, 0, 1, 1}, Color());
    renderer->DrawTextureNineSlice(t, FloatRect(200, 10, -30, -30), UvRect{0, 0, 1, 1}, Color());
    const auto v = Vertices();
    ASSERT_EQ(v.size(), 18u);
    ExpectVertex(v[0], 100, 10, 0, 0);
    ExpectVertex(v[1], 60, 10, 1, 0);
    ExpectVertex(v[5], 60, 30, 1, 1);
    ExpectVertex(v[6], 100, 10, 0, 0);
    ExpectVertex(v[7], 100, 10, 1, 0);
    // The nine-slice with a negative size is one stretched, mirrored quad.
    ExpectVertex(v[12], 200, 10, 0, 0);
    ExpectVertex(v[17], 170, -20, 1, 1);
}

TEST_F(RendererTextureTest, ClearAfterChangingTheTargetClearsTheNewTarget)
{
    CSurface* target = CTextureManager::Instance().CreateRenderTargetSurface(32, 32);
    ASSERT_NE(target, nullptr);
    renderer->SetRenderTarget(target);
    renderer->Clear(Color(0xFF102030u));
    renderer->SetRenderTarget(nullptr);
    renderer->Clear(Color(0xFF000000u));
    std::vector<DeviceCall> order;
    std::vector<const void*> targets;
    for (const CallRecord& c : Null()->Calls()) {
        if (c.call != DeviceCall::SetRenderTarget && c.call != DeviceCall::Clear) continue;
        order.push_back(c.call);
        if (c.call == DeviceCall::SetRenderTarget) targets.push_back(c.object);
    }
    const std::vector<DeviceCall> expected = {DeviceCall::SetRenderTarget, DeviceCall::Clear,
                                              DeviceCall::SetRenderTarget, DeviceCall::Clear};
    EXPECT_EQ(order, expected);
    ASSERT_EQ(targets.size(), 2u);
    EXPECT_NE(targets[0], targets[1]);
}

} // namespace
