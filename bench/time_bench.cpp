// Time-system Update with 10,000 timers in 100 groups, against the floor: a
// plain loop adding the step to 10,000 doubles. "ratio" = Update time / loop
// time over the same iterations; "ns_per_timer" = Update time per timer.
#include "core/time/TimeSystem.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace {

// Measures one frame of a time system holding 100 groups of 100 timers, and one pass over as many
// doubles for comparison. Tree drives the time system from a clock it owns, so a frame's step does
// not depend on real time; Floor adds the same step to a plain array. Two benchmarks time each
// alone, and the third runs both in turn and reports the quotient.
constexpr int kGroups = 100;
constexpr int kTimersPerGroup = 100;
constexpr int kTimers = kGroups * kTimersPerGroup;

struct Tree {
    double clock = 0.0;
    std::unique_ptr<vx::core::CTimeSystem> sys;
    std::int32_t checksum = 0;

    Tree()
    {
        // The lambda captures this, so a Tree must stay where it was built: after a move it would
        // still read the old object's clock.
        sys = std::make_unique<vx::core::CTimeSystem>([this] { return clock; });
        for (int g = 0; g < kGroups; ++g) {
            vx::core::CTimeGroup* group = sys->CreateGroup("group");
            // Speeds are mixed: group 5 gets 3, and its timer 7 gets 2.
            group->SetSpeed(static_cast<float>(1 + g % 3));
            for (int t = 0; t < kTimersPerGroup; ++t) group->CreateTimer()->SetSpeed(static_cast<float>(1 + t % 2));
        }
    }

    void Frame()
    {
        // The clock must move before Update, or the first frame would see no time pass.
        clock += 1000.0 / 60.0;
        sys->Update();
        checksum += sys->GetFrameDelta();
    }
};

struct Floor {
    std::vector<double> values = std::vector<double>(kTimers, 0.0);
    double clock = 0.0;

    void Frame()
    {
        const double step = 1000.0 / 60.0;
        clock += step;
        for (double& v : values) v += step;
        // Without these two barriers the optimiser could drop or merge the additions, since
        // nothing else reads the values.
        benchmark::DoNotOptimize(values.data());
        benchmark::ClobberMemory();
    }
};

void BM_TimeSystem_Update10kTimers(benchmark::State& state)
{
    Tree tree;
    for (auto _ : state) tree.Frame();
    benchmark::DoNotOptimize(tree.checksum);
    state.SetItemsProcessed(state.iterations() * kTimers);
}
BENCHMARK(BM_TimeSystem_Update10kTimers)->Unit(benchmark::kMicrosecond);

void BM_TimeSystem_FloorLoop10kDoubles(benchmark::State& state)
{
    Floor floor;
    for (auto _ : state) floor.Frame();
    state.SetItemsProcessed(state.iterations() * kTimers);
}
BENCHMARK(BM_TimeSystem_FloorLoop10kDoubles)->Unit(benchmark::kMicrosecond);

// Both alternately in every iteration, so the ratio compares like with like.
void BM_TimeSystem_UpdateRatioToFloor(benchmark::State& state)
{
    Tree tree;
    Floor floor;
    using Clock = std::chrono::steady_clock;
    Clock::duration update{}, loop{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        floor.Frame();
        const auto t1 = Clock::now();
        tree.Frame();
        const auto t2 = Clock::now();
        loop += t1 - t0;
        update += t2 - t1;
    }
    benchmark::DoNotOptimize(tree.checksum);
    const double updateNs = std::chrono::duration<double, std::nano>(update).count();
    const double loopNs = std::chrono::duration<double, std::nano>(loop).count();
    const double iterations = static_cast<double>(state.iterations());
    state.counters["ratio"] = updateNs / loopNs;
    // An average Update of 50 microseconds, for example, gives 5 ns per timer.
    state.counters["ns_per_timer"] = updateNs / iterations / kTimers;
    state.counters["floor_ns_per_value"] = loopNs / iterations / kTimers;
}
BENCHMARK(BM_TimeSystem_UpdateRatioToFloor)->Unit(benchmark::kMicrosecond);

} // namespace
