#pragma once
// The completion effect of a solved minigame: the sound "mini_completed"
// once, the clip "clip_minigame_ok" over the puzzle's scene for 4 s, then the
// minigame's completion. With the leave flag the close-up of its scene
// closes at 4 s and the completion follows 0.35 s later. Pointer input to the
// minigames is swallowed while it runs. The minigame is not owned: the
// manager deletes the effect with it.
#include "anim/Clip.h"
#include "core/math/Rect.h"
#include "core/math/Vector.h"
#include "game/play/BaseEffect.h"

namespace game {

class CMinigame;

class CMiniFinishEffect final : public CBaseEffect {
public:
    static constexpr float kShowSeconds = 4.0f;
    static constexpr float kLeaveSeconds = 0.35f;
    // The clip is drawn for a scene of this size at scale 1.
    static constexpr float kClipWidth = 1200.0f;
    static constexpr float kClipHeight = 900.0f;
    // A close-up takes this much of the design height off the effect's room.
    static constexpr int kCloseupPanelHeight = 190;
    static constexpr int kTopMargin = 20;

    CMiniFinishEffect(CMinigame& minigame, bool leaveCloseup);

    void Update(float seconds) override;
    void Draw(vx::graphics::CRenderer& renderer) override;
    // Completes the minigame (its block completes in its next update).
    void Finish() override;

    CMinigame* GetMinigame() const { return m_Minigame; }
    const vx::misc::IntRect& GetRect() const { return m_Rect; }
    float GetElapsed() const { return m_Elapsed; }
    bool HasFired() const { return m_Fired; }

private:
    CMinigame* m_Minigame;
    vx::misc::anim::CClip m_Clip;
    float m_Elapsed = 0.0f;
    vx::misc::FloatVector m_SceneSize;
    vx::misc::IntRect m_Rect;
    bool m_LeaveCloseup;
    bool m_Fired = false;
};

} // namespace game
