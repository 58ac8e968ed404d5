// Commands made from the script image of a quest.xml: the registries, object
// paths, the composites and the hide, show and sleep commands on a real level.
#include "core/time/TimeSystem.h"
#include "scene/QuestLevel.h"
#include "scene/Scene.h"
#include "scene/SceneObject.h"
#include "scene/quest/QuestData.h"
#include "scene/scripts/CommandRegistry.h"
#include "scene/scripts/MinigameBase.h"
#include "scene/scripts/ScriptManager.h"
#include "tests/scene/quest_fixture.h"
#include "tests/support/EngineEnvironment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace ka;
using ka::scripts::CCommandBase;
using ka::scripts::CommandNode;

// A triangle is enough for an object that can be found, hidden and faded. It names no picture, so
// the level needs no files but quest.xml.
std::string Area(const std::string& id)
{
    return "<area id=\"" + id + "\"><point offset=\"0 0\"/><point offset=\"10 0\"/><point offset=\"0 10\"/></area>";
}

// Scene "hall" holds the trees, one action block's correct_commands each.
std::string LevelXml(const std::vector<std::string>& trees)
{
    // Block i gets the id "t" + i and the guid i + 1, and the blocks keep the order of the trees.
    // Tree relies on that order.
    std::string scripts;
    for (std::size_t i = 0; i < trees.size(); ++i)
        scripts += "<action_block guid=\"" + std::to_string(i + 1) + "\" id=\"t" + std::to_string(i) +
                   "\"><correct_commands>" + trees[i] + "</correct_commands></action_block>";
    // The odd names serve the path test: "x.y" is a group child with a dot in its name, "x/y" an
    // object with a slash, and "lid" can be reached only through a group of the other scene.
    return ka::test::QuestXml(
        "<level id=\"L\"><scene id=\"hall\" guid=\"H\" flags=\"1\"/><scene id=\"cellar\" guid=\"C\"/></level>",
        "<scene_content guid=\"H\"><objects>" + Area("door") + Area("lamp") + "<group id=\"grp\">" + Area("child") +
            Area("x.y") + "</group></objects><scripts>" + scripts +
            "</scripts></scene_content>"
            "<scene_content guid=\"C\"><objects>" +
            Area("box") + Area("x/y") + "<group id=\"crate\">" + Area("lid") + "</group></objects></scene_content>");
}

class ScriptCommands : public ::testing::Test {
protected:
    vx::test::EngineEnvironment env;
    std::unique_ptr<CQuestLevel> level;
    CScene* hall = nullptr;

    void Load(const std::vector<std::string>& trees)
    {
        // The file has to be there before both loads, and the quest data before the level that is
        // created from it.
        env.WriteFile("properties/quest.xml", LevelXml(trees));
        CQuestData::Instance().Load();
        CScriptManager::Instance().Load();
        level = CQuestLevel::Create("L", nullptr);
        ASSERT_NE(level, nullptr);
        hall = level->FindScene("hall");
        ASSERT_NE(hall, nullptr);
        // One ordinary frame passes first, so that the tests start from a running clock.
        env.Step(16);
    }

    // The tree of action block i of the hall.
    const CommandNode& Tree(std::size_t i) const
    {
        // Follows GetNext i times from the first action block, as blocks vary in size and cannot
        // be indexed. i must be below the number of trees given to Load, since nothing here stops
        // at the end.
        const auto* scripts = CScriptManager::Instance().FindLevelScripts("L");
        const BlockRecord* block = scripts->GetFirstScene()->GetFirstBlock(BlockKind::Action);
        for (std::size_t k = 0; k < i; ++k) block = block->GetNext();
        return *static_cast<const ActionBlockRecord*>(block)->GetCorrectTree();
    }
    std::unique_ptr<CCommandBase> Start(std::size_t i)
    {
        // Commands that need no time do their work in this call. A test can therefore check their
        // effect without running a frame.
        return CCommandRegistry::Instance().CreateCommand(Tree(i), hall, nullptr);
    }
    // One frame of ms; true when the command has finished.
    bool Frame(CCommandBase& command, int ms)
    {
        // The step sets the frame length that the update then counts, so the command advances by
        // exactly ms.
        env.Step(ms);
        command.Update();
        return command.IsFinished();
    }
    // The name must exist in the hall, because the pointer is dereferenced unchecked.
    CSceneObject& Object(const char* name) const { return *hall->FindObject(name); }
};

