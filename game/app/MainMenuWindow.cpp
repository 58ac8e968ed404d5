/*
 * Runs the main menu: it builds the window from its GUI declaration, starts the music and, while
 * the first-menu flag is set, puts a splash in front. Button events open dialogs inside a fader or
 * start the game, whose window then replaces this one as the application's main window. The update
 * drops the finished splash, advances the screen fade, opens requested credits and sets up the
 * cursor once. Starting a game clears the input flag, after which events and typed debug keys are
 * ignored.
 */
#include "game/app/MainMenuWindow.h"

#include "core/log/Log.h"
#include "core/math/Matrix.h"
#include "core/text/StringTable.h"
#include "frame/Application.h"
#include "game/app/Branch.h"
#include "game/app/ChoosemodeWindow.h"
#include "game/app/CreditsWindow.h"
#include "game/app/OptionsWindow.h"
#include "game/app/ProfilesWindow.h"
#include "game/play/FrameTime.h"
#include "game/play/GuiDeclaration.h"
#include "game/play/cursors/GameCursors.h"
#include "game/play/dialogs/GenericDialog.h"
#include "game/play/dialogs/WindowFader.h"
#include "game/play/music/MusicPlayer.h"
#include "game/play/profiles/ProfileManager.h"
#include "game/play/window/DebugKeys.h"
#include "game/play/window/GameWindow.h"
#include "gui/ButtonWidget.h"
#include "gui/LabelWidget.h"
#include "sound/AudioManager.h"

#include <cctype>
#include <iterator>

