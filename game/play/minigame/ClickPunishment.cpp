/*
 * Counts misses that follow each other quickly and, at the fifth, hides the cursor and plays a
 * clip for a fixed time. OnMissClick leads to Start, and Update ends the run through Reset, so
 * Update must be called every frame or the cursor stays hidden.
 */
#include "game/play/minigame/ClickPunishment.h"

#include "core/log/Log.h"
#include "core/math/Vector.h"
#include "core/time/TimeSystem.h"
#include "graphics/cursor/CursorManager.h"

namespace game {

namespace {
constexpr const char* kClip = "clip_punishment";

std::int32_t Now() { return vx::core::CTimeSystem::Instance().GetTime(); }
} // namespace

CClickPunishment::CClickPunishment()
{
    if (!m_Clip.Load(kClip, true))
        vx::core::CLog::Instance().Write("game", vx::core::CLog::Warning,
                                         "CClickPunishment: no clip '%s', the punishment shows nothing", kClip);
}

CClickPunishment::~CClickPunishment()
{
    if (m_Active) vx::graphics::CCursorManager::Instance().SetHidden(false);
}

void CClickPunishment::OnMissClick(const vx::misc::IntVector&)
{
    const std::int32_t now = Now();
    // A gap of exactly 500 ms still counts: misses at 0, 400 and 900 make three, and one at 1401
    // starts again at 1.
    if (m_MissCount != 0 && now - m_LastMissTime <= kMissGapMs) {
        // Tests for equality, so a sixth quick miss does not restart a running punishment.
        if (++m_MissCount == kMisses) Start(now);
    } else {
        m_MissCount = 1;
    }
    m_LastMissTime = now;
}

void CClickPunishment::Start(std::int32_t now)
{
    vx::graphics::CCursorManager::Instance().SetHidden(true);
    m_Active = true;
    m_StartTime = now;
    m_Clip.SetPosition({960.0f, 540.0f});
    m_Clip.Restart();
    m_Shown = true;
}

void CClickPunishment::Reset()
{
    vx::graphics::CCursorManager::Instance().SetHidden(false);
    m_MissCount = 0;
    m_Active = false;
    // A reset before the 8000 ms (a find by the scripts) would otherwise
    // leave the clip frozen on the screen.
    m_Shown = false;
}

void CClickPunishment::Update()
{
    if (!m_Active) return;
    if (Now() - m_StartTime > kDurationMs) Reset();
    m_Clip.Update();
}

void CClickPunishment::Draw(vx::graphics::CRenderer& renderer)
{
    if (m_Shown) m_Clip.Render(renderer);
}

} // namespace game
