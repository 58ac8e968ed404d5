#pragma once
// The window between games: loaded from "main_menu_window", it shows the
// current player's name, plays the menu music, opens the menu's dialogs
// (each in a window fader), starts or resumes the game and hosts a hidden
// three-letter sequence that switches the developer keys on for the rest of
// the run. The first menu of a run is covered by the logo splash; the menu
// fades in from black when the splash ends.
//
// A declaration that lacks some of the named widgets still makes a menu: the
// missing ones are left out (one log line each).
#include "core/misc/ICallBack.h"
#include "game/app/MoreGames.h"
#include "game/play/window/ScreenFade.h"
#include "gui/Window.h"

#include <cstdint>
#include <iterator>
#include <string>

namespace game {

class CBranch;

class CMainMenuWindow final : public vx::gui::CBaseWindow, public ICallBack {
public:
    static constexpr const char* kWindowId = "main_menu_window";
    static constexpr const char* kMusic = "gameplay_music_horror";
    static constexpr const char* kDebugKeysSound = "aura_1";
    // The hidden sequence, typed in either case: "vxd".
    static constexpr char kDebugSequence[] = "VXD";
    static constexpr float kMusicFadeOutMs = 500.0f;

    // The strings of the labels and of the quit question.
    static constexpr std::int32_t kChangePlayerString = 5;
    static constexpr std::int32_t kPlayString = 16;
    static constexpr std::int32_t kOptionsString = 17;
    static constexpr std::int32_t kQuitString = 18;
    static constexpr std::int32_t kQuitQuestionString = 19;
    static constexpr std::int32_t kAuthorsString = 25;
    static constexpr std::int32_t kQuitTitleString = 325;
    static constexpr std::int32_t kMoreGamesString = 1066;

    // One widget the menu tilts every frame, by its angle in radians.
    struct Tilt {
        const char* id;
        float angle;
    };
    static constexpr Tilt kTilts[] = {
        {"welcome_label", 0.24f},   {"change_player_button", 0.265f}, {"authors_label", -0.22f},
        {"options_label", -0.1f},   {"quit_label", -0.45f},           {"play_label", -0.03f},
        {"moregames_label", 0.02f},
    };

    CMainMenuWindow();
    ~CMainMenuWindow() override;

    // The menu the game window returns to: faded in from black when asked,
    // with the credits opening on its first update when asked.
    static vx::gui::WindowPtr Make(bool fadeIn, bool showCredits);

    // Fades the menu in from black.
    void StartFadeIn();
    // The next update opens the credits.
    void RequestCredits() { m_CreditsRequested = true; }
    // Starts or resumes the game; the menu stays as it is when no game starts.
    void StartGame();
    // "welcome_label" shows the current player's name.
    void UpdateWelcomeLabel();

    void OnEvent(const char* name, vx::gui::CBaseWidget* sender) override;
    bool OnKeyDown(int key, int modifiers, std::uint32_t keyData, bool phase) override;
    // While the splash covers the menu the pointer is the splash's alone: the
    // buttons under it would show their hover (and the hand cursor) to a
    // pointer whose press the splash takes.
    bool OnMouseMove(const vx::misc::IntVector& point, int modifiers, bool phase) override;
    bool OnMouseDown(const vx::misc::IntVector& point, int button, int modifiers, bool phase) override;
    bool OnMouseUp(const vx::misc::IntVector& point, int button, int modifiers, bool phase) override;
    bool OnMouseDoubleClick(const vx::misc::IntVector& point, int modifiers, bool phase) override;
    void Draw(vx::graphics::CRenderer& renderer) override;
    void Update() override;
    void OnShow() override;
    // The end of the screen fade: nothing to do.
    void OnCallBack(std::uintptr_t) override {}

    // ---- What tests look at ----
    bool IsInputEnabled() const { return m_InputEnabled; }
    std::int32_t GetMusic() const { return m_Music; }
    CBranch* GetSplash() const { return m_Splash.get(); }
    const CScreenFade& GetScreenFade() const { return m_ScreenFade; }
    const std::u16string& GetTypedKeys() const { return m_TypedKeys; }
    bool HasMoreGames() const { return m_HasMoreGames; }
    // Whether the next menu made shows the splash (true once per run).
    static bool IsFirstMenu();
    static void SetFirstMenu(bool first);

private:
    // The widget of that id in the loaded window, or null (logged once per menu).
    vx::gui::WidgetPtr Find(const char* id);
    void ShowInFader(const vx::gui::WindowPtr& dialog);
    // The splash is up and nothing is shown over the menu.
    bool SplashCovers() const;

    CScreenFade m_ScreenFade;
    std::u16string m_TypedKeys;
    bool m_InputEnabled = false;
    bool m_CursorInitialised = false;
    bool m_CreditsRequested = false;
    bool m_HasMoreGames = false;
    CMoreGamesLink m_MoreGames;
    vx::gui::WidgetPtr m_MoreGamesLabel, m_MoreGamesButton, m_WelcomeLabel, m_AuthorsLabel, m_PlayLabel, m_OptionsLabel,
        m_QuitLabel, m_ChangePlayerButton;
    // The widgets of kTilts, in its order (null when missing).
    vx::gui::WidgetPtr m_Tilted[std::size(kTilts)];
    boost::intrusive_ptr<CBranch> m_Splash;
    std::int32_t m_Music = 0;
};

} // namespace game
