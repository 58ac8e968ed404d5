// The minigames, on a quest of the benchmark's own (renderer on the null
// device, the time system on a clock of 16 ms a frame).
//
// BM_Hog_Click: a press on a hidden-object scene of 12 items of 3 objects
// each (half images whose picture is transparent on one side, tested through
// their pixels, half clip objects, tested through their clip's quads), at a
// point every object is tried at and none takes ("click_ns"), against the
// same objects' own hit tests called in a plain loop ("baseline_ns");
// "ratio" = click / loop.
// BM_MinigameManager_UpdateAndRoute/0 and /1: the manager's Update, a press
// and a move with 30 created (the hidden-object scene among them) and 5
// active test minigames ("us_per_frame"), against calling the 5 minigames'
// Update, press and move directly ("baseline_us_per_frame"), a hundred
// rounds at a time; "ratio" = manager / direct. In /0 the minigames do
// nothing at all, so the figure is the manager's three calls against the
// minigames' fifteen; in /1 each does a small puzzle's work, a timer and the
// hit test of eight parts. "save_us" is the time of the minigame section's
// Save with 30 entries (the whole save rebuild has a budget of 1 ms).
#include "anim/ClipTable.h"
#include "bench/AnimBenchScene.h"
#include "game/minigames/MinigameRegistration.h"
#include "game/play/minigame/Hog.h"
#include "game/play/minigame/MinigameManager.h"
#include "game/play/music/MusicPlayer.h"
#include "game/play/views/Geometry.h"
#include "game/play/views/ViewManager.h"
#include "game/play/window/GameWindow.h"
#include "graphics/imagelib/PvrWriter.h"
#include "scene/ClipObject.h"
#include "scene/QuestLevel.h"
#include "scene/Scene.h"
#include "scene/quest/QuestData.h"
#include "scene/scripts/CommandRegistry.h"
#include "scene/scripts/ScriptManager.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// A minigame that takes nothing.
class IdleMinigame final : public game::CMinigame {
public:
    void Init() override {}
    void Solve() override {}
    void Update() override { benchmark::DoNotOptimize(++frames); }
    bool OnPointerDown(const vx::misc::IntVector& p) override { return p.X < 0; }
    bool OnPointerMove(const vx::misc::IntVector& p) override { return p.X < 0; }
    int frames = 0;
};

// A minigame of eight parts: its frame advances a timer, and a press or a
// move is tested against every part (the point lies outside them all).
class SmallMinigame final : public game::CMinigame {
public:
    void Init() override {}
    void Solve() override {}
    void Update() override { benchmark::DoNotOptimize(m_Time += 0.016f); }
    bool OnPointerDown(const vx::misc::IntVector& p) override { return Hit(p); }
    bool OnPointerMove(const vx::misc::IntVector& p) override { return Hit(p); }

private:
    bool Hit(const vx::misc::IntVector& p) const
    {
        for (const vx::misc::IntRect& part : m_Parts)
            if (part.Contains(p.X, p.Y)) return true;
        return false;
    }
    float m_Time = 0.0f;
    const vx::misc::IntRect m_Parts[8] = {{100, 100, 60, 60}, {200, 100, 60, 60}, {300, 100, 60, 60},
                                          {400, 100, 60, 60}, {100, 700, 60, 60}, {200, 700, 60, 60},
                                          {300, 700, 60, 60}, {400, 700, 60, 60}};
};

std::string Block(const std::string& guid, const std::string& type, const std::string& arguments = "")
{
    return "<minigame_block guid=\"" + guid + "\" id=\"" + guid + "\" minigame=\"" + type + "\"><arguments>" +
           arguments + "</arguments></minigame_block>";
}

