// Action blocks on a real level: activity, the three kinds of click, two
// blocks on one object, a tree that makes no command, self-listing blocks and
// the refused-item callback.
#include "tests/scene/block_fixture.h"

using namespace ka;
using namespace ka::test;
using scripts::CActionBlock;

namespace {

// The guid doubles as the id, and body goes in unescaped, so callers can append command lists and
// input lists alike. An empty item means the block expects an empty hand.
std::string Action(const std::string& guid, const std::string& object, const std::string& item, const std::string& body)
{
    return "<action_block guid=\"" + guid + "\" id=\"" + guid + "\" object=\"" + object + "\" active_object=\"" + item +
           "\">" + body + "</action_block>";
}

std::string Correct(const std::string& mark)
{
    return "<correct_commands><mark v=\"" + mark + "\"/></correct_commands>";
}

} // namespace

TEST_F(BlockTest, ActivityAtStartAndThroughBlockAndUnblock)
{
    // "gated" lists "free" as a condition, so completing the first block is what should activate
    // the second.
    LoadHall({"door", "lever"},
             Action("free", "door", "", Correct("open")) +
                 Action("gated", "lever", "", Correct("pull") + Inputs("condition_inputs", {"free"})));
    auto& free = Get<CActionBlock>(BlockKind::Action, 0);
    auto& gated = Get<CActionBlock>(BlockKind::Action, 1);
    Frame();
    EXPECT_TRUE(free.IsActive()) << "no inputs: active at start";
    EXPECT_FALSE(gated.IsActive());
    EXPECT_EQ(ActiveActions(), 1u);

    // Block and Unblock are called directly, with no input involved, to show that the navigator's
    // list follows the block's own state both ways.
    free.Block();
    EXPECT_FALSE(free.IsActive());
    EXPECT_EQ(ActiveActions(), 0u) << "Block reports inactive";
    EXPECT_FALSE(Click("door")) << "a blocked block takes no click";
    free.Unblock();
    EXPECT_EQ(ActiveActions(), 1u) << "Unblock reports active without any input";

    // The mark command finishes in its constructor, so no frame is needed between the click and
    // the checks below.
    EXPECT_TRUE(Click("door"));
    EXPECT_TRUE(free.IsDone()) << "an immediate tree completes within the click";
    EXPECT_TRUE(gated.IsActive()) << "and the output heard of it before the click returned";
    ASSERT_EQ(ActiveActions(), 1u);
    EXPECT_EQ(Set().GetNavigator().GetActiveActionBlocks()[0], &gated);
    // Unblock alone must not revive a completed block; Reset clears the done state first.
    free.Unblock();
    EXPECT_FALSE(free.IsActive()) << "a done block stays inactive until Reset";
    free.Reset();
    EXPECT_TRUE(free.IsActive());
    EXPECT_EQ(Busy(), 0);
}

TEST_F(BlockTest, CorrectIncorrectAndItemListClicks)
{
    // Blocks are indexed by their order in the XML: the lever's is 0, the door's is 1. The door
    // has a list for the key when the condition is met, one for the key when it is not, and one
    // for the stick.
    LoadHall({"door", "lever"},
             Action("lever", "lever", "", Correct("pulled")) +
                 Action("door", "door", "hall/key",
                        Correct("open") + "<incorrect_commands><mark v=\"locked\"/></incorrect_commands>" +
                            "<commands active_object=\"hall/stick\"><mark v=\"stick\"/></commands>" +
                            Inputs("condition_inputs", {"lever"})));
    Frame();
    struct Step {
        const char* object;
        const char* held;
        bool taken;
        const char* marks;
    };
    // The steps build on each other: marks holds everything noted since the test began, so a
    // refused click repeats the previous row's text. Pulling the lever supplies the missing
    // condition, which is why the same key click gives "locked" before it and "open" after it.
    const Step steps[] = {
        {"door", "hall/key", true, "locked"},        // right item, condition missing
        {"door", "hall/key", true, "locked locked"}, // as often as repeated
        {"door", "hall/stick", true, "locked locked stick"},
        {"door", "hall/rope", false, "locked locked stick"}, // no list for that item
        {"door", "", false, "locked locked stick"},          // an empty hand is another item
        {"lever", "", true, "locked locked stick pulled"},
        {"door", "hall/key", true, "locked locked stick pulled open"},
        {"door", "hall/key", false, "locked locked stick pulled open"}, // done
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.object) + " with '" + s.held + "'");
        EXPECT_EQ(Click(s.object, s.held), s.taken);
        EXPECT_EQ(JoinedMarks(), s.marks);
    }
    EXPECT_TRUE(Get<CActionBlock>(BlockKind::Action, 1).IsDone());
}

