#pragma once
// The game's application: the engine's frame with the game's start-up, its
// per-frame work (a second audio update, the music player, the game cursor
// kept in force around the widget tree), its two window-message filters and
// the saving at quit. The entry point builds it on its stack.
//
// Init loads, in this order: the GUI files, the profile store (whose stored
// screen mode makes the window), the texture table, the font declarations,
// the sound table, the texture information, the sound types, the fonts, the
// particle and clip tables; then it makes sure a profile exists and is
// current, registers the game's commands and minigames, loads the quest data
// and the scripts, prepares the game cursors and makes the main menu the
// first main window. Only the engine's own Init can fail it; every later
// loader reports its own problems and start-up goes on.
#include "frame/Application.h"

#include <cstdint>

namespace game {

class CGameApplication : public vx::core::CApplication {
public:
    // The steps of Init, in order; each is reported to OnInitStep when done.
    enum class InitStep : std::uint8_t {
        PlatformLayer,
        Renderer,
        FramePacing,
        EngineInit,
        ThreadPool,
        GuiFiles,
        Profiles,
        TextureTable,
        FontDeclarations,
        SoundDeclarations,
        TextureInformation,
        SoundTypes,
        Fonts,
        ParticlesAndClips,
        DefaultProfile,
        SelectProfile,
        Registrations,
        QuestAndScripts,
        GameCursors,
        MainMenu,
        Count
    };
    static const char* StepName(InitStep step);

    // The string of the first profile's name.
    static constexpr std::int32_t kDefaultProfileName = 11;
    static constexpr int kFrameRate = 60;
    static constexpr int kDesignWidth = 1920;
    static constexpr int kDesignHeight = 1080;

    CGameApplication() = default;
    // The platform layer outlives the frame's use of it.
    ~CGameApplication() override;

    bool Init() override;
    void Shutdown() override;
    // Saves the running game when its level is idle, then the profiles, then
    // opens the address of "website.url".
    void OnQuit() override;
    // WM_SETCURSOR is eaten (the game keeps its cursor); WM_CLOSE asks to quit.
    void OnWindowEvent() override;
    void Draw(vx::graphics::CRenderer& renderer) override;
    void Update() override;

protected:
    // Told after each step of Init (tests and the start-up benchmark).
    virtual void OnInitStep(InitStep) {}

private:
    void DecodeFirstScreenAhead();
    void LoadGameData();
    void PrepareProfiles();
};

} // namespace game
