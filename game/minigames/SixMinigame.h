#pragma once
// The gear train, registered as "six": a driving gear turns by itself; the
// player carries loose gears from the tray onto free axles with the hand,
// and gears whose teeth touch turn together, each the other way. Solved
// when every gear that stood on a target axle from the start turns.
//
// Scene objects: the gears "shesternya_" + colour (y, r, g) + n, each with
// an optional shadow of its name + "_sh"; the axles "val_tar" + n; the tray
// area "put_area". "shesternya_r1" is the driver; the gears on axles 1, 2,
// 3, 5 and 6 at the start are fixed, those of 2, 3, 5 and 6 the targets.
// Nothing is saved.
#include "core/math/Quad.h"
#include "core/math/Vector.h"
#include "game/play/minigame/Minigame.h"
#include "sound/SoundPlayer.h"

#include <memory>
#include <vector>

namespace ka {
class CAreaObject;
class CImageObject;
} // namespace ka

namespace game {

class CHand;

struct SixGear {
    SixGear(ka::CImageObject* object, ka::CImageObject* shadow, float toothDepth);

    void MoveTo(const vx::misc::FloatVector& position);
    void ReturnHome() { MoveTo(m_HomePosition); }
    bool Contains(const vx::misc::IntVector& point) const;
    bool Overlaps(const SixGear& other) const;
    bool Meshes(const SixGear& other) const;
    void StopTurning();
    void Update(float dt);
    // Hidden (in the hand) or shown, with its shadow.
    void SetHidden(bool hidden);
    bool IsHidden() const;
    float GetRadius() const;
    vx::misc::FloatVector GetPosition() const;

    ka::CImageObject* m_Object;
    // Null for a gear without a shadow of its own.
    ka::CImageObject* m_Shadow;
    vx::misc::FloatVector m_ShadowOffset;
    vx::misc::FloatVector m_HomePosition;
    float m_Angle = 0.0f;
    bool m_Visited = false;
    bool m_IsMovable = true;
    int m_Direction = 0;
    float m_ToothDepth;

private:
    void SetAngles(float angle);
};

struct SixAxle {
    explicit SixAxle(ka::CImageObject* object);
    bool Contains(const vx::misc::IntVector& point) const;

    ka::CImageObject* m_Object;
    vx::misc::FloatQuad m_Bounds;
    SixGear* m_Gear = nullptr;
};

class CSixMinigame : public CMinigame {
public:
    static constexpr const char* kTypeName = "six";
    static constexpr const char* kPlaceSound = "22_seyf_apply_sign";
    // Radians per second of a turning gear.
    static constexpr float kTurnSpeed = 2.0f;
    // How near a gear must stand to an axle at the start to be fixed on it.
    static constexpr float kFixedDistance = 10.0f;
    // Teeth touch only this much inside the sum of the radii.
    static constexpr float kMeshGap = 4.0f;
    // The axle the driver stands on; the axle left free for the player.
    static constexpr int kDriverAxle = 1;
    static constexpr int kFreeAxle = 4;
    static constexpr int kLastFixedAxle = 6;

    CSixMinigame();
    ~CSixMinigame() override;

    void Init() override;
    void Solve() override;
    void Update() override;
    bool OnPointerDown(const vx::misc::IntVector& point) override;
    bool OnPointerMove(const vx::misc::IntVector&) override { return true; }
    bool OnPutBack() override;

    // 6.4 for "_y", 8.0 for "_r", 9.6 for "_g", the last match winning; 0
    // with a log line for none.
    static float ToothDepth(const char* name);

    void UpdateRotation();
    bool CanPlace(SixGear& gear, const SixAxle& axle) const;
    bool CheckSolved() const;

    std::size_t GetGearCount() const { return m_Gears.size(); }
    SixGear* FindGear(const char* name) const;
    std::size_t GetAxleCount() const { return m_Axles.size(); }
    const SixAxle& GetAxle(int number) const { return *m_Axles[static_cast<std::size_t>(number - 1)]; }
    std::size_t GetTargetCount() const { return m_TargetGears.size(); }
    SixGear* GetDriver() const { return m_Driver; }

private:
    void Spread(SixGear& gear);
    // The puzzle's gear the hand holds, or null.
    SixGear* HeldGear() const;
    void Take(SixGear& gear);
    void SendHome(SixGear& gear);
    bool OnAxle(const SixGear& gear) const;
    static CHand* Hand();

    std::vector<std::unique_ptr<SixGear>> m_Gears;
    std::vector<SixGear*> m_TargetGears;
    std::vector<std::unique_ptr<SixAxle>> m_Axles;
    ka::CAreaObject* m_PutArea = nullptr;
    SixGear* m_Driver = nullptr;
    vx::sound::TSoundPlayer m_PlaceSound;
};

} // namespace game
