#pragma once
// Thin wrappers of the system's threads and a few free helpers used by the
// thread pool and the engine's other background threads.
#include <atomic>
#include <cstdint>
#include <thread>

namespace vx::mt {

class CThread {
public:
    using Procedure = void (*)(void* argument);

    CThread() = default;
    ~CThread();
    CThread(const CThread&) = delete;
    CThread& operator=(const CThread&) = delete;

    // Runs procedure(argument) on a new thread. False when a thread is already
    // held or the system cannot create one.
    bool Start(Procedure procedure, void* argument);
    // Waits without limit for the thread to end; false when no thread is held
    // or when called from the thread itself (that would never return).
    bool Join();
    // Lets go of the thread without waiting; it keeps running on its own.
    void Close();
    // A thread is held (started and neither joined nor closed).
    bool IsRunning() const { return m_Thread.joinable(); }

private:
    std::thread m_Thread;
};

// Number of processors, at least 1.
std::int32_t GetProcessorCount();
void SleepMs(std::uint32_t ms);
void YieldThread();
// Atomically adds 1 and returns the new value.
std::int32_t InterlockedIncrementValue(std::atomic<std::int32_t>& value);

} // namespace vx::mt
