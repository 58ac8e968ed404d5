// Environment, scene, scene-event, cycle and or blocks on a real level.
#include "tests/scene/block_fixture.h"

using namespace ka;
using namespace ka::test;
using namespace ka::scripts;

namespace {

// The mark equals the guid, so the joined marks read as the order in which blocks ran.
std::string EmptyHandAction(const std::string& guid, const std::string& object)
{
    return "<action_block guid=\"" + guid + "\" id=\"" + guid + "\" object=\"" + object +
           "\"><correct_commands><mark v=\"" + guid + "\"/></correct_commands></action_block>";
}

// A probe for outputs: it runs by itself once the listed blocks have notified it, and its mark
// shows when that happened.
std::string AutoMark(const std::string& guid, const std::string& mark, const std::vector<std::string>& unblock)
{
    return "<auto_action_block guid=\"" + guid + "\" id=\"" + guid + "\"><commands><mark v=\"" + mark +
           "\"/></commands>" + Inputs("unblock_inputs", unblock) + "</auto_action_block>";
}

} // namespace

TEST_F(BlockTest, EnvironmentHeldBackUntilUnblockedAndOffWhenItsBlockSetCompletes)
{
    // "on" releases the well and "off" holds it back again; "heard" listens to the well to show
    // when its outputs are notified.
    LoadHall({"well", "on", "off"}, EmptyHandAction("on", "on") + EmptyHandAction("off", "off") +
                                        "<environment_block guid=\"well\" id=\"well\" object=\"well\">" +
                                        Inputs("unblock_inputs", {"on"}) + Inputs("block_inputs", {"off"}) +
                                        "<commands active_object=\"\"><mark v=\"splash\"/></commands>" +
                                        "</environment_block>" + AutoMark("heard", "heard", {"well"}));
    Frame();
    auto& well = Get<CEnvironmentBlock>(BlockKind::Environment);
    EXPECT_FALSE(Click("well")) << "held back until its unblock inputs arrive";
    EXPECT_TRUE(Click("on"));
    // Unlike an action block, the well is not used up by a click. Two clicks give two splashes,
    // but "heard" completes at the first and adds nothing at the second.
    EXPECT_TRUE(Click("well"));
    EXPECT_TRUE(Click("well")) << "again and again";
    EXPECT_EQ(JoinedMarks(), "on splash heard splash") << "its outputs hear of every run";
    EXPECT_FALSE(Click("well", "hall/key")) << "no list for that item";
    EXPECT_TRUE(Click("off"));
    // Masked, because the flags word may carry other bits at the same time.
    EXPECT_EQ(well.GetFlags() & CEnvironmentBlock::kHeldBack, CEnvironmentBlock::kHeldBack);
    EXPECT_FALSE(Click("well")) << "a completed block set turns it off";
    EXPECT_EQ(Busy(), 0);
}

TEST_F(BlockTest, SceneBlockStagesWithTheOpeningNotBusy)
{
    // Both command lists pair a mark with a one-frame wait, so each stage lasts long enough to be
    // seen between two frames.
    Load(LevelXml({{"hall",
                    "H",
                    {"door"},
                    "<scene_block guid=\"exit\" id=\"exit\" object=\"door\" scene=\"yard\">"
                    "<preopen_commands><sequence><mark v=\"pre\"/><wait n=\"1\"/></sequence></preopen_commands>"
                    "<postopen_commands><sequence><mark v=\"post\"/><wait n=\"1\"/></sequence></postopen_commands>"
                    "</scene_block>" +
                        AutoMark("after", "arrived", {"exit"}),
                    1},
                   {"yard", "Y", {"tree"}, "", 0}}));
    auto& exit = Get<CSceneBlock>(BlockKind::Scene);
    Frame();
    EXPECT_EQ(exit.GetStage(), CSceneBlock::kIdle);
    EXPECT_EQ(Set().GetNavigator().GetActiveSceneBlocks().size(), 1u);

    // "pre" is noted within the click and the wait is left over, which keeps the block in the
    // pre-open stage with one busy period.
    EXPECT_TRUE(Click("door"));
    EXPECT_EQ(exit.GetStage(), CSceneBlock::kPreOpen);
    EXPECT_EQ(Busy(), 1);
    EXPECT_TRUE(Set().GetNavigator().GetActiveSceneBlocks().empty());
    EXPECT_FALSE(Click("door")) << "busy: clicks are refused";

    Frame(); // the pre-open wait ends; the scene opens, no busy period covers it
    EXPECT_EQ(exit.GetStage(), CSceneBlock::kOpening);
    EXPECT_EQ(Busy(), 0);
    EXPECT_EQ(saver.saves, 0) << "the save waits until the scene has opened";

    Frame(); // opened; the post-open chain begins
    EXPECT_EQ(exit.GetStage(), CSceneBlock::kPostOpen);
    EXPECT_EQ(Busy(), 1);
    // The last wait ends here. The chain closes, the single save is made and "arrived" is noted
    // after "post".
    Frame();
    EXPECT_EQ(exit.GetStage(), CSceneBlock::kIdle);
    EXPECT_EQ(Busy(), 0);
    EXPECT_EQ(saver.saves, 1);
    // "opening-idle" comes from the open command's own update and confirms that the level was not
    // busy at that moment.
    EXPECT_EQ(JoinedMarks(), "pre open scene=yard opening-idle post arrived");
    EXPECT_EQ(Set().GetNavigator().GetActiveSceneBlocks().size(), 1u) << "the exit can be used again";
}

