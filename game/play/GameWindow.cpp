/*
 * Publishes the game window as a process-wide instance and reports on the level it owns; both save
 * calls return false.
 */
#include "game/play/GameWindow.h"

#include "game/play/StandIn.h"

namespace game {

namespace {
CGameWindow* g_Instance = nullptr;
} // namespace

CGameWindow::CGameWindow() : CBaseWindow("main_game_window") { g_Instance = this; }

CGameWindow::~CGameWindow()
{
    // The level goes first, while Instance still returns this window, so code run by its
    // destruction can reach it.
    m_Level.reset();
    if (g_Instance == this) g_Instance = nullptr;
}

CGameWindow* CGameWindow::Instance() { return g_Instance; }

bool CGameWindow::IsLevelBusy() const { return m_Level && m_Level->IsBusy(); }

bool CGameWindow::SaveState()
{
    static bool said = false;
    SayOnce(said, "CGameWindow::SaveState: stand-in, no save image is built");
    return false;
}

bool CGameWindow::WriteSaveFile()
{
    static bool said = false;
    SayOnce(said, "CGameWindow::WriteSaveFile: stand-in, no saved game is written");
    return false;
}

} // namespace game
