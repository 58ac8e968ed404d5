// The view manager on a real level in a game window: close-ups, main-scene
// switches, clicks and hover, the scene preparation, what updates, the
// sparkles' stop, the scene music and letting go of a level.
#include "game/play/minigame/Minigame.h"
#include "game/play/minigame/MinigameManager.h"
#include "game/play/views/ScenePreparation.h"
#include "scene/ClipObject.h"
#include "tests/game/play/views/views_fixture.h"

#include <algorithm>
#include <functional>

using namespace game;
using namespace game::test;

namespace {

class ViewManagerTest : public ViewsTest {
protected:
    void SetUp() override
    {
        ViewsTest::SetUp();
        // Each test starts with "hall" already shown and opened as the main scene, so the first
        // scene a test opens is a close-up or a switch.
        Start(ViewsQuest());
    }
};

// ---- Close-ups ----

TEST_F(ViewManagerTest, FiveCloseupsOpenAndASixthIsIgnored)
{
    // The result says that the name was found, not that a view opened: the call for "c5" returns
    // true as well, though the scene stays unopened and gets no fader.
    for (int i = 0; i < kCloseups; ++i) EXPECT_TRUE(Views().OpenSceneByName(Closeup(i).c_str()));
    EXPECT_EQ(Views().GetCloseupCount(), 5);
    EXPECT_EQ(TopScene(), "c4");
    EXPECT_EQ(Find("c5")->GetOpenCount(), 0);
    EXPECT_EQ(FaderOf("c5"), nullptr);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Views().GetCloseup(i)->GetScene(), Find(Closeup(i).c_str()));
}

TEST_F(ViewManagerTest, ASecondOpenWhileTheCloseupFadesIsIgnored)
{
    Views().OpenScene(Find("c0"));
    Frame();
    ASSERT_NE(FaderOf("c0"), nullptr);
    // The first open has already added the view, so this one must add neither a second view for
    // the same scene nor a second opening of it.
    Views().OpenScene(Find("c0"));
    EXPECT_EQ(Views().GetCloseupCount(), 1);
    EXPECT_EQ(Find("c0")->GetOpenCount(), 1);
}

