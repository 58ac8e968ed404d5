#pragma once
// The game's frame time, which every time step of the game's own code uses.
#include <cstdint>

namespace game {

// The time system's delta of the last frame in milliseconds, at most 100 (a
// long stall moves the game by one tenth of a second, not by the stall). The
// comparison is signed: a negative delta is handed on as it is. The scene
// engine's commands, clips and videos use the uncapped delta.
std::int32_t GetFrameDeltaMs();

} // namespace game
