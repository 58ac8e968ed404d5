#pragma once
// The ring of seven tokens, registered as "luk": token n belongs on slot n of
// a ring. Two tokens two slots apart trade places, travelling through the
// crossing point between their slots while they turn; a token on its own
// slot stands raised. Init shuffles the ring with the game's random numbers
// (14 silent swaps); the swap that brings the last token home solves it.
//
// Scene objects per slot n: the token image "n", the ring point "0n", the
// point "_n" that gives the slot's raise, the click area "an"; per pair two
// apart a crossing area "ab" or "ba". Nothing is saved: a reloaded puzzle is
// shuffled anew.
#include "core/math/Vector.h"
#include "game/minigames/Spline.h"
#include "game/play/minigame/Minigame.h"

#include <memory>
#include <string>
#include <vector>

namespace ka {
class CAreaObject;
class CImageObject;
class CScene;
} // namespace ka

namespace game {

class CLukToken {
public:
    static constexpr float kLiftSeconds = 0.5f;

    // On its own slot n (the image's name), lowered where the image stands.
    CLukToken(ka::CImageObject& image, const ka::CAreaObject& ring, const ka::CAreaObject& raise,
              ka::CAreaObject& click);

    // Lift time += dt; within 0 and 0.5 s the image takes the lift path's
    // point for it.
    void Lift(float dt);
    // The image at the point plus the home offset turned by the angle.
    void Place(const vx::misc::FloatVector& point, float angle);
    // The image's size: the full size times the factor.
    void SetScale(float factor);
    // Stands on that slot from now on, at the image's present angle.
    void SetSlot(const std::string& name);
    bool HitTest(const vx::misc::IntVector& point) const;
    bool IsHome() const { return m_Slot == m_Name; }

    ka::CImageObject& GetImage() const { return *m_Image; }
    const std::string& GetName() const { return m_Name; }
    const std::string& GetSlot() const { return m_Slot; }
    int GetSlotNumber() const;
    float GetAngle() const { return m_Angle; }
    float GetLiftTime() const { return m_LiftTime; }
    void SetLiftTime(float t) { m_LiftTime = t; }
    ka::CAreaObject* GetClickArea() const { return m_Click; }
    void SetClickArea(ka::CAreaObject* area) { m_Click = area; }
    bool IsScaled() const { return m_Scaled; }

private:
    ka::CImageObject* m_Image;
    ka::CAreaObject* m_Click;
    std::string m_Name;
    std::string m_Slot;
    float m_Angle = 0.0f;
    vx::misc::FloatVector m_HomeOffset;
    TSplineFunc<vx::misc::FloatVector> m_LiftPath;
    float m_LiftTime = kLiftSeconds;
    vx::misc::FloatVector m_FullSize;
    bool m_Scaled = false;
};

// One trade of two tokens: down from home (0.5 s) when one is home, the
// travel through the crossing point (1 s), up into home (0.5 s) when one
// arrives there.
class CLukSwap {
public:
    static constexpr float kTravelSeconds = 1.0f;

    CLukSwap(const ka::CScene& scene, CLukToken& a, CLukToken& b, bool silent);
    void Update(float dt);
    bool IsDone() const { return m_Done; }
    int GetPhase() const { return m_Phase; }
    // The turn the pair makes: +1 or -1 times the full angle.
    float GetSign() const { return m_Sign; }
    float GetTurn() const { return m_Turn; }

private:
    void Finish();

    CLukToken* m_A;
    CLukToken* m_B;
    TSplineFunc<vx::misc::FloatVector> m_PathA, m_PathB;
    TSplineFunc<float> m_TurnA, m_TurnB;
    float m_Time = 0.0f;
    int m_Phase = 1;
    bool m_Done = false;
    bool m_Silent;
    float m_Sign = 1.0f;
    float m_Turn = 0.0f;
};

class CLukMinigame : public CMinigame {
public:
    static constexpr const char* kTypeName = "luk";
    static constexpr int kSlots = 7;
    static constexpr int kShuffleSwaps = 14;
    static constexpr float kShuffleStep = 0.11f;
    // A candidate grows to 1 + pulse x this / 128 at the pulse's height.
    static constexpr float kPulseGrowth = 0.12f;
    static constexpr const char* kPickSound = "04_crash_mini_pick";
    static constexpr const char* kSetSound = "04_crash_mini_set";

    CLukMinigame();
    ~CLukMinigame() override;

    void Init() override;
    // The tokens stay where they are.
    void Solve() override { OnSolved(false); }
    void Update() override;
    void Draw(vx::graphics::CRenderer& renderer) override;
    bool OnPointerDown(const vx::misc::IntVector& point) override;
    bool OnPointerMove(const vx::misc::IntVector& point) override;
    bool IsPieceAt(const vx::misc::IntVector& point) override;

    // Slot numbers two steps apart around the ring.
    static bool AreTwoApart(int a, int b);
    // The slot numbers of the selected token's candidates.
    static int CandidateSlot(int slot, int step);

    std::size_t GetTokenCount() const { return m_Tokens.size(); }
    CLukToken& GetToken(std::size_t index) const { return *m_Tokens[index]; }
    // The token on that slot, null when there is none.
    CLukToken* TokenOnSlot(int slot) const;
    const CLukToken* GetSelected() const { return m_Selected; }
    const CLukToken* GetHovered() const { return m_Hovered; }
    const CLukSwap* GetSwap() const { return m_Swap.get(); }
    int GetPulse() const { return m_Pulse; }
    bool AreAllHome() const;

private:
    void Select(CLukToken* token);
    // The first token whose picture holds the scene point; null for none.
    CLukToken* TokenAt(const vx::misc::IntVector& at) const;
    bool IsCandidate(const CLukToken& token) const;

    std::vector<std::unique_ptr<CLukToken>> m_Tokens;
    std::unique_ptr<CLukSwap> m_Swap;
    CLukToken* m_Selected = nullptr;
    CLukToken* m_Hovered = nullptr;
    int m_PulseTime = 0;
    int m_Pulse = 0;
    bool m_SolvedPending = false;
    bool m_Solved = false;
};

} // namespace game
