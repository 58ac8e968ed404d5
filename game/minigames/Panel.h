#pragma once
// The lift's figure panel, registered as "panel": each button lights its
// glowing figure. Half a second after the fourth different figure the
// choice is judged: the four wanted figures solve the puzzle; either way the
// lights go out. Only play opens it: Solve does nothing. Nothing is saved.
#include "game/play/minigame/Minigame.h"
#include "sound/SoundPlayer.h"

#include <vector>

namespace ka {
class CScene;
class CSceneObject;
} // namespace ka

namespace game {

class CPanel : public CMinigame {
public:
    static constexpr const char* kTypeName = "panel";
    static constexpr const char* kButtonSound = "28_loc_mi_push_digital_button";
    static constexpr const char* kFigureGroup = "glowing_figures";
    static constexpr const char* kButtonGroup = "area_colors";
    static constexpr std::size_t kChoice = 4;
    static constexpr float kJudgeDelaySeconds = 0.5f;
    // The four figures that open the lift, in no order.
    static constexpr const char* kWantedFigures[kChoice] = {"figure_moon", "figure_fish", "figure_key", "figure_bird"};

    CPanel();

    void Init() override;
    ka::CSceneObject* GetHintObject(const char*) override { return nullptr; }
    void Solve() override {}
    void Update() override;
    void Draw(vx::graphics::CRenderer& renderer) override;
    bool OnPointerDown(const vx::misc::IntVector& point) override;
    bool OnPointerMove(const vx::misc::IntVector&) override { return false; }

    std::size_t GetLitCount() const { return m_Lit.size(); }
    std::size_t GetButtonCount() const { return m_Buttons.size(); }
    bool IsJudging() const { return m_Judging; }

private:
    const ka::CScene* m_Scene = nullptr;
    float m_JudgeTimer = 0.0f;
    bool m_Judging = false;
    bool m_Correct = false;
    vx::sound::TSoundPlayer m_ButtonSound;
    std::vector<ka::CSceneObject*> m_Figures;
    std::vector<ka::CSceneObject*> m_Buttons;
    std::vector<ka::CSceneObject*> m_Lit;
};

} // namespace game
