/*
 * Exercises the event, critical section, thread and interlocked-increment wrappers directly,
 * without a pool. WaitTimeout has three results the event tests rely on: 1 for a signal, -1 for a
 * timeout and 0 for an event that is not valid. The thread tests pass a ThreadArg through an
 * untyped pointer; its gate holds the body back until the test opens it, and a join or a wait on
 * its counter must come before the plain fields are read.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

#include "core/mt/CriticalSection.h"
#include "core/mt/Event.h"
#include "core/mt/Thread.h"
#include "tests/core/thread_pool_sync.h"

namespace vx::mt {
namespace {

using test::Counter;
using test::Gate;

TEST(EventTest, AutoResetCollapsesSignalsAndLetsOneWaitThrough)
{
    CEvent event;
    ASSERT_TRUE(event.Create());
    EXPECT_EQ(event.WaitTimeout(0), -1);
    EXPECT_TRUE(event.Set());
    EXPECT_TRUE(event.Set());
    EXPECT_EQ(event.WaitTimeout(0), 1);
    EXPECT_EQ(event.WaitTimeout(0), -1) << "two Sets before a wait count as one";
}

TEST(EventTest, OneSetReleasesExactlyOneOfTwoWaiters)
{
    CEvent event;
    ASSERT_TRUE(event.Create());
    ASSERT_TRUE(event.Set());
    std::atomic<int> signalled{0}, timedOut{0};
    auto waiter = [&] {
        // The one signal is set before either thread starts, so the first wait consumes it and the
        // other runs out its 200 ms: one 1 and one -1.
        const int result = event.WaitTimeout(200);
        (result == 1 ? signalled : timedOut)++;
    };
    std::thread a(waiter), b(waiter);
    a.join();
    b.join();
    EXPECT_EQ(signalled.load(), 1);
    EXPECT_EQ(timedOut.load(), 1);
}

TEST(EventTest, SetWakesWaiterOnAnotherThread)
{
    CEvent event;
    ASSERT_TRUE(event.Create());
    std::atomic<int> result{-2};
    std::thread waiter([&] { result = event.Wait() ? 1 : 0; });
    // Set may run before the waiter reaches Wait; the signal stays set until a wait consumes it,
    // so both orders give 1.
    EXPECT_TRUE(event.Set());
    waiter.join();
    EXPECT_EQ(result.load(), 1);
}

TEST(EventTest, InvalidEventFailsAndCloseReleasesWaiters)
{
    CEvent event;
    EXPECT_FALSE(event.Wait());
    EXPECT_EQ(event.WaitTimeout(10), 0);
    EXPECT_FALSE(event.Set());

    ASSERT_TRUE(event.Create());
    EXPECT_FALSE(event.Create()) << "already valid";
    std::atomic<int> result{-2};
    std::thread waiter([&] { result = event.Wait() ? 1 : 0; });
    // Close may come before or after the waiter enters Wait: a blocked wait is released, a later
    // one finds the event invalid, and both return false.
    event.Close();
    waiter.join();
    EXPECT_EQ(result.load(), 0) << "a wait on a closed event fails instead of hanging";
    EXPECT_FALSE(event.Set());
    EXPECT_EQ(event.WaitTimeout(0), 0);
}

TEST(ThreadPoolPrimitives, CriticalSectionRefusesEverythingWhenNotInitialised)
{
    CCriticalSection section;
    EXPECT_FALSE(section.Lock());
    EXPECT_FALSE(section.TryLock());
    EXPECT_FALSE(section.Unlock());
    section.Init();
    EXPECT_TRUE(section.Lock());
    EXPECT_TRUE(section.Unlock());
    section.Destroy();
    EXPECT_FALSE(section.Lock());
}

TEST(ThreadPoolPrimitives, CriticalSectionIsRecursiveAndExclusive)
{
    CCriticalSection section;
    section.Init();
    // Probes from a second thread, because the section is recursive and TryLock on the holding
    // thread would succeed. A probe that gets in unlocks on that same thread, as only the holder
    // may, and so leaves the section free.
    auto tryFromOtherThread = [&] {
        bool taken = false;
        std::thread other([&] {
            taken = section.TryLock();
            if (taken) {
                EXPECT_TRUE(section.Unlock());
            }
        });
        other.join();
        return taken;
    };

    ASSERT_TRUE(section.Lock());
    ASSERT_TRUE(section.Lock());
    EXPECT_FALSE(tryFromOtherThread());
    bool foreignUnlock = true;
    std::thread other([&] { foreignUnlock = section.Unlock(); });
    other.join();
    EXPECT_FALSE(foreignUnlock) << "only the holder may release";
    EXPECT_TRUE(section.Unlock());
    EXPECT_FALSE(tryFromOtherThread()) << "still held once";
    EXPECT_TRUE(section.Unlock());
    EXPECT_FALSE(section.Unlock()) << "not held any more";
    EXPECT_TRUE(tryFromOtherThread());
}

struct ThreadArg {
    Gate release;
    Counter done;
    int value = 0;
    CThread* self = nullptr;
    // Starts true so that false proves that Join was called and refused.
    bool selfJoin = true;
};

void ThreadProc(void* argument)
{
    auto* arg = static_cast<ThreadArg*>(argument);
    arg->release.WaitOpen();
    arg->value = 42;
    if (arg->self) arg->selfJoin = arg->self->Join();
    // Counted last: the counter's mutex makes value and selfJoin visible to a thread returning
    // from WaitAtLeast.
    arg->done.Add();
}

TEST(ThreadPoolPrimitives, ThreadStartsOnceAndJoins)
{
    ThreadArg arg;
    CThread thread;
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_FALSE(thread.Join()) << "no thread held";
    ASSERT_TRUE(thread.Start(&ThreadProc, &arg));
    EXPECT_TRUE(thread.IsRunning());
    EXPECT_FALSE(thread.Start(&ThreadProc, &arg)) << "a thread is already held";
    arg.release.Open();
    EXPECT_TRUE(thread.Join());
    EXPECT_EQ(arg.value, 42);
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_FALSE(thread.Join());
}

// A closed thread may outlive the test body, so it shares ownership of its argument.
void SharedThreadProc(void* argument)
{
    // Takes over the heap-allocated shared_ptr, so the thread's reference is dropped only after
    // ThreadProc has finished with the argument.
    std::unique_ptr<std::shared_ptr<ThreadArg>> arg(static_cast<std::shared_ptr<ThreadArg>*>(argument));
    ThreadProc(arg->get());
}

TEST(ThreadPoolPrimitives, ThreadCannotJoinItselfAndCloseLetsItRunOn)
{
    ThreadArg arg;
    CThread thread;
    arg.self = &thread;
    ASSERT_TRUE(thread.Start(&ThreadProc, &arg));
    arg.release.Open();
    // Waits until the self-join attempt is over, so that it does not overlap the test's own Join
    // on the same object.
    ASSERT_TRUE(arg.done.WaitAtLeast(1));
    EXPECT_FALSE(arg.selfJoin);
    EXPECT_TRUE(thread.Join());

    auto detached = std::make_shared<ThreadArg>();
    ASSERT_TRUE(thread.Start(&SharedThreadProc, new std::shared_ptr<ThreadArg>(detached)));
    thread.Close();
    EXPECT_FALSE(thread.IsRunning());
    // Opened only after Close, so 42 can come only from a thread that survived it.
    detached->release.Open();
    EXPECT_TRUE(detached->done.WaitAtLeast(1)) << "a closed thread keeps running";
    EXPECT_EQ(detached->value, 42);
}

TEST(ThreadPoolPrimitives, InterlockedIncrementIsAtomicAndWraps)
{
    std::atomic<std::int32_t> value{-1};
    EXPECT_EQ(InterlockedIncrementValue(value), 0);

    value = std::numeric_limits<std::int32_t>::max();
    EXPECT_EQ(InterlockedIncrementValue(value), std::numeric_limits<std::int32_t>::min());

    value = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            // 8 threads times 10000 increments give 80000; a single lost update would leave less.
            for (int i = 0; i < 10000; ++i) InterlockedIncrementValue(value);
        });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(value.load(), 80000);
    EXPECT_GE(GetProcessorCount(), 1);
}

} // namespace
} // namespace vx::mt
