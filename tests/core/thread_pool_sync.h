#pragma once
// Synchronisation helpers for the threading tests: a counter that a test can
// wait on, with timeouts long enough for a loaded machine under sanitizers.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace vx::mt::test {

inline constexpr std::chrono::seconds kTimeout{30};

class Counter {
public:
    void Add(int n = 1)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Value += n;
        // Notify under the lock: a waiter may destroy the counter as soon as it returns.
        m_Condition.notify_all();
    }
    int Value()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Value;
    }
    bool WaitAtLeast(int n, std::chrono::milliseconds timeout = kTimeout)
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        return m_Condition.wait_for(lock, timeout, [&] { return m_Value >= n; });
    }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Condition;
    int m_Value = 0;
};

// A gate is a counter that opens at 1.
class Gate : public Counter {
public:
    void Open() { Add(); }
    bool IsOpen() { return Value() > 0; }
    bool WaitOpen(std::chrono::milliseconds timeout = kTimeout) { return WaitAtLeast(1, timeout); }
};

// Polls a condition that nothing signals (another thread's pool state).
inline bool EventuallyTrue(const std::function<bool()>& condition, std::chrono::milliseconds timeout = kTimeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace vx::mt::test