TEST_F(ScriptCommands, HideTakesItsParametersInDocumentOrder)
{
    // The sorted order would read "fade" first.
    Load({"<hide target=\"door\" fade=\"0\"/>", "<hide target=\"lamp\" fade=\"-20\"/>"});
    for (std::size_t i = 0; i < 2; ++i) {
        auto command = Start(i);
        ASSERT_NE(command, nullptr);
        EXPECT_TRUE(command->IsFinished()) << "fade 0 or negative acts at once";
    }
    EXPECT_TRUE(Object("door").HasFlag(kObjectHidden));
    EXPECT_TRUE(Object("lamp").HasFlag(kObjectHidden));
    // An alpha of -1 means no override: an immediate hide sets the flag and does not leave a faded
    // value behind.
    EXPECT_EQ(Object("door").GetAlpha(), -1.0f);
}

TEST_F(ScriptCommands, ObjectPathsRelativeToTheCommandsScene)
{
    // The path is used twice, once as the target of a hide and once in a direct FindObject on that
    // command. Both lookups have to agree.
    struct Case {
        const char* path;
        const char* found; // scene/name of the object, or null
    };
    const Case cases[] = {
        {"door", "hall/door"},
        {"grp.child", "hall/child"},
        {"grp.x.y", "hall/x.y"}, // everything after the first dot names the child
        {"child", nullptr},      // group children only through the dot form
        {"lamp.child", nullptr}, // not a group
        {"cellar/box", "cellar/box"},
        {"cellar/crate.lid", "cellar/lid"},
        {"cellar/x/y", "cellar/x/y"}, // only the first slash splits
        {"attic/box", nullptr},
        {"cellar/door", nullptr},
        {"Door", nullptr},
    };
    std::vector<std::string> trees;
    // Tree i belongs to case i, so one level serves all the paths.
    for (const Case& c : cases) trees.push_back(std::string("<hide target=\"") + c.path + "\"/>");
    Load(trees);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].path);
        auto command = Start(i);
        // The command exists even when its target does not, so the lookup can be tried for the
        // failing paths too.
        CSceneObject* object = command->FindObject(cases[i].path);
        if (!cases[i].found) {
            EXPECT_EQ(object, nullptr);
            continue;
        }
        ASSERT_NE(object, nullptr);
        // The object's own path is scene and name without the group: "grp.child" is found as
        // "hall/child".
        EXPECT_STREQ(object->GetPath().CStr(), cases[i].found);
        EXPECT_TRUE(object->HasFlag(kObjectHidden)) << "the hide found it too";
    }
}

TEST_F(ScriptCommands, SequenceOfSleepThenHideHidesInTheFrameTheTimeHasPassed)
{
    Load({"<sequence><sleep t=\"500\"/><hide target=\"door\"/><show target=\"lamp\"/></sequence>"});
    auto command = Start(0);
    // The sleep holds back the rest of the sequence, so creation alone must not finish it.
    ASSERT_FALSE(command->IsFinished());
    EXPECT_FALSE(Frame(*command, 200));
    // 200 + 299 = 499 ms, one short of the sleep's 500.
    EXPECT_FALSE(Frame(*command, 299));
    EXPECT_FALSE(Object("door").HasFlag(kObjectHidden));
    // The 500th millisecond ends the sleep. The hide and the show need no time, so the sequence
    // runs through them in the same update instead of spending a frame on each.
    EXPECT_TRUE(Frame(*command, 1)) << "500 ms have passed: the hide and the rest run in this frame";
    EXPECT_TRUE(Object("door").HasFlag(kObjectHidden));
}

TEST_F(ScriptCommands, ParallelOfAFadeAndAShorterSleepEndsWithTheFade)
{
    Load({"<hide target=\"lamp\"/>", "<parallel><show target=\"lamp\" fade=\"1000\"/><sleep t=\"200\"/></parallel>"});
    // The lamp has to be hidden for the show to have something to fade in. The hide acts on
    // creation, so its command can be dropped.
    Start(0);
    auto command = Start(1);
    CSceneObject& lamp = Object("lamp");
    EXPECT_FALSE(lamp.HasFlag(kObjectHidden)) << "show clears the flag at once";
    // The fade starts fully transparent. As the flag is already clear, only this value keeps the
    // lamp from appearing at full strength for a frame.
    EXPECT_EQ(lamp.GetAlpha(), 0.0f);
    // The sleep of 200 ms is over after 250, but the parallel waits for its longest child. The
    // fade stands at 250 / 1000 = 0.25.
    EXPECT_FALSE(Frame(*command, 250));
    EXPECT_FLOAT_EQ(lamp.GetAlpha(), 0.25f);
    // 950 of 1000 ms: still fading.
    EXPECT_FALSE(Frame(*command, 700));
    // A frame longer than what is left ends the fade with the override removed.
    EXPECT_TRUE(Frame(*command, 400));
    // 1350 ms have been counted by now. The end value is neither 1.35 nor 1 but no override.
    EXPECT_EQ(lamp.GetAlpha(), -1.0f);
}

