/*
 * Shows one scene at a time in a full-screen view and passes it clicks and hover while the level
 * can take them. SetLevel has to come first, then OpenScene: without a level, or with no scene in
 * the view, CanClick refuses both kinds of input. Points arrive in view coordinates and are
 * converted before the scene sees them.
 */
#include "game/play/ViewManager.h"

#include "game/play/StandIn.h"
#include "scene/QuestLevel.h"
#include "scene/Scene.h"

namespace game {

namespace {
constexpr int kDesignWidth = 1920;
constexpr int kDesignHeight = 1080;
constexpr std::uint32_t kCloseupSceneFlag = 2;

vx::misc::IntVector ToScene(const ka::CSceneView& view, const vx::misc::IntVector& point)
{
    return vx::misc::IntVector(view.ViewToScene(vx::misc::FloatVector(point)));
}
} // namespace

CViewManager::CViewManager()
{
    static bool said = false;
    SayOnce(said, "CViewManager: stand-in, one main view without close-ups, effects or scene music");
    m_MainView.SetSize(kDesignWidth, kDesignHeight);
}

void CViewManager::SetLevel(ka::CQuestLevel* level, CGameWindow* window)
{
    m_MainView.SetScene(nullptr);
    m_Level = level;
    m_Window = window;
}

void CViewManager::OpenScene(ka::CScene* scene)
{
    // A flagged scene leaves the main view on the scene it has. Null passes this test and empties
    // the view.
    if (scene && scene->HasFlag(kCloseupSceneFlag)) {
        static bool said = false;
        SayOnce(said, "CViewManager::OpenScene: stand-in, close-ups are not opened");
        return;
    }
    m_MainView.SetScene(scene);
}

void CViewManager::CloseCloseups(ka::CScene*) {}

void CViewManager::StopSceneMusic() {}

// OnClick and OnHover use the view's scene unchecked after this test, so the scene check must stay
// part of it.
bool CViewManager::CanClick() const { return m_Level && !m_Level->IsBusy() && m_MainView.GetScene(); }

bool CViewManager::OnClick(const vx::misc::IntVector& point, const vx::misc::CHashedString& heldItem)
{
    if (!CanClick()) return false;
    ka::CScene* scene = m_MainView.GetScene();
    const vx::misc::IntVector at = ToScene(m_MainView, point);
    // Cheat markers go first: a click one of them takes never reaches the scene's objects.
    if (scene->ClickCheatMarkers(at)) return true;
    return scene->OnClick(at, heldItem);
}

bool CViewManager::OnHover(const vx::misc::IntVector& point, const vx::misc::CHashedString& heldItem)
{
    if (!CanClick()) return false;
    return m_MainView.GetScene()->UpdateCursorTarget(ToScene(m_MainView, point), heldItem);
}

void CViewManager::Update() { m_MainView.Update(); }

void CViewManager::Draw(vx::graphics::CRenderer& renderer) { m_MainView.Draw(renderer); }

void CViewManager::OnShow() { m_MainView.SetSize(kDesignWidth, kDesignHeight); }

} // namespace game
