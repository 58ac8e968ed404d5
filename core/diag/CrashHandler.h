#pragma once
// The crash handler: a fatal signal (an access violation, a bus error, an
// arithmetic or illegal-instruction fault, an abort) leaves a crash report in
// the user folder, named "crashdump-" + local "%i-%02i-%02i-%02i-%02i" (year,
// month, day, hour, minute) + ".dmp", and the process then dies by that signal.
// Reports are written only while a folder is set, that is while the
// application exists; a second crash in the same minute replaces the report.
#include <string>

namespace vx::diag {

// Installs the handler; the entry point calls it first thing. Later calls do nothing.
void InstallCrashHandler();

// The application sets its user folder when it is constructed and clears it
// (null or empty) when it is destroyed.
void SetCrashDumpFolder(const char16_t* userFolder);

// The report of a crash now would be written here; empty while no folder is set.
std::u16string GetCrashDumpPath();

// Writes a report of the given signal and fault address, with the calling
// thread's backtrace, to path (replacing it). False when the file cannot be
// created or written.
bool WriteMiniDump(const char16_t* path, int signal, const void* faultAddress);

} // namespace vx::diag
