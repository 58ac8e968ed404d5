#pragma once
// The game's cursors. InitGameCursors builds the cursor set at start-up;
// RefreshGameCursor runs before and after the widget tree draws, so the
// game's cursor stays in force whatever a widget chose. Stand-in: the
// engine's cursors stay as the application set them.
namespace game {

void InitGameCursors();
void RefreshGameCursor();

} // namespace game
