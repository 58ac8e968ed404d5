// The application's message loop on the headless platform with the real
// renderer on the null device, as the program runs it (one window, the frame timer at 60 fps).
//
// BM_FrameLoop_InactiveWakeups: loop passes per second while the application
// is in the background ("wakeups_per_s", about 20), against the plain loop of
// 50 ms sleeps ("baseline_per_s"); "ratio" = loop / baseline.
// BM_FrameLoop_ActiveCpu: process CPU time over wall time while the
// application is active ("cpu_percent", under 2 % of one core), against the
// floor of a loop that only waits for the frame timer ("baseline_cpu_percent");
// "frames_per_s" is the loop's frame rate.
//
// Each run lasts 3 s; VX_FRAME_LOOP_BENCH_SECONDS sets another length.
#include "core/pack/PackFileSystem.h"
#include "core/time/FrameTimer.h"
#include "frame/Application.h"
#include "frame/StandaloneApplicationWindows.h"
#include "graphics/Renderer.h"
#include "platform/FileSystem.h"
#include "platform/Platform.h"
#include "platform/Process.h"
#include "platform/Window.h"
#include "platform/WindowTesting.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <charconv>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace {

namespace p = vx::platform;
using Clock = std::chrono::steady_clock;

double RunSeconds()
{
    const std::string text = p::GetEnvironment("VX_FRAME_LOOP_BENCH_SECONDS");
    double seconds = 3.0;
    if (!text.empty()) {
        double value = 0.0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (ec == std::errc() && end == text.data() + text.size() && value > 0.0 && value <= 600.0) seconds = value;
    }
    return seconds;
}

// The program as vxgame starts it, in folders of its own, on the real
// renderer (the null device of the headless platform).
class BenchApplication : public vx::core::CApplication {
public:
    BenchApplication() { SetSystemIntegration(std::make_unique<vx::core::CStandaloneApplicationWindows>(false)); }
    ~BenchApplication() override { Shutdown(); }
    bool Start()
    {
        GetRenderer().SetSourceSize(1920, 1080);
        SetFrameRate(60);
        if (!Init()) return false;
        SetScreenMode(false, true, 1920, 1080);
        return true;
    }
    void Draw(vx::graphics::CRenderer& renderer) override
    {
        frames.fetch_add(1, std::memory_order_relaxed);
        CApplication::Draw(renderer);
    }
    // The passes of the platform's message loop for that long: every waiting
    // message, then one frame.
    void RunFor(double seconds)
    {
        vx::core::CStandaloneApplicationWindows& platform = *GetSystemIntegration();
        const auto end = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < end) {
            p::WindowMessage msg;
            while (p::PeekWindowMessage(msg)) platform.WindowProc(msg);
            FrameUpdate();
            FrameRender();
            passes.fetch_add(1, std::memory_order_relaxed);
        }
    }

    std::atomic<long> passes{0};
    std::atomic<long> frames{0};
};

struct Folders {
    std::filesystem::path root;
    Folders()
    {
        root = std::filesystem::temp_directory_path() / ("vx-frame-bench-" + std::to_string(std::time(nullptr)));
        std::filesystem::create_directories(root / "program");
        p::SetEnvironmentVariable("XDG_DATA_HOME", (root / "data").c_str());
        p::SetEnvironmentVariable("XDG_RUNTIME_DIR", root.c_str());
        vx::core::CPackFileSystem::Init((root / "program").c_str(), "");
        p::ForceBackend(p::Backend::Headless);
    }
    ~Folders()
    {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
};

double CpuSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

void BM_FrameLoop_InactiveWakeups(benchmark::State& state)
{
    Folders folders;
    const double seconds = RunSeconds();
    for (auto _ : state) {
        // Baseline: the bare 50 ms sleep of an inactive pass.
        long plain = 0;
        const auto end = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            ++plain;
        }
        BenchApplication app;
        if (!app.Start()) {
            state.SkipWithError("the application did not start");
            return;
        }
        // The user switches to another program (after the window's own messages).
        p::headless::InjectFocus(false);
        app.passes = 0;
        const auto start = Clock::now();
        app.RunFor(seconds);
        const double wall = std::chrono::duration<double>(Clock::now() - start).count();
        const double loopRate = static_cast<double>(app.passes.load()) / wall;
        const double baseRate = static_cast<double>(plain) / seconds;
        state.counters["wakeups_per_s"] = loopRate;
        state.counters["baseline_per_s"] = baseRate;
        state.counters["ratio"] = baseRate > 0 ? loopRate / baseRate : 0.0;
        state.counters["frames_drawn"] = static_cast<double>(app.frames.load());
    }
}
BENCHMARK(BM_FrameLoop_InactiveWakeups)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FrameLoop_ActiveCpu(benchmark::State& state)
{
    Folders folders;
    const double seconds = RunSeconds();
    for (auto _ : state) {
        // Baseline: a loop that does nothing but wait for the frame timer.
        vx::core::CFrameTimer& timer = vx::core::CFrameTimer::Instance();
        timer.SetFrameRate(60);
        const double cpu0 = CpuSeconds();
        const auto t0 = Clock::now();
        while (Clock::now() - t0 < std::chrono::duration<double>(seconds)) timer.Wait();
        const double baseWall = std::chrono::duration<double>(Clock::now() - t0).count();
        const double baseCpu = CpuSeconds() - cpu0;
        timer.SetFrameRate(0);

        BenchApplication app;
        if (!app.Start()) {
            state.SkipWithError("the application did not start");
            return;
        }
        app.frames = 0;
        const double cpu1 = CpuSeconds();
        const auto t1 = Clock::now();
        app.RunFor(seconds);
        const double wall = std::chrono::duration<double>(Clock::now() - t1).count();
        const double cpu = CpuSeconds() - cpu1;
        const double percent = 100.0 * cpu / wall;
        const double basePercent = 100.0 * baseCpu / baseWall;
        state.counters["cpu_percent"] = percent;
        state.counters["baseline_cpu_percent"] = basePercent;
        state.counters["ratio"] = basePercent > 0 ? percent / basePercent : 0.0;
        state.counters["frames_per_s"] = static_cast<double>(app.frames.load()) / wall;
    }
}
BENCHMARK(BM_FrameLoop_ActiveCpu)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
