// The cake on the real close-up, hand, inventory, tutorial, registry and
// minigame manager.
#include "game/minigames/CakeMinigame.h"
#include "game/play/hud/Hand.h"
#include "game/play/hud/HintButton.h"
#include "game/play/hud/Hud.h"
#include "game/play/hud/Inventory.h"
#include "game/play/profiles/ProfileManager.h"
#include "game/play/story/TutorManager.h"
#include "graphics/texture/TextureManager.h"
#include "scene/ClipObject.h"
#include "tests/support/PuzzleFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using game::CCakeMinigame;
using game::puzzletest::Area;
using game::puzzletest::Image;

// The 18 decorations lying round the cake and the area each goes to.
struct Decoration {
    // Name of the object as it lies round the cake. Its last character is swapped to get the
    // related names: "candle1_1" gives the icon "candle1_2" and the final place "candle1_3".
    const char* name;
    // Has to be one of the names in kAreas, since PressArea looks it up there, and an area that
    // Accepts takes for this decoration.
    const char* area;
};
// Tests address entries by index, so the order matters: 0 is candle1, whose final place has a
// clip, and 1 is candle2, whose final place fades in. The two butterflies go to different areas,
// so the kind alone does not decide the area.
constexpr Decoration kDecorations[] = {
    {"candle1_1", "area1"},    {"candle2_1", "area1"},    {"candle3_1", "area1"}, {"candle4_1", "area1"},
    {"candle5_1", "area1"},    {"flower1_1", "area3"},    {"flower2_1", "area3"}, {"flower3_1", "area3"},
    {"flower4_1", "area3"},    {"snail1_1", "area2"},     {"snail2_1", "area2"},  {"cream1_1", "area2"},
    {"cream2_1", "area2"},     {"cream3_1", "area2"},     {"cream4_1", "area2"},  {"cream5_1", "area2"},
    {"butterfly1_1", "area2"}, {"butterfly2_1", "area3"},
};
constexpr int kDecorationCount = sizeof kDecorations / sizeof kDecorations[0];
// Placing the whole table has to reach exactly the count that opens the lid with tutorials on; a
// row added or removed here stops the build instead of shifting that threshold.
static_assert(kDecorationCount == CCakeMinigame::kBeforeRose);

// An area's name and the offset of its corner. PressArea adds half of kAreaSize to hit the middle.
struct Place {
    const char* name;
    int x, y;
};
// The squares are 200 wide and stand 50 apart, 700 to 900 and 950 to 1150 across, so a press in
// the middle of one cannot land in a neighbour.
constexpr Place kAreas[] = {{"area1", 700, 300}, {"area2", 700, 550}, {"area3", 950, 300}, {"area_ros", 950, 550}};
constexpr int kAreaSize = 200;
// Shared by the lid and the rose under it, so the same press opens the lid first and takes the
// rose next.
constexpr int kLidX = 600, kLidY = 100;
// Off every other object: a press here hits nothing.
constexpr int kEmptyX = 1150, kEmptyY = 50;

// Replaces the last character: "rose_1" with '3' gives "rose_3". The name must not be empty,
// because back() on an empty string is undefined.
std::string WithLast(const char* name, char last)
{
    std::string out = name;
    out.back() = last;
    return out;
}

// Six to a row, 70 apart, which keeps the 40 wide pictures clear of one another. Decoration 7 lies
// at 60 + 1 * 70 = 130 across and 60 + 1 * 70 = 130 down.
int DecorationX(int i) { return 60 + (i % 6) * 70; }
int DecorationY(int i) { return 60 + (i / 6) * 70; }

