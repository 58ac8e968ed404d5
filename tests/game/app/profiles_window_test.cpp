// The players' dialogs: the profiles dialog's buttons, new, rename and delete
// through their own dialogs, Enter, the duplicate names, what is written when,
// and the edit dialog that cannot be used.
#include "game/app/ProfilesWindow.h"
#include "game/play/dialogs/GenericDialog.h"
#include "gui/ButtonWidget.h"
#include "gui/EditWidget.h"
#include "gui/ListWidget.h"
#include "tests/game/app/frontend_fixture.h"

namespace game::test {
namespace {

constexpr int kDisabled = vx::gui::CButtonWidget::kDisabledState;

// Each test starts from a store that already holds one profile, "Ada", as the first and current
// one. The tests count on that when they compare list lines and profile counts.
class ProfilesTest : public FrontEndTest {
public:
    // The opener of the dialog: notes what it hears.
    class Opener final : public vx::gui::CBaseWindow {
    public:
        // Only the event's name is kept and the sender is dropped, so a test can compare the whole
        // list and thereby also see that nothing else was heard.
        Opener() : CBaseWindow("opener") {}
        std::vector<std::string> events;
        void OnEvent(const char* name, vx::gui::CBaseWidget*) override { events.push_back(name); }
    };
    using Profiles = boost::intrusive_ptr<CProfilesWindow>;

    // The profiles dialog shown in a fader over the opener, as the menu does.
    Profiles Open()
    {
        // The returned pointer shares ownership, so a test can still read the dialog's flags and
        // list after the dialog has been closed and removed.
        const Profiles profiles(new CProfilesWindow);
        opener->ShowModal(vx::gui::WindowPtr(new CWindowFader(profiles)));
        // One frame lets the fader put the dialog up; the tests press buttons only after it.
        Frames(*opener, 1, 16);
        return profiles;
    }
    static bool Disabled(const CProfilesWindow& w, const char* id) { return w.GetButton(id)->GetState() == kDisabled; }
    // Hands the event straight to the window, without the mouse or the button's own state. That is
    // how a test can press a disabled button and check that the window itself ignores it.
    static void Press(vx::gui::CBaseWindow& w, vx::gui::CBaseWidget* button) { w.OnEvent("pressed", button); }
    // The edit dialog opened over the profiles dialog, shown by its fader.
    CEditProfileWindow* Edit(const Profiles& profiles)
    {
        Frames(*opener, 1, 16);
        // The cast gives null when nothing, or another kind of dialog, lies on top, so callers
        // assert on the result before using it.
        return dynamic_cast<CEditProfileWindow*>(DialogOver(*profiles));
    }
    // Replaces the whole text at once and then reports the change by hand. Character by character
    // input, with its filter and its count of refusals, is tested separately through OnChar.
    static void Type(CEditProfileWindow& edit, const std::u16string& text)
    {
        edit.GetEdit()->SetText(text);
        edit.OnEvent("text_changed", edit.GetEdit());
    }
    static std::vector<std::u16string> Lines(const CProfilesWindow& w)
    {
        std::vector<std::u16string> lines;
        for (int i = 0; i < w.GetList()->GetLineCount(); ++i) lines.push_back(w.GetList()->GetLineText(i));
        return lines;
    }
    CProfileManager& Store() { return *CProfileManager::Instance(); }
    // The total includes the profiles already there. With "Ada" present, AddProfiles(3) makes "P1"
    // and "P2", and a total of ten ends at "P9", so one digit is enough. A total above what the
    // store accepts would keep this loop running forever.
    void AddProfiles(int total)
    {
        while (Store().GetProfileCount() < total)
            Store().CreateProfile(u"P" + std::u16string(1, static_cast<char16_t>(u'0' + Store().GetProfileCount())));
    }

