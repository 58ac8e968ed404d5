// The game's thirty script keywords on a test level with named objects, for a
// real game window: what each one changes, what it refuses, and how long the
// waiting ones wait.
#include "game/play/commands/FlowCommands.h"
#include "game/play/commands/ObjectCommands.h"
#include "game/play/commands/TalkCommands.h"
#include "game/play/dialogs/GenericDialog.h"
#include "game/play/dialogs/WindowFader.h"
#include "game/play/hud/HintButton.h"
#include "game/play/minigame/Minigame.h"
#include "game/play/minigame/MinigameManager.h"
#include "game/play/profiles/ProfileManager.h"
#include "game/play/story/TutorManager.h"
#include "game/play/views/MinisceneView.h"
#include "game/play/views/ScenePreparation.h"
#include "graphics/texture/TextureManager.h"
#include "gui/WidgetFactory.h"
#include "scene/ClipObject.h"
#include "scene/ImageObject.h"
#include "tests/game/play/commands/commands_fixture.h"

#include <gtest/gtest.h>

#include <set>
#include <typeinfo>

namespace game::test {
namespace {

using Command = std::unique_ptr<ka::scripts::CCommandBase>;

// Reads the flag itself, so it tells whether a command hid the object without anything being
// drawn. Other cases here write the same bit as the number 2.
bool Hidden(const ka::CSceneObject& o) { return o.HasFlag(ka::kObjectHidden); }

// ---- Registration ----

TEST_F(CommandsTest, EveryKeywordMakesItsOwnCommand)
{
    struct Case {
        const char* keyword;
        const std::type_info& type;
    };
    // The rows stand in the order of kGameKeywords, because the loop compares the two lists index
    // by index. A new keyword needs its row at the same position, not just anywhere in the table.
    const Case cases[] = {{"take", typeid(CTakeCommand)},
                          {"say_bubble", typeid(CSayBubbleCommand)},
                          {"say", typeid(CSayCommand)},
                          {"remove", typeid(CRemoveCommand)},
                          {"open_scene", typeid(COpenSceneCommand)},
                          {"close_miniscene", typeid(CCloseMinisceneCommand)},
                          {"complete_level", typeid(CCompleteLevelCommand)},
                          {"set_visible", typeid(CSetVisibleCommand)},
                          {"terminate_clip", typeid(CTerminateClipCommand)},
                          {"show_film", typeid(CCutSceneCommand)},
                          {"hog_activate", typeid(CSetHogActivateCommand)},
                          {"hog_complete", typeid(CSetHogCompleteCommand)},
                          {"set_aura", typeid(CAuraCommand)},
                          {"check_hog_effect", typeid(CCheckHogEffect)},
                          {"catch", typeid(CCatchCommand)},
                          {"put_back", typeid(CPutBackCommand)},
                          {"add_page", typeid(CAddPageCommand)},
                          {"show_tutorial", typeid(CTutorCommand)},
                          {"ask_tutorial", typeid(CAskTutorCommand)},
                          {"set_disable", typeid(CSetDisableCommand)},
                          {"set_loop_sound", typeid(CSetLoopSoundCommand)},
                          {"set_music", typeid(CSetMusicCommand)},
                          {"block", typeid(CBlockCommand)},
                          {"update_minigame", typeid(CUpdateMinigameCommand)},
                          {"carry", typeid(CCarryCommand)},
                          {"set_flags", typeid(CSetFlagsCommand)},
                          {"add_flags", typeid(CAddFlagsCommand)},
                          {"end_game", typeid(CEndGameCommand)},
                          {"rnd_say", typeid(CRndSayCommand)},
                          {"uncatch_from_hand", typeid(CUncatchFromHandCommand)}};
    // An ASSERT, since the loop uses one index for both lists: with different sizes it could read
    // past the end of kGameKeywords.
    ASSERT_EQ(std::size(cases), kGameKeywords.size());
    // A profile that was asked already, so "ask_tutorial" shows no dialog.
    UseDifficulty(kDifficultyNormal);
    CProfileManager::Instance()->SetTutorialMode(2);
    Start();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].keyword);
        EXPECT_EQ(kGameKeywords[i], cases[i].keyword);
        // The same three values go to all the keywords, whether they suit the command or not. Only
        // the type that comes back matters here, so one level serves the whole loop.
        Command command = Run(cases[i].keyword, {"x", "1", "1"});
        ASSERT_NE(command, nullptr);
        // typeid of the dereferenced pointer gives the dynamic type, and the comparison is exact:
        // a class derived from the expected one would fail as well.
        EXPECT_EQ(typeid(*command), cases[i].type);
    }
    EXPECT_EQ(env.CountLog("Command is not registered"), 0);
}

// Sets up a state that each keyword could change, gives it too few or too many values, and then
// looks at the inventory, the speech, the message boxes and the open scene for a trace of it.
TEST_F(CommandsTest, AWrongParameterCountDoesNothing)
{
    struct Case {
        const char* keyword;
        std::vector<std::string> values;
    };
    // take, say and close_miniscene are tried on both sides of their single value. say_bubble
    // wants three, a text and two coordinates, so it is tried with two and with four.
    const Case cases[] = {{"take", {}},
                          {"take", {"key", "key"}},
                          {"say", {}},
                          {"say", {"5", "6"}},
                          {"remove", {"key", "key"}},
                          {"close_miniscene", {}},
                          {"close_miniscene", {"nook", "nook"}},
                          {"say_bubble", {"5", "10"}},
                          {"say_bubble", {"5", "10", "20", "30"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.keyword) + " with " + std::to_string(c.values.size()));
        // Each row gets a fresh level with a close-up open and the key in the inventory. Without
        // them, a remove or close_miniscene that wrongly ran would have nothing to change and the
        // row would pass anyway.
        Start();
        Views().OpenSceneByName("nook");
        for (int i = 0; i < 40; ++i) Frame();
        ASSERT_EQ(TopScene(), "nook");
        // Adding the key directly leaves it visible in the scene, so a take that ran after all
        // would show up as a hidden key.
        Inventory().AddItem(&Object("key"), false);
        // Boxes and speech are emptied after the setup and before the command, so whatever is
        // found later comes from the command.
        env.ClearMessageBoxes();
        Hush();

        Command command = Run(c.keyword, c.values);
        // An effect may start late or need its fade, as closing a scene does. The extra frames
        // give it time to appear before the state is compared.
        for (int i = 0; i < 40; ++i) Frame();
        EXPECT_TRUE(command->IsFinished());
        EXPECT_FALSE(Hidden(Object("key")));
        EXPECT_TRUE(Inventory().Contains(&Object("key")));
        EXPECT_EQ(Inventory().GetCount(), 1);
        EXPECT_EQ(Shown(), "");
        EXPECT_TRUE(Boxes().empty());
        EXPECT_EQ(TopScene(), "nook");
    }
}

