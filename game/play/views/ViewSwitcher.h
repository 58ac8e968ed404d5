#pragma once
// The zoom-and-black change from one main scene to another. For 0.35 s the
// picture zooms towards the exit that leads to the new scene while it dips
// to black; at 0.35 s the scenes change (the old one closes, the new one is
// shown unopened); the next frame saves the game naming the new scene and
// only then opens it, so its opening scripts run after the save; by 0.7 s
// the black is gone. The game cursor stays locked at the arrow until the
// change. While one exists it is the current switcher, and the view manager
// ignores every request to open a scene.
#include "core/math/Vector.h"
#include "game/play/BaseEffect.h"

namespace ka {
class CScene;
class CSceneObject;
} // namespace ka

namespace game {

class CViewManager;

class CViewSwitcher : public CBaseEffect {
public:
    static constexpr float kSwitchTime = 0.35f;
    static constexpr float kEndTime = 0.7f;
    static constexpr float kBlackSpeed = 3.0f;
    static constexpr float kMaxScale = 1.5f;
    // The first exits of the scene count.
    static constexpr int kMaxExits = 10;
    static constexpr float kDesignWidth = 1920.0f;
    static constexpr float kDesignHeight = 1080.0f;

    CViewSwitcher(ka::CScene* newScene, CViewManager& views);
    // Unpublishes it; a switcher dropped before its change gives the cursor back.
    ~CViewSwitcher() override;

    // Null while no switch runs.
    static CViewSwitcher* GetCurrent();

    void BeginDraw(vx::graphics::CRenderer& renderer) override;
    // Black over the design frame at the dip's strength.
    void Draw(vx::graphics::CRenderer& renderer) override;
    void Update(float seconds) override;
    // The change of scenes, once.
    void Finish() override;
    // After the change: the save naming the new scene, then the scene opens.
    void RunAfterSwitch();

    bool IsSwitched() const { return m_Switched; }
    float GetScale() const { return m_Scale; }
    float GetTargetScale() const { return m_TargetScale; }
    float GetBlack() const { return m_Black; }
    float GetElapsed() const { return m_Elapsed; }
    const vx::misc::FloatVector& GetCentre() const { return m_Centre; }
    ka::CScene* GetNewScene() const { return m_NewScene; }

    // 1080 / height when the exit is taller than wide, else 1920 / width,
    // at most 1.5; an exit without size zooms by the limit.
    static float TargetScaleFor(const vx::misc::FloatVector& size);

private:
    void AimAtExit();

    float m_Scale = 1.0f;
    float m_TargetScale = 1.0f;
    float m_Elapsed = 0.0f;
    vx::misc::FloatVector m_Centre{kDesignWidth / 2.0f, kDesignHeight / 2.0f};
    CViewManager& m_Views;
    ka::CScene* m_NewScene = nullptr;
    float m_Black = 0.0f;
    bool m_Switched = false;
    bool m_SavePending = true;
};

} // namespace game
