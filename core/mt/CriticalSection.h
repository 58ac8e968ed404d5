#pragma once
// A recursive lock with an explicit lifetime: every operation reports false and
// does nothing while the section is not initialised.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

namespace vx::mt {

class CCriticalSection {
public:
    CCriticalSection() = default;
    ~CCriticalSection() { Destroy(); }
    CCriticalSection(const CCriticalSection&) = delete;
    CCriticalSection& operator=(const CCriticalSection&) = delete;

    void Init();
    // The section must not be held.
    void Destroy();
    bool IsInitialised() const { return m_Initialised.load(); }

    bool Lock();
    bool TryLock();
    // False also when the calling thread does not hold the section: releasing a
    // lock held by someone else would corrupt it.
    bool Unlock();

private:
    std::recursive_mutex m_Mutex;
    std::atomic<bool> m_Initialised{false};
    std::atomic<std::thread::id> m_Owner{};
    std::int32_t m_Depth = 0; // touched only by the owner
};

// Holds a section for one scope; Locked() tells whether it was taken.
class CCriticalSectionGuard {
public:
    explicit CCriticalSectionGuard(CCriticalSection& section) : m_Section(section), m_Locked(section.Lock()) {}
    ~CCriticalSectionGuard() { Unlock(); }
    CCriticalSectionGuard(const CCriticalSectionGuard&) = delete;
    CCriticalSectionGuard& operator=(const CCriticalSectionGuard&) = delete;

    bool Locked() const { return m_Locked; }
    // Releases early; false when the section was not held or could not be released.
    bool Unlock()
    {
        if (!m_Locked) return false;
        m_Locked = false;
        return m_Section.Unlock();
    }

private:
    CCriticalSection& m_Section;
    bool m_Locked;
};

} // namespace vx::mt
