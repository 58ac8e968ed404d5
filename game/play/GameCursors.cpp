#include "game/play/GameCursors.h"

#include "game/play/StandIn.h"

namespace game {

void InitGameCursors()
{
    static bool said = false;
    SayOnce(said, "InitGameCursors: stand-in, the engine's cursors stay");
}

void RefreshGameCursor()
{
    static bool said = false;
    SayOnce(said, "RefreshGameCursor: stand-in, the engine's cursor stays");
}

} // namespace game