// The lid lies over the rose, so it comes first; the final places start
// hidden in a row of their own; one of them has a clip. Any object can be
// left out by its name.
std::string Objects(const std::string& leaveOut = "")
{
    std::string out;
    // Compares the whole name, so leaving out "area1" keeps "area_ros" and the rest, and the
    // remaining objects keep their order and positions.
    const auto add = [&](const std::string& name, const std::string& object) {
        if (name != leaveOut) out += object;
    };
    for (int i = 0; i < kDecorationCount; ++i)
        add(kDecorations[i].name, Image(kDecorations[i].name, "deco", DecorationX(i), DecorationY(i), 40, 40));
    add("lid", Image("lid", "lid", kLidX, kLidY, 80, 80));
    // The trailing 2 is the flag that Hidden() tests: the rose starts hidden and shows when the
    // lid opens.
    add("rose_1", Image("rose_1", "deco", kLidX, kLidY, 40, 40, 2));
    for (const Place& a : kAreas) add(a.name, Area(a.name, a.x, a.y, kAreaSize, kAreaSize));
    for (int i = 0; i < kDecorationCount; ++i) {
        const std::string name = WithLast(kDecorations[i].name, '3');
        // The row runs from 60 to 60 + 17 * 60 = 1080, so rose_3 at 1150 continues it without
        // touching the last decoration.
        add(name, Image(name, "deco", 60 + i * 60, 850, 40, 40, 2));
    }
    add("rose_3", Image("rose_3", "deco", 1150, 850, 40, 40, 2));
    // The id is "clip_" plus the name of the final place. No other final place gets one, so
    // decoration 0 takes the clip path and the others the fade.
    add("clip_candle1_3", R"(<clip id="clip_candle1_3" guid="cc1" clip_id="clip_minigame_ok" )"
                          R"(color="#255 255 255 255" offset="20 480" size="10 10" animation_flags="0"/>)");
    // This one belongs to the lid: it has to stay still while the lid is shut and play when it
    // opens.
    add("clip_cap", R"(<clip id="clip_cap" guid="ccap" clip_id="clip_minigame_ok" color="#255 255 255 255" )"
                    R"(offset="20 520" size="10 10" animation_flags="0"/>)");
    // Not a decoration. A test puts it into the hand directly, to change the game state without a
    // press.
    add("coin", Image("coin", "deco", 500, 700, 40, 40));
    return out;
}

// Builds the cake scene with a profile and a one-step tutorial, and wraps the presses the tests
// repeat. StartCake has to run before any other helper here, since they work on the window and the
// puzzle it sets up.
class CakeTest : public game::puzzletest::PuzzleTest {
public:
    // In the tests below, mode 1 stands for tutorials on and mode 2 for tutorials off. Passing
    // other objects builds a scene with one of them missing.
    void StartCake(int tutorialMode = 0, const std::string& objects = Objects())
    {
        game::CProfileManager::Create(env.Folder().Path().u16string() + u"/saves");
        game::CProfileManager& store = *game::CProfileManager::Instance();
        // The profile is created and selected before the tutorial mode is set and before the
        // puzzle starts.
        store.SelectProfile(store.CreateProfile(u"player"));
        store.SetTutorialMode(tutorialMode);
        // A tutorial of one step.
        env.WriteFile("properties/tutorial.xml", R"(<?xml version="1.0"?><tutorials><tutor id="kitchen_part2">)"
                                                 R"(<step id="s1" object="close_view" hand=""/></tutor></tutorials>)");
        AddPicture("deco", 40, 40);
        AddPicture("lid", 80, 80);
        // The icons are separate pictures found by name, the prefix plus the decoration's name
        // ending in 2. They have to exist before Start for the hand to show them.
        for (const Decoration& d : kDecorations) AddPicture(CCakeMinigame::kIconPrefix + WithLast(d.name, '2'), 40, 40);
        AddPicture(std::string(CCakeMinigame::kIconPrefix) + "rose_2", 40, 40);
        Start(objects, "cake");
        cake = PuzzleAs<CCakeMinigame>();
        // A fatal assertion leaves this helper only; the calling test carries on after it.
        ASSERT_NE(cake, nullptr);
    }

    game::CHand& Hand() { return window->GetHud().GetHand(); }
    game::CInventory& Inventory() { return window->GetHud().GetInventory(); }
    game::CTutorManager& Tutor() { return window->GetTutorManager(); }
    const ka::CSceneObject* Held() { return Hand().GetHeldObject(); }
    // Flag 2 marks a hidden object; taking, placing and opening the lid are all checked through
    // it.
    bool Hidden(const std::string& name) { return Object(name.c_str()).HasFlag(2); }

    bool PressDecoration(int i) { return Down(DecorationX(i), DecorationY(i)); }
    bool PressArea(const char* name)
    {
        // Presses the middle: for area1 that is 700 + 100 and 300 + 100, the point 800, 400 that
        // two tests below press directly.
        for (const Place& a : kAreas)
            if (std::strcmp(a.name, name) == 0) return Down(a.x + kAreaSize / 2, a.y + kAreaSize / 2);
        // An unknown name fails the test but does not stop it, as this function has to return a
        // value.
        ADD_FAILURE() << name;
        return false;
    }
    bool PressLid() { return Down(kLidX, kLidY); }
    // Takes decoration i and drops it on its own area.
    void PlaceDecoration(int i)
    {
        // Needs an empty hand and a decoration still lying. Checking the hand after both presses
        // shows which of the two steps failed.
        ASSERT_TRUE(PressDecoration(i));
        ASSERT_EQ(Held(), &Object(kDecorations[i].name));
        ASSERT_TRUE(PressArea(kDecorations[i].area));
        ASSERT_EQ(Held(), nullptr);
    }
    // The rose from under the open lid, through the strip, onto its area.
    void PlaceRose()
    {
        // The lid must be ready to open, so either tutorials are off or 18 decorations are placed.
        // The hand must be empty as well.
        ASSERT_TRUE(PressLid());
        ASSERT_FALSE(Hidden("rose_1"));
        ASSERT_TRUE(Down(kLidX, kLidY));
        ASSERT_TRUE(Inventory().Contains(&Object("rose_1")));
        // Moves the rose from the inventory into the hand without a press on the strip;
        // NoSkipIsOfferedSoTheStripServesTheRose covers the press itself.
        Hand().TakeFromInventory(&Object("rose_1"));
        ASSERT_TRUE(PressArea("area_ros"));
    }
    // The bytes of the game window's save image as it is now.
    std::vector<std::uint8_t> SaveImage()
    {
        // The bytes are copied out, so a vector kept from before a press still holds the old state
        // when the window captures a new one.
        const ka::CSaveWriter& image = window->GetSaveImage();
        return {image.GetData(), image.GetData() + image.GetSize()};
    }

    CCakeMinigame* cake = nullptr;
};

TEST_F(CakeTest, KindsComeFromTheNamesAndEachAreaTakesItsOwn)
{
    struct KindCase {
        const char* name;
        CCakeMinigame::Kind kind;
    };
    // A final place such as "candle1_3" has no kind, which is why it cannot be picked up again.
    // "butterfly7_1" does have a kind, although no area takes it.
    const KindCase kinds[] = {{"candle1_1", CCakeMinigame::Kind::Candle},
                              {"candle1_3", CCakeMinigame::Kind::None},
                              {"flower2_1", CCakeMinigame::Kind::Flower},
                              {"snail1_1", CCakeMinigame::Kind::Snail},
                              {"cream5_1", CCakeMinigame::Kind::Cream},
                              {"butterfly7_1", CCakeMinigame::Kind::Butterfly},
                              {"rose_1", CCakeMinigame::Kind::Rose},
                              // The first rule in the table's order wins.
                              {"candle_flower1", CCakeMinigame::Kind::Candle},
                              {"area_ros", CCakeMinigame::Kind::None},
                              {"lid", CCakeMinigame::Kind::None}};
    for (const KindCase& c : kinds) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CCakeMinigame::KindOf(c.name), c.kind);
    }
    struct AcceptCase {
        const char* area;
        const char* held;
        bool accepted;
    };
    // Candles go by kind to area1, snails and cream to area2, flowers to area3. Butterflies go by
    // their full name, so butterfly1_1 is refused by area3 and butterfly2_1 by area2.
    const AcceptCase accepts[] = {
        {"area1", "candle2_1", true},
        {"area1", "flower1_1", false},
        {"area2", "snail1_1", true},
        {"area2", "cream3_1", true},
        {"area2", "butterfly1_1", true},
        {"area2", "butterfly2_1", false},
        {"area3", "flower3_1", true},
        {"area3", "butterfly2_1", true},
        {"area3", "butterfly1_1", false},
        // A butterfly under any other name goes nowhere.
        {"area2", "butterfly3_1", false},
        {"area3", "butterfly_1", false},
        {"area_ros", "rose_1", true},
        {"area_ros", "candle1_1", false},
        {"area1", "candle1_3", false},
        {"lid", "candle1_1", false},
    };
    for (const AcceptCase& c : accepts) {
        SCOPED_TRACE(std::string(c.area) + " " + c.held);
        EXPECT_EQ(CCakeMinigame::Accepts(c.area, c.held), c.accepted);
    }
}

