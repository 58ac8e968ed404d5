// The hint button's search, in the real game window on a level of 50 scenes
// in a row (exits to both neighbours) with 10 inventory items, the last
// scene wanting the tenth one. A press in the first scene finds no local
// hint for an empty hand or any item, routes through all 50 scenes for the
// empty hand and for each item until the tenth, and marks the exit toward it
// (a failed press, so the button stays ready and every press searches again).
//
// "hint_us": one press (CHintButton::OnPressed) against the same 24
// navigator queries it makes, called in a plain loop ("baseline_us");
// "ratio" = press / queries.
#include "anim/ClipTable.h"
#include "bench/AnimBenchScene.h"
#include "game/play/hud/HintButton.h"
#include "game/play/hud/Hud.h"
#include "game/play/hud/Inventory.h"
#include "game/play/music/MusicPlayer.h"
#include "game/play/window/GameWindow.h"
#include "scene/QuestLevel.h"
#include "scene/Scene.h"
#include "scene/quest/QuestData.h"
#include "scene/scripts/ScriptManager.h"
#include "sound/SoundPlayer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

// Starts a generated chain of scenes in a real game window, fills the inventory and times presses
// of the hint button against the navigator queries behind one press. Quest writes the chain from
// the two constants here; HintBench opens the files, loads the tables, starts the level and adds
// the items, and its destructor undoes this in turn. The benchmark first proves with one untimed
// press that the search ends in the expected mark, then runs press and queries side by side in
// each iteration.
constexpr int kScenes = 50;
constexpr int kItems = 10;

using Clock = std::chrono::steady_clock;
double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Serves as scene id, as exit target and as lookup key, so all three stay in step.
std::string Name(int s) { return "s" + std::to_string(s); }

// A square of 40 units from x, at the top of the scene. "back" at 0 covers 0 to 40 and "next" at
// 100 covers 100 to 140, so the two exits do not overlap.
std::string Area(const std::string& id, int x)
{
    const auto point = [](int px, int py) {
        return "<point offset=\"" + std::to_string(px) + " " + std::to_string(py) + "\"/>";
    };
    return "<area id=\"" + id + "\" guid=\"" + id + "\">" + point(x, 0) + point(x + 40, 0) + point(x + 40, 40) +
           point(x, 40) + "</area>";
}

// Both exit areas exist in every scene, but a script block makes an exit of them only where there
// is a neighbour: s0 has no way back and s49 no way on. The items lie in s0 alone.
std::string Quest()
{
    std::string structure = "<level id=\"L\">", content;
    for (int s = 0; s < kScenes; ++s) {
        const std::string guid = "G" + std::to_string(s);
        structure += "<scene id=\"" + Name(s) + "\" guid=\"" + guid + "\" flags=\"" + (s == 0 ? "1" : "0") +
                     "\" size=\"1920 1080\" work_area=\"0 0 1920 1080\"/>";
        std::string objects = Area("back", 0) + Area("next", 100), scripts;
        if (s == 0)
            for (int i = 0; i < kItems; ++i)
                objects += "<image id=\"i" + std::to_string(i) + "\" guid=\"i" + std::to_string(i) +
                           "\" image_id=\"a\" color=\"#255 255 255 255\" offset=\"500 500\" size=\"40 40\"/>";
        if (s > 0)
            scripts += "<scene_block guid=\"b" + std::to_string(s) + "\" id=\"b\" object=\"back\" scene=\"" +
                       Name(s - 1) + "\"/>";
        if (s + 1 < kScenes)
            scripts += "<scene_block guid=\"f" + std::to_string(s) + "\" id=\"f\" object=\"next\" scene=\"" +
                       Name(s + 1) + "\"/>";
        // The wanted object is named by path, scene id then object id: with 10 items it is
        // "s0/i9". As the last item tried, it makes the search go through the nine others first.
        if (s == kScenes - 1)
            scripts += "<action_block guid=\"w\" id=\"w\" object=\"back\" active_object=\"s0/i" +
                       std::to_string(kItems - 1) + "\"><correct_commands/></action_block>";
        content += "<scene_content guid=\"" + guid + "\"><objects>" + objects + "</objects><scripts>" + scripts +
                   "</scripts></scene_content>";
    }
    return "<?xml version=\"1.0\"?><quest><Structure>" + structure + "</level></Structure>" + content + "</quest>";
}

// Holds the opened files and the window for one run. The destructor also runs after a failed Open,
// so the benchmark can simply return.
struct HintBench {
    AnimBenchScene scene;
    boost::intrusive_ptr<game::CGameWindow> window;

