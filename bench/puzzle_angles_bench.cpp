// The turning puzzles' angle between two vectors (the token ring's slot
// directions, the coupled rings' drag steps), with its clamp of the cosine
// and its guard against a vector without length, against the bare arccos of
// the same ratio in a plain loop, over the same 4096 pointer steps.
//
// BM_PuzzleAngles: "angle_ns" per step through game::AngleBetween,
// "baseline_ns" per step of the bare formula; "ratio" = angle / baseline.
#include "game/minigames/PuzzleAngles.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Step {
    vx::misc::FloatVector u, v;
};

std::vector<Step> Steps()
{
    std::vector<Step> steps;
    for (int i = 0; i < 4096; ++i) {
        const float a = 0.01f * static_cast<float>(i);
        steps.push_back({{300.0f * std::cos(a), 300.0f * std::sin(a)},
                         {300.0f * std::cos(a + 0.02f), 300.0f * std::sin(a + 0.02f)}});
    }
    return steps;
}

void BM_PuzzleAngles(benchmark::State& state)
{
    const std::vector<Step> steps = Steps();
    double angleSeconds = 0.0, baseSeconds = 0.0;
    for (auto _ : state) {
        float sum = 0.0f;
        const auto t0 = Clock::now();
        for (const Step& s : steps) {
            float angle = 0.0f;
            game::AngleBetween(s.u, s.v, angle);
            sum += angle;
        }
        const auto t1 = Clock::now();
        for (const Step& s : steps) {
            const float lengths = std::sqrt(s.u.X * s.u.X + s.u.Y * s.u.Y) * std::sqrt(s.v.X * s.v.X + s.v.Y * s.v.Y);
            sum += std::acos((s.u.X * s.v.X + s.u.Y * s.v.Y) / lengths);
        }
        const auto t2 = Clock::now();
        benchmark::DoNotOptimize(sum);
        angleSeconds += std::chrono::duration<double>(t1 - t0).count();
        baseSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    const double n = static_cast<double>(state.iterations()) * static_cast<double>(steps.size());
    state.counters["angle_ns"] = angleSeconds / n * 1e9;
    state.counters["baseline_ns"] = baseSeconds / n * 1e9;
    state.counters["ratio"] = baseSeconds > 0.0 ? angleSeconds / baseSeconds : 0.0;
}
BENCHMARK(BM_PuzzleAngles);

} // namespace