TEST_F(CakeTest, ADecorationGoesIntoTheHandWithItsIconAndOnlyIntoAnEmptyOne)
{
    StartCake();
    EXPECT_EQ(cake->GetObjects().size(), Scene().GetObjectCount());
    ASSERT_TRUE(PressDecoration(0));
    EXPECT_EQ(Held(), &Object("candle1_1"));
    EXPECT_TRUE(Hidden("candle1_1"));
    EXPECT_EQ(Hand().GetIcon(), vx::graphics::CTextureManager::Instance().GetTexture("scenes_01_Cake_candle1_2"));
    // A full hand leaves the next decoration lying.
    EXPECT_TRUE(PressDecoration(1));
    // The press is consumed all the same; what shows the refusal is that the hand and the second
    // candle stay as they were.
    EXPECT_EQ(Held(), &Object("candle1_1"));
    EXPECT_FALSE(Hidden("candle2_1"));
    // The wrong area places nothing.
    EXPECT_TRUE(PressArea("area2"));
    EXPECT_EQ(Held(), &Object("candle1_1"));
    EXPECT_EQ(cake->GetPlacedCount(), 0);
    EXPECT_TRUE(Hidden("candle1_3"));
}

TEST_F(CakeTest, APlacedDecorationFadesInOrPlaysItsClipAndIgnoresPresses)
{
    StartCake();
    // candle1_3 has a clip, candle2_3 has none.
    PlaceDecoration(0);
    // Two placements before any frame has run, so the clip and the fade both start from time zero
    // and can be compared.
    PlaceDecoration(1);
    EXPECT_EQ(cake->GetPlacedCount(), 2);
    EXPECT_FALSE(Hidden("candle1_3"));
    EXPECT_FALSE(Hidden("candle2_3"));
    const game::CCakeObject* withClip = cake->FindCakeObject(&Object("candle1_3"));
    ASSERT_NE(withClip, nullptr);
    ASSERT_NE(withClip->GetClip(), nullptr);
    EXPECT_TRUE(withClip->GetClip()->IsPlaying()) << "it waits in the scene until its decoration is placed";
    EXPECT_TRUE(withClip->IsActive());
    // The final place is no longer hidden but still fully transparent; the fade moves with the
    // frames, not with the press.
    EXPECT_EQ(Object("candle2_3").GetAlpha(), 0.0f);
    Frame(100);
    EXPECT_NEAR(Object("candle2_3").GetAlpha(), 0.2f, 1e-5f);
    EXPECT_EQ(Object("candle1_3").GetAlpha(), 0.0f) << "a clip shows it, not the fade";
    // The fade gains 0.2 in 100 ms. With the first frame that makes 0.2 + 4 * 0.2 = 1.0 after 500
    // ms.
    Run(400, 100);
    EXPECT_NEAR(Object("candle2_3").GetAlpha(), 1.0f, 1e-5f);
    // One frame past the end: the alpha has to stay at 1 and not run on to 1.2.
    Frame(100);
    EXPECT_EQ(Object("candle2_3").GetAlpha(), 1.0f);
    // A placed one is no decoration to take.
    EXPECT_TRUE(Down(60 + 1 * 60, 850));
    EXPECT_EQ(Held(), nullptr);
    EXPECT_FALSE(Hidden("candle2_3"));
}

