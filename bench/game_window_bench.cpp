// The game window on the demo quest (the demo's game.pack), the renderer on
// the null device.
//
// BM_GameWindow_UpdateDraw: one frame of the window (Update, then Draw into a
// frame) on the first level's start scene ("us_per_frame"), against the same
// scene updated and drawn by a bare scene view in the same run
// ("baseline_us_per_frame"); "ratio" = window / bare view. The parts that
// later work fills in add their share here.
// BM_GameWindow_Input: RouteClick of a press that misses every object and
// OnMouseMove across the scene, per event ("click_us", "move_us"), against
// the scene's own OnClick and UpdateCursorTarget at the same points
// ("baseline_click_us", "baseline_move_us").
#include "bench/NullRendererHost.h"
#include "bench/QuestServices.h"
#include "core/pack/PackFileSystem.h"
#include "core/time/TimeSystem.h"
#include "game/play/music/MusicPlayer.h"
#include "game/play/views/ViewManager.h"
#include "game/play/window/GameWindow.h"
#include "graphics/D3DDevice.h"
#include "graphics/Renderer.h"
#include "graphics/texture/TextureManager.h"
#include "graphics/texture/TextureTable.h"
#include "scene/Scene.h"
#include "scene/SceneView.h"
#include "scene/quest/QuestData.h"
#include "scene/scripts/ScriptManager.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;
double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The demo's data, a renderer and a game window playing the first level.
struct DemoGame {
    vx::bench::NullRendererHost host;
    std::unique_ptr<vx::graphics::CRenderer> renderer;
    boost::intrusive_ptr<game::CGameWindow> window;
    double clock = 0.0;

    DemoGame()
    {
        vx::core::CTimeSystem::Instance().SetClock([this] { return clock; });
        renderer = vx::bench::OpenQuestServices(host, VX_DEMO_DIR);
        window = new game::CGameWindow;
        if (!window->Init(nullptr)) window.reset();
        if (window) window->OnShow();
    }
    ~DemoGame()
    {
        window.reset();
        game::CMusicPlayer::Destroy();
        vx::bench::CloseQuestServices(renderer);
    }
    ka::CScene* Scene() const { return window ? window->GetViewManager().GetMainView()->GetScene() : nullptr; }
    void Step()
    {
        clock += 16.0;
        vx::core::CTimeSystem::Instance().Update();
    }
    template <class Draw>
    void Frame(const Draw& draw)
    {
        if (!renderer->BeginFrame()) return;
        draw(*renderer);
        renderer->EndFrame();
    }
};

void BM_GameWindow_UpdateDraw(benchmark::State& state)
{
    DemoGame game;
    ka::CScene* scene = game.Scene();
    if (!scene) {
        state.SkipWithError("the demo's first level did not start");
        return;
    }
    // The bare view shows the same (already open) scene.
    ka::CSceneView bare;
    bare.SetSize(1920, 1080);
    bare.SetScenePointer(scene);
    Clock::duration windowTime{}, bareTime{};
    for (auto _ : state) {
        game.Step();
        auto t0 = Clock::now();
        game.window->Update();
        game.Frame([&](vx::graphics::CRenderer& r) { game.window->Draw(r); });
        auto t1 = Clock::now();
        bare.Update();
        game.Frame([&](vx::graphics::CRenderer& r) { bare.Draw(r); });
        auto t2 = Clock::now();
        windowTime += t1 - t0;
        bareTime += t2 - t1;
    }
    bare.SetScenePointer(nullptr);
    const double n = static_cast<double>(state.iterations());
    state.counters["us_per_frame"] = 1e6 * Seconds(windowTime) / n;
    state.counters["baseline_us_per_frame"] = 1e6 * Seconds(bareTime) / n;
    state.counters["ratio"] = Seconds(windowTime) / Seconds(bareTime);
}
BENCHMARK(BM_GameWindow_UpdateDraw)->Unit(benchmark::kMicrosecond);

void BM_GameWindow_Input(benchmark::State& state)
{
    DemoGame game;
    ka::CScene* scene = game.Scene();
    if (!scene) {
        state.SkipWithError("the demo's first level did not start");
        return;
    }
    const ka::KeyString empty;
    // The hall's floor left of the table: no object lies there.
    const vx::misc::IntVector miss{100, 1000};
    Clock::duration clickTime{}, moveTime{}, baseClick{}, baseMove{};
    long i = 0;
    for (auto _ : state) {
        const vx::misc::IntVector move{static_cast<int>((i++ * 37) % 1920), 600};
        auto t0 = Clock::now();
        game.window->RouteClick(miss);
        auto t1 = Clock::now();
        game.window->OnMouseMove(move, 0, false);
        auto t2 = Clock::now();
        benchmark::DoNotOptimize(scene->OnClick(miss, empty));
        auto t3 = Clock::now();
        benchmark::DoNotOptimize(scene->UpdateCursorTarget(move, empty));
        auto t4 = Clock::now();
        clickTime += t1 - t0;
        moveTime += t2 - t1;
        baseClick += t3 - t2;
        baseMove += t4 - t3;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["click_us"] = 1e6 * Seconds(clickTime) / n;
    state.counters["baseline_click_us"] = 1e6 * Seconds(baseClick) / n;
    state.counters["click_ratio"] = Seconds(clickTime) / Seconds(baseClick);
    state.counters["move_us"] = 1e6 * Seconds(moveTime) / n;
    state.counters["baseline_move_us"] = 1e6 * Seconds(baseMove) / n;
    state.counters["move_ratio"] = Seconds(moveTime) / Seconds(baseMove);
}
BENCHMARK(BM_GameWindow_Input)->Unit(benchmark::kMicrosecond);

} // namespace
