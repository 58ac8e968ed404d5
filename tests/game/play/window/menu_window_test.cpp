// The in-game menu over a running game window: centred, the system cursor
// shown and the game cursor locked to the arrow while it lives, continue,
// options over it, the way back to the main menu, the exit question, and a
// declaration without its buttons, which closes at once.
#include "frame/Application.h"
#include "game/play/dialogs/GenericDialog.h"
#include "game/play/dialogs/WindowFader.h"
#include "game/play/window/MenuWindow.h"
#include "gui/WidgetFactory.h"
#include "tests/game/play/window/window_fixture.h"

namespace game::test {
namespace {

// The 300 wide button at x 50 leaves 50 on either side of the 400 wide window that WriteMenu
// declares.
std::string MenuButton(const char* id, int y)
{
    return std::string("<button_widget id=\"") + id + "\" abs_pos=\"true\" x=\"50\" y=\"" + std::to_string(y) +
           "\" width=\"300\" height=\"50\"/>";
}

// Steps of 70 under buttons 50 high leave gaps of 20, and the last button ends at 230 + 50 = 280,
// inside the window's height of 300.
const std::string kAllMenuButtons =
    MenuButton("continue", 20) + MenuButton("options", 90) + MenuButton("menu", 160) + MenuButton("exit", 230);

// Holds the buttons for each kind of answer at once, whatever mode the dialog is opened in. The
// cancel and no buttons share x 350, so they lie on the same spot.
std::string DialogTemplate(const char* id)
{
    const auto button = [](const char* name, int x) {
        return std::string("<button_widget id=\"") + name + "\" abs_pos=\"true\" x=\"" + std::to_string(x) +
               "\" y=\"300\" width=\"150\" height=\"50\"/>";
    };
    return std::string("<window id=\"") + id + "\" width=\"600\" height=\"400\">" + button("ok_button", 225) +
           button("cancel_button", 350) + button("yes_button", 100) + button("no_button", 350) +
           "<label_widget id=\"title_label\"/><label_widget id=\"message_label\"/></window>";
}

// Counts quit requests. The exit test builds one but hands it to nobody, so the menu's quit has to
// reach the application without help from the test.
class QuitProbe final : public vx::core::CApplication {
public:
    int quits = 0;
    void OnQuit() override { ++quits; }
};

class MenuWindowTest : public GameWindowTest {
public:
    // The base fixture comes first because WriteMenu needs its env. The cursor is unlocked before
    // it is set, since a locked cursor ignores SetGameCursor.
    void SetUp() override
    {
        GameWindowTest::SetUp();
        vx::gui::RegisterStandardWidgets();
        WriteMenu(kAllMenuButtons);
        StartGame();
        ShowSystemCursor();
        UnlockGameCursor();
        SetGameCursor(kCursorDefault);
    }
    void TearDown() override
    {
        // A test's maker may capture its locals by reference, and those are gone by now, so it
        // must not outlive the test.
        SetOptionsDialogMaker({});
        UnlockGameCursor();
        ShowSystemCursor();
        GameWindowTest::TearDown();
    }
    // Replaces the whole gui.xml, so the dialog template is written again with the menu; the exit
    // question needs it. A test may call this again before Open to change the declaration.
    void WriteMenu(const std::string& buttons)
    {
        env.WriteFile("properties/gui.xml", "<?xml version=\"1.0\"?>\n<GUI><window id=\"menu\" width=\"400\" "
                                            "height=\"300\">" +
                                                buttons + "</window>" +
                                                DialogTemplate(CGenericDialog::kTitledTemplate) + "</GUI>\n");
        env.WriteFile("properties/guitemplates.xml", "<?xml version=\"1.0\"?>\n<GUITemplates/>\n");
    }
    // The menu in its fader over the game window, as the HUD's button opens it.
    CMenuWindow* Open()
    {
        // The fixture keeps its own reference, so a test can still read the menu's flags after the
        // fader has let go of it.
        menuWindow = new CMenuWindow;
        window->ShowModal(vx::gui::WindowPtr(new CWindowFader(vx::gui::WindowPtr(menuWindow))));
        Frames(14); // shown and faded in
        return menuWindow.get();
    }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i) Frame(25);
    }
    // Sends the event straight to the window with the button as its source, so no mouse position
    // or focus is involved. A missing button fails the test but returns only from here; the caller
    // runs on.
    void Press(vx::gui::CBaseWidget& window, const char* id)
    {
        vx::gui::CBaseWidget* button = window.FindChild(vx::misc::CInternedString(id), true).get();
        ASSERT_NE(button, nullptr) << id;
        window.OnEvent("pressed", button);
    }
    // The window shown in the fader over the menu.
    vx::gui::CBaseWindow* OverMenu() const
    {
        // Null both when nothing is modal over the menu and when the modal window is not a fader.
        const auto* fader = dynamic_cast<CWindowFader*>(menuWindow->GetModalWindow().get());
        return fader ? fader->GetDialog().get() : nullptr;
    }

    boost::intrusive_ptr<CMenuWindow> menuWindow;
};