TEST_F(BlockTest, EmptyHandBlockAndKeyBlockOnOneObject)
{
    // The two blocks differ in the held item, which alone decides who takes a click on the chest.
    // The wait keeps the first chain open past its click, while the mark ends within it.
    LoadHall({"chest"}, Action("look", "chest", "", "<correct_commands><wait n=\"1\"/></correct_commands>") +
                            Action("unlock", "chest", "hall/key", Correct("unlocked")));
    Frame();
    EXPECT_TRUE(Click("chest", "hall/key"));
    EXPECT_EQ(JoinedMarks(), "unlocked") << "with the key the second block takes it";
    EXPECT_TRUE(Get<CActionBlock>(BlockKind::Action, 1).IsDone());
    EXPECT_FALSE(Get<CActionBlock>(BlockKind::Action, 0).IsDone());

    // wait n=1 is still unfinished when the click returns, so the busy count stays at 1 until the
    // next Frame runs its one Update.
    EXPECT_TRUE(Click("chest"));
    EXPECT_EQ(Busy(), 1) << "with an empty hand the first runs its chain";
    EXPECT_EQ(ActiveActions(), 0u);
    Frame();
    EXPECT_EQ(Busy(), 0);
    EXPECT_TRUE(Get<CActionBlock>(BlockKind::Action, 0).IsDone());
    EXPECT_EQ(saver.saves, 2) << "each click's chain ended at 0";
}

TEST_F(BlockTest, TreeWithoutCommandLeavesTheBlockActive)
{
    LoadHall({"door"}, Action("door", "door", "", "<correct_commands><no_such_command/></correct_commands>"));
    Frame();
    // Emptied after the first frame so that the box counted below can come only from the click.
    env.ClearMessageBoxes();
    // The click counts as taken even though no command results from it; the block must then stay
    // usable, with no busy period and no save.
    EXPECT_TRUE(Click("door"));
    ASSERT_EQ(env.MessageBoxes().size(), 1u);
    EXPECT_EQ(env.MessageBoxes()[0].text, "Command is not registered: 'no_such_command'");
    auto& door = Get<CActionBlock>(BlockKind::Action, 0);
    EXPECT_TRUE(door.IsActive());
    EXPECT_FALSE(door.IsDone());
    EXPECT_EQ(ActiveActions(), 1u) << "nothing ran, so the block was not reported inactive";
    EXPECT_EQ(Busy(), 0);
    EXPECT_EQ(saver.saves, 0);
}

TEST_F(BlockTest, SelfListingBlockAndRefusedItem)
{
    // "door" waits for itself and so stays inactive, while "gate" has no inputs and is active.
    // Both sit on the same object and want different items, so the refused list shows which of
    // them was asked.
    LoadHall({"door"}, Action("door", "door", "hall/key", Correct("open") + Inputs("unblock_inputs", {"door"})) +
                           Action("gate", "door", "hall/gem", Correct("gate")));
    auto& door = Get<CActionBlock>(BlockKind::Action, 0);
    ASSERT_EQ(door.GetOutputs().size(), 1u);
    EXPECT_EQ(door.GetOutputs()[0], &door) << "a block that lists itself is its own output";
    EXPECT_TRUE(Get<CActionBlock>(BlockKind::Action, 1).GetOutputs().empty());

    static std::vector<std::string> refused;
    // The vector is static so that a lambda without captures can still reach it.
    SetWrongItemCallback([](const vx::misc::CHashedString& item) { refused.emplace_back(item.CStr()); });
    Frame();
    // Goes through the scene by position, unlike Click, which names the object. (2, 2) is inside
    // the fixture's triangle, as 2 + 2 is less than 10.
    EXPECT_FALSE(level->FindScene("hall")->OnClick({2, 2}, KeyString("hall/stick")));
    EXPECT_EQ(refused, std::vector<std::string>{"hall/gem"}) << "only the active block's item";
    // The callback is set through a free function, not on the level, so it is taken back before
    // the test ends.
    SetWrongItemCallback(nullptr);
}
