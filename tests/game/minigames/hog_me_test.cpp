// The close-up search on the real close-up, string table, registry and
// minigame manager.
#include "core/text/StringTable.h"
#include "game/minigames/HogMinigame.h"
#include "game/play/hud/HintButton.h"
#include "game/play/hud/Hud.h"
#include "tests/support/PuzzleFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using game::CHogItemGroup;
using game::CHogMinigame;
using game::puzzletest::Image;

// Plays the close-up search from end to end: a list of objects and an argument block go in,
// presses and frames drive it, and flags, group contents, label texts and log lines are read back.
// A press marks a target as found and starts its fade, frames carry the fade down until the object
// is gone, and the next update takes it out of its group. Once the groups have emptied and
// settled, the search is solved and the block completes. The string table is global state, so it
// is loaded before the puzzle starts and shut down after each case.
constexpr int kCoinX = 200, kKeyX = 500, kCandleX = 800, kRowY = 300;

// The coin lies over the ring (a lower scene index is drawn on top); the key
// and the candle stand alone; the bell belongs to the system group, the
// cup to no group.
std::string Objects(int coinFlags = 0, int keyFlags = 0)
{
    // The order of the list is the scene order, so the coin has to stay ahead of the ring for the
    // overlap cases. The flags stand in for a saved state.
    return Image("coin", "t", kCoinX, kRowY, 100, 100, coinFlags) + Image("ring", "t", kCoinX, kRowY, 100, 100) +
           Image("key", "t", kKeyX, kRowY, 100, 100, keyFlags) + Image("candle", "t", kCandleX, kRowY, 100, 100) +
           Image("bell", "t", 200, 600, 100, 100) + Image("cup", "t", 500, 600, 100, 100);
}

// The same element serves two uses: an object's name with its group, or a group's name with the
// string id of its label. Nothing is escaped, so keys and values must be free of quotes and
// markup.
std::string Argument(const std::string& key, const std::string& value)
{
    return "<a key=\"" + key + "\" value=\"" + value + "\"/>";
}

// Two item groups and a system group, and their labels: the first label of
// "tools_item" comes before the group's first object, 77 is not in the
// table, "no_item" names no group; "text" is the title, as every puzzle's.
const std::string kArguments =
    "<arguments>" + Argument("text", "101") + Argument("tools_item", "101") + Argument("coin", "coins_item") +
    Argument("ring", "coins_item") + Argument("coins_item", "100") + Argument("key", "tools_item") +
    Argument("candle", "tools_item") + Argument("tools_item", "77") + Argument("bell", "bell_system") +
    Argument("bell_system", "102") + Argument("no_item", "100") + "</arguments>";

class HogMeTest : public game::puzzletest::PuzzleTest {
public:
    // The table is a singleton that outlives the fixture; without the shutdown its strings would
    // carry over into the next test. The base goes first, so the puzzle is torn down while the
    // table still exists.
    void TearDown() override
    {
        PuzzleTest::TearDown();
        vx::core::CStringTable::Shutdown();
    }
    // The strings, the picture and the argument block must be in place before Start, which builds
    // the puzzle from them.
    void StartSearch(const std::string& objects = Objects(), const std::string& arguments = kArguments)
    {
        env.WriteFile("properties/strings.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<strings>"
                                                "<string id=\"100\">Coins</string><string id=\"101\">Tools</string>"
                                                "<string id=\"102\">Bell</string></strings>\n");
        vx::core::CStringTable::Instance().Load();
        AddPicture("t", 100, 100);
        blockArguments = arguments;
        Start(objects, CHogMinigame::kTypeName);
        hog = PuzzleAs<CHogMinigame>();
        ASSERT_NE(hog, nullptr);
    }
    // Dereferences the lookup unchecked, so the name must be that of an existing group; cases that
    // expect no group call FindGroup themselves.
    const CHogItemGroup& Group(const char* name) { return *hog->FindGroup(name); }
    // Presses that find the object, then the frames until it has left its group.
    void FindAndClear(int x, int y)
    {
        // Four frames of 100 ms take the alpha from 1 to -0.2, which marks the object gone; the
        // short frame after them is the update in which the group drops it.
        EXPECT_TRUE(Down(x, y));
        Run(400, 100);
        Frame(16);
    }

    // Borrowed from the running close-up and never deleted here; null until StartSearch has run.
    CHogMinigame* hog = nullptr;
};

