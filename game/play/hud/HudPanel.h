#pragma once
// The decorated bar at the bottom of the game screen: a base with a moving
// rock that carries the inventory strip, side pieces, a light on a stone
// with rising particles, a burst and a hint marker. When nothing needs the
// panel for 1.2 s the rock runs towards lit and the light comes on; a
// minigame, a hidden-object scene, a take, a hint and the hidden-object list
// switch it off again. A strip around the stone leads back to the main
// scene's "back" neighbour.
//
// Light states: 0 lit, 1 going dark, 2 dark, 3 lighting. A run lasts the
// rock's duration D; the light fades over its last quarter E = D / 4 (with
// E = 0 the end alpha is set at once). When the base clip lacks "rock" or
// "rock copy 1", or the light clip lacks "stone", the panel stands still:
// one log line, the light lit and the inventory rectangle where it was.
#include "anim/Clip.h"
#include "core/math/Rect.h"
#include "core/math/Vector.h"

#include <cstdint>
#include <string>

namespace vx::misc::anim {
class CClipObject;
} // namespace vx::misc::anim

namespace game {

class CHud;

class CHudPanel {
public:
    enum Light : std::int32_t { kLit = 0, kGoingDark = 1, kDark = 2, kLighting = 3 };
    static constexpr std::int32_t kIdleBeforeLightMs = 1200;
    static constexpr std::int32_t kStripWidth = 1330;
    static constexpr std::int32_t kStripHeight = 90;

    void Init(CHud* hud);
    void Update(bool lightAllowed);
    void DrawBase(vx::graphics::CRenderer& renderer);
    void DrawOverlay(vx::graphics::CRenderer& renderer);
    void OnPointerMove(const vx::misc::IntVector& point);
    // True when the press went to the back strip or lies on the panel's images.
    bool OnPointerDown(const vx::misc::IntVector& point);
    // Switches the light off; acts only on a rock that rests lit.
    bool ResetLight();
    // ResetLight now, or as soon as it can act.
    void KeepLightOff();
    const vx::misc::IntRect& GetInventoryRect() const { return m_InventoryRect; }
    // On the base clip or the sides clip.
    bool IsHit(const vx::misc::IntVector& point) const;
    bool IsBackUnderPointer() const;
    // The main scene's "back" neighbour in arrows.xml; empty without one.
    const std::string& GetBackScene() const;
    // A level change: the next query reads arrows.xml again.
    void ForgetBackScene() { m_BackKnown = false; }
    // The stone where the rock has moved it.
    vx::misc::FloatVector GetStonePosition() const;
    vx::misc::IntRect GetBackStrip() const;
    // The hint marker opaque and started.
    void ShowBackHint();

    // ---- State, as the HUD and tests read it ----
    std::int32_t GetLightState() const { return m_LightState; }
    std::int32_t GetIdleTime() const { return m_IdleTime; }
    std::int32_t GetRunTime() const { return m_RunTime; }
    bool IsStill() const { return !m_Rock; }
    vx::misc::FloatVector GetRockPosition() const;
    const vx::misc::anim::CClip& GetLightClip() const { return m_LightClip; }
    const vx::misc::anim::CClip& GetHintMarker() const { return m_HintMarker; }

private:
    bool RunEnded() const;
    vx::misc::FloatVector RockOffset() const;

    CHud* m_Hud = nullptr;
    std::int32_t m_LightState = kLit;
    // The panel's centre until a run places it.
    vx::misc::IntRect m_InventoryRect{960, 540, 0, 0};
    std::int32_t m_IdleTime = 0;
    std::int32_t m_RunTime = 0;
    // Null while the panel stands still.
    vx::misc::anim::CClipObject* m_Rock = nullptr;
    vx::misc::anim::CClipObject* m_RockCopy = nullptr;
    vx::misc::FloatVector m_StoneBase;
    vx::misc::FloatVector m_RockBase;
    vx::misc::IntVector m_LastPointer;
    vx::misc::anim::CClip m_BaseClip;
    vx::misc::anim::CClip m_LightClip;
    vx::misc::anim::CClip m_ParticlesUp;
    vx::misc::anim::CClip m_Burst;
    vx::misc::anim::CClip m_Sides;
    vx::misc::anim::CClip m_HintMarker;
    bool m_LightOffPending = false;
    // GetBackScene's answer for the main scene named m_BackOf: the cursor
    // asks on every pointer move, and arrows.xml does not change in a game.
    mutable std::string m_BackOf;
    mutable std::string m_BackScene;
    mutable bool m_BackKnown = false;
};

} // namespace game
