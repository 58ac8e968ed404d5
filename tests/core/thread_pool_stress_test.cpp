#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <thread>
#include <vector>

#include "core/mt/ThreadPool.h"
#include "tests/core/thread_pool_sync.h"

// Bounded stress runs: a fixed number of tasks, each run ending within a
// generous deadline, so a fault shows as a failed expectation, not a hang.
namespace vx::mt {
namespace {

using test::kTimeout;
using WorkerState = CThreadPool::WorkerState;

struct SliceTask final : CThreadPool::CTask {
    explicit SliceTask(int slices) : slices(slices) {}
    bool Run(WorkerState&) override
    {
        if (active.fetch_add(1) != 0) overlapped = true;
        const int run = ++runs;
        for (int i = 0; i < 50; ++i) std::this_thread::yield();
        const bool again = run < slices;
        if (!again) finished = true;
        active.fetch_sub(1);
        return again;
    }
    int slices;
    std::atomic<int> runs{0};
    std::atomic<int> active{0};
    std::atomic<bool> overlapped{false};
    std::atomic<bool> finished{false};
};

// GetStatus must never say "done" before the task's last slice has returned,
// through hand-overs, re-queues past a full queue, and workers being removed
// and added while tasks run.
TEST(ThreadPoolStress, StatusNeverReportsDoneBeforeTheTaskHasFinished)
{
    constexpr int kTasks = 60;
    CThreadPool pool(4);
    ASSERT_TRUE(pool.Start());

    std::vector<std::unique_ptr<SliceTask>> tasks;
    for (int i = 0; i < kTasks; ++i) tasks.push_back(std::make_unique<SliceTask>(1 + i % 7));
    std::vector<int> ids(kTasks, -1);
    std::atomic<int> enqueued{0};
    std::atomic<int> earlyDone{0};
    std::atomic<bool> stopCheckers{false};

    auto checkAll = [&] {
        const int count = enqueued.load();
        for (int i = 0; i < count; ++i) {
            // Status first, then the flag: a "done" read must see the flag set.
            if (pool.GetStatus(ids[i]) == CThreadPool::StatusDone && !tasks[i]->finished.load()) ++earlyDone;
        }
    };
    std::thread checker([&] {
        while (!stopCheckers.load()) {
            checkAll();
            std::this_thread::yield();
        }
    });
    std::thread churn([&] {
        while (!stopCheckers.load()) {
            EXPECT_TRUE(pool.RemoveWorkers(1));
            EXPECT_TRUE(pool.AddWorkers(1));
        }
    });

    const auto deadline = std::chrono::steady_clock::now() + kTimeout * 2;
    int next = 0;
    while (next < kTasks && std::chrono::steady_clock::now() < deadline) {
        const int id = pool.Enqueue(tasks[next].get());
        if (id < 0) {
            checkAll(); // the queue is full; look again before retrying
            std::this_thread::yield();
            continue;
        }
        ids[next] = id;
        enqueued = ++next;
    }
    ASSERT_EQ(next, kTasks) << "tasks could not all be queued in time";
    for (int i = 0; i < kTasks; ++i) {
        ASSERT_TRUE(
            test::EventuallyTrue([&] { return pool.GetStatus(ids[i]) == CThreadPool::StatusDone; }, kTimeout * 2))
            << "task " << i;
    }
    stopCheckers = true;
    checker.join();
    churn.join();

    EXPECT_EQ(earlyDone.load(), 0);
    for (int i = 0; i < kTasks; ++i) {
        EXPECT_TRUE(tasks[i]->finished.load()) << i;
        EXPECT_EQ(tasks[i]->runs.load(), tasks[i]->slices) << i;
        EXPECT_FALSE(tasks[i]->overlapped.load()) << "task " << i << " ran on two workers at once";
    }
    EXPECT_EQ(pool.GetWorkerCount(), 4);
}

// Runs until interrupted; a lost cancel shows as a run that hit its deadline.
struct InterruptibleTask : CThreadPool::CTask {
    bool Run(WorkerState& state) override
    {
        ran = true;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!CThreadPool::IsInterruptRequested(state)) {
            if (std::chrono::steady_clock::now() > deadline) {
                lost = true;
                break;
            }
            std::this_thread::yield();
        }
        return false;
    }
    std::atomic<bool> ran{false};
    std::atomic<bool> lost{false};
};

// A cancel issued while the task moves from the queue to a worker either
// removes it from the queue or reaches the worker's interrupt flag.
TEST(ThreadPoolStress, CancelIsNeverLostDuringHandOver)
{
    constexpr int kRounds = 150;
    constexpr int kPerRound = 4;
    CThreadPool pool(4);
    ASSERT_TRUE(pool.Start());
    int ranCount = 0;
    for (int round = 0; round < kRounds; ++round) {
        InterruptibleTask tasks[kPerRound];
        int ids[kPerRound];
        for (int i = 0; i < kPerRound; ++i) {
            ids[i] = pool.Enqueue(&tasks[i]);
            ASSERT_GE(ids[i], 0);
        }
        for (int i = 0; i < kPerRound; ++i) ASSERT_TRUE(pool.Cancel(ids[i]));
        for (int i = 0; i < kPerRound; ++i) {
            ASSERT_TRUE(pool.Wait(ids[i]));
            ASSERT_FALSE(tasks[i].lost.load()) << "round " << round << ": the cancel never reached the task";
            ranCount += tasks[i].ran.load() ? 1 : 0;
        }
    }
    RecordProperty("tasks_that_ran_before_cancel", ranCount);
}

} // namespace
} // namespace vx::mt
