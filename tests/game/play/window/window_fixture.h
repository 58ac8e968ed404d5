/*
 * Runs a game window against recording parts, so that tests can check which calls it makes and in
 * what order. The recorders share one Trace by reference and append a text per recorded call,
 * while their public fields hold the answers a test sets beforehand. GameWindowTest creates them,
 * hands ownership to the window and keeps raw pointers for arranging and reading them. A test
 * normally calls StartGame, which loads a quest, builds and initialises the window and clears the
 * trace, and then drives it with Frame, Draw or direct calls. The raw pointers are null before
 * MakeWindow and must not be used once the window is gone.
 */
#pragma once
// The game window on the real services (null device, headless platform, the
// real scene engine over a quest.xml the test writes), with recorders in
// place of the parts it owns: each writes what the window asked of it into
// one trace and answers as the test tells it. The standard view manager
// stays underneath the recorder, so the level's scenes really open, draw and
// take clicks.
#include "core/strings/HashedString.h"
#include "game/play/cursors/GameCursors.h"
#include "game/play/hud/GameCursorController.h"
#include "game/play/hud/Hand.h"
#include "game/play/hud/Hud.h"
#include "game/play/minigame/Hog.h"
#include "game/play/minigame/MinigameManager.h"
#include "game/play/music/MusicPlayer.h"
#include "game/play/saves/SavedGame.h"
#include "game/play/story/CutscenePlayer.h"
#include "game/play/story/TutorManager.h"
#include "game/play/views/MinisceneView.h"
#include "game/play/views/ViewManager.h"
#include "game/play/window/DebugKeys.h"
#include "game/play/window/GameWindow.h"
#include "scene/Scene.h"
#include "scene/quest/QuestData.h"
#include "scene/scripts/ScriptManager.h"
#include "tests/support/EngineEnvironment.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace game::test {

// One list for the recorders, so the order of calls between different parts can be compared, not
// just the order within one part.
struct Trace {
    std::vector<std::string> calls;
    void Add(const std::string& call) { calls.push_back(call); }
    void Clear() { calls.clear(); }
    // Matches the whole text: "views.open" does not find an entry "views.open a".
    bool Has(const std::string& call) const
    {
        for (const std::string& c : calls)
            if (c == call) return true;
        return false;
    }
};

// A null scene gives "none", so trace texts and comparisons need no null check of their own.
inline std::string NameOf(const ka::CScene* scene) { return scene ? scene->GetName().CStr() : "none"; }

// Unlike most recorders here, this one passes many calls on to its base class after recording
// them. Those it does not pass on, such as CloseCloseups and StopSceneMusic, leave only a trace
// entry.
class RecViews final : public CViewManager {
public:
    explicit RecViews(Trace& t) : m_T(t) {}

    // Close-ups and a running switch as the real manager holds them: scenes
    // it opened itself and lets go of (closes) when it gets another level.
    std::vector<ka::CScene*> closeups;
    // Non-null means that a switch is running; HasViewSwitcher answers from this pointer alone.
    ka::CScene* switchTarget = nullptr;
    // When set, it replaces the real top view in GetTopView; null falls back to the base class.
    ka::CSceneView* top = nullptr;
    // The answer of OnClick while forwardClicks is false; with forwardClicks set, the base class
    // handles the click and this value is ignored.
    bool clickTaken = false;
    bool forwardClicks = false;
    // Whether the window still held the level when the views let go of it.
    std::vector<bool> levelAliveAtRelease;