TEST_F(BlockTest, SceneBlockWithoutCommandsSavesAfterTheSceneOpened)
{
    // The mark ends at once, so a single click runs through the pre-open stage and starts the
    // opening.
    Load(LevelXml({{"hall",
                    "H",
                    {"door"},
                    "<scene_block guid=\"exit\" id=\"exit\" object=\"door\" scene=\"yard\">"
                    "<preopen_commands><mark v=\"pre\"/></preopen_commands></scene_block>",
                    1},
                   {"yard", "Y", {}, "", 0}}));
    Frame();
    EXPECT_TRUE(Click("door"));
    EXPECT_EQ(saver.saves, 0) << "not between the pre-open commands and the switch";
    EXPECT_FALSE(level->IsBusy());
    // The open command finishes in this frame. With no post-open commands to run, the save follows
    // directly.
    Frame();
    EXPECT_EQ(saver.saves, 1);
    EXPECT_EQ(JoinedMarks(), "pre open scene=yard opening-idle");
}

TEST_F(BlockTest, CycleResetsItsMembersAndNotifiesAgain)
{
    // "ring" drives the loop and "echo" listens to the cycle. Both are members, so both are reset
    // each round; if "echo" were left out it would stay done after its first mark.
    LoadHall({"bell"}, EmptyHandAction("ring", "bell") + AutoMark("echo", "echo", {"cycle"}) +
                           "<cycle guid=\"cycle\" id=\"cycle\">" + Inputs("loop_blocks", {"ring"}) +
                           "<column><m guid=\"ring\"/><m guid=\"echo\"/></column></cycle>");
    Frame();
    EXPECT_EQ(JoinedMarks(), "echo") << "a cycle without unblock inputs notifies at the start";
    EXPECT_EQ(Get<CCycleBlock>(BlockKind::Cycle).GetMembers().size(), 2u);
    // Each click adds "ring echo": the action marks and completes, the cycle resets its members,
    // then notifies "echo" again. With the one at the start, two rounds give "echo ring echo ring
    // echo".
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_TRUE(Click("bell"));
        EXPECT_FALSE(Get<CActionBlock>(BlockKind::Action).IsDone()) << "reset by the loop";
    }
    EXPECT_EQ(JoinedMarks(), "echo ring echo ring echo");
}

TEST_F(BlockTest, OrBlockFiresAtItsFirstInputOnly)
{
    // The inputs are clicked in another order than they are listed, to show that whichever arrives
    // first fires the block.
    LoadHall({"a", "b", "c"}, EmptyHandAction("a", "a") + EmptyHandAction("b", "b") + EmptyHandAction("c", "c") +
                                  "<or_block guid=\"or\" id=\"or\">" + Inputs("inputs", {"a", "b", "c"}) +
                                  "</or_block>" + AutoMark("fired", "fired", {"or"}));
    Frame();
    EXPECT_TRUE(Click("b"));
    EXPECT_TRUE(Click("a"));
    EXPECT_TRUE(Click("c"));
    // "fired" follows "b" directly; the later clicks on "a" and "c" add just their own marks.
    EXPECT_EQ(JoinedMarks(), "b fired a c");
}

