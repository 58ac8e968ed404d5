#pragma once
// The in-game menu that the HUD's menu button opens over the game window,
// inside a CWindowFader: continue, options, back to the main menu, exit.
// While it is open the system cursor is shown and the game cursor stays the
// arrow; its destructor gives both back.
//
//     game window.ShowModal(new CWindowFader(new CMenuWindow))
#include "gui/Window.h"

#include <cstdint>
#include <functional>

namespace game {

// The options dialog the menu opens; the application installs it. Without a
// maker the options button opens nothing and logs why.
using OptionsDialogMaker = std::function<vx::gui::WindowPtr()>;
void SetOptionsDialogMaker(OptionsDialogMaker maker);

class CMenuWindow : public vx::gui::CBaseWindow {
public:
    static constexpr const char* kWindowId = "menu";
    static constexpr const char* kContinueButton = "continue";
    static constexpr const char* kOptionsButton = "options";
    static constexpr const char* kMenuButton = "menu";
    static constexpr const char* kExitButton = "exit";
    static constexpr std::int32_t kExitMessage = 19;
    static constexpr std::int32_t kExitTitle = 325;

    // Loaded from the declaration "menu" and centred on the design screen.
    // A declaration without its four buttons is logged, and the menu marks
    // itself removed when it is shown, so its fader closes it at once.
    CMenuWindow();
    ~CMenuWindow() override;
    CMenuWindow(const CMenuWindow&) = delete;
    CMenuWindow& operator=(const CMenuWindow&) = delete;

    void OnShow() override;
    void OnEvent(const char* name, vx::gui::CBaseWidget* sender) override;

    // False when the declaration lacked a button (the menu closes at once).
    bool IsUsable() const { return m_Usable; }

private:
    bool m_SystemCursorWasHidden = false;
    bool m_Usable = false;
};

} // namespace game
