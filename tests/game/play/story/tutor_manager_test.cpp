// The tutorial on its own: the steps read from tutorial.xml, the click gate,
// the arrows and messages, and its block of the saved game. The game around
// it (profile mode, hand, close-ups, diary, speech line, panel) is recorded.
#include "game/play/story/TutorManager.h"

#include "core/log/Log.h"
#include "core/settings/SettingsGroup.h"
#include "core/text/StringTable.h"
#include "game/play/hud/Hand.h"
#include "graphics/Renderer.h"
#include "graphics/texture/TextureManager.h"
#include "tests/game/play/commands/commands_fixture.h"
#include "tests/game/play/minigame/minigame_fixture.h"
#include "tests/support/EngineEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace game::test {
namespace {

// Runs the tutorial manager with its links to the game replaced, and checks its steps, click gate,
// effects and saved block. TestTutor overrides the virtual hooks: questions about the profile,
// level and reach are answered from fields a test sets, and requests to the game are noted in
// calls. A test starts a tutorial from the file TutorTest writes, matches clicks through CheckStep
// and lets Frame carry the manager on. Save's block is read by Load into a fresh manager, and
// TutorHandTest does that loading in a real game window.
class TestTutor final : public CTutorManager {
public:
    // With 1 a tutorial starts; 0 and 2 leave the manager idle.
    int mode = 1;
    std::string held;
    vx::misc::IntVector panel{300, 960};
    // Requests in the order they were made, each a short word and its argument, so a test can
    // compare the whole list or just its last entry.
    std::vector<std::string> calls;
    // Names the level lacks.
    std::vector<std::string> missing;

protected:
    int GetTutorialMode() const override { return mode; }
    ka::KeyString GetHeldPath() const override { return ka::KeyString(held.c_str()); }
    void TakeIntoHand(const std::string& path) override { calls.push_back("hand " + path); }
    void OpenCloseup(const char* scene) override { calls.push_back(std::string("closeup ") + scene); }
    void OpenDiary() override { calls.push_back("diary"); }
    void HideSpeech() override { calls.push_back("hide speech"); }
    vx::misc::IntVector PreparePanel(const char* item) override
    {
        calls.push_back(std::string("panel ") + item);
        return panel;
    }
    bool LevelHasObject(const std::string& name) const override { return !Lacks(name); }
    bool LevelHasScene(const std::string& name) const override { return !Lacks(name); }
    // One list serves objects and scenes alike, so a test takes away a close-up's scene in the
    // same way as an object.
    bool Lacks(const std::string& name) const { return std::ranges::find(missing, name) != missing.end(); }

public:
    bool atRest = true;
    // Names the player cannot reach now.
    std::vector<std::string> outOfReach;

protected:
    bool IsGameAtRest() const override { return atRest; }
    // Either name being listed is enough to fail, so a test can make a step unreachable through
    // the item it wants in the hand while its object stays in reach.
    bool CanReach(const std::string& object, const std::string& hand) const override
    {
        return std::ranges::find(outOfReach, object) == outOfReach.end() &&
               std::ranges::find(outOfReach, hand) == outOfReach.end();
    }
};

// The steps are shaped for the tests below. Step 0 repeats its message and holds a stray click;
// step 1 has an empty id and shares message 5 and arrow 7 with step 0; step 2 takes three clicks;
// step 3 names a panel item. The tutorial "other" comes first, so "first" has to be found by its
// id and not by its place.
constexpr const char* kTutorials = R"(<?xml version="1.0"?>
<tutorials>
  <tutor id="other"><step id="x" object="y"/></tutor>
  <tutor id="first">
    <step id="notes" object="open_notes" hand="">
      <click id="ignored" object="lamp"/>
      <arrow id="7" angle="90" x="100" y="200"/>
      <message id="7" label="8" x="10" y="20"/>
      <message id="5" label="6" x="30" y="40"/>
    </step>
    <step id="" object="lamp" hand="key" closeup="lamp_closeup" diary="true">
      <message id="5" label="6" x="30" y="40"/>
      <arrow id="7" angle="0" x="100" y="200"/>
    </step>
    <step parallel="true">
      <click id="a" object="one" hand=""/>
      <click id="b" object="two" hand=""/>
      <click id="c" object="three" hand=""/>
      <arrow id="a" x="1" y="1"/><arrow id="b" x="2" y="2"/><arrow id="c" x="3" y="3"/>
    </step>
    <step id="panel" object="panel_charm"><arrow id="p" x="999" y="900"/></step>
  </tutor>
</tutorials>)";

