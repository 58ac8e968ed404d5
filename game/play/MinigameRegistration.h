#pragma once
// The puzzle type names, registered with the scene engine's minigame registry
// before the scripts load, in the table's order. The hidden-object scene
// ("hog") is registered here; the close-up puzzles of game/minigames add
// their names as they come.
namespace game {

void RegisterGameMinigames();

} // namespace game
