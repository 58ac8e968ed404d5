#pragma once
// A game window on the real view manager, playing a level of the tests'
// making: its HUD's speech bubble, the cut-scene player's busy state and
// the saved game are probes that note what reaches them. The scene events
// and the scripts' "mark" commands write into Marks().
#include "game/play/cursors/GameCursors.h"
#include "game/play/hud/Hud.h"
#include "game/play/music/MusicPlayer.h"
#include "game/play/saves/SavedGame.h"
#include "game/play/story/CutscenePlayer.h"
#include "game/play/views/MinisceneView.h"
#include "game/play/views/ViewFader.h"
#include "game/play/views/ViewManager.h"
#include "game/play/views/ViewSwitcher.h"
#include "game/play/window/GameWindow.h"
#include "tests/game/play/play_fixture.h"

#include <string>
#include <vector>

namespace game::test {

using ka::test::JoinedMarks;
using ka::test::Marks;

// Notes "open <scene>" and "close <scene>" of a scene's events.
inline std::string SceneEvents(const std::string& scene)
{
    return "<scene_event_block guid=\"o" + scene + "\" id=\"o" + scene + "\" event=\"open\"><commands><mark v=\"open " +
           scene + "\"/></commands></scene_event_block><scene_event_block guid=\"c" + scene + "\" id=\"c" + scene +
           "\" event=\"close\"><commands><mark v=\"close " + scene + "\"/></commands></scene_event_block>";
}

inline constexpr int kCloseups = 6;

inline std::string Closeup(int i) { return "c" + std::to_string(i); }

// "hall" (the start scene) with exits to the main scenes "yard" (an image
// 960 by 300), "cellar" (an area 200 by 800), "garden" (1600 wide), "plain"
// (2400 wide), "attic" (an area without size) and "porch" (its "back_area"),
// then the close-ups c0 to c5 on small spots and last "loft"; "lock" wants "hall/key"; a
// clip hinted "hog_effect" and a moving clip. "far" has no exit from "hall".
inline std::string ViewsQuest()
{
    std::string objects = ImageXml("gate", 600, 300, 960, 300) + AreaXml("door", 1500, 100, 200, 800) +
                          ImageXml("arch", 960, 600, 1600, 300) + ImageXml("vista", 960, 700, 2400, 300) +
                          AreaXml("dot", 700, 700, 0, 0) + AreaXml("back_area", 1800, 950, 100, 100) +
                          ImageXml("lock", 100, 1000, 50, 50) + ClipXml("hog", "layers", "hog_effect") +
                          ClipXml("mover", "walk", "", 0, true);
    std::string scripts = ExitXml("x1", "gate", "yard") + ExitXml("x2", "door", "cellar") +
                          ExitXml("x3", "arch", "garden") + ExitXml("x4", "vista", "plain") +
                          ExitXml("x5", "dot", "attic") + ExitXml("x6", "back_area", "porch") +
                          "<action_block guid=\"k1\" id=\"k1\" object=\"lock\" active_object=\"hall/key\">"
                          "<correct_commands><mark v=\"unlocked\"/></correct_commands></action_block>" +
                          SceneEvents("hall");
    std::vector<SceneSpec> scenes = {{"hall", "H", "", "", 1}};
    for (int i = 0; i < kCloseups; ++i) {
        objects += AreaXml("spot" + std::to_string(i), 400.0f + 60.0f * static_cast<float>(i), 1000, 40, 40);
        scripts += ExitXml("s" + std::to_string(i), "spot" + std::to_string(i), Closeup(i));
        scenes.push_back({Closeup(i), "C" + std::to_string(i),
                          ClipXml("hog" + std::to_string(i), "layers", "hog_effect "), SceneEvents(Closeup(i)), 2,
                          "800 600"});
    }
    // The thirteenth exit: past the ten that count.
    objects += AreaXml("late", 1200, 100, 100, 100);
    scripts += ExitXml("x7", "late", "loft");
    scenes[0].objects = objects;
    scenes[0].scripts = scripts;
    for (const char* main : {"yard", "cellar", "garden", "plain", "attic", "porch", "far", "loft"})
        scenes.push_back({main, std::string("M") + main, ClipXml(std::string(main) + "_hog", "layers", "hog_effect"),
                          SceneEvents(main)});
    return PlayLevelXml(scenes);
}

struct Probes {
    std::vector<std::int32_t> comments;
    // "build <main scene> [marks]" and "write".
    std::vector<std::string> saves;
    bool cutsceneBusy = false;
};

class ProbeHud final : public CHud {
public:
    explicit ProbeHud(Probes& p) : m_Bubble(p) {}
    CBubbleHelp& GetBubble() override { return m_Bubble; }

private:
    struct Bubble final : CBubbleHelp {
        explicit Bubble(Probes& p) : P(p) {}
        void ShowText(std::int32_t text, bool) override { P.comments.push_back(text); }
        Probes& P;
    };
    Bubble m_Bubble;
};

class ProbeCutscenes final : public CCutscenePlayer {
public:
    explicit ProbeCutscenes(Probes& p) : P(p) {}
    bool IsBusy() const override { return P.cutsceneBusy; }
    Probes& P;
};

class ProbeSaves final : public CSavedGame {
public:
    explicit ProbeSaves(Probes& p) : P(p) {}
    bool Build(const Game& game, ka::CSaveWriter&) override
    {
        const ka::CScene* main = game.Views.GetMainView()->GetScene();
        P.saves.push_back(std::string("build ") + (main ? main->GetName().CStr() : "none") + " [" + JoinedMarks() +
                          "]");
        return true;
    }
    void Write(const ka::CSaveWriter&, vx::gui::CBaseWindow*) override { P.saves.push_back("write"); }
    LoadResult Load(const Game&) override { return LoadResult::None; }
    Probes& P;
};

// Public: tables of cases arrange the views through it.
class ViewsTest : public PlayTest {
public:
    void SetUp() override
    {
        PlayTest::SetUp();
        Marks().clear();
        ka::CCommandRegistry::Instance().Register("mark", ka::test::Make<ka::test::MarkCommand>);
        ka::CCommandRegistry::Instance().Register("wait", ka::test::Make<ka::test::WaitCommand>);
        SetGameCursor(kCursorDefault);
        UnlockGameCursor();
    }
    void TearDown() override
    {
        window.reset();
        CMusicPlayer::Destroy();
        UnlockGameCursor();
        PlayTest::TearDown();
    }

