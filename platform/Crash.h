#pragma once
// Crash reports in place of Windows minidumps: on a fatal signal a small text
// report (signal, fault address, backtrace) is written with async-signal-safe
// calls, then the signal is re-raised so the process still dies by it.
#include <string>

namespace vx::platform {

// Installs the handlers for SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT.
void InstallCrashSignalHandlers();

// Folder (UTF-8) that receives the report; empty (the default) writes none.
// Set once the application exists.
void SetCrashReportFolder(const std::string& folder);

// The current thread's call stack to standard error, skipping the innermost frames.
void WriteBacktrace(int skipFrames);

} // namespace vx::platform