class TutorTest : public ::testing::Test {
protected:
    // Tests with steps of their own write over this same path before they start a tutorial.
    void SetUp() override { env.WriteFile("properties/tutorial.xml", kTutorials); }
    // One frame of ms.
    void Frame(int ms = 16)
    {
        // The clock moves first, so the update that follows sees these milliseconds as passed.
        env.Step(ms);
        tutor.Update();
    }
    // Started and on its first step.
    void Begin()
    {
        tutor.StartTutor("first");
        Frame();
        // A fatal failure here returns from Begin only; the calling test carries on.
        ASSERT_NE(tutor.GetCurrentStep(), nullptr);
    }
    const CTutorAction& Step(int i) const { return *tutor.GetSteps()[static_cast<std::size_t>(i)]; }
    std::vector<std::uint8_t> Saved() const
    {
        ka::CSaveWriter writer;
        // The buffer has the block's full size, while the position after Save tells how much was
        // used. Only the used bytes are returned, which lets tests compare exact lengths.
        writer.Allocate(CTutorManager::kStateSize);
        tutor.Save(writer);
        EXPECT_FALSE(writer.Failed());
        EXPECT_LE(writer.GetPosition(), CTutorManager::kStateSize);
        const auto* data = static_cast<const std::uint8_t*>(writer.GetData());
        return {data, data + writer.GetPosition()};
    }

    // Declared before tutor, so it is constructed first and destroyed last, and the manager lives
    // wholly within the environment's lifetime.
    vx::test::EngineEnvironment env;
    TestTutor tutor;
};

TEST_F(TutorTest, ReadsTheNamedTutorialStepByStep)
{
    vx::core::CSettingsGroup document;
    ASSERT_TRUE(document.ParseXmlText(kTutorials));
    const auto steps = CTutorManager::ParseSteps(document, "first");
    ASSERT_EQ(steps.size(), 4u);

    const CTutorAction& notes = *steps[0];
    // The step has a click child, but without the parallel attribute it stays a plain step that
    // waits for its own object.
    EXPECT_FALSE(notes.IsParallel());
    EXPECT_EQ(notes.Id, "notes");
    EXPECT_EQ(notes.Object, "open_notes");
    ASSERT_EQ(notes.Arrows.size(), 1u);
    // Degrees in the file become radians in the record. The comparison allows four float steps,
    // about 0.0000005 here, so a fuller pi, giving 1.5707963, would fail against 1.5707950.
    EXPECT_FLOAT_EQ(notes.Arrows[0].Angle, 1.5707950f) << "90 x 3.14159 / 180";
    EXPECT_EQ(notes.Arrows[0].X, 100);
    EXPECT_EQ(notes.Arrows[0].Y, 200);
    EXPECT_EQ(notes.Message.Text, 5) << "a later message replaces an earlier one";
    EXPECT_EQ(notes.Message.Label, 6);

    const CTutorAction& lamp = *steps[1];
    EXPECT_EQ(lamp.Closeup, "lamp_closeup");
    EXPECT_TRUE(lamp.Diary);
    EXPECT_EQ(lamp.Hand, "key");

    ASSERT_TRUE(steps[2]->IsParallel());
    const auto& clicks = static_cast<const CParallelTutorAction&>(*steps[2]).Clicks;
    ASSERT_EQ(clicks.size(), 3u);
    EXPECT_EQ(clicks[1].Object, "two");
    // A parallel step keeps its names in Clicks and leaves its own Object empty, so code reading
    // Object has to ask IsParallel first.
    EXPECT_TRUE(steps[2]->Object.empty());

    EXPECT_TRUE(CTutorManager::ParseSteps(document, "missing").empty());
}

