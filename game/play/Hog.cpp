/*
 * Showing the reward panel only logs a line, once per run.
 */
#include "game/play/Hog.h"

#include "game/play/StandIn.h"

namespace game {

void CHog::ShowRewardPanel()
{
    static bool said = false;
    SayOnce(said, "CHog::ShowRewardPanel: stand-in, no reward panel");
}

} // namespace game
