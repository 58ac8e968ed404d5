// Level and scene script sets: the busy counter and the save request, the
// minigame block's completion, and saving and loading every block.
#include "tests/scene/block_fixture.h"

using namespace ka;
using namespace ka::test;
using namespace ka::scripts;

namespace {

// An auto action block whose only command waits for the given number of frames; the guid serves as
// its id too. Without unblock inputs it starts with the level, otherwise only when the named
// blocks have completed.
std::string Waiter(const std::string& guid, int frames, const std::vector<std::string>& unblock = {})
{
    return "<auto_action_block guid=\"" + guid + "\" id=\"" + guid + "\"><commands><wait n=\"" +
           std::to_string(frames) + "\"/></commands>" + Inputs("unblock_inputs", unblock) + "</auto_action_block>";
}

// An action block on the object "door" that leaves the mark "open" when its commands run. With no
// conditions a click works from the level start; with conditions the block stays inactive until
// the named blocks have sent their completion.
std::string Door(const std::vector<std::string>& conditions = {})
{
    return "<action_block guid=\"door\" id=\"door\" object=\"door\"><correct_commands><mark v=\"open\"/>"
           "</correct_commands>" +
           Inputs("condition_inputs", conditions) + "</action_block>";
}

// A minigame block with guid "pz" and one argument, text=17. Without unblock inputs its puzzle is
// made when the level starts. The minigame name has to be one that is registered, or the block
// ends up without a puzzle.
std::string Puzzle(const std::vector<std::string>& unblock = {})
{
    return "<minigame_block guid=\"pz\" id=\"pz\" minigame=\"puzzle\"><arguments><a key=\"text\" value=\"17\"/>"
           "</arguments>" +
           Inputs("unblock_inputs", unblock) + "</minigame_block>";
}

} // namespace

TEST_F(BlockTest, ClickDuringAnAutoActionChainIsRefusedUntilTheNextFrame)
{
    // A wait of n frames started by the level start takes that frame as its first.
    LoadHall({"door"}, Waiter("intro", 3) + Door());
    // The wait of 3 counts this frame as its first, so it is over in the third Frame call, not in
    // a fourth.
    Frame(); // starts the scripts: the chain begins
    EXPECT_TRUE(level->IsBusy());
    EXPECT_FALSE(Click("door"));
    Frame();
    EXPECT_FALSE(Click("door"));
    Frame(); // the chain ends in this frame's update
    EXPECT_FALSE(level->IsBusy());
    EXPECT_TRUE(Click("door"));
    // One mark only: the two refused clicks were dropped, not kept for later.
    EXPECT_EQ(JoinedMarks(), "open");
}

// Both chains start in the same frame, so the busy counter goes 2, 1, 0 over three frames. The
// save is requested when the counter returns to zero, not at the end of each chain, so a save is
// not taken while another chain still runs.
TEST_F(BlockTest, SaveRequestWhenTheLastOfTwoOverlappingChainsEnds)
{
    LoadHall({}, Waiter("short", 2) + Waiter("long", 3));
    Frame();
    EXPECT_EQ(Busy(), 2);
    Frame();
    EXPECT_EQ(Busy(), 1);
    EXPECT_EQ(saver.saves, 0) << "not when the first ends";
    Frame();
    EXPECT_EQ(Busy(), 0);
    EXPECT_EQ(saver.saves, 1);
}