// The failures look alike from outside: StartTutor leaves the manager running with an empty step
// list, the first Update ends it, and the gate then lets clicks pass.
TEST_F(TutorTest, UnknownOrUnreadableTutorialEndsAtItsFirstUpdate)
{
    const struct {
        const char* what;
        const char* file; // null: no file
        const char* name;
    } cases[] = {{"unknown name", kTutorials, "missing"},
                 {"no file", nullptr, "first"},
                 {"malformed file", "<?xml version=\"1.0\"?>\n<tutorials><tutor id=\"first\"", "first"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestTutor fresh;
        // SetUp or the case before has left a file at this path, so the case without one must
        // delete it.
        if (c.file)
            env.WriteFile("properties/tutorial.xml", c.file);
        else
            std::remove((env.Folder().Path() / "properties/tutorial.xml").c_str());
        fresh.StartTutor(c.name);
        EXPECT_TRUE(fresh.IsRunning());
        EXPECT_TRUE(fresh.GetSteps().empty());
        fresh.Update();
        EXPECT_FALSE(fresh.IsRunning());
        EXPECT_TRUE(fresh.CheckStep("anything", ""));
    }
}

TEST_F(TutorTest, StartsOnlyWhenTheProfileWantsTutorialsAndNoStepIsCurrent)
{
    for (int mode : {0, 2}) {
        SCOPED_TRACE(mode);
        TestTutor off;
        off.mode = mode;
        off.StartTutor("first");
        EXPECT_FALSE(off.IsRunning());
        EXPECT_TRUE(off.CheckStep("lamp", "key"));
    }
    Begin();
    // Asked for while open_notes is current, the second start is ignored; "other" would show up as
    // a list of one step instead of four.
    tutor.StartTutor("other");
    EXPECT_EQ(tutor.GetName(), "first") << "a current step keeps its tutorial";
    EXPECT_EQ(tutor.GetSteps().size(), 4u);
}

TEST_F(TutorTest, GateLetsOnlyTheExpectedStepThrough)
{
    EXPECT_TRUE(tutor.CheckStep("lamp", "")) << "no tutorial: every click passes";
    Begin();
    EXPECT_EQ(std::string(tutor.GetCurrentObject().CStr()), "open_notes");
    // Step 0 wants open_notes with an empty hand. The rows break that in turn: another object, the
    // right object with an item in the hand, and no object at all.
    const struct {
        const char* object;
        const char* hand;
        bool passes;
    } refused[] = {{"lamp", "", false}, {"open_notes", "key", false}, {"", "", false}};
    for (const auto& c : refused) {
        SCOPED_TRACE(std::string(c.object) + "|" + c.hand);
        EXPECT_EQ(tutor.CheckStep(c.object, c.hand), c.passes);
    }
    EXPECT_TRUE(tutor.CheckStep("open_notes", ""));
    // CheckStep itself marks the step done, before an update has run.
    EXPECT_TRUE(Step(0).Done);
    // Moving on takes two updates: the first drops the finished step and leaves none current, the
    // second makes the next one current. Tests that click through several steps therefore call
    // Frame twice after a match.
    Frame();
    EXPECT_EQ(tutor.GetCurrentStep(), nullptr);
    EXPECT_TRUE(tutor.CheckStep("anything", "")) << "open for the frame after a match";
    Frame();
    EXPECT_EQ(tutor.GetCurrentStep(), &Step(1));
    // Step 1 wants the key in the hand, so its own object with an empty hand is refused.
    EXPECT_FALSE(tutor.CheckStep("lamp", ""));
}

// A step or click naming what the level lacks can never match: it is skipped
// with one log line each when the tutorial starts, and after a load too, so
// the gate never swallows every click for good.
TEST_F(TutorTest, StepsNamingWhatTheLevelLacksAreSkippedSoTheGameNeverLocks)
{
    // Each name is used in a different place: a step's object, its hand item, its close-up's
    // scene, a panel item and one click of the parallel step. For the panel step the level is
    // asked about "charm", without the "panel_" in front.
    const struct {
        const char* missing;
        int skippedStep; // -1: the parallel step only loses the click
    } cases[] = {{"lamp", 1}, {"key", 1}, {"lamp_closeup", 1}, {"charm", 3}, {"two", -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.missing);
        TestTutor lacking;
        lacking.missing = {c.missing};
        const int before = env.CountLog("that the level does not have; it is skipped");
        lacking.StartTutor("first");
        EXPECT_EQ(env.CountLog("that the level does not have; it is skipped"), before + 1);
        // Counted from the start of the test, unlike the line above. That works because a name is
        // missing in one case only, and the quotes keep 'lamp' from matching lamp_closeup.
        EXPECT_EQ(env.CountLog(std::string("'") + c.missing + "'"), 1);
        const auto& steps = lacking.GetSteps();
        ASSERT_EQ(steps.size(), 4u);
        // A skipped step stays in the list and is marked done, so indexes still agree with the
        // file. With -1 no index matches, and all four steps must be open.
        for (int i = 0; i < 4; ++i) EXPECT_EQ(steps[static_cast<std::size_t>(i)]->Done, i == c.skippedStep) << i;
        // Losing one click does not finish the parallel step: clicks a and c still have to be
        // made.
        if (c.skippedStep < 0) {
            const auto& clicks = static_cast<const CParallelTutorAction&>(*steps[2]).Clicks;
            EXPECT_TRUE(clicks[1].Done);
            EXPECT_FALSE(clicks[0].Done || clicks[2].Done);
        }
        // A save made before the content changed brings no skipped step back.
        ka::CSaveWriter writer;
        writer.Allocate(CTutorManager::kStateSize);
        // This block comes from a manager whose level lacks nothing, so the step is still open in
        // it, and Load has to check the names again by itself.
        tutor.StartTutor("first");
        tutor.Save(writer);
        TestTutor loaded;
        loaded.missing = lacking.missing;
        ka::CSaveReader reader(writer.GetData(), writer.GetPosition());
        ASSERT_TRUE(loaded.Load(reader));
        if (c.skippedStep >= 0) {
            EXPECT_TRUE(loaded.GetSteps()[static_cast<std::size_t>(c.skippedStep)]->Done);
        }
    }
    // A tutorial whose every step is impossible ends at its first update.
    TestTutor empty;
    empty.missing = {"y"};
    empty.StartTutor("other");
    // Frame updates the fixture's tutor and not this one; the call below is the first update that
    // empty gets.
    Frame();
    empty.Update();
    EXPECT_FALSE(empty.IsRunning());
}

// The gate holds back every click but the step's, so a step the player cannot
// reach (its object in a close-up that no longer opens, hidden, an item not
// in the hand) would lock the game: after a second of the game at rest it
// ends the tutorial with a log line naming it. A busy game or a moment out of
// reach starts the second again.
TEST_F(TutorTest, AStepThePlayerCannotReachEndsTheTutorialAfterASecondAtRest)
{
    // The field step is the index to bring the tutorial to before its name goes out of reach. In
    // the last case clicks a and c could still be made, yet one unreachable click is enough to end
    // the tutorial.
    const struct {
        const char* outOfReach;
        int step;
        const char* log;
    } cases[] = {
        {"open_notes", 0, "step 'notes' waits for 'open_notes' of tutorial 'first'"},
        {"key", 1, "step '' waits for 'lamp' with 'key' in the hand of tutorial 'first'"},
        {"two", 2, "click 'b' waits for 'two' of tutorial 'first'"},
    };
    // The object and hand that match steps 0 and 1, so a case for step 2 makes both clicks and a
    // case for step 0 makes none.
    const char* const clicks[][2] = {{"open_notes", ""}, {"lamp", "key"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.outOfReach);
        TestTutor t;
        const int ended = env.CountLog("the tutorial ends");
        // Frames of 100 ms, so that ten of them make the whole second.
        const auto frames = [&](int n) {
            for (int i = 0; i < n; ++i) {
                env.Step(100);
                t.Update();
            }
        };
        t.StartTutor("first");
        frames(1);
        for (int i = 0; i < c.step; ++i) {
            ASSERT_TRUE(t.CheckStep(clicks[i][0], clicks[i][1]));
            frames(2);
        }
        ASSERT_EQ(t.GetCurrentStep(), t.GetSteps()[static_cast<std::size_t>(c.step)].get());
        t.outOfReach = {c.outOfReach};
        // Nine frames are 900 ms, just short of the limit. Neither the 20 busy frames nor the
        // single frame in reach may leave that time standing, so the three runs of nine must not
        // add up.
        frames(9);
        t.atRest = false;
        frames(20);
        t.atRest = true;
        frames(9);
        t.outOfReach.clear();
        frames(1);
        t.outOfReach = {c.outOfReach};
        frames(9);
        EXPECT_TRUE(t.IsRunning()) << "never a whole second at rest out of reach";
        EXPECT_EQ(env.CountLog("the tutorial ends"), ended);
        // The tenth frame in a row brings the last run from 900 to 1000 ms, and the tutorial ends.
        frames(1);
        EXPECT_FALSE(t.IsRunning());
        EXPECT_EQ(t.GetEffectCount(), 0u);
        EXPECT_EQ(
            env.CountLog(std::string("tutorial: ") + c.log + ", which the player cannot reach; the tutorial ends"), 1);
        EXPECT_TRUE(t.CheckStep("anything", "")) << "every click goes through";
    }
}

// A step whose id is empty still lets its own click through.
TEST_F(TutorTest, MatchedStepWithAnEmptyIdLetsTheClickThrough)
{
    Begin();
    ASSERT_TRUE(tutor.CheckStep("open_notes", ""));
    Frame();
    Frame();
    ASSERT_EQ(tutor.GetCurrentStep(), &Step(1));
    // Guards the test's own premise: were this step given an id in the file, the check below would
    // no longer cover the empty one.
    ASSERT_TRUE(Step(1).Id.empty());
    EXPECT_TRUE(tutor.CheckStep("lamp", "key"));
    EXPECT_TRUE(Step(1).Done);
}

TEST_F(TutorTest, ParallelStepTakesItsClicksInAnyOrderEachFadingItsArrow)
{
    Begin();
    tutor.CheckStep("open_notes", "");
    Frame();
    Frame();
    tutor.CheckStep("lamp", "key");
    Frame();
    Frame();
    ASSERT_TRUE(tutor.GetCurrentStep() && tutor.GetCurrentStep()->IsParallel());
    // The order c, a, b differs from the file's. A click's id is also its arrow's id, which ties
    // the made click to the arrow that fades.
    const char* order[][2] = {{"c", "three"}, {"a", "one"}, {"b", "two"}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(order[i][0]);
        auto* arrow = static_cast<CArrow*>(tutor.FindEffect(CTutorManager::kArrowEffect, order[i][0]));
        ASSERT_NE(arrow, nullptr);
        EXPECT_FALSE(arrow->IsFadingOut());
        EXPECT_FALSE(tutor.CheckStep("lamp", "")) << "not one of its clicks";
        EXPECT_TRUE(tutor.CheckStep(order[i][1], ""));
        // The fade begins inside CheckStep. No update runs in this loop, so the raw pointer from
        // FindEffect is still good here.
        EXPECT_TRUE(arrow->IsFadingOut());
        EXPECT_EQ(tutor.GetCurrentStep()->Done, i == 2);
        // This holds after the third click too: the step is done by then, but the gate opens only
        // with the next update.
        EXPECT_FALSE(tutor.CheckStep(order[i][1], "")) << "a click made is not taken again";
    }
}

// Message 7 and arrow 7 of the first step both show.
TEST_F(TutorTest, MessageAndArrowWithTheSameIdBothShow)
{
    // The root and the step are called t and s here and are still read, so the parser does not
    // depend on the names of these two elements.
    env.WriteFile("properties/tutorial.xml", R"(<?xml version="1.0"?>
<t><tutor id="first"><s id="a" object="o"><message id="7" x="0" y="0"/><arrow id="7" x="5" y="5"/></s></tutor></t>)");
    Begin();
    // Effects are looked up by kind and id together; with the id alone, one of the two sevens
    // would hide the other.
    EXPECT_NE(tutor.FindEffect(CTutorManager::kMessageEffect, "7"), nullptr);
    EXPECT_NE(tutor.FindEffect(CTutorManager::kArrowEffect, "7"), nullptr);
    EXPECT_EQ(tutor.GetEffectCount(), 2u);
}

TEST_F(TutorTest, ArrowFadesInAndOutByThirdsOfASecond)
{
    TutorArrowRecord record{10, 20, 0.0f, "x"};
    CArrow arrow(record, 10.0f);
    // Within the first third of a second alpha is 3 x time x 255: 76 at 0.1 s and 153 at 0.2 s.
    // The last row takes the time to 0.4 s, past the third, where the value from 0.2 s is left as
    // it was.
    const struct {
        float dt;
        int alpha;
    } in[] = {{0.1f, static_cast<int>(3 * 0.1f * 255)}, {0.1f, static_cast<int>(3 * 0.2f * 255)}, {0.2f, 153}};
    for (const auto& c : in) {
        arrow.Update(c.dt);
        EXPECT_EQ(arrow.GetAlpha(), c.alpha);
    }
    // The time is not reset: an arrow older than a third goes at its next update.
    arrow.Finish();
    arrow.Update(0.01f);
    EXPECT_TRUE(arrow.IsFinished());

    CArrow young(record, 10.0f);
    young.Update(0.1f);
    young.Finish();
    young.Update(0.1f);
    // Fading out uses the same running time: at 0.2 s alpha is (1 - 0.6) x 255, about 102. It does
    // not carry on from the 76 the arrow had when Finish was called.
    EXPECT_EQ(young.GetAlpha(), static_cast<int>((1.0f - 3 * 0.2f) * 255));
    EXPECT_FALSE(young.IsFinished());
}

TEST_F(TutorTest, SharedMessageAndArrowStayFromOneStepToTheNext)
{
    Begin();
    // Leaves the arrow inside its fade-in of a third of a second when the step changes.
    Frame(200);
    auto* message = static_cast<CTutorMessage*>(tutor.FindEffect(CTutorManager::kMessageEffect, "5"));
    auto* arrow = static_cast<CArrow*>(tutor.FindEffect(CTutorManager::kArrowEffect, "7"));
    ASSERT_TRUE(message && arrow);
    tutor.CheckStep("open_notes", "");
    Frame();
    Frame();
    ASSERT_EQ(tutor.GetCurrentStep(), &Step(1));
    // The same pointer means the effect itself was kept, not replaced by a new one with the same
    // id.
    EXPECT_EQ(tutor.FindEffect(CTutorManager::kMessageEffect, "5"), message);
    EXPECT_FALSE(message->IsFadingOut());
    // The frames add up to 16 + 200 + 16 + 16 = 248 ms, so half a second cannot come from the
    // clock alone: a message kept for the next step is moved on to where it is fully shown.
    EXPECT_GE(message->GetTime(), 0.5f);
    EXPECT_EQ(message->GetAlpha(), -1) << "fully shown, no flicker";
    EXPECT_EQ(tutor.FindEffect(CTutorManager::kArrowEffect, "7"), arrow);
    EXPECT_FALSE(arrow->IsFadingOut());
}

TEST_F(TutorTest, PanelStepPlacesItsArrowOverTheItemsCell)
{
    Begin();
    // These are the clicks of steps 0 to 2 in the file's order. The two updates are needed where a
    // step ends and change nothing between the clicks of the parallel step.
    for (auto [object, hand] :
         {std::pair{"open_notes", ""}, {"lamp", "key"}, {"one", ""}, {"two", ""}, {"three", ""}}) {
        ASSERT_TRUE(tutor.CheckStep(object, hand)) << object;
        Frame();
        Frame();
    }
    ASSERT_EQ(tutor.GetCurrentStep(), &Step(3));
    EXPECT_TRUE(tutor.IsPanelStep());
    EXPECT_NE(std::find(tutor.calls.begin(), tutor.calls.end(), "panel charm"), tutor.calls.end());
    auto* arrow = static_cast<CArrow*>(tutor.FindEffect(CTutorManager::kArrowEffect, "p"));
    ASSERT_NE(arrow, nullptr);
    // The file's x of 999 is replaced by the panel's 300 plus 45. The y of 900 stays as written;
    // the panel's 960 is not used for it.
    EXPECT_FLOAT_EQ(arrow->GetClip().GetPosition().X, 345.0f);
    EXPECT_FLOAT_EQ(arrow->GetClip().GetPosition().Y, 900.0f);

    // After the last step everything goes at once and the speech line hides.
    ASSERT_TRUE(tutor.CheckStep("panel_charm", ""));
    // The first update drops the last step; the second finds no further one and ends the tutorial.
    Frame();
    Frame();
    EXPECT_FALSE(tutor.IsRunning());
    EXPECT_EQ(tutor.GetEffectCount(), 0u);
    EXPECT_EQ(tutor.calls.back(), "hide speech");
}

TEST_F(TutorTest, MessageDrawsItsWindowTextAndLabel)
{
    env.WriteFile("properties/strings.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<strings>"
                                            "<string id=\"5\">Open the notes</string><string id=\"6\">Notes</string>"
                                            "</strings>\n");
    vx::core::CStringTable::Instance().Load();
    // The record holds the text's id, the label's id, then x and y; both ids are looked up in the
    // string table loaded above.
    CTutorMessage message({5, 6, 30, 40});
    EXPECT_EQ(message.GetText(), u"Open the notes");
    EXPECT_EQ(message.GetLabel(), u"Notes");
    minitest::TextRecorder texts;
    // The recorder is a local, so it is taken out of the renderer right after drawing, ahead of
    // the ASSERT that could leave the test early.
    env.Renderer().SetTextRender(&texts);
    env.BeginFrame();
    message.Draw(env.Renderer());
    env.Renderer().SetTextRender(nullptr);
    ASSERT_EQ(texts.texts.size(), 2u);
    EXPECT_EQ(texts.texts[0].text, u"Open the notes");
    // Both rectangles are offsets from the message's place at 30, 40: the text lies 80 right and
    // 80 down, the label 200 right and 25 down.
    EXPECT_EQ(texts.texts[0].rect, vx::misc::IntRect(110, 120, 360, 240));
    EXPECT_EQ(texts.texts[0].flags, 8u);
    EXPECT_EQ(texts.texts[1].text, u"Notes");
    EXPECT_EQ(texts.texts[1].rect, vx::misc::IntRect(230, 65, 100, 50));
    EXPECT_EQ(texts.texts[1].flags, 72u);
    // Drops the strings this test loaded, so they do not stay behind in the process-wide table.
    vx::core::CStringTable::Shutdown();
}

// Reads four bytes, low byte first, at an offset that need not be aligned; the caller must make
// sure that all four lie inside the block. The top byte is widened as unsigned because shifting it
// into the sign bit of an int could overflow.
std::int32_t At(const std::vector<std::uint8_t>& b, std::size_t offset)
{
    return static_cast<std::int32_t>(b[offset] | (b[offset + 1] << 8) | (b[offset + 2] << 16) |
                                     (static_cast<std::uint32_t>(b[offset + 3]) << 24));
}

// The reverse of At: each value becomes four bytes, low byte first. Going through unsigned makes
// -1 come out as four bytes of 0xFF.
std::vector<std::uint8_t> Block(std::initializer_list<std::int32_t> ints)
{
    std::vector<std::uint8_t> b;
    for (std::int32_t v : ints)
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i)));
    return b;
}

