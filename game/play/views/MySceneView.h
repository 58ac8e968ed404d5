#pragma once
// The game's full-screen main view. A switch between main scenes runs in two
// halves: CloseScene closes the old scene and shows the new one unopened
// while the picture is black, and ReopenScene opens it (its opening scripts
// run then), after the game has been saved naming it.
#include "scene/SceneView.h"

namespace ka {

class CMySceneView : public CSceneView {
public:
    // Closes the shown scene and shows `scene` without opening it.
    void CloseScene(CScene* scene);
    // Shows and opens `scene`; the scene shown before is not closed again.
    void ReopenScene(CScene* scene);
};

} // namespace ka
