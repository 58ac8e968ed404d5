/*
 * Answers as if no minigame existed: the pointer handlers consume nothing and both getters of an
 * active minigame return null, which makes CHud::Draw return early.
 */
#include "game/play/MinigameManager.h"

#include "game/play/StandIn.h"

namespace game {

namespace {
// Shared by DeleteAll and Update, so whichever runs first writes the line and repeated updates
// stay silent.
bool g_Said = false;
void Say() { SayOnce(g_Said, "CMinigameManager: stand-in, no minigame is kept"); }
} // namespace

void CMinigameManager::DeleteAll() { Say(); }
void CMinigameManager::Update() { Say(); }
bool CMinigameManager::OnPointerDown(const vx::misc::IntVector&) { return false; }
bool CMinigameManager::OnPointerUp(const vx::misc::IntVector&) { return false; }
bool CMinigameManager::OnPointerMove(const vx::misc::IntVector&) { return false; }
void CMinigameManager::OnClickHit() {}
void CMinigameManager::OnMissedClick(const vx::misc::IntVector&) {}
void CMinigameManager::OnViewChanged() {}
void CMinigameManager::DrawHogs(vx::graphics::CRenderer&) {}
void CMinigameManager::DrawFinishEffectOnMainView(vx::graphics::CRenderer&) {}
ka::CMinigameBase* CMinigameManager::GetSingleActive() const { return nullptr; }
CHog* CMinigameManager::GetActiveHog() const { return nullptr; }

} // namespace game
