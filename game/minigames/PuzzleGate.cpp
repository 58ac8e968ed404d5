/*
 * Reads a gate object's flag through the game window and passes remarks to the HUD's bubble.
 * IsOpen looks the object up afresh at each call and keeps no pointer, so the answer follows the
 * flag as it is now.
 */
#include "game/minigames/PuzzleGate.h"

#include "core/log/Log.h"
#include "game/play/hud/Hud.h"
#include "game/play/views/ViewManager.h"
#include "game/play/window/GameWindow.h"
#include "scene/Scene.h"

namespace game {

bool CPuzzleGate::IsOpen() const
{
    CGameWindow* window = CGameWindow::Instance();
    const ka::CScene* scene = window ? window->GetViewManager().FindScene(m_Scene) : nullptr;
    const ka::CSceneObject* object = scene ? scene->FindObject(m_Object) : nullptr;
    if (!object) {
        // m_Logged is mutable so that this const query can remember its warning and not repeat it
        // at every call.
        if (!m_Logged)
            vx::core::CLog::Instance().Write("game", vx::core::CLog::Warning,
                                             "%s: no gate '%s/%s', the puzzle counts it as open", m_Puzzle, m_Scene,
                                             m_Object);
        m_Logged = true;
        return true;
    }
    return !object->HasFlag(kShutFlag);
}

void ShowPuzzleRemark(std::int32_t textId)
{
    CGameWindow* window = CGameWindow::Instance();
    if (!window) return;
    CHud& hud = window->GetHud();
    if (hud.GetAura() == 0) hud.GetBubble().ShowText(textId, false);
}

} // namespace game
