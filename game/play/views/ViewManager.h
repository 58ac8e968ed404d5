#pragma once
// The views of the running game: one full-screen main view and up to five
// close-ups stacked over it (the last one on top), the effects that animate
// the changes between them, clicks and hover into the scene on top, the
// preparation of every scene shown (hard-mode hiding, clip layers, the
// comment on a refused item), the scene music in step with the main scene,
// and the sparkles on the main scene's close-up spots.
//
// The main scene changes only through SwitchMainScene: at once for a
// level's first scene, otherwise through a view switcher made on the next
// update. Close-ups open and close through view faders, or are removed at
// once by CloseCloseups. While a switcher exists every open is ignored.
//
// SetLevel lets go of everything of the old level (close-ups, effects, the
// pending scene, the main view's scene, the sparkles' scene) without
// touching its scenes, so the window can delete the old level right after.
#include "core/math/Vector.h"
#include "core/strings/HashedString.h"
#include "game/play/views/MySceneView.h"
#include "game/play/views/SceneSparkles.h"

#include <array>
#include <memory>
#include <vector>

namespace ka {
class CQuestLevel;
class CScene;
} // namespace ka
namespace vx::graphics {
class CRenderer;
} // namespace vx::graphics

namespace game {

class CBaseEffect;
class CGameWindow;
class CMinisceneView;

class CViewManager {
public:
    static constexpr int kMaxCloseups = 5;
    static constexpr std::uint32_t kCloseupSceneFlag = 2;
    static constexpr int kDesignWidth = 1920;
    static constexpr int kDesignHeight = 1080;
    static constexpr float kMaxStep = 0.1f;

    CViewManager();
    virtual ~CViewManager();
    CViewManager(const CViewManager&) = delete;
    CViewManager& operator=(const CViewManager&) = delete;

    // Lets go of the old level, then takes the new one (null: none) and
    // gives its scene "Diary" to the HUD's diary.
    virtual void SetLevel(ka::CQuestLevel* level, CGameWindow* window);
    // A close-up opens in the next free slot; a main scene shows at once when
    // the main view is empty, otherwise on the next update. Ignored while a
    // switch runs, and for a close-up that is fading or a sixth one.
    virtual void OpenScene(ka::CScene* scene);
    // "Scene not found: '<name>'." when the level has none of that name.
    bool OpenSceneByName(const char* name);
    // A closing fader for the close-up of that scene; "Can't close main
    // scene: '<name>'." for a main scene.
    void CloseCloseup(ka::CScene* scene);
    bool CloseSceneByName(const char* name);
    // Removes at once every close-up of that scene (of every scene for null).
    virtual void CloseCloseups(ka::CScene* scene);
    // The main view shows the scene (unopened while a switcher runs).
    void SwitchMainScene(ka::CScene* scene);

    // The last close-up, else the main view.
    virtual ka::CSceneView* GetTopView();
    // The topmost close-up that no fader is closing, else the main view.
    ka::CSceneView* GetTopOpenView();
    ka::CMySceneView* GetMainView() { return &m_MainView; }
    ka::CScene* FindScene(const char* name) const;

    // Input not blocked and the level idle.
    bool CanClick() const;
    // A press on the top close-up's close button or outside its frame closes
    // it, whatever the puzzle inside does with presses; true when it did.
    virtual bool OnCloseClick(const vx::misc::IntVector& point);
    // The top close-up closes as by its close button; false when none can.
    bool CloseTopCloseup();
    // True: the scene took the click. A refused item makes it not taken.
    virtual bool OnClick(const vx::misc::IntVector& point, const vx::misc::CHashedString& heldItem);
    virtual bool OnHover(const vx::misc::IntVector& point, const vx::misc::CHashedString& heldItem);
    virtual void Update();
    virtual void Draw(vx::graphics::CRenderer& renderer);
    // The main view takes the design size; every close-up lays itself out.
    virtual void OnShow();

    virtual void StopSceneMusic();
    void ResumeSceneMusic();
    void SetInputBlocked(bool blocked) { m_InputBlocked = blocked; }
    bool IsInputBlocked() const { return m_InputBlocked; }
    // The window point of the last click handed to a scene.
    const vx::misc::IntVector& GetLastClickPoint() const { return m_LastClickPoint; }

    // A switch between main scenes is running.
    virtual bool HasViewSwitcher() const;
    // A view fader runs (of that scene; of any for null).
    bool HasViewFader(const ka::CScene* scene = nullptr, bool closingOnly = false) const;

    ka::CQuestLevel* GetLevel() const { return m_Level; }
    CGameWindow* GetWindow() const { return m_Window; }
    int GetCloseupCount() const { return m_CloseupCount; }
    // Slot i, 0 the lowest; null past the count.
    CMinisceneView* GetCloseup(int i) const;
    ka::CScene* GetPendingScene() const { return m_PendingScene; }
    const std::vector<std::unique_ptr<CBaseEffect>>& GetEffects() const { return m_Effects; }
    CSceneSparkles& GetSparkles() { return m_Sparkles; }

    // The refused-item callback's work: the comment byte, and one of the
    // three comments in the speech bubble.
    void OnRefusedItem();
    // The scene engine's refused-item callback comes to this view manager.
    void InstallRefusedItemComment();

private:
    void Prepare(ka::CScene& scene);
    void RemoveCloseup(int slot);
    // The top close-up while a click may close it, else null.
    CMinisceneView* ClosableCloseup();
    void WalkEffects(float seconds);

    std::vector<std::unique_ptr<CBaseEffect>> m_Effects;
    vx::misc::IntVector m_LastClickPoint;
    ka::CScene* m_PendingScene = nullptr;
    CSceneSparkles m_Sparkles;
    bool m_InputBlocked = false;
    bool m_RefusedComment = false;
    ka::CQuestLevel* m_Level = nullptr;
    CGameWindow* m_Window = nullptr;
    ka::CMySceneView m_MainView;
    std::array<std::unique_ptr<CMinisceneView>, kMaxCloseups> m_Closeups;
    int m_CloseupCount = 0;
};

} // namespace game
