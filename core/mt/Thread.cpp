#include "core/mt/Thread.h"

#include <chrono>
#include <system_error>

namespace vx::mt {

CThread::~CThread()
{
    // A std::thread destroyed while joinable ends the process; a dropped handle
    // must leave the thread running instead.
    Close();
}

bool CThread::Start(Procedure procedure, void* argument)
{
    if (m_Thread.joinable() || !procedure) return false;
    // std::thread reports a failed creation only by throwing; turn that into
    // the false result callers expect.
    try {
        m_Thread = std::thread([procedure, argument] { procedure(argument); });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

bool CThread::Join()
{
    if (!m_Thread.joinable() || m_Thread.get_id() == std::this_thread::get_id()) return false;
    m_Thread.join();
    return true;
}

void CThread::Close()
{
    if (m_Thread.joinable()) m_Thread.detach();
}

std::int32_t GetProcessorCount()
{
    const unsigned count = std::thread::hardware_concurrency();
    return count == 0 ? 1 : static_cast<std::int32_t>(count);
}

void SleepMs(std::uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

void YieldThread() { std::this_thread::yield(); }

std::int32_t InterlockedIncrementValue(std::atomic<std::int32_t>& value)
{
    // Unsigned arithmetic: the counter wraps instead of overflowing.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value.fetch_add(1)) + 1u);
}

} // namespace vx::mt
