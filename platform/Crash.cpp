/*
 * Writes a text report when a fatal signal arrives and then lets that signal end the process.
 * SetCrashReportFolder and InstallCrashSignalHandlers prepare in static storage what the handler
 * cannot obtain itself: the folder, the local-time offset, the alternate stack and a loaded
 * unwinder. CrashHandler builds the path from these and calls WriteCrashReport, which works with
 * fixed stack buffers and plain descriptors. Code reached from the handler must keep to
 * async-signal-safe calls, without heap, locks or stdio.
 */
#include "platform/Crash.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace vx::platform {

namespace {

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr std::size_t kFolderCapacity = 4096; // "<folder>/", terminator included
constexpr std::size_t kNameCapacity = 64;
constexpr std::size_t kAltStackSize = 256 * 1024; // room for the sanitizers' larger frames
constexpr int kReportFrames = 64;

// Two buffers so that a new folder is written while the handler may still read
// the old one; the index of the published one (-1: none) switches atomically.
char g_Folders[2][kFolderCapacity];
std::atomic<int> g_ActiveFolder{-1};
// Seconds to add to UTC, 3600 for UTC+1; taken again whenever a usable folder is set.
std::atomic<long> g_UtcOffset{0};
std::atomic<bool> g_Installed{false};
// Counts entries into CrashHandler and is never reset: the entry that finds 0 writes the report.
std::atomic<int> g_Crashing{0};
alignas(16) char g_AltStack[kAltStackSize];

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<long>::is_always_lock_free,
              "the signal handler reads these");

// Text building without the C library's formatting (not async-signal-safe).
struct TextBuffer {
    char* out;
    std::size_t capacity;
    std::size_t length = 0;
    bool fits = true;

    void Put(char c)
    {
        // One byte stays free for the terminator: a capacity of 4 takes three characters, and the
        // fourth is dropped and clears fits for good. The capacity must be at least 1.
        if (length + 1 < capacity)
            out[length++] = c;
        else
            fits = false;
        out[length] = '\0';
    }
    void Put(const char* text)
    {
        while (*text) Put(*text++);
    }
    void Decimal(long long value, int minDigits = 1)
    {
        // Digits are collected lowest first and put out in reverse; 7 with minDigits 2 becomes
        // "07".
        char digits[24];
        int n = 0;
        // Negated as unsigned, since the lowest long long has no positive counterpart.
        unsigned long long v =
            value < 0 ? 0ull - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
        do {
            digits[n++] = static_cast<char>('0' + v % 10);
            v /= 10;
        } while (v && n < 24);
        while (n < minDigits && n < 24) digits[n++] = '0';
        if (value < 0) Put('-');
        while (n > 0) Put(digits[--n]);
    }
    void Hex(std::uintptr_t value)
    {
        // Fixed width with leading zeros: 16 digits for a 64-bit address.
        for (int shift = static_cast<int>(sizeof value * 8) - 4; shift >= 0; shift -= 4)
            Put("0123456789abcdef"[(value >> shift) & 0xF]);
    }
};

bool WriteAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        // write may take only part of the data or be interrupted by a signal, so the loop goes on
        // from the first byte not yet written.
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

long LocalOffsetNow()
{
    ::tzset();
    const time_t now = ::time(nullptr);
    tm local{};
    if (!::localtime_r(&now, &local)) return 0;
    return local.tm_gmtoff;
}

// "<folder>/" + the report name for the given time; false when it does not fit.
bool BuildReportPath(char* out, std::size_t capacity, std::int64_t utcSeconds)
{
    // Read once, so the whole copy comes from one buffer even if another folder is published
    // meanwhile.
    const int active = g_ActiveFolder.load();
    if (active < 0) return false;
    const char* folder = g_Folders[active];
    std::size_t n = 0;
    while (folder[n] && n + 1 < capacity) {
        out[n] = folder[n];
        ++n;
    }
    if (folder[n]) return false;
    out[n] = '\0';
    return FormatCrashReportName(out + n, capacity - n, utcSeconds, g_UtcOffset.load());
}

void CrashHandler(int signal, siginfo_t* info, void*)
{
    const int savedErrno = errno;
    // The crash signals are blocked on this thread while the handler runs, so a later entry comes
    // from another thread.
    if (g_Crashing.fetch_add(1) == 0) {
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        char path[kFolderCapacity + kNameCapacity];
        if (BuildReportPath(path, sizeof path, now.tv_sec))
            WriteCrashReport(path, signal, info ? info->si_addr : nullptr);
    } else {
        // Another thread is writing the report and will end the process; give it
        // time to finish before this thread's signal does.
        for (int i = 0; i < 50; ++i) {
            // Fifty pauses of 100 ms: at most five seconds, so a stuck writer cannot hold the
            // process for ever.
            timespec pause{0, 100 * 1000 * 1000};
            ::nanosleep(&pause, nullptr);
        }
    }
    // With the default action back, the raised signal ends the process instead of entering this
    // handler again.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(signal, &fallback, nullptr);
    errno = savedErrno;
    // Pending until the handler returns (the signal is blocked meanwhile); a fault
    // would strike again on its own when the instruction runs once more.
    ::raise(signal);
}

} // namespace

const char* CrashSignalName(int signal)
{
    switch (signal) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGABRT: return "SIGABRT";
    default: return "unknown";
    }
}

