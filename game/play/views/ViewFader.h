#pragma once
// A close-up opening or closing: over 0.35 s it zooms about the close-up's
// centre between 0.7 and 1 and fades between clear and opaque. A closing
// fader removes its close-up when it ends. While one lives it is the current
// fader, and the view manager takes no clicks.
#include "core/math/Matrix.h"
#include "core/math/Vector.h"
#include "game/play/BaseEffect.h"

namespace ka {
class CScene;
} // namespace ka

namespace game {

class CMinisceneView;
class CViewManager;

class CViewFader : public CBaseEffect {
public:
    static constexpr float kDuration = 0.35f;
    static constexpr float kScaleSpeed = 0.9f;
    static constexpr float kAlphaSpeed = 3.0f;
    static constexpr float kSmallScale = 0.7f;

    CViewFader(CMinisceneView& closeup, CViewManager& views, bool opening);
    ~CViewFader() override;

    // The last fader made that still lives; null when none does.
    static CViewFader* GetCurrent();

    // The zoom about the close-up's centre and its alpha, inside a saved state.
    void BeginDraw(vx::graphics::CRenderer& renderer) override;
    void Update(float seconds) override;

    ka::CScene* GetScene() const { return m_Scene; }
    bool IsOpening() const { return m_Opening; }
    float GetAlpha() const { return m_Alpha; }
    float GetScale() const { return m_Scale; }
    const vx::misc::FloatVector& GetCentre() const { return m_Centre; }

private:
    bool m_Opening;
    float m_Alpha;
    float m_Scale;
    float m_Elapsed = 0.0f;
    CViewManager& m_Views;
    ka::CScene* m_Scene;
    vx::misc::FloatVector m_Centre;
};

// Scales by `scale` about `centre`: translate by minus the centre, scale,
// translate back.
vx::misc::FloatMatrix ZoomAbout(const vx::misc::FloatVector& centre, float scale);

} // namespace game
