// The cake's and the tangled wires' costs on the demo's first level (renderer
// on the null device).
//
// BM_Wires_Init: CCameraProvodaMinigame::Init on the demo's wires
// ("init_us", its whole shuffle with every recount and the marker clips it
// makes), against the same recounts as a plain even-odd test of the same
// samples without any clip ("baseline_us"); "ratio" = Init / plain,
// "markers_made" the marker clips loaded in one Init, "markers" those left.
// It runs when the close-up opens: it must stay well under a 16 ms frame.
// BM_Cake_Capture: the capture the cake makes on every press,
// CGameWindow::SaveState of the demo level ("us_per_capture"), against
// copying a buffer of the save image's size ("baseline_us"); "ratio" =
// capture / copy.
#include "anim/ClipTable.h"
#include "bench/NullRendererHost.h"
#include "bench/QuestServices.h"
#include "core/misc/Random.h"
#include "core/time/TimeSystem.h"
#include "game/minigames/CameraProvodaMinigame.h"
#include "game/minigames/MinigameRegistration.h"
#include "game/play/music/MusicPlayer.h"
#include "game/play/profiles/ProfileManager.h"
#include "game/play/window/GameWindow.h"
#include "scene/ImageObject.h"
#include "scene/QuestLevel.h"
#include "scene/Scene.h"
#include "scene/scripts/LevelScripts.h"
#include "scene/scripts/blocks/MinigameBlock.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

namespace fs = std::filesystem;

// The demo's first level in a game window, with a current profile whose
// saves folder is a scratch folder of its own.
struct DemoGame {
    vx::bench::NullRendererHost host;
    std::unique_ptr<vx::graphics::CRenderer> renderer;
    boost::intrusive_ptr<game::CGameWindow> window;
    fs::path scratch;
    double clock = 0.0;

    DemoGame()
    {
        std::error_code ec;
        scratch = fs::temp_directory_path(ec) / ("vx_cake_wires_bench_" + std::to_string(std::random_device()()));
        fs::create_directories(scratch, ec);
        vx::core::CTimeSystem::Instance().SetClock([this] { return clock; });
        renderer = vx::bench::OpenQuestServices(host, VX_DEMO_DIR);
        vx::misc::anim::CClipTable::Instance().Load();
        game::RegisterGameMinigames();
        game::CProfileManager::Create(scratch.u16string());
        game::CProfileManager& store = *game::CProfileManager::Instance();
        store.SelectProfile(store.CreateProfile(u"bench"));
        window = new game::CGameWindow;
        if (!window->Init(nullptr)) window.reset();
    }
    ~DemoGame()
    {
        window.reset();
        game::CMusicPlayer::Destroy();
        game::CProfileManager::Shutdown();
        vx::misc::anim::CClipTable::Instance().Release();
        vx::bench::CloseQuestServices(renderer);
        std::error_code ec;
        fs::remove_all(scratch, ec);
    }
};

// The demo's wires on the close-up's own block, as the registry makes them.
ka::scripts::CMinigameBlock* WiresBlock(ka::CQuestLevel& level)
{
    ka::CScene* scene = level.FindScene("19_Camera_Provoda");
    auto* scripts = scene ? dynamic_cast<ka::CSceneScripts*>(scene->GetScripts()) : nullptr;
    if (!scripts || scripts->GetBlockCount(ka::BlockKind::Minigame) != 1) return nullptr;
    return &static_cast<ka::scripts::CMinigameBlock&>(scripts->GetBlock(ka::BlockKind::Minigame, 0));
}

// One recount's geometry alone: every pair's samples tested, no clip made.
int PlainRecount(const game::CCameraProvodaMinigame& wires)
{
    using W = game::CCameraProvodaMinigame;
    int inside = 0;
    for (int i = 0; i < W::kWires; ++i) {
        const W::Polygon shape = wires.PlacedShape(*wires.GetSocket(i).Wire, wires.GetSocket(i));
        for (int j = i + 1; j < W::kWires; ++j)
            for (const auto& sample : W::Samples(wires.PlacedShape(*wires.GetSocket(j).Wire, wires.GetSocket(j))))
                inside += W::IsInside(shape, sample) ? 1 : 0;
    }
    return inside;
}

void BM_Wires_Init(benchmark::State& state)
{
    DemoGame demo;
    ka::CQuestLevel* level = demo.window ? demo.window->GetLevel() : nullptr;
    ka::scripts::CMinigameBlock* block = level ? WiresBlock(*level) : nullptr;
    if (!block) {
        state.SkipWithError("the demo has no wires' close-up");
        return;
    }
    game::CCameraProvodaMinigame wires;
    wires.SetBlock(block);
    wires.Init();
    std::vector<vx::misc::FloatVector> homes;
    for (int w = 0; w < game::CCameraProvodaMinigame::kWires; ++w) homes.push_back(wires.GetWire(w).GetHome());
    const auto rehang = [&] {
        for (int w = 0; w < game::CCameraProvodaMinigame::kWires; ++w)
            wires.GetWire(w).GetImage()->SetPosition(homes[static_cast<std::size_t>(w)].X,
                                                     homes[static_cast<std::size_t>(w)].Y);
    };
    Clock::duration initTime{}, plainTime{};
    std::uint32_t seed = 1;
    for (auto _ : state) {
        rehang();
        vx::core::CRandom::Instance().Seed(seed++);
        const Clock::time_point t0 = Clock::now();
        wires.Init();
        const Clock::time_point t1 = Clock::now();
        // The shuffle's recounts and the last one, on the arrangement Init left.
        int inside = 0;
        for (int r = 0; r <= wires.GetShuffleSwaps(); ++r) inside += PlainRecount(wires);
        const Clock::time_point t2 = Clock::now();
        benchmark::DoNotOptimize(inside);
        initTime += t1 - t0;
        plainTime += t2 - t1;
        state.counters["markers_made"] = wires.GetMarkersMade();
        state.counters["markers"] = static_cast<double>(wires.GetMarkerCount());
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["init_us"] = 1e6 * Seconds(initTime) / n;
    state.counters["baseline_us"] = 1e6 * Seconds(plainTime) / n;
    state.counters["ratio"] = Seconds(initTime) / Seconds(plainTime);
    rehang();
}
BENCHMARK(BM_Wires_Init)->Unit(benchmark::kMicrosecond);

void BM_Cake_Capture(benchmark::State& state)
{
    DemoGame demo;
    if (!demo.window || !demo.window->SaveState()) {
        state.SkipWithError("the demo's first level did not start");
        return;
    }
    const std::size_t size = static_cast<std::size_t>(demo.window->GetSaveImage().GetSize());
    std::vector<std::uint8_t> from(size, 1), to(size);
    Clock::duration captureTime{}, copyTime{};
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        const bool built = demo.window->SaveState();
        const Clock::time_point t1 = Clock::now();
        std::memcpy(to.data(), from.data(), size);
        benchmark::ClobberMemory();
        const Clock::time_point t2 = Clock::now();
        benchmark::DoNotOptimize(built);
        captureTime += t1 - t0;
        copyTime += t2 - t1;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["us_per_capture"] = 1e6 * Seconds(captureTime) / n;
    state.counters["baseline_us"] = 1e6 * Seconds(copyTime) / n;
    state.counters["ratio"] = Seconds(captureTime) / Seconds(copyTime);
    state.counters["image_bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_Cake_Capture)->Unit(benchmark::kMicrosecond);

} // namespace
