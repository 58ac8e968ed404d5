#include "game/play/ViewManager.h"

#include "game/play/StandIn.h"

namespace game {

void CViewManager::CloseCloseups(ka::CScene*)
{
    static bool said = false;
    SayOnce(said, "CViewManager::CloseCloseups: stand-in, no close-up is open");
}

} // namespace game
