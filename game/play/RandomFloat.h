#pragma once
// The game's random numbers: a value in [a, b) in 10,000 steps, drawn from
// the project's generator (the classic rand() sequence), so a seed replays a
// game's choices exactly. The view manager, the music player's play lists and
// several puzzles draw from it.
namespace vx::core {
class CRandom;
} // namespace vx::core

namespace game {

// b when b < a; otherwise a + (b - a) / 10000 * (next number mod 10000).
float RandomFloat(vx::core::CRandom& random, float a, float b);
// The same from the process's generator.
float RandomFloat(float a, float b);

} // namespace game
