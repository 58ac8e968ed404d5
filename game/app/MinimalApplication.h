#pragma once
// The game's application until the game's own arrives: the engine's frame with
// its window (1920x1080 fitted to the work area, or full screen when the
// player's settings say so), the paced loop, the start-up loading of the
// texture table, the font declarations, the texture information, the fonts and
// the sound, clip and particle tables, the engine's software cursor, the demo
// window with its welcome chime, and a quit on close or on a termination
// request.
#include "frame/Application.h"

namespace game {

class CMinimalApplication : public vx::core::CApplication {
public:
    // The file of the player's settings in the user folder, and its screen
    // mode: 1 is full screen at the desktop size, anything else a window.
    static constexpr const char16_t* kSettingsFile = u"saves/settings.xml";
    static constexpr int kFullscreenMode = 1;

    CMinimalApplication() = default;
    // The platform layer outlives the frame's use of it.
    ~CMinimalApplication() override { Shutdown(); }

    bool Init() override;
    void OnWindowEvent() override;

    // The screen mode stored in the player's settings; windowed without them.
    int ReadStoredScreenMode() const;

private:
    // Texture table, font declarations, texture information, fonts, sound
    // types, clips, particle effects (with their statistics while "debug" is
    // above 1); each loader reports what is missing and start-up goes on.
    void LoadResources();
    // Every engine cursor as the demo's arrow, drawn by the renderer.
    void PrepareCursors();
};

} // namespace game