// "room" holds the hidden-object scene; "box" (a close-up scene) five idle
// minigames and "hall" twenty-four more: thirty in all.
std::string Quest(const std::string& active)
{
    std::string objects;
    for (int item = 0; item < 12; ++item) {
        for (int k = 0; k < 3; ++k) {
            const std::string id = "hog1_o" + std::to_string(item) + "_" + std::to_string(k);
            const std::string at = std::to_string(100 + 150 * item) + " " + std::to_string(200 + 200 * k);
            const std::string common = "id=\"" + id + "\" guid=\"" + id + "\" hint=\"" + std::to_string(900 + item) +
                                       "\" color=\"#255 255 255 255\" offset=\"" + at + "\" size=\"64 64\"";
            objects += (item + k) % 2 ? "<image " + common + " image_id=\"m\"/>"
                                      : "<clip " + common + " clip_id=\"c\" animation_flags=\"0\"/>";
        }
    }
    std::string box, hall;
    for (int i = 0; i < 5; ++i) box += Block("b" + std::to_string(i), active);
    for (int i = 0; i < 24; ++i) hall += Block("h" + std::to_string(i), "idle");
    const auto scene = [](const char* id, const char* guid, int flags) {
        return std::string("<scene id=\"") + id + "\" guid=\"" + guid + "\" flags=\"" + std::to_string(flags) +
               "\" size=\"1920 1080\" work_area=\"0 0 1920 1080\"/>";
    };
    const auto content = [](const char* guid, const std::string& objs, const std::string& scripts) {
        return std::string("<scene_content guid=\"") + guid + "\"><objects>" + objs + "</objects><scripts>" + scripts +
               "</scripts></scene_content>";
    };
    return "<?xml version=\"1.0\"?><quest><Structure><level id=\"L\">" + scene("hall", "H", 1) + scene("box", "B", 2) +
           scene("room", "R", 0) + "</level></Structure>" + content("H", "", hall) + content("B", "", box) +
           content("R", objects, Block("hog", "hog", "<a key=\"index\" value=\"1\"/>")) + "</quest>";
}

// The files, a game window on level "L" with its minigames made.
struct MinigameBench {
    AnimBenchScene scene;
    boost::intrusive_ptr<game::CGameWindow> window;

    bool Open(const std::string& active = "idle")
    {
        std::vector<std::uint32_t> pixels(64 * 64);
        for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = (i % 64) < 32 ? 0xFF808080u : 0x00808080u;
        std::vector<std::uint8_t> pvr;
        if (!vx::misc::imagelib::EncodePvr(pixels.data(), 64, 64, vx::misc::imagelib::kPvrTypeARGB8888, pvr))
            return false;
        const std::string picture = "<image id=\"p\" vis=\"true\" i_id=\"a\"><kp t=\"0\" p=\"32 32\" py=\"-32 -32 32 "
                                    "-32 32 32 -32 32\" c=\"-1\"/>"
                                    "</image>";
        if (!scene.Open({{"pics/m.pvr", std::string(pvr.begin(), pvr.end())},
                         {"properties/clips.xml",
                          ClipsWithHintMarker("<Clip id=\"c\" w=\"64\" h=\"64\">" + picture + "</Clip>")},
                         {"properties/quest.xml", Quest(active)}}))
            return false;
        scene.Write("properties/resources.xml",
                    "<?xml version=\"1.0\"?><resources><surfaces><surface path=\"pics/a.pvr\"/>"
                    "<surface path=\"pics/m.pvr\"/></surfaces><group id=\"g\"><image id=\"a\" path=\"pics/a.pvr\"/>"
                    "<image id=\"m\" path=\"pics/m.pvr\"/></group></resources>");
        if (!scene.table.BuildFromXml(vx::graphics::kTextureXmlFile)) return false;
        vx::graphics::CTextureManager::Instance().BuildTextureInformation(scene.table);
        vx::misc::anim::CClipTable::Instance().Load();
        ka::CMinigameRegistry::Instance().Register(
            "idle", [](const vx::misc::CHashedString&) -> ka::CMinigameBase* { return new IdleMinigame; });
        ka::CMinigameRegistry::Instance().Register(
            "small", [](const vx::misc::CHashedString&) -> ka::CMinigameBase* { return new SmallMinigame; });
        game::RegisterGameMinigames();
        ka::CQuestData::Instance().Load();
        ka::CScriptManager::Instance().Load();
        window = new game::CGameWindow;
        if (!window->StartLevel("L", "hall")) return false;
        window->GetLevel()->Update();
        return window->GetMinigameManager().GetCreatedCount() == 30;
    }
    ~MinigameBench()
    {
        window.reset();
        game::CMusicPlayer::Destroy();
        ka::CScriptManager::Shutdown();
        ka::CQuestData::Shutdown();
        vx::misc::anim::CClipTable::Instance().Release();
        scene.Close();
    }
    game::CMinigameManager& Minigames() { return window->GetMinigameManager(); }
};