    boost::intrusive_ptr<Opener> opener{new Opener};
};

TEST_F(ProfilesTest, TheButtonsFollowTheCountAndTheSelection)
{
    // One profile cannot be deleted, ten leave no room for another, and without a selected line
    // there is nothing to rename. The last case shows that a cleared selection does not turn
    // "delete" off.
    const struct Case {
        int profiles;
        bool selected;
        bool newOff, deleteOff, renameOff;
    } cases[] = {
        {1, true, false, true, false},  {2, true, false, false, false}, {9, true, false, false, false},
        {10, true, true, false, false}, {3, false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.profiles);
        AddProfiles(c.profiles);
        // The dialog is not shown here: its constructor alone has to fill the list and set the
        // button states.
        const Profiles profiles(new CProfilesWindow);
        EXPECT_EQ(profiles->GetList()->GetLineCount(), c.profiles);
        if (!c.selected) {
            // Line -1 means no selection. The event that follows is passed by hand, and the button
            // states are read only after it.
            profiles->GetList()->SetSelectedLine(-1, false);
            profiles->OnEvent("line_selected", profiles->GetList());
        }
        EXPECT_EQ(Disabled(*profiles, "new"), c.newOff);
        EXPECT_EQ(Disabled(*profiles, "delete"), c.deleteOff);
        EXPECT_EQ(Disabled(*profiles, "rename"), c.renameOff);
        // Deletes from the end down to index 1, so the indexes still to come do not shift and the
        // first profile survives. Without this the case with 3 profiles would find the 10 of the
        // case before it, because AddProfiles only adds.
        for (int i = Store().GetProfileCount() - 1; i >= 1; --i) Store().DeleteProfile(Store().GetProfile(i));
    }
}

TEST_F(ProfilesTest, ANewProfileExistsWhileItsDialogIsOpenAndCancelRemovesIt)
{
    const Profiles profiles = Open();
    // Taken before the press, so that a file written by making the profile would show in the
    // comparison at the end.
    const auto before = SavedFiles();
    Press(*profiles, profiles->GetButton("new"));
    CEditProfileWindow* edit = Edit(profiles);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->GetMode(), CEditProfileWindow::kNew);
    ASSERT_EQ(Store().GetProfileCount(), 2);
    EXPECT_NE(Store().FindProfileByName(u"Player"), nullptr) << "named by string 11 at once";
    EXPECT_EQ(edit->GetEdit()->GetText(), u"Player");
    // Six is the length of "Player": the whole suggested name is selected.
    EXPECT_EQ(edit->GetEdit()->GetSelectionEnd() - edit->GetEdit()->GetSelectionStart(), 6);
    EXPECT_EQ(Lines(*profiles), std::vector<std::u16string>{u"Ada"}) << "the list is not refreshed";

