/*
 * Reports that there is no saved game: Build returns false without touching the image and Load
 * returns None without touching the window. Each method has its own flag, so each logs once.
 */
#include "game/play/SavedGame.h"

#include "game/play/StandIn.h"

namespace game {

bool CSavedGame::Build(CGameWindow&, ka::CSaveWriter&)
{
    static bool said = false;
    SayOnce(said, "CSavedGame::Build: stand-in, no save image is built");
    return false;
}

void CSavedGame::Write(const ka::CSaveWriter&)
{
    static bool said = false;
    SayOnce(said, "CSavedGame::Write: stand-in, no saved game is written");
}

CSavedGame::LoadResult CSavedGame::Load(CGameWindow&)
{
    static bool said = false;
    SayOnce(said, "CSavedGame::Load: stand-in, no saved game is read");
    return LoadResult::None;
}

} // namespace game
