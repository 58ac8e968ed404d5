// The game's cursors on the demo (game.pack and the cursor files beside it),
// the renderer on the null device.
//
// BM_GameCursor_ChooseForView: a pointer move as the game window runs it on
// the demo's hall after its scripts started: the scene's cursor-target
// update, then ChooseForView ("us_per_move"), against the cursor-target update
// alone in the same run ("baseline_us_per_move"); "ratio" = move / update.
// /0 moves within the arch (an exit: kind 8 stays), /1 alternates between the
// arch and the bare floor (the kind changes on every move), /2 is /0 with the
// HUD's answers fixed, the choice's own share. "exit_share" is the share of
// moves that ended on kind 8; "log_lines_per_1000" counts the game's log
// lines per 1,000 moves.
// BM_GameCursor_FrameSwitch: AnimateCursor over the frames of the demo's
// "active_hand.ani" in steps of 100 ms ("switches" of frame among the
// calls), with the allocations made while switching ("allocations_per_switch",
// 0 expected).
#include "bench/AllocationCount.h"
#include "bench/NullRendererHost.h"
#include "bench/QuestServices.h"
#include "core/log/Log.h"
#include "core/time/TimeSystem.h"
#include "game/minigames/MinigameRegistration.h"
#include "game/play/cursors/GameCursors.h"
#include "game/play/hud/GameCursorController.h"
#include "game/play/music/MusicPlayer.h"
#include "game/play/views/ViewManager.h"
#include "game/play/window/GameWindow.h"
#include "graphics/Renderer.h"
#include "graphics/cursor/CursorManager.h"
#include "platform/Cursors.h"
#include "platform/FileSystem.h"
#include "scene/Scene.h"
#include "scene/SceneView.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;
double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The game's log lines in the log file.
long GameLines(const std::filesystem::path& file)
{
    vx::core::CLog::Instance().Flush();
    std::ifstream in(file);
    long n = 0;
    for (std::string line; std::getline(in, line);) n += line.find("[game]") != std::string::npos;
    return n;
}

// The demo's cursors load from the program folder, the current one.
struct DemoFolder {
    std::string before = vx::platform::CurrentFolder();
    DemoFolder() { vx::platform::SetCurrentFolder(VX_DEMO_DIR); }
    ~DemoFolder() { vx::platform::SetCurrentFolder(before); }
};

void BM_GameCursor_ChooseForView(benchmark::State& state)
{
    DemoFolder folder;
    vx::bench::NullRendererHost host;
    double clock = 0.0;
    vx::core::CTimeSystem::Instance().SetClock([&clock] { return clock; });
    std::unique_ptr<vx::graphics::CRenderer> renderer = vx::bench::OpenQuestServices(host, VX_DEMO_DIR);
    // The game writes its log to a file; the choices' lines go there too.
    const std::filesystem::path logFile = std::filesystem::temp_directory_path() / "vx_game_cursor_bench.vxlog";
    vx::core::CLog::Instance().Open(logFile.u16string().c_str());
    game::InitGameCursors();
    game::RegisterGameMinigames();
    boost::intrusive_ptr<game::CGameWindow> window(new game::CGameWindow);
    const auto end = [&] {
        window.reset();
        game::CMusicPlayer::Destroy();
        game::ShutdownGameCursors();
        vx::bench::CloseQuestServices(renderer);
        vx::core::CLog::Instance().Close();
        std::filesystem::remove(logFile);
        // The clock above ends with this benchmark.
        vx::core::CTimeSystem::Instance().SetClock({});
    };
    if (!window->Init(nullptr)) {
        state.SkipWithError("the demo's first level did not start");
        end();
        return;
    }
    // The scripts start in the first updates.
    for (int f = 0; f < 3; ++f) {
        clock += 16.0;
        vx::core::CTimeSystem::Instance().Update();
        window->Update();
    }
    game::CViewManager& views = window->GetViewManager();
    ka::CSceneView* view = views.GetMainView();
    ka::CScene* scene = view->GetScene();
    struct FixedHud final : game::GameCursorController {
        bool fixed = false;
        int GetAura() const override { return fixed ? 0 : GameCursorController::GetAura(); }
        bool IsBackUnderPointer() const override { return !fixed && GameCursorController::IsBackUnderPointer(); }
        bool IsHudHit(const vx::misc::IntVector& p) const override
        {
            return !fixed && GameCursorController::IsHudHit(p);
        }
    } controller;
    controller.fixed = state.range(0) == 2;
    const ka::KeyString empty;
    // Alternating (1): the arch and the floor, the kind changes on every
    // move; steady (0 and 2): two points of the arch, the kind stays. In 2 the
    // HUD's answers (aura, back strip, panel) are fixed, which leaves the
    // choice's own share.
    const bool alternate = state.range(0) == 1;
    const vx::misc::IntVector points[2] = {{960, 150},
                                           alternate ? vx::misc::IntVector{100, 1000} : vx::misc::IntVector{1000, 160}};
    vx::graphics::CCursorManager& engine = vx::graphics::CCursorManager::Instance();
    const long linesBefore = GameLines(logFile);
    Clock::duration moveTime{}, baseTime{};
    long i = 0, moves = 0, exits = 0;
    for (auto _ : state) {
        const vx::misc::IntVector p = points[i++ & 1];
        engine.OnMouseMove(p);
        auto t0 = Clock::now();
        scene->UpdateCursorTarget(p, empty);
        controller.ChooseForView(view);
        auto t1 = Clock::now();
        benchmark::DoNotOptimize(scene->UpdateCursorTarget(p, empty));
        auto t2 = Clock::now();
        exits += game::GetGameCursor() == game::kCursorExitUp;
        moveTime += t1 - t0;
        baseTime += t2 - t1;
        ++moves;
    }
    const long lines = GameLines(logFile) - linesBefore;
    const double n = static_cast<double>(state.iterations());
    state.counters["us_per_move"] = 1e6 * Seconds(moveTime) / n;
    state.counters["baseline_us_per_move"] = 1e6 * Seconds(baseTime) / n;
    state.counters["ratio"] = Seconds(moveTime) / Seconds(baseTime);
    state.counters["exit_share"] = static_cast<double>(exits) / static_cast<double>(moves);
    state.counters["log_lines_per_1000"] = 1000.0 * static_cast<double>(lines) / static_cast<double>(moves);
    end();
}
BENCHMARK(BM_GameCursor_ChooseForView)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_GameCursor_FrameSwitch(benchmark::State& state)
{
    vx::platform::CursorLoadError error;
    vx::platform::CursorPtr hand =
        vx::platform::LoadCursorFile(std::string(VX_DEMO_DIR) + "/active_hand.ani", 32, &error);
    if (!hand) {
        state.SkipWithError(error.reason.c_str());
        return;
    }
    vx::platform::SetCursor(hand.get());
    double t = 0.0;
    vx::platform::AnimateCursor(t);
    const std::uint32_t switchesBefore = vx::platform::GetPointerState().frameSwitches;
    // 100 ms is the shortest step of its rates: every call is a switch.
    vx::bench::g_Allocations = 0;
    vx::bench::g_CountAllocations = true;
    for (auto _ : state) {
        t += 100.0;
        vx::platform::AnimateCursor(t);
    }
    vx::bench::g_CountAllocations = false;
    const double switches = vx::platform::GetPointerState().frameSwitches - switchesBefore;
    state.counters["switches"] = switches;
    state.counters["allocations_per_switch"] =
        switches > 0 ? static_cast<double>(vx::bench::g_Allocations.load()) / switches : 0.0;
}
BENCHMARK(BM_GameCursor_FrameSwitch);

} // namespace
