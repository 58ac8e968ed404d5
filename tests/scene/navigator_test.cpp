// The scene navigator on real levels: cursor kinds over action blocks and
// exits, local and minigame hints, routes across scenes, the busy rule and
// the exit queries.
#include "tests/scene/block_fixture.h"

using namespace ka;
using namespace ka::test;
using scripts::CSceneBlock;

namespace {

// Builds the XML of one action block, with the guid doubling as id. An empty item asks for an
// empty hand. The default body holds a single mark command, and tests that need the block to take
// time pass a wait instead.
std::string Action(const std::string& guid, const std::string& object, const std::string& item,
                   const std::string& body = "<correct_commands><mark v=\"x\"/></correct_commands>")
{
    return "<action_block guid=\"" + guid + "\" id=\"" + guid + "\" object=\"" + object + "\" active_object=\"" + item +
           "\">" + body + "</action_block>";
}

// Names only the target scene. Whether the exit counts as a way to a scene or to a close-up
// depends on the flags of that target, not on anything written here.
std::string Exit(const std::string& guid, const std::string& object, const std::string& scene)
{
    return "<scene_block guid=\"" + guid + "\" id=\"" + guid + "\" object=\"" + object + "\" scene=\"" + scene + "\"/>";
}

// A puzzle hinting at its scene's "dial" for every item.
class HintingPuzzle final : public CMinigameBase {
public:
    void Init() override {}
    // Ignores the item and looks the object up on every call, so a scene without a "dial" gives
    // whatever FindObject returns for an unknown name.
    CSceneObject* GetHintObject(const char*) override { return GetScene()->FindObject("dial"); }
    void Solve() override {}
};

// Adds to the block fixture a puzzle type that level XML can name, and a short way to look up
// objects of the loaded level.
class NavigatorTest : public BlockTest {
protected:
    void SetUp() override
    {
        BlockTest::SetUp();
        // Registered before any test loads a level, because minigame="hinting" in the XML is
        // resolved by this name.
        CMinigameRegistry::Instance().Register(
            "hinting", [](const vx::misc::CHashedString&) -> CMinigameBase* { return new HintingPuzzle; });
    }
    // The pointer belongs to the level loaded at the moment, so it is looked up again after a Load
    // instead of being kept.
    CSceneObject* Object(const char* name, const char* scene = "hall") const
    {
        return level->FindScene(scene)->FindObject(name);
    }
};

} // namespace

