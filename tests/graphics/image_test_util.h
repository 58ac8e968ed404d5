#pragma once
// Shared pieces of the image decoder tests: a log captured into a temporary
// file, and pixel helpers.
#include "core/log/Log.h"
#include "core/text/Utf.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace vx::test {

// Opens the process log in a temporary folder; Text() closes it and returns
// everything written.
class LogCapture {
public:
    LogCapture() { EXPECT_TRUE(core::CLog::Instance().Open(m_Dir.Wide("log.vxlog").c_str())); }
    ~LogCapture() { core::CLog::Instance().Close(); }
    std::string Text()
    {
        core::CLog::Instance().Close();
        return ReadFileBytes(m_Dir.Path() / "log.vxlog");
    }

private:
    TempDir m_Dir;
};

inline std::uint32_t Argb(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b)
{
    return a << 24 | r << 16 | g << 8 | b;
}

// The first bytes of a pixel block, as the device would see them.
inline std::vector<std::uint8_t> Bytes(const std::uint32_t* pixels, std::size_t count)
{
    std::vector<std::uint8_t> out(count * 4);
    std::memcpy(out.data(), pixels, out.size());
    return out;
}

inline std::vector<std::uint8_t> ToVector(const std::string& s) { return {s.begin(), s.end()}; }

} // namespace vx::test
