/*
 * Builds the dialog from its GUI declaration, keeps two check boxes exclusive and hands the result
 * to the profile store. The constructor looks the parts up once and keeps null for a missing one,
 * so later code tests for that. Box events go through Choose, which updates m_Mode; the ok button
 * reads m_Mode and not the boxes.
 */
#include "game/app/ChoosemodeWindow.h"

#include "game/app/DialogParts.h"
#include "game/app/MainMenuWindow.h"
#include "game/play/profiles/ProfileManager.h"
#include "gui/ButtonWidget.h"
#include "gui/LabelWidget.h"
#include "gui/SliderWidget.h"

namespace game {

CChoosemodeWindow::CChoosemodeWindow()
{
    LoadDialogDeclaration(*this, kWindowId);
    m_Normal = FindDialogPart<vx::gui::CCheckboxWidget>(*this, kWindowId, "mode_normal");
    m_Hard = FindDialogPart<vx::gui::CCheckboxWidget>(*this, kWindowId, "mode_hard");
    const struct {
        const char* id;
        std::int32_t text;
        vx::gui::CBaseWidget** held;
    } buttons[] = {{"ok_button", kOkString, &m_OkButton}, {"cancel_button", kCancelString, &m_CancelButton}};
    for (const auto& b : buttons) {
        auto* button = FindDialogPart<vx::gui::CButtonWidget>(*this, kWindowId, b.id);
        if (button) button->SetText(StringText(b.text));
        *b.held = button;
    }
    const struct {
        const char* id;
        std::int32_t text;
    } labels[] = {{"title", kTitleString}, {"mode_normal_label", kNormalString}, {"mode_hard_label", kHardString}};
    for (const auto& l : labels)
        if (auto* label = FindDialogPart<vx::gui::CLabelWidget>(*this, kWindowId, l.id))
            label->SetText(StringText(l.text));
    Layout();
    m_Mode = kNormal;
}

void CChoosemodeWindow::OnShow()
{
    CentreOnDesignScreen(*this);
    if (m_Normal) m_Normal->SetChecked(true, false);
    if (m_Hard) m_Hard->SetChecked(false, false);
    // With neither button no event could close the dialog; one of them is enough to keep it.
    if (!m_OkButton && !m_CancelButton) AddFlags(kRemoved);
}

void CChoosemodeWindow::Choose(std::int32_t mode)
{
    vx::gui::CCheckboxWidget* box = GetBox(mode);
    vx::gui::CCheckboxWidget* other = GetBox(mode == kHard ? kNormal : kHard);
    // The box has already flipped when its event arrives. Clicking hard while normal is checked
    // finds hard checked, so m_Mode becomes 2 and normal is cleared; a second click finds hard
    // unchecked and checks it again, with m_Mode still 2.
    if (box->IsChecked()) {
        m_Mode = mode;
        if (other) other->SetChecked(false, false);
    } else {
        box->SetChecked(true, false);
    }
}

void CChoosemodeWindow::OnEvent(const char* name, vx::gui::CBaseWidget* sender)
{
    if (!sender) return;
    if (vx::gui::EventIs(name, "check_changed")) {
        if (sender == m_Normal) Choose(kNormal);
        if (sender == m_Hard) Choose(kHard);
        return;
    }
    if (!vx::gui::EventIs(name, "pressed")) return;
    if (m_OkButton && sender == m_OkButton) {
        if (CProfileManager* store = CProfileManager::Instance()) {
            store->SetDifficulty(m_Mode);
            store->Save();
        }
        // Closed before the start: a started game leaves the menu behind.
        AddFlags(kRemoved);
        // The cast gives null when the opener is no main menu; the dialog then just closes.
        if (auto* menu = dynamic_cast<CMainMenuWindow*>(GetOpener(*this))) menu->StartGame();
    } else if (m_CancelButton && sender == m_CancelButton) {
        AddFlags(kRemoved);
    }
}

} // namespace game
