/*
 * Gives each texture table test its own folder, log and table. SetUp opens the log and then the
 * pack; a test writes its files, fills `table` through BuildXml or a loader, and reads the outcome
 * through Record and the log text. Sequence, Durations and Parts turn a record into plain vectors
 * that can be compared with a literal. Log and pack are reached through static calls, so they are
 * shared by the whole process.
 */
#pragma once
// A program folder in a temporary directory with the pack set up on it (loose
// files), the log captured, and helpers to write pictures and read records.
#include "core/log/Log.h"
#include "core/pack/PackFileSystem.h"
#include "core/text/Utf.h"
#include "graphics/texture/TextureTable.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vx::test {

class TextureTableTest : public ::testing::Test {
protected:
    TempDir folder; // the program folder
    TempDir logDir;
    graphics::CTextureDeclarationTable table;

    void SetUp() override
    {
        ASSERT_TRUE(core::CLog::Instance().Open(core::Utf8ToUtf16(logDir.Utf8("log.vxlog")).c_str()));
        OpenPack();
    }
    // Derived members, such as a buffer the table points into, are destroyed before `table`, so it
    // is released here while they still exist.
    void TearDown() override
    {
        table.Release();
        core::CLog::Instance().Close();
    }

    // Call it again after changing the files; the round-trip test does so to have a new game.pack
    // picked up.
    core::CPackFileSystem& OpenPack() { return core::CPackFileSystem::Init(folder.Utf8().c_str(), ""); }

    std::string LogText()
    {
        core::CLog::Instance().Flush();
        return ReadFileBytes(logDir.Path() / "log.vxlog");
    }
    // Searches everything logged since SetUp, not just the last call.
    bool LogHas(const std::string& text) { return LogText().find(text) != std::string::npos; }

    // An RGB PNG of the given size in the program folder.
    void WritePng(const std::string& relative, std::uint32_t width, std::uint32_t height)
    {
        PngSpec spec;
        spec.width = width;
        spec.height = height;
        // The tests care about the picture's size, so its content is one repeated byte.
        const auto png = EncodePng(spec, std::vector<std::uint8_t>(PngRowBytes(spec) * height, 0x80));
        folder.WriteFile(relative, std::string(png.begin(), png.end()));
    }

    // Builds the table from this text as "properties/resources.xml".
    bool BuildXml(const std::string& body)
    {
        folder.WriteFile("properties/resources.xml",
                         "<?xml version=\"1.0\"?>\n<resources>\n" + body + "\n</resources>\n");
        return table.BuildFromXml(graphics::kTextureXmlFile);
    }

    // Null means no table, an unknown name or a refused record. The pointer is good until the
    // table is released or filled again.
    const graphics::TextureDeclaration* Record(const char* id)
    {
        const graphics::TextureTableImage* image = table.GetData();
        if (!image) return nullptr;
        const graphics::TextureIndexEntry* entry = image->FindImageEntry(id);
        return entry ? image->GetImage(*entry) : nullptr;
    }

    static std::vector<int> Sequence(const graphics::TextureDeclaration& r)
    {
        std::vector<int> out;
        for (std::size_t i = 0; i < r.SequenceLength(); ++i) out.push_back(r.SequenceEntry(i));
        return out;
    }
    static std::vector<int> Durations(const graphics::TextureDeclaration& r)
    {
        std::vector<int> out;
        for (std::size_t i = 0; i < r.FrameCount(); ++i) out.push_back(r.Duration(i));
        return out;
    }
    // Four floats per part, as fractions of the surface: two rows give {0, 0, 1, 0.5, 0, 0.5, 1,
    // 1}.
    static std::vector<float> Parts(const graphics::TextureDeclaration& r)
    {
        std::vector<float> out;
        for (std::size_t i = 0; i < r.PartCount(); ++i) {
            const auto p = r.Part(i);
            out.insert(out.end(), {p.left, p.top, p.right, p.bottom});
        }
        return out;
    }
};

} // namespace vx::test