// ---- Messages ----

TEST_F(CommandsTest, MissingThingsGetTheirMessageWithTheScriptTextAsIs)
{
    // Parameters are name and value pairs here, because open_scene reads its parameters by name;
    // Values() wraps the plain lists of the other rows into the same shape.
    struct Case {
        const char* keyword;
        std::vector<std::pair<std::string, std::string>> parameters;
        const char* box;
    };
    // The names with % signs must come out unchanged. If a name were ever used as a format string,
    // "%s" or "%d" would be replaced or read arguments that do not exist. The key and nook/shelf
    // do exist, so their warning is about the inventory and not about the lookup.
    const Case cases[] = {
        {"take", Values({"ghost"}), "Error / Object not found 'ghost'."},
        {"take", Values({"50%s%n"}), "Error / Object not found '50%s%n'."},
        {"remove", Values({"key"}), "Warning / Remove command failed. Object 'key' is not in inventory."},
        {"remove", Values({"nook/shelf"}), "Warning / Remove command failed. Object 'nook/shelf' is not in inventory."},
        {"open_scene", {{"scene", "nowhere"}}, "Error / Scene not found: 'nowhere'."},
        {"open_scene", {{"scene", "100%d"}}, "Error / Scene not found: '100%d'."},
    };
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        // All rows share one level, so the boxes of the row before have to go first; the
        // comparison below is with the complete list.
        env.ClearMessageBoxes();
        Command command = Make(c.keyword, c.parameters);
        EXPECT_TRUE(command->IsFinished());
        EXPECT_EQ(Boxes(), std::vector<std::string>{c.box});
    }
}

// The mark at the end of the sequence is the probe: it is set only if each command before it
// finished. The complete list of boxes is compared too, so the bare take and the remove of an
// unknown object must stay silent here.
TEST_F(CommandsTest, BadScriptTextLetsTheRestOfTheChainRun)
{
    // The room's opening chain: every command given something it cannot use.
    const std::string chain = "<scene_event_block guid=\"e1\" id=\"e1\" event=\"open\"><commands><sequence>"
                              "<take/><say text=\"x\" more=\"1\"/><remove object=\"ghost\"/>"
                              "<set_visible clip=\"layered\" layer=\"0\" visible=\"no\"/>"
                              "<set_visible clip=\"ghost\" layer=\"9\" visible=\"0\"/>"
                              "<terminate_clip clip=\"ghost\" index=\"-1\"/><set_flags flags=\"abc\" object=\"ghost\"/>"
                              "<add_flags flags=\"1\"/><catch object=\"ghost\"/><hog_complete object=\"ghost\"/>"
                              "<open_scene scene=\"nowhere\"/><close_miniscene scene=\"nowhere\"/>"
                              "<block duration=\"text\"/><say_bubble text=\"1\"/><mark v=\"after\"/>"
                              "</sequence></commands></scene_event_block>";
    Start(CommandsQuest(chain));
    // The block with an unreadable duration needs an update with frame time before it finishes, so
    // the chain cannot reach its mark without some frames.
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(ka::test::JoinedMarks(), "after");
    // Reaching the mark is not enough: a command could finish and still leave the level busy or
    // the scene blocked for the player.
    EXPECT_FALSE(window->IsLevelBusy());
    EXPECT_FALSE(Views().IsInputBlocked());
    // Opening and closing a missing scene: the view manager's message, once each.
    EXPECT_EQ(Boxes(), std::vector<std::string>(2, "Error / Scene not found: 'nowhere'."));
    EXPECT_EQ(env.CountLog("Command is not registered"), 0);
}

// ---- Speech ----

TEST_F(CommandsTest, TheAuraDecidesWhatIsSaid)
{
    struct Case {
        std::int32_t aura;
        const char* keyword;
        std::vector<std::string> values;
        const char* shown;
    };
    // Under aura 5, text 5 is spoken and text 6 is not; under aura 0 text 6 passes. The rnd_say
    // rows give the same text three times, so the random choice cannot change the result.
    const Case cases[] = {
        {0, "say", {"6"}, "text 6"},
        {5, "say", {"5"}, "text 5"},
        {5, "say", {"6"}, ""},
        {0, "rnd_say", {"7", "7", "7"}, "text 7"},
        {5, "rnd_say", {"6", "6", "6"}, ""},
        {5, "rnd_say", {"5", "5", "5"}, "text 5"},
    };
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.keyword) + " under aura " + std::to_string(c.aura));
        Hush();
        // The aura stays in the HUD from row to row, so each row sets its own, also when it is 0.
        Run("set_aura", {std::to_string(c.aura)});
        EXPECT_EQ(hud->GetAura(), c.aura);
        Run(c.keyword, c.values);
        EXPECT_EQ(Shown(), c.shown);
    }
    // 0 lifts the rule.
    Hush();
    // Sets a rule that would silence text 6 and lifts it again. Starting from 0 alone would not
    // show that the second command removed anything.
    Run("set_aura", {"5"});
    Run("set_aura", {"0"});
    Run("say", {"6"});
    EXPECT_EQ(Shown(), "text 6");
}

