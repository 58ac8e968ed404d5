/*
 * Blocks threads on a condition variable until the event is signalled or invalid; the waiter let
 * through clears the signal under the mutex.
 */
#include "core/mt/Event.h"

#include <chrono>

namespace vx::mt {

bool CEvent::Create()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_Valid.load()) return false;
    m_Signalled = false;
    m_Valid.store(true);
    return true;
}

void CEvent::Close()
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (!m_Valid.load()) return;
        m_Valid.store(false);
        m_Signalled = false;
    }
    m_Condition.notify_all();
}

bool CEvent::Wait()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    // The predicate is tested before sleeping, so an earlier Set is not missed.
    m_Condition.wait(lock, [this] { return m_Signalled || !m_Valid.load(); });
    if (!m_Valid.load()) return false;
    m_Signalled = false;
    return true;
}

int CEvent::WaitTimeout(std::uint32_t ms)
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    const bool woken =
        m_Condition.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_Signalled || !m_Valid.load(); });
    // Validity comes first: Close also satisfies the predicate, so woken alone cannot tell it from
    // a signal.
    if (!m_Valid.load()) return 0;
    if (!woken) return -1;
    m_Signalled = false;
    return 1;
}

bool CEvent::Set()
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (!m_Valid.load()) return false;
        m_Signalled = true;
    }
    // One waiter is enough, since it consumes the signal.
    m_Condition.notify_one();
    return true;
}

} // namespace vx::mt