    void SetLevel(ka::CQuestLevel* level, CGameWindow* window) override
    {
        if (!level) {
            m_T.Add("views.release");
            // The base call comes last in this method, so GetLevel() here still returns the level
            // being released. The entry is true if the window holds that same level at this
            // moment, and false if no window was passed.
            levelAliveAtRelease.push_back(window && window->GetLevel() == GetLevel());
            // Closes what OpenCloseup and StartSwitch opened, before the base class changes the
            // level. The lists are then emptied, so a second release does not close the same
            // scenes again.
            for (ka::CScene* s : closeups) s->Close();
            if (switchTarget) switchTarget->Close();
            closeups.clear();
            switchTarget = nullptr;
        } else {
            m_T.Add("views.set_level");
        }
        // Runs for a null level as well, so the real manager underneath follows each change.
        CViewManager::SetLevel(level, window);
    }
    void OpenScene(ka::CScene* scene) override
    {
        m_T.Add("views.open " + NameOf(scene));
        CViewManager::OpenScene(scene);
    }
    // Records only whether one scene or all of them were meant. The closeups list stays as it is,
    // so the scenes in it remain open until the level is released.
    void CloseCloseups(ka::CScene* scene) override { m_T.Add(scene ? "views.close_one" : "views.close_all"); }
    void StopSceneMusic() override { m_T.Add("views.stop_music"); }
    bool OnClick(const vx::misc::IntVector& p, const vx::misc::CHashedString& held) override
    {
        // The held object's name is part of the entry, so a test can tell which item the window
        // passed along with the click.
        m_T.Add(std::string("views.click ") + held.CStr());
        return forwardClicks ? CViewManager::OnClick(p, held) : clickTaken;
    }
    bool OnHover(const vx::misc::IntVector& p, const vx::misc::CHashedString& held) override
    {
        m_T.Add("views.hover");
        return CViewManager::OnHover(p, held);
    }
    void Update() override
    {
        m_T.Add("views.update");
        CViewManager::Update();
    }
    // Recorded before the base class draws, so the entry marks the place of the views among the
    // draw calls of the other parts.
    void Draw(vx::graphics::CRenderer& r) override
    {
        m_T.Add("views.draw");
        CViewManager::Draw(r);
    }
    void OnShow() override { m_T.Add("views.show"); }
    ka::CSceneView* GetTopView() override { return top ? top : CViewManager::GetTopView(); }
    bool HasViewSwitcher() const override { return switchTarget != nullptr; }

    // Opens a close-up or starts a switch to a main scene, as the real
    // manager would.
    void OpenCloseup(ka::CScene* scene)
    {
        // Opened here directly and not through OpenScene, so arranging a close-up leaves no
        // "views.open" entry in the trace.
        scene->Open();
        closeups.push_back(scene);
    }
    void StartSwitch(ka::CScene* scene)
    {
        scene->Open();
        // From here on HasViewSwitcher answers true, until a release closes the scene and clears
        // the pointer.
        switchTarget = scene;
    }

private:
    Trace& m_T;
};

// Stands in for the cutscene player without running it: the state comes from the flags, and no
// call reaches the base class. The two state queries leave no entry, so the window can ask them
// freely without disturbing the expected order.
class RecCutscenes final : public CCutscenePlayer {
public:
    explicit RecCutscenes(Trace& t) : m_T(t) {}
    bool zooming = false, playing = false, takeClicks = false;
    bool IsZooming() const override { return zooming; }
    bool IsPlaying() const override { return playing; }
    bool OnClick(const vx::misc::IntVector&) override
    {
        m_T.Add("cutscenes.click");
        return takeClicks;
    }
    bool OnMouseMove(const vx::misc::IntVector&) override
    {
        m_T.Add("cutscenes.move");
        // A mouse move is answered with true whatever the flags say; only the answer to clicks can
        // be set.
        return true;
    }
    void Update() override { m_T.Add("cutscenes.update"); }
    void Draw(vx::graphics::CRenderer&) override { m_T.Add("cutscenes.draw"); }
    void BeginZoom(vx::graphics::CRenderer&) override { m_T.Add("cutscenes.begin_zoom"); }
    void FadePlayArea(vx::graphics::CRenderer&) override { m_T.Add("cutscenes.fade_play_area"); }

private:
    Trace& m_T;
};

class RecHog final : public CHog {
public:
    explicit RecHog(Trace& t) : m_T(t) {}
    void ShowRewardPanel() override { m_T.Add("hog.reward_panel"); }

private:
    Trace& m_T;
};

// Answers for the minigames without creating any. Only a pointer press can be reported as taken,
// through takeDown; releases and moves are recorded and answered with false.
class RecMinigames final : public CMinigameManager {
public:
    explicit RecMinigames(Trace& t) : m_T(t) {}
    bool takeDown = false;
    // Not owned: a test that sets this or hog must keep the object alive for as long as the window
    // may ask for it.
    ka::CMinigameBase* single = nullptr;
    CHog* hog = nullptr;
    void DeleteAll() override { m_T.Add("minigames.delete_all"); }
    void Update() override { m_T.Add("minigames.update"); }
    bool OnPointerDown(const vx::misc::IntVector&) override
    {
        m_T.Add("minigames.down");
        return takeDown;
    }
    bool OnPointerUp(const vx::misc::IntVector&) override
    {
        m_T.Add("minigames.up");
        return false;
    }
    bool OnPointerMove(const vx::misc::IntVector&) override
    {
        m_T.Add("minigames.move");
        return false;
    }
    void OnClickHit() override { m_T.Add("minigames.hit"); }
    void OnMissedClick(const vx::misc::IntVector&) override { m_T.Add("minigames.missed"); }
    void OnViewChanged() override { m_T.Add("minigames.view_changed"); }
    void DrawHogs(vx::graphics::CRenderer&) override { m_T.Add("minigames.draw_hogs"); }
    void DrawFinishEffectOnMainView(vx::graphics::CRenderer&) override { m_T.Add("minigames.finish_effect"); }
    ka::CMinigameBase* GetSingleActive() const override { return single; }
    CHog* GetActiveHog() const override { return hog; }

private:
    Trace& m_T;
};

