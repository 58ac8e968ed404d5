#pragma once
// The puzzle type names, registered with the scene engine's minigame registry
// before the scripts load. Stand-in: registers none yet (the puzzles and
// their registration belong to game/minigames).
namespace game {

void RegisterGameMinigames();

} // namespace game
