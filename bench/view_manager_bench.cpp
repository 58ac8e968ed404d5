// The view manager's drawing on the null device, with the demo's pictures.
//
// BM_ViewManager_DrawBusy: one frame of CViewManager::Draw while a view
// switcher runs and five close-ups are in their faders (the clock stands
// still, so the effects never end), in microseconds ("us_per_frame"),
// against the main view drawn alone in the same run
// ("baseline_us_per_frame"); "ratio" = busy / main view alone. The level is
// a copy of the demo data with a quest of its own: a main scene with the
// hall's picture and five close-ups with a framed picture each.
#include "bench/NullRendererHost.h"
#include "bench/QuestServices.h"
#include "core/pack/PackFileSystem.h"
#include "core/time/TimeSystem.h"
#include "game/play/views/MySceneView.h"
#include "game/play/views/ViewManager.h"
#include "graphics/D3DDevice.h"
#include "graphics/texture/TextureManager.h"
#include "graphics/texture/TextureTable.h"
#include "platform/FileSystem.h"
#include "scene/QuestLevel.h"
#include "scene/Scene.h"
#include "scene/quest/QuestData.h"
#include "scene/scripts/ScriptManager.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

namespace {

constexpr int kCloseups = 5;

std::string Picture(const char* id, const char* image, int x, int y, int w, int h)
{
    return std::string("<image id=\"") + id + "\" guid=\"" + id + "\" image_id=\"" + image +
           "\" color=\"#255 255 255 255\" offset=\"" + std::to_string(x) + " " + std::to_string(y) + "\" size=\"" +
           std::to_string(w) + " " + std::to_string(h) + "\"/>";
}

std::string QuestText()
{
    std::string structure = "<level id=\"L\"><scene id=\"hall\" guid=\"H\" flags=\"1\" size=\"1920 1080\"/>"
                            "<scene id=\"yard\" guid=\"Y\" flags=\"0\" size=\"1920 1080\"/>";
    std::string content = "<scene_content guid=\"H\"><objects>" +
                          Picture("lantern", "item_lantern", 700, 640, 128, 128) +
                          Picture("back", "scene_hall", 960, 540, 1920, 1080) +
                          "</objects></scene_content><scene_content guid=\"Y\"><objects>" +
                          Picture("back", "scene_hall", 960, 540, 1920, 1080) + "</objects></scene_content>";
    for (int i = 0; i < kCloseups; ++i) {
        const std::string n = std::to_string(i);
        structure += "<scene id=\"c" + n + "\" guid=\"C" + n + "\" flags=\"2\" size=\"800 600\"/>";
        content += "<scene_content guid=\"C" + n + "\"><objects>" + Picture("hook", "ui_thumb", 400, 200, 32, 32) +
                   Picture("frame", "ui_frame", 400, 300, 800, 600) + "</objects></scene_content>";
    }
    return "<?xml version=\"1.0\"?><quest><Structure>" + structure + "</level></Structure>" + content + "</quest>";
}

class Saver final : public ka::CSavableState {
public:
    bool SaveState() override { return true; }
};

// The demo data copied with the bench's quest in place of the demo's.
struct Setup {
    std::filesystem::path folder;
    vx::bench::NullRendererHost host;
    std::unique_ptr<vx::graphics::CRenderer> renderer;
    Saver saver;
    std::unique_ptr<ka::CQuestLevel> level;
    double clock = 0.0;

    Setup()
    {
        std::error_code ec;
        folder = std::filesystem::temp_directory_path(ec) /
                 ("vx_view_manager_bench_" + std::to_string(std::random_device()()));
        std::filesystem::copy(VX_DEMO_DATA_DIR, folder, std::filesystem::copy_options::recursive, ec);
        for (const char* image : {"properties/quest.bindump", "properties/quest_script.bindump"})
            std::filesystem::remove(folder / image, ec);
        const std::string text = QuestText();
        vx::platform::WriteFileAtomically((folder / "properties/quest.xml").string(), text.data(), text.size());
        vx::core::CTimeSystem::Instance().SetClock([this] { return clock; });
        renderer = vx::bench::OpenQuestServices(host, folder.string().c_str());
        level = ka::CQuestLevel::Create("L", &saver);
    }
    ~Setup()
    {
        level.reset();
        vx::bench::CloseQuestServices(renderer);
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    template <class Draw>
    void Frame(const Draw& draw)
    {
        if (!renderer->BeginFrame()) return;
        draw(*renderer);
        renderer->EndFrame();
    }
};

using Clock = std::chrono::steady_clock;
double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

void BM_ViewManager_DrawBusy(benchmark::State& state)
{
    Setup setup;
    if (!setup.level || !setup.renderer) {
        state.SkipWithError("the level or the renderer did not start");
        return;
    }
    game::CViewManager views;
    views.SetLevel(setup.level.get(), nullptr);
    views.OpenScene(setup.level->FindScene("hall"));
    for (int i = 0; i < kCloseups; ++i) views.OpenSceneByName(("c" + std::to_string(i)).c_str());
    views.OpenScene(setup.level->FindScene("yard"));
    vx::core::CTimeSystem::Instance().Update();
    views.Update(); // the switcher starts; with the clock still, nothing ends
    if (views.GetCloseupCount() != kCloseups || !views.HasViewSwitcher()) {
        state.SkipWithError("the close-ups or the switcher did not start");
        return;
    }
    Clock::duration busyTime{}, mainTime{};
    for (auto _ : state) {
        auto t0 = Clock::now();
        setup.Frame([&](vx::graphics::CRenderer& r) { views.Draw(r); });
        auto t1 = Clock::now();
        setup.Frame([&](vx::graphics::CRenderer& r) { views.GetMainView()->Draw(r); });
        auto t2 = Clock::now();
        busyTime += t1 - t0;
        mainTime += t2 - t1;
    }
    views.SetLevel(nullptr, nullptr);
    const double n = static_cast<double>(state.iterations());
    state.counters["us_per_frame"] = 1e6 * Seconds(busyTime) / n;
    state.counters["baseline_us_per_frame"] = 1e6 * Seconds(mainTime) / n;
    state.counters["ratio"] = Seconds(busyTime) / Seconds(mainTime);
}
BENCHMARK(BM_ViewManager_DrawBusy)->Unit(benchmark::kMicrosecond);

} // namespace
