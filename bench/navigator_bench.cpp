// The scene navigator on a level of 50 scenes in a row, each with 20 areas
// and an action block on each, exits to both neighbours, the key wanted only
// in the last scene.
//
// "cursor_us": UpdateCursorTarget for one pointer move over the first scene,
// against hit-testing the same 20 objects directly ("cursor_per_hits").
// "route_us": FindHintPath from the first scene to the last (49 exits),
// against asking every scene set for its local hint once ("route_per_scan",
// the least a search that looks at each scene can do). "route_allocations"
// counts operator new calls during the searches: 0.
#include "AllocationCount.h"

#include "core/pack/PackFileSystem.h"
#include "platform/FileSystem.h"
#include "scene/QuestLevel.h"
#include "scene/Scene.h"
#include "scene/SceneObject.h"
#include "scene/quest/QuestData.h"
#include "scene/scripts/LevelScripts.h"
#include "scene/scripts/ScriptManager.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>

namespace {

// With a step of 50 units, 20 objects cover the 1000 units that the benchmark's pointer sweeps; 50
// scenes make the expected route 49 exits long.
constexpr int kScenes = 50;
constexpr int kObjects = 20;

std::string Name(int s) { return "s" + std::to_string(s); }

std::string QuestText()
{
    // The scene list and the scene contents are gathered apart because the contents follow the
    // closed Structure element. The guid "G" plus the scene number ties each pair together.
    std::string structure = "<level id=\"L\">", content;
    for (int s = 0; s < kScenes; ++s) {
        structure += "<scene id=\"" + Name(s) + "\" guid=\"G" + std::to_string(s) + "\" flags=\"" +
                     (s == 0 ? "1" : "0") + "\"/>";
        content += "<scene_content guid=\"G" + std::to_string(s) + "\"><objects>";
        std::string scripts;
        for (int o = 0; o < kObjects; ++o) {
            // Each area is a triangle: for o = 3 its points are (150, 0), (150, 40) and (190, 40).
            const std::string x = std::to_string(o * 50), id = "o" + std::to_string(o);
            content += "<area id=\"" + id + "\"><point offset=\"" + x + " 0\"/><point offset=\"" + x +
                       " 40\"/><point offset=\"" + std::to_string(o * 50 + 40) + " 40\"/></area>";
            // Object 0 of scene 49 alone asks for the key. The rest cycle through five items, so
            // the held "s0/item3" fits objects 3, 8, 13 and 18 in each scene.
            const std::string item = s == kScenes - 1 && o == 0 ? "s0/key" : "s0/item" + std::to_string(o % 5);
            scripts += "<action_block guid=\"a" + std::to_string(s) + "_" + std::to_string(o) + "\" id=\"a" +
                       std::to_string(s) + "_" + std::to_string(o) + "\" object=\"" + id + "\" active_object=\"" +
                       item + "\"><correct_commands><x/></correct_commands></action_block>";
        }
        // The way back hangs on o0 and the way forward on o1. Scene 0 has no way back and scene 49
        // none forward, which leaves a single chain.
        if (s > 0)
            scripts += "<scene_block guid=\"b" + std::to_string(s) + "\" id=\"b\" object=\"o0\" scene=\"" +
                       Name(s - 1) + "\"/>";
        if (s + 1 < kScenes)
            scripts += "<scene_block guid=\"f" + std::to_string(s) + "\" id=\"f\" object=\"o1\" scene=\"" +
                       Name(s + 1) + "\"/>";
        content += "</objects><scripts>" + scripts + "</scripts></scene_content>";
    }
    return "<?xml version=\"1.0\"?><quest><Structure>" + structure + "</level></Structure>" + content + "</quest>";
}

// The level needs a state object to be created with; this one reports success and writes nothing.
class Saver final : public ka::CSavableState {
public:
    bool SaveState() override { return true; }
};

// The level is given the saver's address, so the saver is declared before it and outlives it.
struct Level {
    std::filesystem::path folder;
    Saver saver;
    std::unique_ptr<ka::CQuestLevel> level;

