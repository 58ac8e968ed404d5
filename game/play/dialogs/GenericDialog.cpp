/*
 * Shows a message with one or two buttons, centred on the screen, and reports the answer through
 * an accept or a decline callback. The constructor finds the widgets in the loaded declaration and
 * decides whether the dialog can be used at all. The chained setters then fill in texts and
 * callbacks, which must be in place before OnShow, because an unusable dialog declines from there.
 * A press runs the matching callback and then closes the dialog.
 */
#include "game/play/dialogs/GenericDialog.h"

#include "core/log/Log.h"
#include "core/text/StringTable.h"
#include "frame/Application.h"
#include "game/play/GuiDeclaration.h"
#include "graphics/Renderer.h"
#include "gui/LabelWidget.h"

#include <cstring>
#include <string>

namespace game {

namespace {

constexpr const char* kPressed = "pressed";

vx::gui::CBaseWidget* Child(const vx::gui::CBaseWidget& window, const char* id)
{
    return window.FindChild(vx::misc::CInternedString(id), true).get();
}

vx::gui::CLabelWidget* Label(const vx::gui::CBaseWidget& window, const char* id)
{
    // A widget of another class gives null here, so the constructor counts it as missing.
    return dynamic_cast<vx::gui::CLabelWidget*>(Child(window, id));
}

void SetText(vx::gui::CLabelWidget* label, std::int32_t stringId)
{
    // An untitled dialog has no title label, so SetTitle ends here without effect.
    if (!label) return;
    const char16_t* text = vx::core::CStringTable::Instance().GetString(stringId);
    // An id without a string empties the label instead of leaving its former text.
    label->SetText(text ? std::u16string_view(text) : std::u16string_view());
}

vx::misc::IntVector ScreenSize()
{
    const vx::core::CApplication* app = vx::core::CApplication::Instance();
    return app ? app->GetRenderer().GetSourceSize() : vx::misc::IntVector(1920, 1080);
}

} // namespace

CGenericDialog::Ptr CGenericDialog::CreateWithTitle(int mode) { return Ptr(new CGenericDialog(mode, true)); }

CGenericDialog::Ptr CGenericDialog::Create(int mode) { return Ptr(new CGenericDialog(mode, false)); }

CGenericDialog::CGenericDialog(int mode, bool titled) : m_Mode(mode)
{
    const char* name = titled ? kTitledTemplate : kPlainTemplate;
    std::string missing;
    // A failed declaration fills the text at once, so the widgets, which would be missing too, are
    // not listed one by one.
    if (!LoadWindowDeclaration(*this, name)) missing = "its declaration";
    m_Ok = Child(*this, "ok_button");
    m_Cancel = Child(*this, "cancel_button");
    m_Yes = Child(*this, "yes_button");
    m_No = Child(*this, "no_button");
    if (titled) m_Title = Label(*this, "title_label");
    m_Message = Label(*this, "message_label");

    // Unused buttons stay in the tree, hidden and disabled, so the pointers
    // stay good and the layout reads the template's real places.
    constexpr std::uint32_t kUnused = kHidden | kDisabled;
    if (m_Ok && m_Mode == kYesNo) m_Ok->AddFlags(kUnused);
    if (m_Cancel && m_Mode != kOkCancel) m_Cancel->AddFlags(kUnused);
    if (m_Mode != kYesNo) {
        if (m_Yes) m_Yes->AddFlags(kUnused);
        if (m_No) m_No->AddFlags(kUnused);
    }

    // Every mode places its row on the yes button; the pairs take their gap
    // from yes and no.
    struct Need {
        // Only tested for null, so buttons and labels can share the table.
        const void* widget;
        const char* id;
        bool needed;
    };
    // "no_button" is needed for ok and cancel as well, though hidden there, because LayOutButtons
    // measures the gap from it.
    const Need needs[] = {{m_Yes, "yes_button", true},           {m_No, "no_button", m_Mode != kOk},
                          {m_Ok, "ok_button", m_Mode != kYesNo}, {m_Cancel, "cancel_button", m_Mode == kOkCancel},
                          {m_Title, "title_label", titled},      {m_Message, "message_label", true}};
    if (missing.empty()) {
        for (const Need& need : needs) {
            if (!need.needed || need.widget) continue;
            // Builds a quoted list for the log: without the yes button and the message it reads
            // "yes_button", "message_label".
            missing += std::string(missing.empty() ? "\"" : ", \"") + need.id + "\"";
        }
    }
    // OnShow relies on this flag: LayOutButtons uses the buttons without testing them for null.
    m_Usable = (m_Mode == kOk || m_Mode == kOkCancel || m_Mode == kYesNo) && missing.empty();
    if (!m_Usable) {
        if (missing.empty()) missing = "a known button mode";
        vx::core::CLog::Instance().Write("game", vx::core::CLog::Warning,
                                         "dialog \"%s\" in mode %d lacks %s: it is not shown and counts as declined",
                                         name, m_Mode, missing.c_str());
    }
}

CGenericDialog& CGenericDialog::SetMessage(std::int32_t stringId)
{
    m_MessageId = stringId;
    SetText(m_Message, stringId);
    return *this;
}

CGenericDialog& CGenericDialog::SetTitle(std::int32_t stringId)
{
    m_TitleId = stringId;
    SetText(m_Title, stringId);
    return *this;
}

CGenericDialog& CGenericDialog::SetOnAccept(Callback callback)
{
    m_OnAccept = callback;
    return *this;
}

CGenericDialog& CGenericDialog::SetOnDecline(Callback callback)
{
    m_OnDecline = callback;
    return *this;
}

CGenericDialog& CGenericDialog::SetUserData(void* userData)
{
    m_UserData = userData;
    return *this;
}

// Gives a button even when the mode hides it; null for an unknown id or a button the declaration
// lacks.
vx::gui::CBaseWidget* CGenericDialog::GetButton(const char* id) const
{
    if (std::strcmp(id, "ok_button") == 0) return m_Ok;
    if (std::strcmp(id, "cancel_button") == 0) return m_Cancel;
    if (std::strcmp(id, "yes_button") == 0) return m_Yes;
    if (std::strcmp(id, "no_button") == 0) return m_No;
    return nullptr;
}

void CGenericDialog::OnShow()
{
    if (!m_Usable) {
        AddFlags(kHidden);
        // Declining here means the caller still gets an answer although nothing was shown.
        if (m_OnDecline) m_OnDecline(*this, m_UserData);
        Close();
        return;
    }
    LayOutButtons();
    const vx::misc::FloatVector size = GetSize();
    const vx::misc::IntVector screen = ScreenSize();
    const vx::gui::CBaseWindow* parent = GetParentWindow();
    const vx::misc::FloatVector origin = parent ? parent->GetAbsolutePosition(true) : vx::misc::FloatVector();
    // Positions count from the parent window, so its origin is taken off: a dialog 600 wide on a
    // 1920 screen, with its parent at 100, gets x = 660 - 100 = 560.
    SetPosition((static_cast<float>(screen.X) - size.X) / 2.0f - origin.X,
                (static_cast<float>(screen.Y) - size.Y) / 2.0f - origin.Y);
}

void CGenericDialog::LayOutButtons()
{
    // Laid out first, since the sizes and places read below come from the layout.
    Layout();
    const float width = GetSize().X;
    const float row = m_Yes->GetPosition().Y;
    // Returns before m_No is touched, which may be null in this mode.
    if (m_Mode == kOk) {
        m_Ok->SetPosition((width - m_Ok->GetSize().X) / 2.0f, row);
        return;
    }
    vx::gui::CBaseWidget* left = m_Mode == kOkCancel ? m_Ok : m_Yes;
    vx::gui::CBaseWidget* right = m_Mode == kOkCancel ? m_Cancel : m_No;
    // Read before either button moves. The gap's middle falls on the dialog's middle: with width
    // 600, yes at 100 and 150 wide, and no at 290, the gap is 40, so yes moves to 130 and ends at
    // 280, and no starts at 320.
    const float gap = m_No->GetPosition().X - (m_Yes->GetPosition().X + m_Yes->GetSize().X);
    left->SetPosition(width / 2.0f - left->GetSize().X - gap / 2.0f, row);
    right->SetPosition(width / 2.0f + gap / 2.0f, row);
}

// Events other than a press are ignored. A press from any other sender, or from none, closes the
// dialog without a callback.
void CGenericDialog::OnEvent(const char* name, vx::gui::CBaseWidget* sender)
{
    if (!name || std::strcmp(name, kPressed) != 0) return;
    if (sender && (sender == m_Ok || sender == m_Yes)) {
        if (m_OnAccept) m_OnAccept(*this, m_UserData);
    } else if (sender && (sender == m_Cancel || sender == m_No)) {
        if (m_OnDecline) m_OnDecline(*this, m_UserData);
    }
    Close();
}

// Only sets flags and deletes nothing itself, so OnShow and OnEvent can call it last, after the
// callback has used the dialog.
void CGenericDialog::Close() { AddFlags(kDisabled | kRemoved); }

} // namespace game
