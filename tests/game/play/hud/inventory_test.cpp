// The inventory: which clicks reach which cell, adding and removing with the
// cells' taking flags, stage counters, the hover label, flights, and its block
// of the saved game with the damaged blocks it refuses.
#include "game/play/story/TutorManager.h"
#include "tests/game/play/hud/hud_fixture.h"

namespace game::hudtest {
namespace {

using vx::misc::IntVector;

// The hall with "o0" to "o20" besides the items.
MiniScenes ManyScenes() { return ManyItemScenes(21); }

// Fixture for the strip's tests: it starts a hall with 21 spare objects, one more than the strip
// has cells, so both a full strip and one item too many can be set up. Fill, FillMany and Load put
// objects into the strip, At turns offsets from its origin into click points, and Names reads the
// result back in cell order. Saved and Block both yield raw bytes, so a block the inventory wrote
// and one made by hand go through the same Load.
class InventoryTest : public HudTest {
protected:
    void SetUp() override
    {
        HudTest::SetUp();
        Start(ManyScenes());
        Run(1100, 50); // the rock's first run: the strip stands still from here
    }
    ka::CSceneObject& Hall(const std::string& name) { return Object("hall", name.c_str()); }
    ka::CSceneObject& O(int i) { return Hall("o" + std::to_string(i)); }
    // Objects into cells in order, hidden in their scene as a take leaves them.
    void Fill(std::initializer_list<const char*> names)
    {
        // The false asks for no flight, so the cells are filled at once and their taking flags
        // stay clear.
        for (const char* name : names) {
            Hall(name).AddFlags(ka::kObjectHidden);
            Inventory().AddItem(&Hall(name), false);
        }
    }
    // Unlike Fill, this leaves the objects visible in the scene. Starting from an empty strip,
    // cell i holds "o" + i, which the tests rely on when they compare cells by index.
    void FillMany(int count)
    {
        for (int i = 0; i < count; ++i) Inventory().AddItem(&O(i), false);
    }
    IntVector At(int x, int y) const
    {
        // The origin is read at each call, so clicks follow the strip if it has moved. The cast is
        // needed because Inventory() is not const.
        const IntVector o = const_cast<InventoryTest*>(this)->Inventory().GetOrigin();
        return {o.X + x, o.Y + y};
    }
    std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        // Each cell below the count is dereferenced, so this relies on the objects being packed
        // from cell 0 without gaps. The names come without the "hall/" that the paths in a saved
        // block carry.
        for (int i = 0; i < Inventory().GetCount(); ++i)
            names.emplace_back(Inventory().GetCell(i).Object->GetName().CStr());
        return names;
    }
    // The block as Save writes it, read back by a reader over it.
    std::vector<std::uint8_t> Saved()
    {
        ka::CSaveWriter writer;
        writer.Allocate(4000);
        Inventory().Save(writer);
        // Only the bytes up to the write position are copied, not all 4000 allocated, so the size
        // of the result is the size of the block.
        return std::vector<std::uint8_t>(writer.GetData(), writer.GetData() + writer.GetPosition());
    }
    // A block made by hand.
    static std::vector<std::uint8_t> Block(bool heldInInventory, const char* held, const char* returning,
                                           std::int32_t n, const std::vector<std::string>& paths)
    {
        ka::CSaveWriter writer;
        // Enough for the largest block made here: 200 bytes of header and 21 names of 96 bytes are
        // 2216.
        writer.Allocate(4000);
        writer.WriteBool(heldInInventory);
        writer.WriteName(ka::KeyString(held));
        writer.WriteName(ka::KeyString(returning));
        // The count is written as given and not taken from the paths, so a test can store one that
        // is negative or too large.
        writer.WriteInt32(n);
        for (const std::string& p : paths) writer.WriteName(ka::KeyString(p.c_str()));
        return std::vector<std::uint8_t>(writer.GetData(), writer.GetData() + writer.GetPosition());
    }
    bool Load(const std::vector<std::uint8_t>& block)
    {
        // The reader is told the vector's exact size, which is how a shortened block comes to end
        // in the middle of a name.
        ka::CSaveReader reader(block.data(), static_cast<std::int32_t>(block.size()));
        return Inventory().Load(reader, *window->GetLevel());
    }
    static std::vector<std::string> Paths(int from, int count)
    {
        std::vector<std::string> paths;
        for (int i = from; i < from + count; ++i) paths.push_back("hall/o" + std::to_string(i));
        return paths;
    }
};

// Cell k starts at 115 * k and its icon takes 90 pixels: cell 1 runs from 115 to 204, and 95 lies
// in the gap before it. The clickable strip ends before x = 1175, so of cell 10, which starts at
// 1150, only the first 25 pixels answer.
TEST_F(InventoryTest, ClicksReachCellsAt115PixelSteps)
{
    FillMany(11);
    struct Case {
        IntVector offset; // from the origin
        bool taken;
        int cell; // whose object the hand takes; -1 none
    };
    const Case cases[] = {
        {{0, 0}, true, 0},      {{89, 89}, true, 0},     {{95, 10}, false, -1}, // the gap
        {{115, 10}, true, 1},   {{204, 10}, true, 1},    {{1150, 10}, true, 10},
        {{1174, 10}, true, 10}, {{1175, 10}, false, -1}, {{1300, 10}, false, -1},
        {{10, 90}, false, -1},  {{10, -1}, false, -1},   {{-1, 10}, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset.X << ", " << c.offset.Y);
        // Each case needs an empty hand. The first two both hit cell 0, and without the release
        // the second click would put the object back instead of taking it.
        Hand().Release();
        EXPECT_EQ(Inventory().OnPointerDown(At(c.offset.X, c.offset.Y)), c.taken);
        EXPECT_EQ(Hand().GetHeldObject(), c.cell < 0 ? nullptr : Inventory().GetCell(c.cell).Object);
    }
    const IntVector o = Inventory().GetOrigin();
    const vx::misc::IntRect rect = Panel().GetInventoryRect();
    EXPECT_EQ(o.X, rect.X + 200);
    EXPECT_EQ(o.Y, rect.Y + 100);
}

TEST_F(InventoryTest, AClickOnTheHeldCellPutsItBackAndAnotherSwaps)
{
    Fill({"key", "coin"});
    ASSERT_TRUE(Inventory().OnPointerDown(At(10, 10)));
    EXPECT_EQ(Hand().GetHeldObject(), &Hall("key"));
    // 125 is 115 + 10, a point inside cell 1.
    ASSERT_TRUE(Inventory().OnPointerDown(At(125, 10)));
    EXPECT_EQ(Hand().GetHeldObject(), &Hall("coin")) << "swapped";
    ASSERT_TRUE(Inventory().OnPointerDown(At(125, 10)));
    EXPECT_TRUE(Hand().IsEmpty()) << "its own cell: back in the strip";
    // The order is unchanged because an object taken from the strip keeps its cell while the hand
    // holds it.
    EXPECT_EQ(Names(), (std::vector<std::string>{"key", "coin"}));

    // A scene object in the hand: the strip does nothing with it.
    Hand().TakeWithVisual(&Hall("gem"), &Hall("gem"));
    // The click still counts as taken, so the return value alone does not tell whether the hand
    // changed.
    EXPECT_TRUE(Inventory().OnPointerDown(At(10, 10)));
    EXPECT_EQ(Hand().GetHeldObject(), &Hall("gem"));
}

TEST_F(InventoryTest, ATwentyFirstItemIsRefusedWithTheMessage)
{
    FillMany(20);
    // Cleared so that the single box counted below can only come from the refused item.
    env.ClearMessageBoxes();
    Inventory().AddItem(&O(20), true);
    ASSERT_EQ(env.MessageBoxes().size(), 1u);
    EXPECT_EQ(env.MessageBoxes()[0].caption, "Error");
    EXPECT_EQ(env.MessageBoxes()[0].text, "No free cells left in inventory.");
    EXPECT_EQ(Inventory().GetCount(), 20);
    EXPECT_FALSE(Inventory().Contains(&O(20)));
    // The item was added with a flight asked for, so this checks that the refusal starts none.
    for (int i = 0; i < CInventory::kFlightCount; ++i) EXPECT_EQ(Inventory().GetFlight(i).Object, nullptr);
}

TEST_F(InventoryTest, RemovingMovesTheLaterObjectsUpWithTheirTakingFlags)
{
    Fill({"key", "coin", "gem"});
    EXPECT_TRUE(Inventory().RemoveItem(&Hall("key")));
    EXPECT_EQ(Names(), (std::vector<std::string>{"coin", "gem"}));
    EXPECT_EQ(Inventory().GetCell(2).Object, nullptr);
    EXPECT_FALSE(Inventory().RemoveItem(&Hall("key"))) << "no longer there";

    // A flying object keeps its taking flag in its new cell; the one after it
    // does not inherit it.
    Inventory().AddItem(&Hall("key"), true);
    ASSERT_TRUE(Inventory().GetCell(2).Taking);
    // Before this the cells hold coin, gem and key with only the key's flag set. Afterwards gem
    // and key stand in cells 0 and 1, the flag has moved from 2 to 1, and the emptied cell 2 must
    // have its own cleared.
    ASSERT_TRUE(Inventory().RemoveItem(&Hall("coin")));
    EXPECT_EQ(Inventory().GetCell(1).Object, &Hall("key"));
    EXPECT_TRUE(Inventory().GetCell(1).Taking);
    EXPECT_FALSE(Inventory().GetCell(0).Taking);
    EXPECT_FALSE(Inventory().GetCell(2).Taking);

    // The strip is emptied so that "o0" to "o19" land in cells 0 to 19 and index and name agree.
    Inventory().RemoveItem(&Hall("gem"));
    Inventory().RemoveItem(&Hall("key"));
    FillMany(20);
    // Removal from a full strip: "o8" to "o19" each move down one cell, and the last cell, with
    // nothing after it to copy from, must end up empty.
    ASSERT_TRUE(Inventory().RemoveItem(&O(7)));
    EXPECT_EQ(Inventory().GetCount(), 19);
    EXPECT_EQ(Inventory().GetCell(7).Object, &O(8));
    EXPECT_EQ(Inventory().GetCell(19).Object, nullptr);
}

TEST_F(InventoryTest, StagedObjectsCountTheirStages)
{
    struct Case {
        std::uint16_t flags;
        const char* text;
    };
    // The text counts how many of the bits 8, 16 and 32 are set, in whatever order they were
    // reached: 8 + 32 gives two stages without 16, and 16 alone gives one.
    const Case cases[] = {{0, "0/3"}, {8, "1/3"}, {8 + 32, "2/3"}, {8 + 16 + 32, "3/3"}, {16, "1/3"}};
    ka::CSceneObject& gem = Hall("gem");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        // AddFlags only adds bits, so without this the last case, 16 after 8 + 16 + 32, would
        // still read "3/3".
        gem.ClearFlags(8 | 16 | 32);
        gem.AddFlags(c.flags);
        EXPECT_STREQ(CInventory::StageText(gem), c.text);
    }
}