TEST_F(HogMeTest, TheArgumentsSortObjectsIntoGroupsAndLabelThem)
{
    StartSearch();
    ASSERT_EQ(hog->GetGroupCount(), 3u);
    struct Case {
        const char* group;
        std::size_t objects;
        bool system;
        int slot;
        std::u16string shown;
    };
    // Slots follow the order in which the groups get their first object: coin, key, bell. The
    // early label for "tools_item" therefore neither creates the group nor moves it ahead of
    // "coins_item". The number in brackets is the count of objects still in the group.
    const Case cases[] = {{"coins_item", 2, false, 0, u"Coins (2)"},
                          {"tools_item", 2, false, 1, u"! string 77 is not found ! (2)"},
                          {"bell_system", 1, true, 2, u"Bell (1)"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.group);
        const CHogItemGroup* group = hog->FindGroup(c.group);
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->GetObjects().size(), c.objects);
        EXPECT_EQ(group->IsSystem(), c.system);
        EXPECT_EQ(group->GetSlot(), c.slot);
        EXPECT_EQ(group->GetShownText(), c.shown) << "the label of 101 came before the group";
    }
    struct Flag {
        const char* object;
        bool target;
    };
    // Being in a group is not enough to be a target: the bell has one, but it is a system group.
    const Flag flags[] = {{"coin", true},   {"ring", true},  {"key", true},
                          {"candle", true}, {"bell", false}, {"cup", false}};
    for (const Flag& f : flags) {
        SCOPED_TRACE(f.object);
        EXPECT_EQ(Object(f.object).HasFlag(CHogMinigame::kTarget), f.target);
    }
    // A label alone creates no group; some object has to be assigned to it.
    EXPECT_EQ(hog->FindGroup("no_item"), nullptr);
    EXPECT_EQ(hog->FindGroup("101"), nullptr) << "the title makes no group";
    // The title's key must not be taken for an object to sort into a group called "101".
    EXPECT_EQ(env.CountLog("no object 'text'"), 0);
    EXPECT_EQ(hog->GetTitle(), u"Tools");
}

TEST_F(HogMeTest, APressFindsTheUpperTargetAndPassesOverOneFading)
{
    StartSearch();
    EXPECT_TRUE(Down(kCoinX, kRowY));
    EXPECT_TRUE(Object("coin").HasFlag(CHogMinigame::kFound));
    EXPECT_FALSE(Object("ring").HasFlag(CHogMinigame::kFound)) << "the ring lies under the coin";
    // No frame has run since the first press, so the coin is still in place at full alpha; it is
    // its found flag that lets the same point reach the ring.
    EXPECT_TRUE(Down(kCoinX, kRowY));
    EXPECT_TRUE(Object("ring").HasFlag(CHogMinigame::kFound)) << "the fading coin is passed over";
    EXPECT_EQ(hog->GetFadeCount(), 2u);
    // Every press is taken, whatever it meets.
    EXPECT_TRUE(Down(kCoinX, kRowY));
    EXPECT_TRUE(Down(200, 600)) << "the system group's bell is no target";
    EXPECT_FALSE(Object("bell").HasFlag(CHogMinigame::kFound));
    EXPECT_TRUE(Down(1100, 800));
    // Still the coin and the ring: the last three presses were taken but started no fade.
    EXPECT_EQ(hog->GetFadeCount(), 2u);
}

TEST_F(HogMeTest, AFindFadesForAThirdOfASecondThenLeavesItsGroup)
{
    StartSearch();
    ASSERT_TRUE(Down(kKeyX, kRowY));
    ka::CSceneObject& key = Object("key");
    struct Step {
        float alpha;
        bool gone;
        std::size_t left;
    };
    // Alpha falls by 3 a second, so by 0.3 in each frame: 0.7, 0.4, 0.1, then -0.2. It is not
    // clamped at 0, and the frame that takes it below 0 marks the key gone. The group still holds
    // two objects in that frame.
    const Step steps[] = {{0.7f, false, 2}, {0.4f, false, 2}, {0.1f, false, 2}, {-0.2f, true, 2}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.alpha);
        Frame(100);
        EXPECT_NEAR(key.GetAlpha(), s.alpha, 1e-4f);
        EXPECT_EQ(key.HasFlag(CHogMinigame::kGone), s.gone);
        // Flag 2 is set in the same frame as kGone, not when the press finds the key.
        EXPECT_EQ(key.HasFlag(2), s.gone);
        EXPECT_EQ(Group("tools_item").GetObjects().size(), s.left);
    }
    Frame(16);
    EXPECT_EQ(Group("tools_item").GetObjects().size(), 1u) << "it leaves its group at the next update";
    EXPECT_EQ(Group("tools_item").GetShownText(), u"! string 77 is not found ! (1)");
    EXPECT_EQ(hog->GetFadeCount(), 0u);
}

