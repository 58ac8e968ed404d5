/*
 * Logs that no game commands are registered; the static flag is kept across calls.
 */
#include "game/play/GameCommands.h"

#include "game/play/StandIn.h"

namespace game {

void RegisterGameCommands()
{
    static bool said = false;
    SayOnce(said, "RegisterGameCommands: stand-in, no game script command is registered yet");
}

} // namespace game
