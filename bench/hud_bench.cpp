// The HUD's frame, on a quest of the benchmark's own (renderer on the null
// device, the time system on a clock of 16 ms a frame).
//
// BM_Hud_UpdateAndDraw: one HUD Update plus Draw with 20 filled cells, 4
// flights with live particles and the panel's rock running ("us_per_frame"),
// against updating and drawing the same clips, the same particle systems (the
// flights' own, copied as they stand before the frame) and the icons in a
// plain loop ("baseline_us_per_frame"); "ratio" = HUD / plain loop.
#include "anim/Clip.h"
#include "anim/ClipTable.h"
#include "anim/ParticleSystem.h"
#include "anim/ParticleTable.h"
#include "bench/AnimBenchScene.h"
#include "core/time/TimeSystem.h"
#include "game/play/hud/Hud.h"
#include "game/play/music/MusicPlayer.h"
#include "game/play/window/GameWindow.h"
#include "scene/QuestLevel.h"
#include "scene/Scene.h"
#include "scene/quest/QuestData.h"
#include "scene/scripts/ScriptManager.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
// Measures a busy HUD frame in a real game window against a plain loop that does the same kind of
// updating and drawing by hand. The string builders write clips, particles and a one-scene quest;
// HudBench loads them, starts the level and fills the inventory, and KeepBusy tops up the flights
// before each frame. Both sides run within one tick of the bench clock, and the flights' particle
// systems are copied before the HUD touches them, so the two start from the same state. The
// counters at the end turn the summed spans into figures per frame.
double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Clips the plain loop plays for itself. Each name must have its definition in Clips() below; that
// function also defines clip_shoting_particles, which the loop leaves out.
constexpr const char* kPanelClips[] = {"panel_base",  "clip_rock_light_idle", "clip_particles_up",
                                       "panel_sides", "clip_hint_bum",        "panel_text"};

// One picture with two key points, at time 0 and at until, with x fixed and y going from y to y2.
// The polygon is a square around the point: half = 40 gives "-40 -40 40 -40 40 40 -40 40". The
// minus signs are pasted in front of the number, so half must not be negative.
std::string Picture(const char* id, int x, int y, int half, int until, int y2)
{
    const std::string h = std::to_string(half);
    const std::string poly = "-" + h + " -" + h + " " + h + " -" + h + " " + h + " " + h + " -" + h + " " + h;
    return std::string("<image id=\"") + id + "\" vis=\"true\" i_id=\"a\"><kp t=\"0\" p=\"" + std::to_string(x) + " " +
           std::to_string(y) + "\" py=\"" + poly + "\" c=\"-1\" itpl=\"true\"/><kp t=\"" + std::to_string(until) +
           "\" p=\"" + std::to_string(x) + " " + std::to_string(y2) + "\" py=\"" + poly + "\" c=\"-1\"/></image>";
}

// All clips but the hint mark share the 1920 by 1080 frame, so their pictures are placed in screen
// coordinates.
std::string Clips()
{
    const auto screen = [](const char* id, const std::string& objects) {
        return std::string("<Clip id=\"") + id + "\" w=\"1920\" h=\"1080\">" + objects + "</Clip>";
    };
    // The "rock" picture takes 1000 to rise from y = 1040 to 1000; KeepBusy waits for the same
    // figure before it restarts the panel. Pictures with equal start and end heights stand still
    // but are still updated and drawn.
    return "<?xml version=\"1.0\"?><Clips>" +
           screen("panel_base",
                  Picture("rock", 960, 1040, 40, 1000, 1000) + Picture("rock copy 1", 960, 1000, 32, 100, 1000)) +
           screen("clip_rock_light_idle", Picture("stone", 1500, 1030, 10, 500, 1030)) +
           screen("clip_particles_up", Picture("up", 1500, 1000, 4, 500, 900)) +
           screen("clip_shoting_particles", Picture("burst", 1500, 1000, 4, 500, 1000)) +
           screen("panel_sides", Picture("side", 50, 1030, 50, 100, 1030)) +
           screen("panel_text", Picture("text", 960, 960, 20, 100, 960)) +
           "<Clip id=\"clip_hint_bum\" w=\"64\" h=\"64\">" + Picture("mark", 32, 32, 32, 500, 32) + "</Clip></Clips>";
}

// Two systems with the same settings under two ids. Minimum and maximum life are equal, so
// particles do not differ in how long they live.
std::string Particles()
{
    std::string out = "<?xml version=\"1.0\"?><particles>";
    for (const char* id : {"trail_pick_object", "trail_pick_object1"})
        out += std::string("<particle id=\"") + id +
               "\" flags=\"2048\" emission=\"60\" max_life_particles=\"40\" life_time_min=\"500\""
               " life_time_max=\"500\" size=\"8 8 8 0 0\" tex_id=\"a\" var_color=\"0\" base_var_color=\"0\""
               " start_color=\"-1\" mid_color=\"-1\" end_color=\"-1\"/>";
    return out + "</particles>";
}

