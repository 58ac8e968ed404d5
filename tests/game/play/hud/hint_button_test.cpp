// The hint and skip buttons: the search order of a hint from the top view
// down, with its markers and whether the recharge starts; close-ups with
// nothing to do closed at once; the recharge times by difficulty, the skip's
// restart and its disabled cases; the wipe line and the drawing; the saved
// state and a damaged one.
#include "game/play/hud/HintButton.h"
#include "game/play/hud/HudPanel.h"
#include "game/play/hud/Inventory.h"
#include "game/play/views/MinisceneView.h"
#include "tests/game/play/hud/hud_fixture.h"
#include "tests/game/play/play_fixture.h"
#include "tests/support/ClipTime.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

using namespace game;
using game::hudtest::HudTest;
using game::minitest::Calls;
using game::minitest::Image;
using game::minitest::MiniScenes;

namespace {

// An action block on the object; `item`: the held item it wants.
std::string Action(const std::string& guid, const std::string& object, const std::string& item = "",
                   const std::string& commands = "")
{
    // The guid is used for both the guid and the id attribute. With "b", "lock" and "hall/key" the
    // block sits on the object lock and has active_object="hall/key"; without an item or commands,
    // that attribute or the correct_commands element is left empty.
    return "<action_block guid=\"" + guid + "\" id=\"" + guid + "\" object=\"" + object + "\" active_object=\"" + item +
           "\"><correct_commands>" + commands + "</correct_commands></action_block>";
}

// Works on the two buttons that the HUD itself owns, so a press goes through the same views,
// inventory and level as in play. The tests that need a difficulty call UseDifficulty before
// Start. Those that loop over difficulties also shut the profile manager down at the end of each
// round, since the next round creates it again.
class HintTest : public HudTest {
protected:
    CHintButton& Hint() { return Hud().GetHintButton(); }
    CHintButton& Skip() { return Hud().GetSkipButton(); }
    // A marker without an object comes back as the string "none", so a null pointer can be
    // compared with the tables' names and shows readably in a failure.
    std::string Marked(int marker)
    {
        const ka::CSceneObject* object = Hint().GetMarkedObject(marker);
        return object ? object->GetName().CStr() : "none";
    }
    // The store lives in the test's own folder, and its profile is created and selected before the
    // difficulty is set. Tests that never call this expect the times of difficulty 1, such as 30 s
    // for the hint.
    void UseDifficulty(int difficulty)
    {
        CProfileManager::Create(env.Folder().Path().u16string() + u"/saves");
        CProfileManager& store = *CProfileManager::Instance();
        store.SelectProfile(store.CreateProfile(u"tester"));
        store.SetDifficulty(difficulty);
    }
    void TearDown() override
    {
        // The HUD goes down first, while the profile manager still exists. The shutdown after it
        // also runs for tests that never called UseDifficulty and for those whose loop has already
        // shut the manager down.
        HudTest::TearDown();
        CProfileManager::Shutdown();
    }
    // Frames of 16 ms until the button is ready again; the time they took.
    int MsUntilReady(CHintButton& button, int limitMs)
    {
        // The limit keeps a stuck button from hanging the test: with 40000 the loop gives up after
        // 2500 frames and returns 40000, which then fails the caller's comparison. A button that
        // is already ready gives 0.
        int ms = 0;
        while (button.GetState() != CHintButton::kReady && ms < limitMs) {
            Frame(16);
            ms += 16;
        }
        return ms;
    }
};

// ---- Search order ----

TEST_F(HintTest, TheSearchFindsItsTargetInTheirOrder)
{
    const auto area = [](const char* id, float x, float y) { return test::AreaXml(id, x, y, 100, 100); };
    const auto exit = [](const char* guid, const char* object, const char* scene) {
        return test::ExitXml(guid, object, scene);
    };
    // The strings of MiniScenes come in pairs of objects and scripts: first the hall, then the box
    // that ShowBox opens as a close-up, then the room. A null arrange means the press comes
    // straight after Start. The field recharges also tells the expected state: kActivating when
    // true, kReady when false.
    const struct {
        const char* what;
        MiniScenes scenes;
        std::function<void(HintTest&)> arrange;
        bool recharges;
        const char* marker1;
        const char* marker2;
        int closeupsAfter;
    } cases[] = {
        {"an object of this scene",
         {Image("lever", "red", 300, 300, 40, 40), Action("a", "lever")},
         nullptr,
         true,
         "lever",
         "none",
         0},
        {"the object first, then the one that wants it: the second marker without a hidden-object scene",
         {Image("key", "red", 300, 300, 40, 40) + Image("lock", "red", 600, 300, 40, 40),
          Action("a", "key") + Action("b", "lock", "hall/key")},
         nullptr,
         true,
         "key",
         "lock",
         0},
        {"an exit toward the scene where work waits: marked, no recharge",
         {area("door", 1500, 100), exit("x", "door", "room"), "", "", Image("chest", "red", 300, 300, 40, 40),
          Action("a", "chest")},
         nullptr,
         false,
         "door",
         "none",
         0},
        {"a close-up with nothing to do is closed at once and the hall below is searched",
         {Image("lever", "red", 300, 300, 40, 40), Action("a", "lever")},
         [](HintTest& t) { t.ShowBox(); },
         true,
         "lever",
         "none",
         0},
        {"a close-up and a hall with nothing to do: closed, and nothing found",
         {Image("lever", "red", 300, 300, 40, 40), ""},
         [](HintTest& t) { t.ShowBox(); },
         false,
         "none",
         "none",
         0},
        {"a close-up with work of its own stays open",
         {"", "", Image("dial", "red", 300, 300, 40, 40), Action("a", "dial")},
         [](HintTest& t) { t.ShowBox(); },
         true,
         "dial",
         "none",
         1},
        {"input blocked: nothing",
         {Image("lever", "red", 300, 300, 40, 40), Action("a", "lever")},
         [](HintTest& t) { t.views->SetInputBlocked(true); },
         false,
         "none",
         "none",
         0},
        {"the scripts busy: nothing",
         {Image("bell", "red", 300, 300, 40, 40) + Image("lever", "red", 600, 300, 40, 40),
          Action("a", "bell", "", "<sleep duration=\"6000\"/>") + Action("b", "lever")},
         [](HintTest& t) {
             // The click lands on the bell and starts its 6000 ms sleep, so the level is still
             // busy when the hint is pressed. The lever has work that an idle level would offer,
             // so "none" can only come from the busy check.
             t.views->OnClick({300, 300}, ka::KeyString());
             ASSERT_TRUE(t.window->GetLevel()->IsBusy());
         },
         false,
         "none",
         "none",
         0},
        {"the aura: its first object, not the scene's hint",
         {Image("lever", "red", 300, 300, 40, 40) + Image("glow", "red", 500, 300, 40, 40, "aura") +
              Image("shine", "red", 700, 300, 40, 40, "aura"),
          Action("a", "lever")},
         [](HintTest& t) { t.Hud().SetAura(5); },
         true,
         "glow",
         "none",
         0},
        {"the aura without an aura object: nothing",
         {Image("lever", "red", 300, 300, 40, 40), Action("a", "lever")},
         [](HintTest& t) { t.Hud().SetAura(5); },
         false,
         "none",
         "none",
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts its own scenes, and arrange runs after that because it needs the
        // running views and HUD.
        Start(c.scenes);
        if (c.arrange) c.arrange(*this);
        Hint().OnPressed();
        // No frame runs between the press and these checks, so the state, the markers and the
        // closing of a close-up must all be settled inside OnPressed.
        EXPECT_EQ(Hint().GetState(), c.recharges ? CHintButton::kActivating : CHintButton::kReady);
        EXPECT_EQ(Marked(0), c.marker1);
        EXPECT_EQ(Marked(1), c.marker2);
        EXPECT_EQ(views->GetCloseupCount(), c.closeupsAfter);
        // A close-up that fades out would leave a view fader behind; here it has to be gone at
        // once, or the search could not go on to the hall in the same press.
        EXPECT_FALSE(views->HasViewFader(nullptr, true)) << "no animated close";
    }
}

TEST_F(HintTest, AnInventoryItemsTargetMarksTheObjectAndTheItemsCellWithTheLightOff)
{
    MiniScenes s = hudtest::ItemScenes();
    // The lock is added to the hall's objects, but the scripts are replaced, so the lock's block
    // is the only one there and it wants the coin.
    s.hallObjects += Image("lock", "red", 600, 600, 40, 40);
    s.hallScripts = Action("b", "lock", "hall/coin");
    Start(s);
    // The key goes in first only to push the coin to the second cell; a marker put on the first
    // cell regardless of the item would fail below.
    Inventory().AddItem(&Object("hall", "key"), false);
    Inventory().AddItem(&Object("hall", "coin"), false);
    Hint().OnPressed();
    EXPECT_EQ(Hint().GetState(), CHintButton::kActivating);
    EXPECT_EQ(Marked(0), "lock");
    EXPECT_EQ(Marked(1), "none") << "the item's cell is marked instead";
    // Cells count from 0, so the coin, added second, is in cell 1. Its marker is expected 45 to
    // the right of and 45 below the cell's Position.
    const vx::misc::IntVector cell = Inventory().GetCell(1).Position;
    EXPECT_EQ(Hint().GetInventoryMarker().GetPosition(),
              vx::misc::FloatVector(static_cast<float>(cell.X + 45), static_cast<float>(cell.Y + 45)));
    EXPECT_EQ(Hint().GetInventoryMarker().GetColor().A, 255) << "shown";
    // The marker 1 stands where the view shows the object.
    EXPECT_EQ(Hint().GetMarkerClip(0).GetPosition(), vx::misc::FloatVector(600.0f, 600.0f));
}

TEST_F(HintTest, EveryClipItStartsRunsFromItsBeginning)
{
    // The clips are named before Start, so they are there when the scenes and the HUD come up.
    extraClips = {"clip_lamp_panel_idle", "hint_grey", "hint_color"};
    MiniScenes s = hudtest::ItemScenes();
    s.hallObjects += Image("lock", "red", 600, 600, 40, 40);
    s.hallScripts = Action("b", "lock", "hall/coin");
    Start(s);
    Inventory().AddItem(&Object("hall", "coin"), false);
    // One frame passes before the press, so the lamp, grey and colour clips have had a frame while
    // the marker clips have not been started.
    Frame(16);
    Hint().OnPressed();
    ASSERT_EQ(Marked(0), "lock");
    // The table keeps references to the button's clips, not copies, so the times read after the
    // frames below are those of the running clips.
    const struct {
        const char* what;
        const vx::misc::anim::CClip& clip;
    } clips[] = {{"lamp", Hint().GetLampClip()},
                 {"grey", Hint().GetGreyClip()},
                 {"colour", Hint().GetColourClip()},
                 {"marker 1", Hint().GetMarkerClip(0)},
                 {"inventory marker", Hint().GetInventoryMarker()}};
    std::vector<std::int32_t> before;
    // Index 3 is marker 1. No frame has run since the press, so a clip started from its beginning
    // must still read 0; any other value means it went on from an old position.
    for (const auto& c : clips) before.push_back(vx::test::ClipTime(c.clip));
    EXPECT_EQ(before[3], 0) << "the marker starts from its beginning";
    for (int i = 0; i < 3; ++i) Frame(16);
    // After three frames of 16 ms every clip must be past its earlier time. One that is started
    // but never updated would keep its old value and fail here.
    for (std::size_t i = 0; i < std::size(clips); ++i) {
        SCOPED_TRACE(clips[i].what);
        EXPECT_GE(before[i], 0);
        EXPECT_GT(vx::test::ClipTime(clips[i].clip), before[i]) << "frozen";
    }
}

TEST_F(HintTest, TheSecondMarkerRunsFromItsBeginning)
{
    // The key can be used at once and the lock wants the key, so one press sets both markers: the
    // key as marker 0 and the lock as marker 1.
    Start({Image("key", "red", 300, 300, 40, 40) + Image("lock", "red", 600, 300, 40, 40),
           Action("a", "key") + Action("b", "lock", "hall/key")});
    Hint().OnPressed();
    ASSERT_EQ(Marked(1), "lock");
    EXPECT_EQ(vx::test::ClipTime(Hint().GetMarkerClip(1)), 0);
    for (int i = 0; i < 3; ++i) Frame(16);
    EXPECT_GT(vx::test::ClipTime(Hint().GetMarkerClip(1)), 0) << "frozen";
}

TEST_F(HintTest, TheBackAreaShowsThePanelsBackHintWithoutMarkerOrRecharge)
{
    // The fixture's arrows give the hall the back neighbour "room".
    Start({test::AreaXml("back_area", 1800, 950, 100, 100), test::ExitXml("x", "back_area", "room"), "", "",
           Image("chest", "red", 300, 300, 40, 40), Action("a", "chest")});
    // The test depends on this: the hint goes to the panel because the exit leads to the window's
    // back scene. An exit to another scene gets a marker on its own object, as the door does in
    // the search table.
    ASSERT_EQ(window->GetBackScene(), "room");
    EXPECT_EQ(Panel().GetHintMarker().GetColor().A, 0);
    Hint().OnPressed();
    // Alpha is how the panel's marker is shown or hidden: 0 before the press and 255 after it. The
    // button stays ready, as with other exits, since only the way is shown and no work was found
    // in this scene.
    EXPECT_EQ(Panel().GetHintMarker().GetColor().A, 255) << "the back hint";
    EXPECT_EQ(Hint().GetState(), CHintButton::kReady);
    EXPECT_EQ(Marked(0), "none");
}

TEST_F(HintTest, ASearchInACloseupThatClosesLeavesTheTopViewTheHall)
{
    // The box has no objects or scripts here, so the search closes it and goes on in the hall.
    Start({Image("lever", "red", 300, 300, 40, 40), Action("a", "lever")});
    ShowBox();
    ASSERT_EQ(views->GetCloseupCount(), 1);
    Hint().OnPressed();
    // Checked without running a frame: the main view must already be the top view when the marker
    // is placed, because the position is worked out from the view that shows the object.
    EXPECT_EQ(views->GetTopView(), views->GetMainView());
    EXPECT_EQ(Marked(0), "lever");
    // The marker stands where the main view shows the lever.
    EXPECT_EQ(Hint().GetMarkerClip(0).GetPosition(), vx::misc::FloatVector(300.0f, 300.0f));
}

TEST_F(HintTest, AFailedPressLeavesEarlierMarkersUntilTheButtonIsReadyAgain)
{
    // The hall offers nothing but a way to the room, so the door is marked and no recharge starts.
    Start({test::AreaXml("door", 1500, 100, 100, 100), test::ExitXml("x", "door", "room"), "", "",
           Image("chest", "red", 300, 300, 40, 40), Action("a", "chest")});
    Hint().OnPressed();
    ASSERT_EQ(Marked(0), "door");
    // Markers are taken away when a recharge ends. This button never left the ready state, so no
    // such moment comes and the door stays marked through the 5 s.
    Run(5000);
    EXPECT_EQ(Marked(0), "door") << "ready all along, and the marker stays";
    EXPECT_EQ(Hint().GetState(), CHintButton::kReady);
}

TEST_F(HintTest, ASuccessfulHintsMarkersGoWhenTheButtonIsReadyAgainAndItDrawsThemAtOneAndAHalf)
{
    Start({Image("lever", "red", 300, 300, 40, 40), Action("a", "lever")});
    Hint().OnPressed();
    ASSERT_EQ(Marked(0), "lever");

    // The marker clip's one 10 by 10 picture, centred on the lever, and
    // nothing else of the button has pictures here.
    env.BeginFrame();
    // Drawn before any frame has run, so the marker is still at the start of its clip.
    Hint().Draw(env.Renderer());
    const std::vector<vx::graphics::RenderVertex> v = env.Vertices();
    ASSERT_FALSE(v.empty());
    // The bounding box of all the vertices gives the drawn size and centre. The 10 by 10 picture
    // at 1.5 is 15 wide, and the centre is 299.5 rather than 300 because the vertices are shifted
    // by half a pixel, as Direct3D 9 needs to line texels up with pixels.
    float x0 = v[0].X, x1 = x0, y0 = v[0].Y, y1 = y0;
    for (const auto& p : v)
        x0 = std::min(x0, p.X), x1 = std::max(x1, p.X), y0 = std::min(y0, p.Y), y1 = std::max(y1, p.Y);
    EXPECT_FLOAT_EQ(x1 - x0, 15.0f) << "scaled by 1.5";
    EXPECT_FLOAT_EQ(y1 - y0, 15.0f);
    EXPECT_FLOAT_EQ((x0 + x1) / 2.0f, 299.5f) << "about its position";
    EXPECT_FLOAT_EQ((y0 + y1) / 2.0f, 299.5f);

    // The 2600 ms of activation take 163 frames, since 162 give only 2592, and the 30000 ms of
    // recharge take 1875. Together that is 2038 frames, or 32608 ms.
    EXPECT_EQ(MsUntilReady(Hint(), 40000), 32608) << "2.6 s, then 30 s, in frames of 16 ms";
    EXPECT_EQ(Marked(0), "none");
    EXPECT_EQ(Hint().GetInventoryMarker().GetColor().A, 0);
}

// ---- Recharge ----

TEST_F(HintTest, TheHintIsReadyAgainAfterTheActivationAndTheRechargeOfItsDifficulty)
{
    // Difficulty 1 recharges the hint in 30 s and difficulty 2 in 60 s, while the 2600 ms of
    // activation are the same for both.
    for (const auto& [difficulty, rechargeMs] : {std::pair{1, 30000}, std::pair{2, 60000}}) {
        SCOPED_TRACE(difficulty);
        UseDifficulty(difficulty);
        Start({Image("lever", "red", 300, 300, 40, 40), Action("a", "lever")});
        Hint().OnPressed();
        ASSERT_EQ(Hint().GetState(), CHintButton::kActivating);
        EXPECT_EQ(Hint().GetRechargeMs(), rechargeMs);
        // This stops one frame short of the end: 162 frames of 16 ms are 2592, still below 2600,
        // and the next frame reaches 2608 and changes the state.
        Run(2592);
        EXPECT_EQ(Hint().GetState(), CHintButton::kActivating) << "2592 ms";
        Frame(16);
        EXPECT_EQ(Hint().GetState(), CHintButton::kRecharging) << "2608 ms";
        // A second press does nothing while recharging.
        Hint().OnPressed();
        EXPECT_EQ(Hint().GetState(), CHintButton::kRecharging);
        // Both times are whole numbers of 16 ms frames, 1875 and 3750, so the result can be
        // compared exactly. The press while recharging must not have started the count again.
        EXPECT_EQ(MsUntilReady(Hint(), 200000), rechargeMs);
        // The next round creates the profile manager again, so this one has to go first.
        CProfileManager::Shutdown();
    }
}

TEST_F(HintTest, FinishRechargeEndsOnlyARecharge)
{
    Start({Image("lever", "red", 300, 300, 40, 40), Action("a", "lever")});
    // On a ready button the call has nothing to end and must leave the state alone.
    Hint().FinishRecharge();
    EXPECT_EQ(Hint().GetState(), CHintButton::kReady);
    Hint().OnPressed();
    Hint().FinishRecharge();
    Frame();
    EXPECT_EQ(Hint().GetState(), CHintButton::kActivating) << "activating is not a recharge";
    // The activation has to run its full length in spite of the earlier FinishRecharge; only then
    // is there a recharge for the second call to cut short.
    Run(2608);
    ASSERT_EQ(Hint().GetState(), CHintButton::kRecharging);
    Hint().FinishRecharge();
    Frame();
    EXPECT_EQ(Hint().GetState(), CHintButton::kReady);
}

TEST_F(HintTest, TheSkipRechargesFromEveryPushOfMinigameModeAndNotWhileDisabled)
{
    for (const auto& [difficulty, rechargeMs] : {std::pair{1, 60000}, std::pair{2, 120000}}) {
        SCOPED_TRACE(difficulty);
        UseDifficulty(difficulty);
        Start();
        // Entering minigame mode is what starts the skip's recharge, so a puzzle never opens with
        // the skip ready.
        Hud().PushMode(CHud::kMinigameMode);
        ASSERT_EQ(Skip().GetState(), CHintButton::kRecharging);
        Skip().OnPressed(); // reads the difficulty
        // Half the recharge passes before the mode is left and entered again. If the elapsed time
        // were kept, the button would be ready after the other half, 30 s at difficulty 1, instead
        // of the full 60 s measured below.
        Run(rechargeMs / 2);
        Hud().PopMode();
        Hud().PushMode(CHud::kMinigameMode);
        EXPECT_EQ(Skip().GetElapsed(), 0) << "counted again";
        EXPECT_EQ(MsUntilReady(Skip(), 300000), rechargeMs);

        // The button is ready at this point, so Restart is needed to put it back into recharging;
        // otherwise there would be no progress to hold back.
        Skip().SetEnabledForMinigame(false, "box");
        Skip().Restart();
        // Longer than a whole recharge, in steps of 100 ms to save frames: 61000 ms take 610 of
        // them. The elapsed time must still be 0 afterwards.
        Run(rechargeMs + 1000, 100);
        EXPECT_EQ(Skip().GetState(), CHintButton::kRecharging) << "disabled: no progress";
        EXPECT_EQ(Skip().GetElapsed(), 0);
        CProfileManager::Shutdown();
    }
}

TEST_F(HintTest, SomeCloseupsAndPuzzlesThatCannotBeSkippedDisableTheSkip)
{
    Start();
    // The first argument is true, so it is the scene name alone that disables the skip for these
    // four.
    for (const char* scene : {"06_Lock", "17_Apteka_Code", "23_Bardachek", "28_Lift_Panel"}) {
        SCOPED_TRACE(scene);
        Skip().SetEnabledForMinigame(true, scene);
        EXPECT_FALSE(Skip().IsEnabled());
    }
    // An ordinary name enables the skip again after the four above, so each call decides afresh. A
    // null name counts as ordinary too, while false disables the skip whatever the name.
    Skip().SetEnabledForMinigame(true, "box");
    EXPECT_TRUE(Skip().IsEnabled());
    Skip().SetEnabledForMinigame(true, nullptr);
    EXPECT_TRUE(Skip().IsEnabled());
    Skip().SetEnabledForMinigame(false, "box");
    EXPECT_FALSE(Skip().IsEnabled());
}

// Puzzles whose Solve does nothing: a skip would spend the recharge on nothing,
// so under any scene name the HUD shows the hint button for them.
TEST_F(HintTest, APuzzleWhoseSolveDoesNothingCountsAsDisabled)
{
    // The last type, "probe", is the counter-example: it goes through the same steps and has to
    // stay enabled.
    for (const char* type : {"bardachek", "hog_me", "panel", "safe", "probe"}) {
        SCOPED_TRACE(type);
        // The four other names are registered here, each with a factory that makes the same
        // PutBackProbe, so the block in the box can create its puzzle. "probe" needs no
        // registration in this test.
        if (std::string(type) != "probe")
            ka::CMinigameRegistry::Instance().Register(
                type, [](const vx::misc::CHashedString&) -> ka::CMinigameBase* { return new hudtest::PutBackProbe; });
        Start({"", "", "", minitest::MinigameBlock("m", type)});
        ShowBox();
        // SetEnabledForMinigame must come after the puzzle is running, since the result depends on
        // the active puzzle's type. With true and "box" nothing else could disable the skip.
        ASSERT_NE(window->GetMinigameManager().GetSingleActive(), nullptr);
        Skip().SetEnabledForMinigame(true, "box");
        const bool skippable = std::string(type) == "probe";
        EXPECT_EQ(Skip().IsEnabled(), skippable) << "the HUD shows the skip button only when enabled";
    }
}

TEST_F(HintTest, TheSkipButtonSkipsTheRunningPuzzleAndHasNoAuraBranch)
{
    Start({"", "", "", minitest::MinigameBlock("m", "probe")});
    ShowBox();
    ASSERT_NE(window->GetMinigameManager().GetSingleActive(), nullptr);
    // With an aura the hint button looks for an aura object and nothing else. The skip has to
    // ignore it and still solve the puzzle.
    Hud().SetAura(5);
    Calls().clear();
    // A fresh skip button is ready, and like the HUD's it has no view manager.
    CHintButton skip(CHintButton::kSkip);
    skip.OnPressed();
    EXPECT_EQ(skip.GetState(), CHintButton::kActivating);
    // The test puzzles log their calls as strings ending in the method, and the log was cleared
    // just before the press. A count of 1 therefore shows that this press solved the puzzle, and
    // only once.
    const auto solved = [](const std::string& call) { return call.ends_with(".solve"); };
    EXPECT_EQ(std::count_if(Calls().begin(), Calls().end(), solved), 1) << "the puzzle was solved";
}

// A skip spent on a puzzle: 2.6 s of activation, then the recharge of the
// difficulty before it is ready again.
TEST_F(HintTest, ASkipSolvesThePuzzleAndRechargesByTheDifficulty)
{
    for (const auto& [difficulty, rechargeMs] : {std::pair{1, 60000}, std::pair{2, 120000}}) {
        SCOPED_TRACE(difficulty);
        UseDifficulty(difficulty);
        Start({"", "", "", minitest::MinigameBlock("m", "probe")});
        ShowBox();
        ASSERT_NE(window->GetMinigameManager().GetSingleActive(), nullptr);
        // Opening the box has already started the recharge, so what is left may be less than the
        // full time but never more.
        ASSERT_LE(MsUntilReady(Skip(), 300000), rechargeMs) << "charged from the puzzle's start";
        Calls().clear();
        Skip().OnPressed();
        ASSERT_EQ(Skip().GetState(), CHintButton::kActivating);
        const auto solved = [](const std::string& call) { return call.ends_with(".solve"); };
        EXPECT_EQ(std::count_if(Calls().begin(), Calls().end(), solved), 1) << "the puzzle was solved";
        // At difficulty 1 this is 2608 + 60000 = 62608 ms, at difficulty 2 it is 122608 ms.
        EXPECT_EQ(MsUntilReady(Skip(), 300000), 2608 + rechargeMs) << "2.6 s, then the recharge, in frames of 16 ms";
        CProfileManager::Shutdown();
    }
}

// ---- Saved state ----

TEST_F(HintTest, TheStateAndElapsedTimeAreSavedAndADamagedStateLoadsAsReady)
{
    Start({Image("lever", "red", 300, 300, 40, 40), Action("a", "lever")});
    Hint().OnPressed();
    Run(1000);
    ka::CSaveWriter writer;
    // The saved form is two 32-bit integers, the state and then the elapsed time, so 8 bytes are
    // allocated before Save writes them. The position of 8 shows that nothing more is written.
    writer.Allocate(8);
    Hint().Save(writer);
    EXPECT_EQ(writer.GetPosition(), 8);
    ka::CSaveReader back(writer.GetData(), writer.GetSize());
    EXPECT_EQ(back.ReadInt32(), CHintButton::kActivating);
    EXPECT_EQ(back.ReadInt32(), Hint().GetElapsed());

    const auto load = [this](std::int32_t state, std::int32_t elapsed) {
        ka::CSaveWriter saved;
        saved.Allocate(8);
        saved.WriteInt32(state);
        saved.WriteInt32(elapsed);
        ka::CSaveReader reader(saved.GetData(), saved.GetSize());
        return Hint().Load(reader);
    };
    // States 0 to 2 with an elapsed time of 0 or more load unchanged. Any other state, or a
    // negative time, resets both fields to 0: {2, -5} becomes {0, 0}. A huge time is kept, and
    // although adding a 16 ms frame to 2147483647 does not fit in 32 bits, the button must still
    // come back to ready.
    const struct {
        std::int32_t state, elapsed;
        std::int32_t loadedState, loadedElapsed;
    } cases[] = {
        {0, 0, 0, 0},   {1, 1200, 1, 1200},    {2, 15000, 2, 15000},
        {3, 100, 0, 0}, {-1, 100, 0, 0},       {2, -5, 0, 0},
        {1, -1, 0, 0},  {2147483647, 0, 0, 0}, {2, 2147483647, 2, 2147483647},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.state) + " " + std::to_string(c.elapsed));
        // Loading the ready state first lets the press go through in every round, so there is a
        // marker on the lever for the next load to remove.
        ASSERT_TRUE(load(CHintButton::kReady, 0));
        Hint().OnPressed();
        ASSERT_EQ(Marked(0), "lever");
        EXPECT_TRUE(load(c.state, c.elapsed));
        EXPECT_EQ(Hint().GetState(), c.loadedState);
        EXPECT_EQ(Hint().GetElapsed(), c.loadedElapsed);
        EXPECT_EQ(Marked(0), "none") << "a load brings no markers";
        // Whatever was loaded, the button comes back to ready.
        EXPECT_LE(MsUntilReady(Hint(), 40000), 32608);
    }
    // A recharge loaded from a damaged state still ends: the button works.
    ka::CSaveReader truncated(writer.GetData(), 4);
    // Only the first 4 of the 8 bytes are given, so the state can be read but the elapsed time
    // cannot, and Load has to report the failure.
    EXPECT_FALSE(Hint().Load(truncated));
}

} // namespace

