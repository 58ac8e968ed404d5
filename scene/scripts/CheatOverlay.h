#pragma once
// The developer overlay of a scene script set: markers over the blocks that
// wait for the player, clickable to execute them. For now it only keeps its
// visible switch: it has no markers yet, so it draws nothing and takes no
// pointer input.
#include "core/math/Vector.h"

namespace vx::graphics {
class CRenderer;
}

namespace ka {

class CSceneScripts;
namespace scripts {
class CBlockBase;
}

class CCheatOverlay {
public:
    explicit CCheatOverlay(CSceneScripts& scripts) : m_Scripts(scripts) {}

    void SetVisible(bool visible) { m_Visible = visible; }
    bool IsVisible() const { return m_Visible; }
    void ReportActivity(scripts::CBlockBase&, bool) {}
    void Draw(vx::graphics::CRenderer&) {}
    // True when the point lies on a marker.
    bool Hover(const vx::misc::IntVector&) { return false; }
    // True when a marker under the point executed its block.
    bool Click(const vx::misc::IntVector&) { return false; }

private:
    [[maybe_unused]] CSceneScripts& m_Scripts;
    bool m_Visible = false;
};

} // namespace ka
