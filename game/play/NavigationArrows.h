#pragma once
// The table of scene-to-scene arrows of the current level, read from
// "properties/navigation_arrows.xml" whenever a saved game is loaded. The
// arrows are not drawn and take no input. Stand-in: nothing is read.
namespace ka {
class CQuestLevel;
} // namespace ka

namespace game {

class CNavigationArrows {
public:
    virtual ~CNavigationArrows() = default;
    // Loads the arrow picture.
    virtual void Init();
    // The level's arrows; a later load replaces them.
    virtual void Load(ka::CQuestLevel& level);
    virtual void Clear() {}
    virtual void Update() {}
};

} // namespace game