TEST_F(InventoryTest, TheLabelShowsAfterHalfASecondOfRest)
{
    Fill({"key", "coin"});
    Inventory().OnPointerMove(At(10, 10));
    Frame(); // the cell becomes the hovered one
    // Rest counts twice a frame: 31 frames of 16 ms are 0.496 s, 32 are 0.512 s.
    for (int i = 0; i < 31; ++i) Frame();
    EXPECT_FALSE(Inventory().GetLabel().IsActive()) << "0.496 s";
    Frame();
    ASSERT_TRUE(Inventory().GetLabel().IsActive()) << "0.512 s";
    EXPECT_EQ(Inventory().GetLabel().GetText(), u"Key") << "label 104 from quest_item.xml";

    Inventory().OnPointerMove(At(125, 10));
    Frame();
    // Either state is accepted, as the old label may be still fading or already gone after one
    // frame.
    EXPECT_TRUE(Inventory().GetLabel().GetAlpha() < 1.0f || !Inventory().GetLabel().IsActive())
        << "another cell hides it";
    // Long enough for the old label to fade and for the new cell's half second of rest.
    Run(1000);
    ASSERT_TRUE(Inventory().GetLabel().IsActive());
    EXPECT_EQ(Inventory().GetLabel().GetText(), u"Coin");
    // 400 falls within cell 3, which spans 345 to 434, but only cells 0 and 1 hold objects, so an
    // empty cell gives no label.
    Inventory().OnPointerMove(At(400, 10));
    Run(1000);
    EXPECT_FALSE(Inventory().GetLabel().IsActive()) << "off the icons";
}

