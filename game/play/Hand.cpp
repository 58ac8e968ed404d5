/*
 * PutBack ignores its argument and only logs, once per run.
 */
#include "game/play/Hand.h"

#include "game/play/StandIn.h"

namespace game {

void CHand::PutBack(bool)
{
    static bool said = false;
    SayOnce(said, "CHand: stand-in, the hand stays empty");
}

} // namespace game
