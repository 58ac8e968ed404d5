#pragma once
// The first main window of the game. Stand-in until the main menu exists:
// it shows the demo's window (the demo scene with the controls window over
// it) as its modal window, starts the demo music with the welcome chime and
// gives every engine cursor the demo's arrow, drawn by the renderer. The
// controls window's "Play" starts the game: a game window that starts or
// resumes the game becomes the main window.
#include "gui/Window.h"

#include <cstdint>

namespace game {

class CMainMenuWindow final : public vx::gui::CBaseWindow {
public:
    static constexpr const char* kCursorPicture = "cursor_arrow";
    static constexpr const char* kWelcomeSound = "demo_chime";
    static constexpr const char* kMusic = "demo_music";

    CMainMenuWindow();

    // The menu the game window returns to. The stand-in has neither a fade
    // from black nor credits: it says so.
    static vx::gui::WindowPtr Make(bool fadeIn, bool showCredits);

    // Starts or resumes the game; the menu stays when no game starts.
    void Play();

private:
    std::int32_t m_Music = 0;
};

} // namespace game
