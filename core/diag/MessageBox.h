#pragma once
// Message boxes and assertion reports. Every box is logged (and the log
// flushed) before it is shown, so the log holds every message the user saw.
namespace vx::diag {

int ShowMessageBox(const char* caption, const char* text);
int ShowMessageBoxW(const char16_t* caption, const char16_t* text);
int ShowInfoMessage(const char* text);
int ShowInfoMessageW(const char16_t* text);
int ShowFormattedMessage(const char* caption, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;
int ShowFormattedMessageW(const char16_t* caption, const char16_t* format, ...);

// When set, boxes are only logged.
void SuppressMessageBoxes(bool suppress);
bool AreMessageBoxesSuppressed();

// Logged on "assert" at level 3; the program goes on.
void ReportAssertion(const char* expression, const char* file, int line);
void ReportAssertionW(const char16_t* expression, const char16_t* file, int line);

// The current thread's call stack, written to standard error.
void PrintBacktrace();

} // namespace vx::diag
