#pragma once
// The first main window of the game. Stand-in until the main menu exists:
// it shows the demo's window (the demo scene with the controls window over
// it) as its modal window, starts the demo music with the welcome chime and
// gives every engine cursor the demo's arrow, drawn by the renderer.
#include "gui/Window.h"

namespace game {

class CMainMenuWindow final : public vx::gui::CBaseWindow {
public:
    static constexpr const char* kCursorPicture = "cursor_arrow";
    static constexpr const char* kWelcomeSound = "demo_chime";
    static constexpr const char* kMusic = "demo_music";

    CMainMenuWindow();
};

} // namespace game
