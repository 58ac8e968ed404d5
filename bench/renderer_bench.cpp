// A frame of 2,000 textured sprites from 20 textures (ten sprites in a row
// share one) through the renderer into the null device, against the batcher
// alone: the same vertices, shifted by the half pixel as the renderer shifts
// them, handed straight to the vertex batcher with the same states.
// "ratio" = renderer time / batcher time over the same frames (at most 1.3 is
// the goal: the renderer adds at most 30 %); "sprites_per_ms" is the
// renderer's throughput.
#include "graphics/RenderState.h"
#include "graphics/RenderVertex.h"
#include "graphics/Renderer.h"
#include "graphics/RendererInternal.h"
#include "graphics/VertexBatcher.h"
#include "graphics/texture/Surface.h"
#include "graphics/texture/TextureManager.h"
#include "platform/NativeWindow.h"
#include "platform/d3d/NullDevice.h"

#include "bench/NullRendererHost.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace {

using namespace vx::graphics;
using vx::misc::Color;
using vx::misc::FloatRect;

// Compares drawing a fixed grid of sprites through the renderer with feeding its vertex batcher
// directly. Open creates the renderer, the textures and the sprite list once; both frame methods
// then walk that same list, one with the texture handles, the other with the device textures
// behind them. Both begin and end a frame on the same renderer, so that cost is in both sides of
// the ratio. The benchmark alternates blocks of the two and derives its counters from the summed
// times.
constexpr int kSprites = 2000;
constexpr int kTextures = 20;
constexpr int kRun = 10; // sprites in a row with one texture

using Host = vx::bench::NullRendererHost;

struct Sprite {
    float x, y;
    int texture;
};

struct Scene {
    Host host;
    std::unique_ptr<CRenderer> renderer;
    std::unique_ptr<CTextureManager> textures;
    std::vector<std::unique_ptr<CTexture>> handles;
    // Plain pointers, index for index with handles; Close does not release them, and they must not
    // be used once the surfaces are gone.
    std::vector<vx::platform::d3d::IDirect3DTexture9*> deviceTextures;
    std::vector<Sprite> sprites;

    bool Open()
    {
        renderer = host.OpenRenderer();
        if (!renderer) return false;
        // Draw calls are recorded, their vertices are not.
        vx::platform::d3d::NullBackend::Instance().Device()->SetRecording(true, false);
        textures = std::make_unique<CTextureManager>();
        for (int i = 0; i < kTextures; ++i) {
            CSurface* surface = textures->CreateSurface(64, 64);
            if (!surface || !surface->GetD3DTexture()) return false;
            handles.push_back(std::make_unique<CTexture>());
            handles.back()->CreateFromSurface(surface);
            deviceTextures.push_back(surface->GetD3DTexture());
        }
        // Sixty sprites to a row, 31 units apart, so the 24-unit quads do not overlap. Sprite 205
        // lands in column 25 of row 3 with texture (205 / 10) % 20 = 0: each texture comes round
        // again after 200 sprites, ten times a frame.
        for (int i = 0; i < kSprites; ++i)
            sprites.push_back(
                {static_cast<float>(i % 60) * 31.0f, static_cast<float>(i / 60) * 31.0f, (i / kRun) % kTextures});
        return true;
    }
    void Close()
    {
        // The handles go before the surfaces they were made from, and the textures before the
        // renderer and its window. textures is null when Open failed at the renderer, hence the
        // test.
        handles.clear();
        if (textures) textures->ReleaseAllSurfaces();
        textures.reset();
        renderer.reset();
        host.CloseWindow();
    }

    void RendererFrame()
    {
        renderer->BeginFrame();
        for (const Sprite& s : sprites)
            renderer->DrawTextureRect(handles[static_cast<std::size_t>(s.texture)].get(), FloatRect(s.x, s.y, 24, 24),
                                      UvRect{0, 0, 1, 1}, Color());
        renderer->EndFrame();
    }
    void BatcherFrame()
    {
        renderer->BeginFrame();
        CVertexBatcher& batcher = vx::graphics::CRendererInternal::GetVertexBatcher(*renderer);
        RenderVertex v[6];
        for (const Sprite& s : sprites) {
            const float l = s.x - 0.5f, t = s.y - 0.5f, r = l + 24.0f, b = t + 24.0f;
            v[0] = {l, t, 0, 1, 0xFFFFFFFFu, 0, 0, 0};
            v[1] = {r, t, 0, 1, 0xFFFFFFFFu, 0, 1, 0};
            v[2] = {l, b, 0, 1, 0xFFFFFFFFu, 0, 0, 1};
            v[3] = {l, b, 0, 1, 0xFFFFFFFFu, 0, 0, 1};
            v[4] = {r, t, 0, 1, 0xFFFFFFFFu, 0, 1, 0};
            v[5] = {r, b, 0, 1, 0xFFFFFFFFu, 0, 1, 1};
            // Set for every sprite, even inside a run of ten with one texture, so the baseline
            // makes its state calls per sprite too.
            batcher.SetPixelShader(nullptr);
            batcher.SetBlendMode(CRenderer::BlendNormal);
            batcher.SetTexture(0, deviceTextures[static_cast<std::size_t>(s.texture)]);
            batcher.DrawPrimitive(vx::platform::d3d::D3DPT_TRIANGLELIST, v, 6);
        }
        renderer->EndFrame();
    }
};

void BM_Renderer_SpritesRatioToBatcher(benchmark::State& s)
{
    Scene scene;
    if (!scene.Open()) {
        s.SkipWithError("no null device");
        scene.Close();
        return;
    }
    // Four frames between clock readings, 8,000 sprites a side, keep the clock's own cost small
    // against the interval.
    constexpr int kFramesPerBlock = 4;
    using Clock = std::chrono::steady_clock;
    Clock::duration drawn{}, batched{};
    for (auto _ : s) {
        const auto t0 = Clock::now();
        for (int f = 0; f < kFramesPerBlock; ++f) scene.BatcherFrame();
        const auto t1 = Clock::now();
        for (int f = 0; f < kFramesPerBlock; ++f) scene.RendererFrame();
        const auto t2 = Clock::now();
        batched += t1 - t0;
        drawn += t2 - t1;
    }
    const double drawnSeconds = std::chrono::duration<double>(drawn).count();
    s.counters["ratio"] = drawnSeconds / std::chrono::duration<double>(batched).count();
    s.counters["meets_1_3x"] = s.counters["ratio"] <= 1.3 ? 1.0 : 0.0;
    // Sprites through the renderer alone, over its milliseconds: 10 iterations in 0.08 s give
    // 80,000 / 80 = 1,000.
    s.counters["sprites_per_ms"] =
        static_cast<double>(kSprites) * kFramesPerBlock * static_cast<double>(s.iterations()) / (drawnSeconds * 1000.0);
    scene.Close();
}
BENCHMARK(BM_Renderer_SpritesRatioToBatcher)->Unit(benchmark::kMicrosecond);

} // namespace
