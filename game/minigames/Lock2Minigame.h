#pragma once
// The padlock and wire, registered as "lock2": the levers "left" and "right"
// each flip the wire "WireOne" half a turn about the area "center". Every
// flip in the lock's order pushes the "tongue" 9 px further left; six in a
// row open the lock and the "shackle" rises. A wrong flip unwinds the wire
// back to the start. The scene draws every image; nothing is saved.
#include "game/minigames/Spline.h"
#include "game/play/minigame/Minigame.h"
#include "sound/SoundPlayer.h"

#include <array>
#include <optional>

namespace ka {
class CAreaObject;
class CImageObject;
} // namespace ka

namespace game {

class CLock2Wire {
public:
    static constexpr float kTurnSeconds = 0.25f;
    static constexpr float kSwingSeconds = 0.5f;
    static constexpr float kHalfTurn = 3.14159f;
    // How far one flip pushes the tongue.
    static constexpr float kTongueStep = 9.0f;

    CLock2Wire(ka::CImageObject* tongue, ka::CImageObject* wire, ka::CAreaObject* centre);

    // Half a turn (positive or negative), the tongue one step left.
    void Turn(bool positive);
    // Half a turn and back; the tongue stays and the steps start again.
    void Swing();
    // Back to angle 0 and the tongue to its start, a quarter second a step.
    void Unwind();
    void Update(float dt);

    bool IsAnimating() const { return m_Animating; }
    int GetSteps() const { return m_Steps; }

private:
    ka::CImageObject* m_Tongue;
    ka::CImageObject* m_Wire;
    ka::CAreaObject* m_Centre;
    TSplineFunc<vx::misc::FloatVector> m_TonguePath;
    TSplineFunc<float> m_TurnAngle;
    TSplineFunc<float> m_SwingAngle;
    bool m_Animating = false;
    bool m_Swinging = false;
    int m_Steps = 0;
    float m_Elapsed = 0.0f;
    float m_Duration = 0.0f;
    vx::misc::FloatVector m_Offset;
};

struct CLock2Lever {
    ka::CImageObject* Highlight = nullptr;
    ka::CAreaObject* Area = nullptr;
    // +1 fading in, -1 fading out.
    int Direction = 0;

    // The highlight fades in or out within a quarter second.
    void Update(float dt);
};

class CLock2Minigame : public CMinigame {
public:
    static constexpr const char* kTypeName = "lock2";
    static constexpr const char* kStepSound = "09_Train_cash_checker_on";
    static constexpr const char* kWrongSound = "09_train_push_button_lotok";
    static constexpr int kSteps = 6;
    enum Lever { Left, Right };
    // The lever the lock wants at each step; the demo shows it as a clue.
    static constexpr std::array<Lever, kSteps> kFlipOrder = {Right, Left, Left, Right, Left, Right};
    static constexpr float kLiftSeconds = 2.0f;
    static constexpr float kLiftHeight = 250.0f;

    void Init() override;
    // A hint inside the padlock points nowhere in it.
    ka::CSceneObject* GetHintObject(const char*) override { return nullptr; }
    // Ends the puzzle where it stands: the lock stays shut.
    void Solve() override { OnSolved(false); }
    void Update() override;
    bool OnPointerDown(const vx::misc::IntVector& point) override;
    bool OnPointerMove(const vx::misc::IntVector& point) override;

    const CLock2Wire* GetWire() const { return m_Wire ? &*m_Wire : nullptr; }
    const CLock2Lever& GetLever(Lever lever) const { return m_Levers[lever]; }
    bool IsOpening() const { return m_Opening; }
    float GetLiftTime() const { return m_LiftTime; }

private:
    void Flip(Lever lever);

    std::optional<CLock2Wire> m_Wire;
    std::array<CLock2Lever, 2> m_Levers{};
    TSplineFunc<vx::misc::FloatVector> m_ShacklePath;
    ka::CImageObject* m_Shackle = nullptr;
    bool m_Opening = false;
    float m_LiftTime = 0.0f;
    vx::sound::TSoundPlayer m_StepSound{kStepSound};
    vx::sound::TSoundPlayer m_WrongSound{kWrongSound};
};

} // namespace game
