/*
 * Tracks the current cursor kind, a lock on it and a hidden flag for the system cursor, all in
 * file-wide state. Kind changes pass through SetGameCursor, which honours the lock, except for the
 * reset in InitGameCursors.
 */
#include "game/play/GameCursors.h"

#include "game/play/GameWindow.h"
#include "game/play/StandIn.h"

namespace game {

namespace {
int g_Kind = kCursorDefault;
bool g_Locked = false;
bool g_SystemHidden = false;

bool IsExitKind(int kind) { return kind == kCursorExitDown || kind == kCursorExitUp; }
} // namespace

void InitGameCursors()
{
    static bool said = false;
    SayOnce(said, "InitGameCursors: stand-in, the engine's cursors stay");
    g_Kind = kCursorDefault;
    g_Locked = false;
}

void RefreshGameCursor()
{
    static bool said = false;
    SayOnce(said, "RefreshGameCursor: stand-in, the engine's cursor stays");
}

void SetGameCursor(int kind)
{
    if (g_Locked) return;
    // The arrows show where the exits are while an exit cursor is up.
    if (IsExitKind(kind) && !IsExitKind(g_Kind)) {
        if (CGameWindow* window = CGameWindow::Instance()) window->BuildEdgeArrows(kind);
    }
    // Stored after the test above, which needs the old kind: 0 to 7 builds the arrows, 7 to 8 does
    // not.
    g_Kind = kind;
}

int GetGameCursor() { return g_Kind; }

void SetGameCursorUnlessBusy(int kind)
{
    if (g_Kind != kCursorBusy) SetGameCursor(kind);
}

void ShowSystemCursor() { g_SystemHidden = false; }
void HideSystemCursor() { g_SystemHidden = true; }
bool IsSystemCursorHidden() { return g_SystemHidden; }

void SetAndLockGameCursor(int kind)
{
    // The kind is set before locking, as a locked SetGameCursor returns at once; if already
    // locked, the earlier kind stays.
    SetGameCursor(kind);
    g_Locked = true;
}

bool UnlockGameCursor()
{
    const bool was = g_Locked;
    g_Locked = false;
    // Handing back the old state lets a caller tell whether it ended a lock.
    return was;
}

void UpdateGameCursor() {}

void GameCursorController::ChooseForView(ka::CSceneView*)
{
    static bool said = false;
    SayOnce(said, "GameCursorController: stand-in, the cursor is not chosen by what lies under it");
}

} // namespace game
