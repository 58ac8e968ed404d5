// The more-games offer: the "pmg.xml" parser with its bounds and broken
// entries, the picture, the menu's button, the dialog's hit test, close and
// placement, and which addresses reach the platform's opener.
#include "game/app/MoreGames.h"
#include "gui/ButtonWidget.h"
#include "platform/Platform.h"
#include "tests/game/app/frontend_fixture.h"

#include <algorithm>
#include <filesystem>

namespace game::test {
namespace {

// The four numbers come in as text, so a case can pass one that does not parse, such as "x", "1x"
// or 99999999999.
std::string Link(const std::string& x, const std::string& y, const std::string& w, const std::string& h,
                 const std::string& address)
{
    return "<URL x=\"" + x + "\" y=\"" + y + "\" width=\"" + w + "\" height=\"" + h + "\">" + address + "</URL>";
}

// A well-formed entry that n tells apart: Link(3) is 100 by 50 at x 30, y 20, with an address
// ending in game3.
std::string Link(int n)
{
    return Link(std::to_string(10 * n), "20", "100", "50", "https://example.org/game" + std::to_string(n));
}

constexpr const char* kTitles = "<ButtonTitle>More games</ButtonTitle><DialogTitle>Our games</DialogTitle>";

// Wraps the entries in a complete file. The second argument replaces the whole image element, so a
// case can name another picture or leave the element empty; the default names a picture that SetUp
// writes.
std::string File(const std::string& links, const std::string& image = "<image>pics/games.png</image>")
{
    return std::string("<pmg>") + kTitles + image + "<links>" + links + "</links></pmg>";
}

class MoreGamesTest : public FrontEndTest {
public:
    // The base goes first because it prepares the folder the pictures are written to. The two
    // small pictures fail on different sides: tiny is 2 pixels both ways, narrow is wide enough at
    // 40 but only 2 high.
    void SetUp() override
    {
        FrontEndTest::SetUp();
        env.WriteSolidPng("pics/games.png", 64, 48, 0xFF336699u);
        env.WriteSolidPng("pics/tiny.png", 2, 2, 0xFF336699u);
        env.WriteSolidPng("pics/narrow.png", 40, 2, 0xFF336699u);
    }
    // Replaces the one "pmg.xml" of the program folder and gives its full path back, ready for
    // Load.
    std::string Write(const std::string& content) const
    {
        env.WriteFile("pmg.xml", content);
        return env.Folder().Utf8("pmg.xml");
    }
};

// Two kinds of damage are told apart here. A missing title, image or links block, or a list
// without one good entry, refuses the whole file; damage after a good entry just ends the list
// there, and the entries before it stay.
TEST_F(MoreGamesTest, TheParserKeepsToItsMarkersEntriesAndBounds)
{
    std::string twentyOne;
    // Link(0) to Link(20), one more than the list keeps.
    for (int i = 0; i < 21; ++i) twentyOne += Link(i);
    const struct Case {
        const char* why;
        std::string text;
        bool loads;
        int links;
    } cases[] = {
        {"three links, then an empty address", File(Link(1) + Link(2) + Link(3) + Link("0", "0", "5", "5", "")), true,
         3},
        {"markers outside any element, only the first counts",
         std::string(kTitles) + "x<image>pics/games.png</image><image>other.png</image>y<links>" + Link(1) +
             "</links><links>" + Link(2) + Link(3) + "</links>",
         true, 1},
        {"no ButtonTitle", "<DialogTitle>a</DialogTitle><image>pics/games.png</image><links>" + Link(1) + "</links>",
         false, 0},
        {"an empty ButtonTitle",
         "<ButtonTitle></ButtonTitle><DialogTitle>a</DialogTitle><image>p</image><links>" + Link(1) + "</links>", false,
         0},
        {"no DialogTitle", "<ButtonTitle>a</ButtonTitle><image>pics/games.png</image><links>" + Link(1) + "</links>",
         false, 0},
        {"an empty image", File(Link(1), "<image></image>"), false, 0},
        {"no links", std::string(kTitles) + "<image>pics/games.png</image>", false, 0},
        {"empty links", File(""), false, 0},
        {"a closing marker before the opening one",
         std::string(kTitles) + "</image>pics/games.png<image><links>" + Link(1) + "</links>", false, 0},
        {"a broken first entry", File(Link("1", "2", "3", "x", "https://a.org") + Link(2)), false, 0},
        {"a broken later entry ends the list",
         File(Link(1) + "<URL x=\"1\" y=\"2\" width=\"3\">https://b.org</URL>" + Link(2) + Link(3)), true, 1},
        {"an attribute is never taken from the next entry",
         File(Link(1) + "<URL x=\"1\" y=\"2\" width=\"3\">https://b.org</URL>" + Link(2)), true, 1},
        {"a missing </URL> ends the list",
         File(Link(1) + "<URL x=\"1\" y=\"2\" width=\"3\" height=\"4\">https://b.org"), true, 1},
        {"a missing closing quote ends the list",
         File(Link(1) + "<URL x=\"1\" y=\"2\" width=\"3\" height=\"4>https://b.org</URL>"), true, 1},
        {"a missing > ends the list", File(Link(1) + "<URL x=\"1\" y=\"2\" width=\"3\" height=\"4\""), true, 1},
        {"a number too large for an integer", File(Link("99999999999", "0", "5", "5", "https://a.org") + Link(2)),
         false, 0},
        {"a number that is no number", File(Link(1) + Link("1x", "0", "5", "5", "https://a.org")), true, 1},
        {"21 links keep 20", File(twentyOne), true, 20},
    };
    // Each case parses into a fresh object, so no links or titles carry over from the one before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        CMoreGamesLink link;
        EXPECT_EQ(link.ParseText(CMoreGamesLink::DecodeText(c.text)), c.loads);
        // The count is compared just for files that load; the 0 in the refused cases is not
        // checked.
        if (c.loads) {
            EXPECT_EQ(link.GetLinkCount(), c.links);
        }
        // Parsing selects nothing, whether it succeeds or not: -1 stands for no selection.
        EXPECT_EQ(link.GetSelectedLink(), -1);
    }
    // The log is counted over all the cases together, so exactly one line also shows that the
    // lists of 20 or fewer stay silent.
    EXPECT_EQ(env.CountLog("has more than 20 links, the rest are ignored"), 1);
}

// A sign is accepted on a number, "-5" and "+7", and line breaks or blanks between two entries do
// not end the list. The "file:" address is kept as it stands: the parser does not judge addresses,
// that happens when a link is opened.
TEST_F(MoreGamesTest, AnEntryReadsItsOwnRectangleAndAddress)
{
    CMoreGamesLink link;
    ASSERT_TRUE(
        link.ParseText(CMoreGamesLink::DecodeText(File(Link("-5", "+7", "120", "60", "https://example.org/a?b=1") +
                                                       "\n  " + Link("200", "10", "30", "40", "file:///etc/passwd")))));
    ASSERT_EQ(link.GetLinkCount(), 2);
    EXPECT_EQ(link.GetLink(0).rect, vx::misc::FloatRect(-5.0f, 7.0f, 120.0f, 60.0f));
    EXPECT_EQ(link.GetLink(0).address, u"https://example.org/a?b=1");
    EXPECT_EQ(link.GetLink(1).address, u"file:///etc/passwd");
    EXPECT_EQ(link.GetButtonTitle(), u"More games");
    EXPECT_EQ(link.GetDialogTitle(), u"Our games");
    EXPECT_EQ(link.GetImageFile(), u"pics/games.png");
}

TEST_F(MoreGamesTest, TheTextIsUtf8WithoutTheCrOfCrLfAndCutAt8191Characters)
{
    EXPECT_EQ(CMoreGamesLink::DecodeText("a\r\nb\rc\n\r"), u"a\nb\rc\n\r") << "only a CR before an LF goes";
    // UTF-8 sequences become single characters: the two bytes C3 A9 give U+00E9 and the three
    // bytes E2 80 94 give U+2014.
    EXPECT_EQ(CMoreGamesLink::DecodeText("caf\xc3\xa9 \xe2\x80\x94"), u"caf\u00e9 \u2014");

    const std::string lf = File(Link(1) + "\n" + Link(2) + "\n");
    std::string crlf;
    // The same file with every LF written as CR LF; both versions must give the same entries.
    for (char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    CMoreGamesLink a, b;
    ASSERT_TRUE(a.ParseText(CMoreGamesLink::DecodeText(lf)));
    ASSERT_TRUE(b.ParseText(CMoreGamesLink::DecodeText(crlf)));
    ASSERT_EQ(a.GetLinkCount(), b.GetLinkCount());
    for (int i = 0; i < a.GetLinkCount(); ++i) EXPECT_EQ(a.GetLink(i).address, b.GetLink(i).address);

    // 9000 characters: the second link starts beyond 8191 and is not read.
    const std::string head = std::string("<pmg>") + kTitles + "<image>pics/games.png</image><links>" + Link(1);
    // The blanks fill the text up to offset 8189, so the cut at 8191 keeps just the first two
    // characters of the second entry. The text is plain ASCII, so one byte is one character and
    // the sizes can be worked out on the bytes.
    std::string big = head + std::string(8191 - head.size() - 2, ' ') + Link(2) + "</links></pmg>";
    // Blanks after the last marker bring the total to exactly 9000, the number the log line has to
    // name.
    big += std::string(9000 - big.size(), ' ');
    ASSERT_EQ(big.size(), 9000u);
    const std::u16string text = CMoreGamesLink::DecodeText(big);
    EXPECT_EQ(text.size(), CMoreGamesLink::kMaxTextChars);
    EXPECT_EQ(env.CountLog("holds 9000 characters, only the first 8191 are read"), 1);
    CMoreGamesLink cut;
    // The first entry is complete and before the cut, yet the file is refused: without the closing
    // marker there is no links block to read entries from.
    EXPECT_FALSE(cut.ParseText(text)) << "the closing links marker lay beyond the cut";
}

// Loading is all or nothing. Each case but the first spoils one condition, and then there must be
// no data, no button in the link object and no button left among the owner's children.
TEST_F(MoreGamesTest, LoadNeedsTheFileTheButtonDeclarationAndAPictureOfMoreThanTwoPixels)
{
    const struct Case {
        const char* why;
        const char* image; // null: no file
        bool declared;
        bool loads;
    } cases[] = {
        {"a good file", "pics/games.png", true, true},
        {"no file", nullptr, true, false},
        {"a 2 by 2 picture", "pics/tiny.png", true, false},
        {"a picture 2 pixels high", "pics/narrow.png", true, false},
        {"a missing picture", "pics/none.png", true, false},
        {"no button declaration", "pics/games.png", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Takes away the file of the previous case; otherwise the "no file" case would load the
        // old one.
        std::filesystem::remove(env.Folder().Path() / "pmg.xml");
        if (!c.declared) {
            env.WriteFile("properties/gui.xml", "<?xml version=\"1.0\"?>\n<GUI/>\n");
        } else {
            // Written again on every pass, so a case that needs the declaration does not depend on
            // what an earlier case left in the file.
            WriteGui(DialogDeclarations());
        }
        const std::string path = c.image ? Write(File(Link(1), std::string("<image>") + c.image + "</image>"))
                                         : env.Folder().Utf8("pmg.xml");
        // A new owner for each case: a button added by an earlier successful load would otherwise
        // still be found below.
        vx::gui::WindowPtr owner(new vx::gui::CBaseWindow("owner"));
        CMoreGamesLink link;
        EXPECT_EQ(link.Load(*owner, path.c_str()), c.loads);
        EXPECT_EQ(link.HasData(), c.loads);
        EXPECT_EQ(link.GetButton() != nullptr, c.loads);
        // The button is looked up by its id in the owner as well, since a link object without a
        // button says nothing about what was added to the window.
        EXPECT_EQ(owner->FindChild(vx::misc::CInternedString("more_games_button"), false) != nullptr, c.loads);
        if (c.loads) {
            EXPECT_EQ(link.GetImage().GetWidth(), 64);
            EXPECT_EQ(link.GetButton()->GetPosition(), vx::misc::FloatVector(1480.0f, 900.0f));
        }
    }
}

// The current folder for one test: the menu reads "pmg.xml" from it.
class InFolder {
public:
    // The old folder is read in the initialiser list, before the body changes it. The current
    // folder belongs to the whole process, so leaving it changed would affect the tests that run
    // afterwards.
    explicit InFolder(const std::filesystem::path& folder) : m_Old(std::filesystem::current_path())
    {
        std::filesystem::current_path(folder);
    }
    // Restoring in the destructor also covers a failed ASSERT, which returns from the test body
    // early.
    ~InFolder() { std::filesystem::current_path(m_Old); }

private:
    std::filesystem::path m_Old;
};

TEST_F(MoreGamesTest, TheMenuShowsItsButtonOnlyForAUsableFile)
{
    // Must come before the first menu is made and stay until the end of the test, because the menu
    // looks for its file in the current folder.
    const InFolder here(env.Folder().Path());
    constexpr std::uint32_t kOff = vx::gui::CBaseWidget::kHidden | vx::gui::CBaseWidget::kDisabled;
    for (const bool usable : {true, false}) {
        SCOPED_TRACE(usable);
        // An empty links block is a file that exists but does not load, so the second pass tests
        // the refusal and not a missing file.
        Write(usable ? File(Link(1)) : File(""));
        const boost::intrusive_ptr<CMainMenuWindow> menu(new CMainMenuWindow);
        EXPECT_EQ(menu->HasMoreGames(), usable);
        auto* label = menu->FindChild(vx::misc::CInternedString("moregames_label"), true).get();
        ASSERT_NE(label, nullptr);
        // Only the two flags in the mask are compared. With a usable file neither may be set, and
        // without one both must be: a label that is merely hidden or merely disabled fails.
        EXPECT_EQ(label->GetFlags() & kOff, usable ? 0u : kOff);
        auto* button = menu->FindChild(vx::misc::CInternedString("more_games_button"), true).get();
        // Unlike the label, which stays in the tree switched off, the button is absent when the
        // file is unusable.
        EXPECT_EQ(button != nullptr, usable);
        if (!usable) continue;
        menu->OnEvent("pressed", button);
        // The cast also checks how the dialog is shown: a wrapper window around it would make the
        // result null.
        auto* dialog = dynamic_cast<CMoreGamesDialog*>(menu->GetModalWindow().get());
        ASSERT_NE(dialog, nullptr) << "shown without a fader";
        // The close button's event comes back to the menu, which closes it.
        dialog->OnEvent("pressed", dialog->GetCloseButton());
        EXPECT_EQ(menu->GetModalWindow(), nullptr);
    }
}

// Shows a loaded dialog in an owner that records events. Clicks go straight to the dialog, the
// dialog reports to the owner, and the owner closes it and opens the chosen link, so a test can
// check each stage.
class DialogTest : public MoreGamesTest {
public:
    // A menu-like owner that notes the dialog's events and answers them as the menu does.
    class Owner final : public vx::gui::CBaseWindow {
    public:
        Owner() : CBaseWindow("owner") {}
        std::vector<std::string> events;
        CMoreGamesLink* link = nullptr;
        // Starts as true, so a false in a test proves that the handler ran and found the modal
        // window gone.
        bool modalAtOpen = true;
        void OnEvent(const char* name, vx::gui::CBaseWidget*) override
        {
            events.push_back(name);
            if (vx::gui::EventIs(name, "more_games_dialog_open_link")) {
                // Closing comes before opening, and the state is noted in between. CloseModal
                // gives up the owner's hold on the dialog while the dialog's own click handler is
                // still running.
                CloseModal();
                modalAtOpen = GetModalWindow() != nullptr;
                link->OpenLink();
            } else if (vx::gui::EventIs(name, "more_games_dialog_destroyed")) {
                CloseModal();
            }
        }
    };
    void SetUp() override
    {
        MoreGamesTest::SetUp();
        // With the headless backend an accepted address is written to the log and no browser
        // starts.
        vx::platform::ForceBackend(vx::platform::Backend::Headless);
        // The first two rectangles overlap from (150, 150) to (300, 200), which the hit test uses
        // to check the order. The empty fourth address ends the list, so indices 0 to 2 exist and
        // the fifth entry is never read.
        const std::string path =
            Write(File(Link("100", "100", "200", "100", "https://example.org/first") +
                       Link("150", "150", "200", "100", "https://example.org/second") +
                       Link("400", "300", "50", "50", "file:///usr/bin/xterm") + Link("500", "300", "50", "50", "") +
                       Link("600", "300", "50", "50", "https://unreached.org")));
        owner = new Owner;
        // Set before the dialog is shown, because the owner follows this pointer when a link is
        // clicked.
        owner->link = &link;
        ASSERT_TRUE(link.Load(*owner, path.c_str()));
        link.ShowDialog();
        dialog = dynamic_cast<CMoreGamesDialog*>(owner->GetModalWindow().get());
        ASSERT_NE(dialog, nullptr);
    }
    boost::intrusive_ptr<Owner> owner;
    CMoreGamesLink link;
    // A plain pointer to the window the owner holds as its modal. It must not be used after the
    // owner closes that window, unless the test keeps a reference of its own.
    CMoreGamesDialog* dialog = nullptr;
};

// The first rectangle covers x 100 to 299 and y 100 to 199: position plus size is already outside.
// The points for its right and bottom edges, (300, 120) and (120, 200), also miss the second
// rectangle, so the answer there is -1 and not 1.
TEST_F(DialogTest, TheFirstLinkInFileOrderHoldingThePointIsHitLeftAndTopEdgesIncluded)
{
    const struct Case {
        const char* why;
        vx::misc::IntVector point;
        int selected;
    } cases[] = {
        {"the top left corner", {100, 100}, 0},         {"the right edge is outside", {300, 120}, -1},
        {"the bottom edge is outside", {120, 200}, -1}, {"just inside the right and bottom edges", {299, 199}, 0},
        {"both links: the first wins", {160, 160}, 0},  {"only the second", {320, 220}, 1},
        {"outside every link", {10, 10}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // 3 is an answer no case expects, so a selection left unchanged by a miss would show.
        link.SetSelectedLink(3);
        EXPECT_EQ(link.SelectLinkAt(c.point), c.selected);
        EXPECT_EQ(link.GetSelectedLink(), c.selected);
    }
}

TEST_F(DialogTest, AMissedClickClearsTheSelectionAndLeavesTheDialogOpen)
{
    // A selection is set first, so that the -1 below can only come from the missed click.
    link.SetSelectedLink(1);
    EXPECT_FALSE(dialog->OnMouseDown({10, 10}, 0, 0, false));
    EXPECT_EQ(link.GetSelectedLink(), -1);
    EXPECT_EQ(owner->GetModalWindow().get(), dialog);
    EXPECT_TRUE(owner->events.empty());
    // The empty address ended the list: the link after it is not there.
    EXPECT_EQ(link.GetLinkCount(), 3);
    // This point lies in the rectangle of the fifth entry, from (600, 300) to (650, 350), and
    // still counts as a miss.
    EXPECT_FALSE(dialog->OnMouseDown({610, 310}, 0, 0, false));
}

TEST_F(DialogTest, ALinkClickClosesTheDialogAndOnlyAWebAddressIsOpened)
{
    // The click makes the owner let go of the dialog; this reference keeps the object alive until
    // the test ends.
    const boost::intrusive_ptr<CMoreGamesDialog> hold(dialog);
    // The point lies in both overlapping links, so the address checked below also shows that the
    // first one was taken.
    EXPECT_TRUE(dialog->OnMouseDown({150, 150}, 0, 0, false));
    // Exactly one event: a link click does not send the destroyed event as well.
    ASSERT_EQ(owner->events, std::vector<std::string>{"more_games_dialog_open_link"});
    EXPECT_FALSE(owner->modalAtOpen) << "closed before the address opens";
    EXPECT_EQ(link.GetChosenAddress(), u"https://example.org/first");
    EXPECT_EQ(env.CountLog("more games: https://example.org/first (headless: not opened)"), 1);

    // The "file:" link: nothing is opened, one line says why.
    link.ShowDialog();
    auto* second = dynamic_cast<CMoreGamesDialog*>(owner->GetModalWindow().get());
    ASSERT_NE(second, nullptr);
    // The click counts as handled although the address is refused afterwards; the refusal belongs
    // to OpenLink, not to the hit test.
    EXPECT_TRUE(second->OnMouseDown({410, 310}, 0, 0, false));
    EXPECT_EQ(env.CountLog("more games: \"file:///usr/bin/xterm\" is not an http or https address, not opened"), 1);
    // Still the one line from the first link, so the second address never reached the platform.
    EXPECT_EQ(env.CountLog("headless: not opened"), 1);
    // Without a selection nothing happens.
    link.SetSelectedLink(-1);
    link.OpenLink();
    EXPECT_EQ(env.CountLog("more games:"), 2);
}

TEST_F(DialogTest, TheCloseButtonSendsDestroyedAndTheSecondPhaseOpensNothing)
{
    // The same point as a link hit, but with the last argument true: it is not handled and the
    // owner hears nothing.
    EXPECT_FALSE(dialog->OnMouseDown({150, 150}, 0, 0, true));
    EXPECT_TRUE(owner->events.empty());
    ASSERT_NE(dialog->GetCloseButton(), nullptr);
    // The owner answers this event by closing the dialog, so the dialog pointer is not used after
    // this line.
    dialog->OnEvent("pressed", dialog->GetCloseButton());
    EXPECT_EQ(owner->events, std::vector<std::string>{"more_games_dialog_destroyed"});
    EXPECT_EQ(owner->GetModalWindow(), nullptr);
}

TEST_F(DialogTest, ItIsCentredWhateverItsAncestorsAndThePictureIsDrawnAt40By38)
{
    // For the 800 by 600 dialog on a 1920 by 1080 screen this is (560, 240).
    EXPECT_EQ(dialog->GetPosition(), vx::misc::FloatVector((1920.0f - 800.0f) / 2.0f, (1080.0f - 600.0f) / 2.0f));
    // With the owner moved by (100, 50), the dialog must make up for that offset to stay at (560,
    // 240) on the screen.
    owner->SetPosition(100.0f, 50.0f);
    dialog->Centre();
    EXPECT_EQ(dialog->GetAbsolutePosition(true), vx::misc::FloatVector(560.0f, 240.0f));

    // Back to the origin, so the picture's expected place below is simply the dialog's corner plus
    // (40, 38).
    owner->SetPosition(0.0f, 0.0f);
    dialog->Centre();
    env.BeginFrame();
    dialog->Render(env.Renderer());
    const std::vector<vx::graphics::RenderVertex> vertices = env.Vertices();
    ASSERT_GE(vertices.size(), 6u);
    // The first quad is the picture, 64 by 48 at (40, 38) of the dialog.
    float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
    for (int i = 0; i < 6; ++i) {
        left = std::min(left, vertices[i].X);
        top = std::min(top, vertices[i].Y);
        right = std::max(right, vertices[i].X);
        bottom = std::max(bottom, vertices[i].Y);
    }
    // Expected at (600, 278), with a tolerance of one pixel.
    EXPECT_NEAR(left, 560.0f + 40.0f, 1.0f);
    EXPECT_NEAR(top, 240.0f + 38.0f, 1.0f);
    EXPECT_NEAR(right - left, 64.0f, 1.0f);
    EXPECT_NEAR(bottom - top, 48.0f, 1.0f);
}

} // namespace
} // namespace game::test