// Draws sixty times and compares the set of texts seen. With an even choice, one given text is
// missed with a chance of (2/3)^60, about 3 in 100 billion, so a failure points at the choice and
// not at bad luck. A draw that says nothing would add an empty string and fail too.
TEST_F(CommandsTest, RndSayPicksEachOfTheThree)
{
    Start();
    std::set<std::string> shown;
    for (int i = 0; i < 60; ++i) {
        Hush();
        Run("rnd_say", {"1", "2", "3"});
        shown.insert(Shown());
    }
    EXPECT_EQ(shown, (std::set<std::string>{"text 1", "text 2", "text 3"}));
}

// The first value is the text, the other two are the coordinates. The word "bubble" in what is
// shown tells this speech apart from that of a plain say.
TEST_F(CommandsTest, SayBubblePointsAtItsScenePoint)
{
    Start();
    Run("say_bubble", {"12", "300", "400"});
    EXPECT_EQ(Shown(), "bubble text 12");
}

// ---- Scenes ----

TEST_F(CommandsTest, OpenScene)
{
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> parameters;
        bool holdingUnderAura;
        bool cutscene;
        // The frames of 16 ms until the command finished (0: at once; the
        // switch happens at 0.35 s), the scene on top once all has settled.
        int frames;
        const char* top;
    };
    // The 22 follows from the switch time: 21 frames of 16 ms make 0.336 s, still under 0.35 s,
    // and the 22nd makes 0.352 s. Rows with 0 either refuse or do not wait, and the top scene
    // tells which. For "instantly" only the word "true" counts, wherever it stands among the
    // parameters.
    const Case cases[] = {
        {"a close-up opens with its fade", {{"scene", "nook"}}, false, false, 0, "nook"},
        {"a main scene waits for the switch", {{"scene", "yard"}}, false, false, 22, "yard"},
        {"the back neighbour is left to the player", {{"scene", "porch"}}, false, false, 0, "room"},
        {"instantly opens the back neighbour", {{"scene", "porch"}, {"instantly", "true"}}, false, false, 22, "porch"},
        {"instantly is read by name", {{"instantly", "true"}, {"scene", "porch"}}, false, false, 22, "porch"},
        {"another word is not instantly", {{"scene", "porch"}, {"instantly", "yes"}}, false, false, 0, "room"},
        {"a held object under an aura stops it", {{"scene", "yard"}}, true, false, 0, "room"},
        {"a cut-scene does not wait", {{"scene", "yard"}}, false, true, 0, "yard"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The rows end in different scenes, with a hand or aura that may be set, so none of them
        // can build on the one before.
        Start();
        cutscenes.busy = c.cutscene;
        // The refusal needs both parts, an object in the hand and an aura other than 0, so the row
        // sets them together.
        if (c.holdingUnderAura) {
            Hand().TakeWithIcon(&Object("key"), nullptr);
            hud->SetAura(3);
        }
        Command command = Make("open_scene", c.parameters);
        int frames = 0;
        bool switchedBefore = false;
        // The limit of 200 keeps a command that never finishes from hanging the run; the count
        // then differs from the table and the row fails.
        while (!command->IsFinished() && frames < 200) {
            // Taken before the frame runs, so after the loop it holds the state just before the
            // last frame. Together with the check afterwards this pins the switch to exactly that
            // frame. GetCurrent() may be null, hence the test for it first.
            switchedBefore = CViewSwitcher::GetCurrent() && CViewSwitcher::GetCurrent()->IsSwitched();
            Frame();
            // No chain drives this command, so the test updates it by hand. It does so after the
            // frame, so that the command can see a switch made in that same frame.
            command->Update();
            ++frames;
        }
        EXPECT_EQ(frames, c.frames);
        // A wait ends in the frame the switch happened, not later.
        if (frames > 0) {
            EXPECT_FALSE(switchedBefore);
            ASSERT_NE(CViewSwitcher::GetCurrent(), nullptr);
            EXPECT_TRUE(CViewSwitcher::GetCurrent()->IsSwitched());
        }
        // A finished command does not mean a finished fade: the close-up and the cut-scene row end
        // at frame 0 while their scene still has to arrive. Sixty frames let the transition end
        // before the top scene is read.
        for (int i = 0; i < 60; ++i) Frame();
        EXPECT_EQ(TopScene(), c.top);
    }
}

// The back neighbour's way is the back strip's: an exit naming it does
// nothing, and its author is told so, once however often it is clicked.
TEST_F(CommandsTest, AnExitToTheBackNeighbourIsLoggedOnce)
{
    Start();
    const std::string line = "the main scene's \"back\" neighbour in properties/arrows.xml; that way is the back "
                             "strip's, so the click does nothing";
    // Each click makes a new command, so the memory that the message was already given must live
    // outside the command object.
    for (int click = 0; click < 3; ++click) {
        Command command = Make("open_scene", {{"scene", "porch"}});
        EXPECT_TRUE(command->IsFinished());
    }
    EXPECT_EQ(env.CountLog(line), 1);
    EXPECT_EQ(env.CountLog("the exit \"room/"), 1) << "it names the scene of the exit";
    // The counter-check: opening an ordinary neighbour must not raise the count, which stays at
    // the one line from the first click.
    Make("open_scene", {{"scene", "yard"}});
    EXPECT_EQ(env.CountLog(line), 1) << "another neighbour opens without a word";
}

