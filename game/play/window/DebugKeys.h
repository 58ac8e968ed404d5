#pragma once
// The process-wide switch of the developer keys (F11 in the game window);
// the main menu sets it.
namespace game {

inline bool DebugKeysEnabled = false;

} // namespace game