TEST_F(ScriptCommands, FadesAndSleepsOfTheEdgeCases)
{
    // The steps below use these trees by index and share the door, so each relies on the state the
    // one before has left.
    Load({"<sleep t=\"0.05\"/>", "<sleep t=\"0.1\"/>", "<sleep t=\"100\"/>", "<hide target=\"door\" fade=\"400\"/>",
          "<show target=\"door\"/>", "<hide target=\"door\" fade=\"0.5\"/>"});
    EXPECT_TRUE(Start(0)->IsFinished()) << "below 0.1: at once";
    // A wait that has started ends in an update and not on creation, even when it is 0 ms long.
    auto tenth = Start(1);
    EXPECT_FALSE(tenth->IsFinished());
    EXPECT_TRUE(Frame(*tenth, 16)) << "0.1 truncates to 0 ms: the first update";

    // A negative frame length (the first frame's) never lengthens a wait.
    auto sleep = Start(2);
    // If the -50 were counted, 150 ms would be left and the next frame of 100 could not end the
    // sleep.
    EXPECT_FALSE(Frame(*sleep, -50));
    EXPECT_TRUE(Frame(*sleep, 100));

    auto hide = Start(3);
    CSceneObject& door = Object("door");
    // A fading hide begins with an override of full alpha, so the object does not jump in the
    // first frame.
    EXPECT_EQ(door.GetAlpha(), 1.0f);
    EXPECT_FALSE(Frame(*hide, 100));
    // 100 of 400 ms have passed: 1 - 0.25 = 0.75.
    EXPECT_FLOAT_EQ(door.GetAlpha(), 0.75f);
    // The flag comes only with the end of the fade; set earlier, it would hide the object while it
    // still fades.
    EXPECT_FALSE(door.HasFlag(kObjectHidden));
    EXPECT_TRUE(Frame(*hide, 300));
    EXPECT_TRUE(door.HasFlag(kObjectHidden));
    EXPECT_EQ(door.GetAlpha(), -1.0f);
    // A second fade would show the hidden door again at full alpha, so the command ends without
    // touching it.
    EXPECT_TRUE(Start(3)->IsFinished()) << "an object already hidden is left alone";

    EXPECT_TRUE(Start(4)->IsFinished());
    EXPECT_FALSE(door.HasFlag(kObjectHidden));
    // The choice between an immediate hide and a fade depends on the value as written, before it
    // becomes whole milliseconds.
    auto quick = Start(5);
    EXPECT_FALSE(quick->IsFinished()) << "0.5 is above 0: a fade that ends in the first update";
    EXPECT_TRUE(Frame(*quick, 16));
    EXPECT_TRUE(door.HasFlag(kObjectHidden));
}

TEST_F(ScriptCommands, UnknownKeywordsAndBadParametersSkipOnlyThemselves)
{
    // Two keywords nobody registered, then known commands with too few, too many or unreadable
    // parameters, and last a good one. Only the last may change an object.
    Load({"<sequence><Hide target=\"door\"/><teleport to=\"x\"/><hide/><hide target=\"door\" fade=\"1\" x=\"2\"/>"
          "<sleep/><sleep t=\"soon\"/><hide target=\"lamp\"/></sequence>"});
    auto command = Start(0);
    // Skipped commands take no time, so the whole sequence is over on creation.
    EXPECT_TRUE(command->IsFinished());
    EXPECT_TRUE(Object("lamp").HasFlag(kObjectHidden)) << "the rest of the tree ran";
    EXPECT_FALSE(Object("door").HasFlag(kObjectHidden)) << "wrong case, no parameter, three parameters";
    const auto boxes = env.MessageBoxes();
    // Only the unknown keywords raise a box. Bad parameters of a known command are not shown to
    // the player.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].caption, "Error");
    EXPECT_EQ(boxes[0].text, "Command is not registered: 'Hide'");
    EXPECT_EQ(boxes[1].text, "Command is not registered: 'teleport'");
    EXPECT_EQ(env.CountLog("'soon' is not a number"), 1);
}