TEST_F(CommandsTest, CloseMinisceneClosesThatCloseUpWithItsFade)
{
    Start();
    Views().OpenSceneByName("nook");
    // The opening fade has to be over first; the ASSERT after it makes sure there is an open
    // close-up to close.
    for (int i = 0; i < 40; ++i) Frame();
    ASSERT_EQ(TopScene(), "nook");
    Command command = Run("close_miniscene", {"nook"});
    // The command is done at once while the fade still runs: the fader is there right after it,
    // and the room is on top only after further frames. A chain therefore goes on during the fade.
    EXPECT_TRUE(command->IsFinished());
    EXPECT_TRUE(Views().HasViewFader(&Scene("nook"), true));
    for (int i = 0; i < 40; ++i) Frame();
    EXPECT_EQ(TopScene(), "room");
}

TEST_F(CommandsTest, CompleteLevelAndEndGameReachTheWindow)
{
    Start();
    EXPECT_TRUE(Run("complete_level", {})->IsFinished());
    EXPECT_TRUE(window->IsLevelCompletePending());

    // A new level, so the completion left pending above cannot influence what end_game does.
    Start();
    EXPECT_TRUE(Run("end_game", {})->IsFinished());
    // end_game only leaves a request: the window is not finished when the command returns and
    // becomes so during its next frame.
    EXPECT_FALSE(window->IsGameFinished());
    Frame();
    EXPECT_TRUE(window->IsGameFinished());
}

TEST_F(CommandsTest, ShowFilmWaitsUntilTheCutSceneIsDone)
{
    Start();
    Command command = Run("show_film", {"intro"});
    EXPECT_EQ(cutscenes.played, std::vector<std::string>{"intro"});
    // Passing time alone must not end the wait. Five updates change nothing; the first update
    // after the player reports done does.
    for (int i = 0; i < 5; ++i) {
        Frame();
        command->Update();
    }
    EXPECT_FALSE(command->IsFinished());
    cutscenes.done = true;
    command->Update();
    EXPECT_TRUE(command->IsFinished());
}

// ---- Layers and clips ----

TEST_F(CommandsTest, SetVisibleKeepsLayerAndFlagInStep)
{
    struct Case {
        const char* layer;
        const char* visible;
        std::uint16_t flags; // of the clip object afterwards, from 0
        bool object2Visible; // "_object2" of its clip
    };
    // Hiding layer 2 sets 512, which is 1 << 9, and hides "_object2" with it. Layer 4 has no
    // "_object4" in this clip, so the flags stay 0; the other out-of-reach layers, among them a
    // negative one, must not touch "_object2" either.
    const Case cases[] = {
        {"2", "0", 512, false}, {"2", "1", 0, true}, {"0", "0", 0, true},
        {"9", "0", 0, true},    {"4", "0", 0, true}, {"-3", "0", 0, true},
    };
    Start();
    auto& clip = static_cast<ka::CClipObject&>(Object("layered"));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("layer ") + c.layer + " visible " + c.visible);
        // Flag and sub-object are both put back by hand. Resetting just one would let a row start
        // out of step and pass or fail because of the row before.
        clip.SetFlags(0);
        clip.GetClip().FindObject("_object2")->SetVisible(true);
        EXPECT_TRUE(Run("set_visible", {"layered", c.layer, c.visible})->IsFinished());
        EXPECT_EQ(clip.GetFlags(), c.flags);
        EXPECT_EQ(clip.GetClip().FindObject("_object2")->IsVisible(), c.object2Visible);
    }
    // Layers 0 and 9 have no bit: their sub-objects follow, the flags stay.
    auto& deep = static_cast<ka::CClipObject&>(Object("deep"));
    for (const char* layer : {"0", "9"}) {
        SCOPED_TRACE(layer);
        deep.SetFlags(0);
        Run("set_visible", {"deep", layer, "0"});
        // The temporary name lives until the end of the whole expression, so the pointer from
        // c_str() is still valid while FindObject reads it.
        EXPECT_FALSE(deep.GetClip().FindObject((std::string("_object") + layer).c_str())->IsVisible());
        EXPECT_EQ(deep.GetFlags(), 0);
    }
    // Showing clears what hiding set; by path from another scene too.
    Run("set_visible", {"layered", "2", "0"});
    // The third argument is the scene the command runs from. The path names the room, so the layer
    // is found although the script belongs to the nook.
    Run("set_visible", {"room/layered", "2", "1"}, "nook");
    EXPECT_EQ(clip.GetFlags(), 0);
}

TEST_F(CommandsTest, TerminateClipChoosesItsSubObject)
{
    struct Case {
        const char* index;
        const char* chosen;
    };
    // "layers" holds _object1, _object2, _object3 and base.
    const Case cases[] = {{"1", "_object2"}, {"3", "base"}, {"4", "_object1"}, {"99", "_object1"}, {"-1", "_object1"}};
    // One level serves all rows: the command chooses its sub-object anew each time. An index past
    // the last one, or a negative one, falls back to the first instead of failing.
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        Command command = Run("terminate_clip", {"layered", c.index});
        auto* terminate = dynamic_cast<CTerminateClipCommand*>(command.get());
        ASSERT_NE(terminate, nullptr);
        // One-frame objects: the first update with time stops the clip.
        EXPECT_EQ(FramesToFinish(*command, 16), 1);
    }
    // A clip object without sub-objects, and a missing one, finish at once.
    ASSERT_EQ(static_cast<ka::CClipObject&>(Object("bare")).GetClip().GetObjectCount(), 0u);
    EXPECT_TRUE(Run("terminate_clip", {"bare", "0"})->IsFinished());
    EXPECT_TRUE(Run("terminate_clip", {"ghost", "0"})->IsFinished());
}

