#pragma once
// A program folder in a temporary directory with a pack set up on it, and
// the log captured in a second one.
#include "core/log/Log.h"
#include "core/pack/PackFileSystem.h"
#include "core/pack/PackWriter.h"
#include "core/text/Utf.h"
#include "platform/Platform.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace vx::test {

class PackFixture : public ::testing::Test {
protected:
    TempDir folder; // the program folder
    TempDir logDir;

    void SetUp() override
    {
        ASSERT_TRUE(core::CLog::Instance().Open(core::Utf8ToUtf16(logDir.Utf8("log.vxlog")).c_str()));
        platform::ClearRecordedMessageBoxes();
    }
    void TearDown() override { core::CLog::Instance().Close(); }

    std::string LogText()
    {
        core::CLog::Instance().Flush();
        return ReadFileBytes(logDir.Path() / "log.vxlog");
    }
    bool LogHas(const std::string& text) { return LogText().find(text) != std::string::npos; }

    static std::vector<unsigned char> PackImage(std::vector<core::PackFile> files)
    {
        std::vector<unsigned char> image;
        std::string error;
        EXPECT_TRUE(core::BuildPack(std::move(files), image, &error)) << error;
        return image;
    }
    void WriteBytes(const std::string& relative, const std::vector<unsigned char>& bytes)
    {
        folder.WriteFile(relative, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }
    void WritePack(std::vector<core::PackFile> files) { WriteBytes("game.pack", PackImage(std::move(files))); }

    // language: null asks the system, "" knows none.
    core::CPackFileSystem& Open(const char* language)
    {
        return core::CPackFileSystem::Init(folder.Utf8().c_str(), language);
    }

    static std::string ReadText(core::CPackFileSystem& pack, const std::string& name);
};

// The file's contents through Read (handed back at once), or "<none>".
inline std::string ReadPackText(core::CPackFileSystem& pack, const std::string& name)
{
    std::uint32_t size = 0;
    const void* data = pack.Read(name.c_str(), &size);
    if (!data) return "<none>";
    std::string text(static_cast<const char*>(data), size);
    pack.Release(data);
    return text;
}

inline std::string PackFixture::ReadText(core::CPackFileSystem& pack, const std::string& name)
{
    return ReadPackText(pack, name);
}

inline std::string Bytes(const std::vector<unsigned char>& v) { return std::string(v.begin(), v.end()); }

} // namespace vx::test
