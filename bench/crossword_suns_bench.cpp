// The crossword and the mirrored suns read their XML files at every
// creation: Init on the demo's boards, on a quest of the benchmark's own
// (renderer on the null device), against the settings loader alone on the
// same files in the same run.
//
// BM_Crossword_Init: CCrossMinigame::Init over the demo's six words and
// their places with the demo's crossword.xml ("init_us"), against loading
// crossword.xml into a settings tree ("load_us"); "init_per_load" is their
// ratio, at most 2 (the rest of Init is the walk over the scene, the three
// fixed words' cells and their two crossings' clips; 1.5 here).
// BM_Suns_Init: CDragonMinigame::Init over the demo's two 3 by 3 tracks with
// dragon_minigame.xml and dragon_roads.xml ("init_us"), against loading both
// files ("load_us"); "init_per_load" likewise, at most 2 (1.2 to 1.3 here).
#include "anim/ClipTable.h"
#include "bench/AnimBenchScene.h"
#include "core/settings/SettingsGroup.h"
#include "game/minigames/CrossMinigame.h"
#include "game/minigames/DragonMinigame.h"
#include "game/minigames/MinigameRegistration.h"
#include "game/play/minigame/MinigameManager.h"
#include "game/play/music/MusicPlayer.h"
#include "game/play/window/GameWindow.h"
#include "scene/quest/QuestData.h"
#include "scene/scripts/ScriptManager.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;
double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

