// The stained-glass puzzle on a quest of the benchmark's own laid out as the
// demo's window (28 panes of the demo's adjacency, four pots, the lead), the
// renderer on the null device.
//
// BM_Glass_BrushPress: a press with a brush on a pane, the panes taken in
// turn and painted in the sketch's colouring, the last left bare so the
// window is never finished: the walk over the scene's objects for a pot's
// area, the walk over the panes, the colouring and the solved test with its
// random draw ("press_ns"), against the hit tests of the same scene's
// objects at the same point in a plain loop, the floor of the first walk
// ("baseline_ns"); "ratio" = press / loop (about 1.66 here).
#include "anim/ClipTable.h"
#include "bench/AnimBenchScene.h"
#include "game/minigames/GlassMinigame.h"
#include "game/minigames/MinigameRegistration.h"
#include "game/play/hud/Hand.h"
#include "game/play/hud/Hud.h"
#include "game/play/minigame/MinigameManager.h"
#include "game/play/music/MusicPlayer.h"
#include "game/play/window/GameWindow.h"
#include "scene/QuestLevel.h"
#include "scene/Scene.h"
#include "scene/quest/QuestData.h"
#include "scene/scripts/ScriptManager.h"
#include "tools/demogen/WindowSearchVinesPictures.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
// Builds a quest and a pane adjacency as XML text, starts that level in a real game window and
// times presses on the glass puzzle found there. The string builders feed BM_Glass_BrushPress,
// which opens the files, loads the tables from them, starts the level and only then asks for the
// puzzle; that order matters, since each step reads what the one before it set up. Colours and
// brushes are worked out ahead of the loop, so the two timed spans hold just the press and the
// plain hit tests.
double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }
namespace glass = demogen::glass;

// The id doubles as the guid, so two images with one id would share a guid as well. Text is pasted
// in unescaped: a quote or an angle bracket in an id or hint would break the XML.
std::string Image(const std::string& id, int x, int y, int w, int h, int flags = 0, const std::string& hint = "")
{
    return "<image id=\"" + id + "\" guid=\"" + id + "\" hint=\"" + hint + "\" image_id=\"a\" object_flags=\"" +
           std::to_string(flags) + "\" color=\"#255 255 255 255\" offset=\"" + std::to_string(x) + " " +
           std::to_string(y) + "\" size=\"" + std::to_string(w) + " " + std::to_string(h) + "\"/>";
}

// The four points carry the rectangle's coordinates, while the area's own offset and size stay
// zero. Corners go round in order from (x, y): with x = 1040 and w = 120 their x values are 1040,
// 1160, 1160, 1040.
std::string Area(const std::string& id, int x, int y, int w, int h)
{
    std::string out = "<area id=\"" + id + "\" guid=\"" + id + "\" offset=\"0 0\" size=\"0 0\">";
    // Only the first corner names std::pair; the list's element type is deduced from it, and the
    // other braces convert to that type.
    for (const auto& [px, py] : {std::pair{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}})
        out += "<point offset=\"" + std::to_string(px) + " " + std::to_string(py) + "\"/>";
    return out + "</area>";
}

// With 28 panes the glass scene gets 126 objects: 4 areas, 4 brushes, 4 pots, the front, 112 pane
// pictures and the background. The hall, where the level starts, stays empty.
std::string Quest()
{
    std::string objects;
    for (int c = 0; c < 4; ++c)
        objects += Area(std::string(demogen::kGlassKeys[c]) + "_area", 1040, glass::PotY(c) - 50, 120, 100);
    for (int c = 0; c < 4; ++c) {
        const std::string key = demogen::kGlassKeys[c];
        objects += Image("flower_light_" + key, glass::kPotX, glass::PotY(c), 48, 80, 3, key);
        objects += Image("pot_" + key, glass::kPotX, glass::PotY(c), 120, 100);
    }
    objects += Image("front", 600, 450, 1200, 900);
    // Pane numbers start at 1. A pane has four pictures at the same centre, one per colour key,
    // told apart by the key in front of the number.
    for (int n = 1; n <= glass::kPaneCount; ++n)
        for (const char* key : demogen::kGlassKeys)
            objects += Image(std::string(key) + "_" + std::to_string(n), glass::PaneCentreX(n), glass::PaneCentreY(n),
                             glass::kPaneW, glass::kPaneH, 2);
    objects += Image("background", 600, 450, 1200, 900);
    // The guids H and G tie each scene to its content block, and the benchmark starts the level by
    // the ids "L" and "hall", so a rename has to be made in both places.
    return "<?xml version=\"1.0\"?><quest><Structure><level id=\"L\">"
           "<scene id=\"hall\" guid=\"H\" flags=\"1\" size=\"1920 1080\" work_area=\"0 0 1920 1080\"/>"
           "<scene id=\"glass\" guid=\"G\" flags=\"2\" size=\"1200 900\" work_area=\"0 0 1200 900\"/>"
           "</level></Structure><scene_content guid=\"H\"><objects></objects><scripts></scripts></scene_content>"
           "<scene_content guid=\"G\"><objects>" +
           objects +
           "</objects><scripts><minigame_block guid=\"m\" id=\"m\" minigame=\"glass\"/></scripts></scene_content>"
           "</quest>";
}

