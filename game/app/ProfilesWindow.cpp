/*
 * Runs the profile list and the name dialog on top of the shared profile store, which both change
 * directly in memory. Further dialogs open as modal windows inside a fader, and results come back
 * by two routes: the name dialog sends its opener "profiles_modified", and the delete question
 * calls DeleteSelected. Both lead to Refill, which rebuilds the list and the button states from
 * the store. Accepting the list selects the profile, saves the store and then tells the opener.
 */
#include "game/app/ProfilesWindow.h"

#include "core/log/Log.h"
#include "game/app/DialogParts.h"
#include "game/play/dialogs/GenericDialog.h"
#include "game/play/dialogs/WindowFader.h"
#include "game/play/profiles/ProfileManager.h"
#include "gui/ButtonWidget.h"
#include "gui/EditWidget.h"
#include "gui/ListWidget.h"
#include "sound/AudioManager.h"

#include <string_view>

namespace game {

namespace {

// The button is tested for null first, so a missing button never matches a null sender.
bool Pressed(const char* name, const vx::gui::CBaseWidget* sender, const vx::gui::CBaseWidget* button)
{
    return button && sender == button && vx::gui::EventIs(name, "pressed");
}

// The fader, not the dialog inside it, is what the owner gets as its modal window, so characters
// passed on by OnChar go to the fader first.
void ShowOver(vx::gui::CBaseWindow& owner, const vx::gui::WindowPtr& dialog)
{
    owner.ShowModal(vx::gui::WindowPtr(new CWindowFader(dialog)));
}

// The list may hold nulls for buttons the declaration lacks; they are skipped, and an unknown id
// gives null.
vx::gui::CButtonWidget* ButtonOf(std::string_view id, std::initializer_list<vx::gui::CButtonWidget*> buttons)
{
    for (vx::gui::CButtonWidget* button : buttons)
        if (button && button->GetId().ToView() == id) return button;
    return nullptr;
}

} // namespace

// ---- CProfilesWindow ----

CProfilesWindow::CProfilesWindow()
{
    LoadDialogDeclaration(*this, kWindowId);
    m_New = FindDialogPart<vx::gui::CButtonWidget>(*this, kWindowId, "new");
    m_Rename = FindDialogPart<vx::gui::CButtonWidget>(*this, kWindowId, "rename");
    m_Delete = FindDialogPart<vx::gui::CButtonWidget>(*this, kWindowId, "delete");
    m_Ok = FindDialogPart<vx::gui::CButtonWidget>(*this, kWindowId, "ok");
    m_List = FindDialogPart<vx::gui::CListWidget>(*this, kWindowId, "profiles_list");
    // Has to follow the searches above: it fills m_List and ends by setting the state of the
    // buttons.
    Refill();
    Layout();
}

vx::gui::CButtonWidget* CProfilesWindow::GetButton(const char* id) const
{
    return ButtonOf(id, {m_New, m_Rename, m_Delete, m_Ok});
}

// Lines are added in the store's order, so line i is profile i. Accept, DeleteSelected and OnEvent
// depend on this when they hand the selected line to GetProfile; sorting or filtering the list
// would make them act on the wrong profile.
void CProfilesWindow::Refill()
{
    CProfileManager* store = CProfileManager::Instance();
    if (m_List && store) {
        m_List->Clear();
        for (int i = 0; i < store->GetProfileCount(); ++i) {
            const CProfile* profile = store->GetProfile(i);
            m_List->AddLine(profile->GetName());
            if (profile == store->GetCurrentProfile()) m_List->SetSelectedLine(i, false);
        }
    }
    UpdateButtons();
}

// With a single profile "delete" is off, so the button cannot take the last one. Must run again
// whenever the number of profiles or the selected line changes.
void CProfilesWindow::UpdateButtons()
{
    const CProfileManager* store = CProfileManager::Instance();
    const int count = store ? store->GetProfileCount() : 0;
    if (m_New) m_New->SetDisabled(count >= static_cast<int>(kMaxProfiles));
    if (m_Delete) m_Delete->SetDisabled(count < 2);
    if (m_Rename) m_Rename->SetDisabled(!m_List || m_List->GetSelectedLine() < 0);
}

void CProfilesWindow::Accept()
{
    if (CProfileManager* store = CProfileManager::Instance()) {
        // No selected line: the current profile stays.
        const int line = m_List ? m_List->GetSelectedLine() : -1;
        if (CProfile* chosen = line >= 0 ? store->GetProfile(line) : nullptr) store->SelectProfile(chosen);
        // Saved even when the choice stayed the same, because profiles made, renamed or deleted
        // since the dialog opened have so far changed only in memory.
        store->Save();
    }
    // Sent after SelectProfile, so an opener that asks the store finds the new current profile.
    if (vx::gui::CBaseWindow* opener = GetOpener(*this)) opener->OnEvent("current_profile_changed", nullptr);
    AddFlags(kRemoved);
}

// Static, to serve as a plain callback: the window comes back through the pointer OnEvent gave to
// SetUserData. The selected line is read when the question is accepted, not when it was asked.
void CProfilesWindow::DeleteSelected(CGenericDialog&, void* profilesWindow)
{
    auto* self = static_cast<CProfilesWindow*>(profilesWindow);
    CProfileManager* store = CProfileManager::Instance();
    const int line = self->m_List ? self->m_List->GetSelectedLine() : -1;
    if (!store || line < 0) return;
    store->DeleteProfile(store->GetProfile(line));
    // The profiles after the deleted one have moved up, so the old lines no longer match the
    // store's indices.
    self->Refill();
}

void CProfilesWindow::ShowInFader(const vx::gui::WindowPtr& dialog) { ShowOver(*this, dialog); }

void CProfilesWindow::OnEvent(const char* name, vx::gui::CBaseWidget* sender)
{
    const CProfileManager* store = CProfileManager::Instance();
    const int line = m_List ? m_List->GetSelectedLine() : -1;
    if (Pressed(name, sender, m_New)) {
        // The same limit as in UpdateButtons, checked again at the press: with a limit of ten,
        // nine profiles pass and ten do not.
        if (store && store->GetProfileCount() <= static_cast<int>(kMaxProfiles) - 1)
            ShowInFader(CEditProfileWindow::CreateNew());
    } else if (Pressed(name, sender, m_Rename)) {
        if (CProfile* profile = line >= 0 && store ? CProfileManager::Instance()->GetProfile(line) : nullptr)
            ShowInFader(CEditProfileWindow::CreateRename(*profile));
    } else if (Pressed(name, sender, m_Delete)) {
        if (line < 0) return;
        const CGenericDialog::Ptr question = CGenericDialog::CreateWithTitle(CGenericDialog::kYesNo);
        question->SetTitle(kDeleteTitleString)
            .SetMessage(kDeleteQuestionString)
            .SetUserData(this)
            .SetOnAccept(&CProfilesWindow::DeleteSelected);
        ShowInFader(question);
    } else if (Pressed(name, sender, m_Ok)) {
        Accept();
    } else if (vx::gui::EventIs(name, "line_selected")) {
        // "rename" depends on there being a selected line.
        UpdateButtons();
    } else if (vx::gui::EventIs(name, "profiles_modified")) {
        // Sent by CEditProfileWindow::Accept once a name is set.
        Refill();
    }
}

bool CProfilesWindow::OnChar(char16_t character, int modifiers, std::uint32_t keyData, bool phase)
{
    // An open dialog gets the character alone; otherwise Enter meant for it would also accept the
    // list underneath.
    if (const vx::gui::WindowPtr modal = GetModalWindow()) return modal->OnChar(character, modifiers, keyData, phase);
    // Line feed and carriage return both count as Enter. Other characters do nothing but are still
    // reported as taken.
    if (character == 10 || character == 13) Accept();
    return true;
}

void CProfilesWindow::OnShow() { CentreOnDesignScreen(*this); }

// ---- CEditProfileWindow ----

CEditProfileWindow::Ptr CEditProfileWindow::CreateNew()
{
    CProfileManager* store = CProfileManager::Instance();
    CProfile* profile = store ? store->CreateProfile(StringText(kNewNameString)) : nullptr;
    if (!profile)
        vx::core::CLog::Instance().Write("game", vx::core::CLog::Warning,
                                         "edit profile: no new profile can be made (ten exist or string %d is empty)",
                                         kNewNameString);
    // A window is returned even when no profile could be made, so the caller needs no null check;
    // OnShow then closes it.
    return Ptr(new CEditProfileWindow(kNew, profile));
}

CEditProfileWindow::Ptr CEditProfileWindow::CreateRename(CProfile& profile)
{
    return Ptr(new CEditProfileWindow(kRename, &profile));
}

// The profile stays the store's property; the window only points to it. It may be null for a new
// profile, never for a rename.
CEditProfileWindow::CEditProfileWindow(std::int32_t mode, CProfile* profile) : m_Mode(mode), m_Profile(profile)
{
    LoadDialogDeclaration(*this, kWindowId);
    m_Ok = FindDialogPart<vx::gui::CButtonWidget>(*this, kWindowId, "ok");
    m_Cancel = FindDialogPart<vx::gui::CButtonWidget>(*this, kWindowId, "cancel");
    m_Edit = FindDialogPart<vx::gui::CEditWidget>(*this, kWindowId, "edit");
    if (m_Edit) {
        m_Edit->SetMaxChars(static_cast<unsigned>(kMaxProfileNameLength));
        const std::u16string name = m_Profile ? m_Profile->GetName() : std::u16string();
        m_Edit->SetText(name);
        SetFocus(m_Edit);
        // The whole name is selected, so the first typed character can replace it: a name of eight
        // characters is selected from 0 to 8.
        m_Edit->SetSelection(0, static_cast<int>(name.size()));
    }
    Layout();
}

vx::gui::CButtonWidget* CEditProfileWindow::GetButton(const char* id) const { return ButtonOf(id, {m_Ok, m_Cancel}); }

// The way out without accepting. A renamed profile needs no undoing, since only Accept sets the
// name. A new one is deleted, and the pointer is cleared so that a second call cannot delete it
// again. The opener is not told, because its list was never refilled while the new profile
// existed.
void CEditProfileWindow::Close()
{
    if (m_Mode == kNew && m_Profile) {
        if (CProfileManager* store = CProfileManager::Instance()) store->DeleteProfile(m_Profile);
        m_Profile = nullptr;
    }
    AddFlags(kRemoved);
}

void CEditProfileWindow::Accept()
{
    CProfileManager* store = CProfileManager::Instance();
    // An empty field disables "ok", but Enter comes here straight from OnChar, so the text is
    // tested again.
    if (!m_Edit || !m_Profile || !store || m_Edit->GetText().empty()) return;
    // Converted before the checks, so the comparison sees the name as it will be stored: "$am"
    // becomes "Sam" and clashes with an existing "Sam".
    const std::u16string name = MakeProfileName(m_Edit->GetText());
    const auto refuse = [this](std::int32_t title, std::int32_t text) {
        const CGenericDialog::Ptr message = CGenericDialog::CreateWithTitle(CGenericDialog::kOk);
        message->SetTitle(title).SetMessage(text);
        ShowOver(*this, message);
    };
    // A name of spaces alone would show as an empty line.
    if (name.find_first_not_of(u' ') == std::u16string::npos) return refuse(kBlankTitleString, kBlankMessageString);
    for (int i = 0; i < store->GetProfileCount(); ++i) {
        const CProfile* other = store->GetProfile(i);
        // The profile itself is skipped, so a rename that keeps the old name is accepted. A new
        // profile is already in the store and would otherwise clash with its own first name.
        if (other != m_Profile && other->GetName() == name) return refuse(kTakenTitleString, kTakenMessageString);
    }
    m_Profile->SetName(name);
    // Must come before the event below: the opener's Refill selects the line of the current
    // profile, which is how the new one ends up selected.
    if (m_Mode == kNew) store->SelectProfile(m_Profile);
    if (vx::gui::CBaseWindow* opener = GetOpener(*this)) opener->OnEvent("profiles_modified", nullptr);
    AddFlags(kRemoved);
}

void CEditProfileWindow::OnEvent(const char* name, vx::gui::CBaseWidget* sender)
{
    if (m_Edit && sender == m_Edit && vx::gui::EventIs(name, "text_changed")) {
        if (m_Ok) m_Ok->SetDisabled(m_Edit->GetText().empty());
    } else if (Pressed(name, sender, m_Ok)) {
        Accept();
    } else if (Pressed(name, sender, m_Cancel)) {
        Close();
    }
}

bool CEditProfileWindow::OnChar(char16_t character, int modifiers, std::uint32_t keyData, bool phase)
{
    if (const vx::gui::WindowPtr modal = GetModalWindow()) return modal->OnChar(character, modifiers, keyData, phase);
    // Handled ahead of the base class, so Enter never reaches the field and is not counted as
    // refused.
    if (character == 10 || character == 13) {
        Accept();
        return true;
    }
    // The result decides what a refusal is: the field has the focus, yet nobody took a printable
    // character.
    const bool taken = CWindow::OnChar(character, modifiers, keyData, phase);
    // Control characters (backspace, tab) are keys, not typing.
    if (!taken && m_Edit && GetFocusedWidget() == m_Edit && character >= 32 && character != 127) {
        ++m_Refused;
        vx::sound::CAudioManager::Instance().PlaySound(kRefusedSound);
    }
    return taken;
}

void CEditProfileWindow::OnShow()
{
    CentreOnDesignScreen(*this);
    // Without a profile to name, or without a button to close it, the dialog
    // cannot be used: it leaves at once (a new profile made for it goes too).
    if (!m_Profile || !m_Edit || (!m_Ok && !m_Cancel)) Close();
}

} // namespace game
