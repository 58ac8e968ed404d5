/*
 * Builds the in-game menu from its GUI declaration, decides once whether it is usable, and turns
 * button presses into actions by the sender's id. The constructor takes over both cursors and the
 * destructor hands them back, so the change lasts exactly as long as the object. Continue and the
 * way to the main menu close this window by marking it removed; options and exit open a modal
 * dialog instead and leave it in place.
 */
#include "game/play/window/MenuWindow.h"

#include "core/log/Log.h"
#include "frame/Application.h"
#include "game/play/GuiDeclaration.h"
#include "game/play/cursors/GameCursors.h"
#include "game/play/dialogs/GenericDialog.h"
#include "game/play/dialogs/WindowFader.h"
#include "game/play/window/GameWindow.h"

#include <cstring>

namespace game {

namespace {

constexpr float kDesignWidth = 1920.0f;
constexpr float kDesignHeight = 1080.0f;

OptionsDialogMaker g_OptionsDialogMaker;

// The options dialog lives above this layer: the application installs its maker.
vx::gui::WindowPtr MakeOptionsDialog()
{
    // Calling an empty std::function would throw, so a missing maker becomes null, which is logged
    // here and skipped by the caller.
    vx::gui::WindowPtr made = g_OptionsDialogMaker ? g_OptionsDialogMaker() : nullptr;
    if (!made) vx::core::CLog::Instance().Write("game", vx::core::CLog::Warning, "menu: no options dialog to open");
    return made;
}

void QuitApplication(CGenericDialog&, void*)
{
    if (vx::core::CApplication* app = vx::core::CApplication::Instance()) app->RequestQuit();
}

} // namespace

void SetOptionsDialogMaker(OptionsDialogMaker maker) { g_OptionsDialogMaker = std::move(maker); }

CMenuWindow::CMenuWindow() : CBaseWindow("")
{
    if (!LoadWindowDeclaration(*this, kWindowId)) {
        vx::core::CLog::Instance().Write("game", vx::core::CLog::Warning,
                                         "in-game menu: no window \"%s\" in the GUI declarations: it closes at once",
                                         kWindowId);
    } else {
        m_Usable = true;
        // The loop goes on after a miss, so each absent button is logged, and a single one makes
        // the menu unusable.
        for (const char* id : {kContinueButton, kOptionsButton, kMenuButton, kExitButton}) {
            if (FindChild(vx::misc::CInternedString(id), true)) continue;
            vx::core::CLog::Instance().Write("game", vx::core::CLog::Warning,
                                             "in-game menu: window \"%s\" has no button \"%s\": it closes at once",
                                             kWindowId, id);
            m_Usable = false;
        }
    }
    const vx::misc::FloatVector size = GetSize();
    // Half of the space left over on each axis: an 800 by 600 menu lands at (560, 240).
    SetPosition((kDesignWidth - size.X) / 2.0f, (kDesignHeight - size.Y) / 2.0f);
    // Must be read before ShowSystemCursor, or the destructor would lose the state it has to
    // restore.
    m_SystemCursorWasHidden = IsSystemCursorHidden();
    ShowSystemCursor();
    SetAndLockGameCursor(kCursorDefault);
}

CMenuWindow::~CMenuWindow()
{
    UnlockGameCursor();
    if (m_SystemCursorWasHidden) HideSystemCursor();
}

void CMenuWindow::OnShow()
{
    // A menu nothing can close must not hold every press: it leaves at once.
    if (!m_Usable) AddFlags(kHidden | kRemoved);
}

void CMenuWindow::OnEvent(const char* name, vx::gui::CBaseWidget* sender)
{
    if (!name || std::strcmp(name, "pressed") != 0 || !sender) return;
    const std::string_view id = sender->GetId().ToView();
    if (id == kContinueButton) {
        AddFlags(kRemoved);
    } else if (id == kOptionsButton) {
        if (vx::gui::WindowPtr options = MakeOptionsDialog()) ShowModal(vx::gui::WindowPtr(new CWindowFader(options)));
    } else if (id == kMenuButton) {
        // The fade belongs to the game window, not to this menu, so the menu can go at once.
        if (CGameWindow* game = CGameWindow::Instance()) game->BeginReturnToMainMenu();
        AddFlags(kRemoved);
    } else if (id == kExitButton) {
        // Nothing quits yet: QuitApplication runs only from the dialog's accept handler.
        boost::intrusive_ptr<CGenericDialog> dialog = CGenericDialog::CreateWithTitle(2);
        dialog->SetMessage(kExitMessage).SetTitle(kExitTitle).SetOnAccept(&QuitApplication);
        ShowModal(vx::gui::WindowPtr(new CWindowFader(dialog)));
    }
}

} // namespace game