    Press(*edit, edit->GetButton("cancel"));
    // The profile was made when the dialog opened, so cancelling has to delete it again; closing
    // the window alone would leave two.
    EXPECT_EQ(Store().GetProfileCount(), 1);
    EXPECT_EQ(Store().FindProfileByName(u"Player"), nullptr);
    EXPECT_EQ(Lines(*profiles), std::vector<std::u16string>{u"Ada"});
    EXPECT_EQ(SavedFiles(), before) << "nothing written";
}

TEST_F(ProfilesTest, OkStoresTheNameWithoutDollarsMakesItCurrentAndOnlyAcceptWrites)
{
    const Profiles profiles = Open();
    const auto before = SavedFiles();
    Press(*profiles, profiles->GetButton("new"));
    CEditProfileWindow* edit = Edit(profiles);
    ASSERT_NE(edit, nullptr);
    Type(*edit, u"");
    EXPECT_EQ(edit->GetButton("ok")->GetState(), kDisabled) << "an empty name";
    // The button is disabled by now, but Press goes round that, so this checks the window's own
    // guard against an empty name.
    Press(*edit, edit->GetButton("ok"));
    EXPECT_FALSE(edit->GetFlags() & vx::gui::CBaseWidget::kRemoved) << "an empty name is ignored";
    Type(*edit, u"A$b");
    EXPECT_NE(edit->GetButton("ok")->GetState(), kDisabled);
    Press(*edit, edit->GetButton("ok"));
    EXPECT_TRUE(edit->GetFlags() & vx::gui::CBaseWidget::kRemoved);
    ASSERT_NE(Store().GetCurrentProfile(), nullptr);
    // The dollar sign is turned into a capital S, not dropped: "A$b" is stored as "ASb".
    EXPECT_EQ(Store().GetCurrentProfile()->GetName(), u"ASb");
    EXPECT_EQ(Lines(*profiles), (std::vector<std::u16string>{u"Ada", u"ASb"}));
    EXPECT_EQ(profiles->GetList()->GetSelectedLine(), 1);
    EXPECT_EQ(SavedFiles(), before) << "nothing written before the profiles dialog is accepted";

    // Twenty frames of 25 ms give the fade half a second. The edit dialog must be gone before
    // Enter is sent, because a modal window still open would get the key instead of the profiles
    // dialog.
    Frames(*opener, 20, 25); // the edit dialog fades out
    ASSERT_EQ(profiles->GetModalWindow(), nullptr);
    profiles->OnChar(13, 0, 0, false);
    EXPECT_TRUE(profiles->GetFlags() & vx::gui::CBaseWidget::kRemoved);
    // Comparing the whole list proves that the opener hears of the change once, on accepting, and
    // heard nothing when the edit dialog made the profile current.
    EXPECT_EQ(opener->events, std::vector<std::string>{"current_profile_changed"});
    const auto after = SavedFiles();
    ASSERT_EQ(after.count("settings.xml"), 1u);
    // The settings refer to the current profile by its uid, and the profile's own file is named
    // after that same uid.
    EXPECT_NE(after.at("settings.xml").find(Store().GetCurrentProfile()->GetUid()), std::string::npos);
    EXPECT_EQ(after.count(Store().GetCurrentProfile()->GetUid() + ".prf"), 1u);
}

TEST_F(ProfilesTest, NamesAreComparedExactlyAndADuplicateIsRefusedOverTheEditDialog)
{
    Store().CreateProfile(u"AS");
    const Profiles profiles = Open();
    profiles->GetList()->SetSelectedLine(0, false);
    // The comparison is made after the dollar sign is replaced: "A$" becomes "AS", which is taken.
    // A different case or a trailing space makes a different name, and "Ada" is accepted because a
    // profile does not collide with itself.
    const struct Case {
        const char16_t* typed;
        bool refused;
    } cases[] = {{u"A$", true}, {u"as", false}, {u"AS ", false}, {u"Ada", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed, c.typed + std::char_traits<char16_t>::length(c.typed)));
        // An accepted case has renamed this profile, so its name is put back; each case then
        // starts from "Ada" and "AS".
        Store().GetProfile(0)->SetName(u"Ada");
        profiles->GetList()->SetSelectedLine(0, false);
        Press(*profiles, profiles->GetButton("rename"));
        CEditProfileWindow* edit = Edit(profiles);
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->GetMode(), CEditProfileWindow::kRename);
        Type(*edit, c.typed);
        Press(*edit, edit->GetButton("ok"));
        // The negation turns the masked flag into a bool, true while the dialog is still open, so
        // it can be compared with the expected refusal.
        EXPECT_EQ(!(edit->GetFlags() & vx::gui::CBaseWidget::kRemoved), c.refused);
        auto* message = dynamic_cast<CGenericDialog*>(DialogOver(*edit));
        EXPECT_EQ(message != nullptr, c.refused);
        if (message) {
            EXPECT_EQ(message->GetMode(), CGenericDialog::kOk);
            EXPECT_EQ(message->GetTitleId(), 14);
            EXPECT_EQ(message->GetMessageId(), 15);
            EXPECT_EQ(Store().GetProfile(0)->GetName(), u"Ada");
            // The message has to go first, then the edit dialog under it. Cancelling a rename
            // deletes nothing, unlike cancelling a new profile, and the count of 2 below confirms
            // it.
            edit->CloseModal();
            Press(*edit, edit->GetButton("cancel"));
        } else {
            EXPECT_EQ(Store().GetProfile(0)->GetName(), MakeProfileName(c.typed));
        }
        EXPECT_EQ(Store().GetProfileCount(), 2) << "renaming makes and removes no profile";
        // Lets the edit dialog fade out, so that the next case opens its own over a profiles
        // dialog with nothing on top.
        Frames(*opener, 20, 25);
    }
}

TEST_F(ProfilesTest, EnterGoesToTheDeleteConfirmationWhileItIsOpen)
{
    Store().CreateProfile(u"Bo");
    const Profiles profiles = Open();
    Press(*profiles, profiles->GetButton("delete"));
    Frames(*opener, 1, 16);
    auto* question = dynamic_cast<CGenericDialog*>(DialogOver(*profiles));
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->GetMode(), CGenericDialog::kYesNo);
    EXPECT_EQ(question->GetTitleId(), 13);
    EXPECT_EQ(question->GetMessageId(), 12);
    // The key is reported as consumed, yet the profiles dialog neither closes nor tells the opener
    // anything.
    EXPECT_TRUE(profiles->OnChar(13, 0, 0, false));
    EXPECT_FALSE(profiles->GetFlags() & vx::gui::CBaseWidget::kRemoved) << "the profiles dialog stays";
    EXPECT_TRUE(opener->events.empty());
    // No keeps both.
    question->OnEvent("pressed", question->GetButton("no_button"));
    EXPECT_EQ(Store().GetProfileCount(), 2);
    // Line feed accepts too, once the question is gone.
    Frames(*opener, 20, 25);
    ASSERT_EQ(profiles->GetModalWindow(), nullptr);
    // Code 10 is the line feed, 13 in the other tests the carriage return; both accept.
    profiles->OnChar(10, 0, 0, false);
    EXPECT_TRUE(profiles->GetFlags() & vx::gui::CBaseWidget::kRemoved);
}