TEST_F(ViewManagerTest, NamesTheLevelLacksAndMainScenesClosedAsCloseupsAreRefusedWithTheirMessage)
{
    struct Case {
        const char* what;
        std::function<bool(CViewManager&)> call;
        std::string box;
    };
    // The name goes into the message as plain text and not as a format, which the percent signs
    // check. The last case drops the call's result with "&& false", because for a main scene only
    // the message and the unchanged views matter here.
    const Case cases[] = {
        {"open unknown", [](CViewManager& v) { return v.OpenSceneByName("nowhere"); },
         "Error / Scene not found: 'nowhere'."},
        {"close unknown", [](CViewManager& v) { return v.CloseSceneByName("nowhere"); },
         "Error / Scene not found: 'nowhere'."},
        {"percent signs show as they are", [](CViewManager& v) { return v.OpenSceneByName("%s%n%d%%"); },
         "Error / Scene not found: '%s%n%d%%'."},
        {"close a main scene", [](CViewManager& v) { return v.CloseSceneByName("yard") && false; },
         "Error / Can't close main scene: 'yard'."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        env.ClearMessageBoxes();
        EXPECT_FALSE(c.call(Views()));
        EXPECT_EQ(Boxes(), std::vector<std::string>{c.box});
        // A refused call leaves no trace: no view, no pending switch, no effect, and the main
        // scene as it was.
        EXPECT_EQ(Views().GetCloseupCount(), 0);
        EXPECT_EQ(Views().GetPendingScene(), nullptr);
        EXPECT_TRUE(Views().GetEffects().empty());
        EXPECT_EQ(MainScene(), "hall");
    }
    env.ClearMessageBoxes();
    // The same refusal for a call that passes the scene itself, and for the main scene that is on
    // screen instead of one that is not.
    Views().CloseCloseup(Find("hall"));
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Error / Can't close main scene: 'hall'."});
}

TEST_F(ViewManagerTest, CloseCloseupsWithoutASceneRemovesThemAllAtOnce)
{
    for (int i = 0; i < 3; ++i) Views().OpenScene(Find(Closeup(i).c_str()));
    Settle();
    // The marks of the three openings are dropped, so the line below holds closings alone.
    Marks().clear();
    Views().CloseCloseups(nullptr);
    EXPECT_EQ(Views().GetCloseupCount(), 0);
    EXPECT_EQ(TopScene(), "hall");
    EXPECT_TRUE(Views().GetEffects().empty()) << "no faders";
    Frame();
    // The views are gone at once, but the marks are read after a frame. They show the order of
    // closing, from the top close-up down.
    EXPECT_EQ(JoinedMarks(), "close c2 close c1 close c0");
}

TEST_F(ViewManagerTest, CloseCloseupsOfOneSceneMovesTheOnesAboveDown)
{
    for (int i = 0; i < 3; ++i) Views().OpenScene(Find(Closeup(i).c_str()));
    Settle();
    // The scene in the middle is taken out, and "c2" moves from index 2 to 1, so the close-ups
    // stay without a gap. An index held across such a call may mean another view.
    Views().CloseCloseups(Find("c1"));
    ASSERT_EQ(Views().GetCloseupCount(), 2);
    EXPECT_EQ(Views().GetCloseup(0)->GetScene(), Find("c0"));
    EXPECT_EQ(Views().GetCloseup(1)->GetScene(), Find("c2"));
}

TEST_F(ViewManagerTest, AClosingFaderRemovesItsCloseupAfterAThirdOfASecond)
{
    for (int ms : {16, 100}) {
        SCOPED_TRACE(ms);
        Views().OpenScene(Find("c0"));
        Settle(ms);
        Views().CloseCloseup(Find("c0"));
        CViewFader* fader = FaderOf("c0");
        ASSERT_NE(fader, nullptr);
        EXPECT_FALSE(fader->IsOpening());
        float elapsed = 0.0f;
        // The close-up stays in the list while it fades. The limit of one second ends the loop if
        // it is not removed.
        while (Views().GetCloseupCount() == 1 && elapsed < 1.0f) {
            Frame(ms);
            elapsed += static_cast<float>(ms) / 1000.0f;
        }
        // Removal comes on the first frame past 0.35 s: with 16 ms that is frame 22, at 0.352 s,
        // and with 100 ms frame 4, at 0.4 s. The upper bound is therefore one frame later, plus a
        // little for float sums.
        EXPECT_GT(elapsed, 0.35f);
        EXPECT_LE(elapsed, 0.35f + static_cast<float>(ms) / 1000.0f + 1e-4f);
        EXPECT_EQ(Views().GetCloseupCount(), 0);
        Settle(ms);
    }
}

TEST_F(ViewManagerTest, CloseupsArePlacedInTheUpperPartOfTheScreen)
{
    Views().OpenScene(Find("c0"));
    const vx::misc::IntRect r = Views().GetCloseup(0)->GetViewRect();
    // (1920 - 800) / 2 = 560 centres the close-up across the screen. Centring it in 1080 lines
    // would give 240, so 205 places it 35 higher.
    EXPECT_EQ(r.X, 560);
    EXPECT_EQ(r.Y, 205);
    EXPECT_EQ(r.Width, 800);
    EXPECT_EQ(r.Height, 600);
    // The point is the middle of that rectangle: 960 - 560 = 400 and 505 - 205 = 300, half of 800
    // by 600, so the scene is shown unscaled.
    const vx::misc::FloatVector p = Views().GetTopView()->ViewToScene({960, 505});
    EXPECT_FLOAT_EQ(p.X, 400.0f);
    EXPECT_FLOAT_EQ(p.Y, 300.0f);
}

// ---- The main scene ----

TEST_F(ViewManagerTest, TheFirstSceneShowsAtOnceLaterOnesSwitchOnTheNextUpdate)
{
    EXPECT_EQ(MainScene(), "hall");
    EXPECT_EQ(Find("hall")->GetOpenCount(), 1);
    Views().OpenScene(Find("yard"));
    // The open only notes the scene. The next update turns the note into a switcher and clears it,
    // and "hall" stays the main scene until the switch is under way.
    EXPECT_EQ(Views().GetPendingScene(), Find("yard"));
    EXPECT_EQ(Switcher(), nullptr);
    EXPECT_EQ(MainScene(), "hall");
    Frame();
    ASSERT_NE(Switcher(), nullptr);
    EXPECT_EQ(Switcher()->GetNewScene(), Find("yard"));
    EXPECT_EQ(Views().GetPendingScene(), nullptr);
    EXPECT_TRUE(Views().HasViewSwitcher());
    Settle();
    EXPECT_EQ(MainScene(), "yard");
    EXPECT_EQ(Switcher(), nullptr);
}

TEST_F(ViewManagerTest, WhileACutsceneIsBusyTheSwitchHappensInTheSameFrame)
{
    // A busy cutscene makes the update switch directly: one frame shows and opens the scene with
    // no effect left to wait for, and the progress is still saved.
    probes.cutsceneBusy = true;
    Marks().clear();
    Views().OpenScene(Find("yard"));
    Frame();
    EXPECT_EQ(MainScene(), "yard");
    EXPECT_EQ(Find("yard")->GetOpenCount(), 1) << "opened";
    EXPECT_EQ(Switcher(), nullptr) << "no animation";
    EXPECT_TRUE(Views().GetEffects().empty());
    EXPECT_NE(std::find(probes.saves.begin(), probes.saves.end(), "write"), probes.saves.end());
}

TEST_F(ViewManagerTest, WhileASwitcherExistsEveryOpenIsIgnored)
{
    Views().OpenScene(Find("yard"));
    Frame();
    ASSERT_NE(Switcher(), nullptr);
    Views().OpenScene(Find("cellar"));
    Views().OpenScene(Find("c0"));
    // The opens are dropped, not queued: "cellar" does not become pending, so after the switch the
    // view rests on "yard".
    EXPECT_EQ(Views().GetPendingScene(), nullptr);
    EXPECT_EQ(Views().GetCloseupCount(), 0);
    Settle();
    EXPECT_EQ(MainScene(), "yard");
}

// ---- Clicks and hover ----

TEST_F(ViewManagerTest, ClicksAreNotTakenWhileInputIsBlockedTheLevelIsBusyOrAFaderRuns)
{
    // "lock" takes the key: a click that reaches the scene is taken.
    EXPECT_TRUE(Click(100, 1000, "hall/key"));
    struct Case {
        const char* what;
        std::function<void(ViewManagerTest&)> arrange;
    };
    // The close-up of the second case is removed again, but its fader lives on. The click would
    // otherwise land outside the close-up and close it; this way only the running fader can be
    // what refuses it.
    const Case cases[] = {
        {"input blocked", [](ViewManagerTest& t) { t.Views().SetInputBlocked(true); }},
        {"a fader runs",
         [](ViewManagerTest& t) {
             t.Views().OpenScene(t.Find("c0"));
             t.Views().CloseCloseups(t.Find("c0"));
             ASSERT_NE(t.FaderOf("c0"), nullptr);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange(*this);
        Marks().clear();
        EXPECT_FALSE(Click(100, 1000, "hall/key"));
        // A click's commands leave their marks when the level updates, so the marks are read after
        // a frame.
        Frame();
        EXPECT_EQ(JoinedMarks(), "") << "the scene never saw it";
        // Both causes are undone here, whichever the case set up, so the next case starts from a
        // view that takes clicks.
        Views().SetInputBlocked(false);
        Settle();
    }
}

TEST_F(ViewManagerTest, ABusyLevelTakesNoClick)
{
    // The bell's block waits, which keeps the level busy after its click; the lock's block leaves
    // a mark as soon as it runs. An empty list of marks thus proves that the second click did not
    // get through.
    Start(PlayLevelXml({{"hall", "H", ImageXml("bell", 100, 100, 50, 50) + ImageXml("lock", 300, 100, 50, 50),
                         "<action_block guid=\"b\" id=\"b\" object=\"bell\"><correct_commands><wait v=\"30\"/>"
                         "</correct_commands></action_block><action_block guid=\"l\" id=\"l\" object=\"lock\">"
                         "<correct_commands><mark v=\"lock\"/></correct_commands></action_block>",
                         1}}));
    Marks().clear();
    EXPECT_TRUE(Click(100, 100));
    // The click is taken at once, but the level counts as busy only after this update has started
    // the wait.
    Frame();
    ASSERT_TRUE(window->GetLevel()->IsBusy());
    EXPECT_FALSE(Views().CanClick());
    EXPECT_FALSE(Click(300, 100));
    EXPECT_FALSE(Views().OnHover({300, 100}, ka::KeyString()));
    Frame();
    EXPECT_EQ(JoinedMarks(), "");
}

TEST_F(ViewManagerTest, AClickOutsideTheTopCloseupClosesIt)
{
    Views().OpenScene(Find("c0"));
    Views().OpenScene(Find("c1"));
    Settle();
    // (960, 505) is the middle of the close-up, (10, 10) lies outside its rectangle, which begins
    // at (560, 205). The view manager answers the hover itself only for the outside point, the one
    // where a click closes the close-up.
    EXPECT_FALSE(Views().OnHover({960, 505}, ka::KeyString())) << "inside: the scene's hover";
    EXPECT_TRUE(Views().OnHover({10, 10}, ka::KeyString())) << "outside: the close-up's";
    EXPECT_TRUE(Click(10, 10));
    ASSERT_NE(FaderOf("c1"), nullptr);
    EXPECT_FALSE(FaderOf("c1")->IsOpening());
    // While "c1" fades out, GetTopOpenView already passes over it and gives the view below; the
    // view itself is removed only once the fader is done.
    EXPECT_EQ(Views().GetTopOpenView()->GetScene(), Find("c0")) << "c1 is closing";
    Settle();
    EXPECT_EQ(Views().GetCloseupCount(), 1);
    EXPECT_EQ(TopScene(), "c0");
}

TEST_F(ViewManagerTest, ARefusedItemIsNotTakenAndPicksOneOfThreeComments)
{
    for (const RefusalCase& c : kRefusalCases) {
        SCOPED_TRACE(c.r);
        probes.comments.clear();
        // The click draws from the shared generator, so it is seeded right before each one.
        // Another draw in between would shift the result and pick a different comment.
        vx::core::CRandom::Instance().Seed(SeedDrawing(c.r, 30.0f));
        EXPECT_FALSE(Click(100, 1000, "hall/stick"));
        EXPECT_EQ(probes.comments, std::vector<std::int32_t>{c.text});
    }
    probes.comments.clear();
    EXPECT_FALSE(Click(100, 1000)) << "an empty hand is no refusal, but nothing takes it";
    EXPECT_TRUE(probes.comments.empty());
    // A click with the right item is taken straight after the refusals, so what a refusal noted
    // must not outlast its own click.
    EXPECT_TRUE(Click(100, 1000, "hall/key")) << "the comment byte was cleared";
}

TEST_F(ViewManagerTest, TheLastClickPointIsKept)
{
    // The results are ignored on purpose: the point is stored for the plain click as for the one
    // with an item, and each click replaces the point before.
    Click(123, 456);
    EXPECT_EQ(Views().GetLastClickPoint(), (vx::misc::IntVector{123, 456}));
    Click(101, 1001, "hall/key");
    EXPECT_EQ(Views().GetLastClickPoint(), (vx::misc::IntVector{101, 1001}));
}

// ---- Preparation, updates, sparkles ----

TEST_F(ViewManagerTest, HogEffectObjectsAreHiddenWhereverShownOnlyAtHardDifficulty)
{
    for (int difficulty : {kDifficultyNormal, kDifficultyHard}) {
        SCOPED_TRACE(difficulty);
        // The profile of the previous round goes before the next difficulty is set, and Start then
        // loads a new level, whose objects have no flags left from that round.
        CProfileManager::Shutdown();
        UseDifficulty(difficulty);
        Start(ViewsQuest());
        Views().OpenScene(Find("c0"));
        Views().OpenScene(Find("yard"));
        Settle();
        const bool hard = difficulty == kDifficultyHard;
        EXPECT_EQ(Find("hall")->FindObject("hog")->HasFlag(ka::kObjectHidden), hard);
        EXPECT_EQ(Find("c0")->FindObject("hog0")->HasFlag(ka::kObjectHidden), hard) << "one trailing blank";
        // Preparation runs when a scene is shown, not when the level loads. "c1" is not opened in
        // this test, so its object keeps its flag clear even at hard difficulty.
        EXPECT_FALSE(Find("c1")->FindObject("hog1")->HasFlag(ka::kObjectHidden)) << "never shown";
    }
}

TEST_F(ViewManagerTest, OnlyTheTopViewUpdates)
{
    auto& mover = static_cast<ka::CClipObject&>(*Find("hall")->FindObject("mover"));
    const auto x = [&] { return mover.GetClip().FindObject("step")->GetPosition().X; };
    const float before = x();
    for (int i = 0; i < 10; ++i) Frame();
    const float moved = x();
    EXPECT_GT(moved, before) << "the main scene animates";
    Views().OpenScene(Find("c0"));
    Frame();
    // The reference position is read after a frame with the close-up open, so movement up to the
    // opening doesn't count; the ten frames that follow must add nothing.
    const float stopped = x();
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_FLOAT_EQ(x(), stopped) << "stands still under a close-up";
}

TEST_F(ViewManagerTest, EveryOpenStopsTheSparkles)
{
    CSceneSparkles& sparkles = Views().GetSparkles();
    // "c0" opens as a close-up and "yard" as a switch of the main scene, so both ways through
    // OpenScene are covered.
    for (const char* scene : {"c0", "yard"}) {
        SCOPED_TRACE(scene);
        // The first round leaves "c0" open; it has to go so that "hall" is on top again when the
        // next sparkle is awaited.
        Views().CloseCloseups(nullptr);
        Settle();
        while (!sparkles.IsRunning()) Frame(100);
        Views().OpenScene(Find(scene));
        EXPECT_FALSE(sparkles.IsRunning());
        Views().OpenScene(Find(scene)); // ignored as a second open, still a stop
        EXPECT_FALSE(sparkles.IsRunning());
        Settle();
    }
}

// A puzzle that counts its draws.
class DrawnPuzzle final : public CMinigame {
public:
    void Init() override {}
    void Solve() override {}
    void Update() override {}
    void Draw(vx::graphics::CRenderer&) override { ++draws; }
    bool OnPointerDown(const vx::misc::IntVector&) override { return false; }
    bool OnPointerMove(const vx::misc::IntVector&) override { return false; }
    // Static, because the registry's factory creates the puzzle and the test holds no pointer to
    // it. The count outlives each puzzle, so a test sets it to 0 first.
    inline static int draws = 0;
};

// The main scene's puzzles draw over it, except while a switcher draws the
// zoomed main view.
TEST_F(ViewsTest, TheMainScenesMinigamesDrawWithItUnlessASwitchRuns)
{
    // The factory must be known before the level that names "drawn" starts. That is why this test
    // uses ViewsTest, whose SetUp leaves the call of Start to the test.
    ka::CMinigameRegistry::Instance().Register(
        "drawn", [](const vx::misc::CHashedString&) -> ka::CMinigameBase* { return new DrawnPuzzle; });
    Start(PlayLevelXml(
        {{"hall", "H", "", "<minigame_block guid=\"m\" id=\"m\" minigame=\"drawn\"/>", 1}, {"yard", "Y", "", "", 0}}));
    window->OnViewChanged();
    ASSERT_NE(window->GetMinigameManager().GetSingleActive(), nullptr) << "the hall's puzzle is active";
    DrawnPuzzle::draws = 0;
    env.BeginFrame();
    Views().Draw(env.Renderer());
    EXPECT_EQ(DrawnPuzzle::draws, 1);
    Views().OpenScene(Find("yard"));
    Frame();
    ASSERT_NE(Switcher(), nullptr);
    env.BeginFrame();
    Views().Draw(env.Renderer());
    // The count stays at 1: with the switcher present, a whole further draw of the views leaves
    // the puzzle out.
    EXPECT_EQ(DrawnPuzzle::draws, 1);
}

// ---- Scene music ----

TEST_F(ViewManagerTest, TheMusicFollowsTheMainSceneUnlessStopped)
{
    // The quest's content has no music lists: a player with a list per scene.
    CMusicPlayer::Destroy();
    // Each scene gets a "back" list under its own name and an "events" list with "_events" added,
    // the two names that the checks below expect to follow the main scene.
    std::string lists;
    for (const char* scene : {"hall", "yard", "cellar"})
        lists +=
            std::string("<l type=\"back\" name=\"") + scene + "\"/><l type=\"events\" name=\"" + scene + "_events\"/>";
    CMusicPlayer::CreateFromText("<?xml version=\"1.0\"?><music>" + lists + "<l type=\"music\" name=\"" +
                                 CGameWindow::kGameMusic + "\"/></music>");
    CMusicPlayer& music = *CMusicPlayer::Instance();
    music.SetMusic(CGameWindow::kGameMusic);
    Views().OpenScene(Find("yard"));
    Settle();
    EXPECT_EQ(music.GetBackName(), "yard");
    EXPECT_EQ(music.GetEventsName(), "yard_events");

    // Stopping does not keep scenes from switching. "cellar" becomes the main scene in silence,
    // and resuming takes up the lists of the scene now shown, without waiting for a frame and with
    // the game music still set.
    Views().StopSceneMusic();
    EXPECT_TRUE(music.IsStopped());
    Views().OpenScene(Find("cellar"));
    Settle();
    EXPECT_NE(music.GetBackName(), "cellar") << "stopped music does not follow";
    Views().ResumeSceneMusic();
    EXPECT_FALSE(music.IsStopped());
    EXPECT_EQ(music.GetBackName(), "cellar");
    EXPECT_EQ(music.GetEventsName(), "cellar_events");
    EXPECT_EQ(music.GetMusicName(), CGameWindow::kGameMusic);
}

// ---- A new level ----

TEST_F(ViewManagerTest, SetLevelLeavesNothingOfTheOldLevelAndTouchesNoneOfItsScenes)
{
    // This leaves every kind of state behind at once: two close-ups and a switcher in the middle
    // of its work.
    Views().OpenScene(Find("c0"));
    Views().OpenScene(Find("c1"));
    Views().OpenScene(Find("yard"));
    Frame();
    ASSERT_NE(Switcher(), nullptr);
    Marks().clear();
    // The old level is let go without running its scenes' closing scripts, hence the empty marks
    // below; the views only forget their scenes.
    Views().SetLevel(nullptr, window.get());
    EXPECT_EQ(Views().GetCloseupCount(), 0);
    EXPECT_TRUE(Views().GetEffects().empty());
    EXPECT_EQ(Switcher(), nullptr);
    EXPECT_EQ(Views().GetMainView()->GetScene(), nullptr);
    EXPECT_EQ(Views().GetSparkles().GetScene(), nullptr);
    EXPECT_EQ(JoinedMarks(), "");
    // The call returns false because no lock is left to release. A switcher dropped without giving
    // the cursor back would leave one behind.
    EXPECT_FALSE(UnlockGameCursor()) << "the dropped switcher gave the cursor back";
    EXPECT_EQ(Views().GetTopView(), Views().GetMainView());
}

} // namespace
