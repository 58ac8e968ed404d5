#pragma once
// The view of a close-up: a framed scene over the main view with a close
// button. Stand-in: no close-up opens yet, so it has neither frame nor close
// button and nothing is ever hit.
#include "scene/SceneView.h"

namespace game {

class CMinisceneView : public ka::CSceneView {
public:
    // On the close button, or outside the frame.
    virtual bool IsCloseClick(int x, int y) const;
    virtual bool IsCloseButtonHit(int x, int y) const;
};

} // namespace game