TEST_F(InventoryTest, FlightsTakeTheSlotsInTurnAt1000PixelsASecond)
{
    Fill({"key"});
    Inventory().RemoveItem(&Hall("key"));
    Inventory().AddItem(&Hall("key"), true);
    // A reference to the slot itself, so the later reads see the flight move; the start position
    // below is copied for that reason.
    const CInventory::Flight& first = Inventory().GetFlight(0);
    ASSERT_EQ(first.Object, &Hall("key"));
    EXPECT_TRUE(first.ToInventory);
    EXPECT_EQ(first.Position.X, 300.0f) << "from the object's place";
    EXPECT_EQ(first.Position.Y, 300.0f);
    EXPECT_EQ(Inventory().GetNextFlight(), 1);
    const vx::misc::FloatVector start = first.Position;
    Frame(100);
    const float dx = first.Position.X - start.X, dy = first.Position.Y - start.Y;
    EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), 100.0f, 0.5f) << "a 100-ms frame moves 100 px";

    // These take slots 1, 2 and 3, after which the next slot wraps round to 0.
    for (const char* name : {"coin", "gem", "o0"}) Inventory().AddItem(&Hall(name), true);
    EXPECT_EQ(Inventory().GetNextFlight(), 0);
    ASSERT_TRUE(Inventory().GetCell(0).Taking);
    Inventory().AddItem(&O(1), true);
    EXPECT_EQ(Inventory().GetFlight(0).Object, &O(1)) << "the fifth takes the first slot";
    // The key has its cell already, so cutting its flight short must finish the take; otherwise
    // the flag would stay set with no flight left to clear it.
    EXPECT_FALSE(Inventory().GetCell(0).Taking) << "the first flight was cut short";

    Run(3000, 50);
    const IntVector o = Inventory().GetOrigin();
    for (int i = 0; i < CInventory::kFlightCount; ++i) EXPECT_EQ(Inventory().GetFlight(i).Object, nullptr);
    // The fifth object is in cell 4, so its flight ends 4 * 115 + 45 = 505 pixels right of the
    // origin. A finished slot drops its object but keeps its last position, which is what is read
    // here.
    EXPECT_EQ(Inventory().GetFlight(0).Position.X, o.X + 4 * 115 + 45) << "arrived at its cell + (45, 45)";
    EXPECT_EQ(Inventory().GetFlight(0).Position.Y, o.Y + 45);
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(Inventory().GetCell(i).Taking);
}