TEST_F(CakeTest, TheLidStaysShutWithTutorialsOnUntilEighteenArePlaced)
{
    StartCake(1);
    EXPECT_TRUE(PressLid());
    EXPECT_FALSE(Hidden("lid"));
    EXPECT_TRUE(Hidden("rose_1"));
    EXPECT_FALSE(Scene().GetClip("clip_cap")->IsPlaying());
    // Seventeen placed, one short of the threshold, so the next press on the lid still has to be
    // refused.
    for (int i = 0; i < kDecorationCount - 1; ++i) PlaceDecoration(i);
    EXPECT_TRUE(PressLid());
    EXPECT_FALSE(Hidden("lid"));
    PlaceDecoration(kDecorationCount - 1);
    EXPECT_EQ(cake->GetPlacedCount(), CCakeMinigame::kBeforeRose);
    EXPECT_TRUE(PressLid());
    EXPECT_TRUE(Hidden("lid"));
    EXPECT_FALSE(Hidden("rose_1"));
    // The clip that was still while the lid was shut plays now, which ties it to the opening and
    // not to the press.
    EXPECT_TRUE(Scene().GetClip("clip_cap")->IsPlaying());
}

TEST_F(CakeTest, WithTutorialsOffTheLidOpensAtOnceAndTheRoseGoesIntoTheInventory)
{
    StartCake(2);
    EXPECT_TRUE(PressLid());
    EXPECT_TRUE(Hidden("lid"));
    EXPECT_FALSE(Hidden("rose_1"));
    EXPECT_TRUE(Scene().GetClip("clip_cap")->IsPlaying());
    EXPECT_TRUE(Down(kLidX, kLidY));
    EXPECT_EQ(Held(), nullptr) << "not into the hand";
    EXPECT_TRUE(Inventory().Contains(&Object("rose_1")));
    EXPECT_EQ(Inventory().GetCount(), 1);
    EXPECT_TRUE(Hidden("rose_1"));
    // The rose only on its own area, and then out of the inventory.
    Hand().TakeFromInventory(&Object("rose_1"));
    EXPECT_TRUE(PressArea("area1"));
    // Refused by area1, the rose stays in the hand, so the next press can still place it.
    EXPECT_EQ(Held(), &Object("rose_1"));
    EXPECT_TRUE(PressArea("area_ros"));
    EXPECT_EQ(Held(), nullptr);
    EXPECT_FALSE(Inventory().Contains(&Object("rose_1")));
    EXPECT_FALSE(Hidden("rose_3"));
    // The rose counts like any other placement, even when no decoration has been placed before it.
    EXPECT_EQ(cake->GetPlacedCount(), 1);
}

