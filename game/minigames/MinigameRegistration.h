#pragma once
// The puzzle type names, registered with the scene engine's minigame registry
// before the scripts load, in the table's order: the hidden-object scene
// ("hog", from game/play) and the close-up puzzles of this folder. A name
// without its class is not registered, so a block naming it gets the
// registry's message instead of an empty puzzle.
namespace game {

void RegisterGameMinigames();

} // namespace game
