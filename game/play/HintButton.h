#pragma once
// The button at the right end of the bottom panel. The HUD holds two at the
// same place: the hint button (kind 0) and the skip button (kind 1).
// Stand-in: it shows nothing and finds no hint; it keeps its state and the
// time in it, answers the HUD's pointer events and writes its save fields,
// so the HUD block has its final layout.
#include "core/math/Vector.h"
#include "scene/SaveStream.h"

#include <cstdint>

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

    explicit CHintButton(int kind);
    virtual ~CHintButton() = default;

    virtual void Init(CViewManager* views, CInventory* inventory);
    virtual void Update() {}
    virtual void Draw(vx::graphics::CRenderer&) {}
    // Each acts only when ready; all three take the event.
    virtual bool OnPointerDown(const vx::misc::IntVector&) { return true; }
    virtual bool OnPointerMove(const vx::misc::IntVector&) { return true; }
    virtual bool OnPointerUp(const vx::misc::IntVector&) { return true; }
    // The recharge starts over (the skip button on every start of a minigame).
    virtual void Restart();
    // Some close-ups never allow the skip, whatever is asked.
    virtual void SetEnabledForMinigame(bool enabled, const char* minigameScene);
    virtual bool IsEnabled() const { return m_Enabled; }
    // Inside the button's image.
    virtual bool Contains(const vx::misc::IntVector&) const { return false; }
    // Ends the recharge at once.
    virtual void FinishRecharge() {}

    int GetKind() const { return m_Kind; }
    std::int32_t GetState() const { return m_State; }
    std::int32_t GetElapsed() const { return m_Elapsed; }

    // State and elapsed ms, 8 bytes.
    virtual void Save(ka::CSaveWriter& writer) const;
    virtual bool Load(ka::CSaveReader& reader);

protected:
    std::uint8_t m_Kind = kHint;
    bool m_Enabled = true;
    std::int32_t m_State = kReady;
    std::int32_t m_Elapsed = 0;
    CViewManager* m_Views = nullptr;
    CInventory* m_Inventory = nullptr;
};

} // namespace game