TEST_F(TutorTest, SavesItsStateInsideTheBlockAndLoadsItBack)
{
    EXPECT_EQ(Saved(), Block({0})) << "idle: only running = 0";

    Begin();
    tutor.CheckStep("open_notes", "");
    Frame();
    Frame();
    tutor.held = "hall/key";
    const std::vector<std::uint8_t> saved = Saved();
    // running, name, held flag and path, then 8 + 8 + (4 + 3 * 4) + 8 for the steps.
    ASSERT_EQ(saved.size(), 4u + 4 + 5 + 4 + 4 + 8 + 8 + 8 + 16 + 8);
    EXPECT_EQ(At(saved, 0), 1);
    EXPECT_EQ(At(saved, 4), 5);
    EXPECT_EQ(std::string(saved.begin() + 8, saved.begin() + 13), "first");
    // Strings are stored without padding, so later offsets depend on their lengths: 8 + 5 puts the
    // held flag at 13 and the path's length at 17, and 21 + 8 puts the first step at 29.
    EXPECT_EQ(At(saved, 13), 1);
    EXPECT_EQ(At(saved, 17), 8);
    EXPECT_EQ(At(saved, 29), 1) << "the first step is done";

    // No StartTutor is called on this one. The block holds the tutorial's name and 8 or 16 bytes a
    // step, with no objects, so Load takes the steps from the tutorial file again, which must
    // still be there.
    TestTutor loaded;
    ka::CSaveReader reader(saved.data(), static_cast<std::int32_t>(saved.size()));
    ASSERT_TRUE(loaded.Load(reader));
    EXPECT_FALSE(reader.Failed());
    EXPECT_TRUE(loaded.IsRunning());
    ASSERT_EQ(loaded.GetSteps().size(), 4u);
    EXPECT_TRUE(loaded.GetSteps()[0]->Done);
    EXPECT_FALSE(loaded.GetSteps()[1]->Done);
    // Only the current step's close-up and diary open again.
    EXPECT_EQ(loaded.calls, (std::vector<std::string>{"hand hall/key", "closeup lamp_closeup", "diary"}));
}