TEST_F(ProfilesTest, DeletingTheCurrentProfileMakesTheFirstRemainingOneCurrentAndSelected)
{
    CProfile* bo = Store().CreateProfile(u"Bo");
    Store().CreateProfile(u"Cy");
    // Selected before the dialog opens, because the dialog takes its selected line from the
    // current profile: "Bo" is at index 1.
    Store().SelectProfile(bo);
    const Profiles profiles = Open();
    EXPECT_EQ(profiles->GetList()->GetSelectedLine(), 1);
    Press(*profiles, profiles->GetButton("delete"));
    Frames(*opener, 1, 16);
    auto* question = dynamic_cast<CGenericDialog*>(DialogOver(*profiles));
    ASSERT_NE(question, nullptr);
    question->OnEvent("pressed", question->GetButton("yes_button"));
    EXPECT_EQ(Lines(*profiles), (std::vector<std::u16string>{u"Ada", u"Cy"}));
    ASSERT_NE(Store().GetCurrentProfile(), nullptr);
    EXPECT_EQ(Store().GetCurrentProfile()->GetName(), u"Ada");
    EXPECT_EQ(profiles->GetList()->GetSelectedLine(), 0);
}

TEST_F(ProfilesTest, AcceptWithoutASelectedLineKeepsTheCurrentProfileAndSaves)
{
    CProfile* bo = Store().CreateProfile(u"Bo");
    Store().SelectProfile(bo);
    const Profiles profiles = Open();
    profiles->GetList()->SetSelectedLine(-1, false);
    Press(*profiles, profiles->GetButton("ok"));
    EXPECT_EQ(Store().GetCurrentProfile(), bo);
    EXPECT_TRUE(profiles->GetFlags() & vx::gui::CBaseWidget::kRemoved);
    EXPECT_EQ(SavedFiles().count(bo->GetUid() + ".prf"), 1u);
}

TEST_F(ProfilesTest, AtTenProfilesANewProfileDialogClosesAtOnce)
{
    AddProfiles(10);
    // With the store full the window is still created, but it has no profile and logs a line. It
    // closes by itself only once it is shown and gets frames.
    const CEditProfileWindow::Ptr edit = CEditProfileWindow::CreateNew();
    EXPECT_EQ(edit->GetProfile(), nullptr);
    EXPECT_EQ(env.CountLog("edit profile: no new profile can be made"), 1);
    opener->ShowModal(vx::gui::WindowPtr(new CWindowFader(edit)));
    Frames(*opener, 2, 16);
    EXPECT_EQ(opener->GetModalWindow(), nullptr) << "the fader left with it";
    // The window is closed but still held by the pointer. Late presses must cope with the null
    // profile and leave the ten others alone.
    Press(*edit, edit->GetButton("ok"));
    Press(*edit, edit->GetButton("cancel"));
    EXPECT_EQ(Store().GetProfileCount(), 10);

    // The new button ignores its press above nine.
    const Profiles profiles = Open();
    Press(*profiles, profiles->GetButton("new"));
    EXPECT_EQ(profiles->GetModalWindow(), nullptr);
}

TEST_F(ProfilesTest, ANameOfTenNonAsciiLettersSurvivesASaveAndALoad)
{
    // Ten Cyrillic letters, each one UTF-16 unit but two bytes in UTF-8. A limit counted in bytes
    // anywhere between typing and loading would cut the name.
    const std::u16string name = u"\u0416\u0435\u043b\u0442\u044b\u0439\u0441\u0432\u0435\u0442";
    ASSERT_EQ(name.size(), 10u);
    const Profiles profiles = Open();
    Press(*profiles, profiles->GetButton("new"));
    CEditProfileWindow* edit = Edit(profiles);
    ASSERT_NE(edit, nullptr);
    Type(*edit, name);
    Press(*edit, edit->GetButton("ok"));
    Press(*profiles, profiles->GetButton("ok"));
    // The store is torn down and made anew on the same folder, so the name checked below comes
    // from the files and not from memory.
    CProfileManager::Shutdown();
    CProfileManager::Create(env.Folder().Path().u16string() + u"/saves");
    Store().Load();
    ASSERT_NE(Store().GetCurrentProfile(), nullptr);
    EXPECT_EQ(Store().GetCurrentProfile()->GetName(), name);
}

