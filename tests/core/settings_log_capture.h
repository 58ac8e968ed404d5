#pragma once
// Captures the log of one test into a temporary file and hands the lines back.
#include "core/log/Log.h"
#include "core/text/Utf.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace vx::test {

class LogCapture {
public:
    LogCapture() { vx::core::CLog::Instance().Open(m_Dir.Wide("log.vxlog").c_str()); }
    ~LogCapture() { vx::core::CLog::Instance().Close(); }

    // The lines written so far, without their time prefix ("[channel][level]: text").
    std::vector<std::string> Lines() const
    {
        vx::core::CLog::Instance().Flush();
        std::vector<std::string> lines;
        std::istringstream in(ReadFileBytes(m_Dir.Path() / "log.vxlog"));
        for (std::string line; std::getline(in, line);) {
            const auto at = line.find("][");
            lines.push_back(at == std::string::npos ? line : line.substr(at + 1));
        }
        return lines;
    }
    std::size_t Count(const std::string& line) const
    {
        const auto lines = Lines();
        return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
    }
    // Lines that contain the text.
    std::size_t CountContaining(const std::string& text) const
    {
        std::size_t n = 0;
        for (const auto& l : Lines()) n += l.find(text) != std::string::npos;
        return n;
    }

private:
    TempDir m_Dir;
};

} // namespace vx::test
