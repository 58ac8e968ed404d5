#pragma once
// Background work on one worker thread per processor. A task is queued under an
// integer id and runs in slices: each Run does a slice and may ask to be queued
// again under the same id, so long jobs share the workers with short ones.
// Callers poll a task's status by id, wait for it, or cancel it.
//
// Locks: the queue lock guards the queue, the pending ids and every worker's
// current id and interrupt flag, so that "queued", "running" and "done" change
// in single steps as seen by GetStatus and Cancel. The worker lock guards the
// worker vectors and the worker count. Code that needs both takes the worker
// lock first; worker threads take only the queue lock.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "core/mt/CriticalSection.h"
#include "core/mt/Event.h"
#include "core/mt/Thread.h"

namespace vx::mt {

class CThreadPool {
public:
    struct WorkerState {
        std::atomic<bool> stop{false};           // the worker must end
        std::atomic<bool> interrupt{false};      // the running task is asked to stop
        std::atomic<std::int32_t> currentId{-1}; // -1 when idle; written under the queue lock
        std::int32_t index = 0;
        CThreadPool* pool = nullptr;
    };

    class CTask {
    public:
        // Does one slice of work; true asks to be queued again under the same id.
        // A task that sees IsInterruptRequested should finish and return false.
        virtual bool Run(WorkerState& state) = 0;

    protected:
        // The pool never deletes tasks; their owner does, once the task is
        // neither queued nor running.
        ~CTask() = default;
    };

    enum Status : int { StatusDone = 0, StatusRunning = 1, StatusQueued = 2, StatusLockFailed = 3 };

    // Producers get -1 from Enqueue while this many tasks are queued.
    static constexpr std::size_t MaxQueued = 10;
    // Idle workers look at the queue at least this often.
    static constexpr std::uint32_t IdleWakeMs = 50;

    static void Create();
    static void Destroy();
    static CThreadPool* Instance();

    // The pool starts with one worker per processor unless told otherwise.
    CThreadPool();
    explicit CThreadPool(std::int32_t workerCount);
    ~CThreadPool();
    CThreadPool(const CThreadPool&) = delete;
    CThreadPool& operator=(const CThreadPool&) = delete;

    bool Start();
    // Ends every worker after its current task returns and drops the queued
    // tasks, which then report done without having run.
    bool Stop();
    bool IsStarted() const { return m_Started.load(); }

    bool AddWorkers(std::int32_t count);
    // Removed workers finish their current task first; this waits for them.
    bool RemoveWorkers(std::int32_t count);
    std::int32_t GetWorkerCount() const { return m_WorkerCount.load(); }

    // Id of the queued task, or -1 (empty task or full queue; an id is used
    // up either way once the task is not empty).
    std::int32_t Enqueue(CTask* task);
    // Ids are 0 or more; -1 when the id is negative, the task empty or the queue full.
    std::int32_t EnqueueWithId(CTask* task, std::int32_t id);

    int GetStatus(std::int32_t id);
    // Blocks until the task is done; false when a lock failed.
    bool Wait(std::int32_t id);
    // Removes a queued task and asks a running one to stop; does not wait.
    bool Cancel(std::int32_t id);

    static bool IsInterruptRequested(const WorkerState& state) { return state.stop.load() || state.interrupt.load(); }

    void WorkerMain(WorkerState& state);

private:
    struct Entry {
        CTask* task;
        std::int32_t id;
    };

    static void WorkerProc(void* argument);
    bool StartWorker(std::int32_t index);
    void JoinWorkers(std::size_t first);
    [[noreturn]] void WorkerFailure(const char* what);

    // Worker states are owned here, not by their threads, and freed only after
    // the thread has been joined: GetStatus and Cancel may look at a worker's
    // state until the moment it leaves the vector.
    std::vector<std::unique_ptr<WorkerState>> m_Workers;
    std::list<Entry> m_Queue;
    std::multiset<std::int32_t> m_PendingIds; // an id may be queued more than once through EnqueueWithId
    std::vector<std::unique_ptr<CThread>> m_Threads;
    CCriticalSection m_QueueLock;
    CCriticalSection m_WorkerLock;
    CEvent m_WorkEvent;
    std::atomic<std::int32_t> m_NextId{-1};
    std::atomic<std::int32_t> m_WorkerCount{0};
    std::atomic<bool> m_Started{false};
    // Serialises Start, Stop, AddWorkers and RemoveWorkers, which join threads
    // outside the worker lock.
    std::mutex m_ControlMutex;
};

} // namespace vx::mt
