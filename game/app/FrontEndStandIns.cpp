/*
 * Gives the main menu dialogs that do very little: two windows flag themselves removed in their
 * update, another picks a difficulty and starts the game through the menu, and the options reuse
 * the demo's controls window. Function-local static flags are shared by all instances, so
 * reopening a dialog does not repeat its log line.
 */
#include "game/app/FrontEndStandIns.h"

#include "game/app/DemoDialog.h"
#include "game/app/MainMenuWindow.h"
#include "game/play/ProfileManager.h"
#include "game/play/StandIn.h"
#include "gui/ButtonWidget.h"

namespace game {

CProfilesWindow::CProfilesWindow() : CBaseWindow("user_profiles")
{
    static bool said = false;
    SayOnce(said, "CProfilesWindow: stand-in, the profiles dialog closes at once");
}

void CProfilesWindow::Update()
{
    CBaseWindow::Update();
    AddFlags(kRemoved);
}

CCreditsWindow::CCreditsWindow() : CBaseWindow("credits")
{
    static bool said = false;
    SayOnce(said, "CCreditsWindow: stand-in, the credits close at once");
}

void CCreditsWindow::Update()
{
    CBaseWindow::Update();
    AddFlags(kRemoved);
}

CChoosemodeWindow::CChoosemodeWindow(CMainMenuWindow& menu) : CBaseWindow("choosemode"), m_Menu(&menu)
{
    static bool said = false;
    SayOnce(said, "CChoosemodeWindow: stand-in, the normal difficulty is chosen");
}

void CChoosemodeWindow::Update()
{
    CBaseWindow::Update();
    // A further update before the window is taken away must not start a second game.
    if (m_Chosen) return;
    m_Chosen = true;
    // Closed before the start: a started game leaves the menu behind.
    AddFlags(kRemoved);
    // The difficulty is saved before the game starts; without a profile manager the game starts
    // all the same.
    if (CProfileManager* profiles = CProfileManager::Instance()) {
        profiles->SetDifficulty(kNormal);
        profiles->Save();
    }
    m_Menu->StartGame();
}

vx::gui::WindowPtr MakeOptionsWindow(std::int32_t music)
{
    static bool said = false;
    SayOnce(said, "COptionsWindow: stand-in, the demo's controls window stands in for the options");
    const boost::intrusive_ptr<CDemoDialog> controls(new CDemoDialog(music));
    CDemoDialog* dialog = controls.get();
    // The callback holds a plain pointer: an owning one, stored in the dialog itself, would keep
    // the dialog alive for good.
    controls->SetOnPlay([dialog] { dialog->AddFlags(vx::gui::CBaseWidget::kRemoved); });
    // Here the button closes the options.
    if (auto* close = dynamic_cast<vx::gui::CButtonWidget*>(controls->FindChild("play", true).get()))
        close->SetText(u"Close");
    return controls;
}

bool CMoreGamesLink::Load(CMainMenuWindow&)
{
    static bool said = false;
    SayOnce(said, "CMoreGamesLink: stand-in, no more games are offered");
    return false;
}

} // namespace game