TEST_F(ProfilesTest, MissingWidgetsAreLeftOutWithALineEachAndTheButtonsThereStillWork)
{
    auto dialogs = DialogDeclarations();
    dialogs["user_profiles"] = Window("user_profiles", 600, 500, Button("ok", 440, 400));
    dialogs["edit_profile"] = Window("edit_profile", 500, 200, "");
    // The reduced declarations must be written before the first dialog is created, since that is
    // when the missing widgets are noticed.
    WriteGui(dialogs);
    const Profiles profiles = Open();
    for (const char* id : {"new", "rename", "delete", "profiles_list"}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(env.CountLog(std::string("window \"user_profiles\" has no widget \"") + id + "\": left out"), 1);
    }
    // An edit dialog without its field and buttons closes at once and takes its new profile along.
    const CEditProfileWindow::Ptr edit = CEditProfileWindow::CreateNew();
    // The profile is made in CreateNew, before the window is shown, even though there is no field
    // to name it in. The window removes it when it closes itself, which brings the count back to 1
    // two frames later.
    EXPECT_EQ(Store().GetProfileCount(), 2);
    profiles->ShowModal(vx::gui::WindowPtr(new CWindowFader(edit)));
    Frames(*opener, 2, 16);
    EXPECT_EQ(Store().GetProfileCount(), 1);
    Press(*profiles, profiles->GetButton("ok"));
    EXPECT_TRUE(profiles->GetFlags() & vx::gui::CBaseWidget::kRemoved);
}

TEST_F(ProfilesTest, TheDialogsAreCentredOverWhatOpenedThem)
{
    // The opener is moved off the origin so that its own position enters into the calculation.
    opener->SetPosition(30.0f, 20.0f);
    const Profiles profiles = Open();
    EXPECT_EQ(profiles->GetAbsolutePosition(true), vx::misc::FloatVector(660.0f, 290.0f));
    Press(*profiles, profiles->GetButton("new"));
    CEditProfileWindow* edit = Edit(profiles);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->GetAbsolutePosition(true), vx::misc::FloatVector(710.0f, 440.0f));
}

TEST_F(ProfilesTest, TheNameDialogTakesEnterRefusesASpacesOnlyNameAndCountsRefusedCharacters)
{
    const Profiles profiles = Open();
    Press(*profiles, profiles->GetButton("new"));
    CEditProfileWindow* edit = Edit(profiles);
    ASSERT_NE(edit, nullptr);
    // Sends each character through OnChar as the keyboard would, so the field's filter, its length
    // limit and the Enter key all take part, unlike in Type.
    const auto typeKeys = [&](std::u16string_view keys) {
        for (char16_t c : keys) edit->OnChar(c, 0, 0, false);
    };

    // Spaces alone are refused like a taken name, by Enter as by "ok".
    Type(*edit, u"");
    typeKeys(u"   \r");
    EXPECT_FALSE(edit->GetFlags() & vx::gui::CBaseWidget::kRemoved);
    auto* message = dynamic_cast<CGenericDialog*>(DialogOver(*edit));
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->GetTitleId(), CEditProfileWindow::kBlankTitleString);
    EXPECT_EQ(message->GetMessageId(), CEditProfileWindow::kBlankMessageString);
    edit->CloseModal();

    // A character the field refuses is counted (and heard); backspace is a key, not typing.
    Type(*edit, u"");
    // The dash is refused and counted. The backspace character that follows neither erases the
    // last "a" nor raises the count.
    typeKeys(u"Ada-\b");
    EXPECT_EQ(edit->GetEdit()->GetText(), u"Ada");
    EXPECT_EQ(edit->GetRefusedCount(), 1) << "the dash";
    // Three letters are in the field, so seven of these ten fit and three are refused: 1 + 3 = 4.
    typeKeys(u"bcdefghijk");
    EXPECT_EQ(edit->GetEdit()->GetText(), u"Adabcdefgh") << "ten characters at most";
    EXPECT_EQ(edit->GetRefusedCount(), 4) << "and the three past the limit";

    // Enter is "ok".
    typeKeys(u"\r");
    EXPECT_TRUE(edit->GetFlags() & vx::gui::CBaseWidget::kRemoved);
    EXPECT_EQ(Store().GetCurrentProfile()->GetName(), u"Adabcdefgh");
}

} // namespace
} // namespace game::test
