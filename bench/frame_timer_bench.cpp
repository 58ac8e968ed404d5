// Frame pacing of the frame timer at 60 fps on the real clock: a main loop
// waits for every tick and, 1 s into the run and every 2 s after, takes 100 ms
// over one frame.
//
// Counters: "tick_rate" (ticks per second of the timer thread; 1000 / 16 ms
// sleeps gives at most 62.5), "frame_rate", "catch_up_frames" (frames released
// although no tick came since the frame before; must be 0), "slow_frames", and
// the histogram of the intervals between frame starts ("ms_NN" = intervals of
// NN to NN+1 ms, "ms_30+" the rest), also printed as lines.
//
// The run lasts 10 s; VX_FRAME_BENCH_SECONDS sets another length.
#include "core/time/FrameTimer.h"
#include "platform/Clock.h"
#include "platform/Platform.h"

#include <benchmark/benchmark.h>

#include <array>
#include <atomic>
#include <charconv>
#include <cstdio>
#include <string>

namespace {

double RunSeconds()
{
    const std::string text = vx::platform::GetEnvironment("VX_FRAME_BENCH_SECONDS");
    double seconds = 10.0;
    if (!text.empty()) {
        double value = 0.0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (ec == std::errc() && end == text.data() + text.size() && value > 0.0 && value <= 3600.0) seconds = value;
    }
    return seconds;
}

void BM_FrameTimer_Pacing60(benchmark::State& state)
{
    const double seconds = RunSeconds();
    constexpr std::size_t kBuckets = 30;
    std::array<std::int64_t, kBuckets + 1> histogram{};
    std::int64_t frames = 0, catchUps = 0, slowFrames = 0;
    double tickRate = 0.0, frameRate = 0.0;

    for (auto _ : state) {
        std::atomic<std::int64_t> ticks{0};
        // The thread counts each tick just before it signals it.
        vx::core::CFrameTimer timer([&ticks](std::uint32_t ms) {
            vx::platform::SleepMs(ms);
            ticks.fetch_add(1);
        });
        timer.SetFrameRate(60);
        timer.Wait();
        const std::int64_t firstTick = ticks.load();
        const double start = vx::platform::GetMonotonicMs();
        double previous = start, nextSlow = start + 1000.0;
        std::int64_t previousTicks = firstTick;
        while (previous - start < seconds * 1000.0) {
            if (previous >= nextSlow) {
                ++slowFrames;
                nextSlow += 2000.0;
                vx::platform::SleepMs(100);
            }
            timer.Wait();
            const double now = vx::platform::GetMonotonicMs();
            const std::int64_t seen = ticks.load();
            if (seen == previousTicks) ++catchUps;
            previousTicks = seen;
            const double interval = now - previous;
            const std::size_t bucket = interval < 0.0 ? 0u : static_cast<std::size_t>(interval);
            ++histogram[bucket < kBuckets ? bucket : kBuckets];
            ++frames;
            previous = now;
        }
        const double elapsedS = (previous - start) / 1000.0;
        tickRate = static_cast<double>(ticks.load() - firstTick) / elapsedS;
        frameRate = static_cast<double>(frames) / elapsedS;
        timer.SetFrameRate(0);
    }

    state.counters["tick_rate"] = tickRate;
    state.counters["frame_rate"] = frameRate;
    state.counters["catch_up_frames"] = static_cast<double>(catchUps);
    state.counters["slow_frames"] = static_cast<double>(slowFrames);
    std::printf("frame timer at 60 fps over %.1f s: %.2f ticks/s, %.2f frames/s, %lld catch-up frames "
                "after %lld slow frames\n",
                seconds, tickRate, frameRate, static_cast<long long>(catchUps), static_cast<long long>(slowFrames));
    for (std::size_t i = 0; i <= kBuckets; ++i) {
        if (histogram[i] == 0) continue;
        char name[16];
        if (i < kBuckets)
            std::snprintf(name, sizeof name, "ms_%02zu", i);
        else
            std::snprintf(name, sizeof name, "ms_%zu+", kBuckets);
        state.counters[name] = static_cast<double>(histogram[i]);
        std::printf("  interval %s: %lld\n", name, static_cast<long long>(histogram[i]));
    }
    if (catchUps != 0)
        state.SkipWithError("frames were released without a new tick");
    else if (tickRate < 60.0 || tickRate > 62.5)
        state.SkipWithError("the tick rate is outside 60 to 62.5 per second");
}
BENCHMARK(BM_FrameTimer_Pacing60)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