// Decides tutor steps from a table instead of a script. The running flag and the table are
// independent: CheckStep looks up its answer even while running is false.
class RecTutor final : public CTutorManager {
public:
    explicit RecTutor(Trace& t) : m_T(t) {}
    bool running = false;
    std::string expected;
    // Step text ("object|hand") -> accepted; a step not in the table is refused.
    std::map<std::string, bool> answers;
    void Update() override { m_T.Add("tutor.update"); }
    void Draw(vx::graphics::CRenderer&) override { m_T.Add("tutor.draw"); }
    bool IsRunning() const override { return running; }
    bool CheckStep(const char* object, const char* hand) override
    {
        // Both texts must be non-null. Object "spot" with hand "key" gives the step "spot|key",
        // which is the table key and also the end of the trace entry "tutor.step spot|key".
        const std::string step = std::string(object) + "|" + hand;
        m_T.Add("tutor.step " + step);
        const auto it = answers.find(step);
        // Looked up with find rather than operator[], so a refused step is not added to the table.
        return it != answers.end() && it->second;
    }
    ka::KeyString GetCurrentObject() const override { return ka::KeyString(expected.c_str()); }

private:
    Trace& m_T;
};

// The held object is whatever the test sets. PutBack records its flag but does not clear held, so
// the hand still reports the object afterwards; a test that needs an empty hand must reset the
// field itself.
class RecHand final : public CHand {
public:
    explicit RecHand(Trace& t) : m_T(t) {}
    ka::CSceneObject* held = nullptr;
    void PutBack(bool noSingleMinigame) override
    {
        // "free" stands for a true flag, "minigame" for a false one.
        m_T.Add(std::string("hand.put_back ") + (noSingleMinigame ? "free" : "minigame"));
    }
    ka::CSceneObject* GetHeldObject() const override { return held; }

private:
    Trace& m_T;
};

// Besides its own calls it supplies the small parts reached through the HUD (hand, bubble, diary,
// hint button), which write to the same trace. Hit queries ignore the position and return their
// flag, so a test picks the thing under the pointer by setting a flag, not by finding coordinates.
class RecHud final : public CHud {
public:
    // Members are initialised in the order of their declaration, and hand is declared before m_T.
    // It therefore takes the parameter t; reading m_T at that point would use a reference that is
    // not yet bound.
    explicit RecHud(Trace& t) : hand(t), m_T(t), m_Bubble(t), m_Diary(t), m_Hint(t) {}
    bool takeDown = false, bookHit = false, closeNotesHit = false, hintHit = false;
    int mode = kSceneMode;
    std::string item;
    vx::misc::FloatVector backButton{100.0f, 980.0f};
    RecHand hand;

    void Init(CViewManager&) override { m_T.Add("hud.init"); }
    void Update() override { m_T.Add("hud.update"); }
    void Draw(vx::graphics::CRenderer&) override { m_T.Add("hud.draw"); }
    bool OnPointerDown(const vx::misc::IntVector&) override
    {
        m_T.Add("hud.down");
        return takeDown;
    }
    bool OnPointerMove(const vx::misc::IntVector&) override
    {
        m_T.Add("hud.move");
        return false;
    }
    bool OnPointerUp(const vx::misc::IntVector&) override
    {
        m_T.Add("hud.up");
        return false;
    }
    bool OnMenuButtonDown(const vx::misc::IntVector&) override
    {
        m_T.Add("hud.menu_button");
        return false;
    }
    void OnShow() override { m_T.Add("hud.show"); }
    int GetMode() const override { return mode; }
    bool IsBookHit(const vx::misc::IntVector&) const override { return bookHit; }
    bool IsCloseNotesHit(const vx::misc::IntVector&) const override { return closeNotesHit; }
    bool IsHintButtonHit(const vx::misc::IntVector&) const override { return hintHit; }
    ka::KeyString GetInventoryItemNameAt(const vx::misc::IntVector&) const override
    {
        // Returns the item name set by the test for any position.
        return ka::KeyString(item.c_str());
    }
    vx::misc::FloatVector GetBackButtonPosition() const override { return backButton; }
    CHand& GetHand() override { return hand; }
    CBubbleHelp& GetBubble() override { return m_Bubble; }
    CDiary& GetDiary() override { return m_Diary; }
    CHintButton& GetHintButton() override { return m_Hint; }

private:
    // The nested parts record only the calls overridden here; whatever else they are asked is
    // handled by their base classes.
    struct Bubble final : CBubbleHelp {
        explicit Bubble(Trace& t) : T(t) {}
        void OnSceneClick() override { T.Add("bubble.click"); }
        void Hide() override { T.Add("bubble.hide"); }
        Trace& T;
    };
    struct Diary final : CDiary {
        explicit Diary(Trace& t) : T(t) {}
        void Close() override { T.Add("diary.close"); }
        Trace& T;
    };
    struct Hint final : CHintButton {
        // The base class needs a button kind, so this part cannot be built from the trace alone as
        // its neighbours are.
        explicit Hint(Trace& t) : CHintButton(kHint), T(t) {}
        void FinishRecharge() override { T.Add("hint.finish_recharge"); }
        Trace& T;
    };
    Trace& m_T;
    Bubble m_Bubble;
    Diary m_Diary;
    Hint m_Hint;
};