TEST_F(CommandsTest, TerminateClipStopsOnceTheCappedTimeExceedsWhatRemains)
{
    Start();
    auto& walker = static_cast<ka::CClipObject&>(Object("walker"));
    // The clip must be playing beforehand, or finding it stopped at the end would prove nothing.
    ASSERT_TRUE(walker.IsPlaying());
    // "step" runs 1000 ms; at 300 ms of local time 700 remain.
    walker.GetClip().SetTime(300);
    Command command = Run("terminate_clip", {"walker", "0"});
    ASSERT_FALSE(command->IsFinished());
    // Frames of 250 ms count as 100: the eighth frame passes 700.
    EXPECT_EQ(FramesToFinish(*command, 250), 8);
    EXPECT_FALSE(walker.IsPlaying());
}

// ---- Timing ----

TEST_F(CommandsTest, BlockRefusesSceneClicksUntilItsTimeHasPassed)
{
    struct Case {
        const char* ms;
        int frameMs;
        int frames; // updates until the block is lifted
    };
    // 500 ms in frames of 100: lifted at the sixth (600 > 500); frames of
    // 250 ms count as 100. 0 lifts at the first update with frame time.
    const Case cases[] = {{"500", 100, 6}, {"500", 250, 6}, {"0", 16, 1}, {"x", 16, 1}};
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.ms) + " in frames of " + std::to_string(c.frameMs));
        Command command = Run("block", {c.ms});
        // The block holds as soon as the command has run, before its first update, so there is no
        // frame in which a click could slip through.
        EXPECT_TRUE(Views().IsInputBlocked());
        EXPECT_FALSE(Views().OnClick({900, 900}, ka::KeyString("")));
        // A frame without time lifts nothing.
        env.Step(0);
        command->Update();
        EXPECT_FALSE(command->IsFinished());
        EXPECT_EQ(FramesToFinish(*command, c.frameMs), c.frames);
        EXPECT_FALSE(Views().IsInputBlocked());
    }
    // A chain deleted while it blocks lifts the block.
    Command dropped = Run("block", {"100000"});
    // The 100 seconds have not passed, so only the destruction of the command can lift the block.
    // Without that, a deleted chain would leave the scene refusing clicks for good.
    dropped.reset();
    EXPECT_FALSE(Views().IsInputBlocked());
}

// A minigame that only counts its activations.
class CountingMinigame final : public CMinigame {
public:
    void Init() override {}
    void Solve() override {}
    void Update() override {}
    bool OnPointerDown(const vx::misc::IntVector&) override { return false; }
    bool OnPointerMove(const vx::misc::IntVector&) override { return false; }
    void OnActivate() override { ++activations; }
    // Static because the registry's factory creates the object and the test keeps no pointer to
    // it. The count therefore outlives each level and has to be set to 0 before it is used.
    inline static int activations = 0;
};

TEST_F(CommandsTest, UpdateMinigameActivatesTheTopScenesMinigamesAfterMoreThan120Ms)
{
    struct Case {
        int frameMs;
        int frames; // updates until the minigame is active
    };
    // 16 ms: 0.128 s at the eighth; 50 ms: 0.15 s at the third; 250 ms counts as 100.
    const Case cases[] = {{16, 8}, {50, 3}, {250, 2}};
    // Has to come before Start, since the level creates its minigames while it loads and looks up
    // the name from the block's "minigame" attribute.
    ka::CMinigameRegistry::Instance().Register(
        "counting", [](const vx::misc::CHashedString&) -> ka::CMinigameBase* { return new CountingMinigame; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frameMs);
        Start(CommandsQuest("<minigame_block guid=\"mg\" id=\"mg\" minigame=\"counting\"/>"));
        CMinigameManager& minigames = window->GetMinigameManager();
        // Created but not active is the starting point; an already active minigame would make the
        // final count of 1 meaningless.
        ASSERT_EQ(minigames.GetCreatedCount(), 1u);
        ASSERT_EQ(minigames.GetActiveCount(), 0u);
        // Reset after the level has started, so that only activations caused by the command are
        // counted.
        CountingMinigame::activations = 0;
        Command command = Run("update_minigame", {});
        EXPECT_FALSE(command->IsFinished());
        EXPECT_EQ(FramesToFinish(*command, c.frameMs), c.frames);
        EXPECT_EQ(minigames.GetActiveCount(), 1u);
        EXPECT_EQ(CountingMinigame::activations, 1);
    }
}

TEST_F(CommandsTest, OpenSceneLetsTheSkipButtonSkipUnlessThePointedObjectWasUsedUp)
{
    struct Case {
        std::uint16_t flags; // of the exit under the pointer
        bool pointed;        // false: the pointer has left the exit already
        bool enabled;
    };
    // Registered here again, so this test also works when it is run on its own.
    ka::CMinigameRegistry::Instance().Register(
        "counting", [](const vx::misc::CHashedString&) -> ka::CMinigameBase* { return new CountingMinigame; });
    // Off the exit, an earlier puzzle's "no skip" does not carry over.
    for (const Case c : {Case{0, true, true}, Case{64, true, false}, Case{0, false, true}, Case{64, false, true}}) {
        SCOPED_TRACE(testing::Message() << c.flags << (c.pointed ? " pointed" : " not pointed"));
        // The level gets both an exit to the nook and a minigame inside it; the check that follows
        // makes sure the skip button has a puzzle to apply to.
        Start(CommandsQuest(ExitXml("sx", "nook_spot", "nook"),
                            "<minigame_block guid=\"mg\" id=\"mg\" minigame=\"counting\"/>"));
        ASSERT_TRUE(window->GetMinigameManager().HasMinigameInScene("nook"));
        CHintButton& skip = hud->GetSkipButton();
        // Starts from the opposite of the expected state, so the row passes only if open_scene
        // really sets the button.
        skip.SetEnabledForMinigame(!c.enabled, "nook");
        Object("nook_spot").SetFlags(c.flags);
        // Hovering sets which object is pointed at. The first point lies on the exit and the
        // second away from it, so flag 64 counts in one case and is ignored in the other.
        Views().OnHover(c.pointed ? vx::misc::IntVector{925, 925} : vx::misc::IntVector{5, 5}, ka::KeyString(""));
        Make("open_scene", {{"scene", "nook"}});
        EXPECT_EQ(skip.IsEnabled(), c.enabled);
    }
}

