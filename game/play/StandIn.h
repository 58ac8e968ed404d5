#pragma once
// The parts of the game that later work fills in are reached through their
// own classes already; until then each says once in the log that it is a
// stand-in, so a run shows what it lacked.
#include "core/log/Log.h"

namespace game {

// Writes the line on "game" the first time `said` is false.
inline void SayOnce(bool& said, const char* line)
{
    if (said) return;
    said = true;
    vx::core::CLog::Instance().Write("game", vx::core::CLog::Info, "%s", line);
}

} // namespace game
