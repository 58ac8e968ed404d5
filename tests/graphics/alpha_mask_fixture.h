#pragma once
// Alpha-mask tables built in-process by the writer, loaded from an exact-size
// block (so a read past the file's end is caught by the sanitizer) or through
// the pack from a temporary program folder, with the log captured.
#include "core/log/Log.h"
#include "core/pack/PackFileSystem.h"
#include "core/text/Utf.h"
#include "graphics/texture/AlphaMaskWriter.h"
#include "graphics/texture/AlphaMasks.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace vx::test {

using Bytes = std::vector<unsigned char>;

// Run words: T(n) transparent, O(n) opaque.
inline std::uint16_t T(std::uint16_t n) { return n; }
inline std::uint16_t O(std::uint16_t n) { return static_cast<std::uint16_t>(graphics::kAlphaRunOpaque | n); }

inline graphics::AlphaMaskRecord Runs(const std::string& id, std::uint16_t width, std::uint16_t height,
                                      std::uint8_t order, std::vector<std::uint16_t> runs)
{
    graphics::AlphaMaskRecord r;
    r.id = id;
    r.width = width;
    r.height = height;
    r.scanOrder = order;
    r.runs = std::move(runs);
    return r;
}

inline graphics::AlphaMaskRecord Uniform(const std::string& id, std::uint16_t width, std::uint16_t height, bool opaque)
{
    graphics::AlphaMaskRecord r;
    r.id = id;
    r.width = width;
    r.height = height;
    r.uniform = true;
    r.uniformOpaque = opaque;
    return r;
}

inline Bytes BuildImage(std::vector<graphics::AlphaMaskRecord> records)
{
    Bytes image;
    std::string error;
    EXPECT_TRUE(graphics::BuildAlphaMaskImage(std::move(records), image, &error)) << error;
    return image;
}

// Field access of a table image, for corrupting it.
inline std::size_t EntryAt(std::size_t i) { return graphics::kAlphaMaskHeaderSize + graphics::kAlphaMaskEntrySize * i; }
inline void PutU32(Bytes& b, std::size_t at, std::uint32_t v) { std::memcpy(b.data() + at, &v, 4); }
inline void PutU16(Bytes& b, std::size_t at, std::uint16_t v) { std::memcpy(b.data() + at, &v, 2); }
inline std::uint32_t GetU32(const Bytes& b, std::size_t at)
{
    std::uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

class AlphaMaskTest : public ::testing::Test {
protected:
    TempDir folder; // the program folder
    TempDir logDir;
    graphics::CAlphaMaskTable table;
    std::unique_ptr<unsigned char[]> block; // the file in memory, exactly its size

    void SetUp() override
    {
        ASSERT_TRUE(core::CLog::Instance().Open(core::Utf8ToUtf16(logDir.Utf8("log.vxlog")).c_str()));
        core::CPackFileSystem::Init(folder.Utf8().c_str(), "");
    }
    void TearDown() override
    {
        table.Release();
        core::CLog::Instance().Close();
    }

    bool LoadBlock(const Bytes& image)
    {
        block.reset(new unsigned char[image.empty() ? 1 : image.size()]);
        if (!image.empty()) std::memcpy(block.get(), image.data(), image.size());
        return table.LoadFromMemory(block.get(), image.size());
    }
    // As "properties/texturesalpha.bindump" of the program folder, through the pack.
    bool LoadFile(const Bytes& image)
    {
        folder.WriteFile(graphics::kAlphaMaskFile, std::string(image.begin(), image.end()));
        core::CPackFileSystem::Init(folder.Utf8().c_str(), "");
        return table.Load();
    }

    std::string LogText()
    {
        core::CLog::Instance().Flush();
        return ReadFileBytes(logDir.Path() / "log.vxlog");
    }
    bool LogHas(const std::string& text) { return LogText().find(text) != std::string::npos; }

    // The answers of an image row by row as '1' (opaque) and '0', rows
    // separated by '|'.
    std::string Answers(const char* id, int width, int height) const
    {
        std::string out;
        for (int y = 0; y < height; ++y) {
            if (y) out += '|';
            for (int x = 0; x < width; ++x) out += table.HitTest(id, x, y) ? '1' : '0';
        }
        return out;
    }
};

} // namespace vx::test