    bool Open()
    {
        // A clip with a single still picture: a square of half-size 32 centred at 32, 32, which
        // just fills the 64 by 64 clip.
        const std::string clips = "<?xml version=\"1.0\"?><Clips><Clip id=\"clip_hint_bum\" w=\"64\" h=\"64\">"
                                  "<image id=\"ring\" vis=\"true\" i_id=\"a\"><kp t=\"0\" p=\"32 32\""
                                  " py=\"-32 -32 32 -32 32 32 -32 32\" c=\"-1\"/></image></Clip></Clips>";
        if (!scene.Open({{"properties/clips.xml", clips}, {"properties/quest.xml", Quest()}})) return false;
        vx::misc::anim::CClipTable::Instance().Load();
        ka::CQuestData::Instance().Load();
        ka::CScriptManager::Instance().Load();
        window = new game::CGameWindow;
        if (!window->StartLevel("L", Name(0).c_str())) return false;
        window->GetLevel()->Update();
        ka::CScene* first = window->GetLevel()->FindScene(Name(0).c_str());
        for (int i = 0; i < kItems; ++i)
            window->GetHud().GetInventory().AddItem(first->FindObject(("i" + std::to_string(i)).c_str()), false);
        // Fails unless all ten items went in; with fewer, the press would not make the queries the
        // baseline repeats.
        return window->GetHud().GetInventory().GetCount() == kItems;
    }
    ~HintBench()
    {
        // The window is released before the scripts, quest data and clips that were loaded for it,
        // and the files close last.
        window.reset();
        game::CMusicPlayer::Destroy();
        ka::CScriptManager::Shutdown();
        ka::CQuestData::Shutdown();
        vx::misc::anim::CClipTable::Instance().Release();
        scene.Close();
    }
};

void BM_HintButton_Press(benchmark::State& state)
{
    HintBench bench;
    if (!bench.Open()) {
        state.SkipWithError("the benchmark's level did not start");
        return;
    }
    // The marker's sound is not the point here.
    vx::sound::CSoundPlayerSuppressor quiet;
    game::CHintButton& hint = bench.window->GetHud().GetHintButton();
    const ka::CScene& first = *bench.window->GetLevel()->FindScene(Name(0).c_str());
    // The queries take object paths, so these are gathered once here and building them is not
    // timed.
    std::vector<ka::KeyString> items;
    for (int i = 0; i < kItems; ++i) items.push_back(first.FindObject(("i" + std::to_string(i)).c_str())->GetPath());
    const ka::KeyString none;
    // An untimed trial press. The button must still be ready and the first mark must be the "next"
    // exit; otherwise later presses would not repeat the search being measured.
    hint.OnPressed();
    if (hint.GetState() != game::CHintButton::kReady || !hint.GetMarkedObject(0) ||
        hint.GetMarkedObject(0) != first.FindObject("next")) {
        state.SkipWithError("the press did not mark the exit");
        return;
    }
    Clock::duration pressTime{}, queryTime{};
    std::size_t found = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        hint.OnPressed();
        const auto t1 = Clock::now();
        // Local hints come first: one query for the empty hand and ten for the items, 11 in all.
        found += first.FindHintObject(none, true) != nullptr;
        for (const ka::KeyString& item : items) found += first.FindHintObject(item, true) != nullptr;
        // Then the routes: one for the empty hand and up to ten for the items. Stopping at i9 adds
        // one local query for that item, so this part makes 12.
        found += first.FindHintScene(none) != nullptr;
        for (const ka::KeyString& item : items)
            if (first.FindHintScene(item)) {
                found += first.FindHintObject(item, false) != nullptr;
                break;
            }
        // The last query, for the exit itself, brings the total to 11 + 12 + 1 = 24. Looking up
        // "next" by name is timed here as well.
        found += first.FindHintObject(first.FindObject("next")->GetPath(), true) != nullptr;
        const auto t2 = Clock::now();
        pressTime += t1 - t0;
        queryTime += t2 - t1;
    }
    // Using the count of hits keeps the queries' results from being optimised away.
    benchmark::DoNotOptimize(found);
    const double n = static_cast<double>(state.iterations());
    state.counters["hint_us"] = 1e6 * Seconds(pressTime) / n;
    state.counters["baseline_us"] = 1e6 * Seconds(queryTime) / n;
    // Taken from the summed times, since the iteration count would cancel out.
    state.counters["ratio"] = Seconds(pressTime) / Seconds(queryTime);
}
BENCHMARK(BM_HintButton_Press)->Unit(benchmark::kMicrosecond);

} // namespace
