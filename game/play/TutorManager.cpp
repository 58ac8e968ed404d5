/*
 * Leaves clicks ungated and the screen untouched: CheckStep accepts whatever names it is given,
 * null included.
 */
#include "game/play/TutorManager.h"

#include "game/play/StandIn.h"

namespace game {

void CTutorManager::Update()
{
    static bool said = false;
    SayOnce(said, "CTutorManager: stand-in, no tutorial runs");
}

void CTutorManager::Draw(vx::graphics::CRenderer&) {}

bool CTutorManager::CheckStep(const char*, const char*) { return true; }

} // namespace game
