/*
 * Shows one scene through a scale and an offset that map scene pixels to view pixels as (p -
 * offset) * scale. UpdateTransform computes both from the view size, the scene size and the mode.
 * SetScene, SetSize and SetScaleMode call it, while Draw and the point conversions only read the
 * stored result.
 */
#include "scene/SceneView.h"

#include "core/math/Matrix.h"
#include "graphics/Renderer.h"
#include "scene/Scene.h"

namespace ka {

using vx::misc::FloatVector;

void CSceneView::Draw(vx::graphics::CRenderer& renderer)
{
    if (!m_Scene) return;
    if (m_Scale == FloatVector(1.0f, 1.0f) && m_Offset == vx::misc::IntVector()) {
        m_Scene->Draw(renderer);
        return;
    }
    renderer.PushTransform();
    renderer.MultiplyTransform(GetSceneTransform());
    m_Scene->Draw(renderer);
    renderer.PopTransform();
}

vx::misc::FloatMatrix CSceneView::GetSceneTransform() const
{
    using vx::misc::FloatMatrix;
    // The same mapping as SceneToView: the offset is in scene pixels, so it is subtracted before
    // scaling. The two must change together, or drawn objects and converted points drift apart.
    return FloatMatrix::MakeTranslation(-static_cast<float>(m_Offset.X), -static_cast<float>(m_Offset.Y)) *
           FloatMatrix::MakeScale(m_Scale.X, m_Scale.Y);
}

void CSceneView::Update()
{
    if (m_Scene) m_Scene->Update();
}

FloatVector CSceneView::SceneToView(const FloatVector& p) const
{
    return {(p.X - static_cast<float>(m_Offset.X)) * m_Scale.X, (p.Y - static_cast<float>(m_Offset.Y)) * m_Scale.Y};
}

FloatVector CSceneView::ViewToScene(const FloatVector& p) const
{
    if (m_Scale.X == 0.0f || m_Scale.Y == 0.0f) return p;
    return {p.X / m_Scale.X + static_cast<float>(m_Offset.X), p.Y / m_Scale.Y + static_cast<float>(m_Offset.Y)};
}

void CSceneView::SetScene(CScene* scene)
{
    if (m_Scene) m_Scene->Close();
    m_Scene = scene;
    if (!m_Scene) return;
    m_Scene->Open();
    UpdateTransform();
}

void CSceneView::SetSize(std::int32_t width, std::int32_t height)
{
    m_Size = {width, height};
    UpdateTransform();
}

void CSceneView::SetScaleMode(std::int32_t mode)
{
    m_Mode = mode;
    UpdateTransform();
}

void CSceneView::UpdateTransform()
{
    // Without a scene the last scale and offset stay; SetScene recomputes them when the next scene
    // is shown.
    if (!m_Scene) return;
    const vx::misc::IntVector scene = m_Scene->GetSize();
    if (m_Size == scene) {
        m_Scale = {1.0f, 1.0f};
        m_Offset = {};
        return;
    }
    const float vw = static_cast<float>(m_Size.X);
    const float vh = static_cast<float>(m_Size.Y);
    const float sw = static_cast<float>(scene.X);
    const float sh = static_cast<float>(scene.Y);
    if (m_Mode == kStretch) {
        // A scene without a size has nothing to stretch: it is shown as it is.
        m_Scale = {sw != 0.0f ? vw / sw : 1.0f, sh != 0.0f ? vh / sh : 1.0f};
        m_Offset = {};
        return;
    }
    // A mode value outside the enum keeps the current scale and offset, unless the sizes matched
    // above.
    if (m_Mode != kFitWorkArea) return;
    const vx::misc::IntRect area = m_Scene->GetWorkArea();
    const float ax = static_cast<float>(area.X);
    const float aw = static_cast<float>(area.Width);
    const float ah = static_cast<float>(area.Height);
    if (vh == 0.0f || ah == 0.0f || sh == 0.0f || sw == 0.0f) return; // no aspect to compare
    // The view is in proportion at least as wide as the work area, with 0.01 of tolerance, so the
    // height sets the scale. A 1200x600 view (2.0) and an 800x600 work area (1.33) come here.
    if (vw / vh - aw / ah > -0.01f) {
        const float s = vh / sh;
        m_Scale = {s, s};
        // The visible width moves the left edge from the work area's (all of
        // it visible) to 0 (the whole scene visible); a work area as wide as
        // the scene has nothing to move.
        const float spare = sw - aw;
        // Example: view 1200x600, scene 1600x600, work area at x 200 and 800 wide. The scale is 1
        // and spare is 800, so (1200 - 800) / 800 = 0.5 of the way is done and the offset is 200 *
        // 0.5 = 100.
        m_Offset = {spare != 0.0f ? vx::misc::TruncateToInt(ax * (1.0f - (vw / s - aw) / spare)) : 0, 0};
    } else {
        const float s = vw / sw;
        m_Scale = {s, s};
        m_Offset = {area.X, (scene.Y - m_Size.Y) / 2};
    }
}

} // namespace ka