TEST_F(InventoryTest, AFlightHomeCutShortShowsItsObjectAtItsPlace)
{
    // A scene object put back flies home hidden; four takes follow before it lands.
    Hall("gem").AddFlags(ka::kObjectHidden);
    Inventory().StartReturnFlight(&Hall("gem"));
    ASSERT_EQ(Inventory().GetFlight(0).Object, &Hall("gem"));
    Frame(16);
    EXPECT_TRUE(Hall("gem").HasFlag(ka::kObjectHidden)) << "on its way";
    // The first three use slots 1 to 3, so it is the fourth, "o1", that comes round to slot 0 and
    // pushes the gem out.
    for (const char* name : {"key", "coin", "o0", "o1"}) Inventory().AddItem(&Hall(name), true);
    EXPECT_EQ(Inventory().GetFlight(0).Object, &Hall("o1")) << "its slot is taken";
    EXPECT_FALSE(Hall("gem").HasFlag(ka::kObjectHidden)) << "shown at its place, not lost";
    Run(3000, 50);
    EXPECT_FALSE(Hall("gem").HasFlag(ka::kObjectHidden));
    EXPECT_FALSE(Inventory().Contains(&Hall("gem")));
}

// A tutorial's panel step: the tutorial updates before the HUD, so its
// arrow would take the strip's origin of the frame before; the HUD updates
// once for it and the arrow takes this frame's.
TEST_F(InventoryTest, APanelStepTakesThisFramesStripOrigin)
{
    // The using declaration makes PreparePanel callable from the test.
    struct PanelStep final : CTutorManager {
        using CTutorManager::PreparePanel;
    };
    Fill({"coin", "key"});
    const IntVector now = Inventory().GetOrigin();
    // Where the strip stood a frame ago.
    Inventory().SetRect(0, 0, 0, 0);
    // Guards the test itself: if the strip had not moved, the checks below would pass even with a
    // stale origin.
    ASSERT_NE(Inventory().GetOrigin().Y, now.Y);
    PanelStep tutor;
    const IntVector at = tutor.PreparePanel("key");
    // The key is the second item, so the arrow belongs one cell step right of the origin.
    EXPECT_EQ(at.X, now.X + CInventory::kCellStep);
    EXPECT_EQ(at.Y, now.Y);
}

