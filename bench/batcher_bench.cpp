// 10,000 textured sprites of one texture per frame through the render state and
// the vertex batcher into the null device, against the floor: a plain loop that
// writes the same vertices into a buffer. "ratio" = batcher time / loop time
// over the same iterations (at most 4 is the goal); "sprites_per_ms" is the
// batcher's throughput.
#include "graphics/D3DDevice.h"
#include "graphics/RenderState.h"
#include "graphics/VertexBatcher.h"
#include "platform/NativeWindow.h"
#include "platform/d3d/NullDevice.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace {

using namespace vx::platform::d3d;
using vx::graphics::CD3DDevice;
using vx::graphics::CRenderState;
using vx::graphics::CVertexBatcher;
using vx::graphics::RenderVertex;

constexpr int kSprites = 10000;

// The six vertices of a textured rectangle, laid out as the renderer does.
inline void WriteSprite(RenderVertex* v, float x, float y, float w, float h, std::uint32_t color)
{
    const float r = x + w, b = y + h;
    v[0] = {x, y, 0, 1, color, 0, 0, 0};
    v[1] = {r, y, 0, 1, color, 0, 1, 0};
    v[2] = {x, b, 0, 1, color, 0, 0, 1};
    v[3] = {x, b, 0, 1, color, 0, 0, 1};
    v[4] = {r, y, 0, 1, color, 0, 1, 0};
    v[5] = {r, b, 0, 1, color, 0, 1, 1};
}

struct Scene {
    vx::platform::NativeWindow* window = nullptr;
    std::unique_ptr<CVertexBatcher> batcher;
    CRenderState state;
    IDirect3DTexture9* texture = nullptr;
    std::vector<RenderVertex> floor;

    bool Open()
    {
        SetDeviceBackend(DeviceBackend::Null);
        window = vx::platform::CreateVirtualWindow(1920, 1080);
        if (!CD3DDevice::Instance().CreateOrReset(window, 0, 0, false)) return false;
        // The null device records draws only, without their vertices.
        NullBackend::Instance().Device()->SetRecording(true, false);
        batcher = std::make_unique<CVertexBatcher>();
        if (!batcher->InitDeviceState()) return false;
        if (FAILED(CD3DDevice::Instance().GetDevice()->CreateTexture(64, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                                                     &texture, nullptr)))
            return false;
        floor.resize(kSprites * 6);
        return true;
    }
    // Draw calls of one frame, as the device saw them.
    double DrawCallsPerFrame()
    {
        NullDevice* d = NullBackend::Instance().Device();
        if (!d) return 0;
        d->ClearRecords();
        BatcherFrame();
        return static_cast<double>(d->CallsOf(DeviceCall::DrawPrimitiveUP).size());
    }
    void Close()
    {
        batcher.reset();
        if (texture) texture->Release();
        CD3DDevice::Instance().Release(false);
        vx::platform::DestroyNativeWindow(window);
    }

    void BatcherFrame()
    {
        batcher->BeginScene();
        state.Reset();
        RenderVertex v[CRenderState::kMaxClipVertices];
        for (int i = 0; i < kSprites; ++i) {
            WriteSprite(v, static_cast<float>(i % 100) * 19.0f, static_cast<float>(i / 100) * 10.0f, 16, 16,
                        0xFFFFFFFFu);
            int n = 6;
            state.TransformAndClip(v, n, false);
            if (n < 3) continue;
            batcher->SetPixelShader(nullptr);
            batcher->SetBlendMode(state.GetBlendMode());
            batcher->SetTexture(0, texture);
            batcher->DrawPrimitive(D3DPT_TRIANGLELIST, v, n);
        }
        batcher->Present();
    }
    void FloorFrame()
    {
        RenderVertex* out = floor.data();
        for (int i = 0; i < kSprites; ++i)
            WriteSprite(out + 6 * i, static_cast<float>(i % 100) * 19.0f, static_cast<float>(i / 100) * 10.0f, 16, 16,
                        0xFFFFFFFFu);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
};

void BM_Batcher_TenThousandSprites(benchmark::State& s)
{
    Scene scene;
    if (!scene.Open()) {
        s.SkipWithError("no null device");
        return;
    }
    using Clock = std::chrono::steady_clock;
    Clock::duration spent{};
    for (auto _ : s) {
        const auto t0 = Clock::now();
        scene.BatcherFrame();
        spent += Clock::now() - t0;
    }
    s.counters["sprites_per_ms"] = static_cast<double>(kSprites) * static_cast<double>(s.iterations()) /
                                   (std::chrono::duration<double>(spent).count() * 1000.0);
    scene.Close();
}
BENCHMARK(BM_Batcher_TenThousandSprites)->Unit(benchmark::kMicrosecond);

void BM_Batcher_PlainVertexLoop(benchmark::State& s)
{
    Scene scene;
    scene.floor.resize(kSprites * 6);
    for (auto _ : s) scene.FloorFrame();
}
BENCHMARK(BM_Batcher_PlainVertexLoop)->Unit(benchmark::kMicrosecond);

// Both in every iteration, each in a block of frames so that each runs with its
// own data in the cache, as a game's frames do.
void BM_Batcher_RatioToPlainLoop(benchmark::State& s)
{
    Scene scene;
    if (!scene.Open()) {
        s.SkipWithError("no null device");
        return;
    }
    constexpr int kFramesPerBlock = 8;
    using Clock = std::chrono::steady_clock;
    Clock::duration batched{}, plain{};
    for (auto _ : s) {
        const auto t0 = Clock::now();
        for (int f = 0; f < kFramesPerBlock; ++f) scene.FloorFrame();
        const auto t1 = Clock::now();
        for (int f = 0; f < kFramesPerBlock; ++f) scene.BatcherFrame();
        const auto t2 = Clock::now();
        plain += t1 - t0;
        batched += t2 - t1;
    }
    const double batchedSeconds = std::chrono::duration<double>(batched).count();
    s.counters["ratio"] = batchedSeconds / std::chrono::duration<double>(plain).count();
    s.counters["sprites_per_ms"] = static_cast<double>(kSprites) * kFramesPerBlock *
                                   static_cast<double>(s.iterations()) / (batchedSeconds * 1000.0);
    s.counters["draw_calls_per_frame"] = scene.DrawCallsPerFrame();
    scene.Close();
}
BENCHMARK(BM_Batcher_RatioToPlainLoop)->Unit(benchmark::kMicrosecond);

} // namespace
