#pragma once
// The main menu's dialogs until they are built: each is reached through its
// own class and says once in the log that it is a stand-in.
//  - CProfilesWindow and CCreditsWindow close on their first update;
//  - COptionsWindow is the demo's controls window (music volume, music on,
//    and the engine's other controls); its "play" button, shown as
//    "Close", closes it;
//  - CChoosemodeWindow stores the normal difficulty in the current profile
//    and starts the game through the menu on its first update;
//  - CMoreGamesLink loads nothing, so the menu hides its label and button.
#include "gui/Window.h"

#include <cstdint>

namespace game {

class CMainMenuWindow;

class CProfilesWindow final : public vx::gui::CBaseWindow {
public:
    CProfilesWindow();
    void Update() override;
};

class CCreditsWindow final : public vx::gui::CBaseWindow {
public:
    CCreditsWindow();
    void Update() override;
};

class CChoosemodeWindow final : public vx::gui::CBaseWindow {
public:
    static constexpr int kNormal = 1;

    explicit CChoosemodeWindow(CMainMenuWindow& menu);
    void Update() override;

private:
    CMainMenuWindow* m_Menu;
    bool m_Chosen = false;
};

// The options dialog: the demo's controls window, closed by its "play" button.
vx::gui::WindowPtr MakeOptionsWindow(std::int32_t music);

class CMoreGamesLink {
public:
    // False: there is no list of games to offer.
    bool Load(CMainMenuWindow& owner);
    void ShowDialog() {}
    void OpenLink() {}
};

} // namespace game
