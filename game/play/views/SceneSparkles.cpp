/*
 * Runs one clip that lights up a randomly chosen close-up spot of the scene. Update drives it all:
 * it waits out the interval, calls Start to pick a spot, then fades the clip until its time is up.
 * One clock, m_Time, serves both phases and returns to zero at each change between them.
 */
#include "game/play/views/SceneSparkles.h"

#include "core/log/Log.h"
#include "game/play/RandomFloat.h"
#include "game/play/views/ScenePreparation.h"
#include "scene/Scene.h"

#include <algorithm>

namespace game {

bool CSceneSparkles::Init()
{
    m_Loaded = m_Clip.Load(kClipName, true);
    if (!m_Loaded)
        vx::core::CLog::Instance().Write("game", vx::core::CLog::Warning, "CSceneSparkles: no clip '%s', no sparkles",
                                         kClipName);
    return m_Loaded;
}

void CSceneSparkles::Stop()
{
    // Stopping while idle leaves the clock alone, so the wait already done still counts.
    if (!m_Running) return;
    m_Clip.SetColor(vx::misc::Color(0, 255, 255, 255));
    m_Time = 0.0f;
    m_Running = false;
}

void CSceneSparkles::Start()
{
    ka::CSceneObject* spots[kMaxSpots] = {};
    const int count = std::clamp(m_Scene->GetCloseupObjects(spots, kMaxSpots), 0, kMaxSpots);
    // Update has already zeroed the clock, so a scene without spots is asked again after another
    // full interval.
    if (count == 0) return;
    const auto draw = [count] {
        return std::clamp(static_cast<int>(RandomFloat(0.0f, static_cast<float>(count))), 0, count - 1);
    };
    int pick = draw();
    // Names are compared, not indices, because the last spot may belong to another scene. A lone
    // spot is taken without redrawing.
    for (int redraw = 0; count > 1 && redraw < kMaxRedraws && m_LastName.Equals(spots[pick]->GetName()); ++redraw)
        pick = draw();
    m_LastName = ka::KeyString(spots[pick]->GetName().CStr());
    m_Running = true;
    m_Clip.SetPosition(spots[pick]->GetPosition());
    m_Clip.SetColor(vx::misc::Color(0, 255, 255, 255));
    m_Clip.Restart();
}

void CSceneSparkles::Update(float seconds, int difficulty)
{
    if (!m_Loaded) return;
    // At other difficulties the clock stands still, so a running sparkle holds its current
    // brightness.
    if (m_Scene && difficulty == kDifficultyNormal) m_Time += seconds;
    if (!m_Running) {
        if (m_Scene && m_Time > kInterval) {
            m_Time = 0.0f;
            Start();
        }
        return;
    }
    m_Clip.Update();
    // Up at 765 a second, held at full, down over the last 0.35 s; whatever
    // the frame steps, the middle is fully lit.
    const float alpha = std::min({m_Time * kAlphaSpeed, (kDuration - m_Time) * kAlphaSpeed, 255.0f});
    m_Clip.SetColor(vx::misc::Color(static_cast<int>(std::clamp(alpha, 0.0f, 255.0f)), 255, 255, 255));
    if (m_Time > kDuration) {
        m_Time = 0.0f;
        m_Running = false;
    }
}

void CSceneSparkles::Draw(vx::graphics::CRenderer& renderer)
{
    if (m_Running) m_Clip.Render(renderer);
}

} // namespace game
