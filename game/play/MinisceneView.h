#pragma once
// The view of a close-up: a scene shown over the main view in the upper part
// of the screen. Stand-in: it places the scene as the close-up view will
// (centred across, in the upper 810 pixels moved 100 down) and draws it
// there, but has no frame, no close button and no dimming; a click outside
// the scene counts as a close click.
#include "core/math/Rect.h"
#include "scene/SceneView.h"

namespace game {

class CMinisceneView : public ka::CSceneView {
public:
    static constexpr int kDesignWidth = 1920;
    static constexpr int kDesignHeight = 1080;
    // The band under the close-up that the HUD keeps.
    static constexpr int kBottomBand = 270;
    static constexpr int kTopOffset = 100;

    void Draw(vx::graphics::CRenderer& renderer) override;
    // The base's mapping moved by the view's corner.
    vx::misc::FloatVector SceneToView(const vx::misc::FloatVector& p) const override;
    vx::misc::FloatVector ViewToScene(const vx::misc::FloatVector& p) const override;
    // With a scene, the layout; without one every rectangle is zero.
    void SetScene(ka::CScene* scene) override;

    // Scale 1, laid out again when a scene is set.
    void ResetScale();

    // A scene is set and the point is on the close button or outside the frame.
    virtual bool IsCloseClick(int x, int y) const;
    virtual bool IsCloseButtonHit(int x, int y) const;
    // As IsCloseClick; the view manager closes the close-up on true.
    virtual bool OnClick(int x, int y);
    // True when the close-up takes the hover itself (outside its frame).
    virtual bool OnHover(int x, int y);
    virtual void DrawFrame(vx::graphics::CRenderer&) {}
    // Scene flag 4: drawn without frame and close button.
    bool IsFrameless() const;

    // Where the scene is shown, design space.
    const vx::misc::IntRect& GetViewRect() const { return m_ViewRect; }
    const vx::misc::IntRect& GetFrameRect() const { return m_FrameRect; }

protected:
    void Layout();

    float m_Scale = 1.0f;
    vx::misc::IntRect m_ViewRect;
    // The stand-in's frame is the view rectangle itself.
    vx::misc::IntRect m_FrameRect;
};

} // namespace game