class CakeSolveTest : public CakeTest, public ::testing::WithParamInterface<int> {};

TEST_P(CakeSolveTest, TheNineteenthPlacementSolves)
{
    StartCake(GetParam());
    for (int i = 0; i < kDecorationCount; ++i) PlaceDecoration(i);
    // Eighteen placements are not enough: the finish waits for the rose, whatever the tutorial
    // mode.
    EXPECT_FALSE(Minigames().IsFinishEffectRunning());
    PlaceRose();
    EXPECT_EQ(cake->GetPlacedCount(), CCakeMinigame::kPlacements);
    EXPECT_TRUE(Minigames().IsFinishEffectRunning());
    EXPECT_EQ(env.CountLog("cake: solved"), 1);
    // Gives the finish effect time to run out, 42 frames of 100 ms; the block is checked as
    // completed after that.
    Run(4200, 100);
    EXPECT_TRUE(BlockCompleted());
}

// Tutorials on, then off.
INSTANTIATE_TEST_SUITE_P(TutorialModes, CakeSolveTest, ::testing::Values(1, 2));

TEST_F(CakeTest, TheTutorialStartsOnceOnThePressThatMakesEighteen)
{
    StartCake(1);
    // Stops at 17 so that the start can be pinned to the single placement that follows.
    for (int i = 0; i < kDecorationCount - 1; ++i) PlaceDecoration(i);
    EXPECT_FALSE(Tutor().IsRunning());
    PlaceDecoration(kDecorationCount - 1);
    EXPECT_TRUE(Tutor().IsRunning());
    EXPECT_EQ(Tutor().GetName(), CCakeMinigame::kTutorial);
    // Its one step is done; the tutorial ends.
    Tutor().Update();
    // Completes the tutorial's one step, "close_view" with an empty hand, as written by StartCake.
    EXPECT_TRUE(Tutor().CheckStep("close_view", ""));
    for (int i = 0; i < 2; ++i) Tutor().Update();
    ASSERT_FALSE(Tutor().IsRunning());
    // Presses at 18 start it no more.
    EXPECT_TRUE(Down(kEmptyX, kEmptyY));
    // The count is still 18 here and decoration 0 is already placed, so this press must not be
    // taken for the one that reached 18.
    EXPECT_TRUE(PressDecoration(0));
    EXPECT_FALSE(Tutor().IsRunning());
    EXPECT_EQ(cake->GetPlacedCount(), CCakeMinigame::kBeforeRose);
}

