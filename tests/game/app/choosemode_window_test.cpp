// The difficulty choice: the pair of boxes as radio buttons, ok storing and
// saving the choice before the game window is made (also when the start then
// fails), and cancel.
#include "frame/WindowManager.h"
#include "game/app/ChoosemodeWindow.h"
#include "game/play/window/GameWindow.h"
#include "gui/ButtonWidget.h"
#include "gui/LabelWidget.h"
#include "gui/SliderWidget.h"
#include "tests/game/app/frontend_fixture.h"

namespace game::test {
namespace {

// Opens the difficulty dialog from the main menu and follows the choice through its boxes, the
// profile store, the saved file and the pending game window. A choice only shows up while the
// stored difficulty is 0, so a test that opens it again has to be back at 0 first. Events are
// either passed to OnEvent by hand or sent by the box itself, which is what the second argument of
// SetChecked decides. Where a start is tried, a ScreenProbe supplies the window manager that holds
// the pending window.
class ChoosemodeTest : public FrontEndTest {
public:
    using Menu = boost::intrusive_ptr<CMainMenuWindow>;
    CProfileManager& Store() { return *CProfileManager::Instance(); }
    // The choice as the menu opens it: Play with difficulty 0.
    CChoosemodeWindow* Open(const Menu& menu)
    {
        // Presses Play through the menu's own event handler and runs one frame. The cast below
        // gives null if another dialog or none is open, so callers assert the result before using
        // it.
        menu->OnEvent("pressed", menu->FindChild(vx::misc::CInternedString("play_button"), true).get());
        Frames(*menu, 1, 16);
        return dynamic_cast<CChoosemodeWindow*>(DialogOver(*menu));
    }
    // A difficulty as the file in the saves folder has it.
    std::string SavedDifficulty() const
    {
        for (const auto& [name, bytes] : SavedFiles()) {
            if (name.find(".prf") == std::string::npos) continue;
            const std::size_t at = bytes.find("difficulty=\"");
            // The search text is 12 characters long, so at + 12 is the first character of the
            // value; one digit is enough for 0 to 2. With no such file or attribute the result is
            // empty and matches no expected value.
            if (at != std::string::npos) return bytes.substr(at + 12, 1);
        }
        return "";
    }
};

TEST_F(ChoosemodeTest, TheBoxesActAsAPairOfRadioButtons)
{
    const Menu menu(new CMainMenuWindow);
    CChoosemodeWindow* choice = Open(menu);
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(choice->GetMode(), CChoosemodeWindow::kNormal);
    vx::gui::CCheckboxWidget* normal = choice->GetBox(CChoosemodeWindow::kNormal);
    vx::gui::CCheckboxWidget* hard = choice->GetBox(CChoosemodeWindow::kHard);
    EXPECT_TRUE(normal->IsChecked());
    EXPECT_FALSE(hard->IsChecked());

    // Each step: which box the player changes to what, then both boxes and the mode.
    const struct Step {
        const char* why;
        int box;
        bool checked;
        bool normal, hard;
        int mode;
    } steps[] = {
        {"checking hard", CChoosemodeWindow::kHard, true, false, true, 2},
        {"unchecking the checked hard", CChoosemodeWindow::kHard, false, false, true, 2},
        {"checking normal", CChoosemodeWindow::kNormal, true, true, false, 1},
        {"unchecking the checked normal", CChoosemodeWindow::kNormal, false, true, false, 1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.why);
        vx::gui::CCheckboxWidget* box = choice->GetBox(s.box);
        // False changes the box without telling the window, so the event on the next line is the
        // only one. Unchecking hard while it is checked must leave hard checked, normal unchecked
        // and the mode at 2.
        box->SetChecked(s.checked, false);
        choice->OnEvent("check_changed", box);
        EXPECT_EQ(normal->IsChecked(), s.normal);
        EXPECT_EQ(hard->IsChecked(), s.hard);
        EXPECT_EQ(choice->GetMode(), s.mode);
    }
    const struct {
        const char* id;
        const char16_t* text;
    } labels[] = {{"title", u"Difficulty"}, {"mode_normal_label", u"Normal"}, {"mode_hard_label", u"Hard"}};
    for (const auto& l : labels) {
        auto* label =
            dynamic_cast<vx::gui::CLabelWidget*>(choice->FindChild(vx::misc::CInternedString(l.id), true).get());
        ASSERT_NE(label, nullptr) << l.id;
        EXPECT_EQ(label->GetText().Expanded(), l.text);
    }
    EXPECT_EQ(dynamic_cast<vx::gui::CButtonWidget*>(choice->GetButton(true))->GetText(), u"OK");
    EXPECT_EQ(dynamic_cast<vx::gui::CButtonWidget*>(choice->GetButton(false))->GetText(), u"Cancel");
}

TEST_F(ChoosemodeTest, TheCorrectionsSendNoEvents)
{
    const Menu menu(new CMainMenuWindow);
    CChoosemodeWindow* choice = Open(menu);
    ASSERT_NE(choice, nullptr);
    // A real click on the checked box: it unchecks and tells the window,
    // which checks it again without a second event (a second one would
    // flip the pair once more).
    vx::gui::CCheckboxWidget* normal = choice->GetBox(CChoosemodeWindow::kNormal);
    // True makes the box send the event itself, as a click does; the window's correction has
    // happened by the time this call returns.
    normal->SetChecked(false, true);
    EXPECT_TRUE(normal->IsChecked());
    EXPECT_FALSE(choice->GetBox(CChoosemodeWindow::kHard)->IsChecked());
    choice->GetBox(CChoosemodeWindow::kHard)->SetChecked(true, true);
    EXPECT_FALSE(normal->IsChecked());
    EXPECT_TRUE(choice->GetBox(CChoosemodeWindow::kHard)->IsChecked());
    EXPECT_EQ(choice->GetMode(), CChoosemodeWindow::kHard);
}

TEST_F(ChoosemodeTest, OkStoresAndSavesTheChoiceBeforeTheGameWindowAlsoWhenTheStartFails)
{
    // Without a quest the game window cannot be made, with one it can. The choice must be stored
    // and saved in both passes.
    for (const bool quest : {false, true}) {
        SCOPED_TRACE(quest);
        if (quest) LoadQuest();
        // The first pass leaves 1 in the store and in the file. Back at 0, Play opens the choice
        // again and the checks for 1 prove that this pass wrote it.
        Store().SetDifficulty(0);
        Store().Save();
        ScreenProbe app;
        const Menu menu(new CMainMenuWindow);
        CChoosemodeWindow* choice = Open(menu);
        ASSERT_NE(choice, nullptr);
        choice->OnEvent("pressed", choice->GetButton(true));
        EXPECT_EQ(Store().GetDifficulty(), 1) << "untouched: normal";
        EXPECT_EQ(SavedDifficulty(), "1");
        EXPECT_TRUE(choice->GetFlags() & vx::gui::CBaseWidget::kRemoved);
        // A successful start leaves a pending window and a menu that takes no more input. After a
        // failed one nothing is pending and the menu must stay usable.
        EXPECT_EQ(app.GetWindowManager()->GetPendingMainWindow() != nullptr, quest);
        EXPECT_EQ(menu->IsInputEnabled(), !quest);
        // Lets go of the game window made in the quest pass before the menu and the probe are
        // destroyed.
        app.GetWindowManager()->SetPendingMainWindow({});
    }
}

TEST_F(ChoosemodeTest, HardIsStoredAsTwoAndCancelLeavesZero)
{
    ScreenProbe app;
    const Menu menu(new CMainMenuWindow);
    CChoosemodeWindow* choice = Open(menu);
    ASSERT_NE(choice, nullptr);
    choice->OnEvent("pressed", choice->GetButton(false));
    EXPECT_EQ(Store().GetDifficulty(), 0);
    EXPECT_EQ(app.GetWindowManager()->GetPendingMainWindow(), nullptr);
    // The cancelled dialog does not leave at once; 20 frames of 25 ms give it half a second before
    // the menu must be free of a modal window.
    Frames(*menu, 20, 25);
    ASSERT_EQ(menu->GetModalWindow(), nullptr);

    choice = Open(menu);
    ASSERT_NE(choice, nullptr) << "Play opens a new choice while the difficulty is 0";
    vx::gui::CCheckboxWidget* hard = choice->GetBox(CChoosemodeWindow::kHard);
    // Changed silently and then reported by hand, so the window handles a single event before OK
    // reads the mode.
    hard->SetChecked(true, false);
    choice->OnEvent("check_changed", hard);
    choice->OnEvent("pressed", choice->GetButton(true));
    EXPECT_EQ(Store().GetDifficulty(), 2);
    EXPECT_EQ(SavedDifficulty(), "2");
}

} // namespace
} // namespace game::test