TEST_F(CommandsTest, UncatchFromHandLastsOneFrame)
{
    Start();
    Hand().TakeWithIcon(&Object("key"), nullptr);
    Command command = Run("uncatch_from_hand", {});
    // Unlike most commands here it is not done on creation; the chain behind it resumes only after
    // one update with frame time.
    EXPECT_FALSE(command->IsFinished());
    EXPECT_EQ(FramesToFinish(*command, 16), 1);
    // Despite its name the command leaves the hand alone: the key is still held after it has
    // finished.
    EXPECT_EQ(Hand().GetHeldObject(), &Object("key"));
}

// ---- Inventory and hand ----

TEST_F(CommandsTest, TakeHidesOnlyWhatTheInventoryTook)
{
    Start();
    Command command = Run("take", {"key"});
    EXPECT_TRUE(command->IsFinished());
    EXPECT_TRUE(Inventory().Contains(&Object("key")));
    EXPECT_EQ(Inventory().GetCount(), 1);
    EXPECT_TRUE(Hidden(Object("key")));

    // A full inventory refuses the lamp, which stays where the player sees it.
    for (int i = 1; i < 20; ++i) Inventory().AddItem(&Object(("cell" + std::to_string(i)).c_str()), false);
    ASSERT_EQ(Inventory().GetCount(), 20);
    Run("take", {"lamp"});
    // Hiding depends on the inventory's answer. Were the lamp hidden regardless, it would be
    // neither in the scene nor in the inventory, and the player could not get it any more.
    EXPECT_FALSE(Hidden(Object("lamp")));
    EXPECT_FALSE(Inventory().Contains(&Object("lamp")));
}

TEST_F(CommandsTest, RemoveTakesFromTheInventoryByNameOrPath)
{
    Start();
    Inventory().AddItem(&Object("key"), false);
    Inventory().AddItem(&Object("shelf", "nook"), false);
    // Cleared before the commands, so an empty list at the end means that neither name nor path
    // led to the "not in inventory" warning.
    env.ClearMessageBoxes();
    Run("remove", {"key"});
    Run("remove", {"nook/shelf"});
    EXPECT_EQ(Inventory().GetCount(), 0);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(CommandsTest, Catch)
{
    struct Case {
        const char* what;
        const char* object;
        std::uint16_t flags; // set on the object before
        bool handFull;
        bool taken;
        const char* icon;   // the texture carried, or empty
        const char* visual; // the clip object carried, or empty
    };
    // Flag 2 is hidden and 1 is disabled, so 3 is both. A hidden object can be caught only if it
    // is disabled as well, and a full hand refuses in any case. The remaining rows differ in where
    // the picture comes from: the object itself, another image, a clip, or the texture.
    const Case cases[] = {
        {"a hidden, enabled object", "key", 2, false, false, "", ""},
        {"a full hand", "key", 0, true, false, "", ""},
        {"a hidden, disabled object", "key", 3, false, true, "key", ""},
        {"a hint naming an image", "lamp", 0, false, true, "lamp_icon", ""},
        {"a hint naming a clip", "torch", 0, false, true, "", "torch_look"},
        {"the hint !", "bag", 0, false, true, "bag", ""},
        {"an area without a picture", "twin", 0, false, true, "icons_test", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Start();
        ka::CSceneObject& object = Object(c.object);
        object.SetFlags(c.flags);
        ka::CSceneObject& other = Object("shelf", "nook");
        if (c.handFull) Hand().TakeWithIcon(&other, nullptr);
        EXPECT_TRUE(Run("catch", {c.object})->IsFinished());
        // Three outcomes: the caught object, the one that was held before and must not be
        // replaced, or an empty hand.
        EXPECT_EQ(Hand().GetHeldObject(), c.taken ? &object : (c.handFull ? &other : nullptr));
        // A caught object disappears from the scene; a refused one keeps the visibility it had, so
        // it is hidden only if the row hid it.
        EXPECT_EQ(Hidden(object), c.taken || (c.flags & 2) != 0);
        EXPECT_EQ(Inventory().GetCount(), 0);
        if (!c.taken) continue;
        if (*c.visual) {
            EXPECT_EQ(Hand().GetClipVisual(), &static_cast<ka::CClipObject&>(Object(c.visual)).GetClip());
        } else if (std::string(c.icon) == "icons_test") {
            EXPECT_EQ(Hand().GetIcon(), vx::graphics::CTextureManager::Instance().GetTexture("icons_test"));
            // Needed beside the comparison above: if the texture failed to load, both sides would
            // be null and compare equal.
            EXPECT_NE(Hand().GetIcon(), nullptr);
        } else {
            EXPECT_EQ(Hand().GetIcon(), static_cast<ka::CImageObject&>(Object(c.icon)).GetImage());
            EXPECT_NE(Hand().GetIcon(), nullptr);
        }
    }
}

TEST_F(CommandsTest, PutBackCarryAndTheHand)
{
    struct Case {
        const char* keyword;
        bool inInventory;
        bool heldVisible;      // the held object afterwards
        bool usedUp;           // flag 64
        std::size_t inventory; // objects left
    };
    // What happens depends on where the held object came from. put_back shows a scene object again
    // but leaves an inventory object hidden and in its place. carry uses the object up: one from
    // the scene gets flag 64, one from the inventory is taken out of it without the flag.
    const Case cases[] = {
        {"put_back", false, true, false, 0},
        {"put_back", true, false, false, 1},
        {"carry", false, false, true, 0},
        {"carry", true, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.keyword) + (c.inInventory ? " from the inventory" : " from the scene"));
        Start();
        ka::CSceneObject& key = Object("key");
        // Hidden beforehand, as a caught object is, so that put_back has something to undo.
        key.AddFlags(ka::kObjectHidden);
        if (c.inInventory) Inventory().AddItem(&key, false);
        Hand().TakeWithIcon(&key, nullptr);
        EXPECT_TRUE(Run(c.keyword, {})->IsFinished());
        EXPECT_EQ(Hand().GetHeldObject(), nullptr);
        EXPECT_EQ(!Hidden(key), c.heldVisible);
        EXPECT_EQ(key.HasFlag(64), c.usedUp);
        EXPECT_EQ(static_cast<std::size_t>(Inventory().GetCount()), c.inventory);
    }
    // An empty hand: nothing.
    Start();
    // With nothing held both commands must cope with a null object and still finish, or the chain
    // would stop there.
    EXPECT_TRUE(Run("put_back", {})->IsFinished());
    EXPECT_TRUE(Run("carry", {})->IsFinished());
}

// ---- Flags ----

TEST_F(CommandsTest, SetFlagsReplacesAndLogsWithThePath)
{
    Start();
    // Starting from 3 separates replacing from adding: adding 72 would give 75.
    Object("key").SetFlags(3);
    Run("set_flags", {"72", "key"}, "room");
    Run("set_flags", {"5", "room/lamp"}, "nook");
    Run("set_flags", {"9", "ghost"});
    EXPECT_EQ(Object("key").GetFlags(), 72);
    EXPECT_EQ(Object("lamp").GetFlags(), 5);
    const std::vector<std::string> lines = env.LogLines();
    // The line must carry the log tag and end with the message right after its "]: ", so text
    // added behind the message fails too.
    const auto logged = [&](const std::string& message) {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.find("[game][2]: ") != std::string::npos && line.ends_with("]: " + message);
        });
    };
    // The message ends in its own newline, which ends its line: no empty line follows it.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string()), 0);
    const std::string bar(36, '=');
    // The script said only "key"; the log gives the full path, completed with the scene the
    // command ran from.
    EXPECT_TRUE(logged(bar + " set flags to room/key as 72"));
    EXPECT_TRUE(logged(bar + " set flags to room/lamp as 5"));
    EXPECT_TRUE(logged(bar + " object ghost not found"));
}