// Twenty objects in a row, 80 apart and 64 wide, so they do not overlap: o0 is at x = 100, o19 at
// 100 + 80 * 19 = 1620.
std::string Quest()
{
    std::string objects;
    for (int i = 0; i < 20; ++i) {
        const std::string id = "o" + std::to_string(i);
        objects += "<image id=\"" + id + "\" guid=\"" + id + "\" image_id=\"a\" hint=\"\" object_flags=\"2\"" +
                   " color=\"#255 255 255 255\" offset=\"" + std::to_string(100 + 80 * i) + " 300\" size=\"64 64\"/>";
    }
    return "<?xml version=\"1.0\"?><quest><Structure><level id=\"L\"><scene id=\"hall\" guid=\"H\" flags=\"1\""
           " size=\"1920 1080\" work_area=\"0 0 1920 1080\"/></level></Structure><scene_content guid=\"H\"><objects>" +
           objects + "</objects><scripts></scripts></scene_content></quest>";
}

struct HudBench {
    AnimBenchScene scene;
    boost::intrusive_ptr<game::CGameWindow> window;

    // Returns false at the first step that fails and leaves the clean-up to the destructor. A true
    // result means the level runs and exactly 20 items are in the inventory, which KeepBusy relies
    // on when it wraps its cell number at 20.
    bool Open()
    {
        if (!scene.Open({{"properties/clips.xml", Clips()},
                         {"properties/particle.xml", Particles()},
                         {"properties/quest.xml", Quest()}}))
            return false;
        // Written after the scene has opened, so the texture table is rebuilt from it and passed
        // to the texture manager before the window is made. All three image ids share one picture
        // file.
        scene.Write(
            "properties/resources.xml",
            "<?xml version=\"1.0\"?><resources><surfaces><surface path=\"pics/a.pvr\"/></surfaces>"
            "<group id=\"g\"><image id=\"a\" path=\"pics/a.pvr\"/><image id=\"icons_test\" path=\"pics/a.pvr\"/>"
            "<image id=\"gui_buttons_menu_off\" path=\"pics/a.pvr\"/></group></resources>");
        if (!scene.table.BuildFromXml(vx::graphics::kTextureXmlFile)) return false;
        vx::graphics::CTextureManager::Instance().BuildTextureInformation(scene.table);
        vx::misc::anim::CClipTable::Instance().Load();
        vx::misc::anim::CParticleTable::Instance().Load();
        ka::CQuestData::Instance().Load();
        ka::CScriptManager::Instance().Load();
        window = new game::CGameWindow;
        if (!window->StartLevel("L", "hall")) return false;
        window->GetLevel()->Update();
        ka::CScene* hall = window->GetLevel()->FindScene("hall");
        for (int i = 0; i < 20; ++i)
            Hud().GetInventory().AddItem(hall->FindObject(("o" + std::to_string(i)).c_str()), false);
        return Hud().GetInventory().GetCount() == 20;
    }
    // Releases the window ahead of the clips, particles, scripts and quest data that its level
    // used, and closes the files last.
    ~HudBench()
    {
        window.reset();
        game::CMusicPlayer::Destroy();
        ka::CScriptManager::Shutdown();
        ka::CQuestData::Shutdown();
        vx::misc::anim::CClipTable::Instance().Release();
        vx::misc::anim::CParticleTable::Instance().Release();
        scene.Close();
    }
    // Valid only once Open has made the window.
    game::CHud& Hud() { return window->GetHud(); }
    // Four flights back to their cells are always under way, and the rock runs.
    void KeepBusy(int& next)
    {
        game::CInventory& inventory = Hud().GetInventory();
        // A slot without an object is free and gets the item of the next cell. When all four are
        // free, cells 0 to 3 are sent and next becomes 4; after cell 19 it returns to 0, so the
        // flights work through the whole inventory.
        for (int i = 0; i < game::CInventory::kFlightCount; ++i)
            if (!inventory.GetFlight(i).Object) {
                inventory.StartReturnFlight(inventory.GetCell(next).Object);
                next = (next + 1) % 20;
            }
        game::CHudPanel& panel = Hud().GetPanel();
        // Nothing happens until the run time has passed 1000. Then the light is reset, and only
        // when that returns false is it kept off instead.
        if (panel.GetRunTime() > 1000 && !panel.ResetLight()) panel.KeepLightOff();
    }
};

