#include "game/app/MainMenuWindow.h"

#include "game/app/DemoDialog.h"
#include "game/app/DemoWindow.h"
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
    const std::int32_t music = audio.PlaySound(kMusic);
    audio.PlaySound(kWelcomeSound);
    demo->ShowModal(vx::gui::WindowPtr(new CDemoDialog(music)));
    ShowModal(demo);
}

} // namespace game