// Records that a cursor choice was asked for, but not for which view, and makes no choice itself.
class RecCursors final : public GameCursorController {
public:
    explicit RecCursors(Trace& t) : m_T(t) {}
    void ChooseForView(ka::CSceneView*) override { m_T.Add("cursors.choose"); }

private:
    Trace& m_T;
};

// Keeps saving and loading away from real data: Build reports success without touching the writer,
// Write only counts, and Load returns the prepared answer. With the default None, a test has to
// set answer before the load it wants to steer.
class RecSavedGame final : public CSavedGame {
public:
    explicit RecSavedGame(Trace& t) : m_T(t) {}
    LoadResult answer = LoadResult::None;
    int writes = 0;
    bool Build(const Game&, ka::CSaveWriter&) override
    {
        m_T.Add("save.build");
        return true;
    }
    void Write(const ka::CSaveWriter&, vx::gui::CBaseWindow*) override
    {
        // Counted apart from the trace, so the number survives Trace::Clear, including the one at
        // the end of StartGame.
        ++writes;
        m_T.Add("save.write");
    }
    LoadResult Load(const Game&) override
    {
        m_T.Add("save.load");
        return answer;
    }

private:
    Trace& m_T;
};

// The window with its level seam open to the tests.
class TestWindow final : public CGameWindow {
public:
    using CGameWindow::CGameWindow;
    using CGameWindow::SetLevel;
};

// One request to open the main menu, with the two flags the window passed; the defaulted
// comparison lets a test compare a whole request at once.
struct MenuRequest {
    bool fadeIn;
    bool credits;
    bool operator==(const MenuRequest&) const = default;
};

// Three levels of one start scene each ("one" at "a", "two" at "b", "three"
// at "c"), every start scene with the area "spot" (100..300 both ways).
inline std::string ThreeLevels()
{
    std::string structure, contents;
    // Each row holds the level id, the scene id and the guid. The guid ties the scene in the
    // structure to its content: scene "a" has guid "1", its content is listed under "1", and its
    // area gets the guid "s1".
    const char* levels[][3] = {{"one", "a", "1"}, {"two", "b", "2"}, {"three", "c", "3"}};
    for (const auto& l : levels) {
        structure += std::string("<level id=\"") + l[0] + "\"><scene id=\"" + l[1] + "\" guid=\"" + l[2] +
                     "\" flags=\"1\" size=\"1920 1080\" work_area=\"0 0 1920 1080\"/></level>";
        // The area's outline comes from its four points, as its offset and size are zero.
        contents += std::string("<scene_content guid=\"") + l[2] + "\"><objects><area id=\"spot\" guid=\"s" + l[2] +
                    "\" offset=\"0 0\" size=\"0 0\"><point offset=\"100 100\"/><point offset=\"300 100\"/>"
                    "<point offset=\"300 300\"/><point offset=\"100 300\"/></area></objects></scene_content>";
    }
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<quest><Structure>" + structure + "</Structure>" + contents +
           "</quest>\n";
}

