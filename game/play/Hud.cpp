/*
 * Holds the interface state over the views: a stack of modes, and drawing for the active
 * hidden-object scene. Pointer handlers return false, so input is left to others.
 */
#include "game/play/Hud.h"

#include "game/play/ClickPunishment.h"
#include "game/play/GameWindow.h"
#include "game/play/Hand.h"
#include "game/play/Hog.h"
#include "game/play/MinigameManager.h"
#include "game/play/StandIn.h"
#include "graphics/Renderer.h"

namespace game {

namespace {
bool g_Said = false;
void Say() { SayOnce(g_Said, "CHud: stand-in, no interface is shown over the views"); }
} // namespace

CHud::CHud() : m_Hand(std::make_unique<CHand>())
{
    m_Diary.SetHud(this);
    m_BookButton.SetDiary(&m_Diary);
}
// Defined here, where Hand.h makes CHand complete; the unique_ptr cannot delete the type that
// Hud.h only forward-declares.
CHud::~CHud() = default;

void CHud::Init(CViewManager&) { Say(); }
void CHud::Update() {}
void CHud::Draw(vx::graphics::CRenderer& renderer)
{
    const CGameWindow* window = CGameWindow::Instance();
    CHog* hog = window ? const_cast<CGameWindow*>(window)->GetMinigameManager().GetActiveHog() : nullptr;
    if (!hog) return;
    hog->GetItemManager().GetClickPunishment().Draw(renderer);
    // Saved and restored around the list so its offset does not reach later drawing.
    renderer.PushState();
    renderer.MultiplyTransform(vx::misc::FloatMatrix::MakeTranslation(kListOriginX, kListOriginY));
    hog->DrawList(renderer);
    renderer.PopState();
}

void CHud::PushMode(int mode)
{
    // The top index runs from 0 to 4, so a push at 4 is dropped, as is a repeat of the current
    // mode.
    if (mode == GetMode() || m_ModeTop + 1 >= kModeStackSize) return;
    m_Modes[++m_ModeTop] = mode;
}

void CHud::PopMode()
{
    if (m_ModeTop > 0) --m_ModeTop;
}
bool CHud::OnPointerDown(const vx::misc::IntVector&) { return false; }
bool CHud::OnPointerMove(const vx::misc::IntVector&) { return false; }
bool CHud::OnPointerUp(const vx::misc::IntVector&) { return false; }
bool CHud::OnMenuButtonDown(const vx::misc::IntVector&) { return false; }
void CHud::OnShow() {}

} // namespace game
