#pragma once
// The developer overlay of a scene script set: a square over the object of
// every block that waits for the player, white while the block is active,
// red once it was reported inactive, with the block's id as a tooltip;
// clicking a square executes the block. Hidden, it draws nothing and takes no
// pointer input.
#include "core/math/Color.h"
#include "core/math/Rect.h"
#include "core/math/Vector.h"

#include <memory>
#include <vector>

namespace vx::graphics {
class CRenderer;
} // namespace vx::graphics

namespace ka {

class CSceneObject;
class CSceneScripts;
namespace scripts {
class CBlockBase;
} // namespace scripts

class CCheat {
public:
    static constexpr std::int32_t kSize = 25;
    static constexpr std::int32_t kSpread = 27;

    // index: the markers already on the same object; 1 to 4 move the square
    // left, right, up, down, others keep the centre. Without an object the
    // square sits at (0, 0), after a message box when announce is set.
    CCheat(scripts::CBlockBase& block, CSceneObject* object, bool active, std::int32_t index, bool announce);

    void DrawSquare(vx::graphics::CRenderer& renderer) const;
    void DrawTooltip(vx::graphics::CRenderer& renderer) const;
    // Hovered := the square holds the point; true only when hovered and the
    // font exists, with the tooltip placed above and left of the point.
    bool Hover(const vx::misc::IntVector& point);

    scripts::CBlockBase& GetBlock() const { return m_Block; }
    CSceneObject* GetObject() const { return m_Object; }
    bool IsActive() const { return m_Active; }
    // Opaque white while active, opaque red once inactive.
    vx::misc::Color GetColor() const;
    const vx::misc::IntRect& GetRect() const { return m_Rect; }
    bool IsHovered() const { return m_Hovered; }
    const vx::misc::IntVector& GetTooltipPosition() const { return m_Tooltip; }

private:
    scripts::CBlockBase& m_Block;
    CSceneObject* m_Object;
    bool m_Active;
    vx::misc::IntRect m_Rect;
    bool m_Hovered = false;
    vx::misc::IntVector m_Tooltip;
};

class CCheatOverlay {
public:
    explicit CCheatOverlay(CSceneScripts& scripts) : m_Scripts(scripts) {}

    void SetVisible(bool visible) { m_Visible = visible; }
    bool IsVisible() const { return m_Visible; }
    void ReportActivity(scripts::CBlockBase& block, bool active);
    void Draw(vx::graphics::CRenderer& renderer);
    // True when the point lies on a marker.
    bool Hover(const vx::misc::IntVector& point);
    // True when a marker under the point executed its block.
    bool Click(const vx::misc::IntVector& point);

    const std::vector<std::unique_ptr<CCheat>>& GetActiveMarkers() const { return m_Active; }
    const std::vector<std::unique_ptr<CCheat>>& GetInactiveMarkers() const { return m_Inactive; }

private:
    static void Remove(std::vector<std::unique_ptr<CCheat>>& list, const scripts::CBlockBase& block);
    static bool Contains(const std::vector<std::unique_ptr<CCheat>>& list, const scripts::CBlockBase& block);
    void Add(std::vector<std::unique_ptr<CCheat>>& list, scripts::CBlockBase& block, CSceneObject* object, bool active);

    [[maybe_unused]] CSceneScripts& m_Scripts;
    bool m_Visible = false;
    std::vector<std::unique_ptr<CCheat>> m_Active;
    std::vector<std::unique_ptr<CCheat>> m_Inactive;
};

} // namespace ka
