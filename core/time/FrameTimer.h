#pragma once
// Pacing of the main loop and its frame-rate statistics.
//
// The frame timer's thread sleeps one period and then signals an auto-reset
// event; the main loop waits on the event before each frame. Ticks that come
// while a frame is still running merge into one signal, so a slow frame is
// followed by exactly one prompt frame, never by a burst of catch-up frames.
#include "core/mt/Event.h"
#include "core/mt/Thread.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace vx::core {

class CTimeSystem;

class CFrameTimer {
public:
    // How the timer thread sleeps between ticks (milliseconds); tests inject one.
    using SleepFunction = std::function<void(std::uint32_t)>;

    // The process-wide frame timer (a static object, stopped at exit).
    static CFrameTimer& Instance();

    explicit CFrameTimer(SleepFunction sleep = {});
    ~CFrameTimer() { SetFrameRate(0); }
    CFrameTimer(const CFrameTimer&) = delete;
    CFrameTimer& operator=(const CFrameTimer&) = delete;

    // Period = 1000 / fps whole milliseconds (60 gives 16); a period of 0 (fps
    // 0, or above 1000) stops the timer, which returns once its thread has
    // ended. A running thread takes a new period after its current sleep.
    // Main thread only.
    void SetFrameRate(unsigned fps);
    // Blocks until the next tick; returns at once while the timer is stopped.
    void Wait();
    // As Wait, for at most `ms`: false when no tick came in that time.
    bool WaitFor(std::uint32_t ms);

    std::uint32_t GetPeriod() const { return m_Period.load(); }
    bool IsRunning() const { return m_Thread.IsRunning(); }

private:
    static void FrameTimerThread(void* self);

    std::atomic<std::uint32_t> m_Period{0}; // written by the main thread only
    mt::CEvent m_TickEvent;
    mt::CThread m_Thread;
    SleepFunction m_Sleep;
};

// Frames per second over samples of at least one second, with the recent rates.
class CFrameStatistics {
public:
    static constexpr std::size_t HistorySize = 60;
    using History = std::array<std::int16_t, HistorySize>;

    // Counts one frame at the process time system's current time.
    void CountFrame();
    // Counts one frame at `now` (milliseconds of a time system).
    void CountFrame(std::int32_t now);

    // The recorded rates, the newest first. Rates below 3 are not recorded.
    const History& GetHistory() const { return m_History; }
    std::int16_t GetLastRate() const { return m_LastRate; }

private:
    std::int32_t m_LastSampleTime = -1000; // negative: not started
    std::int32_t m_Frames = 0;
    std::int16_t m_LastRate = 0;
    History m_History{};
};

} // namespace vx::core
