#include "core/time/FrameTimer.h"

#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

using namespace vx::core;

namespace {

// A sleep the test ends by hand: each Release lets one sleep of the timer
// thread return, which then signals one tick.
class ManualSleep {
public:
    void Sleep(std::uint32_t ms)
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Periods.push_back(ms);
        m_Changed.notify_all();
        m_Changed.wait(lock, [this] { return m_Released > 0 || m_FreeRunning; });
        if (m_Released > 0) --m_Released;
    }

    void Release(int count)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Released += count;
        m_Changed.notify_all();
    }

    // Every later sleep returns at once (so the thread can be stopped).
    void FreeRun()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_FreeRunning = true;
        m_Changed.notify_all();
    }

    // Waits until the thread has started `count` sleeps in all; every tick
    // before the last of them has then been signalled.
    bool WaitForSleeps(std::size_t count)
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        return m_Changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_Periods.size() >= count; });
    }

    std::vector<std::uint32_t> Periods()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Periods;
    }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::vector<std::uint32_t> m_Periods;
    int m_Released = 0;
    bool m_FreeRunning = false;
};

class FrameTimerTest : public ::testing::Test {
protected:
    ~FrameTimerTest() override
    {
        sleep.FreeRun();
        timer.SetFrameRate(0);
    }

    ManualSleep sleep;
    CFrameTimer timer{[this](std::uint32_t ms) { sleep.Sleep(ms); }};
};

} // namespace

TEST_F(FrameTimerTest, WaitReturnsAtOnceWhileStopped)
{
    timer.Wait(); // never started
    EXPECT_TRUE(timer.WaitFor(0));
    EXPECT_FALSE(timer.IsRunning());

    timer.SetFrameRate(60);
    ASSERT_TRUE(sleep.WaitForSleeps(1));
    sleep.FreeRun();
    timer.SetFrameRate(0);
    EXPECT_FALSE(timer.IsRunning());
    EXPECT_EQ(timer.GetPeriod(), 0u);
    timer.Wait();
    EXPECT_TRUE(timer.WaitFor(0));
}

TEST_F(FrameTimerTest, PeriodIsWholeMillisecondsOfTheRate)
{
    struct Case {
        unsigned fps;
        std::uint32_t period;
    };
    for (const Case c : {Case{60, 16}, Case{30, 33}, Case{1000, 1}, Case{1001, 0}, Case{2000, 0}, Case{0, 0}}) {
        ManualSleep s;
        s.FreeRun();
        CFrameTimer t([&s](std::uint32_t ms) { s.Sleep(ms); });
        t.SetFrameRate(c.fps);
        EXPECT_EQ(t.GetPeriod(), c.period) << c.fps;
        EXPECT_EQ(t.IsRunning(), c.period != 0) << c.fps;
        if (c.period != 0) {
            ASSERT_TRUE(s.WaitForSleeps(1));
            EXPECT_EQ(s.Periods()[0], c.period) << c.fps;
        }
        t.SetFrameRate(0);
    }
}

TEST_F(FrameTimerTest, OneThreadTakesNewPeriodsAfterItsCurrentSleep)
{
    timer.SetFrameRate(60);
    timer.SetFrameRate(60);
    ASSERT_TRUE(sleep.WaitForSleeps(1));
    timer.SetFrameRate(30);
    sleep.Release(1);
    timer.Wait();
    ASSERT_TRUE(sleep.WaitForSleeps(2));
    // A second thread would have started a sleep of its own by now.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(sleep.Periods(), (std::vector<std::uint32_t>{16, 33}));
}

TEST_F(FrameTimerTest, ASlowFrameIsFollowedByOneFrameNotACatchUp)
{
    timer.SetFrameRate(60);
    // Three ticks pass while the frame is busy.
    sleep.Release(3);
    ASSERT_TRUE(sleep.WaitForSleeps(4));
    timer.Wait();                   // the merged ticks release one frame at once
    EXPECT_FALSE(timer.WaitFor(0)); // and only one
    EXPECT_FALSE(timer.WaitFor(20));

    sleep.Release(1);
    EXPECT_TRUE(timer.WaitFor(10000));
}

TEST_F(FrameTimerTest, StopReturnsOnlyAfterTheThreadHasEnded)
{
    timer.SetFrameRate(60);
    ASSERT_TRUE(sleep.WaitForSleeps(1));
    std::atomic<bool> released{false};
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        released = true;
        sleep.FreeRun();
    });
    timer.SetFrameRate(0);
    EXPECT_TRUE(released.load());
    EXPECT_FALSE(timer.IsRunning());
    releaser.join();
    timer.Wait();

    // And it starts again.
    timer.SetFrameRate(50);
    EXPECT_TRUE(timer.IsRunning());
    EXPECT_TRUE(timer.WaitFor(10000));
}

// The real clock: ticks come no faster than every 16 ms at 60 fps.
TEST(FrameTimerClock, TicksAtTheWholeMillisecondPeriod)
{
    CFrameTimer timer;
    timer.SetFrameRate(60);
    constexpr int ticks = 20;
    // Never faster in any run; at about the period in at least one of a few,
    // since a loaded machine may wake the timer's thread late in some.
    bool onTime = false;
    for (int attempt = 0; attempt < 5 && !onTime; ++attempt) {
        SCOPED_TRACE(attempt);
        timer.Wait();
        const double start = vx::platform::GetMonotonicMs();
        for (int i = 0; i < ticks; ++i) timer.Wait();
        const double elapsed = vx::platform::GetMonotonicMs() - start;
        EXPECT_GE(elapsed, (ticks - 1) * 16.0);
        onTime = elapsed <= ticks * 16.0 * 2.0;
    }
    timer.SetFrameRate(0);
    EXPECT_TRUE(onTime);
}
