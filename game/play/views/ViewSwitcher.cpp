/*
 * Runs a main-scene change as a timed effect. The constructor locks the cursor and picks the
 * zoom's aim; Update then moves the scale and the black by the clock, calls Finish at the switch
 * time and RunAfterSwitch in the next update. BeginDraw and Draw only read that state. m_Switched
 * and m_SavePending keep the steps in order and let each run once.
 */
#include "game/play/views/ViewSwitcher.h"

#include "game/play/cursors/GameCursors.h"
#include "game/play/views/MySceneView.h"
#include "game/play/views/ScenePreparation.h"
#include "game/play/views/ViewFader.h"
#include "game/play/views/ViewManager.h"
#include "game/play/window/GameWindow.h"
#include "graphics/Renderer.h"
#include "scene/QuestLevel.h"
#include "scene/Scene.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace game {

namespace {
CViewSwitcher* g_Current = nullptr;
} // namespace

CViewSwitcher::CViewSwitcher(ka::CScene* newScene, CViewManager& views) : m_Views(views), m_NewScene(newScene)
{
    g_Current = this;
    SetAndLockGameCursor(kCursorDefault);
    AimAtExit();
}

CViewSwitcher::~CViewSwitcher()
{
    if (!m_Switched) UnlockGameCursor();
    // A newer switcher may already have taken the pointer; only its own entry is cleared.
    if (g_Current == this) g_Current = nullptr;
}

CViewSwitcher* CViewSwitcher::GetCurrent() { return g_Current; }

float CViewSwitcher::TargetScaleFor(const vx::misc::FloatVector& size)
{
    const bool tall = size.X < size.Y;
    const float extent = tall ? size.Y : size.X;
    // Without a size there is nothing to fit: the limit, and no division.
    if (!(extent > 0.0f)) return kMaxScale;
    // A 1600 x 300 exit gives 1920 / 1600 = 1.2; one 200 wide gives 9.6, cut to 1.5; one 2400 wide
    // gives 0.8, a zoom out.
    return std::min(tall ? kDesignHeight / extent : kDesignWidth / extent, kMaxScale);
}

// Pairs exit objects with target scenes by index and takes the first match lying in the main
// view's scene. Without one, scale 1 about the frame's middle remains: black but no zoom.
void CViewSwitcher::AimAtExit()
{
    ka::CSceneView* top = m_Views.GetTopView();
    ka::CScene* scene = top ? top->GetScene() : nullptr;
    const ka::CScene* shown = m_Views.GetMainView()->GetScene();
    if (!scene) return;
    ka::CSceneObject* objects[kMaxExits] = {};
    ka::CScene* targets[kMaxExits] = {};
    const int objectCount = std::clamp(scene->GetExitObjects(objects, kMaxExits), 0, kMaxExits);
    const int targetCount = std::clamp(scene->GetExitScenes(targets, kMaxExits), 0, kMaxExits);
    for (int i = 0; i < std::min(objectCount, targetCount); ++i) {
        const ka::CSceneObject* exit = objects[i];
        if (targets[i] != m_NewScene || !exit || exit->GetScene() != shown) continue;
        if (std::string_view(exit->GetName().CStr()) == "back_area") continue;
        m_Centre = exit->GetPosition();
        m_TargetScale = TargetScaleFor(exit->GetSize());
        return;
    }
}

void CViewSwitcher::Update(float seconds)
{
    m_Elapsed += seconds;
    // 0.35 s at 3 per second adds up to about 1.05, so the picture is fully black when the scenes
    // change.
    if (m_Elapsed < kSwitchTime)
        m_Black += kBlackSpeed * seconds;
    else if (m_Elapsed > kSwitchTime && m_Elapsed < kEndTime)
        m_Black -= kBlackSpeed * seconds;
    if (m_Elapsed < kSwitchTime) {
        // Towards the target at a speed that eases with the zoom, and no
        // further: the zoom stops there and goes out as well as in.
        if (m_Scale != m_TargetScale && m_Scale > 0.0f) {
            // From 1 towards 1.5 the speed falls from 1.5 to 1 per second, reaching about 1.43 by
            // the switch.
            const float step = seconds * m_TargetScale / m_Scale;
            m_Scale = m_Scale < m_TargetScale ? std::min(m_Scale + step, m_TargetScale)
                                              : std::max(m_Scale - step, m_TargetScale);
        }
    } else if (!m_Switched) {
        Finish();
        // Even a frame longer than the whole effect ends here, so the save and the opening still
        // get their own update before the effect finishes.
        return;
    }
    if (m_Switched) {
        if (m_SavePending)
            RunAfterSwitch();
        else if (m_NewScene)
            HideHogEffects(*m_NewScene, CurrentDifficulty());
    }
    if (m_Elapsed > kEndTime) SetFinished(true);
}

void CViewSwitcher::Finish()
{
    if (m_Switched) return;
    m_Views.SwitchMainScene(m_NewScene);
    m_Switched = true;
    UnlockGameCursor();
}

void CViewSwitcher::RunAfterSwitch()
{
    if (!m_SavePending) return;
    // Cleared first, so a nested call returns at once.
    m_SavePending = false;
    ka::CSceneView* top = m_Views.GetTopView();
    ka::CScene* scene = top ? top->GetScene() : nullptr;
    if (ka::CQuestLevel* level = scene ? scene->GetLevel() : nullptr) level->RequestSave();
    if (CGameWindow* window = m_Views.GetWindow()) {
        // SaveState refuses while a chain runs; WriteSaveFile then writes the last ready image, if
        // there is one.
        window->SaveState();
        window->WriteSaveFile();
    }
    m_Views.GetMainView()->ReopenScene(m_NewScene);
}

void CViewSwitcher::BeginDraw(vx::graphics::CRenderer& renderer)
{
    renderer.PushState();
    // The zoom belongs to the old scene; the new one is drawn unscaled.
    if (!m_Switched) renderer.MultiplyTransform(ZoomAbout(m_Centre, m_Scale));
}

void CViewSwitcher::Draw(vx::graphics::CRenderer& renderer) { DrawBlackOver(renderer, m_Black); }

} // namespace game
