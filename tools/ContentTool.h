#pragma once
// What the content tools share. The option every tool that warns takes:
// "--warnings-as-errors" anywhere among the arguments makes a warning fail the
// run as an error does (vx_add_game passes it for a game built with
// WARNINGS_AS_ERRORS). And the strict check of an XML source: the game's
// reader is lenient, so a tool builds nothing from a file it would misread.
#include "core/xml/XmlStrictCheck.h"

#include <algorithm>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace tools {

inline constexpr const char* kWarningsAsErrors = "--warnings-as-errors";

// Removes the option from argv (argc shrinks) and tells whether it was given.
inline bool TakeWarningsAsErrors(int& argc, char** argv)
{
    bool given = false;
    int kept = 0;
    for (int i = 0; i < argc; ++i) {
        if (i > 0 && std::strcmp(argv[i], kWarningsAsErrors) == 0)
            given = true;
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    return given;
}

// The line of the first (after skip ones) "attribute=<quote>value<quote>" in
// the XML; 0 when none
// (for what a binary table keeps without its line; such a name is written
// once in practice).
inline unsigned LineOf(const std::string& xml, const char* attribute, std::string_view value, int skip = 0)
{
    for (const char quote : {'"', '\''}) {
        const std::string written = std::string(attribute) + "=" + quote + std::string(value) + quote;
        std::size_t at = xml.find(written);
        for (int i = 0; i < skip && at != std::string::npos; ++i) at = xml.find(written, at + 1);
        if (at != std::string::npos)
            return 1 +
                   static_cast<unsigned>(std::count(xml.begin(), xml.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
    }
    return 0;
}

// True when the text passes the strict check; else the problem is printed
// as "<tool>: <path>:<line>: <what>".
inline bool CheckXmlSource(const char* tool, const char* path, const std::string& text)
{
    vx::core::XmlProblem problem;
    if (vx::core::CheckXmlStrictly(text.data(), text.size(), problem)) return true;
    std::fprintf(stderr, "%s: %s:%u: %s\n", tool, path, problem.line, problem.what.c_str());
    return false;
}

// Counts what a tool reports and prints it as "<tool>: <path>:<line>: error: ...".
class CReport {
public:
    CReport(const char* tool, const char* path, bool warningsAsErrors)
        : m_Tool(tool), m_Path(path), m_WarningsAsErrors(warningsAsErrors)
    {}
#if defined(__GNUC__)
    __attribute__((format(printf, 4, 5)))
#endif
    void
    Say(bool error, unsigned line, const char* format, ...)
    {
        std::fprintf(stderr, "%s: %s:%u: %s: ", m_Tool, m_Path, line, error ? "error" : "warning");
        std::va_list args;
        va_start(args, format);
        std::vfprintf(stderr, format, args);
        va_end(args);
        std::fputc('\n', stderr);
        ++(error ? m_Errors : m_Warnings);
    }
    // True when nothing stops the run; else says why no output is written.
    bool Passes(const char* output) const
    {
        if (m_Errors == 0 && (!m_WarningsAsErrors || m_Warnings == 0)) return true;
        std::fprintf(stderr, "%s: %s not written: %zu errors, %zu warnings%s\n", m_Tool, output, m_Errors, m_Warnings,
                     m_Errors == 0 ? " (warnings are errors for this game)" : "");
        return false;
    }
    std::size_t Warnings() const { return m_Warnings; }
    // The file what follows is said of; the counts go on.
    void SetPath(const char* path) { m_Path = path; }

private:
    const char* m_Tool;
    const char* m_Path;
    bool m_WarningsAsErrors;
    std::size_t m_Errors = 0, m_Warnings = 0;
};

} // namespace tools
