#pragma once
// The views of the running game: the main view and the close-ups stacked
// over it, the effects between scenes, clicks and hover into the scene on
// top. Stand-in: one full-screen main view shows the main scene it is
// given (close-ups are not opened, there are no effects and no scene music),
// clicks and hover go to its scene while the level is idle.
//
// SetLevel lets go of every scene of the old level (close-ups, effects, the
// main view's scene) before it takes the new one, so the old level can be
// deleted after it.
#include "core/math/Vector.h"
#include "core/strings/HashedString.h"
#include "scene/SceneView.h"

namespace ka {
class CQuestLevel;
class CScene;
} // namespace ka
namespace vx::graphics {
class CRenderer;
} // namespace vx::graphics

namespace game {

class CGameWindow;

class CViewManager {
public:
    CViewManager();
    virtual ~CViewManager() = default;
    CViewManager(const CViewManager&) = delete;
    CViewManager& operator=(const CViewManager&) = delete;

    // Null lets go of the old level only.
    virtual void SetLevel(ka::CQuestLevel* level, CGameWindow* window);
    virtual void OpenScene(ka::CScene* scene);
    // Closes every close-up at once (of that scene; of every scene for null).
    virtual void CloseCloseups(ka::CScene* scene);
    virtual void StopSceneMusic();
    // True: the scene took the click (or the hover found a target).
    virtual bool OnClick(const vx::misc::IntVector& point, const vx::misc::CHashedString& heldItem);
    virtual bool OnHover(const vx::misc::IntVector& point, const vx::misc::CHashedString& heldItem);
    virtual void Update();
    virtual void Draw(vx::graphics::CRenderer& renderer);
    virtual void OnShow();
    // The last open close-up, else the main view.
    virtual ka::CSceneView* GetTopView() { return &m_MainView; }
    virtual ka::CSceneView* GetMainView() { return &m_MainView; }
    // A switch between main scenes is running.
    virtual bool HasViewSwitcher() const { return false; }

    ka::CQuestLevel* GetLevel() const { return m_Level; }

private:
    bool CanClick() const;

    ka::CQuestLevel* m_Level = nullptr;
    CGameWindow* m_Window = nullptr;
    ka::CSceneView m_MainView;
};

} // namespace game
