#pragma once
// The profile's saved game: the image of the whole game (header, level, HUD,
// minigames, music, tutorial) that the game window rebuilds, writes and
// reads back. The window keeps the image and decides when; this class does
// the building, the writing and the reading. Stand-in: no image is built,
// no file is written and no saved game is found, so every game starts at
// the first level.
#include "scene/SaveStream.h"

namespace game {

class CGameWindow;

class CSavedGame {
public:
    enum class LoadResult { Loaded, None, Unusable };

    virtual ~CSavedGame() = default;

    // Rebuilds the image from the window's level and parts; false when
    // nothing was built.
    virtual bool Build(CGameWindow& window, ka::CSaveWriter& image);
    // The whole image into the current profile's saved game.
    virtual void Write(const ka::CSaveWriter& image);
    // Reads the current profile's saved game and resumes it in the window:
    // Loaded, None (no profile or no file) or Unusable (the file stays).
    virtual LoadResult Load(CGameWindow& window);
};

} // namespace game