// Execute finishes the block without the player solving the puzzle. Whether the puzzle reports
// completion at once, later, repeatedly or does not exist, the block must be completed after the
// next update and the counter must end at zero, neither stuck above it nor pushed below.
TEST_F(BlockTest, MinigameCompletionKeepsTheCounterBalanced)
{
    struct Case {
        const char* name;
        // When false, the block names a minigame that was not registered, so it has no puzzle
        // object.
        bool registered;
        // Whether the puzzle calls Complete from within its own solving, which happens during
        // Execute.
        bool solveCompletes;
        int extraCompletes; // Complete calls after the block completed
    };
    const Case cases[] = {
        {"execute, solve completes at once", true, true, 0},
        {"execute, no completion from the puzzle", true, false, 0},
        {"execute without a minigame", false, false, 0},
        {"execute, then a late Complete", true, false, 1},
        {"execute, then two late Completes", true, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The list of puzzles outlives a level, so it is emptied to keep one case from seeing the
        // puzzles of another.
        Puzzles().clear();
        LoadHall({}, "<minigame_block guid=\"pz\" id=\"pz\" minigame=\"" +
                         std::string(c.registered ? "puzzle" : "nope") + "\"/>");
        // Counted from here, after the load, so each case sees only its own save requests.
        saver.saves = 0;
        TestPuzzle::completeOnSolve = c.solveCompletes;
        Frame();
        auto& block = Get<CMinigameBlock>(BlockKind::Minigame);
        ASSERT_EQ(block.GetMinigame() != nullptr, c.registered);
        // Null in the unregistered case. The late Complete calls below go through this pointer,
        // which is why extraCompletes may be above zero only in cases with a registered minigame.
        CMinigameBase* puzzle = block.GetMinigame();
        block.Execute();
        // Only a Complete from the puzzle opens a busy period. Without one, Execute leaves the
        // counter alone and the block still completes in the next update.
        EXPECT_EQ(Busy(), c.solveCompletes ? 1 : 0);
        Frame();
        EXPECT_TRUE(block.IsCompleted());
        EXPECT_EQ(Busy(), 0);
        // No busy period means no return to zero, so no save is requested in the cases where the
        // puzzle stays silent.
        EXPECT_EQ(saver.saves, c.solveCompletes ? 1 : 0);
        for (int i = 0; i < c.extraCompletes; ++i) puzzle->Complete();
        EXPECT_EQ(Busy(), 0) << "a late Complete is ignored";
        Frame();
        EXPECT_EQ(Busy(), 0);
        EXPECT_EQ(Set().GetNavigator().GetActiveMinigameBlockCount(), 0);
    }
    // The flag is static and would otherwise carry over into later tests.
    TestPuzzle::completeOnSolve = false;
}

// Complete only requests the completion; the block carries it out in its next update. Between the
// two, the level is busy and the puzzle does not yet count as completed.
TEST_F(BlockTest, PuzzleCompletesInTheNextUpdateOnce)
{
    LoadHall({"door"}, Puzzle() + Door({"pz"}));
    Frame();
    // The block has no unblock inputs, so its puzzle exists after the first frame. The assertion
    // also guards the access to the first element that follows.
    ASSERT_EQ(Puzzles().size(), 1u) << "made at the level start";
    auto& puzzle = static_cast<TestPuzzle&>(*Puzzles()[0]);
    EXPECT_EQ(puzzle.inits, 1);
    EXPECT_STREQ(puzzle.GetMinigameName().CStr(), "puzzle");
    ASSERT_EQ(puzzle.GetArgumentCount(), 1u);
    EXPECT_STREQ(puzzle.GetArguments()->GetValue().CStr(), "17");
    EXPECT_EQ(puzzle.GetScene(), level->FindScene("hall"));
    // While its puzzle is open, the block is listed with the navigator as an active minigame
    // block.
    EXPECT_EQ(Set().GetNavigator().GetFirstActiveMinigameBlock(), &Get<CMinigameBlock>(BlockKind::Minigame));

    puzzle.Complete();
    // The second call falls into the same pending completion. If it counted again, one update
    // could not bring the counter back to zero.
    puzzle.Complete();
    EXPECT_EQ(Busy(), 1) << "one busy period per completion";
    EXPECT_FALSE(puzzle.IsCompleted());
    Frame();
    EXPECT_TRUE(puzzle.IsCompleted());
    EXPECT_EQ(Busy(), 0);
    EXPECT_EQ(saver.saves, 1);
    EXPECT_TRUE(Get<CActionBlock>(BlockKind::Action).IsActive()) << "the door heard of the completion";
}

// Saved between the puzzle's Complete and the block's update (a quit during
// the finish effect): the restored block makes no puzzle, whose Init would
// undo the solved look, and completes in its first update, the level busy
// until then, as it was when saved.
TEST_F(BlockTest, PuzzleSavedWithItsCompletionRequestedIsNotMadeAgain)
{
    LoadHall({"door"}, Puzzle() + Door({"pz"}));
    Frame();
    ASSERT_EQ(Puzzles().size(), 1u);
    // No Frame may come between this and the save: an update would complete the block, and the
    // state saved would be the ordinary finished one.
    Puzzles()[0]->Complete();
    const std::vector<std::uint8_t> state = Save();
    // Emptied before the restore, so a puzzle made while loading or starting would show up in the
    // list.
    Puzzles().clear();
    ASSERT_TRUE(Restore(state));
    EXPECT_TRUE(Puzzles().empty());
    auto& block = Get<CMinigameBlock>(BlockKind::Minigame);
    EXPECT_EQ(block.GetMinigame(), nullptr);
    // The counter is raised again by the restore, to match the completion that is still to come.
    EXPECT_EQ(Busy(), 1);
    EXPECT_EQ(Set().GetNavigator().GetActiveMinigameBlockCount(), 0) << "no hint leads to a puzzle that is done";
    // Reset so that the count below covers only the request made when the restored block
    // completes.
    saver.saves = 0;
    Frame();
    EXPECT_TRUE(block.IsCompleted());
    EXPECT_EQ(Busy(), 0);
    EXPECT_EQ(saver.saves, 1);
    EXPECT_TRUE(Get<CActionBlock>(BlockKind::Action).IsActive()) << "the door heard of the completion";
    EXPECT_TRUE(Puzzles().empty());
}

// An environment block can be clicked again and again and notifies its receivers each time. The
// minigame block must make a puzzle when it becomes active, not whenever an input arrives.
TEST_F(BlockTest, PuzzleMadeOncePerActivation)
{
    LoadHall({"well"}, "<environment_block guid=\"well\" id=\"well\" object=\"well\"><commands active_object=\"\">"
                       "<mark v=\"splash\"/></commands></environment_block>" +
                           Puzzle({"well"}));
    Frame();
    EXPECT_TRUE(Puzzles().empty());
    EXPECT_TRUE(Click("well"));
    EXPECT_TRUE(Click("well")) << "the sender notifies again";
    EXPECT_EQ(Puzzles().size(), 1u);
    auto& block = Get<CMinigameBlock>(BlockKind::Minigame);
    // Blocking ends the activation, so the following Unblock starts a new one. The first puzzle
    // stays in the test's list, which is why the new one is found at index 1.
    block.Block();
    block.Unblock();
    EXPECT_EQ(Puzzles().size(), 2u) << "a new activation makes a new puzzle";
    EXPECT_EQ(block.GetMinigame(), Puzzles()[1].get());
}

// Each scene set takes 12 bytes, an 8-byte guid and a 4-byte block count, and each block 9, a guid
// and one byte. The hall with three blocks gives 39 and the yard with one gives 21; with the
// leading 4 that is 64.
TEST_F(BlockTest, SaveLayoutAndDoneBlocksRestoring)
{
    Load(LevelXml({{"hall",
                    "H",
                    {"door", "lever"},
                    "<action_block guid=\"lever\" id=\"lever\" object=\"lever\"><correct_commands><mark v=\"pull\"/>"
                    "</correct_commands></action_block>" +
                        Door({"lever"}) + Waiter("w", 1, {"lever"}),
                    1},
                   {"yard", "Y", {"tree"}, Waiter("y", 1, {"never"}), 0}}));
    // 4 + (12 + 9 * 3) + (12 + 9 * 1)
    EXPECT_EQ(level->GetScripts()->GetStateSize(), 64);
    Frame();
    // Completes the lever, which unblocks the door and starts the one-frame waiter. The yard's
    // waiter depends on a guid that no block has, so it never runs.
    EXPECT_TRUE(Click("lever"));
    Frame();
    // The state is saved only once the chain has ended, so the waiter is recorded as done.
    EXPECT_FALSE(level->IsBusy());
    const std::vector<std::uint8_t> state = Save();

    ASSERT_TRUE(Restore(state));
    EXPECT_TRUE(Get<CActionBlock>(BlockKind::Action, 0).IsDone());
    EXPECT_TRUE(Get<CActionBlock>(BlockKind::Action, 1).IsActive()) << "the lever re-sent its completion";
    EXPECT_FALSE(level->IsBusy()) << "restoring starts nothing: the waiter is done";
    // The mark appears once: restoring a done block re-sends its completion but does not run its
    // commands again.
    EXPECT_EQ(JoinedMarks(), "pull");
}

// Done blocks re-send their completion on loading, but environment and scene blocks are never
// done. The blocks waiting for them would lose their input over a save unless it is restored in
// another way, and the player would have to repeat the click.
TEST_F(BlockTest, InputsFromNeverDoneBlocksSurviveASave)
{
    Load(LevelXml({{"hall",
                    "H",
                    {"well", "door", "gate"},
                    "<action_block guid=\"coin\" id=\"coin\" object=\"door\"><correct_commands><mark v=\"coin\"/>"
                    "</correct_commands>" +
                        Inputs("condition_inputs", {"well"}) +
                        "</action_block><action_block guid=\"back\" id=\"back\" object=\"gate\"><correct_commands>"
                        "<mark v=\"back\"/></correct_commands>" +
                        Inputs("condition_inputs", {"exit"}) +
                        "</action_block><environment_block guid=\"well\" id=\"well\" object=\"well\">"
                        "<commands active_object=\"\"><mark v=\"splash\"/></commands></environment_block>"
                        "<scene_block guid=\"exit\" id=\"exit\" object=\"gate\" scene=\"yard\"/>",
                    1},
                   {"yard", "Y", {}, "", 0}}));
    Frame();
    EXPECT_TRUE(Click("well"));
    // Two blocks share the object "gate". The action block is still inactive, so the click reaches
    // the scene block, whose completion then activates the other.
    EXPECT_TRUE(Click("gate")) << "the exit (the back block still waits)";
    Frame();
    ASSERT_TRUE(Get<CActionBlock>(BlockKind::Action, 0).IsActive());
    ASSERT_TRUE(Get<CActionBlock>(BlockKind::Action, 1).IsActive());
    ASSERT_TRUE(Restore(Save()));
    EXPECT_TRUE(Get<CActionBlock>(BlockKind::Action, 0).IsActive()) << "the environment block's input came back";
    EXPECT_TRUE(Get<CActionBlock>(BlockKind::Action, 1).IsActive()) << "the scene block's input came back";
}

// Two different guards are tested: a reader that runs out of bytes, and a state of the right
// length whose block count does not match the scene.
TEST_F(BlockTest, SavedStateOfAnotherScriptImageOrTooShortIsRefused)
{
    LoadHall({"door"}, Door() + Waiter("w", 1));
    Frame();
    Frame();
    const std::vector<std::uint8_t> state = Save();

    const std::int32_t scripts = level->GetScripts()->GetStateSize();
    // The scripts write the last part of the level's state, so their bytes are found by counting
    // back from its end.
    const std::uint8_t* scriptState = state.data() + (state.size() - static_cast<std::size_t>(scripts));
    // Cutting 1 byte loses the last block's state byte, 9 lose its whole entry, and the last cut
    // leaves 3 bytes, fewer than the 4 that open the scripts' part.
    for (std::int32_t cut : {1, 9, scripts - 3}) {
        SCOPED_TRACE(cut);
        // Each cut starts from a fresh level, since the attempt before may have been refused
        // halfway.
        Restore(state); // a fresh level
        CSaveReader shorter(scriptState, scripts - cut);
        EXPECT_FALSE(level->GetScripts()->LoadState(shorter));
    }

    // Padded to the new size, so that the scripts see it: the scene has another block count.
    LoadHall({"door"}, Door() + Waiter("w", 1) + Waiter("x", 1));
    std::vector<std::uint8_t> padded = state;
    // Without the padding the length alone could refuse the state, and the comparison of block
    // counts would not be reached.
    padded.resize(static_cast<std::size_t>(level->GetStateSize()));
    EXPECT_FALSE(level->LoadState(padded.data(), static_cast<std::int32_t>(padded.size())));
    EXPECT_EQ(env.CountLog("saved state has 2 blocks, the scene 3"), 1);
}

// A done block re-sends its completion while its byte loads. When a later
// part of the same state is refused, nothing of that state may stay behind:
// the block waiting on it must not come up active at the start.
TEST_F(BlockTest, RefusedStateLeavesNoInputsBehind)
{
    // The guid is also the id, the object and the mark, so a mark tells directly whose commands
    // ran.
    const auto action = [](const std::string& guid, const std::vector<std::string>& conditions) {
        return "<action_block guid=\"" + guid + "\" id=\"" + guid + "\" object=\"" + guid +
               "\"><correct_commands><mark v=\"" + guid + "\"/></correct_commands>" +
               Inputs("condition_inputs", conditions) + "</action_block>";
    };
    const std::string xml =
        LevelXml({{"hall", "H", {"lever", "door"}, action("lever", {}) + action("door", {"lever"}), 1},
                  {"yard", "Y", {"gate"}, action("gate", {"lever"}), 0}});
    Load(xml);
    Frame();
    ASSERT_TRUE(Click("lever"));
    Frame();
    const std::vector<std::uint8_t> state = Save();
    ASSERT_TRUE(Restore(state));
    ASSERT_TRUE(Get<CActionBlock>(BlockKind::Action, 1).IsActive()) << "the state itself is good";

    // The scripts' part ends with the yard's set: its guid (8 bytes), its
    // block count (4), then the gate's guid (8) and byte (1).
    struct Case {
        const char* what;
        std::size_t fromEnd; // where the damaged byte lies, counted from the end
        const char* logged;
    };
    const Case cases[] = {
        {"the last block's guid", 9, "names another block in place of 'gate'"},
        {"the last scene set's block count", 13, "saved state has"},
        {"the last scene set's guid", 21, "names another scene in place of 'yard'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint8_t> bad = state;
        // XOR with a nonzero value changes the byte whatever it held. Going back 9, 13 or 21 bytes
        // hits the first byte of the block's guid, of the count or of the scene's guid. All lie
        // behind the hall's set, so the lever's completion has already been read when the damage
        // is found.
        bad[bad.size() - c.fromEnd] ^= 0x5A;
        Marks().clear();
        // The log keeps growing over the cases, so the check compares with the count before the
        // attempt.
        const int logged = env.CountLog(c.logged);
        EXPECT_FALSE(Restore(bad));
        EXPECT_EQ(env.CountLog(c.logged), logged + 1);
        // Started directly, because inputs left behind would take effect when the blocks come up
        // at the start.
        level->StartScripts();
        EXPECT_FALSE(Get<CActionBlock>(BlockKind::Action, 0).IsDone());
        EXPECT_FALSE(Get<CActionBlock>(BlockKind::Action, 1).IsActive()) << "the door still waits for the lever";
        EXPECT_FALSE(Get<CActionBlock>(BlockKind::Action, 0, "yard").IsActive());
        EXPECT_FALSE(Click("door")) << "the door's commands must not run";
        EXPECT_EQ(JoinedMarks(), "");
        // The lever is still clickable and unblocks the door as usual, so the refusal has not
        // damaged the level.
        EXPECT_TRUE(Click("lever"));
        EXPECT_EQ(JoinedMarks(), "lever");
        EXPECT_TRUE(Get<CActionBlock>(BlockKind::Action, 1).IsActive()) << "the level plays on from its own state";
    }
}

namespace {

// Notes the owner its level handed it.
class OwnerProbe final : public CCommandBase {
public:
    // Finishing in the constructor ends the command at once, so the chain is over within the click
    // and Update has nothing to do.
    OwnerProbe(const CommandNode&, CScene* scene, void* owner) : CCommandBase(scene, owner)
    {
        seen = owner;
        Finish();
    }
    void Update() override {}
    inline static void* seen = nullptr;
};

} // namespace

// The game window makes its level through the quest data: by id, for itself
// as the owner of the level's commands, bound to what saves the game.
TEST_F(BlockTest, QuestDataCreatesTheLevelForItsOwnerAndSavableState)
{
    // The registry is one shared instance, and the command has to be known to it before the click
    // below makes the command.
    CCommandRegistry::Instance().Register("owner_probe", Make<OwnerProbe>);
    env.WriteFile("properties/quest.xml",
                  LevelXml({{"hall",
                             "H",
                             {"door"},
                             "<action_block guid=\"door\" id=\"door\" object=\"door\"><correct_commands>"
                             "<owner_probe/></correct_commands></action_block>",
                             1}}));
    CQuestData& quest = CQuestData::Instance();
    // Both loads come after the file is written and before CreateLevel, which needs the quest data
    // for the level and the script image for its scripts.
    quest.Load();
    CScriptManager::Instance().Load();
    // Any address will do as the owner: it is passed through as a plain pointer and only compared.
    int window = 0;
    level = quest.CreateLevel("L", &window, &saver);
    ASSERT_NE(level, nullptr);
    EXPECT_STREQ(level->GetName().CStr(), "L");
    ASSERT_NE(level->GetScripts(), nullptr);
    Frame();
    // The value is static, so it is cleared to make sure that what is seen next comes from this
    // click.
    OwnerProbe::seen = nullptr;
    EXPECT_TRUE(Click("door"));
    EXPECT_EQ(OwnerProbe::seen, &window);
    EXPECT_EQ(saver.saves, 1) << "the chain's end asked the savable state for a save";

    EXPECT_EQ(quest.CreateLevel("M", &window, &saver), nullptr) << "no such level";
    // The level goes first, before Release drops the image it was made from. After that even the
    // id that worked before gives null.
    level.reset();
    quest.Release();
    EXPECT_EQ(quest.CreateLevel("L", &window, &saver), nullptr) << "no image";
}