    // A window playing level "L" of the quest at its start scene.
    void Start(const std::string& quest)
    {
        // The old window's level points into the quest image the load replaces.
        window.reset();
        LoadQuest(quest);
        CGameWindow::Parts parts;
        parts.Hud = std::make_unique<ProbeHud>(probes);
        parts.Cutscenes = std::make_unique<ProbeCutscenes>(probes);
        parts.SavedGame = std::make_unique<ProbeSaves>(probes);
        window = new CGameWindow(std::move(parts));
        ASSERT_TRUE(window->StartLevel("L"));
        Frame(); // the scripts start
    }
    void Frame(int ms = 16)
    {
        env.Step(ms);
        window->Update();
    }
    // Frames until no effect runs and no switch waits.
    void Settle(int ms = 16)
    {
        const auto busy = [&] { return !Views().GetEffects().empty() || Views().GetPendingScene(); };
        for (int i = 0; i < 200 && busy(); ++i) Frame(ms);
        ASSERT_FALSE(busy());
    }
    CViewManager& Views() { return window->GetViewManager(); }
    ka::CScene* Find(const char* name) { return window->GetLevel()->FindScene(name); }
    std::string MainScene() const
    {
        const ka::CScene* s = window->GetViewManager().GetMainView()->GetScene();
        return s ? s->GetName().CStr() : "none";
    }
    std::string TopScene()
    {
        const ka::CScene* s = Views().GetTopView()->GetScene();
        return s ? s->GetName().CStr() : "none";
    }
    CViewSwitcher* Switcher() const { return CViewSwitcher::GetCurrent(); }
    CViewFader* FaderOf(const char* scene)
    {
        for (const auto& e : Views().GetEffects())
            if (auto* f = dynamic_cast<CViewFader*>(e.get()); f && f->GetScene() == Find(scene)) return f;
        return nullptr;
    }
    std::vector<std::string> Boxes() const
    {
        std::vector<std::string> out;
        for (const auto& box : env.MessageBoxes()) out.push_back(box.caption + " / " + box.text);
        return out;
    }
    bool Click(int x, int y, const char* held = "") { return Views().OnClick({x, y}, ka::KeyString(held)); }

    Probes probes;
    boost::intrusive_ptr<CGameWindow> window;
};

} // namespace game::test