// Every step after the current one is not done either: only the first of them reopens.
TEST_F(TutorTest, LoadReopensOnlyTheCurrentStepsCloseup)
{
    env.WriteFile("properties/tutorial.xml", R"(<?xml version="1.0"?>
<t><tutor id="first"><s id="a" object="a" closeup="one"/><s id="b" object="b" closeup="two" diary="true"/></tutor></t>)");
    Begin();
    const std::vector<std::uint8_t> saved = Saved();
    TestTutor loaded;
    ka::CSaveReader reader(saved.data(), static_cast<std::int32_t>(saved.size()));
    ASSERT_TRUE(loaded.Load(reader));
    // No click was made, so step a is current and both steps are open in the block. An entry for
    // "two" or the diary would mean that Load went on past the first open step.
    EXPECT_EQ(loaded.calls, std::vector<std::string>{"closeup one"});
}

TEST_F(TutorTest, LoadDropsTheArrowsOfClicksAlreadyMade)
{
    Begin();
    for (auto [object, hand] : {std::pair{"open_notes", ""}, {"lamp", "key"}}) {
        tutor.CheckStep(object, hand);
        Frame();
        Frame();
    }
    tutor.CheckStep("two", "");
    const std::vector<std::uint8_t> saved = Saved();
    TestTutor loaded;
    ka::CSaveReader reader(saved.data(), static_cast<std::int32_t>(saved.size()));
    ASSERT_TRUE(loaded.Load(reader));
    const CTutorAction& step = *loaded.GetSteps()[2];
    // Load takes the arrow out of the step's own list, so c moves up to index 1; arrows have to be
    // told apart by id, not by place.
    ASSERT_EQ(step.Arrows.size(), 2u);
    EXPECT_EQ(step.Arrows[0].Id, "a");
    EXPECT_EQ(step.Arrows[1].Id, "c");
}

