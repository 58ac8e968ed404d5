#pragma once
// The three coupled rings, registered as "micro": "circle1" to "circle3" are
// turned by dragging about their centre, and turning one turns one or both
// of the others by the coupling of the puzzle's variant (the block's first
// argument, 1 to 3). While the rings are out of line the variant's sample
// picture shows blurred; once they line up it is sharp, the rings stop and
// the variant's tube in "29_Table" loses flag 64.
//
// A variant outside 1 to 3 (or an argument that is no number) is logged
// once: the rings neither shuffle nor turn, and only the skip ends the
// puzzle. The save key keeps the variant after solving, so a game saved
// during the finish effect still matches the puzzle it re-creates. Nothing
// else is saved: a reloaded puzzle is shuffled anew.
#include "core/math/Vector.h"
#include "game/play/minigame/Minigame.h"

#include <array>

namespace ka {
class CImageObject;
class CSceneObject;
} // namespace ka

namespace game {

struct CMicroRing {
    // Ignored for a full turn or more either way.
    void Turn(float a);
    void SetAngle(float a);

    ka::CImageObject* Image = nullptr;
    float Angle = 0.0f;
};

class CMicroMinigame : public CMinigame {
public:
    static constexpr const char* kTypeName = "micro";
    static constexpr int kRings = 3;
    static constexpr float kFullTurn = 6.28318f;
    static constexpr float kAligned = 0.01f;
    static constexpr int kShuffleSteps = 30;
    static constexpr int kShuffleRestart = 15;
    static constexpr std::uint16_t kTubeFlag = 64;
    // Per variant: the tube that opens and the sample's picture.
    static constexpr const char* kTubes[kRings] = {"29_Table/tube_m", "29_Table/tube_y", "29_Table/tube_r"};
    static constexpr const char* kSamples[kRings] = {"pink", "d_pink", "red"};
    // Coupling[variant - 1][turned ring - 1][ring - 1]: +1 with the turn, -1
    // against it, 0 stays.
    static constexpr int kCoupling[kRings][kRings][kRings] = {
        {{1, 0, -1}, {-1, 1, -1}, {0, -1, 1}},
        {{1, 0, 1}, {1, 1, -1}, {-1, 0, 1}},
        {{1, -1, -1}, {-1, 1, 1}, {1, -1, 1}},
    };

    void Init() override;
    // The tube keeps its flag.
    void Solve() override { OnSolved(false); }
    void Update() override;
    bool OnPointerDown(const vx::misc::IntVector& point) override;
    bool OnPointerUp(const vx::misc::IntVector& point) override;
    bool OnPointerMove(const vx::misc::IntVector& point) override;
    bool IsPieceAt(const vx::misc::IntVector& point) override;
    ka::KeyString GetSaveKey() const override;

    // The coupling row of the variant and the turned ring (1 to 3).
    void TurnRings(float a, int ring);
    // Sets the blur pictures; true when the rings are in line.
    bool CheckAlignment();
    void SnapIfAligned();
    // 0 for three equal angles up to 1 for three 120 degrees apart.
    float GetMisalignment() const;

    int GetVariant() const { return m_Variant; }
    bool HasValidVariant() const { return m_Variant >= 1 && m_Variant <= kRings; }
    const CMicroRing& GetRing(int ring) const { return m_Rings[static_cast<std::size_t>(ring - 1)]; }
    CMicroRing& Ring(int ring) { return m_Rings[static_cast<std::size_t>(ring - 1)]; }
    int GetGrabbed() const { return m_Grabbed; }
    bool IsActive() const { return m_Active; }
    ka::CSceneObject* GetTube() const { return m_Tube; }
    ka::CImageObject* GetBlur(int which) const { return which == 0 ? m_Sample : which == 1 ? m_Blur : m_Blur1; }

private:
    // The ring (1 to 3) whose picture holds the scene point; 0 for none.
    int RingAt(const vx::misc::IntVector& at);

    std::array<CMicroRing, kRings> m_Rings{};
    int m_Grabbed = 0;
    vx::misc::FloatVector m_Last;
    int m_Variant = 0;
    ka::CSceneObject* m_Tube = nullptr;
    ka::CImageObject* m_Sample = nullptr;
    ka::CImageObject* m_Blur = nullptr;
    ka::CImageObject* m_Blur1 = nullptr;
    bool m_Active = false;
    bool m_SolvedPending = false;
    bool m_Solved = false;
};

} // namespace game
