#pragma once
// The game's cursors: thirteen kinds, each with a picture in two sets, the
// system set (arrow, hand, wait, the up arrow and "down_arrow.cur") and the
// custom set of animated cursors from the program folder, chosen by the
// current profile's custom-cursor setting.
//
// InitGameCursors loads every picture once at start-up; a picture that fails
// is logged with its error code and its kind then changes nothing on screen.
// SetGameCursor decides the kind; the pointer shows it (and the log tells a
// change) only when UpdateGameCursor or RefreshGameCursor applies it, so a
// kind decided twice in one frame reaches the screen once. RefreshGameCursor
// runs before and after the widget tree draws, so the game's cursor stays in
// force whatever a widget chose; setting the cursor that is already set costs
// nothing and never restarts its animation. UpdateGameCursor, once per
// game-window update, shows the busy cursor while the level's scripts run,
// stands in the engine's hand cursor while a button asks for it, and moves
// the animation on by the time system's clock.
//
// The lock (a cut-scene or a view switch runs) keeps the kind as it is.
// Main thread only; the handles live until ShutdownGameCursors.
#include "core/math/Vector.h"
#include "platform/Cursors.h"

#include <array>
#include <string>
#include <vector>

namespace game {

enum GameCursorKind : int {
    kCursorDefault = 0,
    kCursorWait = 1,       // never chosen by the game
    kCursorNeedsItem = 2,  // scene cursor target 1
    kCursorItemFits = 3,   // target 2
    kCursorAction = 4,     // target 3, the cut-scene's skip button
    kCursorLook = 5,       // the hidden-object scene or a close-up to open
    kCursorMinigame = 6,   // a close-up whose scene has an active minigame
    kCursorExitDown = 7,   // down or back, the panel's back strip
    kCursorExitUp = 8,     // up or forwards
    kCursorExitLeft = 9,   //
    kCursorExitRight = 10, //
    kCursorBusy = 11,      // the level's scripts run
    kCursorEngineHand = 12 // a button asked the engine's cursor manager for its hand
};
inline constexpr int kGameCursorKinds = 13;

// The process-wide state. A null handle is a picture that failed to load;
// kinds that show the same file share its handle, and Owned holds them all.
struct GameCursor {
    using Set = std::array<const vx::platform::Cursor*, kGameCursorKinds>;
    int Kind = kCursorDefault;
    bool Locked = false;
    bool RestorePending = false;
    int SavedKind = kCursorDefault;
    // The kind the pointer shows.
    int AppliedKind = kCursorDefault;
    bool SystemCursorShown = true;
    Set Custom{};
    Set System{};
    std::vector<vx::platform::CursorPtr> Owned;
};
const GameCursor& GetGameCursorState();

void InitGameCursors();
// Reads and decodes InitGameCursors' files on a thread of their own, for
// the start-up to do other work meanwhile; InitGameCursors takes them.
void DecodeGameCursorsAhead();
// Drops every handle and starts the state afresh (before windowing shuts down).
void ShutdownGameCursors();
// Applies the decided kind.
void RefreshGameCursor();
// Decides the kind; shown when next applied.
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

} // namespace game
