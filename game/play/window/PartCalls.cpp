// What the window's parts ask of, or tell, a part above their own folder:
// each goes to the part the window owns, so the parts' own files need only
// the folders below them.
#include "game/play/hud/BubbleHelp.h"
#include "game/play/hud/Diary.h"
#include "game/play/hud/Hand.h"
#include "game/play/hud/Hud.h"
#include "game/play/hud/Inventory.h"
#include "game/play/minigame/Minigame.h"
#include "game/play/minigame/MinigameManager.h"
#include "game/play/story/CutscenePlayer.h"
#include "game/play/story/TutorManager.h"
#include "game/play/window/GameWindow.h"

namespace game {

// Like the other forwards here, this dereferences the owned part with no null test, so it may be
// called only while the window holds its parts.
bool CGameWindow::IsTutorialRunning() const { return m_Tutor->IsRunning(); }

ka::KeyString CGameWindow::GetTutorialObject() const { return m_Tutor->GetCurrentObject(); }

// Looks only at the mode the HUD reports now, so the answer is false as soon as GetMode gives
// anything but the diary.
bool CGameWindow::IsDiaryOpen() const { return m_Hud->GetMode() == CHud::kDiaryMode; }

void CGameWindow::EnterHogMode() { m_Hud->PushMode(CHud::kHogMode); }

// Pops without checking which mode is current, unlike LeaveMinigameMode, so a call has to pair
// with an earlier EnterHogMode, after modes pushed since then have been popped.
void CGameWindow::LeaveHogMode() { m_Hud->PopMode(); }

void CGameWindow::EnterMinigameMode() { m_Hud->PushMode(CHud::kMinigameMode); }

bool CGameWindow::LeaveMinigameMode()
{
    // When the HUD is in some other mode, nothing is popped and the caller gets false, so a
    // closing puzzle does not take away a mode that is not the minigames'.
    if (m_Hud->GetMode() != CHud::kMinigameMode) return false;
    m_Hud->PopMode();
    return true;
}

std::int32_t CGameWindow::GetQuestItemLabel(const char* objectName) const
{
    return m_Hud->GetQuestItemLabel(objectName);
}

ka::CSceneObject* CGameWindow::GetHeldObject() const { return m_Hud->GetHand().GetHeldObject(); }

void CGameWindow::ReleaseHand() { m_Hud->GetHand().Release(); }

void CGameWindow::LeaveHandScene(const ka::CScene& scene) { m_Hud->GetHand().LeaveScene(scene); }

void CGameWindow::AddToInventory(ka::CSceneObject* object, bool animate)
{
    m_Hud->GetInventory().AddItem(object, animate);
}

void CGameWindow::KeepPanelLightOff() { m_Hud->KeepPanelLightOff(); }

void CGameWindow::ShowBubbleText(std::int32_t textId) { m_Hud->GetBubble().ShowText(textId, false); }

void CGameWindow::SetDiaryScene(ka::CScene* scene) { m_Hud->GetDiary().SetScene(scene); }

bool CGameWindow::IsCutsceneBusy() const { return m_Cutscenes->IsBusy(); }

void CGameWindow::DrawMinigamesInScene(vx::graphics::CRenderer& renderer, const ka::CScene* scene)
{
    m_Minigames->DrawInScene(renderer, scene);
}

const ka::CSceneObject* CGameWindow::GetMinigameForeground() const
{
    // The cast gives null both when there is no single active minigame and when the active one is
    // not a CMinigame, so the one test below covers both cases.
    auto* single = dynamic_cast<CMinigame*>(m_Minigames->GetSingleActive());
    return single ? single->GetForegroundObject() : nullptr;
}

void CGameWindow::DrawMinigameFinishEffect(vx::graphics::CRenderer& renderer)
{
    m_Minigames->DrawFinishEffect(renderer);
}

} // namespace game
