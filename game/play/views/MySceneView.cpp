/*
 * Two ways to change scene: one closes the old scene, the other forgets it before SetScene.
 */
#include "game/play/views/MySceneView.h"

#include "scene/Scene.h"

namespace ka {

void CMySceneView::CloseScene(CScene* scene)
{
    if (m_Scene) m_Scene->Close();
    m_Scene = scene;
    UpdateTransform();
}

void CMySceneView::ReopenScene(CScene* scene)
{
    m_Scene = nullptr;
    SetScene(scene);
}

} // namespace ka
