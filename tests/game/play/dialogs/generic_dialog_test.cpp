// The generic dialog over templates the test writes: both templates, the
// button layout of each mode on the yes button's row, the centring against
// the parent, one callback per press with its user data, the unused buttons
// kept (hidden and disabled) in the tree, and a template that lacks what its
// mode needs, which is never shown and counts as declined.
#include "core/text/StringTable.h"
#include "game/play/dialogs/GenericDialog.h"
#include "game/play/dialogs/WindowFader.h"
#include "gui/LabelWidget.h"
#include "gui/WidgetFactory.h"
#include "tests/support/EngineEnvironment.h"

#include <gtest/gtest.h>

#include <string>

namespace game::test {
namespace {

// The id goes into the XML unescaped, so it has to be a plain name. The default width of 150 is
// what the expected positions are worked out from: in a dialog 600 wide, one centred button stands
// at (600 - 150) / 2 = 225.
std::string Button(const char* id, int x, int y, int width = 150)
{
    return std::string("<button_widget id=\"") + id + "\" abs_pos=\"true\" x=\"" + std::to_string(x) + "\" y=\"" +
           std::to_string(y) + "\" width=\"" + std::to_string(width) + "\" height=\"50\"/>";
}

std::string Label(const char* id) { return std::string("<label_widget id=\"") + id + "\" abs_pos=\"true\"/>"; }

// A template 600 by 400 whose yes and no buttons (150 wide) stand at x 100
// and 350 on y 300; ok and cancel stand elsewhere.
std::string Template(const char* id, const std::string& widgets)
{
    return std::string("<window id=\"") + id + "\" width=\"600\" height=\"400\">" + widgets + "</window>";
}

// The ok and cancel buttons stand on rows 20 and 40, away from the yes button's 300, so a check
// for y 300 passes only if the dialog moved them. There is no title label: tests that need one add
// it, and the bare list serves as the template that lacks it.
const std::string kAllButtons = Button("ok_button", 10, 20) + Button("cancel_button", 420, 40) +
                                Button("yes_button", 100, 300) + Button("no_button", 350, 300) + Label("message_label");

// Reached through the dialog's user data pointer, so the two plain callback functions need no
// globals. Tests that loop over cases reset it for each dialog.
struct Calls {
    int accepted = 0, declined = 0;
    void* lastData = nullptr;
};

// The user data must point to a Calls, as it is cast and written without a check. The pointer
// itself is kept too, so a test can compare it with the address it handed in.
void Accept(CGenericDialog&, void* data)
{
    auto* calls = static_cast<Calls*>(data);
    ++calls->accepted;
    calls->lastData = data;
}

void Decline(CGenericDialog&, void* data)
{
    auto* calls = static_cast<Calls*>(data);
    ++calls->declined;
    calls->lastData = data;
}

class GenericDialogTest : public ::testing::Test {
protected:
    // The widget types are registered before a dialog is built from the templates that name them.
    // Only the titled template gets a title label, as the plain one is for dialogs without a
    // title.
    void SetUp() override
    {
        vx::gui::RegisterStandardWidgets();
        WriteTemplates(kAllButtons + Label("title_label"), kAllButtons);
    }
    // Writes both templates anew, so a test can call it again to replace those from SetUp. It must
    // run before the dialog concerned is created.
    void WriteTemplates(const std::string& titled, const std::string& plain)
    {
        env.WriteFile("properties/gui.xml", "<?xml version=\"1.0\"?>\n<GUI>" +
                                                Template(CGenericDialog::kTitledTemplate, titled) +
                                                Template(CGenericDialog::kPlainTemplate, plain) + "</GUI>\n");
        env.WriteFile("properties/guitemplates.xml", "<?xml version=\"1.0\"?>\n<GUITemplates/>\n");
    }
    // Shown through a fader over an owner placed away from the origin.
    void Show(const CGenericDialog::Ptr& dialog)
    {
        // With the owner at the origin, a dialog that forgot to subtract its parent's position
        // could pass the centring check.
        owner->SetPosition(100.0f, 40.0f);
        // The owner's modal window is the fader, and the fader holds the dialog, which is why the
        // dialog's parent is compared with the owner's modal window below.
        owner->ShowModal(vx::gui::WindowPtr(new CWindowFader(dialog)));
        // The fader shows its dialog on its first update, not when it is built. Without this frame
        // the dialog would have no parent yet, and its place could not be checked.
        env.Step(16);
        owner->UpdateTree();
    }
    // The button is used without a null check, so the id must be one the dialog's template holds.
    float X(const CGenericDialog& dialog, const char* id) { return dialog.GetButton(id)->GetPosition().X; }
    float Y(const CGenericDialog& dialog, const char* id) { return dialog.GetButton(id)->GetPosition().Y; }

