// The game window over generated quests, with recorders in place of the
// parts it owns: starting and resuming, the level sequence, the orders of
// Update and Draw, the autosave, click routing with the tutorial gate, the
// other input, the developer keys, the edge arrows, and the level's lifetime
// on every way back to the main menu.
#include "core/log/Log.h"
#include "core/text/Utf.h"
#include "game/play/dialogs/GenericDialog.h"
#include "game/play/dialogs/WindowFader.h"
#include "game/play/hud/Hand.h"
#include "game/play/hud/Inventory.h"
#include "game/play/profiles/ProfileManager.h"
#include "platform/Platform.h"
#include "scene/scripts/CommandRegistry.h"
#include "scene/scripts/LevelScripts.h"
#include "scene/scripts/MinigameBase.h"
#include "sound/AudioManager.h"
#include "tests/game/play/window/window_fixture.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

namespace game::test {
namespace {

namespace fs = std::filesystem;
using vx::misc::IntVector;

// The first point lies inside the area "spot" of scene "a", the second over no object. The tests
// tell the two apart by the object named in the tutorial step.
constexpr IntVector kOnSpot{200, 200};
constexpr IntVector kOffSpot{1000, 900};

// One level of start scene "a" whose area "spot" starts a six-second chain
// when clicked, then levels "two" and "three".
std::string BusyQuest()
{
    // The scripts go into the first scene content of the quest, between its objects and its
    // closing tag. The search finds the first such pair only, so the contents of later scenes stay
    // as they were.
    std::string xml = ThreeLevels();
    const std::string close = "</objects></scene_content>";
    const std::size_t at = xml.find(close);
    xml.insert(at + std::string("</objects>").size(),
               "<scripts><action_block guid=\"x1\" id=\"pull\" object=\"spot\"><correct_commands><sequence>"
               "<sleep duration=\"6000\"/></sequence></correct_commands></action_block></scripts>");
    return xml;
}

// The structure lists levels and their scenes, while the contents hold the objects and scripts. A
// content belongs to the scene with the same guid, as "1" does in the tests that pass both.
std::string Quest(const std::string& structure, const std::string& contents = "")
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<quest><Structure>" + structure + "</Structure>" + contents +
           "</quest>\n";
}

// The flags used here are 1 for a level's start scene, 2 for a close-up and 0 for a further main
// scene. A level whose scenes all have 0 therefore has nowhere to start, which the failure tests
// rely on.
std::string Scene(const char* id, const char* guid, int flags)
{
    return std::string("<scene id=\"") + id + "\" guid=\"" + guid + "\" flags=\"" + std::to_string(flags) +
           "\" size=\"1920 1080\" work_area=\"0 0 1920 1080\"/>";
}

// ---- Starting ----

TEST_F(GameWindowTest, InitResumesOrStartsTheFirstLevelOrSaysWhyNot)
{
    using LoadResult = CSavedGame::LoadResult;
    struct Case {
        const char* why;
        std::string quest;
        LoadResult answer;
        bool started;
        std::string level; // the level the window plays afterwards
        std::string scene; // and its main scene
        bool cannotStart;  // "Cannot start the game."
        bool dialog;       // the unusable saved game's dialog over the parent
    };
    // A refused start does not imply an empty window: the level without a start scene was built
    // and stays, so its name is still "one" while no main scene shows. With a resumed game the
    // recorder loads nothing itself, hence "none" despite success.
    const Case cases[] = {
        {"a saved game resumes: the window starts no level itself", ThreeLevels(), LoadResult::Loaded, true, "none",
         "none", false, false},
        {"no saved game: level record 0 at its start scene", ThreeLevels(), LoadResult::None, true, "one", "a", false,
         false},
        {"no levels", Quest(""), LoadResult::None, false, "none", "none", true, false},
        {"the first level has no start scene", Quest("<level id=\"one\">" + Scene("a", "1", 0) + "</level>"),
         LoadResult::None, false, "one", "none", true, false},
        {"an unusable saved game: the dialog, no game", ThreeLevels(), LoadResult::Unusable, false, "none", "none",
         false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The environment lasts through the whole table, so boxes of an earlier row would be
        // counted again.
        env.ClearMessageBoxes();
        LoadQuest(c.quest);
        MakeWindow();
        // The recorder's answer has to be set between making the window and calling Init, which
        // asks the saved game first.
        saved->answer = c.answer;
        const boost::intrusive_ptr<vx::gui::CBaseWindow> menu(new vx::gui::CBaseWindow("menu"));
        EXPECT_EQ(window->Init(menu.get()), c.started);
        EXPECT_EQ(LevelName(), c.level);
        EXPECT_EQ(MainScene(), c.scene);
        EXPECT_EQ(CMusicPlayer::Instance() != nullptr, c.started) << "the music player lives with the game";
        const auto boxes = ErrorBoxes();
        EXPECT_EQ(boxes.size(), c.cannotStart ? 1u : 0u);
        if (c.cannotStart && !boxes.empty()) {
            EXPECT_EQ(boxes[0].caption, "Error");
            EXPECT_EQ(boxes[0].text, "Cannot start the game.");
        }
        // The cast gives null both for no modal window and for one of another type, so a single
        // comparison covers the rows with and without a dialog.
        const auto* fader = dynamic_cast<CWindowFader*>(menu->GetModalWindow().get());
        ASSERT_EQ(fader != nullptr, c.dialog);
        if (fader) {
            const auto* dialog = dynamic_cast<CGenericDialog*>(fader->GetDialog().get());
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->GetMode(), 0);
            EXPECT_EQ(dialog->GetMessageId(), 395);
            EXPECT_EQ(dialog->GetTitleId(), 394);
            EXPECT_EQ(fader->GetModalWindow(), nullptr) << "the fader shows the dialog on its first update";
        }
        // The window goes before the music player. The rows that refuse to start expect no player
        // at all, so one left over from a started row would spoil their check.
        window.reset();
        CMusicPlayer::Destroy();
    }
}

// ---- The level sequence ----

TEST_F(GameWindowTest, CompletingALevelStartsTheNextInTheSameFramesUpdate)
{
    StartGame();
    // The request only marks the level as complete; the change itself happens in the update that
    // follows. That is why the tests can look at a pending completion in between.
    window->RequestLevelComplete();
    Frame();
    EXPECT_EQ(LevelName(), "two");
    EXPECT_EQ(MainScene(), "b");
    EXPECT_FALSE(window->IsLevelCompletePending());
    EXPECT_TRUE(trace.Has("views.update")) << "the frame went on with the new level";
    EXPECT_TRUE(menus.empty());
}

TEST_F(GameWindowTest, CompletingTheLastLevelEndsTheGame)
{
    vx::test::TempDir folder;
    CProfileManager::Create(folder.Wide("saves"));
    CProfileManager& store = *CProfileManager::Instance();
    store.SelectProfile(store.CreateProfile(u"finisher"));
    const std::string save = folder.Utf8("saves/" + store.GetCurrentProfile()->GetUid() + ".save");
    // The file is written by hand at the path made from the profile's uid, so that its deletion
    // can be seen even though the saved-game recorder writes no file. The temporary stream closes
    // at the end of the statement, before the game starts.
    std::ofstream(save) << "saved";

    StartGame();
    // Jumping straight to the last record leaves no next level, so the completion has to end the
    // game.
    ASSERT_TRUE(window->StartLevel("three"));
    window->RequestLevelComplete();
    Frame();
    EXPECT_FALSE(fs::exists(save)) << "the saved game is deleted";
    EXPECT_TRUE(window->IsGameFinished());
    EXPECT_FALSE(window->IsSaveImageReady());
    EXPECT_EQ(menus, (std::vector<MenuRequest>{{true, true}})) << "the menu fades in and opens the credits";
    EXPECT_EQ(window->GetLevel(), nullptr);
    EXPECT_TRUE(window->GetFlags() & vx::gui::CBaseWidget::kRemoved);
    EXPECT_EQ(saved->writes, 0) << "nothing writes the deleted save again";
    EXPECT_TRUE(window->SaveState()) << "a finished game wants no image";
}

TEST_F(GameWindowTest, ANextLevelThatFailsSaysSoAndReturnsToTheMenu)
{
    // Level "two" has a scene but no start scene, so it can be found and still cannot be started.
    // Unlike a failed Init, which keeps the level it built, this way ends with no level at all.
    StartGame(Quest("<level id=\"one\">" + Scene("a", "1", 1) + "</level><level id=\"two\">" + Scene("b", "2", 0) +
                    "</level>"));
    window->RequestLevelComplete();
    Frame();
    const auto boxes = ErrorBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Error");
    EXPECT_EQ(boxes[0].text, "Error while initializing the next level.");
    EXPECT_EQ(menus, (std::vector<MenuRequest>{{true, false}}));
    EXPECT_EQ(window->GetLevel(), nullptr);
}

TEST_F(GameWindowTest, ALevelMissingFromTheRecordsReturnsToTheMenuInsteadOfRefusingEveryClick)
{
    StartGame();
    // A level built outside the quest's records: its name is none of theirs.
    window->SetLevel(std::make_unique<ka::CQuestLevel>(window.get()));
    window->RequestLevelComplete();
    Frame();
    EXPECT_EQ(env.CountLog("is not among the levels: back to the main menu"), 1);
    EXPECT_EQ(menus, (std::vector<MenuRequest>{{true, false}}));
    EXPECT_EQ(window->GetLevel(), nullptr);
    // A further frame must not ask for a second menu.
    Frame();
    EXPECT_EQ(menus.size(), 1u);
}

TEST_F(GameWindowTest, TheSoundGroupIsSilentWhileALevelIsBuilt)
{
    // A volume that is neither silent nor full shows both halves of the rule: it has to drop to 0
    // during the build and come back to exactly 70 afterwards.
    vx::sound::CAudioManager::Instance().SetGroupVolume(CGameWindow::kSoundGroup, 70.0f);
    // The log's clock is read for every line: the level's build logs the
    // clip it cannot find, while the group should be silent.
    LoadQuest(Quest("<level id=\"one\">" + Scene("a", "1", 1) + "</level>",
                    "<scene_content guid=\"1\"><objects><clip id=\"c\" guid=\"c1\" clip_id=\"no_such_clip\" "
                    "offset=\"0 0\" size=\"10 10\"/></objects></scene_content>"));
    MakeWindow();
    std::vector<int> volumes;
    // The log asks for the time with each line, which makes this function a probe that runs in the
    // middle of the build. It notes the group's volume and gives a constant time, as the time
    // itself does not matter here.
    vx::core::CLog::Instance().SetTickSource([&] {
        volumes.push_back(
            static_cast<int>(vx::sound::CAudioManager::Instance().GetGroupVolume(CGameWindow::kSoundGroup)));
        return 0u;
    });
    const std::unique_ptr<ka::CQuestLevel> level = window->CreateLevel("one");
    // The probe holds references to locals of this test. It is taken out before the first
    // assertion that could leave the test early, so the log never calls it after they are gone.
    vx::core::CLog::Instance().SetTickSource({});
    ASSERT_NE(level, nullptr);
    EXPECT_NE(std::find(volumes.begin(), volumes.end(), 0), volumes.end()) << "silent during the build";
    EXPECT_EQ(vx::sound::CAudioManager::Instance().GetGroupVolume(CGameWindow::kSoundGroup), 70.0f);
}

// ---- The frame ----

// A child window of the game window that says when it is updated and drawn.
class RecWindow final : public vx::gui::CBaseWindow {
public:
    // Only a reference to the trace is kept, so the trace has to outlive the window.
    explicit RecWindow(Trace& t) : CBaseWindow("child"), m_T(t) {}
    void Update() override { m_T.Add("child.update"); }
    void Draw(vx::graphics::CRenderer&) override { m_T.Add("child.draw"); }

private:
    Trace& m_T;
};

TEST_F(GameWindowTest, UpdateRunsItsPartsInOrder)
{
    StartGame();
    // Shown as a modal child, the recorder marks where the base window's own part of the frame
    // runs: after the game's parts.
    window->ShowModal(vx::gui::WindowPtr(new RecWindow(trace)));
    trace.Clear();
    Frame();
    EXPECT_EQ(trace.calls, (std::vector<std::string>{"views.update", "tutor.update", "hud.update", "minigames.update",
                                                     "cutscenes.update", "child.update"}));
    // One frame has passed since the start, so the arrows' clock has gone up by 16 ms and the
    // autosave's countdown has gone down by the same amount.
    EXPECT_EQ(window->GetEdgeArrowClock(), 16);
    EXPECT_EQ(window->GetAutosaveCountdown(), CGameWindow::kAutosaveMs - 16);
}

TEST_F(GameWindowTest, DrawRunsItsPartsInOrderAndTheTutorialOnlyWithoutASwitch)
{
    struct Case {
        const char* why;
        bool zoom;
        bool switching;
        std::vector<std::string> draws;
    };
    // The lists are compared whole, so an extra call fails as much as a missing one. A zoom adds
    // one call before the views and one straight after them, while a switch only takes the
    // tutorial out.
    const Case cases[] = {
        {"plain",
         false,
         false,
         {"views.draw", "minigames.finish_effect", "hud.draw", "tutor.draw", "minigames.draw_hogs", "cutscenes.draw",
          "child.draw"}},
        {"a cut-scene zooms the play area",
         true,
         false,
         {"cutscenes.begin_zoom", "views.draw", "cutscenes.fade_play_area", "minigames.finish_effect", "hud.draw",
          "tutor.draw", "minigames.draw_hogs", "cutscenes.draw", "child.draw"}},
        {"a view switch runs: no tutorial",
         false,
         true,
         {"views.draw", "minigames.finish_effect", "hud.draw", "minigames.draw_hogs", "cutscenes.draw", "child.draw"}},
    };
    StartGame();
    window->ShowModal(vx::gui::WindowPtr(new RecWindow(trace)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        cutscenes->zooming = c.zoom;
        // Naming a target scene is enough for the recorder to count as switching; no real switch
        // runs. The target is cleared after the loop because it points into the level, which goes
        // with the window.
        views->switchTarget = c.switching ? window->GetLevel()->FindScene("a") : nullptr;
        trace.Clear();
        Draw();
        EXPECT_EQ(trace.calls, c.draws);
    }
    views->switchTarget = nullptr;
}

TEST_F(GameWindowTest, TheScreenFadeIsDrawnOverEverything)
{
    StartGame();
    window->BeginReturnToMainMenu();
    // At 100 ms the fade has begun but is not over: the quad has some alpha, and no menu has been
    // asked for yet.
    Frame(100);
    Draw();
    const std::vector<vx::graphics::RenderVertex> v = env.Vertices();
    ASSERT_GE(v.size(), 6u);
    // The last quad: black over the whole design frame.
    float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
    // The extent is gathered over all six vertices, so the order of the corners does not matter.
    // The bounds leave a unit at the right and bottom, because a shift of the whole quad by a
    // fraction of a pixel is no fault here.
    for (std::size_t i = v.size() - 6; i < v.size(); ++i) {
        EXPECT_EQ(v[i].Diffuse & 0x00FFFFFFu, 0u);
        EXPECT_GT(v[i].Diffuse >> 24, 0u);
        left = std::min(left, v[i].X);
        right = std::max(right, v[i].X);
        top = std::min(top, v[i].Y);
        bottom = std::max(bottom, v[i].Y);
    }
    EXPECT_LE(left, 0.0f);
    EXPECT_GE(right, 1919.0f);
    EXPECT_LE(top, 0.0f);
    EXPECT_GE(bottom, 1079.0f);
    EXPECT_TRUE(menus.empty());
}

// ---- Autosave ----

TEST_F(GameWindowTest, AutosaveWritesEveryFifteenSecondsOfIdlePlay)
{
    StartGame();
    // This prepares the state to be saved but writes nothing, as the count of writes is still 0
    // after 937 frames.
    ASSERT_TRUE(window->SaveState());
    // 937 frames of 16 ms leave 8 ms; the 938th runs out.
    for (int i = 0; i < 937; ++i) Frame();
    EXPECT_EQ(saved->writes, 0);
    Frame();
    EXPECT_EQ(saved->writes, 1);
    // The countdown starts again from the full time. The 938th frame stands at 15008 ms, and the 8
    // ms beyond the limit are not carried over.
    EXPECT_EQ(window->GetAutosaveCountdown(), CGameWindow::kAutosaveMs);
    Frame();
    EXPECT_EQ(saved->writes, 1);
}

TEST_F(GameWindowTest, AutosaveWaitsForTheFirstIdleFrameAndTheCursorShowsBusy)
{
    StartGame(BusyQuest());
    ASSERT_TRUE(window->SaveState());
    // The recorder now hands clicks on to the real scene, so that the click below starts the chain
    // of the quest.
    views->forwardClicks = true;
    while (env.Clock() < 14000) Frame();
    // Clicked at about 14 s, the six-second chain lasts until about 20 s. The autosave falls due
    // at 15 s, in the middle of it, and has to wait some five seconds.
    window->RouteClick(kOnSpot);
    Frame();
    ASSERT_TRUE(window->IsLevelBusy());
    EXPECT_EQ(GetGameCursor(), kCursorBusy);
    window->ShowModal(vx::gui::WindowPtr(new vx::gui::CBaseWindow("dialog")));
    Frame();
    EXPECT_EQ(GetGameCursor(), kCursorDefault) << "a modal window keeps the default cursor";
    window->CloseModal();
    // The count is checked before each frame, so the write is allowed only in the frame that ends
    // the chain. The limit of 30 s keeps a chain that never ends from hanging the test.
    while (window->IsLevelBusy() && env.Clock() < 30000) {
        EXPECT_EQ(saved->writes, 0) << "at " << env.Clock();
        Frame();
    }
    // The frame that found the level idle wrote at once.
    EXPECT_GT(env.Clock(), 19900);
    // One write, although the countdown ran out long before: the overdue time does not add up to
    // several saves, and the next period is a full one again.
    EXPECT_EQ(saved->writes, 1);
    EXPECT_EQ(window->GetAutosaveCountdown(), CGameWindow::kAutosaveMs);
    EXPECT_TRUE(trace.Has("cursors.choose")) << "the hover cursor is chosen again after the chain";
}

// ---- Click routing ----

struct ClickCase {
    // One row of the routing table. The arranging function is a plain pointer, so the lambdas in
    // the table capture nothing and reach the recorders through the fixture they are given.
    const char* why;
    // Sets the parts up before the click.
    void (*arrange)(GameWindowTest&);
    // True means that the click was swallowed on the way. False covers both a click that was
    // routed and one that was refused outright, so only the list of calls tells these two apart.
    bool result;
    std::vector<std::string> calls;
};

class RouteClickTest : public GameWindowTest {
public:
    // Sets up a running tutorial that waits for one step. The answers are keyed by the step and
    // the hand's object with a bar between them, such as "hint|" for an empty hand; a step without
    // an entry counts as refused. It is static so that the lambdas of the table can call it
    // without capturing the test.
    static void Tutorial(GameWindowTest& t, const char* expected, std::map<std::string, bool> answers)
    {
        t.tutor->running = true;
        t.tutor->expected = expected;
        t.tutor->answers = std::move(answers);
    }
};

// What a click that reaches the scene and misses records.
const std::vector<std::string> kMissed = {"hud.down", "minigames.down", "views.click ", "bubble.click",
                                          "minigames.missed"};

// Joins two lists of calls. The first is taken by value, so the shared list of a missed click
// stays unchanged, and calls can be nested to join three.
std::vector<std::string> Then(std::vector<std::string> first, const std::vector<std::string>& rest)
{
    first.insert(first.end(), rest.begin(), rest.end());
    return first;
}

TEST_F(RouteClickTest, RefusesSwallowsOrRoutesAsTheTutorialGateSays)
{
    // Rebuilt after an accepted step: the level asks, then the window once more.
    const std::vector<std::string> saves = {"save.build", "save.build"};
    // An accepted step does not use up the click: it goes on to the HUD, the minigames and the
    // scene, and the save image is rebuilt afterwards. A refused step ends the list right after
    // the tutorial's answer. The step's name comes from what was hit, but the close_notes hit
    // counts only while that step is expected; otherwise the click is named by its target.
    const ClickCase cases[] = {
        {"routed to the scene", [](GameWindowTest&) {}, false, Then({"cutscenes.click"}, kMissed)},
        {"taken by the scene: the hover cursor again",
         [](GameWindowTest& t) { t.views->clickTaken = true; },
         false,
         {"cutscenes.click", "hud.down", "minigames.down", "views.click ", "bubble.click", "minigames.hit",
          "views.hover", "cursors.choose"}},
        {"refused while the screen fade runs", [](GameWindowTest& t) { t.window->BeginReturnToMainMenu(); }, false, {}},
        {"refused while a completion is pending",
         [](GameWindowTest& t) { t.window->RequestLevelComplete(); },
         false,
         {}},
        {"swallowed by the cut-scene player",
         [](GameWindowTest& t) { t.cutscenes->takeClicks = true; },
         true,
         {"cutscenes.click"}},
        {"the book is the step open_notes",
         [](GameWindowTest& t) {
             Tutorial(t, "open_notes", {{"open_notes|", true}});
             t.hud->bookHit = true;
         },
         false, Then(Then({"cutscenes.click", "bubble.click", "tutor.step open_notes|"}, kMissed), saves)},
        {"close_notes in the diary: the step, and the diary closes",
         [](GameWindowTest& t) {
             // Both the hit and the diary mode are needed for the diary to close. The next row
             // leaves the mode out and gets the same accepted step, yet the click is swallowed and
             // neither the scene nor the save is reached.
             Tutorial(t, "close_notes", {{"close_notes|", true}});
             t.hud->closeNotesHit = true;
             t.hud->mode = CHud::kDiaryMode;
         },
         false,
         Then(Then({"cutscenes.click", "bubble.click", "tutor.step close_notes|", "diary.close"}, kMissed), saves)},
        {"close_notes outside the diary: swallowed although accepted",
         [](GameWindowTest& t) {
             Tutorial(t, "close_notes", {{"close_notes|", true}});
             t.hud->closeNotesHit = true;
         },
         true,
         {"cutscenes.click", "bubble.click", "tutor.step close_notes|"}},
        {"close_notes hit while another step is expected: the target",
         [](GameWindowTest& t) {
             Tutorial(t, "spot", {{"|", true}});
             t.hud->closeNotesHit = true;
         },
         false, Then(Then({"cutscenes.click", "bubble.click", "tutor.step |"}, kMissed), saves)},
        {"the hint button is the step hint",
         [](GameWindowTest& t) {
             Tutorial(t, "hint", {{"hint|", true}});
             t.hud->hintHit = true;
         },
         false, Then(Then({"cutscenes.click", "bubble.click", "tutor.step hint|"}, kMissed), saves)},
        {"a panel item is panel_ and its name",
         [](GameWindowTest& t) {
             Tutorial(t, "panel_key", {{"panel_key|", true}});
             t.hud->item = "key";
         },
         false, Then(Then({"cutscenes.click", "bubble.click", "tutor.step panel_key|"}, kMissed), saves)},
        {"a refused step swallows the click",
         [](GameWindowTest& t) {
             Tutorial(t, "hint", {{"hint|", false}});
             t.hud->hintHit = true;
         },
         true,
         {"cutscenes.click", "bubble.click", "tutor.step hint|"}},
    };
    for (const ClickCase& c : cases) {
        SCOPED_TRACE(c.why);
        // Each row needs a new game, since a screen fade or a pending completion from the row
        // before would refuse the next click.
        StartGame();
        c.arrange(*this);
        // The point lies over no object, so a click named by its target gives the empty step "|".
        EXPECT_EQ(window->RouteClick(kOffSpot), c.result);
        EXPECT_EQ(trace.calls, c.calls);
        window.reset();
        CMusicPlayer::Destroy();
    }
}

// A close-up whose frame and close button the test places.
class TestCloseup final : public CMinisceneView {
public:
    bool closeClick = false;
    // The point is ignored: the test alone decides whether a click counts as one on the close
    // button.
    bool IsCloseClick(int, int) const override { return closeClick; }
};

TEST_F(RouteClickTest, TheGateNamesTheCloseUpsCloseAndTheTargetWithTheHandsObject)
{
    struct Case {
        const char* why;
        const char* expected;
        bool closeup;
        bool closeClick;
        IntVector point;
        bool held;
        std::string step;
    };
    // The name close_view needs three things together: the tutorial expects it, a close-up is on
    // top, and the click counts as closing it. The second and third rows each take one away and
    // fall back to the target, which is empty off the spot and "spot" on it.
    const Case cases[] = {
        {"outside a close-up or on its close button", "close_view", true, true, kOffSpot, false, "close_view|"},
        {"inside the close-up: its target", "close_view", true, false, kOffSpot, false, "|"},
        {"close_view without a close-up: the target", "close_view", false, true, kOnSpot, false, "spot|"},
        {"the object under the point", "spot", false, false, kOnSpot, false, "spot|"},
        {"the object with the hand's object", "spot", false, false, kOnSpot, true, "spot|spot"},
        {"nothing under the point, the hand's object", "spot", false, false, kOffSpot, true, "|spot"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        StartGame();
        TestCloseup closeup;
        closeup.closeClick = c.closeClick;
        // The recorder gets a plain pointer to a local close-up, so it is reset before the
        // close-up goes out of scope.
        if (c.closeup) views->top = &closeup;
        // With no answers given, each step is refused and the click goes no further. The step is
        // still traced, which is what this test compares.
        Tutorial(*this, c.expected, {});
        // The object "spot" serves as the held one too. On the spot the step therefore reads
        // "spot|spot", with the target before the bar and the hand's object after it.
        if (c.held) hud->hand.held = window->GetLevel()->FindScene("a")->FindObject("spot");
        EXPECT_TRUE(window->RouteClick(c.point)) << "no answer given: refused, swallowed";
        EXPECT_TRUE(trace.Has("tutor.step " + c.step));
        views->top = nullptr;
        window.reset();
        CMusicPlayer::Destroy();
    }
}

TEST_F(RouteClickTest, WhileTheLevelIsBusyClicksNeverReachMinigamesOrTheScene)
{
    StartGame(BusyQuest());
    views->forwardClicks = true;
    Frame();
    window->RouteClick(kOnSpot);
    ASSERT_TRUE(window->IsLevelBusy());
    // The step is accepted on purpose: the click then passes the tutorial, and only the running
    // chain can hold it back from the minigames and the scene.
    Tutorial(*this, "hint", {{"hint|", true}});
    hud->hintHit = true;
    // The click that started the chain was traced as well, so the list is emptied before the one
    // that counts.
    trace.Clear();
    window->RouteClick(kOnSpot);
    EXPECT_EQ(trace.calls,
              (std::vector<std::string>{"cutscenes.click", "bubble.click", "tutor.step hint|", "hud.down"}))
        << "no minigame, no scene, and no save image while the chain runs";
}

// ---- Other input ----

// A puzzle: of a minigame block, or only standing for an active one.
class TestPuzzle final : public ka::CMinigameBase {
public:
    void Init() override {}
    ka::CSceneObject* GetHintObject(const char*) override { return nullptr; }
    void Solve() override {}
};

TEST_F(GameWindowTest, ARightPressPutsTheHandsObjectBackAndNeverReachesTheScene)
{
    StartGame();
    // The press is sent in both phases but traced once: only one phase acts, and neither reports
    // the press as taken.
    EXPECT_FALSE(window->OnMouseDown(kOnSpot, 1, 0, false));
    EXPECT_FALSE(window->OnMouseDown(kOnSpot, 1, 0, true));
    EXPECT_EQ(trace.calls, (std::vector<std::string>{"hand.put_back free"}));
    trace.Clear();
    TestPuzzle single;
    // An active single puzzle changes what the hand is told, from "free" to "minigame". The
    // pointer is to a local, so it is taken back straight after the press.
    minigames->single = &single;
    window->OnMouseDown(kOnSpot, 1, 0, false);
    minigames->single = nullptr;
    EXPECT_EQ(trace.calls, (std::vector<std::string>{"hand.put_back minigame"}));
}

TEST_F(GameWindowTest, PressesAndDoubleClicksAreRoutedInTheFirstPhaseOnly)
{
    struct Case {
        const char* why;
        bool (*send)(CGameWindow&, bool phase);
        bool phase;
        bool routed;
    };
    // The phase is the last argument, false for the first and true for the second. Acting in both
    // would route one press twice.
    const Case cases[] = {
        {"left press", [](CGameWindow& w, bool p) { return w.OnMouseDown(kOffSpot, 0, 0, p); }, false, true},
        {"left press, second phase", [](CGameWindow& w, bool p) { return w.OnMouseDown(kOffSpot, 0, 0, p); }, true,
         false},
        {"middle press", [](CGameWindow& w, bool p) { return w.OnMouseDown(kOffSpot, 2, 0, p); }, false, false},
        {"double click", [](CGameWindow& w, bool p) { return w.OnMouseDoubleClick(kOffSpot, 0, p); }, false, true},
        {"double click, second phase", [](CGameWindow& w, bool p) { return w.OnMouseDoubleClick(kOffSpot, 0, p); },
         true, false},
    };
    // One game serves all rows, because a click over no object that is traced and missed leaves
    // nothing behind for the next row.
    StartGame();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        trace.Clear();
        c.send(*window, c.phase);
        EXPECT_EQ(trace.Has("views.click "), c.routed);
    }
}

TEST_F(GameWindowTest, MovesDuringAFadeOrAPendingCompletionReachOnlyTheCutscenePlayer)
{
    struct Case {
        const char* why;
        bool fade, pending, video;
        std::vector<std::string> calls;
    };
    // The video is looked at before the fade: with both set, the cut-scene player still gets the
    // move. In the idle row it gets none, and the hover comes before the choice of cursor, which
    // depends on it.
    const Case cases[] = {
        {"idle", false, false, false, {"minigames.move", "views.hover", "cursors.choose", "hud.move"}},
        {"the screen fade runs", true, false, false, {}},
        {"a completion is pending", false, true, false, {}},
        {"a video plays, even during the fade", true, false, true, {"cutscenes.move"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        StartGame();
        if (c.fade) window->BeginReturnToMainMenu();
        if (c.pending) window->RequestLevelComplete();
        cutscenes->playing = c.video;
        window->OnMouseMove(kOnSpot, 0, false);
        EXPECT_EQ(trace.calls, c.calls);
        window.reset();
        CMusicPlayer::Destroy();
    }
}

// ---- Keys ----

TEST_F(GameWindowTest, F1TogglesTheDeveloperOverlay)
{
    // This quest is used because its scene "a" has scripts, and the overlay looked at below
    // belongs to them.
    StartGame(BusyQuest());
    Frame();
    // A reference is kept, so the checks after each key press see the state of the same overlay
    // that the window switches.
    const auto& overlay =
        static_cast<ka::CSceneScripts*>(window->GetLevel()->FindScene("a")->GetScripts())->GetOverlay();
    EXPECT_TRUE(window->OnKeyDown(CGameWindow::kKeyDeveloperOverlay, 0, 0, false));
    EXPECT_TRUE(window->IsDeveloperOverlayShown());
    EXPECT_TRUE(overlay.IsVisible());
    EXPECT_TRUE(window->OnKeyDown(CGameWindow::kKeyDeveloperOverlay, 0, 0, false));
    EXPECT_FALSE(window->IsDeveloperOverlayShown());
    EXPECT_FALSE(overlay.IsVisible());
    EXPECT_FALSE(window->OnKeyDown(CGameWindow::kKeyDeveloperOverlay + 1, 0, 0, false)) << "F2 is not the game's";
}

TEST_F(GameWindowTest, F11FinishesWhatIsActiveOnlyWithTheDebugKeys)
{
    // Static, because the maker given to the registry captures nothing and still has to hand the
    // created puzzle to the test.
    static TestPuzzle* created = nullptr;
    ka::CMinigameRegistry::Instance().Register(
        "puzzle", [](const vx::misc::CHashedString&) -> ka::CMinigameBase* { return created = new TestPuzzle; });
    std::string quest = ThreeLevels();
    // The block goes between the objects and the end of the first scene content, the place where
    // scripts are read from.
    quest.insert(quest.find("</objects></scene_content>") + std::string("</objects>").size(),
                 "<scripts><minigame_block guid=\"m1\" id=\"dial\" minigame=\"puzzle\"/></scripts>");
    StartGame(quest);
    // After the window's parts are made: the puzzle stays the test's.
    ka::CMinigameRegistry::Instance().SetCreatedCallback(
        [](const vx::misc::CHashedString&, ka::CMinigameBase*, void*) {}, nullptr);
    // The puzzle does not exist before this frame, in which the scripts start and create it.
    Frame();
    ASSERT_NE(created, nullptr);
    // With the empty callback in place no part of the window takes the puzzle over, so the test
    // owns it and deletes it at its end, after the window is gone.
    const std::unique_ptr<TestPuzzle> puzzle(created);
    created = nullptr;
    RecHog hog(trace);
    trace.Clear();

    EXPECT_FALSE(window->OnKeyDown(CGameWindow::kKeyDeveloperFinish, 0, 0, false)) << "off: not taken";
    EXPECT_TRUE(trace.calls.empty());
    DebugKeysEnabled = true;
    // A hidden-object scene and a single puzzle are both active here, and one press finishes only
    // the first: its reward panel opens while the level stays idle. The presses after it remove
    // one at a time, which shows the order: hidden objects, puzzle, then the hint's recharge.
    minigames->hog = &hog;
    minigames->single = puzzle.get();
    EXPECT_TRUE(window->OnKeyDown(CGameWindow::kKeyDeveloperFinish, 0, 0, false));
    EXPECT_EQ(trace.calls, (std::vector<std::string>{"hog.reward_panel"}));
    EXPECT_FALSE(window->IsLevelBusy());

    minigames->hog = nullptr;
    trace.Clear();
    EXPECT_TRUE(window->OnKeyDown(CGameWindow::kKeyDeveloperFinish, 0, 0, false));
    EXPECT_TRUE(trace.calls.empty());
    // The key only starts the completion. The level counts as busy from this moment, before
    // another frame has run.
    EXPECT_TRUE(window->IsLevelBusy()) << "the block completes in the scripts' next update";

    minigames->single = nullptr;
    EXPECT_TRUE(window->OnKeyDown(CGameWindow::kKeyDeveloperFinish, 0, 0, false));
    EXPECT_EQ(trace.calls, (std::vector<std::string>{"hint.finish_recharge"}));
    // The level's block points at the puzzle: the level goes first.
    window.reset();
    // The registry outlives the test, so the callback is taken out again for the tests that
    // follow.
    ka::CMinigameRegistry::Instance().SetCreatedCallback(nullptr, nullptr);
}

// ---- Edge arrows ----

// The scene "hall" with the exits "back_area" (200, 200), "left" (300, 300),
// "right" (400, 400), "top" (500, 500), "bottom" (600, 600), "hog" and
// "other" (800, 800), each a square of 20 around its point leading to
// "room"; `extra` more exits after them.
std::string ArrowQuest(int extra)
{
    // The order counts: exits are taken in the order of the quest, so the back exit and the named
    // ones come first, and the limit of ten cuts off extras from the end.
    std::vector<std::string> exits = {"back_area",   "door_left", "door_right", "door_top",
                                      "door_bottom", "door_hog",  "door_other"};
    for (int i = 0; i < extra; ++i) exits.push_back("extra" + std::to_string(i));
    std::string objects, scripts;
    for (std::size_t i = 0; i < exits.size(); ++i) {
        // The index gives the point: "back_area" is 0 and lies at 200, "door_hog" is 5 and lies at
        // 700, "door_other" is 6 and lies at 800.
        const int c = 200 + 100 * static_cast<int>(i);
        const auto p = [](int x, int y) {
            return "<point offset=\"" + std::to_string(x) + " " + std::to_string(y) + "\"/>";
        };
        // The areas have no size of their own; their shape is the square of four points given in
        // order around the centre. An arrow at the centre therefore shows that the position comes
        // from the points.
        objects += "<area id=\"" + exits[i] + "\" guid=\"o" + std::to_string(i) + "\" offset=\"0 0\" size=\"0 0\">" +
                   p(c - 10, c - 10) + p(c + 10, c - 10) + p(c + 10, c + 10) + p(c - 10, c + 10) + "</area>";
        scripts += "<scene_block guid=\"b" + std::to_string(i) + "\" id=\"go" + std::to_string(i) + "\" object=\"" +
                   exits[i] + "\" scene=\"room\"/>";
    }
    return Quest("<level id=\"one\">" + Scene("hall", "1", 1) + Scene("room", "2", 0) + "</level>",
                 "<scene_content guid=\"1\"><objects>" + objects + "</objects><scripts>" + scripts +
                     "</scripts></scene_content>");
}

// The attribute back names a scene, while the others name the objects of exits. All exits of the
// quest lead to "room", yet only "back_area" is treated as the back exit.
constexpr const char* kArrowsXml =
    "<?xml version=\"1.0\"?>\n<arrows><scene id=\"hall\" back=\"room\" left=\"door_left\" right=\"door_right\" "
    "top=\"door_top\" bottom=\"door_bottom\" hog=\"door_hog\"/></arrows>\n";

// Each arrow becomes its kind and whole coordinates, such as "9@300,300". The set makes the order
// of building irrelevant; equal arrows would merge in it, so the test of the limit counts the
// window's own list instead.
std::set<std::string> Arrows(const CGameWindow& window)
{
    std::set<std::string> out;
    for (const EdgeArrow& a : window.GetEdgeArrows())
        out.insert(std::to_string(a.Kind) + "@" + std::to_string(static_cast<int>(a.Position.X)) + "," +
                   std::to_string(static_cast<int>(a.Position.Y)));
    return out;
}

TEST_F(GameWindowTest, EdgeArrowsFollowTheExitsAndTheirNeighbours)
{
    env.WriteFile(CGameWindow::kArrowsFile, kArrowsXml);
    StartGame(ArrowQuest(0));
    Frame();
    EXPECT_EQ(window->GetBackScene(), "room");
    // The kinds follow the neighbours declared for the scene: 9 left, 10 right, 8 top and 7
    // bottom. Nothing stands at 700,700, where the exit declared as hog lies.
    const std::set<std::string> down = {"9@300,300", "10@400,400", "8@500,500", "7@600,600", "8@800,800"};
    window->BuildEdgeArrows(CGameWindow::kArrowBottom);
    EXPECT_EQ(Arrows(*window), down) << "the down cursor skips the back exit; hog gets none; the unlisted one 8";
    window->BuildEdgeArrows(CGameWindow::kArrowTop);
    std::set<std::string> up = down;
    up.insert("7@68,948");
    EXPECT_EQ(Arrows(*window), up) << "the back exit at the back button minus (32, 32)";

    // The exit under the cursor gets none.
    window->GetLevel()->FindScene("hall")->UpdateCursorTarget({800, 800}, ka::KeyString());
    // The list is a snapshot and has to be built again before a new exit under the cursor is taken
    // into account.
    window->BuildEdgeArrows(CGameWindow::kArrowTop);
    up.erase("8@800,800");
    EXPECT_EQ(Arrows(*window), up);
}

TEST_F(GameWindowTest, AtMostTenExitsGetArrows)
{
    env.WriteFile(CGameWindow::kArrowsFile, kArrowsXml);
    // Five extras after the seven named exits make twelve, two more than are looked at.
    StartGame(ArrowQuest(5));
    Frame();
    window->BuildEdgeArrows(CGameWindow::kArrowTop);
    // Ten of the twelve exits count: the seven named ones (six arrows) and
    // three extras.
    EXPECT_EQ(window->GetEdgeArrows().size(), 9u);
}

TEST_F(GameWindowTest, WithoutArrowsXmlEveryExitGetsTheTopArrowAndThereIsNoBackScene)
{
    // Two ways to have no usable declaration: first no file at all, then a file cut off in the
    // middle of a tag. The empty name has to come first, since the second round leaves its file
    // behind.
    for (const char* file : {"", "<arrows><scene id=\"hall\""}) {
        SCOPED_TRACE(file);
        if (*file) env.WriteFile(CGameWindow::kArrowsFile, file);
        // The log keeps the lines of the first round, so the second compares with the count taken
        // before its start.
        const int before = env.CountLog("properties/arrows.xml is missing or malformed");
        StartGame(ArrowQuest(0));
        Frame();
        EXPECT_EQ(env.CountLog("properties/arrows.xml is missing or malformed"), before + 1);
        EXPECT_EQ(window->GetBackScene(), "");
        window->BuildEdgeArrows(CGameWindow::kArrowBottom);
        // Without the declaration nothing marks "door_hog" as special, so 700,700 now has an arrow
        // too. The back exit at 200,200 is still missing, because the arrows are built for the
        // down cursor.
        EXPECT_EQ(Arrows(*window), (std::set<std::string>{"8@300,300", "8@400,400", "8@500,500", "8@600,600",
                                                          "8@700,700", "8@800,800"}));
        window.reset();
        CMusicPlayer::Destroy();
    }
}

TEST_F(GameWindowTest, EdgeArrowsAreDrawnForTheExitCursorsWithCustomCursorsOn)
{
    // The pictures are loaded under the names the window looks for, before it is made; without
    // them there would be no quads to count.
    for (const char* name : {"top", "bottom", "left", "right"})
        env.WriteSolidPng(std::string("ui/") + name + ".png", 16, 16, 0xFFFFFFFFu);
    ASSERT_TRUE(env.LoadTextures("<surfaces><surface path=\"ui/top.png\"/><surface path=\"ui/bottom.png\"/>"
                                 "<surface path=\"ui/left.png\"/><surface path=\"ui/right.png\"/></surfaces>"
                                 "<group id=\"ui\"><image id=\"gui_top\" path=\"ui/top.png\"/>"
                                 "<image id=\"gui_bottom\" path=\"ui/bottom.png\"/>"
                                 "<image id=\"gui_left\" path=\"ui/left.png\"/>"
                                 "<image id=\"gui_right\" path=\"ui/right.png\"/></group>"));
    env.WriteFile(CGameWindow::kArrowsFile, kArrowsXml);
    vx::test::TempDir folder;
    CProfileManager::Create(folder.Wide("saves"));
    CProfileManager& store = *CProfileManager::Instance();
    // The setting for custom cursors belongs to the current profile, so one has to be selected
    // before the rows can change it.
    store.SelectProfile(store.CreateProfile(u"arrows"));
    StartGame(ArrowQuest(0));
    Frame();
    struct Case {
        const char* why;
        int cursor;
        bool custom;
        std::uint32_t quads;
    };
    // The quads match the lists of the earlier test: five arrows for the down cursor, and the back
    // arrow as the sixth for the up cursor. The fourth row repeats the up cursor with only the
    // setting changed.
    const Case cases[] = {
        {"the default cursor", kCursorDefault, true, 0}, {"the up cursor: the back arrow too", kCursorExitUp, true, 6},
        {"the down cursor", kCursorExitDown, true, 5},   {"custom cursors off", kCursorExitUp, false, 0},
        {"the busy cursor", kCursorBusy, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        store.SetCustomCursors(c.custom);
        // Each row enters its cursor from the default one, whatever the row before has left, so
        // that a change of cursor is seen each time.
        SetGameCursor(kCursorDefault);
        SetGameCursor(c.cursor);
        env.BeginFrame();
        // Only the arrows are drawn into this frame, so the count of quads is the count of arrows.
        window->DrawEdgeArrows(env.Renderer());
        EXPECT_EQ(env.QuadCount(), c.quads);
    }
}

TEST_F(GameWindowTest, MissingPicturesAndDeclarationAreLoggedOnceAndPlayGoesOn)
{
    StartGame();
    EXPECT_EQ(env.CountLog("no edge-arrow picture gui_top, gui_bottom, gui_left, gui_right"), 1);
    EXPECT_EQ(env.CountLog("no window \"main_game_window\""), 1);
    // The up cursor asks for arrows although their pictures are missing, so this frame goes
    // through the drawing with nothing to draw.
    SetGameCursor(kCursorExitUp);
    Frame();
    Draw();
    EXPECT_EQ(LevelName(), "one");
}

// ---- The level's lifetime ----

TEST_F(GameWindowTest, ALevelChangeLetsTheViewsGoBeforeTheOldLevelIsDeleted)
{
    StartGame(Quest("<level id=\"one\">" + Scene("a", "1", 1) + Scene("a_close", "2", 2) + Scene("a2", "3", 0) +
                    "</level><level id=\"two\">" + Scene("b", "4", 1) + "</level>"));
    ka::CQuestLevel* first = window->GetLevel();
    // Now the views hold two scenes of the old level besides the main one: an open close-up and
    // the target of a switch. Both would point at deleted scenes if the views let go too late.
    views->OpenCloseup(first->FindScene("a_close"));
    views->StartSwitch(first->FindScene("a2"));
    window->RequestLevelComplete();
    Frame();
    ASSERT_EQ(LevelName(), "two");
    // The recorder notes at each release whether the level still lives, so one false entry
    // anywhere in the list is a failure, not just a wrong last one.
    EXPECT_EQ(std::count(views->levelAliveAtRelease.begin(), views->levelAliveAtRelease.end(), false), 0)
        << "the level still lived whenever the views let go";
    const auto release = std::find(trace.calls.begin(), trace.calls.end(), "views.release");
    const auto deleted = std::find(trace.calls.begin(), trace.calls.end(), "minigames.delete_all");
    // If the minigames were never deleted, the search would give the end of the list and this
    // comparison would fail as well.
    EXPECT_LT(deleted, release) << "the minigames go first";
    EXPECT_TRUE(views->closeups.empty());
}

TEST_F(GameWindowTest, ALevelChangeEmptiesTheInventoryAndTheHandOfTheOldLevelsObjects)
{
    StartGame();
    ka::CSceneObject* spot = window->GetLevel()->FindScene("a")->FindObject("spot");
    ASSERT_NE(spot, nullptr);
    CInventory& inventory = window->GetHud().GetInventory();
    // The same object is put into a cell, into the hand and on its way back. These are three
    // separate pointers into the old level, and each has to be cleared before the level goes.
    inventory.AddItem(spot, false);
    window->GetHud().GetHand().TakeFromInventory(spot);
    window->GetHud().GetHand().SetReturningObject(spot);
    ASSERT_EQ(inventory.GetCount(), 1);
    window->RequestLevelComplete();
    Frame();
    ASSERT_EQ(LevelName(), "two");
    EXPECT_EQ(inventory.GetCount(), 0);
    EXPECT_EQ(inventory.GetCell(0).Object, nullptr);
    EXPECT_EQ(window->GetHud().GetHand().GetHeldObject(), nullptr);
    EXPECT_EQ(window->GetHud().GetHand().GetReturningObject(), nullptr);
    // The HUD's block names nothing of the deleted level.
    ka::CSaveWriter writer;
    // The block's own size and a little room to spare, so that a failure points at what the HUD
    // saves and not at a full buffer.
    writer.Allocate(CHud::kSaveSize + 16);
    window->GetHud().Save(writer);
    EXPECT_FALSE(writer.Failed());
}

TEST_F(GameWindowTest, EveryWayBackToTheMenuDeletesTheLevelOnceAndDrawsBlackAfter)
{
    struct Case {
        const char* why;
        void (*begin)(CGameWindow&);
        MenuRequest menu;
    };
    // In the last row the end of the game is asked for while the fade to the menu already runs. It
    // still has to give a single menu, with the credits.
    const Case cases[] = {
        {"the screen fade's end", [](CGameWindow& w) { w.BeginReturnToMainMenu(); }, {true, false}},
        {"the end of the game", [](CGameWindow& w) { w.RequestEndOfGame(); }, {true, true}},
        {"the end of the game during the menu's fade",
         [](CGameWindow& w) {
             w.BeginReturnToMainMenu();
             w.RequestEndOfGame();
         },
         {true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The list belongs to the fixture and not to the window, so the requests of the row before
        // are still in it.
        menus.clear();
        StartGame();
        c.begin(*window);
        // The ways back take different times: the loop runs until the level is gone, at most 40
        // frames or 640 ms, and the assertion after it catches a way that never gets there.
        for (int i = 0; i < 40 && window->GetLevel(); ++i) Frame();
        ASSERT_EQ(window->GetLevel(), nullptr);
        EXPECT_TRUE(views->levelAliveAtRelease.back());
        // The frame of the way back itself, and the frames after it (the
        // clocks and the fade run on): nothing of the level, only black.
        for (int frame = 0; frame < 40; ++frame) {
            SCOPED_TRACE(frame);
            trace.Clear();
            // The first round draws without a further update, which shows the state just as the
            // way back left it. The later ones update first, so clocks that run on without a level
            // are covered too.
            if (frame > 0) Frame();
            Draw();
            EXPECT_EQ(trace.calls, std::vector<std::string>{}) << "neither the views, the minigames nor the HUD";
            const std::vector<vx::graphics::RenderVertex> v = env.Vertices();
            // Six vertices are exactly one quad, opaque black, so nothing lies under it either. It
            // must not clear again while the frames go on.
            ASSERT_EQ(v.size(), 6u);
            EXPECT_EQ(v[0].Diffuse, 0xFF000000u);
        }
        // Checked after the 39 further updates, so a menu asked for again in a later frame would
        // show up here.
        EXPECT_EQ(menus, (std::vector<MenuRequest>{c.menu})) << "one menu, with the first way's credits";
        // Here the window itself has ended the music player, so unlike in the other tables the row
        // does not destroy it.
        EXPECT_FALSE(CMusicPlayer::Instance());
        window.reset();
    }
}

} // namespace
} // namespace game::test