void BM_Hog_Click(benchmark::State& state)
{
    MinigameBench bench;
    if (!bench.Open()) {
        state.SkipWithError("the benchmark's level did not start");
        return;
    }
    game::CHog* active = nullptr;
    for (std::size_t i = 0; i < bench.Minigames().GetCreatedCount(); ++i) {
        if (auto* h = dynamic_cast<game::CHog*>(bench.Minigames().GetCreated(i))) active = h;
    }
    if (!active || active->GetItemManager().GetItemCount() != 12) {
        state.SkipWithError("no hidden-object scene");
        return;
    }
    // Every object is tried at a point in the transparent half of the images
    // (and outside the clips' quads).
    std::vector<const ka::CSceneObject*> objects;
    for (std::size_t i = 0; i < active->GetItemManager().GetItemCount(); ++i)
        for (const ka::CSceneObject* o : active->GetItemManager().GetItem(i).GetObjects()) objects.push_back(o);
    const vx::misc::IntVector point(1900, 1060);
    Clock::duration clickTime{}, loopTime{};
    int hits = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (int r = 0; r < 100; ++r) hits += active->OnPointerDown(point) ? 1 : 0;
        auto t1 = Clock::now();
        for (int r = 0; r < 100; ++r) {
            const vx::misc::FloatVector p(point);
            for (const ka::CSceneObject* o : objects) {
                bool hit;
                if (o->GetType() == ka::SceneObjectType::Clip) {
                    const auto& clip = static_cast<const ka::CClipObject*>(o)->GetClip();
                    hit = game::ClipHitTest(clip, game::TransformPoint(p, clip.GetRenderMatrix().Inverse()));
                } else {
                    hit = o->HitTest(point);
                }
                hits += hit ? 1 : 0;
            }
        }
        auto t2 = Clock::now();
        clickTime += t1 - t0;
        loopTime += t2 - t1;
    }
    benchmark::DoNotOptimize(hits);
    const double n = static_cast<double>(state.iterations()) * 100.0;
    state.counters["objects"] = static_cast<double>(objects.size());
    state.counters["click_ns"] = 1e9 * Seconds(clickTime) / n;
    state.counters["baseline_ns"] = 1e9 * Seconds(loopTime) / n;
    state.counters["ratio"] = Seconds(clickTime) / Seconds(loopTime);
}
BENCHMARK(BM_Hog_Click)->Unit(benchmark::kMicrosecond);

void BM_MinigameManager_UpdateAndRoute(benchmark::State& state)
{
    MinigameBench bench;
    if (!bench.Open(state.range(0) == 0 ? "idle" : "small")) {
        state.SkipWithError("the benchmark's level did not start");
        return;
    }
    game::CMinigameManager& manager = bench.Minigames();
    bench.window->GetViewManager().OpenScene(bench.window->GetLevel()->FindScene("box"));
    // The close-up's fader ends.
    for (int i = 0; i < 30; ++i) {
        bench.scene.NextFrame();
        bench.window->GetViewManager().Update();
    }
    if (manager.GetActiveCount() != 5) {
        state.SkipWithError("five minigames are not active");
        return;
    }
    std::vector<game::CMinigame*> active;
    for (std::size_t i = 0; i < 5; ++i) active.push_back(manager.GetActive(i));
    const vx::misc::IntVector point(500, 500);
    Clock::duration managerTime{}, directTime{};
    int taken = 0;
    // A hundred rounds a frame: the clock's own cost stays out of the figure.
    constexpr int kRounds = 100;
    for (auto _ : state) {
        bench.scene.NextFrame();
        auto t0 = Clock::now();
        for (int r = 0; r < kRounds; ++r) {
            manager.Update();
            taken += manager.OnPointerDown(point) ? 1 : 0;
            taken += manager.OnPointerMove(point) ? 1 : 0;
        }
        auto t1 = Clock::now();
        for (int r = 0; r < kRounds; ++r) {
            for (game::CMinigame* m : active) m->Update();
            for (game::CMinigame* m : active)
                if (m->OnPointerDown(point)) {
                    ++taken;
                    break;
                }
            for (game::CMinigame* m : active)
                if (m->OnPointerMove(point)) {
                    ++taken;
                    break;
                }
        }
        auto t2 = Clock::now();
        managerTime += t1 - t0;
        directTime += t2 - t1;
    }
    benchmark::DoNotOptimize(taken);
    ka::CSaveWriter writer;
    writer.Allocate(manager.GetSaveSize());
    constexpr int kSaves = 1000;
    const auto s0 = Clock::now();
    for (int i = 0; i < kSaves; ++i) {
        writer.Rewind();
        manager.Save(writer);
    }
    const auto s1 = Clock::now();
    const double n = static_cast<double>(state.iterations()) * kRounds;
    state.counters["us_per_frame"] = 1e6 * Seconds(managerTime) / n;
    state.counters["baseline_us_per_frame"] = 1e6 * Seconds(directTime) / n;
    state.counters["ratio"] = Seconds(managerTime) / Seconds(directTime);
    state.counters["save_us"] = 1e6 * Seconds(s1 - s0) / kSaves;
}
BENCHMARK(BM_MinigameManager_UpdateAndRoute)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
