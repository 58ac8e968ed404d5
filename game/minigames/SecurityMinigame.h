#pragma once
// The ball ring lock, registered as "security": coloured balls on a ring of
// points crossed by four straight arms of five slots (slot 2 is the arm's
// junction with the ring). "left" and "right" turn every ball on the ring one
// point, "edge" and "center" slide the arms one slot out or in (at most two),
// "reset" fades every ball home. Solved when each ball's destination lies in
// the area of its colour: the last character of its name, r, g, b or y.
//
// "properties/security_minigame.xml" fixes how many points each track has;
// their places come from the scene: ring point i is where ball i starts, an
// arm's inner slots where its two balls start, and its outer slots a fixed
// step out from its junction. Nothing is saved.
#include "core/math/Vector.h"
#include "game/minigames/Spline.h"
#include "game/play/minigame/Minigame.h"
#include "sound/SoundPlayer.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ka {
class CAreaObject;
class CImageObject;
} // namespace ka

namespace game {

// One ball or arm bar and its eased move between two places.
class CSecurityBall {
public:
    CSecurityBall(ka::CImageObject* object, float moveDuration);
    virtual ~CSecurityBall() = default;

    virtual void Update(float dt);
    // The scene draws the objects; the puzzle never calls this.
    virtual void Draw(vx::graphics::CRenderer& renderer);

    void SetPath(const vx::misc::FloatVector& from, const vx::misc::FloatVector& to);
    void StartMove();
    // Back home at once, where it also means to be.
    void PutAtStart();
    void SetStartPosition(const vx::misc::FloatVector& at) { m_StartPosition = at; }

    ka::CImageObject* GetObject() const { return m_Object; }
    char GetColourKey() const { return m_ColourKey; }
    bool IsMoving() const { return m_IsMoving; }
    const vx::misc::FloatVector& GetStartPosition() const { return m_StartPosition; }
    const vx::misc::FloatVector& GetTargetPosition() const { return m_TargetPosition; }
    vx::misc::FloatVector GetPosition() const;

private:
    void Place(const vx::misc::FloatVector& at);

    ka::CImageObject* m_Object;
    char m_ColourKey = 0;
    TSplineFunc<vx::misc::FloatVector> m_Path;
    float m_MoveDuration;
    float m_MoveTime = 1.0f;
    bool m_IsMoving = false;
    vx::misc::FloatVector m_StartPosition, m_TargetPosition;
};

class CSecurityMinigame : public CMinigame {
public:
    static constexpr const char* kTypeName = "security";
    static constexpr const char* kFile = "properties/security_minigame.xml";
    static constexpr const char* kRotateSound = "rotate";
    // The length of a move, and of the lock-out after a press.
    static constexpr float kMoveSeconds = 0.5f;
    // Each half of the reset's fade.
    static constexpr float kResetFadeSeconds = 0.2f;
    static constexpr int kMinRingPoints = 12;
    static constexpr int kArmSlots = 5;
    static constexpr int kMaxArmLevel = 2;
    // How near, in x and in y, a ball must be to stand on a point.
    static constexpr float kOnPointTolerance = 3.0f;

    enum Button { Reset, Left, Right, Edge, Center, ButtonCount };
    // The arms in track order after "round", and their bars in the same order.
    enum Arm { ArmLeft, ArmRight, ArmUp, ArmDown, ArmCount };

    CSecurityMinigame();
    ~CSecurityMinigame() override;

    void Init() override;
    void Solve() override;
    void Update() override;
    bool OnPointerDown(const vx::misc::IntVector& point) override;
    bool OnPointerMove(const vx::misc::IntVector& point) override;

    // The first point of the track the ball stands on, or -1; -1 too for a
    // track the puzzle lacks.
    int FindPointIndex(const CSecurityBall& ball, const std::string& track) const;
    const std::vector<vx::misc::FloatVector>& GetTrack(const std::string& name) const;

    bool IsBuilt() const { return m_Built; }
    bool IsBusy() const { return m_Busy; }
    bool IsResetting() const { return m_Resetting; }
    bool IsSolvedPending() const { return m_SolvedPending; }
    int GetArmLevel() const { return m_ArmLevel; }
    std::size_t GetBallCount() const { return m_Balls.size(); }
    CSecurityBall& GetBall(std::size_t index) { return *m_Balls[index]; }
    CSecurityBall& GetArmBar(int arm) { return *m_ArmBars[static_cast<std::size_t>(arm)]; }

    static const char* ButtonName(int button);
    static const char* ArmName(int arm);
    // The step from a junction to the next slot outward.
    static vx::misc::FloatVector ArmStep(int arm);
    // The ring point each arm crosses.
    static int ArmJunction(int arm);

private:
    struct SecurityButton {
        ka::CImageObject* Arrow = nullptr;
        ka::CImageObject* Light = nullptr;
        ka::CImageObject* Panel = nullptr;
        ka::CAreaObject* Area = nullptr;
    };
    struct SecurityTrack {
        std::vector<vx::misc::FloatVector> Points;
        std::string Name;
    };

    // Reads the file's point counts; false, with a log line, when it is
    // missing, malformed or short of points.
    bool ReadTracks();
    bool BuildGeometry();
    void TurnRing(int step);
    void SlideArms(int step);
    void CheckSolved();
    void Move(CSecurityBall& ball, const vx::misc::FloatVector& from, const vx::misc::FloatVector& to);
    void FadeBalls(float alpha);

    std::array<SecurityButton, ButtonCount> m_Buttons{};
    std::vector<std::unique_ptr<CSecurityBall>> m_Balls;
    std::map<std::string, SecurityTrack> m_Tracks;
    std::vector<std::unique_ptr<CSecurityBall>> m_ArmBars;
    std::map<char, ka::CAreaObject*> m_ColourAreas;
    vx::sound::TSoundPlayer m_RotateSound;
    bool m_Built = false;
    bool m_SolvedPending = false;
    bool m_Resetting = false;
    bool m_ResetFadingOut = false;
    bool m_Busy = false;
    int m_ArmLevel = 0;
    float m_Time = 1.0f;
};

} // namespace game