bool FormatCrashReportName(char* out, std::size_t capacity, std::int64_t utcSeconds, long offsetSeconds)
{
    if (!out || capacity == 0) return false;
    // Civil date from a day count (proleptic Gregorian), so the handler needs no
    // localtime (which takes locks).
    const std::int64_t local = utcSeconds + offsetSeconds;
    std::int64_t days = local / 86400;
    std::int64_t seconds = local % 86400;
    // Division truncates towards zero, so times before 1970 need a step back: local -1 gives day 0
    // and second -1, which becomes second 86399 of day -1.
    if (seconds < 0) {
        seconds += 86400;
        --days;
    }
    days += 719468; // from 1970-01-01 to 0000-03-01
    // The calendar repeats every 400 years, or 146097 days. Years are counted from 1 March, which
    // puts the leap day last. 29 February 2000 is day 730484 here: era 4, dayOfEra 146096,
    // yearOfEra 399, dayOfYear 365, month 11 from March, day 29.
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t dayOfEra = days - era * 146097;
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // From March, each five months have 153 days (31, 30, 31, 30, 31). dayOfYear 31 gives month 1
    // and day 1, the first of April.
    const std::int64_t monthFromMarch = (5 * dayOfYear + 2) / 153;
    const std::int64_t day = dayOfYear - (153 * monthFromMarch + 2) / 5 + 1;
    // Months 10 and 11 are January and February, which belong to the next calendar year; hence the
    // 1 added to year.
    const std::int64_t month = monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9;
    const std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);

    TextBuffer text{out, capacity};
    text.Put("crashdump-");
    text.Decimal(year);
    text.Put('-');
    text.Decimal(month, 2);
    text.Put('-');
    text.Decimal(day, 2);
    text.Put('-');
    text.Decimal(seconds / 3600, 2);
    text.Put('-');
    text.Decimal(seconds / 60 % 60, 2);
    text.Put(".dmp");
    return text.fits;
}

bool WriteCrashReport(const char* path, int signal, const void* faultAddress)
{
    if (!path || !*path) return false;
    // Report names go down to the minute, so a second report within one minute replaces the first.
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    // The longest head takes about 100 bytes, so fits is not tested.
    char head[256];
    TextBuffer text{head, sizeof head};
    text.Put("crash report\nsignal ");
    text.Decimal(signal);
    text.Put(" (");
    text.Put(CrashSignalName(signal));
    text.Put(")\naddress 0x");
    text.Hex(reinterpret_cast<std::uintptr_t>(faultAddress));
    text.Put("\nprocess ");
    text.Decimal(::getpid());
    text.Put("\nbacktrace:\n");
    bool ok = WriteAll(fd, head, text.length);
    void* frames[kReportFrames];
    const int count = ::backtrace(frames, kReportFrames);
    // Writes straight to the descriptor, where backtrace_symbols would allocate.
    if (ok && count > 0) backtrace_symbols_fd(frames, count, fd);
    // close stands first, so the descriptor is released even after a failed write.
    ok = ::close(fd) == 0 && ok;
    return ok;
}

void InstallCrashSignalHandlers()
{
    bool expected = false;
    if (!g_Installed.compare_exchange_strong(expected, true)) return;
    // With a folder already set, SetCrashReportFolder has taken the offset.
    if (g_ActiveFolder.load() < 0) g_UtcOffset.store(LocalOffsetNow());

    // The first backtrace loads the unwinder (dlopen, malloc); do it now, never
    // for the first time inside the handler.
    void* warmUp[4];
    ::backtrace(warmUp, 4);

    stack_t stack{};
    stack.ss_sp = g_AltStack;
    stack.ss_size = sizeof g_AltStack;
    stack.ss_flags = 0;
    ::sigaltstack(&stack, nullptr);

    struct sigaction action {};
    action.sa_sigaction = CrashHandler;
    // SA_SIGINFO supplies the fault address. SA_ONSTACK moves the handler to the alternate stack;
    // after a stack overflow the normal one has no room for its frame.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (const int s : kCrashSignals) sigaddset(&action.sa_mask, s);
    for (const int s : kCrashSignals) ::sigaction(s, &action, nullptr);
}

void SetCrashReportFolder(const std::string& folder)
{
    if (folder.empty()) {
        g_ActiveFolder.store(-1);
        return;
    }
    const bool needsSeparator = folder.back() != '/';
    // Leaves a byte for the terminator: 4095 characters fit when the last is a slash, otherwise
    // 4094.
    if (folder.size() + (needsSeparator ? 1 : 0) >= kFolderCapacity) {
        // A cut path would put the report somewhere else; write none.
        g_ActiveFolder.store(-1);
        return;
    }
    g_UtcOffset.store(LocalOffsetNow());
    // Fills the buffer that is not published and switches the index last, so the handler never
    // sees a half-written folder through it. Calls must not overlap, as both would fill the same
    // buffer.
    const int next = g_ActiveFolder.load() == 0 ? 1 : 0;
    char* out = g_Folders[next];
    std::memcpy(out, folder.data(), folder.size());
    std::size_t n = folder.size();
    if (needsSeparator) out[n++] = '/';
    out[n] = '\0';
    g_ActiveFolder.store(next);
}

std::string CrashReportPath()
{
    char path[kFolderCapacity + kNameCapacity];
    if (!BuildReportPath(path, sizeof path, static_cast<std::int64_t>(::time(nullptr)))) return {};
    return path;
}

void WriteBacktrace(int skipFrames)
{
    void* frames[100];
    const int n = backtrace(frames, 100);
    const int shown = n > skipFrames ? n - skipFrames : 0;
    std::fprintf(stderr, "Backtrace() returned %d addresses:\n", shown);
    // The frames bypass stdio, so the heading is flushed ahead of them.
    std::fflush(stderr);
    if (shown > 0) backtrace_symbols_fd(frames + skipFrames, shown, STDERR_FILENO);
}

} // namespace vx::platform
