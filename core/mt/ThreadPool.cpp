#include "core/mt/ThreadPool.h"

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <limits>

#include "core/diag/Assert.h"
#include "core/log/Log.h"

namespace vx::mt {

namespace {

std::atomic<CThreadPool*> s_Instance{nullptr};

// The worker state of the calling thread when it is a pool worker. A worker
// must not start, stop or resize its own pool: it would wait for itself.
thread_local CThreadPool::WorkerState* t_Worker = nullptr;

bool IsWorkerOf(const CThreadPool* pool) { return t_Worker && t_Worker->pool == pool; }

void LogError(const char* what) { core::CLog::Instance().Write("mt", core::CLog::Error, "thread pool: %s", what); }

} // namespace

void CThreadPool::Create()
{
    if (!s_Instance.load()) s_Instance.store(new CThreadPool());
}

void CThreadPool::Destroy()
{
    CThreadPool* pool = s_Instance.load();
    if (!pool) return;
    if (IsWorkerOf(pool)) {
        LogError("a worker cannot destroy its own pool");
        return;
    }
    s_Instance.store(nullptr);
    delete pool;
}

CThreadPool* CThreadPool::Instance() { return s_Instance.load(); }

CThreadPool::CThreadPool() : CThreadPool(GetProcessorCount()) {}

CThreadPool::CThreadPool(std::int32_t workerCount)
{
    m_QueueLock.Init();
    m_WorkerLock.Init();
    m_WorkEvent.Create();
    m_WorkerCount.store(workerCount > 0 ? workerCount : 1);
}

CThreadPool::~CThreadPool()
{
    Stop();
    m_WorkEvent.Close();
    m_WorkerLock.Destroy();
    m_QueueLock.Destroy();
}

void CThreadPool::WorkerProc(void* argument)
{
    auto* state = static_cast<WorkerState*>(argument);
    t_Worker = state;
    state->pool->WorkerMain(*state);
    t_Worker = nullptr;
}

bool CThreadPool::StartWorker(std::int32_t index)
{
    // Called under the worker lock.
    auto state = std::make_unique<WorkerState>();
    state->index = index;
    state->pool = this;
    auto thread = std::make_unique<CThread>();
    if (!thread->Start(&CThreadPool::WorkerProc, state.get())) return false;
    m_Workers.push_back(std::move(state));
    m_Threads.push_back(std::move(thread));
    return true;
}

void CThreadPool::JoinWorkers(std::size_t first)
{
    // Runs without the worker lock, since a finishing task may still ask for a
    // status; the vectors cannot change meanwhile because every change happens
    // under the control mutex, which the caller holds. The workers stay in the
    // vectors until joined, so their running tasks keep reporting "running".
    for (std::size_t i = first; i < m_Workers.size(); ++i) m_Workers[i]->stop.store(true);
    for (std::size_t i = first; i < m_Workers.size(); ++i) m_WorkEvent.Set();
    for (std::size_t i = first; i < m_Threads.size(); ++i) m_Threads[i]->Join();
}

bool CThreadPool::Start()
{
    VX_ASSERT(!IsWorkerOf(this) && "start the pool from outside its workers");
    if (IsWorkerOf(this)) return false;
    std::lock_guard<std::mutex> control(m_ControlMutex);
    if (m_Started.load()) return false;

    bool ok = true;
    {
        CCriticalSectionGuard workers(m_WorkerLock);
        if (!workers.Locked()) return false;
        const std::int32_t count = m_WorkerCount.load();
        for (std::int32_t i = 0; i < count && ok; ++i) ok = StartWorker(i);
    }
    if (!ok) {
        // Leave no half-started pool behind.
        LogError("can't start a worker thread");
        JoinWorkers(0);
        CCriticalSectionGuard workers(m_WorkerLock);
        m_Workers.clear();
        m_Threads.clear();
        return false;
    }
    m_Started.store(true);
    return true;
}

bool CThreadPool::Stop()
{
    if (IsWorkerOf(this)) return false;
    std::lock_guard<std::mutex> control(m_ControlMutex);
    if (!m_Started.load()) return false;

    JoinWorkers(0);
    {
        CCriticalSectionGuard workers(m_WorkerLock);
        m_Workers.clear();
        m_Threads.clear();
    }
    {
        CCriticalSectionGuard queue(m_QueueLock);
        m_Queue.clear();
        m_PendingIds.clear();
    }
    m_Started.store(false);
    return true;
}

bool CThreadPool::AddWorkers(std::int32_t count)
{
    if (count <= 0 || IsWorkerOf(this)) return false;
    std::lock_guard<std::mutex> control(m_ControlMutex);
    const std::int32_t old = m_WorkerCount.load();
    if (count > std::numeric_limits<std::int32_t>::max() - old) return false;
    if (!m_Started.load()) {
        m_WorkerCount.store(old + count);
        return true;
    }

    CCriticalSectionGuard workers(m_WorkerLock);
    if (!workers.Locked()) return false;
    for (std::int32_t i = old; i < old + count; ++i) {
        if (!StartWorker(i)) {
            // Keep the workers that did start and count exactly those.
            LogError("can't start a worker thread");
            m_WorkerCount.store(static_cast<std::int32_t>(m_Workers.size()));
            return false;
        }
    }
    m_WorkerCount.store(old + count);
    return true;
}

bool CThreadPool::RemoveWorkers(std::int32_t count)
{
    if (count <= 0 || IsWorkerOf(this)) return false;
    std::lock_guard<std::mutex> control(m_ControlMutex);
    const std::int32_t old = m_WorkerCount.load();
    if (count >= old) return false;
    if (!m_Started.load()) {
        m_WorkerCount.store(old - count);
        return true;
    }

    // A removed worker finishes its task (which sees the stop through
    // IsInterruptRequested, and is queued again if it asks) and is joined
    // before it leaves the vectors; until then GetStatus still finds its task.
    const std::size_t first = static_cast<std::size_t>(old - count);
    JoinWorkers(first);
    CCriticalSectionGuard workers(m_WorkerLock);
    if (!workers.Locked()) return false;
    m_Workers.erase(m_Workers.begin() + static_cast<std::ptrdiff_t>(first), m_Workers.end());
    m_Threads.erase(m_Threads.begin() + static_cast<std::ptrdiff_t>(first), m_Threads.end());
    m_WorkerCount.store(old - count);
    return true;
}

std::int32_t CThreadPool::Enqueue(CTask* task)
{
    if (!task) {
        std::fputs("error can't enqueue empty task\n", stdout);
        return -1;
    }
    // Ids stay non-negative when the counter wraps, so -1 keeps meaning failure.
    const std::int32_t id = InterlockedIncrementValue(m_NextId) & std::numeric_limits<std::int32_t>::max();
    return EnqueueWithId(task, id);
}

std::int32_t CThreadPool::EnqueueWithId(CTask* task, std::int32_t id)
{
    if (!task || id < 0) return -1;
    {
        CCriticalSectionGuard queue(m_QueueLock);
        if (!queue.Locked()) return -1;
        if (m_Queue.size() >= MaxQueued) return -1;
        m_Queue.push_back(Entry{task, id});
        m_PendingIds.insert(id);
    }
    // Once queued the task is the pool's: reporting -1 now would let the owner
    // free a task a worker is about to run. Idle workers look at the queue on
    // their own wake-up even when the signal is not delivered.
    m_WorkEvent.Set();
    return id;
}

void CThreadPool::WorkerFailure(const char* what)
{
    LogError(what);
    core::CLog::Instance().Flush();
    std::abort();
}

void CThreadPool::WorkerMain(WorkerState& state)
{
    while (!state.stop.load()) {
        Entry entry{nullptr, -1};
        bool more = false;
        if (!m_QueueLock.Lock()) WorkerFailure("worker can't take the queue lock");
        if (!m_Queue.empty()) {
            entry = m_Queue.front();
            m_Queue.pop_front();
            if (const auto pending = m_PendingIds.find(entry.id); pending != m_PendingIds.end())
                m_PendingIds.erase(pending);
            // The id becomes "running" in the same step as it stops being
            // "queued", and a Cancel either finds it in the queue or finds it
            // here after the interrupt flag has been cleared.
            state.interrupt.store(false);
            state.currentId.store(entry.id);
            more = !m_Queue.empty();
        }
        if (!m_QueueLock.Unlock()) WorkerFailure("worker can't release the queue lock");

        if (!entry.task) {
            if (m_WorkEvent.WaitTimeout(IdleWakeMs) == 0) WorkerFailure("worker can't wait for work");
            continue;
        }
        // Signals collapse in the auto-reset event; pass one on so that another
        // idle worker picks up the rest without waiting for its wake-up.
        if (more) m_WorkEvent.Set();

        const bool again = entry.task->Run(state);

        if (!m_QueueLock.Lock()) WorkerFailure("worker can't take the queue lock");
        if (again) {
            // A task asking for another slice was accepted earlier and must not
            // be lost, so it goes to the back of the queue even when the queue
            // is full: the limit holds back producers of new work, and each
            // worker re-queues at most the one task it holds, so the queue never
            // grows past MaxQueued plus the worker count. The back, not the
            // front, so that the other queued tasks get their turn. Doing it
            // under the queue lock together with clearing the current id means
            // the id never looks done in between.
            m_Queue.push_back(entry);
            m_PendingIds.insert(entry.id);
        }
        state.currentId.store(-1);
        if (!m_QueueLock.Unlock()) WorkerFailure("worker can't release the queue lock");
        if (again) m_WorkEvent.Set();
    }
}

int CThreadPool::GetStatus(std::int32_t id)
{
    if (id < 0) return StatusDone;
    CCriticalSectionGuard workers(m_WorkerLock);
    if (!workers.Locked()) return StatusLockFailed;
    CCriticalSectionGuard queue(m_QueueLock);
    if (!queue.Locked()) return StatusLockFailed;

    int status = StatusDone;
    if (m_PendingIds.count(id) != 0) {
        status = StatusQueued;
    } else {
        for (const auto& worker : m_Workers) {
            if (worker->currentId.load() == id) {
                status = StatusRunning;
                break;
            }
        }
    }
    if (!queue.Unlock() || !workers.Unlock()) return StatusLockFailed;
    return status;
}

bool CThreadPool::Wait(std::int32_t id)
{
    for (;;) {
        const int status = GetStatus(id);
        if (status == StatusDone) return true;
        if (status == StatusLockFailed) return false;
        SleepMs(1);
    }
}

bool CThreadPool::Cancel(std::int32_t id)
{
    if (id < 0) return true;
    CCriticalSectionGuard workers(m_WorkerLock);
    if (!workers.Locked()) return false;
    CCriticalSectionGuard queue(m_QueueLock);
    if (!queue.Locked()) return false;

    // Both the queue and the workers are looked at under both locks, so a task
    // being handed over or queued again cannot slip between the two checks.
    // EnqueueWithId may have queued the id more than once: every entry goes.
    for (auto it = m_Queue.begin(); it != m_Queue.end();) it = it->id == id ? m_Queue.erase(it) : std::next(it);
    m_PendingIds.erase(id);
    for (const auto& worker : m_Workers) {
        if (worker->currentId.load() == id) worker->interrupt.store(true);
    }
    return queue.Unlock() && workers.Unlock();
}

} // namespace vx::mt
