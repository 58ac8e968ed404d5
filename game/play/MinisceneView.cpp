/*
 * Places a close-up scene on the design screen and maps points, drawing and clicks to that place.
 * SetScene and ResetScale run Layout, which sets the rectangles that the other methods read.
 */
#include "game/play/MinisceneView.h"

#include "graphics/Renderer.h"
#include "scene/Scene.h"

namespace game {

namespace {
constexpr std::uint32_t kFramelessSceneFlag = 4;

// Inclusive left and top edges, exclusive right and bottom ones.
bool Contains(const vx::misc::IntRect& r, int x, int y)
{
    // With X 460 and Width 1000, x 460 is inside and 1460 is outside.
    return x >= r.X && y >= r.Y && x < r.X + r.Width && y < r.Y + r.Height;
}
} // namespace

void CMinisceneView::Layout()
{
    // Needs a scene; both callers check m_Scene first.
    const vx::misc::IntVector size = m_Scene->GetSize();
    const auto w = static_cast<std::int32_t>(static_cast<float>(size.X) * m_Scale);
    const auto h = static_cast<std::int32_t>(static_cast<float>(size.Y) * m_Scale);
    SetSize(w, h);
    // A 1000 by 600 scene at scale 1 gets X (1920 - 1000) / 2 = 460 and Y (1080 - 270 - 600) / 2 +
    // 100 = 205.
    m_ViewRect = {(kDesignWidth - w) / 2, (kDesignHeight - kBottomBand - h) / 2 + kTopOffset, w, h};
    m_FrameRect = m_ViewRect;
}

void CMinisceneView::SetScene(ka::CScene* scene)
{
    CSceneView::SetScene(scene);
    if (m_Scene) {
        Layout();
    } else {
        m_ViewRect = {};
        m_FrameRect = {};
    }
}

vx::misc::FloatVector CMinisceneView::SceneToView(const vx::misc::FloatVector& p) const
{
    const vx::misc::FloatVector v = CSceneView::SceneToView(p);
    return {v.X + static_cast<float>(m_ViewRect.X), v.Y + static_cast<float>(m_ViewRect.Y)};
}

vx::misc::FloatVector CMinisceneView::ViewToScene(const vx::misc::FloatVector& p) const
{
    // The corner comes off before the base mapping, the reverse of SceneToView, so the two undo
    // each other's shift.
    return CSceneView::ViewToScene({p.X - static_cast<float>(m_ViewRect.X), p.Y - static_cast<float>(m_ViewRect.Y)});
}

void CMinisceneView::Draw(vx::graphics::CRenderer& renderer)
{
    if (!m_Scene) return;
    renderer.PushState();
    renderer.MultiplyTransform(
        vx::misc::FloatMatrix::MakeTranslation(static_cast<float>(m_ViewRect.X), static_cast<float>(m_ViewRect.Y)));
    // The clip starts at 0,0 because the translation to the view's corner is already applied.
    renderer.ClipToRect(
        vx::misc::FloatQuad(0.0f, 0.0f, static_cast<float>(m_ViewRect.Width), static_cast<float>(m_ViewRect.Height)));
    CSceneView::Draw(renderer);
    renderer.PopState();
}

void CMinisceneView::ResetScale()
{
    m_Scale = 1.0f;
    if (m_Scene) Layout();
}

bool CMinisceneView::IsCloseButtonHit(int, int) const { return false; }

bool CMinisceneView::IsCloseClick(int x, int y) const
{
    // Without the scene test, every point would lie outside the zeroed frame and count as a close
    // click.
    return m_Scene && (IsCloseButtonHit(x, y) || !Contains(m_FrameRect, x, y));
}

bool CMinisceneView::OnClick(int x, int y) { return IsCloseClick(x, y); }

bool CMinisceneView::OnHover(int x, int y) { return m_Scene && !Contains(m_FrameRect, x, y); }

bool CMinisceneView::IsFrameless() const { return m_Scene && m_Scene->HasFlag(kFramelessSceneFlag); }

} // namespace game
