#include "game/app/MainMenuWindow.h"

#include "frame/Application.h"
#include "game/app/DemoDialog.h"
#include "game/app/DemoWindow.h"
#include "game/play/GameWindow.h"
#include "game/play/StandIn.h"
#include "graphics/cursor/CursorManager.h"
#include "platform/WindowMessages.h"
#include "sound/AudioManager.h"

namespace game {

namespace {

void PrepareDemoCursors()
{
    using vx::graphics::CCursorEntry;
    vx::graphics::CCursorManager& cursors = vx::graphics::CCursorManager::Instance();
    const char* picture = CMainMenuWindow::kCursorPicture;
    cursors.ReplaceCursors({
        CCursorEntry(vx::graphics::kCursorPointer, picture, vx::platform::IDC_ARROW),
        CCursorEntry(vx::graphics::kCursorHand, picture, vx::platform::IDC_HAND),
        CCursorEntry(vx::graphics::kCursorText, picture, vx::platform::IDC_IBEAM),
        CCursorEntry(vx::graphics::kCursorHourglass, picture, vx::platform::IDC_WAIT),
    });
    // A software cursor: the renderer draws it over every frame, inside the
    // letter-boxed picture.
    cursors.SetMode(1);
}

} // namespace

CMainMenuWindow::CMainMenuWindow() : CBaseWindow("main_menu")
{
    static bool said = false;
    SayOnce(said, "CMainMenuWindow: stand-in, the demo window stands in for the main menu");
    PrepareDemoCursors();
    const vx::gui::WindowPtr demo(new CDemoWindow);
    // The music loops from the first frame on; the chime greets over it.
    vx::sound::CAudioManager& audio = vx::sound::CAudioManager::Instance();
    m_Music = audio.PlaySound(kMusic);
    audio.PlaySound(kWelcomeSound);
    const boost::intrusive_ptr<CDemoDialog> controls(new CDemoDialog(m_Music));
    controls->SetOnPlay([this] { Play(); });
    demo->ShowModal(controls);
    ShowModal(demo);
}

vx::gui::WindowPtr CMainMenuWindow::Make(bool fadeIn, bool showCredits)
{
    static bool said = false;
    if (fadeIn || showCredits)
        SayOnce(said, "CMainMenuWindow: stand-in, no fade from black and no credits on the way back");
    return vx::gui::WindowPtr(new CMainMenuWindow);
}

void CMainMenuWindow::Play()
{
    const boost::intrusive_ptr<CGameWindow> game(new CGameWindow);
    // A dialog about the saved game opens over what the player sees.
    if (!game->Init(GetInnermostWindow())) return;
    vx::sound::CAudioManager::Instance().StopSound(m_Music, 0.0f);
    if (vx::core::CApplication* app = vx::core::CApplication::Instance()) app->SetMainWindow(game);
}

} // namespace game