TEST_F(HogMeTest, TheSearchIsSolvedOnceHalfASecondAfterTheLastGroupEmptied)
{
    // The bell's system group empties only when something else marks it gone.
    StartSearch();
    // The coin's place is pressed twice: first for the coin, then for the ring beneath it.
    for (int x : {kCoinX, kCoinX, kKeyX, kCandleX}) FindAndClear(x, kRowY);
    // An empty group shows its bare label, not "Coins (0)".
    EXPECT_TRUE(Group("coins_item").GetShownText() == u"Coins");
    EXPECT_FALSE(hog->IsSolved());
    // No press can find the bell, so the flag is set by hand to empty the last group.
    Object("bell").AddFlags(CHogMinigame::kGone);
    Frame(16);
    EXPECT_TRUE(Group("bell_system").IsSettling());
    // Nine frames of 50 ms stay short of the half second; the 150 ms that follow go past it.
    Run(450, 50);
    EXPECT_FALSE(hog->IsSolved()) << "still settling";
    Run(150, 50);
    EXPECT_TRUE(hog->IsSolved());
    EXPECT_EQ(env.CountLog("hog_me: solved"), 1);
    // Long enough for the finish effect to end and complete the block; the log count shows that
    // the later updates did not solve the search again.
    Run(4500);
    EXPECT_TRUE(BlockCompleted());
    EXPECT_EQ(env.CountLog("hog_me: solved"), 1);
}

TEST_F(HogMeTest, ASearchWithoutGroupsIsSolvedAtItsFirstUpdate)
{
    // With no arguments there is no group to wait for, so the search is already solved when
    // StartSearch returns, without any settling time.
    StartSearch(Objects(), "");
    EXPECT_EQ(hog->GetGroupCount(), 0u);
    EXPECT_TRUE(hog->IsSolved());
    EXPECT_EQ(env.CountLog("hog_me: solved"), 1);
}

TEST_F(HogMeTest, TheSkipIsNeverOfferedAndSolveDoesNothing)
{
    StartSearch();
    // As "open_scene" enables it for a close-up with a puzzle.
    game::CHintButton& skip = window->GetHud().GetSkipButton();
    skip.SetEnabledForMinigame(true, Scene().GetName().CStr());
    EXPECT_FALSE(skip.IsEnabled());
    // Goes to the manager directly, past the disabled button, to show that the puzzle itself
    // ignores the request too.
    Minigames().Skip();
    Run(500);
    EXPECT_FALSE(hog->IsSolved());
    EXPECT_FALSE(Minigames().IsFinishEffectRunning());
}

TEST_F(HogMeTest, AReloadLeavesOutWhatWasFound)
{
    // The coin was gone when saved; the key was saved in its fade, with 16
    // alone: it counts as found, and it is hidden and gone from now on.
    StartSearch(Objects(CHogMinigame::kFound | CHogMinigame::kGone | 2, CHogMinigame::kFound));
    EXPECT_EQ(Group("coins_item").GetObjects().size(), 1u);
    EXPECT_EQ(Group("coins_item").GetObjects()[0], &Object("ring"));
    // Asserted, not just expected, because the next line indexes the first element.
    ASSERT_EQ(Group("tools_item").GetObjects().size(), 1u);
    EXPECT_EQ(Group("tools_item").GetObjects()[0], &Object("candle"));
    ka::CSceneObject& key = Object("key");
    EXPECT_TRUE(key.HasFlag(CHogMinigame::kGone));
    EXPECT_TRUE(key.HasFlag(2));
    EXPECT_TRUE(Down(kKeyX, kRowY));
    EXPECT_EQ(hog->GetFadeCount(), 0u) << "neither shown nor found again";
    // With the coin gone since the reload, one press at its place is enough to find the ring.
    for (int x : {kCoinX, kCandleX}) FindAndClear(x, kRowY);
    Object("bell").AddFlags(CHogMinigame::kGone);
    Run(700, 50);
    EXPECT_TRUE(hog->IsSolved());
}

TEST_F(HogMeTest, ArgumentsNamingMissingObjectsAreLeftOutWithALogLineEach)
{
    // The ring, key and candle are in no group here, so the coin is the only thing left to find.
    StartSearch(Objects(), "<arguments>" + Argument("coin", "coins_item") + Argument("ghost", "coins_item") +
                               Argument("phantom", "ghosts_item") + Argument("ghosts_item", "100") + "</arguments>");
    EXPECT_EQ(env.CountLog("hog_me: no object 'ghost' in scene 'puzzle'; group 'coins_item' goes without it"), 1);
    EXPECT_EQ(env.CountLog("hog_me: no object 'phantom' in scene 'puzzle'; group 'ghosts_item' goes without it"), 1);
    EXPECT_EQ(Group("coins_item").GetObjects().size(), 1u);
    // The group exists although its only object is missing: the assignment creates it, even when
    // the object cannot be found.
    EXPECT_TRUE(Group("ghosts_item").GetObjects().empty());
    EXPECT_TRUE(MessageBoxes().empty());
    FindAndClear(kCoinX, kRowY);
    // The group that was empty from the start does not hold up the solution.
    Run(700, 50);
    EXPECT_TRUE(hog->IsSolved());
}

} // namespace
