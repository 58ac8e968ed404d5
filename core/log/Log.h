#pragma once
// The process-wide diagnostic log "log.vxlog": one line per call, prefixed with
// the time since Open, the channel and the level. Lines written before the
// first Open (the pack's and the string table's start-up, "game.xml") are kept
// in memory and written right after "log created", so the log says why the
// data did not load; a first Open that fails drops them. Thread-safe: each line
// is written under one lock, so lines from sound and worker threads never
// interleave.
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace vx::core {

class CLog {
public:
    enum Level { Detail = 0, Info = 1, Warning = 2, Error = 3 };

    static CLog& Instance();
    // Back to the state of a fresh process: the file closed, nothing held,
    // not yet opened, not quiet, the system clock. The object itself stays
    // (threads may still log).
    static void Shutdown();

    bool Open(const char16_t* path);
    void Close();
    void Write(const char* channel, int level, const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 4, 5)))
#endif
        ;
    void WriteW(const char* channel, int level, const char16_t* format, ...);
    // Writes the line as Write does and returns false, so that a refusal and
    // its own log text stay one statement: return log.Fail(channel, level, ...).
    bool Fail(const char* channel, int level, const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 4, 5)))
#endif
        ;
    void Flush();
    bool IsOpen() const;

    void SetQuiet(bool quiet);

    // From BeginThreadMute on, the lines the calling thread writes are counted
    // and dropped; EndThreadMute gives the count. Work done ahead of its use
    // says nothing itself: whoever takes a result whose making had something
    // to say does the work again where the log expects its lines.
    static void BeginThreadMute();
    static std::uint32_t EndThreadMute();

    // Tests replace the millisecond tick source; null restores the system clock.
    using TickSource = std::function<std::uint32_t()>;
    void SetTickSource(TickSource source);

private:
    CLog() = default;
    void WriteLine(const char* channel, int level, const char* message);
    void BeginLine(const char* channel, int level);
    void EndLine(int level, std::size_t prefix);
    void WriteV(const char* channel, int level, const char* format, std::va_list args);
    std::uint32_t Ticks() const;
    void Hold(const char* channel, int level, std::string message);

    struct HeldLine {
        std::string channel;
        int level;
        std::string message;
    };
    // A program that never opens its log keeps only so much.
    static constexpr std::size_t kMaxHeldBytes = 64 * 1024;

    mutable std::recursive_mutex m_Lock;
    std::FILE* m_File = nullptr;
    bool m_Quiet = false;
    std::uint32_t m_OpenTicks = 0;
    TickSource m_TickSource;
    bool m_Opened = false; // Open has been called
    std::vector<HeldLine> m_Held;
    std::string m_Line; // the line being written, its room kept
    std::size_t m_HeldBytes = 0;
};

} // namespace vx::core