namespace {

// The button alone on its pictures ("gui_buttons_hint_*", 100 by 80) and a
// lamp clip of one picture at (300, 300), in a state loaded from a save.
class HintDrawTest : public ::testing::Test {
protected:
    // Only the lamp clip is declared, so the marker clips are missing on purpose in all these
    // tests. What gets drawn is then just the button's pictures and the lamp, which lie far enough
    // apart to be told by their x.
    void SetUp() override
    {
        std::string surfaces, images;
        for (const char* id : {"red", "gui_buttons_hint_off", "gui_buttons_hint_on", "gui_buttons_hint_over"}) {
            const std::string path = std::string("pics/") + id + ".png";
            env.WriteSolidPng(path, 100, 80, 0xFFFF0000u);
            surfaces += "<surface path=\"" + path + "\"/>";
            images += std::string("<image id=\"") + id + "\" path=\"" + path + "\"/>";
        }
        ASSERT_TRUE(env.LoadTextures("<surfaces>" + surfaces + "</surfaces><group id=\"g\">" + images + "</group>"));
        env.WriteFile("properties/clips.xml",
                      "<?xml version=\"1.0\"?>\n<Clips><Clip id=\"clip_lamp_panel_idle\" w=\"1920\" h=\"1080\">" +
                          HudTest::Object("lamp", "red", 300, 300, 20, 20, 100, 300, 300) + "</Clip></Clips>");
        ASSERT_TRUE(vx::misc::anim::CClipTable::Instance().Load());
    }
    // The clip table is a singleton that outlives the fixture, so its clips are released here and
    // do not reach the next test.
    void TearDown() override { vx::misc::anim::CClipTable::Instance().Release(); }