TEST_F(InventoryTest, SaveWritesTheBlockInItsLayout)
{
    Fill({"key", "coin", "gem"});
    Hand().TakeFromInventory(&Hall("coin"));
    const std::vector<std::uint8_t> block = Saved();
    // The flag takes 4 bytes and each name a fixed 96, whatever its length: 200 bytes of header
    // and two names make 392.
    ASSERT_EQ(block.size(), 4u + 96 + 96 + 4 + 2 * 96);
    ka::CSaveReader reader(block.data(), static_cast<std::int32_t>(block.size()));
    EXPECT_TRUE(reader.ReadBool()) << "held in the inventory";
    EXPECT_STREQ(reader.ReadName().CStr(), "hall/coin");
    EXPECT_STREQ(reader.ReadName().CStr(), "");
    EXPECT_EQ(reader.ReadInt32(), 2) << "without the held object";
    EXPECT_STREQ(reader.ReadName().CStr(), "hall/key");
    EXPECT_STREQ(reader.ReadName().CStr(), "hall/gem");

    // Loaded: the held object at the end of the strip, the hand empty.
    Hand().Release();
    ASSERT_TRUE(Load(block));
    // The block does not record which cell the held object came from, so the coin loses its middle
    // place.
    EXPECT_EQ(Names(), (std::vector<std::string>{"key", "gem", "coin"}));
    EXPECT_TRUE(Hand().IsEmpty());

    // A scene object in the hand comes back into the hand, hidden.
    Hall("lamp").AddFlags(ka::kObjectHidden);
    Hand().TakeWithVisual(&Hall("lamp"), &Hall("lamp"));
    const std::vector<std::uint8_t> withScene = Saved();
    // The hand is emptied and the lamp shown again so that the checks after the load prove that
    // Load restored both.
    Hand().Release();
    Hall("lamp").ClearFlags(ka::kObjectHidden);
    ASSERT_TRUE(Load(withScene));
    EXPECT_EQ(Hand().GetHeldObject(), &Hall("lamp"));
    EXPECT_TRUE(Hall("lamp").HasFlag(ka::kObjectHidden));
    // Still key, gem and coin: the lamp went to the hand and took no cell.
    EXPECT_EQ(Inventory().GetCount(), 3);
}