    // Declared first, so it is built before the owner window and destroyed after it.
    vx::test::EngineEnvironment env;
    boost::intrusive_ptr<vx::gui::CBaseWindow> owner{new vx::gui::CBaseWindow("owner")};
    Calls calls;
};

// The gap in the template is 350 - 100 - 150 = 100 pixels. A pair keeps it by taking the places at
// x 100 and 350; a single button is centred at 225 instead. Y stays 300 in each case, whatever row
// the template gave the button.
TEST_F(GenericDialogTest, ButtonsOfEveryModeSitOnTheYesRowWithTheTemplatesGap)
{
    struct Case {
        const char* why;
        int mode;
        bool titled;
        const char* left;
        float leftX;
        const char* right; // null: one button
        float rightX;
    };
    const Case cases[] = {
        {"mode 0: ok centred", CGenericDialog::kOk, true, "ok_button", 225.0f, nullptr, 0.0f},
        {"mode 1: ok and cancel where yes and no stand", CGenericDialog::kOkCancel, true, "ok_button", 100.0f,
         "cancel_button", 350.0f},
        {"mode 2: yes and no", CGenericDialog::kYesNo, true, "yes_button", 100.0f, "no_button", 350.0f},
        {"mode 2 without a title", CGenericDialog::kYesNo, false, "yes_button", 100.0f, "no_button", 350.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const CGenericDialog::Ptr dialog =
            c.titled ? CGenericDialog::CreateWithTitle(c.mode) : CGenericDialog::Create(c.mode);
        // The position checks mean something only for a dialog that gets shown, so the test stops
        // here if the template was refused.
        ASSERT_TRUE(dialog->IsUsable());
        Show(dialog);
        ASSERT_EQ(dialog->GetParentWindow(), owner->GetModalWindow().get());
        EXPECT_FLOAT_EQ(X(*dialog, c.left), c.leftX);
        EXPECT_FLOAT_EQ(Y(*dialog, c.left), 300.0f);
        if (c.right) {
            EXPECT_FLOAT_EQ(X(*dialog, c.right), c.rightX);
            EXPECT_FLOAT_EQ(Y(*dialog, c.right), 300.0f);
        }
        // The dialog's position is relative to its parent. Centred in the 1920 by 1080 design
        // space its corner is at (660, 340), and the parent's absolute position is taken off that.
        const vx::misc::FloatVector parent = dialog->GetParentWindow()->GetAbsolutePosition(true);
        EXPECT_FLOAT_EQ(dialog->GetPosition().X, (1920.0f - 600.0f) / 2.0f - parent.X);
        EXPECT_FLOAT_EQ(dialog->GetPosition().Y, (1080.0f - 400.0f) / 2.0f - parent.Y);
        // Frees the owner for the next case's dialog.
        owner->CloseModal();
    }
}

// Hiding a button instead of removing it keeps GetButton and a search of the tree giving the same
// object in every mode.
TEST_F(GenericDialogTest, UnusedButtonsStayInTheTreeHiddenAndDisabled)
{
    struct Case {
        int mode;
        const char* shown[2];
        const char* unused[3];
    };
    // A null entry fills up the arrays, since a mode shows one or two buttons and leaves three or
    // two unused. Both loops below skip it.
    const Case cases[] = {
        {CGenericDialog::kOk, {"ok_button", nullptr}, {"cancel_button", "yes_button", "no_button"}},
        {CGenericDialog::kOkCancel, {"ok_button", "cancel_button"}, {"yes_button", "no_button", nullptr}},
        {CGenericDialog::kYesNo, {"yes_button", "no_button"}, {"ok_button", "cancel_button", nullptr}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        const CGenericDialog::Ptr dialog = CGenericDialog::CreateWithTitle(c.mode);
        Show(dialog);
        dialog->UpdateTree(); // removed children would be dropped here
        for (const char* id : c.unused) {
            if (!id) continue;
            SCOPED_TRACE(id);
            const vx::gui::CBaseWidget* button = dialog->GetButton(id);
            ASSERT_NE(button, nullptr);
            // Compares the object found through the tree with the one GetButton returns, so a
            // button that the dialog only remembers but has dropped from its children would fail.
            EXPECT_EQ(dialog->FindChild(vx::misc::CInternedString(id), true).get(), button) << "still a child";
            // An exact match rather than a mask: a further flag, such as the removed one, would
            // fail too.
            EXPECT_EQ(button->GetFlags(), vx::gui::CBaseWidget::kHidden | vx::gui::CBaseWidget::kDisabled);
        }
        for (const char* id : c.shown) {
            if (!id) continue;
            EXPECT_EQ(dialog->GetButton(id)->GetFlags(), 0u) << id;
        }
        owner->CloseModal();
    }
}

// The event is handed straight to the dialog, not sent as a mouse press through the owner. The
// fader swallows presses during its fade-in, and only one frame has passed here.
TEST_F(GenericDialogTest, APressRunsOneCallbackWithTheUserDataAndCloses)
{
    struct Case {
        int mode;
        const char* button;
        int accepted, declined;
    };
    const Case cases[] = {
        {CGenericDialog::kOk, "ok_button", 1, 0},           {CGenericDialog::kOkCancel, "ok_button", 1, 0},
        {CGenericDialog::kOkCancel, "cancel_button", 0, 1}, {CGenericDialog::kYesNo, "yes_button", 1, 0},
        {CGenericDialog::kYesNo, "no_button", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + c.button);
        // Starts the counts from zero, so the expected numbers are those of this one press.
        calls = {};
        const CGenericDialog::Ptr dialog = CGenericDialog::CreateWithTitle(c.mode);
        dialog->SetOnAccept(&Accept).SetOnDecline(&Decline).SetUserData(&calls);
        Show(dialog);
        dialog->OnEvent("pressed", dialog->GetButton(c.button));
        EXPECT_EQ(calls.accepted, c.accepted);
        EXPECT_EQ(calls.declined, c.declined);
        EXPECT_EQ(calls.lastData, &calls);
        // Masks out two bits and wants both set; other flags may be there as well.
        EXPECT_EQ(dialog->GetFlags() & 0x0Au, 0x0Au) << "disabled and removed";
        owner->CloseModal();
    }
    // Mode 0 without callbacks only closes.
    const CGenericDialog::Ptr plain = CGenericDialog::CreateWithTitle(CGenericDialog::kOk);
    // No callback and no user data are set on this one, so the press has to get by without them
    // and still close the dialog.
    Show(plain);
    plain->OnEvent("pressed", plain->GetButton("ok_button"));
    EXPECT_EQ(plain->GetFlags() & 0x0Au, 0x0Au);
}

// Only the exact event name "pressed" counts. "Pressed" with a capital is in the list to show that
// the comparison minds the case.
TEST_F(GenericDialogTest, OtherEventsDoNothing)
{
    const CGenericDialog::Ptr dialog = CGenericDialog::CreateWithTitle(CGenericDialog::kYesNo);
    dialog->SetOnAccept(&Accept).SetOnDecline(&Decline).SetUserData(&calls);
    Show(dialog);
    // Taken after the dialog is shown, so a difference later can come only from the events.
    const std::uint32_t flags = dialog->GetFlags();
    for (const char* event : {"released", "changed", "Pressed"}) {
        SCOPED_TRACE(event);
        dialog->OnEvent(event, dialog->GetButton("yes_button"));
        EXPECT_EQ(dialog->GetFlags(), flags);
    }
    // Neither count can go below zero, so a sum of 0 means that neither callback ran.
    EXPECT_EQ(calls.accepted + calls.declined, 0);
}

TEST_F(GenericDialogTest, TextsComeFromTheStringTable)
{
    env.WriteFile("properties/strings.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<strings><s id=\"19\">Quit "
                                            "now?</s><s id=\"325\">Quit</s></strings>\n");
    // The table is loaded after its file is written and before the dialog looks up ids 19 and 325.
    vx::core::CStringTable::Instance().Load();
    const CGenericDialog::Ptr dialog = CGenericDialog::CreateWithTitle(CGenericDialog::kYesNo);
    dialog->SetMessage(19).SetTitle(325);
    const auto text = [&](const char* id) {
        const auto* label =
            dynamic_cast<const vx::gui::CLabelWidget*>(dialog->FindChild(vx::misc::CInternedString(id), true).get());
        // A label that is missing or of another type gives "(none)", so the comparison fails with
        // a readable text instead of a null access.
        return label ? label->GetText().Expanded() : std::u16string(u"(none)");
    };
    EXPECT_EQ(text("message_label"), u"Quit now?");
    EXPECT_EQ(text("title_label"), u"Quit");
}

// Whoever opened the dialog still gets an answer: the decline callback runs once and the owner is
// freed, though nothing was shown. The steps are followed through creation, the first frame and
// the second.
TEST_F(GenericDialogTest, ADialogItsTemplateCannotShowIsNeverShownAndCountsAsDeclined)
{
    struct Case {
        const char* why;
        std::string titled;
        int mode;
    };
    // The yes button is present in each of these templates, so none fails for want of the row the
    // others are laid out on. The last two cases have all four buttons: one lacks just the title
    // label, the other has a complete template and only its mode, 3, is unknown.
    const Case cases[] = {
        {"no no button for mode 2",
         Button("ok_button", 0, 0) + Button("yes_button", 100, 300) + Label("message_label") + Label("title_label"),
         CGenericDialog::kYesNo},
        {"no cancel button for mode 1",
         Button("ok_button", 0, 0) + Button("yes_button", 100, 300) + Button("no_button", 350, 300) +
             Label("message_label") + Label("title_label"),
         CGenericDialog::kOkCancel},
        {"no ok button for mode 0", Button("yes_button", 100, 300) + Label("message_label") + Label("title_label"),
         CGenericDialog::kOk},
        {"no title label", kAllButtons, CGenericDialog::kOk},
        {"an unknown mode", kAllButtons + Label("title_label"), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        WriteTemplates(c.titled, kAllButtons);
        calls = {};
        // The log keeps growing from case to case, so the count before creation is the base. One
        // more line is expected, and it must be there before the dialog is handed to a fader.
        const int logged = env.CountLog("it is not shown and counts as declined");
        const CGenericDialog::Ptr dialog = CGenericDialog::CreateWithTitle(c.mode);
        // The callbacks are set only after creation, when the template has already been found
        // wanting. The decline therefore has to come later, and it is checked once the first frame
        // has run.
        dialog->SetOnAccept(&Accept).SetOnDecline(&Decline).SetUserData(&calls);
        EXPECT_FALSE(dialog->IsUsable());
        EXPECT_EQ(env.CountLog("it is not shown and counts as declined"), logged + 1);
        Show(dialog);
        EXPECT_EQ(calls.declined, 1);
        EXPECT_EQ(calls.accepted, 0);
        // After one frame the fader is still the owner's modal window but no longer holds the
        // dialog. It takes the second frame below for the owner to drop the fader as well.
        const auto* fader = dynamic_cast<CWindowFader*>(owner->GetModalWindow().get());
        ASSERT_NE(fader, nullptr);
        EXPECT_EQ(fader->GetDialog(), nullptr) << "the fader let go of it at once";
        env.Step(16);
        owner->UpdateTree();
        EXPECT_EQ(owner->GetModalWindow(), nullptr) << "and left: the owner takes input again";
    }
}

} // namespace
} // namespace game::test
