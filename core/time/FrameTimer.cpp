#include "core/time/FrameTimer.h"

#include "core/log/Log.h"
#include "core/time/TimeSystem.h"
#include "platform/Clock.h"

#include <algorithm>
#include <limits>

namespace vx::core {

// ---- CFrameTimer ----

CFrameTimer& CFrameTimer::Instance()
{
    static CFrameTimer timer;
    return timer;
}

CFrameTimer::CFrameTimer(SleepFunction sleep) : m_Sleep(std::move(sleep))
{
    if (!m_Sleep) m_Sleep = [](std::uint32_t ms) { platform::SleepMs(ms); };
}

void CFrameTimer::SetFrameRate(unsigned fps)
{
    const std::uint32_t period = fps == 0 ? 0u : static_cast<std::uint32_t>(1000u / fps);
    m_Period.store(period);
    if (period != 0) {
        if (!m_TickEvent.IsValid()) m_TickEvent.Create();
        if (!m_Thread.IsRunning() && !m_Thread.Start(&CFrameTimer::FrameTimerThread, this)) {
            // Without a thread nothing would ever signal: run unpaced instead
            // of blocking the main loop for good.
            CLog::Instance().Write("core", 3, "Frame timer: cannot create its thread");
            m_Period.store(0);
            m_TickEvent.Close();
        }
        return;
    }
    // The thread leaves its loop after its current sleep; the event is closed
    // only after that, so the thread never signals a closed event.
    if (m_Thread.IsRunning()) m_Thread.Join();
    m_TickEvent.Close();
}

void CFrameTimer::Wait()
{
    if (m_TickEvent.IsValid()) m_TickEvent.Wait();
}

bool CFrameTimer::WaitFor(std::uint32_t ms)
{
    if (!m_TickEvent.IsValid()) return true;
    return m_TickEvent.WaitTimeout(ms) != -1;
}

void CFrameTimer::FrameTimerThread(void* self)
{
    auto* timer = static_cast<CFrameTimer*>(self);
    // Regular ticks while the main thread is busy; refused without privileges,
    // which costs only some jitter.
    platform::RaiseCurrentThreadPriority();
    for (std::uint32_t period = timer->m_Period.load(); period != 0; period = timer->m_Period.load()) {
        timer->m_Sleep(period);
        timer->m_TickEvent.Set();
    }
}

// ---- CFrameStatistics ----

void CFrameStatistics::CountFrame() { CountFrame(CTimeSystem::Instance().GetTime()); }

void CFrameStatistics::CountFrame(std::int32_t now)
{
    if (m_Frames < std::numeric_limits<std::int32_t>::max()) ++m_Frames;
    if (m_LastSampleTime < 0) m_LastSampleTime = now;
    const std::int32_t elapsed = time_detail::WrapSub(now, m_LastSampleTime);
    if (elapsed < 1000) return;
    const double rate = static_cast<double>(m_Frames) / (static_cast<double>(elapsed) / 1000.0);
    m_LastRate =
        static_cast<std::int16_t>(std::min(rate, static_cast<double>(std::numeric_limits<std::int16_t>::max())));
    m_Frames = 0;
    m_LastSampleTime = now;
    if (m_LastRate >= 3) {
        std::copy_backward(m_History.begin(), m_History.end() - 1, m_History.end());
        m_History[0] = m_LastRate;
    }
}

} // namespace vx::core