namespace game {

namespace {

constexpr const char* kChannel = "game";
// Bit 1 of a profile's flags: cleared by every Play.
constexpr std::uint16_t kPlayClearsFlag = 1;

// The application also reads this before any menu exists, to decide whether the logo pictures are
// worth decoding ahead. The constructor clears it, so later menus come up without the splash.
bool g_FirstMenu = true;

// A string the table lacks becomes an empty text, because a std::u16string must not be built from
// null.
std::u16string Text(std::int32_t id)
{
    const char16_t* text = vx::core::CStringTable::Instance().GetString(id);
    return text ? std::u16string(text) : std::u16string();
}

// A null widget or one of another kind fails the cast and is left alone, so callers pass on what
// Find returned unchecked.
void SetLabelText(const vx::gui::WidgetPtr& widget, std::int32_t id)
{
    if (auto* label = dynamic_cast<vx::gui::CLabelWidget*>(widget.get())) label->SetText(Text(id));
}

// Runs when the player accepts the quit question. Closing the system window requests the quit
// directly and does not pass through here.
void QuitAccepted(CGenericDialog&, void*)
{
    if (vx::core::CApplication* app = vx::core::CApplication::Instance()) app->RequestQuit();
}

} // namespace

bool CMainMenuWindow::IsFirstMenu() { return g_FirstMenu; }
void CMainMenuWindow::SetFirstMenu(bool first) { g_FirstMenu = first; }

// A widget the declaration lacks leaves its member null, and the menu works with the rest, so code
// using these members has to check them.
CMainMenuWindow::CMainMenuWindow() : CBaseWindow("main_menu"), m_ScreenFade(this)
{
    if (!LoadWindowDeclaration(*this, kWindowId))
        vx::core::CLog::Instance().Write(kChannel, vx::core::CLog::Warning,
                                         "main menu: no window \"%s\" in the GUI declarations: it is built empty",
                                         kWindowId);
    m_WelcomeLabel = Find("welcome_label");
    if (auto* label = dynamic_cast<vx::gui::CLabelWidget*>(m_WelcomeLabel.get())) label->SetAlignment(0, 0);
    m_ChangePlayerButton = Find("change_player_button");
    if (auto* button = dynamic_cast<vx::gui::CButtonWidget*>(m_ChangePlayerButton.get()))
        button->SetText(Text(kChangePlayerString));
    m_PlayLabel = Find("play_label");
    SetLabelText(m_PlayLabel, kPlayString);
    m_AuthorsLabel = Find("authors_label");
    SetLabelText(m_AuthorsLabel, kAuthorsString);
    m_OptionsLabel = Find("options_label");
    SetLabelText(m_OptionsLabel, kOptionsString);
    m_QuitLabel = Find("quit_label");
    SetLabelText(m_QuitLabel, kQuitString);
    m_InputEnabled = true;
    // The handle is kept so that StartGame can fade out this very sound.
    m_Music = vx::sound::CAudioManager::Instance().PlaySound(kMusic);
    m_MoreGamesLabel = Find("moregames_label");
    SetLabelText(m_MoreGamesLabel, kMoreGamesString);
    m_HasMoreGames = m_MoreGames.Load(*this);
    // The offer builds its own button; one the window declares is only hidden without it.
    m_MoreGamesButton = FindChild("more_games_button", true);
    if (!m_HasMoreGames) {
        constexpr std::uint32_t kOff = vx::gui::CBaseWidget::kHidden | vx::gui::CBaseWidget::kDisabled;
        if (m_MoreGamesLabel) m_MoreGamesLabel->AddFlags(kOff);
        if (m_MoreGamesButton) m_MoreGamesButton->AddFlags(kOff);
    }
    Layout();
    // Entry i here belongs to kTilts[i], whose angle Update applies; the two arrays must keep the
    // same order and length. A missing widget stays null and is skipped.
    for (std::size_t i = 0; i < std::size(kTilts); ++i) m_Tilted[i] = FindChild(kTilts[i].id, true);
    if (g_FirstMenu) {
        m_Splash = new CBranch;
        m_Splash->SetLayer(-1);
        AddChild(m_Splash);
        g_FirstMenu = false;
    }
}

CMainMenuWindow::~CMainMenuWindow() = default;

vx::gui::WidgetPtr CMainMenuWindow::Find(const char* id)
{
    vx::gui::WidgetPtr widget = FindChild(id, true);
    if (!widget)
        vx::core::CLog::Instance().Write(kChannel, vx::core::CLog::Warning, "main menu: \"%s\" has no widget \"%s\"",
                                         kWindowId, id);
    return widget;
}

// The menu is owned by a counted pointer before anything else is called on it. The credits are
// only requested here; Update opens them.
vx::gui::WindowPtr CMainMenuWindow::Make(bool fadeIn, bool showCredits)
{
    const boost::intrusive_ptr<CMainMenuWindow> menu(new CMainMenuWindow);
    if (fadeIn) menu->StartFadeIn();
    if (showCredits) menu->RequestCredits();
    return menu;
}

void CMainMenuWindow::StartFadeIn() { m_ScreenFade.Start(-1); }

// Called when the menu is shown and when the current profile changes. Without a current profile
// the label is emptied. The size is fitted after the text is set, since it depends on it.
void CMainMenuWindow::UpdateWelcomeLabel()
{
    auto* label = dynamic_cast<vx::gui::CLabelWidget*>(m_WelcomeLabel.get());
    if (!label) return;
    const CProfileManager* profiles = CProfileManager::Instance();
    const CProfile* profile = profiles ? profiles->GetCurrentProfile() : nullptr;
    label->SetText(profile ? profile->GetName() : std::u16string());
    label->SizeToContent(true);
}

void CMainMenuWindow::OnShow() { UpdateWelcomeLabel(); }

// The modal window is the fader, not the dialog itself, so GetModalWindow and CloseModal act on
// the fader with the dialog inside.
void CMainMenuWindow::ShowInFader(const vx::gui::WindowPtr& dialog)
{
    ShowModal(vx::gui::WindowPtr(new CWindowFader(dialog)));
}

void CMainMenuWindow::OnEvent(const char* name, vx::gui::CBaseWidget* sender)
{
    if (!m_InputEnabled) return;
    // An event without a sender matches no button.
    const auto from = [sender](const char* id) { return sender && sender->GetId() == id; };
    if (vx::gui::EventIs(name, "pressed")) {
        if (from("change_player_button")) {
            ShowInFader(vx::gui::WindowPtr(new CProfilesWindow));
        } else if (from("play_button")) {
            CProfileManager* profiles = CProfileManager::Instance();
            // The flag is cleared and the profiles are saved before the difficulty is looked at,
            // so this is kept even if the player leaves the difficulty dialog.
            if (CProfile* profile = profiles ? profiles->GetCurrentProfile() : nullptr)
                profile->ClearFlags(kPlayClearsFlag);
            if (profiles) profiles->Save();
            // Difficulty 0 means none has been chosen yet and opens the choice; any other value,
            // such as 1, starts at once, as does having no profile manager.
            if (!profiles || profiles->GetDifficulty() != 0)
                StartGame();
            else
                ShowInFader(vx::gui::WindowPtr(new CChoosemodeWindow));
        } else if (from("options_button")) {
            ShowInFader(vx::gui::WindowPtr(new COptionsWindow));
        } else if (from("more_games_button")) {
            m_MoreGames.ShowDialog();
        } else if (from("quit_button")) {
            const CGenericDialog::Ptr dialog = CGenericDialog::CreateWithTitle(CGenericDialog::kYesNo);
            dialog->SetMessage(kQuitQuestionString).SetTitle(kQuitTitleString).SetOnAccept(&QuitAccepted);
            ShowInFader(dialog);
        } else if (from("authors_button")) {
            ShowInFader(vx::gui::WindowPtr(new CCreditsWindow));
        }
        return;
    }
    if (vx::gui::EventIs(name, "current_profile_changed")) {
        UpdateWelcomeLabel();
    } else if (vx::gui::EventIs(name, "more_games_dialog_open_link")) {
        // The link opens only while a dialog is up, and the dialog is closed first.
        if (GetModalWindow()) {
            CloseModal();
            m_MoreGames.OpenLink();
        }
    } else if (vx::gui::EventIs(name, "more_games_dialog_destroyed")) {
        if (GetModalWindow()) CloseModal();
    }
}

// Collects typed keys and compares them with the debug sequence from its start. A wrong key
// empties the buffer, itself included, so the sequence has to be typed again from its first key.
// Whatever the outcome, the key still goes on to the base window.
bool CMainMenuWindow::OnKeyDown(int key, int modifiers, std::uint32_t keyData, bool phase)
{
    if (m_InputEnabled) {
        // Letter keys arrive as their upper-case virtual-key codes whatever
        // the shift state; the lower-case range holds the function and keypad
        // keys, which must not count as letters.
        m_TypedKeys.push_back(static_cast<char16_t>(key));
        for (std::size_t i = 0; i < m_TypedKeys.size(); ++i) {
            const char16_t c = m_TypedKeys[i];
            // The sizeof counts the closing zero, hence the minus one: a sequence "ABC" has size 4
            // and is complete at 3 keys. The length test comes first so that the index stays
            // inside the sequence.
            if (i >= sizeof kDebugSequence - 1 || c != static_cast<char16_t>(kDebugSequence[i])) {
                m_TypedKeys.clear();
                break;
            }
        }
        if (m_TypedKeys.size() == sizeof kDebugSequence - 1) {
            DebugKeysEnabled = true;
            vx::sound::CAudioManager::Instance().PlaySound(kDebugKeysSound);
            m_TypedKeys.clear();
        }
    }
    return CBaseWindow::OnKeyDown(key, modifiers, keyData, phase);
}

// An open modal window takes precedence over the splash, so its dialog still gets the mouse.
bool CMainMenuWindow::SplashCovers() const { return m_Splash && !m_Splash->TakesNoInput() && !GetModalWindow(); }

// While the splash covers the menu, the event is swallowed for both values of phase, so the
// buttons beneath do not react. It is forwarded only when phase is false, which spares the splash
// a second delivery, with the point converted to its own coordinates. The other three mouse
// handlers follow the same pattern.
bool CMainMenuWindow::OnMouseMove(const vx::misc::IntVector& point, int modifiers, bool phase)
{
    if (!SplashCovers()) return CBaseWindow::OnMouseMove(point, modifiers, phase);
    if (!phase) m_Splash->OnMouseMove(m_Splash->ParentToLocal(point), modifiers, false);
    return true;
}

bool CMainMenuWindow::OnMouseDown(const vx::misc::IntVector& point, int button, int modifiers, bool phase)
{
    if (!SplashCovers()) return CBaseWindow::OnMouseDown(point, button, modifiers, phase);
    if (!phase) m_Splash->OnMouseDown(m_Splash->ParentToLocal(point), button, modifiers, false);
    return true;
}

bool CMainMenuWindow::OnMouseUp(const vx::misc::IntVector& point, int button, int modifiers, bool phase)
{
    if (!SplashCovers()) return CBaseWindow::OnMouseUp(point, button, modifiers, phase);
    if (!phase) m_Splash->OnMouseUp(m_Splash->ParentToLocal(point), button, modifiers, false);
    return true;
}

bool CMainMenuWindow::OnMouseDoubleClick(const vx::misc::IntVector& point, int modifiers, bool phase)
{
    if (!SplashCovers()) return CBaseWindow::OnMouseDoubleClick(point, modifiers, phase);
    if (!phase) m_Splash->OnMouseDoubleClick(m_Splash->ParentToLocal(point), modifiers, false);
    return true;
}

void CMainMenuWindow::Update()
{
    // The finished splash goes before the base update, so it is not updated again. Clearing the
    // pointer also gives the mouse back to the menu, and the fade-in starts in this same frame.
    if (m_Splash && m_Splash->IsFinished()) {
        RemoveChild(m_Splash.get());
        m_Splash = nullptr;
        StartFadeIn();
    }
    CBaseWindow::Update();
    for (std::size_t i = 0; i < std::size(kTilts); ++i)
        if (m_Tilted[i]) m_Tilted[i]->SetTransform(vx::misc::FloatMatrix::MakeRotation(kTilts[i].angle));
    // The fade counts in seconds: a frame of 16 ms advances it by 0.016.
    m_ScreenFade.Update(static_cast<float>(GetFrameDeltaMs()) / 1000.0f);
    if (m_CreditsRequested) {
        // Cleared before the dialog opens, so one request shows the credits once.
        m_CreditsRequested = false;
        ShowInFader(vx::gui::WindowPtr(new CCreditsWindow));
    }
    if (!m_CursorInitialised) {
        UnlockGameCursor();
        ShowSystemCursor();
        // Not "unless busy": a way back begun while scripts ran left the
        // busy cursor, which nothing in the menu would clear.
        SetGameCursor(kCursorDefault);
        m_CursorInitialised = true;
    }
    UpdateGameCursor();
}

// The fade is drawn last so that it lies over what the base window has drawn.
void CMainMenuWindow::Draw(vx::graphics::CRenderer& renderer)
{
    CBaseWindow::Draw(renderer);
    m_ScreenFade.Draw(renderer);
}

// Builds the game window and hands the application over to it. Nothing of the menu changes until
// Init succeeds: after a failure the new window is released, while the menu keeps its music and
// its input.
void CMainMenuWindow::StartGame()
{
    const boost::intrusive_ptr<CGameWindow> game(new CGameWindow);
    // A dialog about the saved game opens over the menu, which stays: over
    // the difficulty choice it would close with that closing dialog.
    if (!game->Init(this)) return;
    // From here on a late button event cannot start a second game over this one.
    m_InputEnabled = false;
    vx::sound::CAudioManager::Instance().StopSound(m_Music, kMusicFadeOutMs);
    if (CMusicPlayer* music = CMusicPlayer::Instance()) music->RestartMusic();
    // Kept last because replacing the main window may release this menu; no member is touched
    // afterwards.
    if (vx::core::CApplication* app = vx::core::CApplication::Instance()) app->SetMainWindow(game);
}

} // namespace game
