#pragma once
// The view of a close-up: a scene shown in a framed window over the darkened
// main view. The scene is centred across the screen in the upper 810 pixels
// (the HUD keeps the band below), moved 100 pixels down. The frame picture
// follows the displayed size; a size without a picture of its own, or one
// whose picture is missing, is framed by "screens_closeup" stretched as a
// nine-slice over the view rectangle grown by 48 pixels left and right and
// 40 at top and bottom, so its frame still holds the clicks inside it.
//
// The view manager owns these views, draws each one, then its frame, and
// asks the close tests on clicks and hovering. The running minigame of the
// close-up draws between the scene's objects when it names a foreground
// object, over the whole scene otherwise.
#include "core/math/Rect.h"
#include "scene/SceneView.h"

#include <array>

namespace vx::graphics {
class CTexture;
} // namespace vx::graphics

namespace game {

class CMinisceneView : public ka::CSceneView {
public:
    static constexpr int kDesignWidth = 1920;
    static constexpr int kDesignHeight = 1080;
    // The band under the close-up that the HUD keeps.
    static constexpr int kBottomBand = 270;
    static constexpr int kTopOffset = 100;
    // Where the frame starts left of and above the view.
    static constexpr int kFrameLeft = 48;
    static constexpr int kFrameTop = 40;
    static constexpr int kCloseRightMargin = 20;
    static constexpr int kCloseTop = 28;
    static constexpr int kCloseHeightCut = 8;
    static constexpr int kDimAlpha = 200;
    static constexpr int kCursorClose = 4;

    enum CloseState : int { kCloseNormal = 0, kCloseHovered = 1, kClosePressed = 2 };

    // A size without a frame picture of its own borrows the one of this
    // view size, grown or shrunk to it with its border kept.
    static constexpr const char* kFallbackFrame = "screens_closeup";
    static constexpr int kFallbackViewWidth = 1200;
    static constexpr int kFallbackViewHeight = 900;
    static constexpr const char* kCloseTextureNames[3] = {"windows_miniframe_button_closed_normal",
                                                          "windows_miniframe_button_closed_on",
                                                          "windows_miniframe_button_closed_press"};
    // The frame picture of a displayed size; null for a size without one.
    static const char* FramePictureFor(int width, int height);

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
    // As IsCloseClick; when true the button shows pressed. The view manager
    // closes the close-up on true.
    virtual bool OnClick(int x, int y);
    // True when the close-up takes the hover itself (its close button, or
    // outside its frame), with the close cursor.
    virtual bool OnHover(int x, int y);
    // The minigame finish effect, the frame picture and the close button.
    virtual void DrawFrame(vx::graphics::CRenderer& renderer);
    // Scene flag 4: drawn without frame and close button.
    bool IsFrameless() const;

    // Where the scene is shown, design space.
    const vx::misc::IntRect& GetViewRect() const { return m_ViewRect; }
    vx::misc::IntVector GetViewPosition() const { return {m_ViewRect.X, m_ViewRect.Y}; }
    const vx::misc::IntRect& GetFrameRect() const { return m_FrameRect; }
    const vx::misc::IntRect& GetCloseRect() const { return m_CloseRect; }
    int GetCloseState() const { return m_CloseState; }
    // The picture the frame is drawn with; null when even the fallback is missing.
    vx::graphics::CTexture* GetFrameTexture() const { return m_FrameTexture; }
    vx::graphics::CTexture* GetCloseTexture() const { return m_CloseTextures[static_cast<std::size_t>(m_CloseState)]; }

protected:
    void Layout();
    // The scene's objects in drawing order, the minigame between them.
    void DrawScene(vx::graphics::CRenderer& renderer);

    int m_CloseState = kCloseNormal;
    float m_DisplayScale = 1.0f;
    vx::graphics::CTexture* m_FrameTexture = nullptr;
    std::array<vx::graphics::CTexture*, 3> m_CloseTextures{};
    vx::misc::IntRect m_ViewRect;
    vx::misc::IntRect m_FrameRect;
    vx::misc::IntRect m_CloseRect;
};

} // namespace game
