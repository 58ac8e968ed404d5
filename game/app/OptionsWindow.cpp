/*
 * Ties the declared sliders, check boxes and buttons to the profile store, which holds the live
 * settings. The constructor finds the parts once, and OnShow copies the store's values into the
 * m_Saved fields and the widgets. From then on OnEvent writes each change straight to the store,
 * so accepting only has to save, while cancelling writes the m_Saved copies back through Restore.
 * A part the declaration lacks stays null, which is why each use of a widget is guarded.
 */
#include "game/app/OptionsWindow.h"

#include "game/app/DialogParts.h"
#include "game/play/cursors/GameCursors.h"
#include "game/play/profiles/ProfileManager.h"
#include "gui/ButtonWidget.h"
#include "gui/SliderWidget.h"

namespace game {

namespace {

// A part that was not found is null, and without the first test a null sender would match it.
bool From(const vx::gui::CBaseWidget* sender, const vx::gui::CBaseWidget* widget) { return widget && sender == widget; }

void SetButtonText(vx::gui::CBaseWidget* widget, std::int32_t id)
{
    // The buttons are held as base widgets, so the cast finds the one type that takes a text. A
    // null widget casts to null and is passed over.
    if (auto* button = dynamic_cast<vx::gui::CButtonWidget*>(widget)) button->SetText(StringText(id));
}

} // namespace

// The cast drops the fraction: 0.759 gives 75, and 0.999 gives 99 rather than 100.
int COptionsWindow::ToVolume(float sliderValue) { return static_cast<int>(sliderValue * 100.0f); }

COptionsWindow::COptionsWindow()
{
    LoadDialogDeclaration(*this, kWindowId);
    m_MusicSlider = FindDialogPart<vx::gui::CSliderWidget>(*this, kWindowId, "music_volume_slider");
    m_SoundSlider = FindDialogPart<vx::gui::CSliderWidget>(*this, kWindowId, "sound_volume_slider");
    m_FullScreen = FindDialogPart<vx::gui::CCheckboxWidget>(*this, kWindowId, "full_screen_checkbox");
    m_CustomCursors = FindDialogPart<vx::gui::CCheckboxWidget>(*this, kWindowId, "custom_cursor_checkbox");
    m_OkButton = FindDialogPart<vx::gui::CButtonWidget>(*this, kWindowId, "ok_button");
    m_CancelButton = FindDialogPart<vx::gui::CButtonWidget>(*this, kWindowId, "cancel_button");
    SetButtonText(m_OkButton, kOkString);
    SetButtonText(m_CancelButton, kCancelString);
    Layout();
}

void COptionsWindow::OnShow()
{
    CentreOnDesignScreen(*this);
    // Read at each showing and not in the constructor, so cancel returns to the values found this
    // time.
    ReadSettings();
    // Without a button nothing could close it.
    if (!m_OkButton && !m_CancelButton) AddFlags(kRemoved);
}

void COptionsWindow::ReadSettings()
{
    const CProfileManager* store = CProfileManager::Instance();
    if (!store) return;
    // The saved copies are all taken before a widget is touched, so nothing the widgets report
    // while being set can alter what cancel puts back.
    m_SavedFullScreen = store->GetScreenMode() == CProfileManager::kFullscreenMode;
    m_SavedCustomCursors = store->GetCustomCursors();
    m_SavedSound = static_cast<std::uint16_t>(store->GetSoundVolume());
    m_SavedMusic = static_cast<std::uint16_t>(store->GetMusicVolume());
    if (m_FullScreen) m_FullScreen->SetChecked(m_SavedFullScreen, false);
    if (m_CustomCursors) m_CustomCursors->SetChecked(m_SavedCustomCursors, false);
    // The reverse of ToVolume: a stored 75 puts the slider at 0.75.
    if (m_SoundSlider) m_SoundSlider->SetValue(static_cast<float>(m_SavedSound) / 100.0f, false);
    if (m_MusicSlider) m_MusicSlider->SetValue(static_cast<float>(m_SavedMusic) / 100.0f, false);
}

// Writes back all four settings, changed or not. ReadSettings must have run first, or the fields'
// initial values (volume 0, no full screen) would be written.
void COptionsWindow::Restore()
{
    CProfileManager* store = CProfileManager::Instance();
    if (!store) return;
    store->SetScreenMode(m_SavedFullScreen ? CProfileManager::kFullscreenMode : 0);
    store->SetCustomCursors(m_SavedCustomCursors);
    store->SetSoundVolume(m_SavedSound);
    store->SetMusicVolume(m_SavedMusic);
}

void COptionsWindow::OnEvent(const char* name, vx::gui::CBaseWidget* sender)
{
    CProfileManager* store = CProfileManager::Instance();
    if (!store || !sender) return;
    if (vx::gui::EventIs(name, "value_changed")) {
        if (From(sender, m_MusicSlider)) {
            store->SetMusicVolume(ToVolume(m_MusicSlider->GetValue()));
        } else if (From(sender, m_SoundSlider)) {
            store->SetSoundVolume(ToVolume(m_SoundSlider->GetValue()));
            if (!m_TestSound.IsPlaying()) m_TestSound.Play();
        }
    } else if (vx::gui::EventIs(name, "check_changed")) {
        if (From(sender, m_FullScreen)) {
            store->SetScreenMode(m_FullScreen->IsChecked() ? CProfileManager::kFullscreenMode : 0);
        } else if (From(sender, m_CustomCursors)) {
            store->SetCustomCursors(m_CustomCursors->IsChecked());
            // The cursor follows the new choice; a lock (the in-game menu's) stays.
            const bool wasLocked = UnlockGameCursor();
            // Setting the cursor that is already current is deliberate: it is how the changed
            // setting reaches the screen. This has to happen between the unlock and the new lock,
            // and the new lock takes kCursorDefault, not the cursor held before.
            SetGameCursor(GetGameCursor());
            if (wasLocked) SetAndLockGameCursor(kCursorDefault);
        }
    } else if (vx::gui::EventIs(name, "pressed")) {
        if (From(sender, m_CancelButton)) {
            Restore();
            AddFlags(kRemoved);
        } else if (From(sender, m_OkButton)) {
            // The store already has every change, so only the saving is left.
            store->Save();
            AddFlags(kRemoved);
        }
    }
}

void COptionsWindow::Update()
{
    CWindow::Update();
    m_TestSound.Update();
}

} // namespace game
