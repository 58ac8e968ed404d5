#include "game/app/DemoStart.h"

#include "frame/Application.h"
#include "game/app/DemoDialog.h"
#include "game/app/DemoWindow.h"
#include "game/app/MainMenuWindow.h"
#include "game/play/window/GameWindow.h"
#include "graphics/cursor/CursorManager.h"
#include "platform/WindowMessages.h"
#include "sound/AudioManager.h"

namespace game {

namespace {

bool g_DemoControls = false;

void PrepareDemoCursors()
{
    using vx::graphics::CCursorEntry;
    vx::graphics::CCursorManager& cursors = vx::graphics::CCursorManager::Instance();
    const char* picture = CDemoStartWindow::kCursorPicture;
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

void SetDemoControlsAtStart(bool demoControls) { g_DemoControls = demoControls; }
bool IsDemoControlsAtStart() { return g_DemoControls; }

vx::gui::WindowPtr MakeFirstMainWindow()
{
    if (!g_DemoControls) return vx::gui::WindowPtr(new CMainMenuWindow);
    // The run's first screen was not the menu: a menu after a game has no splash.
    CMainMenuWindow::SetFirstMenu(false);
    return vx::gui::WindowPtr(new CDemoStartWindow);
}

CDemoStartWindow::CDemoStartWindow() : CBaseWindow("demo_start")
{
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

void CDemoStartWindow::Play()
{
    const boost::intrusive_ptr<CGameWindow> game(new CGameWindow);
    // A dialog about the saved game opens over what the player sees.
    if (!game->Init(GetInnermostWindow())) return;
    vx::sound::CAudioManager::Instance().StopSound(m_Music, 0.0f);
    if (vx::core::CApplication* app = vx::core::CApplication::Instance()) app->SetMainWindow(game);
}

} // namespace game
