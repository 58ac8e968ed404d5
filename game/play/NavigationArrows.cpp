/*
 * Init logs one line, and Load ignores the level and just calls the virtual Clear.
 */
#include "game/play/NavigationArrows.h"

#include "game/play/StandIn.h"

namespace game {

namespace {
bool g_Said = false;
} // namespace

void CNavigationArrows::Init() { SayOnce(g_Said, "CNavigationArrows: stand-in, no arrows are read"); }

void CNavigationArrows::Load(ka::CQuestLevel&) { Clear(); }

} // namespace game