// Counts how often it is made and ends in its first update. The count tells which factory ran, and
// the missing finish on creation shows that the parallel really holds it.
struct Probe final : CCommandBase {
    static inline int made = 0;
    Probe(CScene* scene, void* owner) : CCommandBase(scene, owner) { ++made; }
    void Update() override { Finish(); }
};
std::unique_ptr<CCommandBase> MakeProbe(const CommandNode&, CScene* scene, void* owner)
{
    return std::make_unique<Probe>(scene, owner);
}
// Stands for a registered command that decides to make nothing, which is different from a keyword
// that is not registered.
std::unique_ptr<CCommandBase> MakeNothing(const CommandNode&, CScene*, void*) { return nullptr; }

TEST_F(ScriptCommands, RegisteringAgainReplacesAndANullFactoryIsSilent)
{
    Load({"<parallel><hide target=\"door\"/><probe/></parallel>"});
    auto& registry = CCommandRegistry::Instance();
    // The second registration of the same keyword has to win; if the first stayed, no probe would
    // be made for it.
    registry.Register("probe", MakeNothing);
    registry.Register("probe", MakeProbe);
    registry.Register("hide", MakeProbe); // a game command may replace a built-in
    // An arbitrary address to pass through as the owner.
    int owner = 0;
    auto command = registry.CreateCommand(Tree(0), hall, &owner);
    // One probe for the probe node and one for the hide node, whose built-in factory has been
    // replaced. The door staying visible confirms the second.
    EXPECT_EQ(Probe::made, 2);
    EXPECT_FALSE(Object("door").HasFlag(kObjectHidden));
    EXPECT_FALSE(command->IsFinished());
    EXPECT_TRUE(Frame(*command, 16));

    registry.Register("probe", MakeNothing);
    registry.Register("hide", MakeNothing);
    // Both factories return null, so the parallel has no children and is finished at once.
    EXPECT_TRUE(registry.CreateCommand(Tree(0), hall, &owner)->IsFinished()) << "no commands: nothing runs";
    // The keywords are registered, so a null result is not reported as an unknown command.
    EXPECT_TRUE(env.MessageBoxes().empty());
}

// Writes down each step in a shared list, and in Init also whether the block was already set. The
// list is static because the factory and the callback are plain functions without a test object.
struct Puzzle final : CMinigameBase {
    static inline std::vector<std::string> events;
    void Init() override { events.push_back(GetBlock() ? "init with block" : "init without block"); }
    CSceneObject* GetHintObject(const char*) override { return nullptr; }
    void Solve() override {}
};
CMinigameBase* MakePuzzle(const vx::misc::CHashedString& name)
{
    Puzzle::events.push_back(std::string("made ") + name.CStr());
    // The new object has no owner yet; the created callback takes it over.
    return new Puzzle();
}

TEST(MinigameRegistry, CallsItsCallbackOnceAfterSetBlockAndBeforeInit)
{
    vx::test::EngineEnvironment env;
    auto& registry = CMinigameRegistry::Instance();
    registry.Register("Lock", MakePuzzle);
    // Plays the part of the owner. It is handed to the callback as its context pointer.
    std::vector<std::unique_ptr<CMinigameBase>> manager;
    registry.SetCreatedCallback(
        [](const vx::misc::CHashedString& name, CMinigameBase* minigame, void* context) {
            // Recording the block here shows that SetBlock came before the callback.
            Puzzle::events.push_back(std::string("created ") + name.CStr() +
                                     (minigame->GetBlock() ? " with block" : " without block"));
            // From here on the unique_ptr owns the minigame, and the pointer that CreateMinigame
            // returns is only borrowed.
            static_cast<std::vector<std::unique_ptr<CMinigameBase>>*>(context)->emplace_back(minigame);
        },
        &manager);

    auto* block = reinterpret_cast<scripts::CMinigameBlock*>(&env); // any address: the registry only passes it on
    CMinigameBase* minigame = registry.CreateMinigame(block, KeyString("Lock"));
    ASSERT_NE(minigame, nullptr);
    EXPECT_EQ(minigame->GetBlock(), block);
    // The registry does not call Init itself, so the event list below also proves that creating
    // alone did not initialise the minigame.
    minigame->Init(); // as the block does next
    EXPECT_EQ(Puzzle::events, (std::vector<std::string>{"made Lock", "created Lock with block", "init with block"}));
    ASSERT_EQ(manager.size(), 1u);

    // Names match with their case. An unknown one gives null and a message, and the callback is
    // not called: the manager still holds one minigame at the end.
    EXPECT_EQ(registry.CreateMinigame(block, KeyString("lock")), nullptr);
    const auto boxes = env.MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Minigame is not registered: 'lock'");
    EXPECT_EQ(manager.size(), 1u);
}

} // namespace
