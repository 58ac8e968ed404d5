/*
 * Shows message boxes and reports assertions, writing each to the log first. The info and
 * formatted variants build their text and end in ShowMessageBox or ShowMessageBoxW, which log,
 * flush, and then ask the platform for a box unless boxes are suppressed. The suppress flag is
 * shared by the narrow and wide paths and is atomic, so it may be switched from another thread.
 */
#include "core/diag/MessageBox.h"

#include "core/log/Log.h"
#include "core/text/Format.h"
#include "core/text/Utf.h"
#include "platform/Crash.h"
#include "platform/Platform.h"

#include <atomic>
#include <cstdarg>

namespace vx::diag {

namespace {
std::atomic<bool> g_Suppressed{false};
constexpr std::size_t kFormattedLimit = 2047; // a 2048-character buffer with its terminator
} // namespace

void SuppressMessageBoxes(bool suppress) { g_Suppressed.store(suppress); }
bool AreMessageBoxesSuppressed() { return g_Suppressed.load(); }

int ShowMessageBox(const char* caption, const char* text)
{
    // Null is replaced because the "%s" conversions below need real strings.
    caption = caption ? caption : "";
    text = text ? text : "";
    auto& log = core::CLog::Instance();
    log.Write("message", core::CLog::Info, "caption: %s\nmessage: %s", caption, text);
    // Flushed before the box opens, so the entry is already out while the user is still reading.
    log.Flush();
    // A suppressed box returns 0 to the caller.
    if (g_Suppressed.load()) return 0;
    return platform::ShowMessageBox(caption, text);
}

int ShowMessageBoxW(const char16_t* caption, const char16_t* text)
{
    caption = caption ? caption : u"";
    text = text ? text : u"";
    auto& log = core::CLog::Instance();
    log.WriteW("message", core::CLog::Info, u"caption: %ls\nmessage: %ls", caption, text);
    log.Flush();
    if (g_Suppressed.load()) return 0;
    return platform::ShowMessageBox(core::Utf16ToUtf8(caption), core::Utf16ToUtf8(text));
}

int ShowInfoMessage(const char* text) { return ShowMessageBox("Message", text); }
int ShowInfoMessageW(const char16_t* text) { return ShowMessageBoxW(u"Message", text); }

int ShowFormattedMessage(const char* caption, const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    std::string text = core::FormatV(format, args);
    va_end(args);
    // Longer text is cut, not refused: 3000 characters become the first 2047.
    if (text.size() > kFormattedLimit) text.resize(kFormattedLimit);
    return ShowMessageBox(caption, text.c_str());
}

int ShowFormattedMessageW(const char16_t* caption, const char16_t* format, ...)
{
    std::va_list args;
    va_start(args, format);
    std::u16string text = core::FormatWV(format, args);
    va_end(args);
    if (text.size() > kFormattedLimit) text.resize(kFormattedLimit);
    return ShowMessageBoxW(caption, text.c_str());
}

// Only logs; the stack trace and the abort are left to AssertionFailed.
void ReportAssertion(const char* expression, const char* file, int line)
{
    auto& log = core::CLog::Instance();
    log.Write("assert", core::CLog::Error, "assertion failed \"%s\", file \"%s\" line %i", expression ? expression : "",
              file ? file : "", line);
    log.Flush();
}

void ReportAssertionW(const char16_t* expression, const char16_t* file, int line)
{
    // Unlike the narrow version, this one prints the call stack itself and may show a box.
    PrintBacktrace();
    auto& log = core::CLog::Instance();
    log.WriteW("assert", core::CLog::Error, u"assertion failed \"%ls\", file \"%ls\" line %i",
               expression ? expression : u"", file ? file : u"", line);
    log.Flush();
    // The runtime's own assertion dialog has no counterpart here; the box stands in for it.
    if (!g_Suppressed.load()) {
        const std::u16string text = core::FormatW(u"Assertion failed: %ls\nFile: %ls\nLine: %i",
                                                  expression ? expression : u"", file ? file : u"", line);
        // Calls the platform directly, as going through ShowMessageBoxW would log the assertion a
        // second time under "message".
        platform::ShowMessageBox("Assertion failed", core::Utf16ToUtf8(text));
    }
}

void PrintBacktrace() { platform::WriteBacktrace(2); }

} // namespace vx::diag
