#pragma once
// Chooses the game's cursor for a view from what lies under the pointer: the
// script target, the HUD's aura and panel, the close button, the exits'
// neighbours in arrows.xml and the puzzle pieces a press would take.
#include "core/math/Vector.h"

#include <string>

namespace ka {
class CSceneView;
} // namespace ka

namespace game {

class CGameWindow;
class CMinigameManager;

// Chooses the cursor for a view from what lies under the pointer.
class GameCursorController {
public:
    virtual ~GameCursorController() = default;
    void SetMinigameManager(CMinigameManager* minigames) { m_Minigames = minigames; }
    // On every pointer move while the level is idle, after a view change and
    // after a click.
    virtual void ChooseForView(ka::CSceneView* view);
    // The busy cursor, unless it already shows.
    void SetBusy();

protected:
    // What the game window's HUD knows of the pointer: the aura the scripts
    // set, the panel's back strip under the pointer, the point on the panel.
    virtual int GetAura() const;
    virtual bool IsBackUnderPointer() const;
    virtual bool IsHudHit(const vx::misc::IntVector& point) const;

private:
    // The main scene's neighbours in arrows.xml, read again only when the
    // main scene changes (the file does not change while a game runs).
    struct Neighbours {
        const void* Window = nullptr;
        std::string Scene, Left, Right, Top, Bottom, Hog;
    };
    const Neighbours& NeighboursOf(CGameWindow& window);

    CMinigameManager* m_Minigames = nullptr;
    Neighbours m_Neighbours;
};

} // namespace game