TEST_F(InventoryTest, DamagedBlocksAreRefusedAndChangeNothing)
{
    // No block below would leave just the key in the strip, so even a load that stopped halfway
    // would show in Names.
    Fill({"key"});
    std::vector<std::uint8_t> cut = Block(false, "", "", 2, Paths(0, 2));
    // The block shrinks from 392 to 382 bytes, so the first path is whole and the second has 86 of
    // its 96 bytes. The first must not be added either.
    cut.resize(cut.size() - 10);
    struct Case {
        const char* what;
        std::vector<std::uint8_t> block;
    };
    const Case cases[] = {
        {"n over 20", Block(false, "", "", 21, Paths(0, 21))},
        {"a negative n", Block(false, "", "", -1, {})},
        {"held in the inventory with 20 others", Block(true, "hall/key", "", 20, Paths(0, 20))},
        {"a path that names nothing", Block(false, "", "", 1, {"hall/nothing"})},
        {"cut short", cut},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(Load(c.block));
        EXPECT_EQ(Names(), std::vector<std::string>{"key"});
        EXPECT_TRUE(Hand().IsEmpty());
    }
}

TEST_F(InventoryTest, AHeldOrReturningObjectTheLevelLacksIsLeftOut)
{
    const struct Case {
        const char* what;
        bool heldInInventory;
        const char* held;
        const char* returning;
    } cases[] = {
        {"held in the hand", false, "hall/nothing", ""},
        {"held from the strip", true, "hall/nothing", ""},
        {"returning", false, "", "hall/nothing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case succeeds in loading, so a fresh level keeps its objects from reaching the next
        // one.
        Start(ManyScenes());
        // Taken before the load because the log may hold lines from earlier cases; one more
        // afterwards means the loss is reported exactly once.
        const int logged = env.CountLog("\"hall/nothing\" is not in the level: left out");
        ASSERT_TRUE(Load(Block(c.heldInInventory, c.held, c.returning, 2, Paths(0, 2))));
        EXPECT_EQ(Names(), (std::vector<std::string>{"o0", "o1"})) << "the rest of the block is taken";
        EXPECT_TRUE(Hand().IsEmpty());
        EXPECT_EQ(Hand().GetReturningObject(), nullptr);
        EXPECT_EQ(env.CountLog("\"hall/nothing\" is not in the level: left out"), logged + 1);
    }
}

TEST_F(InventoryTest, AReturningObjectIsTheHandsAgainNeverATwentyFirstCell)
{
    struct Case {
        const char* what;
        int others;
        bool fromScene; // carried from the scene: flag 64
    };
    const Case cases[] = {
        {"an inventory object with 20 others", 20, false},
        {"an inventory object with 3 others", 3, false},
        {"a scene object", 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Start(ManyScenes());
        ka::CSceneObject& key = Hall("key");
        key.AddFlags(ka::kObjectHidden);
        // The block stores only the returning object's name. The flag on the object decides
        // whether it goes back to its scene or to the strip, and must be set before the hand gives
        // it back.
        if (c.fromScene) key.AddFlags(CHand::kCarriedFromScene);
        ASSERT_TRUE(Load(Block(false, "", "hall/key", c.others, Paths(0, c.others))));
        EXPECT_EQ(Inventory().GetCount(), c.others) << "nothing appended";
        EXPECT_EQ(Hand().GetReturningObject(), &key);
        Frame();
        EXPECT_EQ(Hand().GetReturningObject(), nullptr) << "handed back at the first idle frame";
        if (c.fromScene) {
            EXPECT_FALSE(key.HasFlag(ka::kObjectHidden)) << "shown in its scene";
            EXPECT_FALSE(Inventory().Contains(&key));
        } else {
            // With 20 others there is no free cell and the object stays out of the strip; with 3
            // it gets one.
            EXPECT_EQ(Inventory().Contains(&key), c.others < 20);
            EXPECT_LE(Inventory().GetCount(), 20);
        }
    }
}

} // namespace
} // namespace game::hudtest