// Every area of the fixture covers (2, 2): the blocks' order decides.
TEST_F(NavigatorTest, CursorKindsFromActionBlocksAndExits)
{
    // The kinds as the table shows them: 0 nothing under the cursor, 1 an object that needs an
    // item not in hand, 2 the held item fits, 3 an empty hand can click, 4 an exit to a scene, 5
    // an exit to a close-up.
    struct Case {
        const char* what;
        std::vector<std::string> objects;
        std::string scripts;
        const char* held;
        std::int32_t kind;
        const char* object;
        const char* scene;
    };
    // Two blocks on the same door, the free one first. With the key in hand the second block wins
    // with kind 2, so a fitting block counts whatever its place; with an empty hand the free block
    // gives kind 3.
    const std::string keyAndFree = Action("free", "door", "") + Action("keyed", "door", "hall/key");
    // Neither block can be served without the key, so both offer kind 1 and only their order
    // decides: an empty hand keeps the chest, a wrong item ends on the box.
    const std::string twoLocks = Action("a", "chest", "hall/key") + Action("b", "box", "hall/key");
    const Case cases[] = {
        {"the held key fits", {"door"}, keyAndFree, "hall/key", 2, "door", nullptr},
        {"an empty hand clicks", {"door"}, keyAndFree, "", 3, "door", nullptr},
        {"empty hand, key needed: the first object stays", {"chest", "box"}, twoLocks, "", 1, "chest", nullptr},
        {"another item held: a later block overrides", {"chest", "box"}, twoLocks, "hall/stick", 1, "box", nullptr},
        {"exit to a scene", {"gate"}, Exit("e", "gate", "yard"), "", 4, "gate", "yard"},
        {"exit to a close-up", {"gate"}, Exit("e", "gate", "nook"), "", 5, "gate", "nook"},
        {"an action block beats an exit",
         {"gate"},
         Exit("e", "gate", "yard") + Action("p", "gate", ""),
         "",
         3,
         "gate",
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The last number of a scene is its flags: 1 marks the hall as the start, and 2 makes the
        // nook a close-up, which is what separates kind 5 from kind 4.
        Load(LevelXml({{"hall", "H", c.objects, c.scripts, 1}, {"yard", "Y", {}, "", 0}, {"nook", "N", {}, "", 2}}));
        // Blocks report their activity to the navigator during a frame, so one has to run between
        // loading a level and asking.
        Frame();
        // The call returns false even though a target is found in each of these cases; the result
        // has to be read through GetCursorTarget.
        ASSERT_FALSE(Set().UpdateCursorTarget({2, 2}, KeyString(c.held)));
        CSceneObject* object = nullptr;
        EXPECT_EQ(Set().GetCursorTarget(object), c.kind);
        EXPECT_EQ(object, Object(c.object));
        EXPECT_EQ(Set().GetCursorTargetScene(), c.scene ? level->FindScene(c.scene) : nullptr);
        // Moving off the areas must clear the earlier target, and the query must overwrite the
        // object left over from the first one.
        Set().UpdateCursorTarget({50, 50}, KeyString(c.held));
        EXPECT_EQ(Set().GetCursorTarget(object), 0) << "nothing is hit there";
        EXPECT_EQ(object, nullptr);
    }
}

TEST_F(NavigatorTest, LocalHintBeatsMinigameHints)
{
    // The lamp's block wants an empty hand and nothing wants the rope, so the two queries below
    // reach the two hint sources separately.
    LoadHall({"lamp", "dial"},
             Action("lamp", "lamp", "") + "<minigame_block guid=\"pz\" id=\"pz\" minigame=\"hinting\"/>");
    Frame();
    auto& nav = Set().GetNavigator();
    EXPECT_EQ(nav.FindHintObject(KeyString(""), true), Object("lamp")) << "an action block for an empty hand";
    EXPECT_EQ(nav.FindHintObject(KeyString("hall/rope"), true), Object("dial")) << "else the puzzle's hint";
    EXPECT_TRUE(nav.HasHintObject(KeyString("hall/rope")));
}

// hall: d1 -> yard -> cellar (2 exits), d2 -> attic and d3 -> loft (1 exit
// each); the key is wanted in cellar, attic and loft.
TEST_F(NavigatorTest, HintRoutesTakeTheFewestExitsAndTheFirstOnTies)
{
    // The same block text serves three scenes, each with a chest of its own, so only the route can
    // tell the answers apart.
    const std::string keyed =
        Action("want", "chest", "hall/key", "<correct_commands><wait n=\"3\"/></correct_commands>");
    Load(LevelXml({{"hall",
                    "H",
                    {"d1", "d2", "d3", "bell"},
                    Exit("e1", "d1", "yard") + Exit("e2", "d2", "attic") + Exit("e3", "d3", "loft") +
                        Action("ring", "bell", "", "<correct_commands><wait n=\"3\"/></correct_commands>"),
                    1},
                   {"yard", "Y", {"gate"}, Exit("e4", "gate", "cellar") + Exit("e5", "gate", "hall"), 0},
                   {"cellar", "C", {"chest"}, keyed, 0},
                   {"attic", "A", {"chest"}, keyed, 0},
                   {"loft", "F", {"chest"}, keyed, 0}}));
    Frame();
    auto& nav = Set().GetNavigator();
    const KeyString key("hall/key");
    EXPECT_EQ(nav.FindHintObject(key, true), nullptr) << "only other scenes have the hint";
    // With false, hints in other scenes count too, and the answer is the object in this scene that
    // starts the route. d1 comes first in the script but needs two exits; d2 and d3 need one, and
    // d2 is listed earlier.
    EXPECT_EQ(nav.FindHintObject(key, false), Object("d2"));
    std::int32_t hops = 0;
    EXPECT_EQ(nav.FindHintScene(key, &hops), level->FindScene("attic"));
    EXPECT_EQ(hops, 1);
    // The 2 counts the exit from the hall into the yard as well as the one from the yard into the
    // cellar.
    EXPECT_EQ(level->GetScripts()->FindHintPath(Set(), KeyString("yard"), key), 2);
    EXPECT_EQ(level->GetScripts()->FindHintPath(Set(), KeyString("nowhere"), key), kNoHintRoute);
    EXPECT_EQ(level->GetScripts()->FindHintPath(Set(), KeyString("yard"), KeyString("hall/rope")), kNoHintRoute)
        << "nobody wants the rope; the cycle back to hall ends the search";

    // The bell's wait of 3 keeps the set busy after the click, which the next check confirms
    // before hints are asked for again.
    ASSERT_TRUE(Click("bell"));
    ASSERT_GT(Busy(), 0);
    EXPECT_EQ(nav.FindHintObject(key, false), nullptr) << "none while busy";
    EXPECT_EQ(nav.FindHintScene(key, &hops), level->FindScene("attic")) << "the scene search still answers";
}

TEST_F(NavigatorTest, ExitQueriesSplitCloseupsAndGiveNothingForAMissingScene)
{
    Load(LevelXml({{"hall", "H", {"d1", "d2", "d3"}, Exit("e1", "d1", "yard") + Exit("e2", "d2", "nook"), 1},
                   {"yard", "Y", {}, "", 0},
                   {"nook", "N", {}, "", 2}}));
    Frame();
    auto& nav = Set().GetNavigator();
    // The second argument of the queries below is the capacity of these arrays.
    CScene* scenes[4] = {};
    CSceneObject* objects[4] = {};
    ASSERT_EQ(nav.GetExitScenes(scenes, 4), 1);
    EXPECT_EQ(scenes[0], level->FindScene("yard"));
    ASSERT_EQ(nav.GetExitObjects(objects, 4), 1);
    EXPECT_EQ(objects[0], Object("d1"));
    ASSERT_EQ(nav.GetCloseupScenes(scenes, 4), 1);
    EXPECT_EQ(scenes[0], level->FindScene("nook"));
    ASSERT_EQ(nav.GetCloseupObjects(objects, 4), 1);
    EXPECT_EQ(objects[0], Object("d2"));
    // The limit applies to the exits examined, not to the answers found. With 1, only e1 to the
    // yard is examined; it is no close-up, so the nook behind e2 is not reached.
    EXPECT_EQ(nav.GetCloseupScenes(scenes, 1), 0) << "only the first exits are looked at";

    // An exit to a scene the level lacks never reports itself; forced in, it
    // spoils every exit answer and gives no cursor.
    Load(LevelXml({{"hall", "H", {"d1", "d3"}, Exit("e1", "d1", "yard") + Exit("e3", "d3", "gone"), 1},
                   {"yard", "Y", {}, "", 0}}));
    Frame();
    // Index 1 is the second exit of the script, e3 to the scene "gone".
    auto& broken = Get<CSceneBlock>(BlockKind::Scene, 1);
    Set().GetNavigator().ReportActivity(broken, true);
    // e1 is still sound, but one unresolvable target among the examined exits turns the whole
    // answer into 0.
    EXPECT_EQ(Set().GetNavigator().GetExitScenes(scenes, 4), 0);
    EXPECT_EQ(Set().GetNavigator().GetExitObjects(objects, 4), 0);
    EXPECT_EQ(Set().GetNavigator().GetExitScenes(scenes, 1), 1) << "the broken exit is not looked at";
    // All areas cover (2, 2), so e1 would give kind 4 there. Taking it back leaves the broken exit
    // as the only candidate.
    Set().GetNavigator().ReportActivity(Get<CSceneBlock>(BlockKind::Scene, 0), false);
    Set().UpdateCursorTarget({2, 2}, KeyString(""));
    CSceneObject* object = nullptr;
    EXPECT_EQ(Set().GetCursorTarget(object), 0) << "an exit to a missing scene is skipped";
}
