/*
 * Writes whole files on one background thread, so that the caller of Queue does not wait for the
 * disk. Queue leaves a job and wakes Run, which takes jobs from the front, performs each and
 * stores its outcome until TakeOutcomes collects it. One mutex guards the queue, the outcomes and
 * the two flags. Wait returns once nothing is queued or being written.
 */
#include "game/play/profiles/SaveFileWriter.h"

#include "core/files/WholeFile.h"
#include "core/log/Log.h"

#include <algorithm>
#include <system_error>
#include <utility>

namespace game {

namespace {

bool WriteAtomically(const std::u16string& path, const std::vector<std::uint8_t>& bytes, bool& outOfSpace)
{
    const bool written = vx::core::WriteFileAtomically(path.c_str(), bytes.data(), bytes.size());
    // The flag is this thread's: read it here, before anything else writes.
    outOfSpace = !written && vx::core::LastWriteRanOutOfSpace();
    return written;
}

} // namespace

CSaveFileWriter::CSaveFileWriter() : CSaveFileWriter(WriteAtomically) {}

CSaveFileWriter::CSaveFileWriter(WriteFunction write) : m_Write(std::move(write)) {}

CSaveFileWriter::~CSaveFileWriter()
{
    {
        const std::lock_guard<std::mutex> lock(m_Mutex);
        m_Stop = true;
    }
    m_Asked.notify_one();
    // The thread empties the queue before it ends.
    if (m_Thread.joinable()) m_Thread.join();
}

void CSaveFileWriter::Queue(std::u16string path, std::vector<std::uint8_t> bytes)
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    // A path waits at most once: newer bytes replace the waiting ones and keep their place. A job
    // already being written has left the queue, so newer bytes for its path are written after it.
    const auto waiting = std::find_if(m_Jobs.begin(), m_Jobs.end(), [&](const Job& job) { return job.Path == path; });
    if (waiting != m_Jobs.end())
        waiting->Bytes = std::move(bytes);
    else
        m_Jobs.push_back({std::move(path), std::move(bytes)});
    // The first call starts the thread; after a failed start the next call tries again.
    if (!m_Thread.joinable()) {
        try {
            m_Thread = std::thread([this] { Run(); });
        } catch (const std::system_error& error) {
            // No thread to be had: the write is done here, late but done.
            vx::core::CLog::Instance().Write("game", vx::core::CLog::Warning,
                                             "saved games: no thread to write on (%s): written at once", error.what());
            while (!m_Jobs.empty()) {
                const Job job = std::move(m_Jobs.front());
                m_Jobs.pop_front();
                m_Outcomes.push_back(Perform(job));
            }
            return;
        }
    }
    lock.unlock();
    m_Asked.notify_one();
}

void CSaveFileWriter::Wait()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    // An empty queue is not enough, since Run removes a job before writing it.
    m_Ended.wait(lock, [this] { return m_Jobs.empty() && !m_Writing; });
}

std::vector<CSaveFileWriter::Outcome> CSaveFileWriter::TakeOutcomes()
{
    const std::lock_guard<std::mutex> lock(m_Mutex);
    return std::exchange(m_Outcomes, {});
}

CSaveFileWriter::Outcome CSaveFileWriter::Perform(const Job& job) const
{
    Outcome outcome;
    outcome.Path = job.Path;
    outcome.Written = m_Write(job.Path, job.Bytes, outcome.OutOfSpace);
    if (outcome.Written) outcome.OutOfSpace = false;
    return outcome;
}

void CSaveFileWriter::Run()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    for (;;) {
        m_Asked.wait(lock, [this] { return m_Stop || !m_Jobs.empty(); });
        // A stop with two jobs left still writes both, as this returns only on an empty queue.
        if (m_Jobs.empty()) return; // asked to stop, and nothing is left
        const Job job = std::move(m_Jobs.front());
        m_Jobs.pop_front();
        m_Writing = true;
        lock.unlock();
        Outcome outcome = Perform(job);
        lock.lock();
        // Stored before m_Writing is cleared, so TakeOutcomes after Wait finds it.
        m_Outcomes.push_back(std::move(outcome));
        m_Writing = false;
        m_Ended.notify_all();
    }
}

} // namespace game