TEST_F(CommandsTest, FlagCommands)
{
    struct Case {
        const char* keyword;
        std::vector<std::string> values;
        const char* object;
        std::uint16_t before, after;
    };
    // add_flags combines: 1 with 6 gives 7. hog_activate turns 3 into 34, clearing 1 and setting
    // 32; hog_complete turns it into 6, clearing 1 and setting 4. set_disable sets bit 1 for "1"
    // and clears it for 0 or 2. hog_activate does not follow a path, so "room/key" leaves the key
    // at 3, and flags for the shelf leave the key at 1.
    const Case cases[] = {
        {"add_flags", {"6", "key"}, "key", 1, 7},   {"add_flags", {"256", "nook/shelf"}, "key", 1, 1},
        {"hog_activate", {"key"}, "key", 3, 34},    {"hog_complete", {"key"}, "key", 3, 6},
        {"set_disable", {"key", "1"}, "key", 2, 3}, {"set_disable", {"key", "0"}, "key", 3, 2},
        {"set_disable", {"key", "2"}, "key", 3, 2}, {"hog_activate", {"room/key"}, "key", 3, 3},
    };
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.keyword) + " " + c.values[0]);
        Object(c.object).SetFlags(c.before);
        EXPECT_TRUE(Run(c.keyword, c.values)->IsFinished());
        EXPECT_EQ(Object(c.object).GetFlags(), c.after);
    }
    // Every object of the name.
    Run("set_disable", {"twin", "1"});
    // Several objects may share a name, so the test walks the scene's whole list instead of asking
    // for one object by name.
    for (const auto& o : Scene("room").GetObjects())
        if (std::string(o->GetName().CStr()) == "twin") {
            EXPECT_TRUE(o->HasFlag(ka::kObjectDisabled));
        }
}

TEST_F(CommandsTest, HardModeHidesTheMarkedClips)
{
    struct Case {
        int difficulty;
        bool hidden;
    };
    for (const Case c : {Case{kDifficultyNormal, false}, Case{kDifficultyHard, true}}) {
        SCOPED_TRACE(c.difficulty);
        UseDifficulty(c.difficulty);
        Start();
        // Shown again after the scene preparation, so the commands are what hides them.
        for (ka::CSceneObject* o : {&Object("glint"), &Object("yard_glint", "yard"), &Object("clip_tort_aura")})
            o->ClearFlags(ka::kObjectHidden);
        // From the yard, with the room in the main view: both scenes.
        Run("check_hog_effect", {}, "yard");
        EXPECT_EQ(Hidden(Object("glint")), c.hidden);
        EXPECT_EQ(Hidden(Object("yard_glint", "yard")), c.hidden);
        // This command hides a mark too: with this track, the clip "clip_tort_aura" vanishes on
        // hard and stays on normal, just as check_hog_effect treats its own marks.
        Run("set_music", {"gameplay_music_cake"});
        EXPECT_EQ(Hidden(Object("clip_tort_aura")), c.hidden);
        // The profile manager is global. It is shut down at the end of each pass so the next
        // difficulty, and later tests, do not inherit it.
        CProfileManager::Shutdown();
    }
}

// ---- Diary, tutorial, music ----

