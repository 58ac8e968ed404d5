#pragma once
// The options dialog of the main menu and the in-game menu: the current
// profile's music and sound volumes and custom cursors and the game-wide
// screen mode. Every change takes effect at once; "cancel" puts back what the
// dialog found when it was shown, "ok" saves. Slider values 0 to 1 stand for
// volumes 0 to 100. Dragging the sound slider sounds the test sound, never
// two copies at once.
#include "gui/Window.h"
#include "sound/SoundPlayer.h"

#include <cstdint>

namespace vx::gui {
class CCheckboxWidget;
class CSliderWidget;
} // namespace vx::gui

namespace game {

class COptionsWindow final : public vx::gui::CWindow {
public:
    static constexpr const char* kWindowId = "options_window";
    static constexpr const char* kTestSound = "02_garden_mini_pick_flower";
    static constexpr std::int32_t kOkString = 1;
    static constexpr std::int32_t kCancelString = 2;

    COptionsWindow();

    // Keeps the values as they are now and shows them.
    void ReadSettings();

    void OnShow() override;
    void OnEvent(const char* name, vx::gui::CBaseWidget* sender) override;
    void Update() override;

    const vx::sound::TSoundPlayer& GetTestSound() const { return m_TestSound; }
    vx::gui::CSliderWidget* GetSlider(bool music) const { return music ? m_MusicSlider : m_SoundSlider; }
    vx::gui::CCheckboxWidget* GetFullScreenBox() const { return m_FullScreen; }
    vx::gui::CCheckboxWidget* GetCustomCursorBox() const { return m_CustomCursors; }
    vx::gui::CBaseWidget* GetButton(bool ok) const { return ok ? m_OkButton : m_CancelButton; }

    // A slider's value as a volume: times 100, truncated.
    static int ToVolume(float sliderValue);

private:
    void Restore();

    vx::sound::TSoundPlayer m_TestSound{kTestSound};
    vx::gui::CSliderWidget* m_MusicSlider = nullptr;
    vx::gui::CSliderWidget* m_SoundSlider = nullptr;
    vx::gui::CCheckboxWidget* m_FullScreen = nullptr;
    vx::gui::CCheckboxWidget* m_CustomCursors = nullptr;
    vx::gui::CBaseWidget* m_OkButton = nullptr;
    vx::gui::CBaseWidget* m_CancelButton = nullptr;
    bool m_SavedFullScreen = false;
    std::uint16_t m_SavedSound = 0;
    std::uint16_t m_SavedMusic = 0;
    bool m_SavedCustomCursors = false;
};

} // namespace game
