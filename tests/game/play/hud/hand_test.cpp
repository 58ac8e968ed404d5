// The hand: when a right click puts the object back and where it goes, the
// cursor around takes and releases, Carry using the object up, a loaded
// returning object handed back on the first idle frame, and where the object is drawn for the pointer.
#include "platform/NativeWindow.h"
#include "tests/game/play/hud/hud_fixture.h"

namespace game::hudtest {
namespace {

using minitest::MinigameBlock;

// Items are held in two ways here, from the scene or from the inventory, and most tests check that
// the object ends up where that origin says.
class HandTest : public HudTest {
protected:
    // The hall's items, with "doska" and "glass" puzzles in the box.
    void StartWithItems(const char* puzzle = nullptr)
    {
        MiniScenes s = ItemScenes();
        // The "!" in the hint is what PutBack looks for; the note stays in the hand because of it.
        s.hallObjects += minitest::Image("note", "red", 100, 100, 10, 10, "keep!");
        if (puzzle) s.boxScripts = MinigameBlock("b1", puzzle);
        Start(s);
    }
    ka::CSceneObject& Key() { return Object("hall", "key"); }
    ka::CSceneObject& Coin() { return Object("hall", "coin"); }
    // The key taken from the scene by a script: hidden there, in the hand.
    void HoldSceneKey()
    {
        // The flag stands for the script that hid the key. Whether it is set afterwards tells if
        // the key is back in its scene.
        Key().AddFlags(ka::kObjectHidden);
        Hand().TakeWithVisual(&Key(), &Key());
    }
    // Long enough by default for a flight back to land, so that the object's final place can be
    // checked.
    void Settle(int ms = 3000) { Run(ms, 50); }
    // The window's client area; the renderer follows it at the next frame.
    void Resize(int width, int height)
    {
        vx::platform::SetVirtualWindowClientSize(env.Renderer().GetHost()->GetRenderWindow(), width, height);
        env.BeginFrame();
        env.BeginFrame();
        ASSERT_EQ(env.Renderer().GetWidth(), width);
        ASSERT_EQ(env.Renderer().GetHeight(), height);
    }
};

// Every case builds its own window. The rows run from the rules that keep the object in the hand
// to the ways it may leave.
TEST_F(HandTest, PutBackFollowsItsRulesInOrder)
{
    struct Case {
        const char* what;
        const char* puzzle; // a single active puzzle
        // What the puzzle says when asked: false means it dealt with the object itself and the
        // hand keeps it, true lets it go. The doska row has true and still keeps the key.
        bool answer;        // its OnPutBack
        bool tutorial;
        const char* held; // "key", or "note" whose hint holds "!"
        bool animate, fromInventory;
        bool emptied; // the hand let go of it
        bool shown;   // it shows in its scene afterwards
        bool inInventory;
    };
    const Case cases[] = {
        {"a tutorial runs", nullptr, true, true, "key", true, false, false, false, false},
        {"a single active doska", "doska", true, false, "key", false, false, false, false, false},
        {"a single active glass that deals with it", "glass", false, false, "key", false, false, false, false, false},
        {"a single active glass that lets it go", "glass", true, false, "key", false, false, true, true, false},
        {"a hint with !", nullptr, true, false, "note", true, false, false, false, false},
        {"animated, from the inventory: to its cell", nullptr, true, false, "key", true, true, true, false, true},
        {"animated, from the scene: to its place", nullptr, true, false, "key", true, false, true, true, false},
        {"not animated: out of the inventory, shown", nullptr, true, false, "key", false, true, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartWithItems(c.puzzle);
        // The answer is shared by all probes and outlives the window, so it is set again for every
        // case.
        PutBackProbe::Answer() = c.answer;
        if (c.puzzle) {
            // A puzzle has to be on screen to be the single active one.
            ShowBox();
            ASSERT_NE(window->GetMinigameManager().GetSingleActive(), nullptr);
        }
        ka::CSceneObject& held = Object("hall", c.held);
        held.AddFlags(ka::kObjectHidden);
        if (c.fromInventory) {
            // The object must be in the inventory before the hand can take it from there. This
            // origin later sends it back to its cell and not to the scene.
            Inventory().AddItem(&held, false);
            Hand().TakeFromInventory(&held);
        } else {
            Hand().TakeWithVisual(&held, &held);
        }
        ASSERT_EQ(Hand().GetHeldObject(), &held);
        // Switched on only after the take, so that it bears on PutBack alone.
        tutor->running = c.tutorial;
        Hand().PutBack(c.animate);
        // Checked before time runs on: the hand is empty as soon as the flight starts, not when it
        // lands.
        EXPECT_EQ(Hand().IsEmpty(), c.emptied);
        tutor->running = false;
        Settle();
        // From the inventory, an animated return leaves the key hidden in the scene and listed in
        // the strip; without animation it is the other way round.
        EXPECT_EQ(!held.HasFlag(ka::kObjectHidden), c.shown) << "shown in its scene";
        EXPECT_EQ(Inventory().Contains(&held), c.inInventory);
        window.reset();
    }
}

TEST_F(HandTest, AnEmptyHandPutsNothingBack)
{
    StartWithItems();
    Hand().PutBack(true);
    Hand().PutBack(false);
    EXPECT_TRUE(Hand().IsEmpty());
    // An empty first flight slot shows that no return was started for a missing object.
    EXPECT_EQ(Inventory().GetFlight(0).Object, nullptr);
}

// The two kinds of take treat the cursor differently: an icon hides the system cursor, while a
// clip leaves it visible but locks it to the default.
TEST_F(HandTest, TakesAndReleasesDriveTheCursor)
{
    StartWithItems();
    ShowSystemCursor();
    Hand().TakeWithIcon(&Key(), nullptr);
    EXPECT_TRUE(IsSystemCursorHidden()) << "the icon is the pointer";
    Hand().Release();
    EXPECT_FALSE(IsSystemCursorHidden());

    // A kind other than the default is set first, so that the take can be seen to reset it.
    SetGameCursor(kCursorExitDown);
    Hand().TakeWithVisual(&Object("hall", "lamp"), &Object("hall", "lamp"));
    ASSERT_NE(Hand().GetClipVisual(), nullptr);
    EXPECT_EQ(GetGameCursor(), kCursorDefault);
    // The request is dropped, not stored: after the release the kind must be asked for again.
    SetGameCursor(kCursorExitDown);
    EXPECT_EQ(GetGameCursor(), kCursorDefault) << "locked while the clip is carried";
    Hand().Release();
    SetGameCursor(kCursorExitDown);
    EXPECT_EQ(GetGameCursor(), kCursorExitDown) << "unlocked";
}

TEST_F(HandTest, TakingASecondObjectReleasesTheFirstWithoutPuttingItBack)
{
    StartWithItems();
    HoldSceneKey();
    Coin().AddFlags(ka::kObjectHidden);
    // The key is still in the hand at this point; the take lets go of it by itself.
    Hand().TakeWithVisual(&Coin(), &Coin());
    EXPECT_EQ(Hand().GetHeldObject(), &Coin());
    Settle(500);
    EXPECT_TRUE(Key().HasFlag(ka::kObjectHidden)) << "the first stays where the take left it";
    EXPECT_EQ(Inventory().GetFlight(0).Object, nullptr) << "no flight back";
}

// Carry ignores the rules that make PutBack refuse. A running tutorial and an active doska are
// therefore among the cases, and the hand is expected empty in each.
TEST_F(HandTest, CarryUsesTheObjectUpWhateverTheTutorialOrPuzzle)
{
    struct Case {
        const char* what;
        bool fromInventory;
        bool tutorial;
        const char* puzzle; // a single active puzzle
    };
    const Case cases[] = {
        {"from the scene", false, false, nullptr},
        {"from the scene, a tutorial running", false, true, nullptr},
        {"from the scene, inside a doska", false, false, "doska"},
        {"from the inventory", true, false, nullptr},
        {"from the inventory, a tutorial running", true, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartWithItems(c.puzzle);
        if (c.puzzle) ShowBox();
        Key().AddFlags(ka::kObjectHidden);
        if (c.fromInventory) {
            Inventory().AddItem(&Key(), false);
            Hand().TakeFromInventory(&Key());
        } else {
            Hand().TakeWithVisual(&Key(), &Key());
        }
        tutor->running = c.tutorial;
        Hand().Carry();
        EXPECT_TRUE(Hand().IsEmpty());
        EXPECT_EQ(Hand().GetReturningObject(), nullptr);
        // Gives an unwanted return time to happen before the key is looked for in the scene and
        // the strip.
        Settle(500);
        EXPECT_TRUE(Key().HasFlag(ka::kObjectHidden)) << "not back in its scene";
        EXPECT_FALSE(Inventory().Contains(&Key())) << "not back in the strip";
        // Only an object taken from the scene gets this mark. It outlasts Carry, and in the next
        // test it decides where a loaded object goes.
        EXPECT_EQ(Key().HasFlag(CHand::kCarriedFromScene), !c.fromInventory) << "the used-up mark stays";
        EXPECT_TRUE(Hand().IsEmpty());
        tutor->running = false;
        window.reset();
    }
}

TEST_F(HandTest, ALoadedReturningObjectIsHandedBackAtTheFirstIdleFrame)
{
    struct Case {
        const char* what;
        bool fromScene;
        bool tutorial;
    };
    const Case cases[] = {
        {"from the scene", true, false},
        {"from the scene, a tutorial running", true, true},
        {"from the inventory", false, false},
        {"from the inventory, a tutorial running", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartWithItems();
        // The state a loaded game would bring: the object is hidden, and the mark alone tells a
        // scene object from an inventory one.
        Key().AddFlags(ka::kObjectHidden);
        if (c.fromScene) Key().AddFlags(CHand::kCarriedFromScene);
        tutor->running = c.tutorial;
        // Set before the object is handed over, so that the first frame finds the scripts busy and
        // has to wait.
        window->busy = true;
        Hand().SetReturningObject(&Key());
        Frame();
        EXPECT_EQ(Hand().GetReturningObject(), &Key()) << "the scripts are busy";
        window->busy = false;
        Frame();
        EXPECT_EQ(Hand().GetReturningObject(), nullptr);
        // The mark is cleared once the object is back, so the key is no longer taken for one
        // carried from the scene.
        EXPECT_FALSE(Key().HasFlag(CHand::kCarriedFromScene));
        EXPECT_EQ(Key().HasFlag(ka::kObjectHidden), !c.fromScene) << "shown in its scene, or hidden in the strip";
        EXPECT_EQ(Inventory().Contains(&Key()), !c.fromScene);
        EXPECT_TRUE(Hand().IsEmpty());
        tutor->running = false;
        window.reset();
    }
}

TEST_F(HandTest, DrawMapsTheWindowPointerIntoTheDesignSpace)
{
    StartWithItems();
    struct Case {
        int width, height;
        vx::misc::IntVector pointer;
        vx::misc::FloatVector design;
    };
    // The picture is 1920 by 1080 in design units. At 1280 by 720 the factor is 1.5, so 640, 360
    // becomes 960, 540; at 1600 by 900 it is 1.2, so 100, 200 becomes 120, 240.
    const Case cases[] = {
        {1280, 720, {640, 360}, {960, 540}},
        {1600, 900, {100, 200}, {120, 240}},
        // 1280 by 800: bars of 40 above and below; a pointer in a bar is
        // clamped to the picture's edge.
        {1280, 800, {640, 10}, {960, 0}},
        {1280, 800, {1300, 790}, {1920, 1080}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " by " << c.height);
        Resize(c.width, c.height);
        TestPointer() = c.pointer;
        Hand().TakeWithVisual(&Object("hall", "lamp"), &Object("hall", "lamp"));
        // The position is worked out while drawing, so it is read only after Draw. A new frame
        // first also keeps the vertices to this draw.
        env.BeginFrame();
        Hand().Draw(env.Renderer());
        EXPECT_EQ(CHand::GetPosition().X, c.design.X);
        EXPECT_EQ(CHand::GetPosition().Y, c.design.Y);
        // The clip does not shrink with the picture. Scaled by 1280 / 1920 it would be about 26.7
        // pixels wide, not 40.
        if (c.width == 1280 && c.height == 720) {
            // The 40 by 40 clip at its natural size in window pixels.
            float left = 1e9f, right = -1e9f;
            for (const vx::graphics::RenderVertex& v : env.Vertices()) {
                left = std::min(left, v.X);
                right = std::max(right, v.X);
            }
            EXPECT_NEAR(right - left, 40.0f, 0.5f);
        }
        Hand().Release();
    }
    // Back to the design size, where window pixels and design units are the same.
    Resize(1920, 1080);
}

TEST_F(HandTest, AnIconIsDrawnCentredOnThePointer)
{
    StartWithItems();
    TestPointer() = {500, 600};
    Hand().TakeWithIcon(&Key(), vx::graphics::CTextureManager::Instance().GetTexture("icons_key"));
    env.BeginFrame();
    Hand().Draw(env.Renderer());
    // The icon is 24 by 24, so half of it is 12 and its corner lies at 488, 588 for a pointer at
    // 500, 600.
    EXPECT_EQ(CHand::GetPosition().X, 500 - 12) << "the icon's corner";
    EXPECT_EQ(CHand::GetPosition().Y, 600 - 12);
    EXPECT_EQ(env.QuadCount(), 1u);
}

// A clip has no icon in the hand, so the flight must find one by the object's name, and the lamp
// has none of its own.
TEST_F(HandTest, AClipObjectFliesBackWithItsInventoryIcon)
{
    StartWithItems();
    ka::CSceneObject& lamp = Object("hall", "lamp");
    lamp.AddFlags(ka::kObjectHidden);
    Hand().TakeWithVisual(&lamp, &lamp);
    Hand().PutBack(true);
    const CInventory::Flight& flight = Inventory().GetFlight(0);
    EXPECT_EQ(flight.Object, &lamp);
    // The lamp was taken from the scene, so it flies to its place there and shows again only after
    // landing.
    EXPECT_FALSE(flight.ToInventory);
    EXPECT_EQ(flight.Icon, vx::graphics::CTextureManager::Instance().GetTexture("icons_test"))
        << "no icons_lamp: the stand-in icon";
    Settle();
    EXPECT_FALSE(lamp.HasFlag(ka::kObjectHidden));
}

} // namespace
} // namespace game::hudtest
