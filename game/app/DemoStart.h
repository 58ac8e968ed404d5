#pragma once
// The engine's controls as the first window of a run, for the end-to-end
// tests of the engine ("vxgame --demo-controls"): the demo scene with the
// controls window over it, the demo music with the welcome chime, and the
// demo's arrow for every engine cursor, drawn by the renderer. The controls
// window's "Play" starts or resumes the game; the way back from a game leads
// to the main menu. Without the option the run starts with the main menu.
#include "gui/Window.h"

#include <cstdint>

namespace game {

// Chosen before the application's Init.
void SetDemoControlsAtStart(bool demoControls);
bool IsDemoControlsAtStart();
// The main menu, or the demo's controls when they were chosen.
vx::gui::WindowPtr MakeFirstMainWindow();

class CDemoStartWindow final : public vx::gui::CBaseWindow {
public:
    static constexpr const char* kCursorPicture = "cursor_arrow";
    static constexpr const char* kWelcomeSound = "demo_chime";
    static constexpr const char* kMusic = "demo_music";

    CDemoStartWindow();

    // Starts or resumes the game; the window stays when no game starts.
    void Play();

private:
    std::int32_t m_Music = 0;
};

} // namespace game
