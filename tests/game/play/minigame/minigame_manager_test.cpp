// The minigame manager on test minigames: activation with the top view,
// the title panel's fade, pointer routing and Reap, misclicks, Skip, keys
// and titles, the panel's drawing, the finish effect and the saved section.
#include "core/log/Log.h"
#include "game/play/commands/GameCommands.h"
#include "game/play/minigame/MiniFinishEffect.h"
#include "game/play/saves/SavedGame.h"
#include "game/play/views/ViewFader.h"
#include "scene/scripts/LevelScripts.h"
#include "scene/scripts/blocks/MinigameBlock.h"
#include "sound/AudioManager.h"
#include "tests/game/play/minigame/minigame_fixture.h"

#include <algorithm>

namespace game::minitest {
namespace {

// The blocks are named prefix1 to prefixN and share the same arguments, so Probes("b", 2) gives
// "b1" and "b2". Their order in the text is the order in which the probes are numbered.
std::string Probes(const std::string& prefix, int count,
                   const std::vector<std::pair<std::string, std::string>>& args = {})
{
    std::string out;
    for (int i = 1; i <= count; ++i) out += MinigameBlock(prefix + std::to_string(i), "probe", args);
    return out;
}

class MinigameManagerTest : public MinigameTest {
public:
    // Probes 1 and 2 in the close-up "box", probe 3 in "room".
    void StartTwoInBox()
    {
        // The numbers follow from the quest's text, where the content of "box" stands before that
        // of "room". The hall has no minigame, so nothing is active after Start.
        MiniScenes s;
        s.boxScripts = Probes("b", 2);
        s.roomScripts = Probes("r", 1);
        Start(s);
    }
    // The close-up opens (the view manager tells the window, the window
    // the minigames) and its fader ends.
    void ShowBox()
    {
        views->OpenScene(&Scene("box"));
        // Eight steps of 50 ms make 400 ms. The minigames are not updated here, so the title panel
        // has not begun to fade and the first Frame afterwards starts from alpha 0.
        for (int i = 0; i < 8; ++i) {
            env.Step(50);
            views->Update();
        }
        // A fader still running would swallow pointer events and spoil the cases that follow, so
        // its end is checked and not assumed.
        ASSERT_EQ(CViewFader::GetCurrent(), nullptr);
        Calls().clear();
    }
    ka::scripts::CMinigameBlock& BlockOf(const ProbeMinigame& probe) { return *probe.GetBlock(); }
    std::vector<std::string> CallsOf(int number)
    {
        std::vector<std::string> out;
        // The dot belongs to the prefix; without it, number 1 would also collect the calls of
        // probes 10 to 19.
        const std::string prefix = std::to_string(number) + ".";
        for (const std::string& c : Calls())
            if (c.rfind(prefix, 0) == 0) out.push_back(c.substr(prefix.size()));
        return out;
    }
};

// ---- Activation ----

TEST_F(MinigameManagerTest, ActivationWalksInCreationOrderAndStopsAtTheFirstActiveOne)
{
    StartTwoInBox();
    // Creation and activation are separate steps: the three exist as soon as the scripts have run,
    // although no close-up is open yet.
    ASSERT_EQ(Minigames().GetCreatedCount(), 3u);
    views->OpenScene(&Scene("box"));
    // The view is set before the activation, so a minigame can already ask for its view when it
    // becomes active.
    EXPECT_EQ(CallsOf(1), (std::vector<std::string>{"set_view", "activate"}));
    EXPECT_EQ(CallsOf(3), std::vector<std::string>{}) << "another scene's";
    // This opens the same scene a second time and runs the fader out; the two probes are still
    // active once each.
    ShowBox();
    ASSERT_EQ(Minigames().GetActiveCount(), 2u);
    EXPECT_EQ(Minigames().GetActive(0), Probe(1));
    EXPECT_EQ(Minigames().GetActive(1), Probe(2));
    EXPECT_EQ(Probe(1)->GetView(), views->GetTopView());

    // A later minigame of the same scene (same block) stays idle: the walk
    // meets the active first one and stops.
    auto* late = new ProbeMinigame;
    // Sharing probe 1's block places the new minigame in the same scene, so it would qualify for
    // activation if the walk got as far as it.
    late->SetBlock(Probe(1)->GetBlock());
    Minigames().AddMinigame(late);
    Calls().clear();
    Minigames().Activate();
    EXPECT_EQ(Minigames().GetActiveCount(), 2u);
    EXPECT_TRUE(Calls().empty());
}

TEST_F(MinigameManagerTest, AtMostFiveActiveAndAThirtyFirstIsKeptApartAndDeleted)
{
    MiniScenes s;
    // 6 + 25 = 31 blocks go one beyond the 30 that are kept, and the six in the box go one beyond
    // the five that may be active. One level thus tests both limits.
    s.boxScripts = Probes("b", 6);
    s.roomScripts = Probes("r", 25);
    Start(s);
    EXPECT_EQ(Minigames().GetCreatedCount(), 30u);
    EXPECT_EQ(Minigames().GetOverflowCount(), 1u);
    EXPECT_EQ(env.CountLog("more than 30 in the level: 'probe' is kept apart"), 1);
    ShowBox();
    EXPECT_EQ(Minigames().GetActiveCount(), 5u);
    EXPECT_FALSE(Called("6.activate"));

    // Never saved: the section names 30.
    ka::CSaveWriter writer;
    writer.Allocate(Minigames().GetSaveSize());
    Minigames().Save(writer);
    // The section begins with the number of entries, so the first value read shows whether the one
    // kept apart was counted.
    ka::CSaveReader reader(writer.GetData(), writer.GetSize());
    EXPECT_EQ(reader.ReadInt32(), 30);

    Minigames().DeleteAll();
    EXPECT_TRUE(Called("31.deleted")) << "the one beyond 30 goes with the others";
    EXPECT_EQ(Minigames().GetCreatedCount(), 0u);
    EXPECT_EQ(Minigames().GetOverflowCount(), 0u);
}

TEST_F(MinigameManagerTest, ThirtyFirstGoesWithTheManagersEnd)
{
    MiniScenes s;
    s.roomScripts = Probes("r", 31);
    Start(s);
    ASSERT_NE(Probe(31), nullptr);
    // No DeleteAll here: the manager's own end has to take the overflow with it. The trace is
    // static and can still be read after the window is gone.
    window.reset();
    EXPECT_TRUE(Called("31.deleted"));
}

TEST_F(MinigameManagerTest, AMinigameEntersMinigameModeAndFadesThePanelIn)
{
    StartTwoInBox();
    ShowBox();
    EXPECT_EQ(hud->GetMode(), CHud::kMinigameMode);
    EXPECT_EQ(Minigames().GetFadeDirection(), 1);
    // The probes of this level have no arguments, and without a text argument the title is the
    // plain word "text".
    EXPECT_EQ(Minigames().GetTitle(), u"text");
    Frame(100);
    // At 510 a second, 100 ms add 51.
    EXPECT_FLOAT_EQ(Minigames().GetPanelAlpha(), 51.0f);
}

TEST_F(MinigameManagerTest, ViewChangeClosesPopsMinigameModeOnlyOnTopFadesOutAndActivatesAgain)
{
    StartTwoInBox();
    ShowBox();
    Calls().clear();
    // Puts another mode above the minigame mode, so that the closing minigames find theirs
    // covered.
    hud->PushMode(CHud::kDiaryMode);
    views->CloseCloseups(&Scene("box"));
    EXPECT_TRUE(Called("1.close"));
    EXPECT_TRUE(Called("2.close"));
    EXPECT_EQ(hud->GetMode(), CHud::kDiaryMode) << "mode 2 is not on top: it stays";
    EXPECT_EQ(Minigames().GetActiveCount(), 0u);

    // Takes the diary off again and uncovers the minigame mode that was left beneath it.
    hud->PopMode();
    views->OpenCloseup(&Scene("room"));
    // The test's own close-up tells nobody, so the change of view is announced by hand.
    Minigames().OnViewChanged();
    ASSERT_EQ(Minigames().GetActiveCount(), 1u);
    EXPECT_EQ(Minigames().GetActive(0), Probe(3));
    // Clears the top view silently before the box opens the regular way, so that the standard view
    // manager decides the top view from here on.
    views->CloseTop();
    views->OpenScene(&Scene("box"));
    views->CloseCloseups(&Scene("box"));
    EXPECT_EQ(hud->GetMode(), CHud::kSceneMode);
    EXPECT_EQ(Minigames().GetFadeDirection(), -1);
}

TEST_F(MinigameManagerTest, PanelAlphaMovesAt510PerSecondWithinItsRange)
{
    StartTwoInBox();
    ShowBox();
    // The 250 ms frame adds 51 like the others, from 51 to 102. Five frames reach 5 x 51 = 255,
    // and the sixth shows that the value stays there.
    const struct {
        int ms;
        float alpha;
    } frames[] = {{100, 51.0f}, {250, 102.0f}, {100, 153.0f}, {100, 204.0f}, {100, 255.0f}, {100, 255.0f}};
    for (const auto& f : frames) {
        SCOPED_TRACE(f.ms);
        Frame(f.ms);
        EXPECT_FLOAT_EQ(Minigames().GetPanelAlpha(), f.alpha) << "a frame counts at most 100 ms";
    }
    views->CloseCloseups(&Scene("box"));
    // Five frames would be enough to get from 255 to 0; the two extra ones show that the alpha
    // does not fall below 0.
    for (int i = 0; i < 7; ++i) Frame(100);
    EXPECT_FLOAT_EQ(Minigames().GetPanelAlpha(), 0.0f);
}

// ---- Input ----

TEST_F(MinigameManagerTest, PointerRouting)
{
    enum Event { Down, Up, Move };
    enum Running { None, Effect, Fader };
    // The two answers say what probes 1 and 2 reply, and offered lists the calls expected in the
    // trace, in order. An empty list means that the event was swallowed before a minigame saw it.
    const struct Case {
        const char* name;
        Event event;
        Running running;
        bool firstTakes, secondTakes;
        bool consumed;
        std::vector<std::string> offered;
    } cases[] = {
        {"a finish effect swallows a press", Down, Effect, true, true, true, {}},
        {"a finish effect swallows a release", Up, Effect, true, true, true, {}},
        {"a finish effect swallows a move", Move, Effect, true, true, true, {}},
        {"a view fader swallows a move", Move, Fader, true, true, true, {}},
        {"the first that takes it wins", Down, None, true, true, true, {"1.down"}},
        {"the second gets it when the first refuses", Down, None, false, true, true, {"1.down", "2.down"}},
        {"nobody takes a release", Up, None, false, false, false, {"1.up", "2.up"}},
        {"a move taken by the second", Move, None, false, true, true, {"1.move", "2.move"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartTwoInBox();
        ShowBox();
        for (int n : {1, 2}) {
            const bool takes = n == 1 ? c.firstTakes : c.secondTakes;
            // The same answer is set for the three kinds of event, so a case just has to choose
            // which one is sent.
            Probe(n)->takeDown = Probe(n)->takeUp = Probe(n)->takeMove = takes;
        }
        // The effect is started directly and not through a solve, which keeps the hand and the
        // minigame's own solve out of the case.
        if (c.running == Effect) Minigames().StartFinishEffect(Probe(2), false);
        if (c.running == Fader) views->CloseCloseup(&Scene("box"));
        // Probe 3's block completes in the scripts alone: only a Reap deletes it.
        Probe(3)->Complete();
        // The request alone does not complete the block; the level's update does. The minigames
        // are not updated, so probe 3 is completed but still alive when the event arrives.
        window->GetLevel()->Update();
        ASSERT_TRUE(Probe(3)->IsCompleted());
        Calls().clear();
        const vx::misc::IntVector at(100, 100);
        const bool consumed = c.event == Down ? Minigames().OnPointerDown(at)
                              : c.event == Up ? Minigames().OnPointerUp(at)
                                              : Minigames().OnPointerMove(at);
        EXPECT_EQ(consumed, c.consumed);
        std::vector<std::string> expected = c.offered;
        // When an effect or a fader swallows the event, nothing is added: the completed probe has
        // to survive it, and the whole trace is expected to be empty.
        if (c.running == None) {
            // Reap after the offer: deleted, then the level's capture and the window's own.
            expected.insert(expected.end(), {"3.deleted", "window.save_state", "window.save_state"});
        }
        EXPECT_EQ(Calls(), expected);
    }
}

TEST_F(MinigameManagerTest, ReapDeletesACompletedMinigameLeavesItsModeAndAsksForOneSave)
{
    StartTwoInBox();
    ShowBox();
    // Just asks for the completion. In the next Frame the level completes the block, and the
    // minigame manager's update then finds and deletes the minigame.
    Probe(1)->Complete();
    Calls().clear();
    Frame();
    EXPECT_EQ(Minigames().GetActiveCount(), 1u);
    EXPECT_EQ(Minigames().GetActive(0), Probe(2));
    EXPECT_EQ(Minigames().GetCreatedCount(), 2u);
    // The mode is left and the panel fades out although probe 2 is still active: one completed
    // minigame is enough.
    EXPECT_EQ(hud->GetMode(), CHud::kSceneMode);
    EXPECT_EQ(Minigames().GetFadeDirection(), -1);
    // After the deletion the level's capture (the window is the level's
    // savable state) and the window's own: one each.
    const auto deleted = std::find(Calls().begin(), Calls().end(), "1.deleted");
    ASSERT_NE(deleted, Calls().end());
    // Counts from the deletion onward, so a save made before it would not be mistaken for one of
    // these two.
    EXPECT_EQ(std::count(deleted, Calls().end(), "window.save_state"), 2);
}

TEST_F(MinigameManagerTest, MissedClicksCountOnlyWithAnEmptyHandAndNotAtNormalDifficulty)
{
    // Difficulty 1 is the one that counts no misses; 0, where none was chosen, counts like 2. The
    // last row has a counting difficulty, so there it is the held object alone that prevents the
    // miss.
    const struct Case {
        const char* name;
        int difficulty;
        bool holding;
        int misses; // counted
    } cases[] = {
        {"hard, empty hand", 2, false, 1},
        {"not chosen, empty hand", 0, false, 1},
        {"normal", 1, false, 0},
        {"hard, holding an object", 2, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MiniScenes s;
        s.roomObjects = Image("apple", "red", 500, 500, 40, 40);
        s.roomScripts = MinigameBlock("h", "hog", {{"index", "1"}});
        Start(s);
        UseDifficulty(c.difficulty);
        views->OpenCloseup(&Scene("room"));
        Minigames().OnViewChanged();
        CHog* hog = Minigames().GetActiveHog();
        ASSERT_NE(hog, nullptr);
        ka::CSceneObject& apple = Object("room", "apple");
        // Hides the apple as if it had been picked up. When it is held, the drop must take the
        // flag away; with an empty hand nobody drops it and it has to stay hidden.
        apple.AddFlags(ka::kObjectHidden);
        hud->hand.held = c.holding ? &apple : nullptr;
        Minigames().OnMissedClick({10, 10});
        EXPECT_EQ(hog->GetItemManager().GetClickPunishment().GetMissCount(), c.misses);
        EXPECT_EQ(hud->hand.held, nullptr) << "the held object is dropped in every case";
        EXPECT_EQ(apple.HasFlag(ka::kObjectHidden), !c.holding) << "a dropped object shows again";
        // A hit sets the counter back, so the case that had counted one miss ends at 0 like the
        // others.
        Minigames().OnClickHit();
        EXPECT_EQ(hog->GetItemManager().GetClickPunishment().GetMissCount(), 0);
        // Ends this case's profile so that the next round can create a store with its own
        // difficulty.
        CProfileManager::Shutdown();
    }
}

TEST_F(MinigameManagerTest, SkipSolvesTheMinigameActivatedLast)
{
    StartTwoInBox();
    // Before a close-up is open the call has to do nothing, even though three minigames exist.
    Minigames().Skip();
    EXPECT_TRUE(Calls().empty()) << "none active";
    ShowBox();
    Calls().clear();
    // Keeps the probe from reporting its solve; otherwise the emptied hand and the finish effect
    // would follow, and the trace would hold more than the one call.
    Probe(2)->solveFinishes = false;
    Minigames().Skip();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"2.solve"}));
}

// ---- Keys, titles, the panel ----

TEST_F(MinigameManagerTest, SaveKeysJoinTypeAndSceneAndStayInsideTheFixedName)
{
    StartTwoInBox();
    // The key contains no number of the probe, so two minigames of one type in one scene share it.
    // The saved section has to cope with such pairs.
    EXPECT_STREQ(Probe(1)->GetSaveKey().CStr(), "probe_box");
    EXPECT_STREQ(Probe(3)->GetSaveKey().CStr(), "probe_room");

    // A scene name that fills the fixed name: the key is cut, never longer.
    const std::string longName(86, 's');
    env.WriteFile("properties/quest.xml",
                  "<?xml version=\"1.0\"?>\n<quest><Structure><level id=\"M\"><scene id=\"" + longName +
                      "\" guid=\"X\" flags=\"1\" size=\"100 100\"/></level></Structure><scene_content guid=\"X\">"
                      "<objects/><scripts>" +
                      MinigameBlock("k", "hog", {{"index", "123456"}}) + "</scripts></scene_content></quest>\n");
    ka::CQuestData::Instance().Load();
    ka::CScriptManager::Instance().Load();
    // The level is changed within the same window. The single minigame counted below shows that
    // the three of the first level are gone.
    ASSERT_TRUE(window->StartLevel("M", longName.c_str()));
    Frame();
    ASSERT_EQ(Minigames().GetCreatedCount(), 1u);
    const ka::KeyString key = Minigames().GetCreated(0)->GetSaveKey();
    EXPECT_EQ(key.Length(), key.MaxLength());
    EXPECT_EQ(std::string(key.CStr()), ("hog_" + longName + "123456").substr(0, key.MaxLength()));
}

TEST_F(MinigameManagerTest, TitleComesFromTheFirstTextArgument)
{
    // "x7" has no leading digits and gives number 0, whose string is "Zero". In the third row the
    // other key is passed over, and of the two text arguments the earlier one, 12, wins.
    const struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> args;
        std::u16string title;
    } cases[] = {
        {"a number", {{"text", "12"}}, u"The dial"},
        {"no leading digits read as 0", {{"text", "x7"}}, u"Zero"},
        {"the first text argument", {{"other", "5"}, {"text", "12"}, {"text", "0"}}, u"The dial"},
        {"no text argument", {{"other", "12"}}, u"text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MiniScenes s;
        s.boxScripts = MinigameBlock("t", "probe", c.args);
        Start(s);
        // Asked twice on purpose: the minigame knows its title as soon as it is made, while the
        // manager is asked after the close-up has activated it.
        EXPECT_EQ(Probe(1)->GetTitle(), c.title);
        ShowBox();
        EXPECT_EQ(Minigames().GetTitle(), c.title);
    }
}

TEST_F(MinigameManagerTest, PanelDrawsItsPicturesAndTitleInTheCallersTransform)
{
    MiniScenes s;
    s.boxScripts = MinigameBlock("t", "probe", {{"text", "12"}});
    Start(s);
    ShowBox();
    Frame(100);
    Frame(100); // alpha 102
    TextRecorder texts;
    env.Renderer().SetTextRender(&texts);
    env.BeginFrame();
    vx::graphics::CRenderer& r = env.Renderer();
    // The panel is drawn inside a shifted state, so positions that ignored the caller's transform
    // would come out 500 too small.
    r.PushState();
    r.MultiplyTransform(vx::misc::FloatMatrix::MakeTranslation(500.0f, 500.0f));
    Minigames().DrawPanel(r);
    r.PopState();
    const std::vector<vx::graphics::RenderVertex> v = env.Vertices();
    ASSERT_EQ(v.size(), 12u) << "two pictures of two triangles";
    // Six vertices are one picture's two triangles, and their smallest x and y are its upper left
    // corner whatever order the triangles come in.
    const auto corner = [&](std::size_t first) {
        float x = v[first].X, y = v[first].Y;
        for (std::size_t i = first; i < first + 6; ++i) x = std::min(x, v[i].X), y = std::min(y, v[i].Y);
        return vx::misc::FloatVector(x, y);
    };
    // Textured draws sit half a pixel up and left, texel on pixel.
    EXPECT_EQ(corner(0), vx::misc::FloatVector(299.5f, 399.5f)) << "gui_panel_rock at (-200, -100)";
    EXPECT_EQ(corner(6), vx::misc::FloatVector(367.5f, 452.5f)) << "gui_panel_text at (-132, -47)";
    // The shift leaves the top byte of the colour, which holds the alpha; two frames of 51 make
    // 102.
    EXPECT_EQ(v[0].Diffuse >> 24, 102u) << "the colour's alpha is the panel's";
    ASSERT_EQ(texts.texts.size(), 1u);
    const DrawnText& t = texts.texts[0];
    EXPECT_EQ(t.text, u"The dial");
    // The rectangle is in the text's own space, before scale and shift; the transform checked
    // further down places it.
    EXPECT_EQ(t.rect.X, 0);
    EXPECT_EQ(t.rect.Y, 25);
    EXPECT_EQ(t.rect.Width, 800);
    EXPECT_EQ(t.rect.Height, 300);
    EXPECT_EQ(t.flags, 72u);
    EXPECT_EQ(t.color.R, 255);
    EXPECT_EQ(t.color.G, 225);
    EXPECT_EQ(t.color.B, 160);
    EXPECT_EQ(t.color.A, 102);
    // Scale 1.3, then (50, -50), inside the caller's (500, 500).
    const vx::misc::FloatVector origin = vx::misc::FloatVector(0.0f, 0.0f) * t.transform;
    const vx::misc::FloatVector unit = vx::misc::FloatVector(1.0f, 0.0f) * t.transform;
    EXPECT_NEAR(unit.X - origin.X, 1.3f, 1e-4f);
    EXPECT_NEAR(origin.X, 550.0f, 1e-3f);
    EXPECT_NEAR(origin.Y, 450.0f, 1e-3f);
}

TEST_F(MinigameManagerTest, TheStripShowsTheRunningPuzzlesTitleWhetherOrNotTheSkipMaySkipIt)
{
    for (const bool skippable : {true, false}) {
        SCOPED_TRACE(skippable ? "skippable" : "never skipped");
        MiniScenes s;
        s.boxScripts = MinigameBlock("t", "probe", {{"text", "12"}});
        Start(s);
        // Set before the close-up opens, so the choice is already in force when the puzzle becomes
        // active.
        hud->GetSkipButton().SetEnabledForMinigame(skippable, "box");
        ShowBox();
        Frame(100);
        TextRecorder texts;
        env.Renderer().SetTextRender(&texts);
        env.BeginFrame();
        hud->GetInventory().Draw(env.Renderer());
        // The recorder ends with this round of the loop, so the renderer must not keep its
        // address.
        env.Renderer().SetTextRender(nullptr);
        // Looks for the title among the texts drawn, since the strip may draw others as well.
        const bool titled = std::any_of(texts.texts.begin(), texts.texts.end(),
                                        [](const DrawnText& t) { return t.text == u"The dial"; });
        EXPECT_TRUE(titled);
    }
}

// ---- The finish effect ----

class MiniFinishEffectTest : public MinigameManagerTest {
public:
    void SolveBox(bool leave)
    {
        StartTwoInBox();
        ShowBox();
        Probe(1)->leaveOnSolve = leave;
        Minigames().Skip(); // solves probe 2
        ASSERT_NE(Minigames().GetFinishEffect(), nullptr);
        // Drops the calls of the solve itself, so a case sees just what happens while the effect
        // runs or after it.
        Calls().clear();
    }
    bool Requested(const ProbeMinigame& probe) const
    {
        // Reads the block and not the probe: asking for a completion sets this flag, while the
        // completion itself waits for the level's next update.
        return (probe.GetBlock()->GetFlags() & ka::scripts::CMinigameBlock::kRequested) != 0;
    }
};

TEST_F(MiniFinishEffectTest, PlaysItsSoundOnceAndSitsOverTheCloseup)
{
    StartTwoInBox();
    ShowBox();
    vx::sound::CAudioManager& audio = vx::sound::CAudioManager::Instance();
    // The count is compared with the one before, so sounds already playing do not matter.
    const int before = audio.GetPlayingSoundCount();
    Minigames().Skip();
    EXPECT_EQ(audio.GetPlayingSoundCount(), before + 1);
    const CMiniFinishEffect* effect = Minigames().GetFinishEffect();
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->GetMinigame(), Probe(2));
    // The close-up scene is 1200 wide in a view of 1920, which leaves (1920 - 1200) / 2 = 360 on
    // each side. From the top at 15, half the height of 900 puts the centre at 465.
    const vx::misc::IntRect& r = effect->GetRect();
    EXPECT_EQ(r.X, 360);
    EXPECT_EQ(r.Y, 15);
    EXPECT_EQ(r.Width, 1200);
    EXPECT_EQ(r.Height, 900);
    EXPECT_TRUE(Called("hand.release")) << "a solve empties the hand";

