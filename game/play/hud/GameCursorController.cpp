/*
 * Picks the cursor for a view by running down a chain of checks in which the first that applies
 * decides and returns. Outer conditions come first (a busy level, a full hand, the close button,
 * the aura, the view's edges), and only then does the scene's own cursor target count. The HUD and
 * the neighbouring scenes are reached through the game window, so without a window the cursor
 * stays as it is. The neighbour names are kept between calls and read again when the window or the
 * main scene changes.
 */
#include "game/play/hud/GameCursorController.h"

#include "core/log/Log.h"
#include "game/play/cursors/GameCursors.h"
#include "game/play/hud/Hand.h"
#include "game/play/hud/Hud.h"
#include "game/play/minigame/MinigameManager.h"
#include "game/play/views/MinisceneView.h"
#include "game/play/views/ViewManager.h"
#include "game/play/window/GameWindow.h"
#include "graphics/cursor/CursorManager.h"
#include "scene/Scene.h"
#include "scene/SceneObject.h"
#include "scene/SceneView.h"

#include <string>
#include <string_view>

namespace game {

namespace {

void Log(const char* format, int value)
{
    vx::core::CLog::Instance().Write("game", vx::core::CLog::Warning, format, value);
}

// The view's rectangle in design space; a close-up's is its own.
vx::misc::IntRect ViewRect(const ka::CSceneView& view, const CMinisceneView* closeup)
{
    if (closeup) return closeup->GetViewRect();
    const vx::misc::IntVector size = view.GetSize();
    return vx::misc::IntRect(0, 0, size.X, size.Y);
}

// The right and bottom edges are outside: a rectangle with X 100 and Width 50 holds 100 to 149.
bool Contains(const vx::misc::IntRect& r, const vx::misc::IntVector& point)
{
    return point.X >= r.X && point.Y >= r.Y && point.X < r.X + r.Width && point.Y < r.Y + r.Height;
}

} // namespace

// Zero stands for no aura, and a missing window gives the same answer.
int GameCursorController::GetAura() const
{
    CGameWindow* window = CGameWindow::Instance();
    return window ? window->GetHud().GetAura() : 0;
}

bool GameCursorController::IsBackUnderPointer() const
{
    CGameWindow* window = CGameWindow::Instance();
    return window && window->GetHud().IsBackUnderPointer();
}

bool GameCursorController::IsHudHit(const vx::misc::IntVector& point) const
{
    CGameWindow* window = CGameWindow::Instance();
    return window && window->GetHud().IsPanelHit(point);
}

const GameCursorController::Neighbours& GameCursorController::NeighboursOf(CGameWindow& window)
{
    const ka::CScene* main = window.GetViewManager().GetMainView()->GetScene();
    const std::string_view scene = main ? std::string_view(main->GetName().CStr()) : std::string_view();
    Neighbours& n = m_Neighbours;
    // The stored window starts as null, so the first call reads the names even when the main
    // scene's name is empty. The window's address is only compared here.
    if (n.Window != &window || n.Scene != scene) {
        n.Window = &window;
        n.Scene = scene;
        n.Hog = window.GetSceneNeighbours(n.Left, n.Right, n.Top, n.Bottom);
    }
    return n;
}

void GameCursorController::SetBusy()
{
    // Asking first spares setting the same cursor again when this is called repeatedly.
    if (GetGameCursor() != kCursorBusy) SetGameCursor(kCursorBusy);
}

void GameCursorController::ChooseForView(ka::CSceneView* view)
{
    CGameWindow* window = CGameWindow::Instance();
    ka::CScene* scene = view ? view->GetScene() : nullptr;
    if (!window || !scene) return;
    ka::CSceneObject* under = nullptr;
    const std::int32_t target = scene->GetCursorTarget(under);
    const int current = GetGameCursor();
    // Only logs, and the choice goes on: the target is a look or an exit while the current cursor
    // is neither the look cursor nor in the range from exit down to exit right.
    if ((target == 4 || target == 5) && current != kCursorLook &&
        (current < kCursorExitDown || current > kCursorExitRight))
        Log("try to change game cursor to %d", target);
    // Unlike the refusals below, this leaves the present cursor alone instead of resetting it to
    // the default.
    if (window->IsLevelBusy()) {
        vx::core::CLog::Instance().Write("game", vx::core::CLog::Warning, "fail change cursor anim");
        return;
    }
    CHud& hud = window->GetHud();
    // A held object is itself shown at the pointer, with the system cursor hidden or the game
    // cursor locked by the hand, so nothing may be chosen over it.
    if (hud.GetHand().GetHeldObject()) return;
    const vx::misc::IntVector mouse = vx::graphics::CCursorManager::Instance().GetMousePosition();
    const auto refuse = [](const char* line) {
        vx::core::CLog::Instance().Write("game", vx::core::CLog::Warning, "%s", line);
        SetGameCursor(kCursorDefault);
    };
    // One cast per move, none for the main view (never a close-up): the close
    // button and the view's rectangle both ask it.
    const auto* closeup =
        view == window->GetViewManager().GetMainView() ? nullptr : dynamic_cast<const CMinisceneView*>(view);
    if (closeup && closeup->IsCloseButtonHit(mouse.X, mouse.Y)) return SetGameCursor(kCursorDefault);
    const int aura = GetAura();
    // While an aura is set, only objects with the hint "aura" get past this line. With nothing
    // under the pointer the check does not apply and the chain goes on.
    if (aura != 0 && under && std::string_view(under->GetHint()) != "aura") return refuse("fail change cursor aura");
    if (!Contains(ViewRect(*view, closeup), mouse)) return refuse("fail change cursor foreground_rect");
    // Stands before the target checks, so the back strip wins over an object lying beneath it; a
    // set aura switches it off.
    if (aura == 0 && IsBackUnderPointer()) return SetGameCursor(kCursorExitDown);
    // The object's name is a lookup in its record: asked once per move.
    const std::string_view underName = under ? std::string_view(under->GetName().CStr()) : std::string_view();
    if (underName == "back_area") return SetGameCursor(kCursorDefault);
    if (target == 0) {
        // A puzzle's pieces are no script targets; what a press would take
        // or turn still shows the action cursor. The panel's hit test, the
        // dearer, only where a piece lies.
        const bool piece = m_Minigames && m_Minigames->IsPieceAt(scene, mouse) && !IsHudHit(mouse);
        return SetGameCursor(piece ? kCursorAction : kCursorDefault);
    }
    // The panel covers the scene, so a target beneath it must not show. Target 0 has already
    // returned above and asks the panel only for a piece.
    if (IsHudHit(mouse)) return refuse("fail change cursor hud");
    switch (target) {
    case 1: return SetGameCursor(kCursorNeedsItem);
    case 2: return SetGameCursor(kCursorItemFits);
    case 3: return SetGameCursor(kCursorAction);
    case 4: {
        const Neighbours& n = NeighboursOf(*window);
        const auto is = [&](const std::string& neighbour) { return !neighbour.empty() && underName == neighbour; };
        // Kept when the object matches none of the names, so an unlisted exit shows the up arrow.
        // The order below decides for a scene listed twice: one that is both Hog and Left shows
        // the look cursor.
        int kind = kCursorExitUp;
        if (is(n.Hog))
            kind = kCursorLook;
        else if (is(n.Left))
            kind = kCursorExitLeft;
        else if (is(n.Right))
            kind = kCursorExitRight;
        else if (is(n.Top))
            kind = kCursorExitUp;
        else if (is(n.Bottom))
            kind = kCursorExitDown;
        return SetGameCursor(kind);
    }
    case 5: {
        const bool active = m_Minigames && m_Minigames->IsActiveScene(scene->GetCursorTargetScene());
        return SetGameCursor(active ? kCursorMinigame : kCursorLook);
    }
    // Any other target leaves the current cursor in place.
    default: return;
    }
}

} // namespace game
