#pragma once
// The difficulty choice a player makes before the first game: two check
// boxes used as radio buttons (one is always checked), "ok" stores and saves
// the choice and starts the game through the main menu, "cancel" leaves the
// difficulty unchosen.
#include "gui/Window.h"

#include <cstdint>

namespace vx::gui {
class CCheckboxWidget;
} // namespace vx::gui

namespace game {

class CMainMenuWindow;

class CChoosemodeWindow final : public vx::gui::CWindow {
public:
    static constexpr const char* kWindowId = "choosemode";
    static constexpr std::int32_t kNormal = 1;
    static constexpr std::int32_t kHard = 2;
    static constexpr std::int32_t kOkString = 1;
    static constexpr std::int32_t kCancelString = 2;
    static constexpr std::int32_t kTitleString = 326;
    static constexpr std::int32_t kNormalString = 327;
    static constexpr std::int32_t kHardString = 328;

    CChoosemodeWindow();

    // Centred; normal is checked again, the mode stays as it is.
    void OnShow() override;
    void OnEvent(const char* name, vx::gui::CBaseWidget* sender) override;

    std::int32_t GetMode() const { return m_Mode; }
    vx::gui::CCheckboxWidget* GetBox(std::int32_t mode) const { return mode == kHard ? m_Hard : m_Normal; }
    vx::gui::CBaseWidget* GetButton(bool ok) const { return ok ? m_OkButton : m_CancelButton; }

private:
    // The box of that mode was changed: one box stays checked.
    void Choose(std::int32_t mode);

    std::int32_t m_Mode = kNormal;
    vx::gui::CCheckboxWidget* m_Normal = nullptr;
    vx::gui::CCheckboxWidget* m_Hard = nullptr;
    vx::gui::CBaseWidget* m_OkButton = nullptr;
    vx::gui::CBaseWidget* m_CancelButton = nullptr;
};

} // namespace game