TEST_F(MenuWindowTest, OpensCentredWithTheSystemCursorAndTheArrowLocked)
{
    // Both starting states are tried, as a menu that simply showed the cursor on closing would
    // pass with the first alone.
    for (bool hiddenBefore : {false, true}) {
        SCOPED_TRACE(hiddenBefore);
        if (hiddenBefore) HideSystemCursor();
        // Starts from another cursor, so that finding the default one below proves the menu set
        // it.
        SetGameCursor(kCursorExitUp);
        {
            // The block's end drops this reference, and the checks after it expect both cursors
            // released by then.
            const boost::intrusive_ptr<CMenuWindow> menu(new CMenuWindow);
            EXPECT_TRUE(menu->IsUsable());
            // With a 1920 by 1080 screen this is (760, 390).
            EXPECT_EQ(menu->GetPosition(), vx::misc::FloatVector((1920.0f - 400.0f) / 2.0f, (1080.0f - 300.0f) / 2.0f));
            EXPECT_FALSE(IsSystemCursorHidden());
            EXPECT_EQ(GetGameCursor(), kCursorDefault);
            SetGameCursor(kCursorExitDown);
            EXPECT_EQ(GetGameCursor(), kCursorDefault) << "locked while the menu is open";
        }
        EXPECT_EQ(IsSystemCursorHidden(), hiddenBefore) << "given back as it was";
        SetGameCursor(kCursorExitDown);
        EXPECT_EQ(GetGameCursor(), kCursorExitDown) << "unlocked";
        ShowSystemCursor();
    }
}

TEST_F(MenuWindowTest, ContinueClosesTheMenuThroughItsFader)
{
    CMenuWindow* menu = Open();
    Press(*menu, "continue");
    // The menu is marked removed at the press, while the fader needs the frames below to leave the
    // game window.
    EXPECT_NE(menu->GetFlags() & vx::gui::CBaseWidget::kRemoved, 0u);
    Frames(14);
    EXPECT_EQ(window->GetModalWindow(), nullptr);
    EXPECT_FALSE(window->IsScreenFadeActive()) << "play goes on";
}

TEST_F(MenuWindowTest, OptionsOpenOverTheMenu)
{
    boost::intrusive_ptr<vx::gui::CBaseWindow> options(new vx::gui::CBaseWindow("options_probe"));
    // Hands out the same object each time, so the check below can compare pointers.
    SetOptionsDialogMaker([&] { return vx::gui::WindowPtr(options); });
    CMenuWindow* menu = Open();
    Press(*menu, "options");
    EXPECT_EQ(OverMenu(), options.get());
    EXPECT_EQ(menu->GetFlags() & vx::gui::CBaseWidget::kRemoved, 0u) << "the menu stays under it";

    // Without an options dialog installed the button opens nothing and says so.
    SetOptionsDialogMaker({});
    // Clears the first dialog, so that an empty modal slot after the second press can only mean
    // nothing was opened.
    menu->CloseModal();
    Press(*menu, "options");
    EXPECT_EQ(menu->GetModalWindow(), nullptr);
    EXPECT_EQ(env.CountLog("menu: no options dialog to open"), 1);
}

TEST_F(MenuWindowTest, MenuStartsTheWayBackToTheMainMenuAndCloses)
{
    CMenuWindow* menu = Open();
    // Rules out a fade already running, which would make the check after the press meaningless.
    ASSERT_FALSE(window->IsScreenFadeActive());
    Press(*menu, "menu");
    EXPECT_TRUE(window->IsScreenFadeActive()) << "the fade to black has begun";
    EXPECT_NE(menu->GetFlags() & vx::gui::CBaseWidget::kRemoved, 0u);
}

TEST_F(MenuWindowTest, ExitAsksAndOnlyYesQuits)
{
    QuitProbe app;
    CMenuWindow* menu = Open();
    // The order matters because quits adds up: "no" must leave it at 0 before "yes" raises it to
    // 1.
    for (const char* answer : {"no_button", "yes_button"}) {
        SCOPED_TRACE(answer);
        Press(*menu, "exit");
        auto* dialog = dynamic_cast<CGenericDialog*>(OverMenu());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->GetMode(), CGenericDialog::kYesNo);
        EXPECT_EQ(dialog->GetMessageId(), 19);
        EXPECT_EQ(dialog->GetTitleId(), 325);
        // Lets the question fade in before it is answered.
        Frames(14);
        ASSERT_TRUE(dialog->IsUsable());
        Press(*dialog, answer);
        // Checked before further frames run, so the quit has to come with the press and not after
        // the fade out.
        EXPECT_EQ(app.quits, std::string(answer) == "yes_button" ? 1 : 0);
        Frames(14);
        EXPECT_EQ(menu->GetModalWindow(), nullptr) << "the question closed";
        EXPECT_EQ(menu->GetFlags() & vx::gui::CBaseWidget::kRemoved, 0u) << "the menu stays";
    }
}

TEST_F(MenuWindowTest, AMenuWithoutItsButtonsClosesAtOnce)
{
    WriteMenu(MenuButton("continue", 20) + MenuButton("options", 90) + MenuButton("menu", 160));
    HideSystemCursor();
    // Counted beforehand, so only the line logged by this opening is measured.
    const int logged = env.CountLog("has no button \"exit\"");
    {
        CMenuWindow* menu = Open();
        EXPECT_FALSE(menu->IsUsable());
        EXPECT_EQ(env.CountLog("has no button \"exit\""), logged + 1);
        EXPECT_EQ(window->GetModalWindow(), nullptr) << "nothing holds the game's input";
        // Lets go of the fixture's reference, which would otherwise keep the menu alive past the
        // cursor check below.
        menuWindow.reset();
    }
    EXPECT_TRUE(IsSystemCursorHidden()) << "the cursor is given back";
}

} // namespace
} // namespace game::test