// Writes one glass element per pane with its neighbours as connections. The table is indexed by
// pane number, so entry 0 is skipped.
std::string Adjacency()
{
    const auto adjacency = demogen::GlassAdjacency();
    std::string out = "<?xml version=\"1.0\"?><minigame id=\"glass\">";
    for (int a = 1; a <= glass::kPaneCount; ++a) {
        out += "<glass id=\"" + std::to_string(a) + "\">";
        for (int b : adjacency[static_cast<std::size_t>(a)]) out += "<connection id=\"" + std::to_string(b) + "\"/>";
        out += "</glass>";
    }
    return out + "</minigame>";
}

void BM_Glass_BrushPress(benchmark::State& state)
{
    AnimBenchScene files;
    boost::intrusive_ptr<game::CGameWindow> window;
    // Shared by both early exits and the normal end. The window goes first, while the scripts,
    // quest data and clips its level was started with still exist; the files close last. After a
    // failed Open nothing has been loaded yet, so these calls have to cope with that too.
    const auto close = [&] {
        window.reset();
        game::CMusicPlayer::Destroy();
        ka::CScriptManager::Shutdown();
        ka::CQuestData::Shutdown();
        vx::misc::anim::CClipTable::Instance().Release();
        files.Close();
    };
    if (!files.Open({{"properties/quest.xml", Quest()},
                     {game::CGlassMinigame::kFile, Adjacency()},
                     {"properties/clips.xml", ClipsWithHintMarker("")}})) {
        close();
        state.SkipWithError("the benchmark's files did not open");
        return;
    }
    game::RegisterGameMinigames();
    vx::misc::anim::CClipTable::Instance().Load();
    ka::CQuestData::Instance().Load();
    ka::CScriptManager::Instance().Load();
    window = new game::CGameWindow;
    game::CGlassMinigame* puzzle = nullptr;
    if (window->StartLevel("L", "hall")) {
        window->GetLevel()->Update();
        game::CMinigameManager& minigames = window->GetMinigameManager();
        // The puzzle stays null when the level does not start, when the count of created minigames
        // is not exactly one, or when that one is of another type; a single check below covers all
        // three.
        puzzle =
            minigames.GetCreatedCount() == 1 ? dynamic_cast<game::CGlassMinigame*>(minigames.GetCreated(0)) : nullptr;
    }
    if (!puzzle) {
        close();
        state.SkipWithError("no glass puzzle");
        return;
    }
    ka::CScene& scene = *puzzle->GetScene();
    // Indexed by pane number, with slot 0 unused and -1 for a bare pane. The loop uses entries 1
    // to 27 as indices into the four brushes, so the colouring must have replaced their -1.
    std::vector<int> colour(glass::kPaneCount + 1, -1);
    demogen::ColourFrom(demogen::GlassAdjacency(), colour, 1);
    game::CHand& hand = window->GetHud().GetHand();
    // Kept in the order of kGlassKeys, so a colour number picks its brush directly.
    std::vector<ka::CSceneObject*> brushes;
    for (const char* key : demogen::kGlassKeys)
        brushes.push_back(scene.FindObject((std::string("flower_light_") + key).c_str()));

    Clock::duration pressTime{}, loopTime{};
    int hits = 0, pane = 0;
    // The pane number runs from 1 to 27 and wraps: 0 % 27 + 1 = 1, 26 % 27 + 1 = 27, then 27 % 27
    // + 1 = 1. Pane 28 is never pressed. From the second round on, a pane is pressed again with
    // the same colour as before.
    for (auto _ : state) {
        // Not timed: the next pane and its brush.
        pane = pane % (glass::kPaneCount - 1) + 1;
        hand.TakeWithIcon(brushes[static_cast<std::size_t>(colour[static_cast<std::size_t>(pane)])], nullptr);
        const vx::misc::IntVector at(glass::PaneCentreX(pane), glass::PaneCentreY(pane));
        const auto t0 = Clock::now();
        hits += puzzle->OnPointerDown(at) ? 1 : 0;
        const auto t1 = Clock::now();
        // Tests every object without stopping at a hit, so the floor's work does not depend on
        // where the pane lies in the list.
        for (const auto& object : scene.GetObjects()) hits += object->HitTest(at) ? 1 : 0;
        const auto t2 = Clock::now();
        pressTime += t1 - t0;
        loopTime += t2 - t1;
    }
    benchmark::DoNotOptimize(hits);
    // The framework's own time per iteration also covers taking the brush and the floor loop, so
    // the press has to be read from these counters, which divide the summed spans by the iteration
    // count.
    const double n = static_cast<double>(state.iterations());
    state.counters["objects"] = static_cast<double>(scene.GetObjectCount());
    state.counters["press_ns"] = 1e9 * Seconds(pressTime) / n;
    state.counters["baseline_ns"] = 1e9 * Seconds(loopTime) / n;
    state.counters["ratio"] = Seconds(pressTime) / Seconds(loopTime);
    // The scene, hand and puzzle all belong to the window, so the object count above has to be
    // read before this.
    close();
}
BENCHMARK(BM_Glass_BrushPress)->Unit(benchmark::kMicrosecond);

} // namespace