    // The clip's 10 by 10 picture centred at (5, 5) of its own space lands
    // around the rectangle's centre (960, 465) at scale 1.
    env.BeginFrame();
    Minigames().DrawFinishEffect(env.Renderer());
    const std::vector<vx::graphics::RenderVertex> v = env.Vertices();
    ASSERT_FALSE(v.empty());
    // Gathers the bounding box of the vertices, so the check does not depend on how the clip
    // orders them.
    float minX = v[0].X, maxX = v[0].X, minY = v[0].Y, maxY = v[0].Y;
    for (const auto& p : v) {
        minX = std::min(minX, p.X), maxX = std::max(maxX, p.X);
        minY = std::min(minY, p.Y), maxY = std::max(maxY, p.Y);
    }
    EXPECT_FLOAT_EQ(maxX - minX, 10.0f);
    EXPECT_FLOAT_EQ(maxY - minY, 10.0f);
    EXPECT_NEAR((minX + maxX) / 2.0f, 960.0f, 5.0f);
    EXPECT_NEAR((minY + maxY) / 2.0f, 465.0f, 5.0f);

    // Not on the main view while the close-up is open.
    env.BeginFrame();
    Minigames().DrawFinishEffectOnMainView(env.Renderer());
    EXPECT_TRUE(env.Vertices().empty());
}

TEST_F(MiniFinishEffectTest, FiresInTheFirstFrameAfterFourSeconds)
{
    for (bool leave : {false, true}) {
        SCOPED_TRACE(leave ? "with the leave flag" : "without it");
        SolveBox(false);
        // Started by hand so that the leave flag is the one difference between the two rounds.
        Minigames().StartFinishEffect(Probe(2), leave);
        // 133 frames of 30 ms are 3.99 s, 134 are 4.02 s.
        for (int i = 0; i < 133; ++i) {
            // Just the clock and the minigames move. The level is not updated, so a requested
            // block is not completed and probe 2 stays alive for its flag to be read.
            env.Step(30);
            Minigames().Update();
        }
        EXPECT_FALSE(Minigames().GetFinishEffect()->HasFired());
        EXPECT_TRUE(Minigames().OnPointerDown({1, 1})) << "input is swallowed while it runs";
        env.Step(30);
        Minigames().Update();
        // Without the flag the effect asks for the completion as soon as its time is up and ends
        // in that same update.
        if (!leave) {
            EXPECT_TRUE(Requested(*Probe(2)));
            EXPECT_EQ(Minigames().GetFinishEffect(), nullptr);
            continue;
        }
        EXPECT_TRUE(views->HasViewFader(&Scene("box"), true)) << "the close-up is closing";
        EXPECT_FALSE(Requested(*Probe(2)));
        // With the flag the time is counted anew from the closing: eleven frames are 0.33 s and
        // too few, the twelfth makes 0.36 s and brings the request.
        EXPECT_FLOAT_EQ(Minigames().GetFinishEffect()->GetElapsed(), 0.0f);
        for (int i = 0; i < 11; ++i) {
            env.Step(30);
            Minigames().Update();
        }
        EXPECT_FALSE(Requested(*Probe(2))) << "0.33 s after the close";
        env.Step(30);
        Minigames().Update();
        EXPECT_TRUE(Requested(*Probe(2))) << "0.36 s after the close";
        EXPECT_EQ(Minigames().GetFinishEffect(), nullptr);
    }
}

TEST_F(MiniFinishEffectTest, GoesWithItsMinigame)
{
    const struct Case {
        const char* name;
        bool deleteAll; // else the block completes at once (F11's Complete)
    } cases[] = {{"a level change", true}, {"a completion before the effect ends", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SolveBox(false);
        if (c.deleteAll) {
            Minigames().DeleteAll();
        } else {
            Probe(2)->Complete();
            // In this one frame the level completes the block, and the minigames then delete probe
            // 2 together with the effect that points at it.
            Frame();
            EXPECT_TRUE(Called("2.deleted"));
        }
        EXPECT_EQ(Minigames().GetFinishEffect(), nullptr);
        // Nothing is left to complete a deleted minigame later.
        Run(5000, 100);
        EXPECT_FALSE(Minigames().IsFinishEffectRunning());
    }
}

TEST_F(MiniFinishEffectTest, TheWindowsEndTakesARunningEffect)
{
    SolveBox(false);
    // Nothing ends the effect beforehand, so the window is destroyed while the effect still points
    // at probe 2.
    window.reset();
    EXPECT_TRUE(Called("2.deleted"));
    EXPECT_EQ(CMinigameManager::Instance(), nullptr);
}

TEST_F(MiniFinishEffectTest, ASaveAtOnceAfterTheSolveHoldsThePuzzleSolved)
{
    SolveBox(false);
    // Quit (or the menu) during the effect: the effect ends first and asks
    // for the completion, which runs no chain yet.
    Minigames().EndFinishEffectNow();
    EXPECT_EQ(Minigames().GetFinishEffect(), nullptr);
    ASSERT_NE(Probe(2), nullptr);
    // The request is there, but the level has not been updated since, so no script has reacted to
    // it. This is the state that the save has to carry over.
    EXPECT_TRUE(Requested(*Probe(2)));
    ka::CQuestLevel& level = *window->GetLevel();
    EXPECT_FALSE(level.IsRunningChain());
    ka::CSaveWriter writer;
    writer.Allocate(level.GetStateSize());
    level.SaveState(writer);
    ASSERT_FALSE(writer.Failed());

    // Resume: the new level's first update completes the requested block,
    // whose puzzle goes at once.
    ProbeMinigame::Made().clear();
    ASSERT_TRUE(window->StartLevel("L", "hall"));
    // Loaded before the first Frame, because that is where the blocks make their minigames; the
    // requested block then completes without one.
    ASSERT_TRUE(window->GetLevel()->LoadState(writer.GetData(), writer.GetSize()));
    Frame();
    const auto& scripts = static_cast<ka::CSceneScripts&>(*Scene("box").GetScripts());
    // Index 1 is the box's second block, the one probe 2 belonged to; index 0 is probe 1's and
    // must still be open.
    EXPECT_TRUE(static_cast<ka::scripts::CMinigameBlock&>(scripts.GetBlock(ka::BlockKind::Minigame, 1)).IsCompleted());
    EXPECT_FALSE(static_cast<ka::scripts::CMinigameBlock&>(scripts.GetBlock(ka::BlockKind::Minigame, 0)).IsCompleted());
    EXPECT_EQ(Minigames().GetCreatedCount(), 2u) << "probe 1 and the room's again, not probe 2";
}

TEST_F(MiniFinishEffectTest, TheWayBackToTheMenuSavesThePuzzleSolved)
{
    SolveBox(false);
    // Taken before the way to the menu begins, so the lambda can read the flag without going
    // through the probe.
    ka::scripts::CMinigameBlock* block = Probe(2)->GetBlock();
    std::vector<bool> requestedAtSave;
    window->onSave = [&] {
        requestedAtSave.push_back((block->GetFlags() & ka::scripts::CMinigameBlock::kRequested) != 0);
    };
    // A plain window stands in for the menu. The maker is taken back below so that it does not
    // stay set after this test.
    SetMainMenuMaker([](bool, bool) { return vx::gui::WindowPtr(new vx::gui::CBaseWindow("menu")); });
    window->ReturnToMainMenu(false, false);
    SetMainMenuMaker({});
    ASSERT_FALSE(requestedAtSave.empty());
    // The last save is the one that counts, since it is what a later start would find.
    EXPECT_TRUE(requestedAtSave.back()) << "the effect ended and asked for the completion before the save";
}

TEST_F(MiniFinishEffectTest, LeavingSavesTheSolveWhenTheCompletionsChainWaits)
{
    // The quest below uses the "block" command, which the scripts can run just when the game's
    // commands are registered.
    RegisterGameCommands();
    // Creates and selects a profile, without which there would be no path for the saved game.
    UseDifficulty(1);
    const std::u16string path = CSavedGame::CurrentSavePath();
    ASSERT_FALSE(path.empty());
    MiniScenes s;
    // The second block has the minigame's block as its input, so its commands start when the
    // puzzle is completed. The command then holds the chain for 1000 ms, long enough to leave in
    // the middle of it.
    s.boxScripts = MinigameBlock("b1", "probe") +
                   R"(<auto_action_block guid="a1" id="a1"><unblock_inputs><input guid="b1"/></unblock_inputs>)"
                   R"(<commands><block duration="1000"/></commands></auto_action_block>)";
    const auto minigameBlock = [this] {
        const auto& scripts = static_cast<ka::CSceneScripts&>(*Scene("box").GetScripts());
        return &static_cast<ka::scripts::CMinigameBlock&>(scripts.GetBlock(ka::BlockKind::Minigame, 0));
    };
    for (const bool chainRuns : {false, true}) {
        SCOPED_TRACE(chainRuns ? "as the completion's chain waits" : "during the effect");
        // Removes the save of the round before, so the file found later was written by this round.
        std::filesystem::remove(std::filesystem::path(path));
        Start(s);
        // Switched on after Start, so the saves asked for while the level opens do not reach the
        // disk.
        window->realSave = true;
        ShowBox();
        Minigames().Skip();
        ASSERT_TRUE(Minigames().IsFinishEffectRunning());
        if (chainRuns) {
            // 84 frames of 50 ms pass the effect's four seconds and leave about 0.2 s, so the
            // chain has begun but is still within its one second.
            Run(4200, 50);
            ASSERT_FALSE(Minigames().IsFinishEffectRunning());
            ASSERT_TRUE(minigameBlock()->IsCompleted());
            ASSERT_TRUE(window->GetLevel()->IsRunningChain()) << "the block command waits its second";
        }
        window->SaveOnLeaving();
        ASSERT_TRUE(std::filesystem::exists(std::filesystem::path(path))) << "a save is on disk";

        // The resume completes the block, and its chain runs from its start.
        window.reset();
        ProbeMinigame::Made().clear();
        CGameWindow::Parts parts;
        parts.Views = std::unique_ptr<TestViews>(views = new TestViews);
        parts.Hud = std::unique_ptr<TestHud>(hud = new TestHud);
        window = new TestWindow(std::move(parts));
        // Init is used in place of StartLevel so that the window finds its own way back to the
        // saved game.
        ASSERT_TRUE(window->Init(nullptr));
        Frame();
        EXPECT_TRUE(minigameBlock()->IsCompleted());
        EXPECT_TRUE(window->GetLevel()->IsRunningChain());
        // 1100 ms cover the full second of the command, which is needed because the chain starts
        // over and does not go on from where it was left.
        Run(1100, 50);
        EXPECT_FALSE(window->GetLevel()->IsBusy()) << "the chain ran to its end";
    }
}

// ---- The saved section ----

TEST_F(MinigameManagerTest, SectionIsTheCountThenKeyAndStateBackToBack)
{
    StartTwoInBox();
    // Gives the probes 101, 102 and 103, so a state handed to the wrong probe would show.
    for (int n = 1; n <= 3; ++n) Probe(n)->state = 100 + n;
    // The size asked for is a fixed reserve and more than these three entries need; the position
    // after Save below tells how much is really used.
    EXPECT_EQ(Minigames().GetSaveSize(), 7684);
    Minigames().PrepareSave();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"1.prepare_save", "2.prepare_save", "3.prepare_save"}));
    ka::CSaveWriter writer;
    writer.Allocate(Minigames().GetSaveSize());
    Minigames().Save(writer);
    // Four bytes hold the count and each entry takes 96 for the key and 4 for the probe's state: 4
    // + 3 x 100 = 304.
    EXPECT_EQ(writer.GetPosition(), 4 + 3 * (96 + 4));
    ka::CSaveReader reader(writer.GetData(), writer.GetSize());
    EXPECT_EQ(reader.ReadInt32(), 3);
    for (const char* key : {"probe_box", "probe_box", "probe_room"}) {
        EXPECT_STREQ(reader.ReadName().CStr(), key);
        // Read just to step over the state and reach the next key.
        reader.ReadInt32();
    }

    // Two of one key each get back their own state.
    for (int n = 1; n <= 3; ++n) Probe(n)->state = 0;
    // A second reader starts at the beginning again. The two entries named "probe_box" are told
    // apart by their order alone: the first goes to probe 1, the second to probe 2.
    ka::CSaveReader again(writer.GetData(), writer.GetSize());
    ASSERT_TRUE(Minigames().Load(again));
    EXPECT_EQ(Probe(1)->state, 101);
    EXPECT_EQ(Probe(2)->state, 102);
    EXPECT_EQ(Probe(3)->state, 103);
}

