/*
 * Drives the pool with tasks whose Run the tests can count or hold. CountingTask records how often
 * and under which id it ran, while BlockingTask occupies a worker until its gate opens or an
 * interrupt ends it. Many tests first wait on a blocker's entered counter, which proves that it
 * has left the queue for a worker, and only then inspect queued, running or cancelled states. The
 * pool is given raw pointers, so a task on the test's stack must be done, cancelled or dropped
 * before a started pool outlives it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/mt/ThreadPool.h"
#include "tests/core/thread_pool_sync.h"

namespace vx::mt {
namespace {

using test::Counter;
using test::EventuallyTrue;
using test::Gate;
using test::kTimeout;
using WorkerState = CThreadPool::WorkerState;

// Runs 1 + repeats times, noting the id it ran under each time.
struct CountingTask : CThreadPool::CTask {
    explicit CountingTask(int repeats = 0) : repeats(repeats) {}
    bool Run(WorkerState& state) override
    {
        // Numbered from 1: with repeats = 3, runs 1 to 3 return true and run 4 returns false.
        const int run = ++runs;
        if (firstId.load() == -2)
            firstId = state.currentId.load();
        else if (firstId.load() != state.currentId.load())
            idChanged = true;
        const bool again = run <= repeats;
        if (!again) finished = true; // before Run returns, so "done" must come after this
        return again;
    }
    int repeats;
    std::atomic<int> runs{0};
    // -2 means no run yet; -1 would not do, as idle workers hold it as their id.
    std::atomic<int> firstId{-2};
    std::atomic<bool> idChanged{false};
    std::atomic<bool> finished{false};
};

// Blocks inside Run until released; optionally returns early when interrupted.
struct BlockingTask : CThreadPool::CTask {
    explicit BlockingTask(bool stopOnInterrupt = true, int repeats = 0)
        : stopOnInterrupt(stopOnInterrupt), repeats(repeats)
    {}
    bool Run(WorkerState& s) override
    {
        const int run = ++runs;
        // Stored before entered is raised, so a test that has waited on entered can dereference
        // it.
        state = &s;
        entered.Add();
        // Ends Run after kTimeout even if neither release nor interrupt arrives, so that a fault
        // fails the test instead of hanging it.
        const auto deadline = std::chrono::steady_clock::now() + kTimeout;
        while (!release.IsOpen() && std::chrono::steady_clock::now() < deadline) {
            if (CThreadPool::IsInterruptRequested(s)) {
                sawInterrupt = true;
                if (stopOnInterrupt) break;
            }
            release.WaitOpen(std::chrono::milliseconds(1));
        }
        returned = true;
        // The gate stays open once opened, so a second slice passes through without blocking.
        return run <= repeats;
    }
    bool stopOnInterrupt;
    int repeats;
    Gate release;
    Counter entered;
    std::atomic<int> runs{0};
    std::atomic<WorkerState*> state{nullptr};
    std::atomic<bool> sawInterrupt{false};
    std::atomic<bool> returned{false};
};

TEST(ThreadPoolTest, EleventhEnqueueFailsButUsesAnId)
{
    CThreadPool pool(1); // not started: the queue only fills
    CountingTask tasks[12];
    for (int i = 0; i < 10; ++i) ASSERT_EQ(pool.Enqueue(&tasks[i]), i);
    EXPECT_EQ(pool.Enqueue(&tasks[10]), -1);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(pool.GetStatus(i), CThreadPool::StatusQueued);
    // An id neither queued nor running reads as done, so the status cannot tell a refused task
    // from a finished one.
    EXPECT_EQ(pool.GetStatus(10), CThreadPool::StatusDone);

    ASSERT_TRUE(pool.Cancel(0));
    EXPECT_EQ(pool.Enqueue(&tasks[11]), 11) << "id 10 went to the refused task";
}

TEST(ThreadPoolTest, EmptyTaskIsRefusedWithoutUsingAnId)
{
    CThreadPool pool(1);
    testing::internal::CaptureStdout();
    EXPECT_EQ(pool.Enqueue(nullptr), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "error can't enqueue empty task\n");
    CountingTask task;
    // Id 0 is still free: a null task is refused before an id is taken, unlike a task refused by a
    // full queue.
    EXPECT_EQ(pool.Enqueue(&task), 0);
}

TEST(ThreadPoolTest, NegativeIdsAreNeverQueuedNorReportedRunning)
{
    CThreadPool pool(2);
    ASSERT_TRUE(pool.Start());
    CountingTask task;
    EXPECT_EQ(pool.EnqueueWithId(&task, -1), -1);
    EXPECT_EQ(pool.EnqueueWithId(&task, -7), -1);
    // Idle workers hold -1 as their current id; it must not read as "running".
    EXPECT_EQ(pool.GetStatus(-1), CThreadPool::StatusDone);
    EXPECT_TRUE(pool.Cancel(-1));
    EXPECT_EQ(task.runs.load(), 0);
}

TEST(ThreadPoolTest, TaskQueuedAgainThreeTimesRunsFourTimesUnderOneId)
{
    CThreadPool pool(2);
    ASSERT_TRUE(pool.Start());
    CountingTask task(3);
    const int id = pool.Enqueue(&task);
    ASSERT_GE(id, 0);
    bool zeroTooEarly = false;
    EXPECT_TRUE(EventuallyTrue([&] {
        // The status is read before the flag. finished is set before the last Run returns, so done
        // must find it set; reading the flag first could see false, then done after the task ended
        // in between, and report a false error.
        const int status = pool.GetStatus(id);
        if (status == CThreadPool::StatusDone)
            zeroTooEarly = zeroTooEarly || !task.finished.load();
        else
            EXPECT_TRUE(status == CThreadPool::StatusQueued || status == CThreadPool::StatusRunning) << status;
        return status == CThreadPool::StatusDone;
    }));
    EXPECT_FALSE(zeroTooEarly);
    EXPECT_EQ(task.runs.load(), 4);
    EXPECT_EQ(task.firstId.load(), id);
    EXPECT_FALSE(task.idChanged.load());
}

// A task asking for another slice while the queue is full is kept (at the back
// of the queue) instead of being dropped and reported done.
TEST(ThreadPoolTest, TaskQueuedAgainWhileQueueIsFullIsNotLost)
{
    CThreadPool pool(1);
    ASSERT_TRUE(pool.Start());
    BlockingTask slow(true, 1); // asks for one more slice
    const int slowId = pool.Enqueue(&slow);
    ASSERT_GE(slowId, 0);
    // Once slow is on the only worker all ten queue places are free, so the ten enqueues below
    // must succeed and the eleventh must not.
    ASSERT_TRUE(slow.entered.WaitAtLeast(1));

    CountingTask others[11];
    std::vector<int> ids;
    for (int i = 0; i < 10; ++i) {
        ids.push_back(pool.Enqueue(&others[i]));
        ASSERT_GE(ids.back(), 0);
    }
    EXPECT_EQ(pool.Enqueue(&others[10]), -1);
    EXPECT_EQ(pool.GetStatus(slowId), CThreadPool::StatusRunning);

    slow.release.Open(); // the first slice returns true with 10 tasks queued
    // Wait has to span the gap between slices: returning after the first could show runs as 1
    // instead of 2.
    ASSERT_TRUE(pool.Wait(slowId));
    EXPECT_EQ(slow.runs.load(), 2);
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(pool.Wait(ids[i]));
        EXPECT_EQ(others[i].runs.load(), 1);
    }
}

TEST(ThreadPoolTest, CancelRemovesQueuedTaskSoItNeverRuns)
{
    CThreadPool pool(1);
    ASSERT_TRUE(pool.Start());
    BlockingTask blocker;
    const int blockerId = pool.Enqueue(&blocker);
    ASSERT_TRUE(blocker.entered.WaitAtLeast(1));

    CountingTask pending, marker;
    // The only worker is held in blocker, so pending cannot leave the queue before it is
    // cancelled.
    const int pendingId = pool.Enqueue(&pending);
    ASSERT_EQ(pool.GetStatus(pendingId), CThreadPool::StatusQueued);
    EXPECT_TRUE(pool.Cancel(pendingId));
    EXPECT_EQ(pool.GetStatus(pendingId), CThreadPool::StatusDone);
    EXPECT_FALSE(CThreadPool::IsInterruptRequested(*blocker.state.load()))
        << "cancelling a queued task leaves the running one alone";

    blocker.release.Open();
    const int markerId = pool.Enqueue(&marker); // runs after where pending stood
    ASSERT_TRUE(pool.Wait(blockerId));
    ASSERT_TRUE(pool.Wait(markerId));
    EXPECT_EQ(marker.runs.load(), 1);
    EXPECT_EQ(pending.runs.load(), 0);
}

TEST(ThreadPoolTest, CancelRemovesEveryEntryOfARepeatedId)
{
    CThreadPool pool(1);
    CountingTask a, b;
    // A caller's id may repeat, and with the pool not started both entries are still queued when
    // Cancel runs.
    ASSERT_EQ(pool.EnqueueWithId(&a, 7), 7);
    ASSERT_EQ(pool.EnqueueWithId(&b, 7), 7);
    EXPECT_TRUE(pool.Cancel(7));
    EXPECT_EQ(pool.GetStatus(7), CThreadPool::StatusDone);
    ASSERT_TRUE(pool.Start());
    CountingTask marker;
    // An entry left behind would stand ahead of marker and run first on the only worker, so
    // waiting for marker is enough to expose it.
    ASSERT_TRUE(pool.Wait(pool.Enqueue(&marker)));
    EXPECT_EQ(a.runs.load() + b.runs.load(), 0);
}

TEST(ThreadPoolTest, CancelOfRunningTaskInterruptsOnlyThatTask)
{
    CThreadPool pool(1);
    ASSERT_TRUE(pool.Start());
    BlockingTask task;
    const int id = pool.Enqueue(&task);
    ASSERT_TRUE(task.entered.WaitAtLeast(1));
    // Refers to the worker's state, not the task's, so it can be read again after another task has
    // run on that worker.
    WorkerState& state = *task.state.load();

    EXPECT_TRUE(pool.Cancel(id + 100)) << "neither queued nor running";
    EXPECT_FALSE(CThreadPool::IsInterruptRequested(state));
    EXPECT_EQ(pool.GetStatus(id), CThreadPool::StatusRunning);

    EXPECT_TRUE(pool.Cancel(id));
    ASSERT_TRUE(pool.Wait(id));
    EXPECT_TRUE(task.sawInterrupt.load());
    EXPECT_FALSE(task.release.IsOpen());

    // The next task on the same worker starts with the flag cleared.
    CountingTask next;
    ASSERT_TRUE(pool.Wait(pool.Enqueue(&next)));
    EXPECT_FALSE(state.interrupt.load());
}

TEST(ThreadPoolTest, StopWithTasksPendingWaitsForTheRunningOneAndDropsTheRest)
{
    CThreadPool pool(1);
    EXPECT_FALSE(pool.Stop()) << "not started";
    ASSERT_TRUE(pool.Start());
    EXPECT_FALSE(pool.Start()) << "already started";

    BlockingTask running; // returns when it sees the stop
    const int runningId = pool.Enqueue(&running);
    // Ensures that the worker is busy, so that the three tasks below are still queued when Stop is
    // called.
    ASSERT_TRUE(running.entered.WaitAtLeast(1));
    CountingTask pending[3];
    int pendingIds[3];
    for (int i = 0; i < 3; ++i) pendingIds[i] = pool.Enqueue(&pending[i]);

    ASSERT_TRUE(pool.Stop());
    EXPECT_TRUE(running.returned.load()) << "Stop returns only after Run has returned";
    EXPECT_TRUE(running.sawInterrupt.load());
    EXPECT_FALSE(pool.IsStarted());
    EXPECT_EQ(pool.GetStatus(runningId), CThreadPool::StatusDone);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(pool.GetStatus(pendingIds[i]), CThreadPool::StatusDone);
        EXPECT_EQ(pending[i].runs.load(), 0);
    }

    // The pool can be started again and works as before.
    ASSERT_TRUE(pool.Start());
    CountingTask again;
    ASSERT_TRUE(pool.Wait(pool.Enqueue(&again)));
    EXPECT_EQ(again.runs.load(), 1);
    // Dropped tasks do not come back when the pool is started again.
    EXPECT_EQ(pending[0].runs.load(), 0);
}

TEST(ThreadPoolTest, SingletonLifecycle)
{
    // Holds only if no earlier test in the process has left an instance behind.
    EXPECT_EQ(CThreadPool::Instance(), nullptr);
    CThreadPool::Create();
    CThreadPool* pool = CThreadPool::Instance();
    ASSERT_NE(pool, nullptr);
    CThreadPool::Create();
    EXPECT_EQ(CThreadPool::Instance(), pool);
    EXPECT_EQ(pool->GetWorkerCount(), GetProcessorCount());
    EXPECT_FALSE(pool->IsStarted());
    ASSERT_TRUE(pool->Start());
    CountingTask task(1);
    ASSERT_TRUE(pool->Wait(pool->Enqueue(&task)));
    CThreadPool::Destroy(); // stops the workers
    EXPECT_EQ(CThreadPool::Instance(), nullptr);
    CThreadPool::Destroy();
    EXPECT_EQ(task.runs.load(), 2);
}

TEST(ThreadPoolTest, WorkerCountChangesBeforeStart)
{
    CThreadPool pool(2);
    struct Case {
        bool add;
        int count;
        bool result;
        int after;
    };
    // The rows share one pool, each starting from the count the row before left: 2 stays 2 through
    // four refused calls, the last of which would leave no worker, then removing 1 gives 1 and
    // adding 3 gives 4. A refused call changes nothing.
    const Case cases[] = {
        {true, 0, false, 2},  {true, -1, false, 2}, {false, 0, false, 2},
        {false, 2, false, 2}, {false, 1, true, 1},  {true, 3, true, 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.add ? pool.AddWorkers(c.count) : pool.RemoveWorkers(c.count), c.result)
            << (c.add ? "add " : "remove ") << c.count;
        EXPECT_EQ(pool.GetWorkerCount(), c.after);
    }
    ASSERT_TRUE(pool.Start());
    CountingTask task;
    ASSERT_TRUE(pool.Wait(pool.Enqueue(&task)));
}

TEST(ThreadPoolTest, AddedWorkerTakesWorkWhileTheOthersAreBusy)
{
    CThreadPool pool(1);
    ASSERT_TRUE(pool.Start());
    BlockingTask blocker;
    const int blockerId = pool.Enqueue(&blocker);
    ASSERT_TRUE(blocker.entered.WaitAtLeast(1));
    // With the first worker held in blocker, task can finish only if the added one is started and
    // takes from the queue.
    ASSERT_TRUE(pool.AddWorkers(1));
    EXPECT_EQ(pool.GetWorkerCount(), 2);
    CountingTask task;
    ASSERT_TRUE(pool.Wait(pool.Enqueue(&task)));
    EXPECT_EQ(task.runs.load(), 1);
    EXPECT_EQ(pool.GetStatus(blockerId), CThreadPool::StatusRunning);
    blocker.release.Open();
    ASSERT_TRUE(pool.Wait(blockerId));
}

// A removed worker is joined before it disappears: its running task keeps
// reporting "running", and a slice it asks for goes on another worker.
TEST(ThreadPoolTest, RemovedWorkersTaskStaysVisibleUntilItHasFinished)
{
    CThreadPool pool(2);
    ASSERT_TRUE(pool.Start());
    BlockingTask a(false, 1), b(false, 1); // ignore the stop, then ask for one more slice
    const int idA = pool.Enqueue(&a);
    const int idB = pool.Enqueue(&b);
    // Both tasks must be running before the removal, so that whichever worker is picked has one to
    // finish.
    ASSERT_TRUE(a.entered.WaitAtLeast(1));
    ASSERT_TRUE(b.entered.WaitAtLeast(1));

    std::atomic<bool> removed{false}, result{false};
    std::thread remover([&] {
        result = pool.RemoveWorkers(1);
        removed = true;
    });
    // Either worker may be the one removed, so an interrupt seen by either task is accepted as the
    // sign that RemoveWorkers is under way.
    ASSERT_TRUE(EventuallyTrue([&] { return a.sawInterrupt.load() || b.sawInterrupt.load(); }));
    EXPECT_EQ(pool.GetStatus(idA), CThreadPool::StatusRunning);
    EXPECT_EQ(pool.GetStatus(idB), CThreadPool::StatusRunning);
    EXPECT_FALSE(removed.load()) << "RemoveWorkers waits for the removed worker's task";

    // Both gates are opened because the test does not know which task holds up the removal; each
    // then asks for its second slice, which the remaining worker can run.
    a.release.Open();
    b.release.Open();
    remover.join();
    EXPECT_TRUE(result.load());
    EXPECT_EQ(pool.GetWorkerCount(), 1);
    ASSERT_TRUE(pool.Wait(idA));
    ASSERT_TRUE(pool.Wait(idB));
    EXPECT_EQ(a.runs.load(), 2);
    EXPECT_EQ(b.runs.load(), 2);
}

} // namespace
} // namespace vx::mt
