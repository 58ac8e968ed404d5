/*
 * Registers nothing; the function-local flag limits the log to one line.
 */
#include "game/play/MinigameRegistration.h"

#include "game/play/StandIn.h"

namespace game {

void RegisterGameMinigames()
{
    static bool said = false;
    SayOnce(said, "RegisterGameMinigames: stand-in, no minigame is registered yet");
}

} // namespace game
