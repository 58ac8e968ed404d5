#pragma once
// The game's own script keywords, registered with the scene engine's command
// registry before the scripts load. Stand-in: registers none yet.
namespace game {

void RegisterGameCommands();

} // namespace game
