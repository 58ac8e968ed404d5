#pragma once
// The button at the right end of the bottom panel. The HUD holds two at the
// same place: the hint button (kind 0) and the skip button (kind 1), both
// drawn with the images of the button "hint".
//
// A press on a ready hint button looks for the next useful action from the
// top view down (an object of this scene, an inventory item's target, an
// exit toward the scene where work waits) and marks it with animated
// markers; a close-up with nothing to do is closed at once and the scene
// below is searched, so the search ends after at most one pass per open
// close-up. A press on a ready skip button solves the running minigame.
// After a use the button activates for 2.6 s (its images wipe away from the
// top) and recharges for a time set by the difficulty (they fill again from
// the bottom). A press whose action fails leaves the button ready, but its
// markers stay until the button is next ready. A marker is drawn only while
// its room is the top view, and it ends once its object is found, used up or
// no longer wanted, or its room is left.
//
// The skip button is never given the view manager; it has no aura branch.
// A disabled skip button does not recharge, and a puzzle that cannot be
// skipped (by its scene or by its type) counts as disabled, so the HUD shows
// the hint button for it.
#include "anim/Clip.h"
#include "core/math/Vector.h"
#include "game/play/hud/Button.h"
#include "scene/SaveStream.h"
#include "sound/SoundPlayer.h"

#include <cstdint>

namespace ka {
class CScene;
class CSceneObject;
class CSceneView;
} // namespace ka
namespace vx::graphics {
class CRenderer;
} // namespace vx::graphics

namespace game {

class CInventory;
class CViewManager;

class CHintButton {
public:
    enum Kind : std::uint8_t { kHint = 0, kSkip = 1 };
    enum State : std::int32_t { kReady = 0, kActivating = 1, kRecharging = 2 };
    // Both kinds share one place and one set of images.
    static constexpr int kX = 1765;
    static constexpr int kY = 975;
    static constexpr std::int32_t kActivationMs = 2600;
    static constexpr std::int32_t kLampFadeMs = 500;
    static constexpr std::int32_t kNormalHintMs = 30000;
    static constexpr std::int32_t kHardHintMs = 60000;
    static constexpr std::int32_t kNormalSkipMs = 60000;
    static constexpr std::int32_t kHardSkipMs = 120000;
    static constexpr float kMarkerScale = 1.5f;
    // The inventory marker sits on the middle of a 90-pixel cell.
    static constexpr int kCellMiddle = 45;
    static constexpr const char* kMarkerClip = "clip_hint_bum";
    static constexpr const char* kSound = "effects_hint";
    static constexpr const char* kBackArea = "back_area";
    static constexpr const char* kAuraHint = "aura";

    explicit CHintButton(int kind);
    virtual ~CHintButton();
    CHintButton(const CHintButton&) = delete;
    CHintButton& operator=(const CHintButton&) = delete;

    // The views and the inventory, which draws the inventory marker.
    virtual void Init(CViewManager* views, CInventory* inventory);
    virtual void Update();
    virtual void Draw(vx::graphics::CRenderer& renderer);
    // Each acts only when ready; all three take the event.
    virtual bool OnPointerDown(const vx::misc::IntVector& point);
    virtual bool OnPointerMove(const vx::misc::IntVector& point);
    virtual bool OnPointerUp(const vx::misc::IntVector& point);
    // The button's click: the recharge times from the difficulty, and when
    // ready the action, which starts the activation when it succeeds.
    void OnPressed();
    // The recharge starts over (the skip button on every start of a minigame).
    virtual void Restart();
    // Some close-ups never allow the skip, whatever is asked.
    virtual void SetEnabledForMinigame(bool enabled, const char* minigameScene);
    // The skip is allowed: enabled, and the running puzzle can be skipped.
    virtual bool IsEnabled() const;
    // Inside the button's image.
    virtual bool Contains(const vx::misc::IntVector& point) const;
    // Ends the recharge at once (the developer key).
    virtual void FinishRecharge();

    int GetKind() const { return m_Kind; }
    std::int32_t GetState() const { return m_State; }
    std::int32_t GetElapsed() const { return m_Elapsed; }
    // The recharge time of this button's kind.
    std::int32_t GetRechargeMs() const { return m_Kind == kSkip ? m_SkipRechargeMs : m_HintRechargeMs; }
    // The objects the two markers stand on; null when hidden.
    ka::CSceneObject* GetMarkedObject(int marker) const { return m_Markers[marker == 1 ? 1 : 0].Object; }
    const vx::misc::anim::CClip& GetMarkerClip(int marker) const { return m_Markers[marker == 1 ? 1 : 0].Clip; }
    // Whether Draw shows the marker now.
    bool IsMarkerShown(int marker) { return IsMarkerShown(m_Markers[marker == 1 ? 1 : 0]); }
    const vx::misc::anim::CClip& GetInventoryMarker() const { return m_InventoryMarker; }
    const vx::misc::anim::CClip& GetLampClip() const { return m_Lamp; }
    const vx::misc::anim::CClip& GetGreyClip() const { return m_Grey; }
    const vx::misc::anim::CClip& GetColourClip() const { return m_Colour; }
    vx::misc::anim::CClip& GetPanelClip() { return m_Panel; }
    // The top of the region the button's images are drawn in; kY - 1 when whole.
    float GetWipeLine() const;

    // State and elapsed ms, 8 bytes. A state the button does not have, or a
    // negative time, loads as ready. Markers are not saved.
    virtual void Save(ka::CSaveWriter& writer) const;
    virtual bool Load(ka::CSaveReader& reader);

protected:
    struct Marker {
        vx::misc::anim::CClip Clip;
        ka::CSceneObject* Object = nullptr;
        // The room whose view shows the marker.
        ka::CScene* Scene = nullptr;
        // Set when an action block of the room waits for this item on the
        // object: the marker ends once none does.
        bool Wanted = false;
        ka::KeyString Item;
    };

    // The action of a press; false leaves the state as it is.
    bool DoHint();
    bool DoSkip();
    void SetState(std::int32_t state);
    void ReadRechargeTimes();
    // Marker 1 on the object at that design-space point, with the sound.
    void MarkTarget(ka::CSceneObject& target, const vx::misc::FloatVector& at, ka::CScene& scene,
                    const ka::KeyString& item);
    // Marker 2 on the object that would accept the target, if any.
    void MarkAcceptor(ka::CScene& scene, const ka::CSceneView& view, const ka::CSceneObject& target);
    void HideMarkers();
    // Ends the markers whose object is found, used or left behind.
    void EndSpentMarkers();
    // Whether the top open view shows the marker's room.
    bool IsMarkerShown(const Marker& marker);

    CBaseButton<CHintButton> m_Button;
    vx::misc::anim::CClip m_Lamp;
    vx::misc::anim::CClip m_Grey;
    vx::misc::anim::CClip m_Colour;
    std::uint8_t m_Kind = kHint;
    bool m_Enabled = true;
    vx::misc::anim::CClip m_Panel;
    vx::sound::TSoundPlayer m_Sound;
    Marker m_Markers[2];
    vx::misc::anim::CClip m_InventoryMarker;
    std::int32_t m_State = kReady;
    std::int32_t m_Elapsed = 0;
    std::int32_t m_HintRechargeMs = kNormalHintMs;
    std::int32_t m_SkipRechargeMs = kNormalSkipMs;
    CViewManager* m_Views = nullptr;
    CInventory* m_Inventory = nullptr;
};

} // namespace game
