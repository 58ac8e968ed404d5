/*
 * Reports faults found in the quest XML, each tied to the element it concerns. WarnAt and ErrorAt
 * differ only in the severity they hand to Report, which formats the message, logs it, counts it
 * and passes it to the sink if one is set. The two checks for unknown names end in WarnAt. The
 * sink, the counters and the declared names are shared by the whole process, and nothing here
 * resets the counters.
 */
#include "scene/data/BuildWarnings.h"

#include "core/log/Log.h"
#include "core/text/Format.h"
#include "scene/SceneLog.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>

namespace ka::data {

namespace {
std::atomic<WarningSink> g_Sink{nullptr};
std::atomic<std::size_t> g_Count{0};
std::atomic<std::size_t> g_Errors{0};
// Only the pointer is kept, so the names must outlive their use through GetDeclaredNames.
std::atomic<const DeclaredNames*> g_Declared{nullptr};
} // namespace

void SetDeclaredNames(const DeclaredNames* names) { g_Declared = names; }

const DeclaredNames* GetDeclaredNames() { return g_Declared; }

void SetWarningSink(WarningSink sink) { g_Sink = sink; }

std::size_t GetWarningCount() { return g_Count; }

std::size_t GetErrorCount() { return g_Errors; }

namespace {
void Report(const vx::core::CSettingsGroup& element, bool error, const char* format, std::va_list args)
{
    // This uses up args, so the later steps work from the finished text.
    const std::string text = vx::core::FormatV(format, args);
    const std::string line = vx::core::Format("quest.xml line %u: %s", element.GetSourceLine(), text.c_str());
    vx::core::CLog::Instance().Write(kLogChannel, error ? vx::core::CLog::Error : vx::core::CLog::Warning, "%s",
                                     line.c_str());
    ++(error ? g_Errors : g_Count);
    // The sink is loaded once into a local, so a SetWarningSink(nullptr) from another thread
    // between the test and the call cannot cause a null call. It receives the text without the
    // line prefix.
    if (const WarningSink sink = g_Sink) sink(element.GetSourceLine(), error, text);
}
} // namespace

void WarnAt(const vx::core::CSettingsGroup& element, const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    Report(element, false, format, args);
    va_end(args);
}

void ErrorAt(const vx::core::CSettingsGroup& element, const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    Report(element, true, format, args);
    va_end(args);
}

void WarnUnknownAttributes(const vx::core::CSettingsGroup& element, const std::string& what,
                           std::initializer_list<std::string_view> known,
                           std::initializer_list<std::string_view> alsoKnown)
{
    for (const auto& attribute : element.GetAttributesInDocumentOrder()) {
        const std::string_view key = attribute.key.ToView();
        if (std::find(known.begin(), known.end(), key) != known.end() ||
            std::find(alsoKnown.begin(), alsoKnown.end(), key) != alsoKnown.end())
            continue;
        // The key is a view without a guaranteed terminator, so its length is passed as the
        // precision, which printf formats require to be an int.
        WarnAt(element, "%s has the attribute \"%.*s\", which nothing reads", what.c_str(),
               static_cast<int>(key.size()), key.data());
    }
}

void WarnUnknownChildren(const vx::core::CSettingsGroup& element, const std::string& what,
                         std::initializer_list<std::string_view> known)
{
    // Only direct children are checked. The warning carries the child's own source line, and a tag
    // that occurs three times is reported three times.
    for (const auto& child : element.GetChildren()) {
        const std::string_view tag = child->GetName().ToView();
        if (std::find(known.begin(), known.end(), tag) == known.end())
            WarnAt(*child, "%s has the element <%s>, which nothing reads", what.c_str(), child->GetName().CStr());
    }
}

} // namespace ka::data