    // Puts a button into a given state and elapsed time through its save format, without running
    // frames or pressing it.
    static void Load(CHintButton& button, std::int32_t state, std::int32_t elapsed)
    {
        ka::CSaveWriter saved;
        saved.Allocate(8);
        saved.WriteInt32(state);
        saved.WriteInt32(elapsed);
        ka::CSaveReader reader(saved.GetData(), saved.GetSize());
        ASSERT_TRUE(button.Load(reader));
    }
    // The vertices drawn in the button's column, and the others.
    void DrawSplit(CHintButton& button, std::vector<vx::graphics::RenderVertex>& column,
                   std::vector<vx::graphics::RenderVertex>& others)
    {
        env.BeginFrame();
        button.Draw(env.Renderer());
        // The lamp is drawn around x = 300 and the button's pictures to the right of 1700, so one
        // limit separates them.
        for (const auto& v : env.Vertices()) (v.X >= 1700.0f ? column : others).push_back(v);
    }

    vx::test::EngineEnvironment env;
};

TEST_F(HintDrawTest, TheImagesAreWipedFromTheTopWhileActivatingAndFillFromTheBottomWhileRecharging)
{
    // The pictures reach from y = 975 to 1055. While activating, the line moves down from 975;
    // while recharging, it rises again from 1055. At 29250 of 30000 ms, 80 x 0.025 = 2 pixels are
    // still missing, hence 977. The skip uses its own 60 s, so 15000 ms are a quarter.
    const struct {
        const char* what;
        int kind;
        std::int32_t state, elapsed;
        float line;
    } cases[] = {
        {"ready: whole", CHintButton::kHint, CHintButton::kReady, 0, 975.0f},
        {"activating, half way: 975 + 80 x 1300 / 2600", CHintButton::kHint, CHintButton::kActivating, 1300, 1015.0f},
        {"activating, at once", CHintButton::kHint, CHintButton::kActivating, 0, 975.0f},
        {"recharging a quarter: 975 + 80 x (1 - 7500 / 30000)", CHintButton::kHint, CHintButton::kRecharging, 7500,
         1035.0f},
        {"recharging almost done", CHintButton::kHint, CHintButton::kRecharging, 29250, 977.0f},
        {"the skip recharging a quarter of its 60 s", CHintButton::kSkip, CHintButton::kRecharging, 15000, 1035.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CHintButton button(c.kind);
        Load(button, c.state, c.elapsed);
        EXPECT_FLOAT_EQ(button.GetWipeLine(), c.line);
        std::vector<vx::graphics::RenderVertex> column, others;
        DrawSplit(button, column, others);
        ASSERT_FALSE(column.empty());
        // Only the top edge may move with the line. The tolerance of 0.5 leaves room for the
        // half-pixel shift of the vertices.
        float top = column[0].Y, bottom = top;
        for (const auto& v : column) top = std::min(top, v.Y), bottom = std::max(bottom, v.Y);
        EXPECT_NEAR(top, c.line, 0.5f);
        EXPECT_NEAR(bottom, 975.0f + 80.0f, 0.5f) << "the bottom stays";
    }
}

TEST_F(HintDrawTest, TheSkipLampIsTintedAndTheHintLampIsNot)
{
    // The colours are alpha, red, green and blue: 0xFFFFFFFF leaves the picture as it is, while
    // 0xFF9696FF lowers red and green and keeps blue. The tint is in the vertices, so the red test
    // picture does not matter.
    for (const auto& [kind, diffuse] :
         {std::pair{int(CHintButton::kHint), 0xFFFFFFFFu}, std::pair{int(CHintButton::kSkip), 0xFF9696FFu}}) {
        SCOPED_TRACE(kind);
        CHintButton button(kind);
        std::vector<vx::graphics::RenderVertex> column, others;
        DrawSplit(button, column, others);
        ASSERT_FALSE(others.empty()) << "the lamp";
        for (const auto& v : others) EXPECT_EQ(v.Diffuse, diffuse);
    }
}

TEST_F(HintDrawTest, MissingMarkerClipsAreReportedAndTheButtonStillWorks)
{
    // Cleared right before the button is made, so the boxes counted are those of its constructor
    // alone.
    env.ClearMessageBoxes();
    CHintButton button(CHintButton::kHint);
    const auto boxes = env.MessageBoxes();
    ASSERT_EQ(boxes.size(), 2u) << "once for each marker";
    for (const auto& box : boxes) {
        EXPECT_EQ(box.caption, "Error");
        EXPECT_EQ(box.text, "Can't load clip 'clip_hint_bum'.");
    }
    // Without marker clips the button must still end a recharge: FinishRecharge is followed by one
    // Update, and then the state is ready. The final Draw has no check of its own; it only has to
    // get through with the clips missing.
    Load(button, CHintButton::kRecharging, 0);
    button.FinishRecharge();
    button.Update();
    EXPECT_EQ(button.GetState(), CHintButton::kReady);
    env.BeginFrame();
    button.Draw(env.Renderer());
}

} // namespace
