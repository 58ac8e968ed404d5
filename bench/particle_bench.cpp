// 20 particle systems of 512 live particles each, stepped 16 ms and drawn
// into the null device every frame. "us_per_particle" is the systems' cost
// per live particle; the baseline is the floor of the same drawing, a plain
// loop that writes the same six vertices per particle and hands them to the
// batcher in the same chunks ("ratio_to_plain_vertices").
#include "AnimBenchScene.h"

#include "anim/ParticleSystem.h"
#include "anim/ParticleTable.h"
#include "graphics/RenderVertex.h"
#include "graphics/RendererInternal.h"
#include "graphics/VertexBatcher.h"
#include "graphics/texture/Surface.h"
#include "graphics/texture/Texture.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

namespace {

using namespace vx::misc::anim;
using vx::graphics::RenderVertex;

// Times two ways of drawing the same live particles and reports their costs side by side. Open
// supplies a particle definition, loads the shared table and advances the systems until they are
// full. Each iteration then lets Frame step and render the systems, presents, and has PlainFrame
// draw quads from the particle state Frame has just left, so Frame has to come first. Only the two
// drawing calls are timed, not the presents; Close also runs when Open fails.
constexpr int kSystems = 20;

struct Scene : AnimBenchScene {
    std::vector<CParticleSystem> systems;

    bool Open()
    {
        const std::string particle =
            "<?xml version=\"1.0\"?><particles><particle id=\"smoke\" flags=\"2048\" emission=\"2000\" "
            "life_time_min=\"9000\" life_time_max=\"10000\" max_life_particles=\"512\" start_speed_min=\"10\" "
            "start_speed_max=\"40\" spread=\"6.28\" rad_acc_min=\"1\" rad_acc_max=\"3\" grav_min=\"5\" grav_max=\"9\" "
            "size=\"0.5 1 0.2 0.5 0.1\" spin=\"0 1 2 0.5 0.1\" emiter_size=\"40 40\" tex_id=\"a\"/></particles>";
        if (!AnimBenchScene::Open({{"properties/particle.xml", particle}})) return false;
        CParticleTable::Instance().Load();
        systems.resize(kSystems);
        for (int i = 0; i < kSystems; ++i) {
            if (!systems[i].Load("smoke")) return false;
            // Spreads the systems along one row, from x = 100 for the first to 100 + 19 * 85 =
            // 1715 for the last.
            systems[i].MoveTo({100.0f + i * 85.0f, 540.0f});
            systems[i].Advance(1000, 20);
        }
        // 512 is the definition's max_life_particles, so timing starts only once the first system
        // has filled up; it stands for the rest, which load and advance alike.
        return systems[0].GetParticleCount() == 512;
    }
    void Close()
    {
        // The systems go before the table they were loaded from. After a failed Open the list may
        // be empty or only partly loaded.
        systems.clear();
        CParticleTable::Instance().Release();
        AnimBenchScene::Close();
    }
    void Frame()
    {
        for (CParticleSystem& s : systems) {
            s.Step(16);
            s.Render(*renderer);
        }
    }
    // The same vertices written and handed over without simulating anything.
    void PlainFrame(vx::graphics::CTexture* texture)
    {
        auto& batcher = vx::graphics::CRendererInternal::GetVertexBatcher(*renderer);
        batcher.SetBlendMode(2);
        batcher.SetTexture(0, texture->GetSurface()->GetD3DTexture());
        RenderVertex chunk[64 * 6];
        for (const CParticleSystem& s : systems) {
            const Particle* particles = s.GetParticles();
            int queued = 0;
            for (int i = 0; i < s.GetParticleCount(); ++i) {
                const Particle& p = particles[i];
                const float h = 32.0f * p.size;
                // Corner offsets of two triangles that share a diagonal; a size of 0.5 gives h =
                // 16, a quad 32 units wide. The sign of each offset also picks its texture
                // coordinate, 0 or 1.
                const float xs[6] = {-h, h, -h, -h, h, h};
                const float ys[6] = {-h, -h, h, h, -h, h};
                for (int k = 0; k < 6; ++k)
                    chunk[queued * 6 + k] =
                        RenderVertex{p.position.X + xs[k],    p.position.Y + ys[k],   0, 1, 0xFFFFFFFFu, 0,
                                     xs[k] > 0 ? 1.0f : 0.0f, ys[k] > 0 ? 1.0f : 0.0f};
                if (++queued == 64) {
                    batcher.DrawPrimitive(vx::platform::d3d::D3DPT_TRIANGLELIST, chunk, queued * 6);
                    queued = 0;
                }
            }
            // Hands over a last chunk of fewer than 64 quads. A full system of 512 makes exactly
            // eight chunks and leaves none.
            if (queued) batcher.DrawPrimitive(vx::platform::d3d::D3DPT_TRIANGLELIST, chunk, queued * 6);
        }
    }
};

void BM_Particles_StepAndRender(benchmark::State& s)
{
    Scene scene;
    if (!scene.Open()) {
        s.SkipWithError("no null device or particles");
        scene.Close();
        return;
    }
    vx::graphics::CTexture* texture = vx::graphics::CTextureManager::Instance().GetTexture("a");
    using Clock = std::chrono::steady_clock;
    Clock::duration systemsTime{}, plainTime{};
    double particles = 0.0;
    for (auto _ : s) {
        const auto t0 = Clock::now();
        scene.Frame();
        const auto t1 = Clock::now();
        scene.Present();
        const auto t2 = Clock::now();
        scene.PlainFrame(texture);
        const auto t3 = Clock::now();
        scene.Present();
        systemsTime += t1 - t0;
        plainTime += t3 - t2;
        // Counted anew in each iteration, so the divisor follows the live count; 20 full systems
        // add 10,240.
        for (const CParticleSystem& p : scene.systems) particles += p.GetParticleCount();
    }
    s.counters["us_per_particle"] = std::chrono::duration<double, std::micro>(systemsTime).count() / particles;
    s.counters["ratio_to_plain_vertices"] =
        std::chrono::duration<double>(systemsTime).count() / std::chrono::duration<double>(plainTime).count();
    s.counters["particles_per_frame"] = particles / double(s.iterations());
    scene.Close();
}
BENCHMARK(BM_Particles_StepAndRender)->Unit(benchmark::kMicrosecond);

} // namespace