std::string DemoFile(const char* name)
{
    std::ifstream in(std::string(VX_SOURCE_DIR "/demo/properties/") + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Image(const std::string& id, const std::string& hint, int x, int y, int flags = 0)
{
    return "<image id=\"" + id + "\" guid=\"" + id + "\" hint=\"" + hint + "\" object_flags=\"" +
           std::to_string(flags) + "\" image_id=\"a\" color=\"#255 255 255 255\" offset=\"" + std::to_string(x) + " " +
           std::to_string(y) + "\" size=\"40 40\"/>";
}

std::string Area(const char* id, int x)
{
    std::string out = std::string("<area id=\"") + id + "\" guid=\"" + id + "\" offset=\"0 0\" size=\"0 0\">";
    for (const char* corner : {"0 100", "200 100", "200 800", "0 800"}) {
        const std::string c = corner;
        const int cx = std::stoi(c.substr(0, c.find(' '))) + x;
        out += "<point offset=\"" + std::to_string(cx) + c.substr(c.find(' ')) + "\"/>";
    }
    return out + "</area>";
}

// The demo's words (name, piece hint, place hint) and its two tracks.
std::string CrosswordObjects()
{
    static constexpr const char* kWords[][3] = {{"g3", "5T", "5T 4 2"}, {"v13", "6T", "6T 4 2"},
                                                {"g7", "5S", "5S 2 6"}, {"v5", "5N", "5N 8 2"},
                                                {"g9", "4G", "4G 8 4"}, {"v1", "5N", "5N 14 9"}};
    std::string out = Image("puzzle", "", 600, 450, 2) + Area("left", 20) + Area("right", 980);
    int i = 0;
    for (const auto& w : kWords) out += Image(w[0], w[1], 100, 150 + 80 * i++);
    for (const auto& w : kWords) out += Image(std::string(w[0]) + "ready", w[2], 450, 400, 2);
    return out;
}

std::string SunsObjects()
{
    std::string out;
    for (const char* id : {"reset", "left_sun1", "right_sun1", "left_sun2", "right_sun2"}) out += Image(id, "", 5, 5);
    for (char track : {'l', 'r'})
        for (int n = 10; n <= 18; ++n) out += Image(track + std::to_string(n), "", 100 + 10 * n, 200);
    return out;
}

std::string Quest()
{
    const auto scene = [](const char* id, const char* guid, int flags) {
        return std::string("<scene id=\"") + id + "\" guid=\"" + guid + "\" flags=\"" + std::to_string(flags) +
               "\" size=\"1200 900\" work_area=\"0 0 1200 900\"/>";
    };
    const auto content = [](const char* guid, const std::string& objects, const char* type) {
        std::string scripts;
        if (type)
            scripts =
                std::string("<minigame_block guid=\"m") + guid + "\" id=\"m" + guid + "\" minigame=\"" + type + "\"/>";
        return std::string("<scene_content guid=\"") + guid + "\"><objects>" + objects + "</objects><scripts>" +
               scripts + "</scripts></scene_content>";
    };
    return "<?xml version=\"1.0\"?><quest><Structure><level id=\"L\">" + scene("hall", "H", 1) +
           scene("coupe", "C", 2) + scene("suns", "S", 2) + "</level></Structure>" + content("H", "", nullptr) +
           content("C", CrosswordObjects(), "crossword") + content("S", SunsObjects(), "dragon") + "</quest>";
}

// A game window on level "L" with the two puzzles made from their blocks.
struct PuzzleBench {
    AnimBenchScene scene;
    boost::intrusive_ptr<game::CGameWindow> window;

    bool Open()
    {
        const std::string clip = "<image id=\"p\" vis=\"true\" i_id=\"a\"><kp t=\"0\" p=\"0 0\" py=\"-12 -12 12 -12 "
                                 "12 12 -12 12\" c=\"-1\"/></image>";
        if (!scene.Open(
                {{"properties/clips.xml",
                  ClipsWithHintMarker("<Clip id=\"clip_lottery_right\" w=\"24\" h=\"24\">" + clip +
                                      "</Clip><Clip id=\"clip_lottery_wrong\" w=\"24\" h=\"24\">" + clip + "</Clip>")},
                 {"properties/quest.xml", Quest()},
                 {game::CCrossMinigame::kFile, DemoFile("crossword.xml")},
                 {game::CDragonMinigame::kPointsFile, DemoFile("dragon_minigame.xml")},
                 {game::CDragonMinigame::kRoadsFile, DemoFile("dragon_roads.xml")}}))
            return false;
        vx::misc::anim::CClipTable::Instance().Load();
        game::RegisterGameMinigames();
        ka::CQuestData::Instance().Load();
        ka::CScriptManager::Instance().Load();
        window = new game::CGameWindow;
        if (!window->StartLevel("L", "hall")) return false;
        window->GetLevel()->Update();
        return window->GetMinigameManager().GetCreatedCount() == 2;
    }
    ~PuzzleBench()
    {
        window.reset();
        game::CMusicPlayer::Destroy();
        ka::CScriptManager::Shutdown();
        ka::CQuestData::Shutdown();
        vx::misc::anim::CClipTable::Instance().Release();
        scene.Close();
    }
    template <class T>
    ka::scripts::CMinigameBlock* BlockOf()
    {
        game::CMinigameManager& minigames = window->GetMinigameManager();
        for (std::size_t i = 0; i < minigames.GetCreatedCount(); ++i)
            if (dynamic_cast<T*>(minigames.GetCreated(i))) return minigames.GetCreated(i)->GetBlock();
        return nullptr;
    }
};

// A fresh puzzle on the block's scene, made and let go each round, against
// the files alone.
template <class T>
void InitAgainstLoad(benchmark::State& state, std::initializer_list<const char*> files, bool (*check)(const T& puzzle))
{
    PuzzleBench bench;
    ka::scripts::CMinigameBlock* block = bench.Open() ? bench.BlockOf<T>() : nullptr;
    if (!block) {
        state.SkipWithError("the benchmark's level did not make its puzzles");
        return;
    }
    Clock::duration initTime{}, loadTime{};
    bool checked = true;
    for (auto _ : state) {
        const Clock::time_point a = Clock::now();
        {
            T puzzle;
            puzzle.SetBlock(block);
            puzzle.Init();
            checked = checked && check(puzzle);
        }
        const Clock::time_point b = Clock::now();
        for (const char* file : files) {
            vx::core::CSettingsGroup document;
            benchmark::DoNotOptimize(document.LoadXml(file));
        }
        const Clock::time_point c = Clock::now();
        initTime += b - a;
        loadTime += c - b;
    }
    if (!checked) state.SkipWithError("Init did not read the files");
    const double n = static_cast<double>(state.iterations());
    state.counters["init_us"] = 1e6 * Seconds(initTime) / n;
    state.counters["load_us"] = 1e6 * Seconds(loadTime) / n;
    state.counters["init_per_load"] = Seconds(initTime) / Seconds(loadTime);
}

void BM_Crossword_Init(benchmark::State& state)
{
    InitAgainstLoad<game::CCrossMinigame>(state, {game::CCrossMinigame::kFile}, [](const game::CCrossMinigame& p) {
        // TICKET's fifth cell expects STEAM's letter, from the file.
        const game::CCrossPart* ticket = p.FindPart("v13");
        return p.GetPartCount() == 12 && ticket && ticket->GetCells()[4].first == U'S';
    });
}
BENCHMARK(BM_Crossword_Init)->Unit(benchmark::kMicrosecond);

void BM_Suns_Init(benchmark::State& state)
{
    InitAgainstLoad<game::CDragonMinigame>(
        state, {game::CDragonMinigame::kPointsFile, game::CDragonMinigame::kRoadsFile},
        [](const game::CDragonMinigame& p) { return p.GetRightCount() == 9 && p.GetReachable().size() == 2; });
}
BENCHMARK(BM_Suns_Init)->Unit(benchmark::kMicrosecond);

} // namespace
