#pragma once
// Crash reports in place of Windows minidumps: on a fatal signal a small text
// report (signal, fault address, backtrace) is written with async-signal-safe
// calls, then the signal is re-raised so the process still dies by it.
#include <cstddef>
#include <cstdint>
#include <string>

namespace vx::platform {

// Installs the handlers for SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT on an
// alternate signal stack of the calling thread (so a stack overflow there is
// reported too). Later calls do nothing.
void InstallCrashSignalHandlers();

// Folder (UTF-8) that receives the report; empty (the default) writes none.
// Set once the application exists. Also takes the local-time offset that
// names the reports, since the handler cannot ask for it.
void SetCrashReportFolder(const std::string& folder);

// The path a report written now would take ("<folder>/crashdump-Y-MM-DD-hh-mm.dmp");
// empty while no folder is set.
std::string CrashReportPath();

// "crashdump-%i-%02i-%02i-%02i-%02i.dmp" of the local time that is utcSeconds
// shifted by offsetSeconds, into out (terminated). Async-signal-safe. False
// when it does not fit.
bool FormatCrashReportName(char* out, std::size_t capacity, std::int64_t utcSeconds, long offsetSeconds);

// Writes a report (signal number and name, fault address, backtrace of the
// calling thread) to path, replacing the file. Async-signal-safe once the
// handlers are installed. False when the file cannot be created or written.
bool WriteCrashReport(const char* path, int signal, const void* faultAddress);

// The name of a crash signal ("SIGSEGV" ...), "unknown" for others.
const char* CrashSignalName(int signal);

// The current thread's call stack to standard error, skipping the innermost frames.
void WriteBacktrace(int skipFrames);

} // namespace vx::platform