void BM_Hud_UpdateAndDraw(benchmark::State& state)
{
    HudBench bench;
    if (!bench.Open()) {
        state.SkipWithError("the benchmark's level did not start");
        return;
    }
    vx::graphics::CRenderer& renderer = *bench.scene.renderer;
    // The plain loop's own copies of what the HUD updates and draws.
    std::vector<vx::misc::anim::CClip> clips(std::size(kPanelClips));
    for (std::size_t i = 0; i < clips.size(); ++i) {
        clips[i].Load(kPanelClips[i], true);
        clips[i].Play();
    }
    auto& time = vx::core::CTimeSystem::Instance();
    std::vector<vx::misc::anim::CParticleSystem> particles;
    // Two systems for each of the four flights: even places for the trail, odd ones for the head.
    // The copying below writes to 2 * f and 2 * f + 1, so the 8 has to stay twice the number of
    // flights.
    for (int i = 0; i < 8; ++i) {
        particles.emplace_back(time.CreateTimer());
        particles.back().Load(i % 2 ? "trail_pick_object1" : "trail_pick_object");
        particles.back().Reset();
    }
    vx::graphics::CTexture* icon = vx::graphics::CTextureManager::Instance().GetTexture("icons_test");

    int next = 0;
    // Warm-up: 30 frames of 16 ms, or 480 ms, so that flights are under way and have had time to
    // emit before timing starts.
    for (int i = 0; i < 30; ++i) {
        bench.KeepBusy(next);
        bench.scene.NextFrame();
        bench.Hud().Update();
    }
    int live = 0;
    for (int i = 0; i < game::CInventory::kFlightCount; ++i)
        live += bench.Hud().GetInventory().GetFlight(i).Trail.GetParticleCount();
    Clock::duration hudTime{}, loopTime{};
    for (auto _ : state) {
        // Twenty frames per iteration; the divisor n below carries the same 20 and must change
        // with it.
        for (int r = 0; r < 20; ++r) {
            bench.KeepBusy(next);
            // Moves the clock on once for both sides, outside the timed spans. A second step
            // between them would give the plain loop a different frame time.
            bench.scene.NextFrame();
            // The plain loop steps the flights' own particles from where they are.
            for (int f = 0; f < game::CInventory::kFlightCount; ++f) {
                particles[2 * f] = bench.Hud().GetInventory().GetFlight(f).Trail;
                particles[2 * f + 1] = bench.Hud().GetInventory().GetFlight(f).Head;
            }
            // The copies are complete before this point, so their cost is charged to neither side.
            const auto t0 = Clock::now();
            bench.Hud().Update();
            bench.Hud().Draw(renderer);
            const auto t1 = Clock::now();
            for (auto& clip : clips) {
                clip.Update();
                clip.Render(renderer);
            }
            for (auto& system : particles) {
                // Moves the system to where it already is: the call is made, but the position
                // stays as copied.
                system.MoveTo(system.GetPosition());
                system.Update();
                system.Render(renderer);
            }
            // 24 icons: 20 for the filled cells and 4 for the flights. The last four land on the
            // places of the first four, since cell % 20 starts again at 0.
            for (int cell = 0; cell < 24; ++cell)
                renderer.DrawFrame(icon, {static_cast<float>(200 + 115 * (cell % 20)), 1000.0f, 64.0f, 64.0f}, -1,
                                   vx::misc::Color());
            const auto t2 = Clock::now();
            hudTime += t1 - t0;
            loopTime += t2 - t1;
        }
    }
    const double n = static_cast<double>(state.iterations()) * 20.0;
    int baselineLive = 0;
    // Counted after the last timed frame. Together with the HUD's own count below, taken over
    // trail and head of each flight, it shows whether both sides carried a similar particle load;
    // if the two drift apart, the ratio no longer compares like with like.
    for (const auto& system : particles) baselineLive += system.GetParticleCount();
    live = 0;
    for (int i = 0; i < game::CInventory::kFlightCount; ++i)
        live += bench.Hud().GetInventory().GetFlight(i).Trail.GetParticleCount() +
                bench.Hud().GetInventory().GetFlight(i).Head.GetParticleCount();
    state.counters["live_particles"] = live;
    state.counters["baseline_live_particles"] = baselineLive;
    // Per frame, from the HUD span alone. The framework's own time is for a whole iteration of 20
    // frames and includes the plain loop, the copies and KeepBusy.
    state.counters["us_per_frame"] = 1e6 * Seconds(hudTime) / n;
    state.counters["baseline_us_per_frame"] = 1e6 * Seconds(loopTime) / n;
    state.counters["ratio"] = Seconds(hudTime) / Seconds(loopTime);
}
BENCHMARK(BM_Hud_UpdateAndDraw)->Unit(benchmark::kMicrosecond);

} // namespace
