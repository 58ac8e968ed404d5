#pragma once
// The flasks, registered as "kolbi": four flasks (left 18 units, full at the
// start; up 9; down 4; right 18) joined in pairs by five switches. A press on
// a switch turns it and pours between its two flasks; the amounts show as
// numbers on the screens and as water-level images. A pour into or out of
// the right flask is judged: the target amount there lights "yes" and the
// whole close-up fades out before the puzzle is solved, any other amount
// lights "no" and the apparatus starts again.
//
// Level images "water_l…", "water_u…", "water_d…", "water_r…" in scene order,
// image 0 full; switch images "switch…" and their areas "sw_…" in the same
// order. Nothing is saved: a loaded game starts the apparatus afresh.
#include "game/minigames/KolbiPours.h"
#include "game/minigames/Spline.h"
#include "game/play/minigame/Minigame.h"
#include "sound/SoundPlayer.h"

#include <array>
#include <vector>

namespace ka {
class CAreaObject;
class CImageObject;
} // namespace ka
namespace vx::graphics {
class CFont;
} // namespace vx::graphics

namespace game {

class COpenKolbi : public CMinigame {
public:
    static constexpr const char* kTypeName = "kolbi";
    // The amount the right flask must hold: switches 4, 2, 3 pour it; the
    // note on the flasks' door in the demo shows it.
    static constexpr int kTargetAmount = 5;
    static constexpr const char* kFontName = "pollock2c_40";
    static constexpr const char* kPourSound = "robo_voda";
    static constexpr const char* kMoveSound = "move";
    // The Part's 90 for a turned switch; scene angles are radians.
    static constexpr float kTurnedAngle = 90.0f;
    static constexpr float kLevelSeconds = 1.0f;
    static constexpr float kSwitchSeconds = 0.5f;
    static constexpr float kResetSeconds = 1.1f;
    static constexpr float kFadeStartSeconds = 1.2f;
    static constexpr float kFadeEndSeconds = 2.7f;
    static constexpr float kNumbersGoneSeconds = 1.1f;

    struct Flask {
        std::vector<ka::CImageObject*> Levels;
        int TargetImage = -1;
        int AnimatedImage = -1;
        bool Rising = false;
        bool HideAfter = false;
        bool Animating = false;
        int Amount = 0;
        int Capacity = 0;
        TSplineFunc<float> Curve;
        float Timer = 0.0f;
        bool Flag = false;
    };

    COpenKolbi();
    ~COpenKolbi() override = default;

    void Init() override;
    ka::CSceneObject* GetHintObject(const char*) override { return nullptr; }
    // The finale without a lamp; the amounts stay.
    void Solve() override { m_SuccessRunning = true; }
    void Update() override;
    void Draw(vx::graphics::CRenderer& renderer) override;
    bool OnPointerDown(const vx::misc::IntVector& point) override;
    bool OnPointerMove(const vx::misc::IntVector& point) override;

    const Flask& GetFlask(int flask) const { return m_Flasks[static_cast<std::size_t>(flask)]; }
    // The level image an amount shows in a flask, -1 for none.
    int ImageOf(int flask, int amount) const;
    int GetHovered() const { return m_Hovered; }
    bool IsResetPending() const { return m_ResetPending; }
    bool IsSuccessRunning() const { return m_SuccessRunning; }
    bool IsFinished() const { return m_Finished; }
    bool IsBusy() const;
    std::size_t GetSwitchCount() const { return m_Switches.size(); }
    ka::CImageObject* GetSwitch(int i) const { return m_Switches[static_cast<std::size_t>(i)]; }
    ka::CImageObject* GetLamp(int i) const;

private:
    void SetLevel(int flask, int oldAmount);
    void Animate(Flask& flask, int image, bool rising, float from, float to);
    void DrainFlask(int flask);
    void PourBetween(int a, int b);
    void CheckTarget();
    bool HitsSwitch(int i, const vx::misc::IntVector& at) const;

    std::array<Flask, kolbi::kFlasks> m_Flasks;
    ka::CImageObject* m_Screens = nullptr;
    ka::CImageObject* m_Background = nullptr;
    ka::CImageObject* m_Front = nullptr;
    std::vector<ka::CImageObject*> m_Switches;
    std::vector<ka::CAreaObject*> m_SwitchAreas;
    std::vector<ka::CImageObject*> m_Lamps;
    int m_Hovered = 0;
    const vx::graphics::CFont* m_Font = nullptr;
    vx::sound::TSoundPlayer m_PourSound;
    vx::sound::TSoundPlayer m_MoveSound;
    TSplineFunc<float> m_Finale;
    float m_ResetTimer = 0, m_SuccessTimer = 0, m_SwitchTimer = 0;
    bool m_SwitchTurned = false, m_ResetPending = false, m_SuccessRunning = false, m_Finished = false;
    bool m_MoveSoundPending = true;
};

} // namespace game