    Level()
    {
        std::error_code ec;
        // The random suffix keeps runs at the same time from sharing a folder.
        folder =
            std::filesystem::temp_directory_path(ec) / ("vx_navigator_bench_" + std::to_string(std::random_device()()));
        std::filesystem::create_directories(folder / "properties", ec);
        const std::string text = QuestText();
        // The quest has to be on disk, and the file system rooted at its folder, before the two
        // Load calls; the level is then created from what they loaded.
        vx::platform::WriteFileAtomically((folder / "properties/quest.xml").string(), text.data(), text.size());
        vx::core::CPackFileSystem::Init(folder.string().c_str(), "");
        ka::CQuestData::Instance().Load();
        ka::CScriptManager::Instance().Load();
        level = ka::CQuestLevel::Create("L", &saver);
        if (level) level->StartScripts();
    }
    ~Level()
    {
        // The level goes first, while its saver and the folder still exist.
        level.reset();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    ka::CLevelScripts* Scripts() const { return level ? level->GetScripts() : nullptr; }
};

using Clock = std::chrono::steady_clock;
double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

void BM_Navigator_CursorAndRoute(benchmark::State& state)
{
    Level setup;
    ka::CLevelScripts* scripts = setup.Scripts();
    if (!scripts || scripts->GetSceneSets().size() != kScenes) {
        state.SkipWithError("the level did not build");
        return;
    }
    ka::CSceneScripts& first = *scripts->GetSceneSets().front();
    ka::CScene& scene = first.GetScene();
    // The key strings are made before the loop, so building them adds neither time nor allocations
    // to the search.
    const ka::KeyString held("s0/item3"), key("s0/key"), target(Name(1).c_str());
    Clock::duration cursorTime{}, hitTime{}, routeTime{}, scanTime{};
    long routes = 0, hits = 0, routeAllocations = 0;
    bool ok = true;
    // The pointer's x goes 0, 37, 74 and so on, wrapping at 1000: step 27 gives 999 and step 28
    // gives 36. As 37 and 1000 share no factor, 1000 iterations visit each x once. At y = 20 a
    // triangle is 20 units wide, so some points hit an object and others fall between two.
    for (auto _ : state) {
        // One pointer move across the scene's width.
        const vx::misc::IntVector point{static_cast<int>((routes * 37) % 1000), 20};
        auto t0 = Clock::now();
        first.UpdateCursorTarget(point, held);
        auto t1 = Clock::now();
        for (const auto& object : scene.GetObjects()) hits += object->HitTest(point);
        auto t2 = Clock::now();
        // Counting is on for FindHintPath alone, so allocations by the cursor update or the scan
        // do not show. These few atomic operations fall inside the route's time.
        vx::bench::g_Allocations.store(0);
        vx::bench::g_CountAllocations.store(true);
        const std::int32_t hops = scripts->FindHintPath(first, target, key);
        vx::bench::g_CountAllocations.store(false);
        routeAllocations += vx::bench::g_Allocations.load();
        auto t3 = Clock::now();
        for (const auto& set : scripts->GetSceneSets()) hits += set->HasHintObject(key);
        auto t4 = Clock::now();
        cursorTime += t1 - t0;
        hitTime += t2 - t1;
        routeTime += t3 - t2;
        scanTime += t4 - t3;
        // One search with any other number of hops marks the whole run as failed, so figures from
        // a broken route are not reported as good.
        ok = ok && hops == kScenes - 1;
        ++routes;
    }
    benchmark::DoNotOptimize(hits);
    const double n = static_cast<double>(state.iterations());
    state.counters["cursor_us"] = 1e6 * Seconds(cursorTime) / n;
    state.counters["cursor_per_hits"] = Seconds(cursorTime) / Seconds(hitTime);
    state.counters["route_us"] = 1e6 * Seconds(routeTime) / n;
    state.counters["route_per_scan"] = Seconds(routeTime) / Seconds(scanTime);
    // This is the total over all iterations, not a mean, so even a single allocation shows.
    state.counters["route_allocations"] = static_cast<double>(routeAllocations);
    if (!ok) state.SkipWithError("the route to the last scene was not found");
}
BENCHMARK(BM_Navigator_CursorAndRoute)->Unit(benchmark::kMicrosecond);

} // namespace