TEST_F(CakeTest, TheTutorialWaitsForTutorialsOn)
{
    StartCake(2);
    for (int i = 0; i < kDecorationCount; ++i) PlaceDecoration(i);
    EXPECT_FALSE(Tutor().IsRunning());
}

TEST_F(CakeTest, EveryPressButATakeCapturesTheGameState)
{
    StartCake();
    // Captures a first image to compare with, as the window's image is otherwise whatever the
    // start left.
    ASSERT_TRUE(window->SaveState());
    std::vector<std::uint8_t> before = SaveImage();
    // A take leaves the image as it was: its hand and flags are not in it.
    ASSERT_TRUE(PressDecoration(0));
    EXPECT_EQ(SaveImage(), before);
    ASSERT_TRUE(window->SaveState());
    const std::vector<std::uint8_t> afterTake = SaveImage();
    // Saving by hand does show the take. The state had changed, so the equal images above mean
    // that the press made no capture.
    EXPECT_NE(afterTake, before);

    struct Case {
        const char* what;
        int x, y;
    };
    // Each press changes something the next capture shows.
    const Case cases[] = {{"a placement", 800, 400}, {"the open lid", kLidX, kLidY}, {"the rose", kLidX, kLidY}};
    // With tutorials off the lid opens after the single placement in the table; with them on it
    // would need 18.
    game::CProfileManager::Instance()->SetTutorialMode(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        before = SaveImage();
        EXPECT_TRUE(Down(c.x, c.y));
        const std::vector<std::uint8_t> captured = SaveImage();
        EXPECT_NE(captured, before);
        // Capturing again without a change has to give the same bytes. A capture made before the
        // press did its work would differ here.
        ASSERT_TRUE(window->SaveState());
        EXPECT_EQ(SaveImage(), captured) << "the press captured the state it left";
    }
    // A press on nothing captures too: the hand's object left behind by
    // hand is in the image afterwards.
    Hand().TakeWithIcon(&Object("coin"), nullptr);
    // Read after the coin went into the hand but before any capture, so a difference below can
    // come only from the press on the empty spot.
    before = SaveImage();
    EXPECT_TRUE(Down(kEmptyX, kEmptyY));
    EXPECT_NE(SaveImage(), before);
}

TEST_F(CakeTest, TheSavedCountComesBackAndItsEntryIsTheKeyAndFourBytes)
{
    StartCake(2);
    for (int i = 0; i < 7; ++i) PlaceDecoration(i);
    ka::CSaveWriter writer;
    writer.Allocate(Minigames().GetSaveSize());
    Minigames().Save(writer);
    // Four bytes for the number of entries, 96 for the name and four for the placed count, 104 in
    // all.
    EXPECT_EQ(writer.GetPosition(), 4 + 96 + 4);
    ka::CSaveReader probe(writer.GetData(), writer.GetPosition());
    EXPECT_EQ(probe.ReadInt32(), 1);
    EXPECT_STREQ(probe.ReadName().CStr(), "cake_puzzle");
    EXPECT_EQ(probe.ReadInt32(), 7);
    // Moves the live count on to 8, so that the 7 after loading must have come from the saved
    // bytes.
    PlaceDecoration(7);
    ASSERT_EQ(cake->GetPlacedCount(), 8);
    ka::CSaveReader reader(writer.GetData(), writer.GetPosition());
    EXPECT_TRUE(Minigames().Load(reader));
    EXPECT_EQ(cake->GetPlacedCount(), 7);
}

