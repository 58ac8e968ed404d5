#pragma once
// The strip of object icons on the bottom panel: up to 20 scene objects the
// player has taken, in the order taken (cells 0 to count - 1 are filled).
// A click on an icon puts the object into the hand; resting the pointer on
// an icon shows its label; an object entering or leaving the strip flies
// along a trail of particles (4 flight slots used in turn, 1000 px/s).
// Objects whose hint is "staged" show a counter "0/3" to "3/3". While a
// hidden-object scene is active the strip shows that scene's list instead.
//
// Its block of the saved game: held-in-inventory (int32 boolean), the held
// path, the returning path (96-byte names), n, then n paths in cell order
// without the held object. Load checks the whole block before it changes
// anything; a damaged block is refused.
#include "anim/ParticleSystem.h"
#include "core/math/Vector.h"
#include "game/play/hud/HintEffect.h"
#include "scene/SaveStream.h"
#include "sound/SoundPlayer.h"

#include <array>
#include <cstdint>

namespace ka {
class CQuestLevel;
class CSceneObject;
} // namespace ka
namespace vx::graphics {
class CFont;
class CRenderer;
class CTexture;
} // namespace vx::graphics
namespace vx::misc::anim {
class CClip;
} // namespace vx::misc::anim

namespace game {

class CHand;
class CHud;
class CViewManager;

class CInventory {
public:
    static constexpr int kCellCount = 20;
    static constexpr int kFlightCount = 4;
    static constexpr int kCellStep = 115;
    static constexpr int kCellSize = 90;
    // Clicks reach the cells that start before this (the panel's width).
    static constexpr int kClickWidth = 1175;
    static constexpr float kFlightSpeed = 1000.0f; // px per second
    static constexpr float kLabelDelay = 1.0f;     // counted twice per frame: 0.5 s of rest
    static constexpr std::uint16_t kStagedFlags[] = {8, 16, 32};

    struct Cell {
        vx::misc::IntVector Position;
        ka::CSceneObject* Object = nullptr;
        vx::graphics::CTexture* Icon = nullptr;
        // Flying: the icon is not drawn in the cell.
        bool Taking = false;
    };
    struct Flight {
        vx::graphics::CTexture* Icon = nullptr;
        vx::misc::anim::CParticleSystem Trail;
        vx::misc::anim::CParticleSystem Head;
        vx::misc::FloatVector Position;
        ka::CSceneObject* Object = nullptr;
        bool ToInventory = false;
    };

    CInventory();
    virtual ~CInventory();
    CInventory(const CInventory&) = delete;
    CInventory& operator=(const CInventory&) = delete;

    // `hud` gives the labels; any may be null in tests.
    virtual void Init(CHand* hand, CViewManager* views, const CHud* hud);
    // The hint button's inventory marker, drawn with the strip.
    void SetHintMarker(vx::misc::anim::CClip* marker) { m_HintMarker = marker; }
    virtual void SetRect(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);
    virtual void Update(bool notHogMode);
    virtual void Draw(vx::graphics::CRenderer& renderer);
    virtual void DrawLabel(vx::graphics::CRenderer& renderer);
    virtual bool OnPointerMove(const vx::misc::IntVector& point);
    virtual bool OnPointerDown(const vx::misc::IntVector& point);

    virtual void AddItem(ka::CSceneObject* object, bool animate);
    virtual bool RemoveItem(ka::CSceneObject* object);
    // The hand puts an object back with animation: to its cell, or to its
    // place in the scene (shown again on arrival).
    virtual void StartReturnFlight(ka::CSceneObject* object);
    virtual bool Contains(const ka::CSceneObject* object) const;
    ka::KeyString GetItemNameAt(const vx::misc::IntVector& point) const;

    virtual void Save(ka::CSaveWriter& writer) const;
    virtual bool Load(ka::CSaveReader& reader, ka::CQuestLevel& level);
    // The level goes: every cell and flight lets go of its object.
    virtual void Clear();

    // ---- State, as the HUD, the hint button, the tutorial and tests read it ----
    std::int32_t GetCount() const { return m_Count; }
    const Cell& GetCell(int index) const { return m_Cells[index]; }
    const Flight& GetFlight(int index) const { return m_Flights[index]; }
    int GetNextFlight() const { return m_NextFlight; }
    const vx::misc::IntVector& GetOrigin() const { return m_Origin; }
    const CHintEffect& GetLabel() const { return m_Label; }
    // "0/3" to "3/3" for a staged object.
    static const char* StageText(const ka::CSceneObject& object);

private:
    // The cell under the point (origin-relative test of clicks); -1 when none.
    int HitCell(const vx::misc::IntVector& point) const;
    void HideLabel();
    Flight& NextFlight();
    void StartParticles(Flight& flight);
    vx::misc::FloatVector ScenePosition(const ka::CSceneObject& object) const;
    int FirstCellOf(const ka::CSceneObject* object) const;
    int LastCellOf(const ka::CSceneObject* object) const;

    float m_HoverTime = 0.0f;
    vx::misc::IntVector m_LastPointer{-10000, -10000};
    CHintEffect m_Label;
    bool m_LabelShown = false;
    vx::graphics::CFont* m_Font = nullptr;
    vx::misc::anim::CClip* m_HintMarker = nullptr;
    int m_Hovered = -1;
    std::array<Cell, kCellCount> m_Cells;
    std::int32_t m_Count = 0;
    std::array<Flight, kFlightCount> m_Flights;
    int m_NextFlight = 0;
    vx::misc::IntVector m_Origin;
    std::int32_t m_CellOffset = 0;
    vx::sound::TSoundPlayer m_TakeSound;
    float m_Scale = 1.0f;
    CHand* m_Hand = nullptr;
    CViewManager* m_Views = nullptr;
    const CHud* m_Hud = nullptr;
};

} // namespace game