TEST_F(TutorTest, StateThatWouldNotFitIsSavedAsNotRunning)
{
    std::string steps;
    // At 8 bytes a plain step, 40 steps need 320 bytes on top of the name, more than the block has
    // room for.
    for (int i = 0; i < 40; ++i) steps += "<s id=\"s\" object=\"o" + std::to_string(i) + "\"/>";
    env.WriteFile("properties/tutorial.xml",
                  "<?xml version=\"1.0\"?>\n<t><tutor id=\"first\">" + steps + "</tutor></t>");
    Begin();
    const int before = env.CountLog("saved as not running");
    // Save falls back to the idle form rather than writing a cut block: the writer does not fail,
    // and what is lost is the tutorial, not the save.
    EXPECT_EQ(Saved(), Block({0}));
    EXPECT_EQ(env.CountLog("saved as not running"), before + 1);
}

TEST_F(TutorTest, DamagedBlockLoadsNoTutorialWithOneLogLine)
{
    Begin();
    // Gives the block a real path, so that offset 17 holds a path length to damage.
    tutor.held = "hall/key";
    const std::vector<std::uint8_t> good = Saved();
    // Works on a copy, so one case does not damage the next. Offset 4 is the name's length and 17
    // the path's, as long as the name is "first".
    const auto with = [&](std::size_t offset, std::int32_t value) {
        std::vector<std::uint8_t> b = good;
        const std::vector<std::uint8_t> v = Block({value});
        std::copy(v.begin(), v.end(), b.begin() + static_cast<std::ptrdiff_t>(offset));
        return b;
    };
    // The last two blocks are cut short: dropping 4 bytes takes half of the last step's 8, and
    // keeping 10 leaves two of the name's five letters.
    const struct {
        const char* what;
        std::vector<std::uint8_t> block;
    } cases[] = {{"name length above 88", with(4, 89)},
                 {"name length beyond the block", with(4, 1000)},
                 {"negative name length", with(4, -1)},
                 {"path length above 88", with(17, 200)},
                 {"cut inside the steps", std::vector<std::uint8_t>(good.begin(), good.end() - 4)},
                 {"cut inside the name", std::vector<std::uint8_t>(good.begin(), good.begin() + 10)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestTutor loaded;
        const int before = env.CountLog("no tutorial runs");
        ka::CSaveReader reader(c.block.data(), static_cast<std::int32_t>(c.block.size()));
        EXPECT_TRUE(loaded.Load(reader)) << "the rest of the game loads";
        // The reader must stay usable as well, since a failed reader would turn damage in this one
        // block into a failed load of the whole game.
        EXPECT_FALSE(reader.Failed());
        EXPECT_FALSE(loaded.IsRunning());
        EXPECT_TRUE(loaded.GetSteps().empty());
        EXPECT_EQ(env.CountLog("no tutorial runs"), before + 1);
    }
}

// A load with a held object puts it back into the real hand of a game window:
// its icon is "icons_" and its name, else its scene's name, "_" and its hint.
class TutorHandTest : public PlayTest {
protected:
    void SetUp() override
    {
        // Set before the base SetUp runs. These are the two icons the cases below expect: the key
        // has no hint, so its name is used, and the lamp's hint is "lamp_icon". The bag's hint "!"
        // gets no picture on purpose.
        extraPictures = {"icons_key", "room_lamp_icon"};
        PlayTest::SetUp();
        UseDifficulty(1);
        CProfileManager::Instance()->SetTutorialMode(1);
        LoadQuest(PlayLevelXml({{"room", "R",
                                 ImageXml("key", 100, 100, 50, 50) + ImageXml("lamp", 200, 100, 50, 50, "lamp_icon") +
                                     ImageXml("bag", 300, 100, 50, 50, "!"),
                                 "", 1}}));
        // Just the cut-scene and saved-game parts are handed in; the hand, the level and the
        // tutorial manager are the window's own, which is what this fixture is for.
        CGameWindow::Parts parts;
        parts.Cutscenes = std::make_unique<NotingCutscenes>(cutscenes);
        parts.SavedGame = std::make_unique<NotingSaves>(saveBuilds);
        window = new CGameWindow(std::move(parts));
        ASSERT_TRUE(window->StartLevel("L"));
        env.Step(16);
        window->Update();
    }
    void TearDown() override
    {
        // The window is released while the music player and the profile manager still exist.
        window.reset();
        CMusicPlayer::Destroy();
        CProfileManager::Shutdown();
        PlayTest::TearDown();
    }
    // A running tutorial's block holding the path.
    static std::vector<std::uint8_t> HeldBlock(const std::string& path)
    {
        // Laid out as Save writes it: running, name length 1 and "t", then the held flag, the
        // path's length and the path. No step bytes follow, so the block serves for checking the
        // hand and not the steps.
        std::vector<std::uint8_t> b = Block({1, 1});
        b.push_back('t');
        const std::vector<std::uint8_t> held = Block({1, static_cast<std::int32_t>(path.size())});
        b.insert(b.end(), held.begin(), held.end());
        b.insert(b.end(), path.begin(), path.end());
        return b;
    }

    // This and saveBuilds were handed to the window's parts. They are declared before window
    // because members are destroyed in reverse order, so they outlive it.
    CutsceneState cutscenes;
    int saveBuilds = 0;
    boost::intrusive_ptr<CGameWindow> window;
};

TEST_F(TutorHandTest, LoadTakesTheHeldObjectBackWithItsIcon)
{
    const struct {
        const char* path;
        const char* icon; // null: the hand stays empty
    } cases[] = {
        {"room/key", "icons_key"}, {"room/lamp", "room_lamp_icon"}, {"room/bag", nullptr}, {"room/nothing", nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        CHand& hand = window->GetHud().GetHand();
        // Emptied for each case, or an object kept from the case before could pass for one that
        // this load took.
        hand.Release();
        const std::vector<std::uint8_t> block = HeldBlock(c.path);
        ka::CSaveReader reader(block.data(), static_cast<std::int32_t>(block.size()));
        ASSERT_TRUE(window->GetTutorManager().Load(reader));
        // Two different reasons lead here: the bag is in the level but has no picture for its
        // icon, and "room/nothing" is not in the level. In both cases Load still succeeds and the
        // hand stays empty.
        if (!c.icon) {
            EXPECT_EQ(hand.GetHeldObject(), nullptr);
            continue;
        }
        ka::CSceneObject* object = window->GetLevel()->FindObjectByPath(c.path);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(hand.GetHeldObject(), object);
        ASSERT_NE(hand.GetIcon(), nullptr);
        EXPECT_STREQ(vx::graphics::CTextureManager::GetTextureName(hand.GetIcon()), c.icon);
        EXPECT_TRUE(object->HasFlag(ka::kObjectHidden)) << "held, so hidden in its scene";
    }
}

} // namespace
} // namespace game::test