// A puzzle whose completion was asked for is done: the section leaves it out,
// and a section that still holds its entry (as earlier builds wrote it, the
// key alone) loads on the level whose block asked, where no puzzle is made.
TEST_F(MinigameManagerTest, APuzzleWhoseCompletionWasAskedForIsLeftOutAndItsEntryPassedOver)
{
    StartTwoInBox();
    // The level has not been updated yet, so probe 3 is still there when the section is written;
    // it is the request that leaves it out.
    Probe(3)->Complete();
    ka::CSaveWriter writer;
    writer.Allocate(Minigames().GetSaveSize());
    Minigames().Save(writer);
    ka::CSaveReader saved(writer.GetData(), writer.GetSize());
    EXPECT_EQ(saved.ReadInt32(), 2);
    for (const char* key : {"probe_box", "probe_box"}) {
        EXPECT_STREQ(saved.ReadName().CStr(), key);
        saved.ReadInt32();
    }
    Frame();
    ASSERT_EQ(Minigames().GetCreatedCount(), 2u) << "the room's block completed and its puzzle went";

    ka::CSaveWriter earlier;
    earlier.Allocate(Minigames().GetSaveSize());
    // Built by hand with a count of three. The first entry is a key without a state, so the next
    // key follows at once, and a reader that expected a state there would lose its place for both
    // others.
    earlier.WriteInt32(3);
    earlier.WriteName(ka::KeyString("probe_room"));
    for (std::int32_t state : {7, 8}) {
        earlier.WriteName(ka::KeyString("probe_box"));
        earlier.WriteInt32(state);
    }
    ka::CSaveReader withLevel(earlier.GetData(), earlier.GetSize());
    // With the level at hand the loader can see that the room's block has its completion, and
    // passes over the key. The values 7 and 8 show that it went on at the right byte.
    EXPECT_TRUE(Minigames().Load(withLevel, window->GetLevel()));
    EXPECT_EQ(Probe(1)->state, 7);
    EXPECT_EQ(Probe(2)->state, 8);
    ka::CSaveReader alone(earlier.GetData(), earlier.GetSize());
    EXPECT_FALSE(Minigames().Load(alone)) << "without the level the entry is no minigame's";
}

