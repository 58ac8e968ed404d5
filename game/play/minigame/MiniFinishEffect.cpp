/*
 * Plays the closing clip over a solved puzzle and then completes it. The constructor starts sound
 * and clip and fixes the rectangle; Update counts seconds, and its timers, not the clip, decide
 * when Finish runs. With the leave flag the same counter is restarted to time the wait between
 * closing the close-up and finishing.
 */
#include "game/play/minigame/MiniFinishEffect.h"

#include "core/log/Log.h"
#include "game/play/minigame/Minigame.h"
#include "game/play/views/ViewManager.h"
#include "game/play/window/GameWindow.h"
#include "graphics/Renderer.h"
#include "scene/Scene.h"
#include "sound/AudioManager.h"

namespace game {

namespace {
constexpr const char* kSound = "mini_completed";
constexpr const char* kClip = "clip_minigame_ok";

// A close-up is open: the top view is not the main view.
bool IsCloseupOpen()
{
    CGameWindow* window = CGameWindow::Instance();
    if (!window) return false;
    CViewManager& views = window->GetViewManager();
    return views.GetTopView() != views.GetMainView();
}
} // namespace

CMiniFinishEffect::CMiniFinishEffect(CMinigame& minigame, bool leaveCloseup)
    : m_Minigame(&minigame), m_LeaveCloseup(leaveCloseup)
{
    vx::sound::CAudioManager::Instance().PlaySound(kSound);
    const ka::CScene* scene = minigame.GetScene();
    const vx::misc::IntVector size = scene ? scene->GetSize() : vx::misc::IntVector();
    m_SceneSize = vx::misc::FloatVector(size);
    if (!m_Clip.Load(kClip, true))
        vx::core::CLog::Instance().Write("game", vx::core::CLog::Warning,
                                         "CMiniFinishEffect: no clip '%s', the completion shows nothing", kClip);
    vx::misc::IntVector room = GetDesignSize();
    if (IsCloseupOpen()) room.Y -= kCloseupPanelHeight;
    // For a 1200 by 900 scene in a 1920 by 1080 design, y is (1080 - 900) / 2 + 20 = 110 on the
    // main view and (890 - 900) / 2 + 20 = 15 in a close-up.
    m_Rect = vx::misc::IntRect((room.X - size.X) / 2, (room.Y - size.Y) / 2 + kTopMargin, size.X, size.Y);
    m_Clip.SetPosition({0.0f, 0.0f});
    m_Clip.Restart();
}

void CMiniFinishEffect::Update(float seconds)
{
    m_Clip.Update();
    m_Elapsed += seconds;
    if (!m_Fired && m_Elapsed > kShowSeconds) {
        m_Fired = true;
        if (!m_LeaveCloseup) {
            Finish();
            SetFinished(true);
            return;
        }
        // Restarting the counter keeps the test below false in this same call; 4 s would already
        // exceed 0.35 s.
        m_Elapsed = 0.0f;
        if (CGameWindow* window = CGameWindow::Instance())
            window->GetViewManager().CloseCloseup(m_Minigame->GetScene());
    }
    if (m_LeaveCloseup && m_Fired && !IsFinished() && m_Elapsed > kLeaveSeconds) {
        Finish();
        SetFinished(true);
    }
}

void CMiniFinishEffect::Finish()
{
    m_Minigame->Complete();
    // Taken before the completion's chain runs, so a quit during that chain
    // still finds the puzzle solved.
    if (CGameWindow* window = CGameWindow::Instance()) window->SaveState();
}

void CMiniFinishEffect::Draw(vx::graphics::CRenderer& renderer)
{
    renderer.PushState();
    const float cx = static_cast<float>(m_Rect.X + m_Rect.Width / 2);
    const float cy = static_cast<float>(m_Rect.Y + m_Rect.Height / 2);
    // Scaling comes before the move, so the clip's origin ends at the rectangle's centre; a 600 by
    // 450 scene draws the clip at half size.
    renderer.MultiplyTransform(
        vx::misc::FloatMatrix::MakeScale(m_SceneSize.X / kClipWidth, m_SceneSize.Y / kClipHeight) *
        vx::misc::FloatMatrix::MakeTranslation(cx, cy));
    m_Clip.Render(renderer);
    renderer.PopState();
}

} // namespace game
