// The saved game's image and file, on the renderer of the null device.
//
// BM_SavedGame_Build/demo: CGameWindow::SaveState on the demo's first level
// (the demo's biggest), in microseconds ("us_per_build"), against the level
// block alone written into a writer of its size in the same run
// ("baseline_us"); "ratio" = whole image / level block.
// BM_SavedGame_Build/300: the same on a synthetic level of one main scene
// with 300 objects (images, areas and groups).
// BM_SavedGame_Write: CGameWindow::WriteSaveFile of the demo's image into a
// saves folder of its own. The file is written off the main thread, so the
// frame's share is the image's copy and its hand-over ("us_per_write");
// "us_on_disk" is the time until the atomic write (temporary file, fsync,
// rename) has it on disk. Both against a plain fopen, fwrite and fclose of
// the same bytes over a file beside it ("baseline_us"); "ratio" = the
// frame's share / plain.
#include "bench/NullRendererHost.h"
#include "bench/QuestServices.h"
#include "core/time/TimeSystem.h"
#include "game/play/music/MusicPlayer.h"
#include "game/play/profiles/ProfileManager.h"
#include "game/play/saves/SavedGame.h"
#include "game/play/window/GameWindow.h"
#include "scene/QuestLevel.h"
#include "scene/SaveStream.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;
double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

namespace fs = std::filesystem;

// A folder of its own in the temporary folder, removed at the end.
struct Scratch {
    fs::path path;
    Scratch()
    {
        std::error_code ec;
        path = fs::temp_directory_path(ec) / ("vx_saved_game_bench_" + std::to_string(std::random_device()()));
        fs::create_directories(path / "saves", ec);
        fs::create_directories(path / "properties", ec);
        // The demo's clips: the HUD's hint marker among them.
        fs::copy(fs::path(VX_DEMO_DATA_DIR) / "clips", path / "clips", fs::copy_options::recursive, ec);
    }
    ~Scratch()
    {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

// A quest of one level: a main scene with `objects` objects in groups of
// ten (an image, an area and eight images each).
std::string SyntheticQuest(int objects)
{
    std::string content;
    for (int i = 0; i < objects; i += 10) {
        content += "<group id=\"g" + std::to_string(i) + "\" guid=\"g" + std::to_string(i) + "\">";
        for (int k = i; k < i + 10 && k < objects; ++k) {
            const std::string id = "o" + std::to_string(k);
            if (k % 10 == 1)
                content += "<area id=\"" + id + "\" guid=\"" + id +
                           "\"><point offset=\"0 0\"/><point offset=\"10 0\"/><point offset=\"0 10\"/></area>";
            else
                content += "<image id=\"" + id + "\" guid=\"" + id + "\" image_id=\"none\" offset=\"" +
                           std::to_string(k % 1900) + " 500\" size=\"10 10\"/>";
        }
        content += "</group>";
    }
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<quest><Structure><level id=\"big\"><scene id=\"hall\" "
           "guid=\"H\" flags=\"1\" size=\"1920 1080\" work_area=\"0 0 1920 1080\"/></level></Structure>"
           "<scene_content guid=\"H\"><objects>" +
           content + "</objects></scene_content></quest>\n";
}

// A game window playing the first level of a pack folder's quest, with a
// current profile whose saves folder is the scratch folder's.
struct Game {
    vx::bench::NullRendererHost host;
    std::unique_ptr<vx::graphics::CRenderer> renderer;
    boost::intrusive_ptr<game::CGameWindow> window;
    Scratch scratch;
    double clock = 0.0;

    explicit Game(const char* folder)
    {
        vx::core::CTimeSystem::Instance().SetClock([this] { return clock; });
        renderer = vx::bench::OpenQuestServices(host, folder);
        game::CProfileManager::Create((scratch.path / "saves").u16string());
        game::CProfileManager& store = *game::CProfileManager::Instance();
        store.SelectProfile(store.CreateProfile(u"bench"));
        window = new game::CGameWindow;
        if (!window->Init(nullptr)) window.reset();
    }
    ~Game()
    {
        window.reset();
        game::CMusicPlayer::Destroy();
        game::CProfileManager::Shutdown();
        vx::bench::CloseQuestServices(renderer);
    }
};

void Build(benchmark::State& state, const char* folder)
{
    Game game(folder);
    if (!game.window || !game.window->GetLevel()) {
        state.SkipWithError("the level did not start");
        return;
    }
    const ka::CQuestLevel& level = *game.window->GetLevel();
    ka::CSaveWriter block;
    block.Allocate(level.GetStateSize());
    Clock::duration buildTime{}, blockTime{};
    for (auto _ : state) {
        auto t0 = Clock::now();
        const bool built = game.window->SaveState();
        auto t1 = Clock::now();
        block.Rewind();
        level.SaveState(block);
        auto t2 = Clock::now();
        benchmark::DoNotOptimize(built);
        benchmark::DoNotOptimize(block.GetData());
        buildTime += t1 - t0;
        blockTime += t2 - t1;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["us_per_build"] = 1e6 * Seconds(buildTime) / n;
    state.counters["baseline_us"] = 1e6 * Seconds(blockTime) / n;
    state.counters["ratio"] = Seconds(buildTime) / Seconds(blockTime);
    state.counters["level_bytes"] = level.GetStateSize();
    state.counters["file_bytes"] = game.window->GetSaveImage().GetSize();
}

void BM_SavedGame_Build(benchmark::State& state)
{
    if (state.range(0) == 0) {
        Build(state, VX_DEMO_DIR);
        return;
    }
    Scratch quest;
    std::ofstream(quest.path / "properties/quest.xml") << SyntheticQuest(static_cast<int>(state.range(0)));
    Build(state, quest.path.string().c_str());
}
BENCHMARK(BM_SavedGame_Build)->Arg(0)->Arg(300)->ArgNames({"objects"})->Unit(benchmark::kMicrosecond);

void BM_SavedGame_Write(benchmark::State& state)
{
    Game game(VX_DEMO_DIR);
    if (!game.window || !game.window->SaveState()) {
        state.SkipWithError("the demo's first level did not start");
        return;
    }
    const ka::CSaveWriter& image = game.window->GetSaveImage();
    const std::string plain = (game.scratch.path / "saves/plain.save").string();
    Clock::duration handTime{}, diskTime{}, plainTime{};
    for (auto _ : state) {
        auto t0 = Clock::now();
        game.window->WriteSaveFile();
        auto t1 = Clock::now();
        game::CSavedGame::WaitForWrites();
        auto t2 = Clock::now();
        if (std::FILE* f = std::fopen(plain.c_str(), "wb")) {
            std::fwrite(image.GetData(), 1, static_cast<std::size_t>(image.GetSize()), f);
            std::fclose(f);
        }
        auto t3 = Clock::now();
        handTime += t1 - t0;
        diskTime += t2 - t0;
        plainTime += t3 - t2;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["us_per_write"] = 1e6 * Seconds(handTime) / n;
    state.counters["us_on_disk"] = 1e6 * Seconds(diskTime) / n;
    state.counters["baseline_us"] = 1e6 * Seconds(plainTime) / n;
    state.counters["ratio"] = Seconds(handTime) / Seconds(plainTime);
}
BENCHMARK(BM_SavedGame_Write)->Unit(benchmark::kMicrosecond);

} // namespace
