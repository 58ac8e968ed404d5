/*
 * Wraps a recursive mutex with an owner id and a depth, which let Unlock refuse a thread that does
 * not hold it.
 */
#include "core/mt/CriticalSection.h"

namespace vx::mt {

void CCriticalSection::Init() { m_Initialised.store(true); }

void CCriticalSection::Destroy() { m_Initialised.store(false); }

bool CCriticalSection::Lock()
{
    if (!m_Initialised.load()) return false;
    m_Mutex.lock();
    m_Owner.store(std::this_thread::get_id());
    ++m_Depth;
    return true;
}

bool CCriticalSection::TryLock()
{
    if (!m_Initialised.load() || !m_Mutex.try_lock()) return false;
    m_Owner.store(std::this_thread::get_id());
    ++m_Depth;
    return true;
}

bool CCriticalSection::Unlock()
{
    if (!m_Initialised.load() || m_Owner.load() != std::this_thread::get_id()) return false;
    // Cleared before the mutex is released; afterwards it could wipe the id stored by the next
    // holder.
    if (--m_Depth == 0) m_Owner.store(std::thread::id{});
    m_Mutex.unlock();
    return true;
}

} // namespace vx::mt
