#pragma once
// The suitcase's combination lock, registered as "lock": four digit wheels,
// each a scrolling pair of strip textures drawn by the puzzle itself under
// the areas "1" to "4". A press below a wheel's middle turns it one digit
// forward, at or above it one back. The four digits at the combination open
// the lock, unless the level's lock area (the object "lock_area", in the demo
// the one of "06_Chemodan") still carries flag 64.
// Nothing is saved: a reloaded lock starts on 0 0 0 0.
#include "game/minigames/Spline.h"
#include "game/play/minigame/Minigame.h"

#include <array>
#include <memory>
#include <vector>

namespace vx::graphics {
class CTexture;
} // namespace vx::graphics
namespace ka {
class CAreaObject;
class CSceneObject;
} // namespace ka

namespace game {

class CLockDrawable {
public:
    virtual ~CLockDrawable() = default;
    // An image object gives its texture and position, an area its position.
    virtual void Attach(ka::CSceneObject* object);
    // The texture centred on the position.
    virtual void Draw(vx::graphics::CRenderer& renderer);

    const vx::misc::FloatVector& GetPosition() const { return m_Position; }

protected:
    vx::graphics::CTexture* m_Texture = nullptr;
    vx::misc::FloatVector m_Position;
};

class CLockWheel : public CLockDrawable {
public:
    static constexpr float kScrollSeconds = 0.35f;
    static constexpr const char* kStrip = "scenes_06_Lock_strip";
    static constexpr const char* kStrip2 = "scenes_06_Lock_strip2";
    static constexpr const char* kSound = "06_cafe_combi_lock";

    explicit CLockWheel(int target);

    void Attach(ka::CSceneObject* object) override;
    // The strips six times over, at their top edges around the position.
    void Draw(vx::graphics::CRenderer& renderer) override;

    // One digit forward (+1) or back (-1); ignored while scrolling.
    void Turn(int direction, bool silent);
    void Update(float dt);
    // 0 off the wheel, +1 below its middle, -1 at or above it.
    int GetTurnDirection(const vx::misc::IntVector& point) const;
    bool IsAtTarget() const { return m_Digit == m_Target; }
    bool IsScrolling() const { return m_Direction != 0; }
    int GetDigit() const { return m_Digit; }

private:
    vx::graphics::CTexture* m_Strip2 = nullptr;
    TSplineFunc<vx::misc::FloatVector> m_Scroll;
    ka::CAreaObject* m_Area = nullptr;
    int m_Direction = 0;
    int m_Digit = 9;
    int m_Target;
    float m_Elapsed = 0.0f;
    vx::misc::FloatVector m_Lift{0.0f, 107.0f};
    vx::misc::FloatVector m_Step;
};

class CLockMinigame : public CMinigame {
public:
    static constexpr const char* kTypeName = "lock";
    static constexpr int kWheels = 4;
    // The digits that open the suitcase, wheel 1 first; the demo shows them
    // as a clue.
    static constexpr std::array<int, kWheels> kCombination = {3, 8, 0, 5};
    static constexpr const char* kLockAreaPath = "06_Chemodan/lock_area";
    static constexpr const char* kLockArea = "lock_area";
    // While the lock area carries this flag the lock stays shut.
    static constexpr std::uint16_t kLockedFlag = 64;

    void Init() override;
    // A hint inside the lock points nowhere in it.
    ka::CSceneObject* GetHintObject(const char*) override { return nullptr; }
    // Solved where it stands; the close-up stays open.
    void Solve() override { OnSolved(false); }
    void Update() override;
    void Draw(vx::graphics::CRenderer& renderer) override;
    bool OnPointerDown(const vx::misc::IntVector& point) override;
    bool OnPointerMove(const vx::misc::IntVector&) override { return true; }
    bool IsPieceAt(const vx::misc::IntVector& point) override;

    const CLockWheel& GetWheel(int number) const { return *m_Wheels[static_cast<std::size_t>(number - 1)]; }
    bool IsSolved() const { return m_Solved; }

private:
    void AddDrawable(std::unique_ptr<CLockDrawable> drawable, const char* name);

    std::vector<std::unique_ptr<CLockDrawable>> m_Drawables;
    std::vector<CLockWheel*> m_Wheels;
    ka::CSceneObject* m_LockArea = nullptr;
    bool m_Solved = false;
};

} // namespace game
