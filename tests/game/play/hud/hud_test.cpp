// The HUD: its mode stack, how a press, a move and a release are routed in
// each mode, the labels of "properties/quest_item.xml", the order of its
// update and draw, the menu button, and its block of the saved game.
#include "game/play/dialogs/WindowFader.h"
#include "game/play/minigame/Hog.h"
#include "game/play/window/MenuWindow.h"
#include "tests/game/play/hud/hud_fixture.h"

namespace game::hudtest {
namespace {

using vx::misc::IntVector;

// One list for all the parts, so the order of calls between parts is kept too. The parts refer to
// it, so it must outlive the HUD that holds them.
struct Trace {
    std::vector<std::string> calls;
    void Add(const std::string& call) { calls.push_back(call); }
};

// The HUD with parts that note what reaches them.
class RecHud final : public CHud {
public:
    explicit RecHud(Trace& t)
        : m_Diary(t),
          m_Book(t),
          m_Hint(t, "hint", CHintButton::kHint),
          m_Skip(t, "skip", CHintButton::kSkip),
          m_Bubble(t),
          m_Inventory(t)
    {}
    // The HUD reaches its parts through these getters, so overriding them puts the recorders in
    // place while the routing stays that of CHud. The panel is not replaced and leaves no trace.
    CDiary& GetDiary() override { return m_Diary; }
    CBookButton& GetBookButton() override { return m_Book; }
    CHintButton& GetHintButton() override { return m_Hint; }
    CHintButton& GetSkipButton() override { return m_Skip; }
    CBubbleHelp& GetBubble() override { return m_Bubble; }
    CInventory& GetInventory() override { return m_Inventory; }

private:
    struct Diary final : CDiary {
        explicit Diary(Trace& t) : T(t) {}
        void Update() override { T.Add("diary.update"); }
        void Draw(vx::graphics::CRenderer&) override { T.Add("diary.draw"); }
        // The comma notes the call first and then gives the answer to its right; the other
        // recorders use the same form.
        bool OnPointerDown(const IntVector&) override { return T.Add("diary.down"), true; }
        void OnPointerMove(const IntVector&) override { T.Add("diary.move"); }
        Trace& T;
    };
    struct Book final : CBookButton {
        explicit Book(Trace& t) : T(t) {}
        void Update() override { T.Add("book.update"); }
        void Draw(vx::graphics::CRenderer&) override { T.Add("book.draw"); }
        // Keeps the real hit test, so a press off the book goes on to the next part and a press on
        // it is taken.
        bool OnPointerDown(const IntVector& p) override { return T.Add("book.down"), Contains(p); }
        Trace& T;
    };
    // Used for both the hint and the skip button, told apart by the name in front of the call. It
    // claims whatever reaches it, yet the expected routes go on past it, so its answer does not
    // end a press.
    struct Hint final : CHintButton {
        Hint(Trace& t, const char* name, Kind kind) : CHintButton(kind), T(t), N(name) {}
        void Update() override { T.Add(N + ".update"); }
        void Draw(vx::graphics::CRenderer&) override { T.Add(N + ".draw"); }
        bool OnPointerDown(const IntVector&) override { return T.Add(N + ".down"), true; }
        bool OnPointerMove(const IntVector&) override { return T.Add(N + ".move"), true; }
        bool OnPointerUp(const IntVector&) override { return T.Add(N + ".up"), true; }
        Trace& T;
        std::string N;
    };
    // Claims no press and no move, so the parts that come after it in the route are reached.
    struct Bubble final : CBubbleHelp {
        explicit Bubble(Trace& t) : T(t) {}
        bool OnPointerDownCheck(const IntVector&) override { return T.Add("bubble.check"), false; }
        bool OnPointerMoveCheck(const IntVector&) override { return T.Add("bubble.move"), false; }
        void Update() override { T.Add("bubble.update"); }
        void Draw(vx::graphics::CRenderer&) override { T.Add("bubble.draw"); }
        Trace& T;
    };
    // Answers true to a press wherever it lies; the routing test expects the HUD to return false
    // all the same when nothing else takes it.
    struct Inventory final : CInventory {
        explicit Inventory(Trace& t) : T(t) {}
        void Update(bool) override { T.Add("inventory.update"); }
        void Draw(vx::graphics::CRenderer&) override { T.Add("inventory.draw"); }
        bool OnPointerDown(const IntVector&) override { return T.Add("inventory.down"), true; }
        bool OnPointerMove(const IntVector&) override { return T.Add("inventory.move"), false; }
        Trace& T;
    };
    Diary m_Diary;
    Book m_Book;
    Hint m_Hint, m_Skip;
    Bubble m_Bubble;
    Inventory m_Inventory;
};

class HudModesTest : public HudTest {
protected:
    void StartRecording()
    {
        // Set before Start, which calls it. Each Start builds a new RecHud, while all of them
        // write to the same trace.
        makeHud = [this] { return std::make_unique<RecHud>(trace); };
        Start(ItemScenes());
        Run(1100, 50); // the rock's first run ends
        // The frames above have filled the trace with updates.
        trace.calls.clear();
    }
    // The skip button is set first, so its state is settled when the mode begins. The scene mode
    // is not pushed, as it is already at the bottom of the stack. The trace is emptied last, to
    // leave out what the push noted.
    void EnterMode(int mode, bool skipEnabled = true)
    {
        Hud().GetSkipButton().SetEnabledForMinigame(skipEnabled, "box");
        if (mode != CHud::kSceneMode) Hud().PushMode(mode);
        ASSERT_EQ(Hud().GetMode(), mode);
        trace.calls.clear();
    }
    // The calls that name a part (the HUD's own bookkeeping left out).
    std::vector<std::string> Seen(const std::vector<std::string>& only = {}) const
    {
        // An empty filter means the whole trace.
        if (only.empty()) return trace.calls;
        std::vector<std::string> out;
        for (const std::string& c : trace.calls)
            for (const std::string& o : only)
                if (c.rfind(o, 0) == 0) out.push_back(c);
        return out;
    }
    // TearDown resets the window, and the recorders with it, before this member is destroyed.
    Trace trace;
};

using Names = std::vector<std::string>;

// The bottom entry counts as one of the five, so four pushes fill the stack.
TEST_F(HudModesTest, TheModeStackKeepsItsBottomAndItsFiveEntries)
{
    Start();
    // The rock's first run takes 1000 ms; until it ends the light refuses to go off, and the check
    // after the push would fail.
    Run(1100, 50);
    EXPECT_EQ(Hud().GetModeDepth(), 1);
    Hud().PushMode(CHud::kSceneMode);
    EXPECT_EQ(Hud().GetModeDepth(), 1) << "pushing 1 onto [1] changes nothing";

    Hud().PushMode(CHud::kMinigameMode);
    EXPECT_EQ(Hud().GetModeDepth(), 2);
    EXPECT_EQ(Hud().GetModeAt(1), CHud::kMinigameMode);
    EXPECT_EQ(Hud().GetSkipButton().GetState(), CHintButton::kRecharging) << "the skip recharge restarts";
    EXPECT_EQ(Panel().GetLightState(), CHudPanel::kGoingDark) << "the light goes off";
    Hud().PopMode();
    EXPECT_EQ(Hud().GetModeDepth(), 1);
    EXPECT_EQ(Hud().GetMode(), CHud::kSceneMode);

    // The light needs 1200 ms of idle time and a run of 1000 ms to be lit again, 2200 in all, so 3
    // s are enough.
    Run(3000, 50); // the light comes back
    ASSERT_EQ(Panel().GetLightState(), CHudPanel::kLit);
    Hud().PushMode(CHud::kHogMode);
    EXPECT_EQ(Panel().GetLightState(), CHudPanel::kGoingDark);
    Hud().PopMode();

    // The diary mode goes on twice with another mode between, and both entries count.
    for (int mode : {CHud::kMinigameMode, CHud::kDiaryMode, CHud::kHogMode, CHud::kDiaryMode}) Hud().PushMode(mode);
    ASSERT_EQ(Hud().GetModeDepth(), 5);
    const int logged = env.CountLog("mode stack full");
    // A refused push leaves the top as it was and logs one message.
    Hud().PushMode(CHud::kMinigameMode);
    EXPECT_EQ(Hud().GetModeDepth(), 5) << "a fifth push is refused";
    EXPECT_EQ(Hud().GetMode(), CHud::kDiaryMode);
    EXPECT_EQ(env.CountLog("mode stack full"), logged + 1);
    // Four pops undo the four pushes; the one after them meets the bottom and is refused with a
    // message.
    for (int i = 0; i < 4; ++i) Hud().PopMode();
    const int bottom = env.CountLog("bottom of the mode stack");
    Hud().PopMode();
    EXPECT_EQ(Hud().GetModeDepth(), 1) << "the bottom stays";
    EXPECT_EQ(Hud().GetMode(), CHud::kSceneMode);
    EXPECT_EQ(env.CountLog("bottom of the mode stack"), bottom + 1);
}

TEST_F(HudModesTest, PointerEventsAreRoutedByMode)
{
    // Also off the book, so the recorded book button lets the press go on and the full route
    // shows.
    const IntVector off{300, 300};      // on none of the panel's images
    const IntVector onPanel{960, 1000}; // on the rock copy
    struct Case {
        const char* what;
        int mode;
        bool skip;
        Names down, move, up;
        bool downResult;
    };
    // The lists give the order as well as the parts. The hidden-object mode asks the book before
    // the bubble, and the minigame with skip allowed leaves out the inventory. Moves go to the
    // inventory and the bubble first in all five cases, even where a press does not reach the
    // inventory.
    const Case cases[] = {
        {"scene",
         CHud::kSceneMode,
         true,
         {"bubble.check", "hint.down", "book.down", "inventory.down"},
         {"inventory.move", "bubble.move", "hint.move"},
         {"hint.up"},
         false},
        {"minigame, skip allowed",
         CHud::kMinigameMode,
         true,
         {"bubble.check", "skip.down", "book.down"},
         {"inventory.move", "bubble.move", "skip.move"},
         {"skip.up"},
         false},
        {"minigame, skip not allowed",
         CHud::kMinigameMode,
         false,
         {"bubble.check", "hint.down", "inventory.down", "book.down"},
         {"inventory.move", "bubble.move", "hint.move"},
         {"hint.up"},
         false},
        {"hidden-object scene: never the skip button",
         CHud::kHogMode,
         true,
         {"book.down", "bubble.check", "hint.down"},
         {"inventory.move", "bubble.move", "hint.move"},
         {"hint.up"},
         false},
        {"diary: only the speech line and the diary",
         CHud::kDiaryMode,
         true,
         {"bubble.check", "diary.down"},
         {"inventory.move", "bubble.move", "diary.move"},
         {},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new HUD for each case, so the mode stack starts from its bottom again.
        StartRecording();
        EnterMode(c.mode, c.skip);
        EXPECT_EQ(Hud().OnPointerDown(off), c.downResult);
        EXPECT_EQ(Seen(), c.down);
        trace.calls.clear();
        // A move and a release are answered with true in all the modes, even the diary's release,
        // which reaches no part.
        EXPECT_TRUE(Hud().OnPointerMove(off));
        EXPECT_EQ(Seen(), c.move);
        trace.calls.clear();
        EXPECT_TRUE(Hud().OnPointerUp(off));
        EXPECT_EQ(Seen(), c.up);
        // Left out for the diary, which takes a press anywhere, so neither the panel nor the book
        // would be put to the test.
        if (c.mode != CHud::kDiaryMode) {
            EXPECT_TRUE(Hud().OnPointerDown(onPanel)) << "the panel's answer";
            // The book's corner, where the panel's images leave it uncovered.
            const IntVector book{CBookButton::kX, CBookButton::kY};
            // Makes sure the true below comes from the book and not from a panel image lying at
            // the same point.
            ASSERT_FALSE(Hud().IsPanelHit(book));
            EXPECT_TRUE(Hud().OnPointerDown(book)) << "a press that opens the diary goes no further";
        }
        window.reset();
    }
}

TEST_F(HudModesTest, UpdateAndDrawKeepTheirOrder)
{
    // The hint, skip and inventory updates are left out of this comparison, so their place in the
    // order is not fixed here.
    const Names parts = {"diary.", "book.", "bubble."};
    struct Case {
        const char* what;
        int mode;
        Names update;
    };
    // The hidden-object case is the plain pass of diary, book and bubble. The scene mode adds one
    // book update to it and the diary mode one diary update.
    const Case cases[] = {
        {"scene: the book button twice",
         CHud::kSceneMode,
         {"diary.update", "book.update", "book.update", "bubble.update"}},
        {"diary: the diary twice", CHud::kDiaryMode, {"diary.update", "diary.update", "book.update", "bubble.update"}},
        {"hidden-object scene: each once", CHud::kHogMode, {"diary.update", "book.update", "bubble.update"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartRecording();
        EnterMode(c.mode);
        // A single update called directly, because a Frame would also move the clock and the other
        // parts.
        Hud().Update();
        EXPECT_EQ(Seen(parts), c.update);
        window.reset();
    }

    StartRecording();
    EnterMode(CHud::kDiaryMode);
    Hud().Draw(env.Renderer());
    // The skip button is in the filter although it is not expected: in the diary mode the hint
    // button is drawn in its place. The speech line comes last.
    EXPECT_EQ(Seen({"diary.", "inventory.", "hint.", "skip.", "book.", "bubble."}),
              (Names{"diary.draw", "inventory.draw", "hint.draw", "book.draw", "bubble.draw"}));
    trace.calls.clear();
    // Claims a switch through the fixture's flag, without changing scenes, so the missing bubble
    // is due to the switch alone.
    views->switching = true;
    Hud().Draw(env.Renderer());
    EXPECT_EQ(Seen({"bubble."}), Names{}) << "no speech line during a view switch";
}

// A punished hidden-object scene: its clip lies under every part of the HUD.
TEST_F(HudTest, WhileAHiddenObjectSceneIsActiveItsPunishmentClipIsDrawnFirst)
{
    // The fixture does not register this type, and it has to be known before Start loads the
    // script block that asks for it.
    ka::CMinigameRegistry::Instance().Register(
        CHog::kTypeName, [](const vx::misc::CHashedString&) -> ka::CMinigameBase* { return new CHog; });
    MiniScenes s = ItemScenes();
    s.roomObjects = minitest::Image("hog1_key", "red", 300, 300, 40, 40, "104");
    s.roomScripts = minitest::MinigameBlock("h", "hog", {{"index", "1"}, {"prev_scene", "hall"}});
    Start(s);
    Run(1100, 50); // the rock's first run ends, so the panel draws
    // This close-up bypasses the real view change, so the minigame manager is told by hand; after
    // that it reports the room's puzzle as the active one.
    views->OpenCloseup(&Scene("room"));
    window->GetMinigameManager().OnViewChanged();
    CHog* hog = window->GetMinigameManager().GetActiveHog();
    ASSERT_NE(hog, nullptr);
    CClickPunishment& punishment = hog->GetItemManager().GetClickPunishment();
    // The misses are 100 ms apart, and the clock is stepped alone, so the HUD and the other
    // minigames do not run in between.
    for (int i = 0; i < CClickPunishment::kMisses; ++i) {
        env.Step(100);
        punishment.OnMissClick({10, 10});
    }
    ASSERT_TRUE(punishment.IsShown());
    punishment.Update();

    env.BeginFrame();
    Hud().Draw(env.Renderer());
    const auto& draws = env.Draws();
    ASSERT_GT(draws.size(), 1u) << "the panel and the menu button draw after it";
    // Of the clips the fixture writes, the punishment is the one that uses this picture, so its
    // texture identifies the draw.
    const vx::graphics::CTexture* clip = vx::graphics::CTextureManager::Instance().GetTexture("icons_coin");
    ASSERT_NE(clip, nullptr);
    // Compares the underlying texture objects, which is what a recorded draw holds. The cast to a
    // plain pointer allows the comparison across types.
    EXPECT_EQ(static_cast<const void*>(draws[0].textures[0]), clip->GetSurface()->GetD3DTexture());
    // Nothing after the first draw uses that texture, so the clip is drawn once and lies beneath
    // the rest.
    for (std::size_t i = 1; i < draws.size(); ++i)
        EXPECT_NE(static_cast<const void*>(draws[i].textures[0]), clip->GetSurface()->GetD3DTexture()) << i;
}

TEST_F(HudModesTest, QuestItemLabelsKeepTheFirstIdAndReadLeadingDigits)
{
    // Set before Start, which writes the file. A repeated id and labels with no digits, or with
    // blanks, a sign and trailing text, are the cases of interest.
    labels = R"(<?xml version="1.0"?><items><item id="key" label="104"/><item id="key" label="7"/>)"
             R"(<item id="word" label="abc"/><item id="signed" label="  -12x"/></items>)";
    Start();
    struct Case {
        const char* name;
        std::int32_t label;
    };
    // The first "key" wins over the later 7. "abc" has no digits and gives 0, which is not the 11
    // of an item that is absent. "  -12x" skips the blanks and stops at the x, giving -12.
    const Case cases[] = {{"key", 104}, {"word", 0}, {"signed", -12}, {"absent", 11}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Hud().GetQuestItemLabel(c.name), c.label);
    }
}

TEST_F(HudModesTest, AMissingOrMalformedLabelFileGivesEveryItemLabel11)
{
    Start();
    struct Case {
        const char* what;
        const char* content; // null: no file
    };
    const Case cases[] = {{"missing", nullptr}, {"malformed", "<?xml version=\"1.0\"?><items><item id=\"key\""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removed in both cases, so the malformed text is not mixed with what was there; removing
        // a file that does not exist is no error.
        std::filesystem::remove(env.Folder().Path() / CHud::kLabelsFile);
        if (c.content) env.WriteFile(CHud::kLabelsFile, c.content);
        const int logged = env.CountLog("every item has label 11");
        // Loaded again on the running HUD. Start had given the key label 104, so reading 11 below
        // also shows that a failed load does not keep the old labels.
        Hud().LoadQuestItemLabels();
        EXPECT_EQ(env.CountLog("every item has label 11"), logged + 1);
        EXPECT_EQ(Hud().GetQuestItemLabel("key"), 11);
    }
}

TEST_F(HudModesTest, TheMenuButtonOpensOneMenuInAFader)
{
    Start();
    // Ten units inside the button, whose pictures are 40 by 40.
    const IntVector button{CHud::kMenuButtonX + 10, CHud::kMenuButtonY + 10};
    // The press alone is not enough: the menu opens on a release that follows a press on the same
    // button.
    EXPECT_TRUE(Hud().OnPointerDown(button));
    EXPECT_TRUE(Hud().OnPointerUp(button));
    const vx::gui::WindowPtr modal = window->GetModalWindow();
    const auto* fader = dynamic_cast<const CWindowFader*>(modal.get());
    ASSERT_NE(fader, nullptr);
    EXPECT_NE(dynamic_cast<const CMenuWindow*>(fader->GetDialog().get()), nullptr);

    Hud().OnPointerDown(button);
    Hud().OnPointerUp(button);
    // Compares the window itself, so a menu closed and opened anew would fail too.
    EXPECT_EQ(window->GetModalWindow(), modal) << "a second press while it is open does nothing";

    // A release on the button after a press elsewhere opens nothing.
    window->CloseModal();
    ASSERT_FALSE(window->GetModalWindow());
    // The press lies away from the button, so the release over it has no press of its own to
    // complete.
    Hud().OnPointerDown({700, 300});
    Hud().OnPointerUp(button);
    EXPECT_FALSE(window->GetModalWindow());
}

TEST_F(HudModesTest, OverAnotherDialogTheMenuIsCentredOnIt)
{
    Start();
    vx::gui::WindowPtr dialog(new vx::gui::CBaseWindow("other"));
    dialog->SetPosition(100, 200);
    dialog->SetSize(400, 300);
    // The other dialog sits in a fader of its own. The menu is then expected as the modal window
    // of the inner dialog, not of the game window.
    window->ShowModal(vx::gui::WindowPtr(new CWindowFader(dialog)));
    // Calls the handler directly with the name of the button, so no pointer event or hit test is
    // involved.
    CHud::OnMenuButton(Hud(), ka::KeyString("menu"));
    const vx::gui::WindowPtr over = dialog->GetModalWindow();
    const auto* fader = dynamic_cast<const CWindowFader*>(over.get());
    ASSERT_NE(fader, nullptr);
    EXPECT_NE(dynamic_cast<const CMenuWindow*>(fader->GetDialog().get()), nullptr);
    const vx::misc::FloatVector centre = dialog->GetAbsolutePosition(true);
    // The menu's fader is laid out for 1920 by 1080, so its middle, 960 and 540, is put on the
    // middle of the 400 by 300 dialog. For a dialog corner at (100, 200) that is (-660, -190).
    EXPECT_EQ(fader->GetPosition().X, centre.X + 200 - 960);
    EXPECT_EQ(fader->GetPosition().Y, centre.Y + 150 - 540);
    CHud::OnMenuButton(Hud(), ka::KeyString("hint"));
    EXPECT_EQ(dialog->GetModalWindow(), over) << "only the name menu opens it";
}

// Starts the window in SetUp, after the base class has registered the puzzle types, with 20 extra
// objects in the hall to fill the inventory. Save and Load run the HUD's block alone, outside a
// whole saved game.
class HudBlockTest : public HudTest {
protected:
    void SetUp() override
    {
        HudTest::SetUp();
        Start(Many());
    }
    static MiniScenes Many() { return ManyItemScenes(20); }
    std::vector<std::uint8_t> Save()
    {
        ka::CSaveWriter writer;
        // Room beyond the 2340 bytes of the fullest block tested here; the result is cut to what
        // was really written.
        writer.Allocate(4000);
        Hud().Save(writer);
        return std::vector<std::uint8_t>(writer.GetData(), writer.GetData() + writer.GetPosition());
    }
    bool Load(const std::vector<std::uint8_t>& block)
    {
        ka::CSaveReader reader(block.data(), static_cast<std::int32_t>(block.size()));
        // The inventory is stored by names such as "hall/key", so loading needs the level to find
        // the objects again.
        return Hud().Load(reader, *window->GetLevel());
    }
};

TEST_F(HudBlockTest, TheBlockHoldsAuraInventoryHintDiaryAndBookBackToBack)
{
    // The declared size is a fixed figure for a full HUD and does not depend on what is held now.
    EXPECT_EQ(Hud().GetSaveSize(), 2337);
    Hud().SetAura(7);
    Inventory().AddItem(&Object("hall", "key"), false);
    // No frame runs between this and Save, so the elapsed time is still 0 in the block.
    Hud().GetHintButton().Restart();
    Hud().AddDiaryPage(3, false);
    const std::vector<std::uint8_t> block = Save();
    // In order: the aura; the inventory's flag, two names, count and one item name; the hint's
    // state and time; the page count and one page; the book's flag. A name takes 96 bytes even
    // when empty, and a flag takes 4, which makes 320.
    ASSERT_EQ(block.size(), 4u + (4 + 96 + 96 + 4 + 96) + 8 + (4 + 4) + 4);
    ka::CSaveReader reader(block.data(), static_cast<std::int32_t>(block.size()));
    EXPECT_EQ(reader.ReadInt32(), 7) << "aura";
    EXPECT_FALSE(reader.ReadBool());
    // The two names are read just to move past their 192 bytes; their content is not checked.
    reader.ReadName();
    reader.ReadName();
    EXPECT_EQ(reader.ReadInt32(), 1);
    EXPECT_STREQ(reader.ReadName().CStr(), "hall/key");
    EXPECT_EQ(reader.ReadInt32(), CHintButton::kRecharging) << "hint state";
    EXPECT_EQ(reader.ReadInt32(), 0) << "hint elapsed";
    EXPECT_EQ(reader.ReadInt32(), 1) << "diary pages";
    // Page 3 is stored as 2, since the block counts pages from 0.
    EXPECT_EQ(reader.ReadInt32(), 2) << "page index";
    EXPECT_TRUE(reader.ReadBool()) << "the book's new-page glow";
    // Nothing is left over, so the fields read above make up the whole block.
    EXPECT_EQ(reader.GetRemaining(), 0);
}

TEST_F(HudBlockTest, AFullInventoryWithFiftyPagesSavesAndLoadsBack)
{
    // 20 items and 50 pages give 4 + 2120 + 8 + 204 + 4 = 2340 bytes, where 2120 is 200 for the
    // inventory's fixed fields and 20 names of 96.
    for (int i = 0; i < 20; ++i) Inventory().AddItem(&Object("hall", ("o" + std::to_string(i)).c_str()), false);
    for (int page = 1; page <= 50; ++page) Hud().AddDiaryPage(page, false);
    Hud().SetAura(2);
    const std::vector<std::uint8_t> block = Save();
    EXPECT_EQ(block.size(), 2340u) << "3 more than declared: the inventory's first field";

    // A new window with an empty HUD, so what is found afterwards comes from the block.
    Start(Many());
    ASSERT_TRUE(Load(block));
    EXPECT_EQ(Hud().GetAura(), 2);
    ASSERT_EQ(Inventory().GetCount(), 20);
    // The last cell holds the last item added, so the order survives as well as the count.
    EXPECT_STREQ(Inventory().GetCell(19).Object->GetName().CStr(), "o19");
    EXPECT_EQ(Hud().GetDiary().GetAddedPages().size(), 50u);
    EXPECT_EQ(Hud().GetBookButton().GetMode(), CBookButton::kNewPage);
    // Saving again has to give the same bytes, which also covers the fields not checked one by
    // one.
    EXPECT_EQ(Save(), block);

    std::vector<std::uint8_t> cut = block;
    // Six bytes take away the book's flag and half of the last page's index, so the block ends in
    // the middle of a field.
    cut.resize(cut.size() - 6);
    EXPECT_FALSE(Load(cut)) << "a block cut short";
}

} // namespace
} // namespace game::hudtest
