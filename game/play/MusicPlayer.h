#pragma once
// The music player of the play lists. It exists while a game runs (the game
// window makes it); the application updates it once a frame. Stand-in:
// nothing makes it yet, and its update plays nothing.
namespace game {

class CMusicPlayer {
public:
    // Null while no music player exists.
    static CMusicPlayer* Instance();

    // seconds: the game's frame time.
    void Update(float seconds);
};

} // namespace game
