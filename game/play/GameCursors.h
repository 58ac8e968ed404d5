#pragma once
// The game's cursors: thirteen kinds (0 the arrow, 7 and 8 the exits down
// and up, 11 busy, ...), chosen by what lies under the pointer.
// InitGameCursors builds the cursor set at start-up; RefreshGameCursor runs
// before and after the widget tree draws, so the game's cursor stays in
// force whatever a widget chose. Stand-in: the engine's cursors stay as the
// application set them; only the kind is kept, and a change to an exit kind
// still has the game window rebuild its edge arrows.
namespace ka {
class CSceneView;
} // namespace ka

namespace game {

class CMinigameManager;

enum GameCursorKind : int { kCursorDefault = 0, kCursorExitDown = 7, kCursorExitUp = 8, kCursorBusy = 11 };

void InitGameCursors();
void RefreshGameCursor();
void SetGameCursor(int kind);
// SetGameCursor unless the busy cursor shows.
void SetGameCursorUnlessBusy(int kind);
// While locked (a view switch runs) the kind stays as it is.
void SetAndLockGameCursor(int kind);
// The lock as it was; the cursor is free again.
bool UnlockGameCursor();
int GetGameCursor();
// Once per game-window update.
void UpdateGameCursor();

// The system cursor's visibility; each acts only when the state differs.
void ShowSystemCursor();
void HideSystemCursor();
bool IsSystemCursorHidden();

// Chooses the cursor for a view from what lies under the pointer.
class GameCursorController {
public:
    virtual ~GameCursorController() = default;
    void SetMinigameManager(CMinigameManager* minigames) { m_Minigames = minigames; }
    virtual void ChooseForView(ka::CSceneView* view);

private:
    CMinigameManager* m_Minigames = nullptr;
};

} // namespace game