// Public members: the tables of cases arrange the parts through them.
class GameWindowTest : public ::testing::Test {
public:
    void SetUp() override
    {
        // The null backend before anything opens the device.
        env.StartAudio("");
        // The debug switch, the cursor and the menu maker live outside the window, so they are set
        // before each test and put back in TearDown; otherwise one test could influence the next.
        DebugKeysEnabled = false;
        SetGameCursor(kCursorDefault);
        // The maker notes the request and returns a plain window, so asking for the menu builds no
        // real one. It captures this fixture and must not outlive it.
        SetMainMenuMaker([this](bool fadeIn, bool credits) {
            menus.push_back({fadeIn, credits});
            return vx::gui::WindowPtr(new vx::gui::CBaseWindow("menu"));
        });
    }
    void TearDown() override
    {
        // The fixture lets go of the window first, while the menu maker and the music player are
        // still there for anything its destruction may call.
        window.reset();
        // Drops the function that points to this fixture, which is about to be destroyed.
        SetMainMenuMaker({});
        DebugKeysEnabled = false;
        SetGameCursor(kCursorDefault);
        CMusicPlayer::Destroy();
    }

    // The file must be written before the quest data loads, and the scripts are loaded after the
    // quest. Call this before MakeWindow and Init, as StartGame does.
    void LoadQuest(const std::string& xml)
    {
        env.WriteFile("properties/quest.xml", xml);
        ka::CQuestData::Instance().Load();
        ka::CScriptManager::Instance().Load();
    }
    void MakeWindow()
    {
        CGameWindow::Parts parts;
        // The raw pointer is stored in the same expression that gives ownership to the part list,
        // so the test can reach the recorder after the list has been moved into the window. The
        // lines below follow the same pattern.
        parts.Views = std::unique_ptr<RecViews>(views = new RecViews(trace));
        parts.Cutscenes = std::unique_ptr<RecCutscenes>(cutscenes = new RecCutscenes(trace));
        parts.Minigames = std::unique_ptr<RecMinigames>(minigames = new RecMinigames(trace));
        parts.Tutor = std::unique_ptr<RecTutor>(tutor = new RecTutor(trace));
        parts.Hud = std::unique_ptr<RecHud>(hud = new RecHud(trace));
        parts.Cursors = std::unique_ptr<RecCursors>(cursors = new RecCursors(trace));
        parts.SavedGame = std::unique_ptr<RecSavedGame>(saved = new RecSavedGame(trace));
        // Calling this again replaces the window, and the raw pointers then refer to the new
        // recorders. The trace is shared and keeps its earlier entries.
        window = new TestWindow(std::move(parts));
    }
    // A window playing the first level of the quest, the trace cleared.
    void StartGame(const std::string& quest = ThreeLevels())
    {
        LoadQuest(quest);
        MakeWindow();
        // A failed assertion leaves only this helper, not the test that called it; the trace is
        // then not cleared.
        ASSERT_TRUE(window->Init(nullptr));
        // Removes what Init recorded, so a test sees only the calls it causes itself.
        trace.Clear();
    }
    // Time moves on first, so the update already sees the new time. Each call is a single update
    // however large ms is: Frame(400) is one long frame, not 25 short ones.
    void Frame(int ms = 16)
    {
        env.Step(ms);
        window->Update();
    }
    void Draw()
    {
        // Starts a new frame in the environment before the window draws into its renderer.
        env.BeginFrame();
        window->Draw(env.Renderer());
    }
    // The boxes of the game ("Error"); a machine without sound adds its own
    // warning, and the test levels carry no hint marker clip.
    std::vector<vx::platform::RecordedMessageBox> ErrorBoxes() const
    {
        std::vector<vx::platform::RecordedMessageBox> out;
        // Both the caption and the text are checked: a box with another caption is dropped, and of
        // the "Error" boxes only the one about the missing marker clip is ignored.
        for (const auto& box : env.MessageBoxes())
            if (box.caption == "Error" && box.text != "Can't load clip 'clip_hint_bum'.") out.push_back(box);
        return out;
    }
    // Gives "none" while the window has no level, but the window itself must exist.
    std::string LevelName() const { return window->GetLevel() ? window->GetLevel()->GetName().CStr() : "none"; }
    // Asks the real view manager under the recorder, so it tells which scene is really in the main
    // view, not what the trace says was requested.
    std::string MainScene() { return NameOf(views->GetMainView()->GetScene()); }

    vx::test::EngineEnvironment env;
    // Declared before the window, so it is destroyed after it; the recorders hold references to it
    // for as long as they live.
    Trace trace;
    std::vector<MenuRequest> menus;
    RecViews* views = nullptr;
    RecCutscenes* cutscenes = nullptr;
    RecMinigames* minigames = nullptr;
    RecTutor* tutor = nullptr;
    RecHud* hud = nullptr;
    RecCursors* cursors = nullptr;
    RecSavedGame* saved = nullptr;
    boost::intrusive_ptr<TestWindow> window;
};

} // namespace game::test