TEST_F(CommandsTest, AddPageAndShowTutorialReachTheirParts)
{
    // A player who wants tutorials, so the tutorial starts.
    UseDifficulty(kDifficultyNormal);
    // Set before the level starts and the command runs; mode 1 is the value a "yes" to the
    // tutorial question leaves behind.
    CProfileManager::Instance()->SetTutorialMode(1);
    Start();
    // Pages count from 1; the diary keeps their indices.
    Run("add_page", {"3", "0"});
    // Page "3" is stored as index 2. The second value decides about opening: with "0" the book
    // button only announces a new page, with "1" the diary opens.
    EXPECT_EQ(hud->GetDiary().GetAddedPages(), std::vector<std::int32_t>{2});
    EXPECT_EQ(hud->GetBookButton().GetMode(), CBookButton::kNewPage);
    EXPECT_NE(hud->GetDiary().GetState(), CDiary::kOpen);
    Run("add_page", {"4", "1"});
    EXPECT_EQ(hud->GetDiary().GetAddedPages(), (std::vector<std::int32_t>{2, 3}));
    EXPECT_EQ(hud->GetDiary().GetState(), CDiary::kOpening) << "opened at once";

    // The count before is kept because the starting level may have built saves already; only the
    // one build added by show_tutorial is checked.
    const int builds = saveBuilds;
    Run("show_tutorial", {"first_steps"});
    EXPECT_EQ(window->GetTutorManager().GetStartedName(), "first_steps");
    EXPECT_EQ(saveBuilds, builds + 1);
}

// A yes/no dialog's template, so the question can be shown and answered.
void WriteQuestionTemplate(vx::test::EngineEnvironment& env)
{
    // Builds one button element; the buttons differ only in id and x, so the yes/no dialog finds
    // the ones it looks up by name.
    const auto button = [](const char* name, int x) {
        return std::string("<button_widget id=\"") + name + "\" abs_pos=\"true\" x=\"" + std::to_string(x) +
               "\" y=\"300\" width=\"150\" height=\"50\"/>";
    };
    env.WriteFile("properties/gui.xml", "<?xml version=\"1.0\"?>\n<GUI><window id=\"generic_dialog_with_title\" "
                                        "width=\"600\" height=\"400\">" +
                                            button("ok_button", 225) + button("cancel_button", 350) +
                                            button("yes_button", 100) + button("no_button", 350) +
                                            "<label_widget id=\"title_label\"/><label_widget id=\"message_label\"/>"
                                            "</window></GUI>\n");
}

TEST_F(CommandsTest, AskTutorial)
{
    struct Case {
        const char* what;
        int difficulty;
        int modeBefore;
        const char* answer; // the button pressed, or none
        bool asked;         // a dialog was shown
        int framesToFinish; // updates until the command finished (0: at once)
        int mode;           // the tutorial mode then
    };
    // Mode 0 means not asked yet, 1 yes and 2 no. Hard mode moves 0 to 2 without a question. The
    // -1 stands for a command still waiting when the frame limit is reached.
    const Case cases[] = {
        {"hard: no tutorials, nothing asked", kDifficultyHard, 0, nullptr, false, 0, 2},
        {"yes", kDifficultyNormal, 0, "yes_button", true, 1, 1},
        {"no", kDifficultyNormal, 0, "no_button", true, 1, 2},
        {"unanswered: it waits", kDifficultyNormal, 0, nullptr, true, -1, 0},
        {"asked before: not asked again", kDifficultyNormal, 1, nullptr, false, 0, 1},
        {"declined before: not asked again", kDifficultyNormal, 2, nullptr, false, 0, 2},
    };
    WriteQuestionTemplate(env);
    vx::gui::RegisterStandardWidgets();
    // Without profiles, or with none current, nobody is asked: no answer
    // could be kept, so the question would never end its chain.
    Start();
    EXPECT_TRUE(Run("ask_tutorial", {})->IsFinished());
    EXPECT_FALSE(window->GetModalWindow());
    // Now a profile manager exists but no profile is current, the second way of having nowhere to
    // keep an answer.
    CProfileManager::Create(env.Folder().Path().u16string() + u"/saves");
    Start();
    EXPECT_TRUE(Run("ask_tutorial", {})->IsFinished());
    EXPECT_FALSE(window->GetModalWindow());
    // The window goes before the profile manager, here and at the end of each row, so no level is
    // alive while the profiles are taken away.
    window.reset();
    CProfileManager::Shutdown();

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UseDifficulty(c.difficulty);
        CProfileManager::Instance()->SetTutorialMode(c.modeBefore);
        Start();
        Command command = Run("ask_tutorial", {});
        // The dialog is not the modal window itself but sits inside a fader. Without a modal
        // window the cast gets null and gives null, which stands for "not asked".
        auto* fader = dynamic_cast<CWindowFader*>(window->GetModalWindow().get());
        EXPECT_EQ(fader != nullptr, c.asked);
        if (fader) {
            auto* dialog = dynamic_cast<CGenericDialog*>(fader->GetDialog().get());
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->GetMessageId(), 55);
            EXPECT_EQ(dialog->GetTitleId(), 56);
            EXPECT_EQ(dialog->GetMode(), CGenericDialog::kYesNo);
            EXPECT_TRUE(dialog->IsUsable());
            // Delivers the press as the button's own event, before any frame has run. The command
            // does not react within the call but sees the answer at its next update, hence the 1
            // in the table.
            if (c.answer) dialog->OnEvent("pressed", dialog->GetButton(c.answer));
        }
        // The limit of 20 frames keeps the unanswered row from waiting forever.
        EXPECT_EQ(FramesToFinish(*command, 16, 20), c.framesToFinish);
        EXPECT_EQ(CProfileManager::Instance()->GetTutorialMode(), c.mode);
        window.reset();
        CProfileManager::Shutdown();
    }
}

} // namespace
} // namespace game::test
