#include "game/play/MusicPlayer.h"

#include "game/play/StandIn.h"

namespace game {

CMusicPlayer* CMusicPlayer::Instance() { return nullptr; }

void CMusicPlayer::Update(float)
{
    static bool said = false;
    SayOnce(said, "CMusicPlayer::Update: stand-in, no music plays");
}

} // namespace game
