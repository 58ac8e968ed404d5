#pragma once
// The saves folder's writer of saved games. A file is replaced atomically
// (temporary file, write, fsync, rename) on a thread of its own, so the frame
// that asks for it never waits for the disk; the caller hands over a copy of
// the bytes, built on its own thread from the live game.
//
// One file is written at a time, in the order asked. A newer image for a file
// whose write has not begun yet takes the older one's place: the newest image
// wins, and an older one never lands after it. Whoever reads or removes the
// folder's files waits first (Wait), so a load reads the newest image, a
// deleted profile's saved game does not come back and the process does not
// end with the file still in flight. What each write came to is kept for the
// caller's thread (TakeOutcomes), which tells the player; the writer's thread
// touches nothing but the file and its own queue.
//
// Owned by the profile store, whose folder it writes; every call is the main
// thread's.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace game {

class CSaveFileWriter {
public:
    struct Outcome {
        std::u16string Path;
        bool Written = false;
        bool OutOfSpace = false; // the disk or the quota is full
    };
    // The write itself, on the writer's thread: true when the file holds the
    // bytes; outOfSpace set when a full disk stopped it. The atomic write
    // unless a test hands another.
    using WriteFunction =
        std::function<bool(const std::u16string& path, const std::vector<std::uint8_t>& bytes, bool& outOfSpace)>;

    CSaveFileWriter();
    explicit CSaveFileWriter(WriteFunction write);
    // Finishes the writes asked for, then ends the thread.
    ~CSaveFileWriter();
    CSaveFileWriter(const CSaveFileWriter&) = delete;
    CSaveFileWriter& operator=(const CSaveFileWriter&) = delete;

    // Asks for bytes to replace the file at path; returns at once.
    void Queue(std::u16string path, std::vector<std::uint8_t> bytes);
    // Returns when every write asked for has ended.
    void Wait();
    // What the writes that ended since the last call came to, oldest first.
    std::vector<Outcome> TakeOutcomes();

private:
    struct Job {
        std::u16string Path;
        std::vector<std::uint8_t> Bytes;
    };

    void Run();
    Outcome Perform(const Job& job) const;

    WriteFunction m_Write;
    std::mutex m_Mutex;
    std::condition_variable m_Asked; // a job waits, or the thread is to end
    std::condition_variable m_Ended; // a write ended
    std::deque<Job> m_Jobs;
    std::vector<Outcome> m_Outcomes;
    bool m_Writing = false;
    bool m_Stop = false;
    // Started at the first write.
    std::thread m_Thread;
};

} // namespace game
