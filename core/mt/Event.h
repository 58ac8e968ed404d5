#pragma once
// An unnamed auto-reset event: Set lets exactly one waiter through (or the next
// one to arrive) and the event then falls back to not signalled. Several Sets
// before any wait count as one.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace vx::mt {

class CEvent {
public:
    CEvent() = default;
    ~CEvent() { Close(); }
    CEvent(const CEvent&) = delete;
    CEvent& operator=(const CEvent&) = delete;

    // Makes the event valid and not signalled; false when it already is valid.
    bool Create();
    // Invalidates the event and wakes every waiter, whose wait then fails.
    void Close();
    bool IsValid() const { return m_Valid.load(); }

    // Waits without limit; false when the event is or becomes invalid.
    bool Wait();
    // 1 signalled, -1 timed out, 0 invalid.
    int WaitTimeout(std::uint32_t ms);
    bool Set();

private:
    std::mutex m_Mutex;
    std::condition_variable m_Condition;
    bool m_Signalled = false; // guarded by m_Mutex
    std::atomic<bool> m_Valid{false};
};

} // namespace vx::mt
