// The application's message loop on the headless platform with the stand-in
// services, as the program runs it (one window, the frame timer at 60 fps).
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
#include "core/frame/Application.h"
#include "core/frame/StandaloneApplicationWindows.h"
#include "core/frame/StandIns.h"
#include "core/pack/PackFileSystem.h"
#include "core/time/FrameTimer.h"
#include "platform/FileSystem.h"
#include "platform/Platform.h"
#include "platform/Process.h"
#include "platform/Window.h"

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

// Counts loop passes (every FrameRender asks for pending mode changes).
class CountingRenderer final : public vx::core::IRenderer {
public:
    bool EnumerateDisplayModes() override { return m_Inner.EnumerateDisplayModes(); }
    const std::vector<vx::core::RendererDisplayMode>& GetDisplayModes() const override { return m_Inner.GetDisplayModes(); }
    void SetSourceSize(int w, int h, bool k) override { m_Inner.SetSourceSize(w, h, k); }
    vx::misc::IntVector GetSourceSize() const override { return m_Inner.GetSourceSize(); }
    bool SetMode(bool f, bool b, int w, int h) override { return m_Inner.SetMode(f, b, w, h); }
    int GetWidth() const override { return m_Inner.GetWidth(); }
    int GetHeight() const override { return m_Inner.GetHeight(); }
    bool Is32Bit() const override { return m_Inner.Is32Bit(); }
    bool IsFullscreen() const override { return m_Inner.IsFullscreen(); }
    void RequestModeReapply(bool b) override { m_Inner.RequestModeReapply(b); }
    void ApplyPendingModeChange() override
    {
        passes.fetch_add(1, std::memory_order_relaxed);
        m_Inner.ApplyPendingModeChange();
    }
    void ReleaseDeviceResources(bool k) override { m_Inner.ReleaseDeviceResources(k); }
    bool BeginFrame() override
    {
        frames.fetch_add(1, std::memory_order_relaxed);
        return m_Inner.BeginFrame();
    }
    void EndFrame() override { m_Inner.EndFrame(); }
    void FillQuad(const vx::misc::FloatQuad& q, std::uint32_t c) override { m_Inner.FillQuad(q, c); }
    vx::misc::FloatRect GetViewportRect() const override { return m_Inner.GetViewportRect(); }
    vx::misc::FloatVector GetAspectK() const override { return m_Inner.GetAspectK(); }

    std::atomic<long> passes{0};
    std::atomic<long> frames{0};

private:
    vx::core::CStandInRenderer m_Inner;
};

// The program as vxgame starts it, in folders of its own.
class BenchApplication : public vx::core::CApplication {
public:
    BenchApplication() : m_Platform(std::make_unique<vx::core::CStandaloneApplicationWindows>(false))
    {
        SetSystemIntegration(m_Platform.get());
        GetServices().renderer = &renderer;
    }
    ~BenchApplication() override { Shutdown(); }
    bool Start()
    {
        renderer.SetSourceSize(1920, 1080, true);
        SetFrameRate(60);
        if (!Init()) return false;
        SetScreenMode(false, true, 1920, 1080);
        return true;
    }
    // Runs the message loop for that long (a close message ends it).
    void RunFor(double seconds)
    {
        const p::WindowId window = m_Platform->GetWindowHandle();
        std::thread closer([window, seconds] {
            std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
            p::PostWindowMessage(window, p::WM_CLOSE, 0, 0);
        });
        Run();
        closer.join();
    }
    CountingRenderer renderer;

private:
    std::unique_ptr<vx::core::CStandaloneApplicationWindows> m_Platform;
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
        app.renderer.passes = 0;
        const auto start = Clock::now();
        app.RunFor(seconds);
        const double wall = std::chrono::duration<double>(Clock::now() - start).count();
        const double loopRate = static_cast<double>(app.renderer.passes.load()) / wall;
        const double baseRate = static_cast<double>(plain) / seconds;
        state.counters["wakeups_per_s"] = loopRate;
        state.counters["baseline_per_s"] = baseRate;
        state.counters["ratio"] = baseRate > 0 ? loopRate / baseRate : 0.0;
        state.counters["frames_drawn"] = static_cast<double>(app.renderer.frames.load());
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
        app.renderer.frames = 0;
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
        state.counters["frames_per_s"] = static_cast<double>(app.renderer.frames.load()) / wall;
    }
}
BENCHMARK(BM_FrameLoop_ActiveCpu)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
