#pragma once
// The cake, registered as "cake": decorations lying round the cake are taken
// into the hand and dropped on the area of the cake that takes their kind,
// where their final-place picture fades in (or plays its clip). The lid
// hides the rose, which goes into the inventory and is placed last; the 19th
// placement solves the puzzle. With tutorials on, the lid stays shut until
// 18 decorations are placed, and the tutorial "kitchen_part2" starts then.
//
// Scene objects, by name: a decoration to take ends in "1", its picture in
// the hand is the texture "scenes_01_Cake_" + its name ending in "2", its
// final place the object of its name ending in "3" (hidden at the start),
// with an optional clip "clip_" + that name. Drop areas "area1", "area2",
// "area3", "area_ros"; "lid", "rose_1", the clip "clip_cap".
//
// Saved: the placed count, one int32. Every press but a take captures the
// game state, so the scene's flags and the count stay in step.
#include "game/play/minigame/Minigame.h"

#include <cstdint>
#include <vector>

namespace ka {
class CClipObject;
class CSceneObject;
} // namespace ka

namespace game {

class CCakeObject {
public:
    CCakeObject(ka::CSceneObject* object, ka::CClipObject* clip) : m_Object(object), m_Clip(clip) {}

    // Shown as a placed decoration: its fade starts from 0, its clip from the
    // beginning.
    void Activate();
    void Update(float dt);

    ka::CSceneObject* GetObject() const { return m_Object; }
    // Null when the scene has no clip of its name.
    ka::CClipObject* GetClip() const { return m_Clip; }
    bool IsActive() const { return m_Active; }

private:
    ka::CSceneObject* m_Object;
    ka::CClipObject* m_Clip;
    bool m_Active = false;
};

class CCakeMinigame : public CMinigame {
public:
    static constexpr const char* kTypeName = "cake";
    static constexpr const char* kIconPrefix = "scenes_01_Cake_";
    static constexpr const char* kTutorial = "kitchen_part2";
    static constexpr const char* kRose = "rose_1";
    static constexpr const char* kLid = "lid";
    static constexpr const char* kCapClip = "clip_cap";
    // Every decoration placed, the rose last.
    static constexpr std::int32_t kPlacements = 19;
    // Placed before the lid opens with tutorials on, and when the tutorial starts.
    static constexpr std::int32_t kBeforeRose = 18;

    enum class Kind { None, Candle, Flower, Snail, Cream, Butterfly, Rose };

    void Init() override;
    void Solve() override;
    void Update() override;
    bool OnPointerDown(const vx::misc::IntVector& point) override;
    bool OnPointerMove(const vx::misc::IntVector&) override { return true; }
    bool IsPieceAt(const vx::misc::IntVector& point) override;
    // No skip is offered here: the HUD serves the strip in a close-up only
    // without one, and the rose can only be taken from the strip.
    void OnActivate() override;
    void Save(ka::CSaveWriter& writer) const override;
    // A count outside 0 to 19 refuses the saved game.
    bool Load(ka::CSaveReader& reader) override;

    // The kind a name gives; a name ending in "3" (a placed one) gives none.
    static Kind KindOf(const char* name);
    // Whether the drop area of that name takes the object of that name.
    static bool Accepts(const char* area, const char* held);

    std::int32_t GetPlacedCount() const { return m_Placed; }
    const std::vector<CCakeObject>& GetObjects() const { return m_Objects; }
    const CCakeObject* FindCakeObject(const ka::CSceneObject* object) const;

private:
    // Shut while tutorials are on and fewer than 18 are placed.
    void OpenLid();
    void Place(ka::CSceneObject& area, ka::CSceneObject& held);
    void CaptureState();

    std::vector<CCakeObject> m_Objects;
    std::int32_t m_Placed = 0;
};

} // namespace game