TEST_F(CakeTest, ASavedCountOutOfRangeRefusesTheSavedGame)
{
    StartCake();
    struct Case {
        std::int32_t count;
        bool accepted;
    };
    // Both ends of the range are allowed, 0 and the 19 of a finished cake. The values just
    // outside, -1 and 20, are refused.
    const Case cases[] = {{0, true}, {19, true}, {-1, false}, {20, false}, {1000000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        ka::CSaveWriter writer;
        writer.Allocate(4 + 96 + 4);
        writer.WriteInt32(1);
        writer.WriteName(ka::KeyString("cake_puzzle"));
        writer.WriteInt32(c.count);
        ka::CSaveReader reader(writer.GetData(), writer.GetSize());
        EXPECT_EQ(Minigames().Load(reader), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(cake->GetPlacedCount(), c.count);
        }
    }
    // One line for each refused count: -1, 20 and 1000000.
    EXPECT_EQ(env.CountLog("cake: the saved placed count"), 3);
    // Cut short: the count is not there.
    ka::CSaveWriter writer;
    // Room for the number of entries and the name, 100 bytes, so reading the count runs past the
    // end and the load has to fail.
    writer.Allocate(4 + 96);
    writer.WriteInt32(1);
    writer.WriteName(ka::KeyString("cake_puzzle"));
    ka::CSaveReader reader(writer.GetData(), writer.GetSize());
    EXPECT_FALSE(Minigames().Load(reader));
}

TEST_F(CakeTest, NoSkipIsOfferedSoTheStripServesTheRose)
{
    StartCake(2);
    EXPECT_FALSE(window->GetHud().GetSkipButton().IsEnabled());
    ASSERT_TRUE(PressLid());
    ASSERT_TRUE(Down(kLidX, kLidY));
    // The HUD hands the strip's press to the inventory, which puts the rose into the hand.
    const vx::misc::IntVector cell = Inventory().GetOrigin() + vx::misc::IntVector(45, 45);
    // Goes to the HUD directly and not through Down, so it is the HUD that passes the press on to
    // the inventory.
    window->GetHud().OnPointerDown(cell);
    EXPECT_EQ(Held(), &Object("rose_1"));
}

TEST_F(CakeTest, SolveTakesTheRoseOutOfTheInventory)
{
    StartCake(2);
    ASSERT_TRUE(PressLid());
    ASSERT_TRUE(Down(kLidX, kLidY));
    ASSERT_TRUE(Inventory().Contains(&Object("rose_1")));
    // Called with the rose still in the strip. Solving has to clear it out, or it would remain in
    // the inventory after the puzzle is over.
    cake->Solve();
    EXPECT_FALSE(Inventory().Contains(&Object("rose_1")));
    EXPECT_TRUE(Minigames().IsFinishEffectRunning());
}

TEST_F(CakeTest, WithoutAnAreaADecorationHasNowhereToGo)
{
    // Leaves out area1. The press at 800, 400 goes to where its middle would have been and finds
    // nothing that accepts the candle.
    StartCake(2, Objects("area1"));
    ASSERT_TRUE(PressDecoration(0));
    EXPECT_TRUE(Down(800, 400));
    EXPECT_EQ(Held(), &Object("candle1_1"));
    EXPECT_EQ(cake->GetPlacedCount(), 0);
}

TEST_F(CakeTest, AMissingFinalPlaceIsReportedAndTheDecorationCounts)
{
    StartCake(2, Objects("candle2_3"));
    PlaceDecoration(1);
    // Decoration 1 is candle2_1. With its final place missing there is nothing to show, but the
    // count still rises, so the cake can still be finished.
    EXPECT_EQ(cake->GetPlacedCount(), 1);
    EXPECT_EQ(env.CountLog("cake: no final place, the decoration counts without it: 'candle2_3'"), 1);
}

} // namespace