TEST_F(BlockTest, SceneEventBlocksOnOpenAndClose)
{
    // "bare" has no commands, so it leaves no mark of its own; "x" listens to it and makes its
    // first answer visible.
    LoadHall({}, "<scene_event_block guid=\"in\" id=\"in\" event=\"open\"><commands><mark v=\"opened\"/></commands>"
                 "</scene_event_block>"
                 "<scene_event_block guid=\"out\" id=\"out\" event=\"close\"><commands><mark v=\"closed\"/>"
                 "</commands></scene_event_block>"
                 "<scene_event_block guid=\"bare\" id=\"bare\" event=\"open\"/>" +
                     AutoMark("x", "bare heard", {"bare"}));
    Frame();
    CScene& hall = *level->FindScene("hall");
    hall.Open();
    EXPECT_EQ(JoinedMarks(), "opened bare heard");
    EXPECT_EQ(saver.saves, 2) << "each chain that ends at 0 saves, the bare one too";
    hall.Close();
    // Reopening finds "in" done and "x" done, so no mark is added, yet "bare" answers again.
    hall.Open();
    EXPECT_EQ(JoinedMarks(), "opened bare heard closed") << "done blocks answer once; the bare one stays undone";
    EXPECT_EQ(Get<CSceneEventBlock>(BlockKind::SceneEvent, 2).GetFlags() & CSceneEventBlock::kDone, 0);
    // Two saves from the first opening, one from the close and one from "bare" at the reopening.
    EXPECT_EQ(saver.saves, 4);
}

TEST_F(BlockTest, GroupBlocksAndUnblocksItsMembers)
{
    // The door's own block has no inputs and would be active at start; its state here comes from
    // the group alone. "key" lifts the hold and "lock" puts it back.
    LoadHall({"key", "lock", "door"}, EmptyHandAction("key", "key") + EmptyHandAction("lock", "lock") +
                                          EmptyHandAction("door", "door") + "<group guid=\"g\" id=\"g\">" +
                                          Inputs("unblock_inputs", {"key"}) + Inputs("block_inputs", {"lock"}) +
                                          "<column><m guid=\"door\"/><m guid=\"nothing\"/></column></group>");
    auto& door = Get<CActionBlock>(BlockKind::Action, 2);
    ASSERT_EQ(Get<CGroupBlock>(BlockKind::Group).GetMembers().size(), 1u) << "a guid without a block is skipped";
    Frame();
    EXPECT_FALSE(door.IsActive()) << "blocked while wiring: the unblock input is missing";
    EXPECT_TRUE(Click("key"));
    EXPECT_TRUE(door.IsActive());
    EXPECT_TRUE(Click("lock"));
    EXPECT_FALSE(door.IsActive());
    EXPECT_FALSE(Click("door"));
}

TEST_F(BlockTest, BlocksNamingWhatTheLevelLacksStayInactive)
{
    // Three blocks each name something absent, an object, a scene and a puzzle type, next to one
    // sound block that has to keep working.
    LoadHall({"door", "gate"}, EmptyHandAction("ghost", "nowhere") +
                                   "<scene_block guid=\"exit\" id=\"exit\" object=\"gate\" scene=\"attic\"/>"
                                   "<minigame_block guid=\"pz\" id=\"pz\" minigame=\"unknown\"/>" +
                                   EmptyHandAction("door", "door"));
    // The missing object and scene are logged while the level is built, before any frame has run.
    EXPECT_EQ(env.CountLog("script block 'ghost' of scene 'hall': object 'nowhere' not found"), 1);
    EXPECT_EQ(env.CountLog("script block 'exit' of scene 'hall': scene 'attic' not found"), 1);
    // The unknown puzzle is reported during the first frame, so earlier boxes are dropped to leave
    // that one alone.
    env.ClearMessageBoxes();
    Frame();
    ASSERT_EQ(env.MessageBoxes().size(), 1u);
    EXPECT_EQ(env.MessageBoxes()[0].text, "Minigame is not registered: 'unknown'");
    EXPECT_EQ(ActiveActions(), 1u) << "only the door";
    EXPECT_TRUE(Set().GetNavigator().GetActiveSceneBlocks().empty());
    // The object "gate" exists, but its block leads to a scene that does not, so the click finds
    // no taker.
    EXPECT_FALSE(Click("gate"));
    EXPECT_TRUE(Click("door")) << "the level plays on";
    EXPECT_EQ(Busy(), 0);
}

TEST_F(BlockTest, CycleThatIsItsOwnLoopInputStopsWithALogLine)
{
    // Notifying its outputs makes the cycle its own next input, which would repeat forever unless
    // the block system breaks it off.
    LoadHall({"door"}, "<cycle guid=\"c\" id=\"c\">" + Inputs("loop_blocks", {"c"}) + "</cycle>" +
                           EmptyHandAction("door", "door"));
    Frame();
    // At least one line: how often the loop is reported is left open.
    EXPECT_GE(env.CountLog("script block 'c' of scene 'hall': its outputs notify it back without end"), 1);
    EXPECT_TRUE(Click("door")) << "the level plays on";
}