TEST_F(MinigameManagerTest, DamagedSectionsAreRefused)
{
    StartTwoInBox();
    // The count is written as given and not taken from the keys, so a section can claim more than
    // it holds. Each entry gets the same state, since the cases are about acceptance and not about
    // values.
    const auto section = [](std::int32_t count, const std::vector<std::string>& keys) {
        auto writer = std::make_unique<ka::CSaveWriter>();
        writer->Allocate(7684);
        writer->WriteInt32(count);
        for (const std::string& key : keys) {
            writer->WriteName(ka::KeyString(key.c_str()));
            writer->WriteInt32(7);
        }
        return writer;
    };
    // Two probes own the key "probe_box", so a third entry of it has no taker. The size 4 + 100 +
    // 50 ends the block in the middle of the second entry's key although the count promises two
    // full ones.
    const struct Case {
        const char* name;
        std::int32_t count;
        std::vector<std::string> keys;
        std::int32_t size; // of the block read; -1: all of it
        bool probeRefuses;
        bool loads;
    } cases[] = {
        {"every entry matched", 2, {"probe_box", "probe_room"}, -1, false, true},
        {"a key no minigame has", 1, {"puzzle_box"}, -1, false, false},
        {"more entries of a key than minigames", 3, {"probe_box", "probe_box", "probe_box"}, -1, false, false},
        {"a count over 30", 31, {}, -1, false, false},
        {"a negative count", -1, {}, -1, false, false},
        {"a count beyond the block", 2, {"probe_box", "probe_box"}, 4 + 100 + 50, false, false},
        {"a refused state", 1, {"probe_box"}, -1, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set in each round, because the same probes serve all the cases and a refusal must not
        // carry over to the next.
        Probe(1)->loads = !c.probeRefuses;
        const auto writer = section(c.count, c.keys);
        ka::CSaveReader reader(writer->GetData(), c.size < 0 ? writer->GetSize() : c.size);
        EXPECT_EQ(Minigames().Load(reader), c.loads);
        // Whether accepted or refused, the reader must not have gone past the end of the block it
        // was given.
        EXPECT_LE(reader.GetPosition(), reader.GetSize());
    }
}

} // namespace
} // namespace game::minitest
