/*
 * Tests operations on whole files: checksums, gzip packing and unpacking, replacing a file in one
 * step, and putting a damaged file aside. The checksum of a file goes through the mapped-file
 * table, so its tests also watch that slots are given back. The gzip tests pack generated text,
 * unpack it and compare the bytes, then damage the input or use a full device to make sure that
 * failures are reported. The remaining tests check which files are left in the folder as well as
 * their content.
 */
#include "core/files/MappedFiles.h"
#include "core/files/Path.h"
#include "core/files/WholeFile.h"
#include "core/text/Utf.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace vx::core;
namespace fs = std::filesystem;

std::string Sample(std::size_t size)
{
    // Compressible but not trivial, and spanning several 32768-byte pieces.
    std::string s;
    std::uint32_t x = 12345;
    while (s.size() < size) {
        x = x * 214013u + 2531011u;
        s += "line " + std::to_string((x >> 16) & 0x3FF) + "\n";
    }
    // The loop ends on a whole line and may overshoot, so the surplus is cut off. Size 0 skips the
    // loop and gives an empty string.
    s.resize(size);
    return s;
}

TEST(FilesCrc, KnownValuesAndFailures)
{
    EXPECT_EQ(ComputeCrc("abc", 3), 0xCA6598D0u);
    // No bytes leave the default start value of 0 as it is.
    EXPECT_EQ(ComputeCrc("", 0), 0u);
    // Continuing from an earlier result equals one pass over the whole.
    EXPECT_EQ(ComputeCrc("c", 1, ComputeCrc("ab", 2)), 0xCA6598D0u);

    vx::test::TempDir dir;
    dir.WriteFile("abc", "abc");
    dir.WriteFile("empty", "");
    EXPECT_EQ(ComputeFileCrc(dir.Wide("abc").c_str()), 0xCA6598D0u);
    EXPECT_EQ(ComputeFileCrc(dir.Wide("missing").c_str()), kInvalidCrc);
    // Unlike the empty memory range above, which gives 0, an empty file is an error.
    EXPECT_EQ(ComputeFileCrc(dir.Wide("empty").c_str()), kInvalidCrc); // cannot be mapped
    EXPECT_EQ(ComputeFileCrc(nullptr), kInvalidCrc);
    EXPECT_EQ(kInvalidCrc, static_cast<std::uint32_t>(-1));
}

TEST(FilesCrc, EveryCrcGivesItsSlotBack)
{
    vx::test::TempDir dir;
    dir.WriteFile("abc", "abc");
    const std::u16string path = dir.Wide("abc");
    // Runs ten rounds more than the table has slots. If each call kept its view, the 256 slots
    // would be used up and round 256 would fail.
    for (std::size_t i = 0; i < kMappedFileSlots + 10; ++i) ASSERT_EQ(ComputeFileCrc(path.c_str()), 0xCA6598D0u) << i;
}

TEST(GzipFiles, RoundTrip)
{
    vx::test::TempDir dir;
    // Covers no data, a single byte, exactly one 32768-byte piece, and three full pieces with a
    // rest: 100000 = 3 * 32768 + 1696.
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{32768}, std::size_t{100000}}) {
        SCOPED_TRACE(size);
        const std::string content = Sample(size);
        dir.WriteFile("plain", content);
        ASSERT_TRUE(GzipCompressFile(dir.Wide("plain").c_str(), dir.Wide("packed.gz").c_str()));
        const std::string packed = vx::test::ReadFileBytes(dir.Path() / "packed.gz");
        // The smallest gzip frame is a 10-byte header plus an 8-byte trailer, even for empty
        // content.
        ASSERT_GE(packed.size(), 18u);
        // 0x1F 0x8B are the two bytes that open every gzip stream.
        EXPECT_EQ(static_cast<unsigned char>(packed[0]), 0x1F);
        EXPECT_EQ(static_cast<unsigned char>(packed[1]), 0x8B);
        // For tiny inputs the frame outweighs the savings, so the ratio is checked only for larger
        // ones.
        if (size > 1000) {
            EXPECT_LT(packed.size(), size / 2);
        }
        ASSERT_TRUE(GzipDecompressFile(dir.Wide("packed.gz").c_str(), dir.Wide("back").c_str()));
        EXPECT_EQ(vx::test::ReadFileBytes(dir.Path() / "back"), content);
    }
}

TEST(GzipFiles, WriteErrorsAreReported)
{
    // This Linux device opens normally but fails writes as if the disk were full.
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    vx::test::TempDir dir;
    dir.WriteFile("plain", Sample(100000));
    // Large enough that output is written before the close, so the error can show up during
    // packing.
    EXPECT_FALSE(GzipCompressFile(dir.Wide("plain").c_str(), u"/dev/full"));
    dir.WriteFile("small", "tiny"); // stays in zlib's buffer until the close
    EXPECT_FALSE(GzipCompressFile(dir.Wide("small").c_str(), u"/dev/full"));

    // Packed to a real file first, so that the next call can fail only on its output side.
    ASSERT_TRUE(GzipCompressFile(dir.Wide("plain").c_str(), dir.Wide("packed.gz").c_str()));
    EXPECT_FALSE(GzipDecompressFile(dir.Wide("packed.gz").c_str(), u"/dev/full"));
    ASSERT_TRUE(GzipCompressFile(dir.Wide("small").c_str(), dir.Wide("small.gz").c_str()));
    // Four bytes may stay buffered until the output is closed, so an error at the close must count
    // too.
    EXPECT_FALSE(GzipDecompressFile(dir.Wide("small.gz").c_str(), u"/dev/full"));
}

TEST(GzipFiles, BadInputIsReported)
{
    vx::test::TempDir dir;
    dir.WriteFile("plain", Sample(50000));
    ASSERT_TRUE(GzipCompressFile(dir.Wide("plain").c_str(), dir.Wide("packed.gz").c_str()));
    const std::string packed = vx::test::ReadFileBytes(dir.Path() / "packed.gz");

    dir.WriteFile("truncated.gz", packed.substr(0, packed.size() / 2));
    EXPECT_FALSE(GzipDecompressFile(dir.Wide("truncated.gz").c_str(), dir.Wide("out1").c_str()));
    // The trailer holds a 4-byte checksum and then a 4-byte length. Without the length all content
    // can still be decoded, yet the file must be refused as incomplete.
    dir.WriteFile("notrailer.gz", packed.substr(0, packed.size() - 4));
    EXPECT_FALSE(GzipDecompressFile(dir.Wide("notrailer.gz").c_str(), dir.Wide("out2").c_str()));

    std::string corrupt = packed;
    // Starts at byte 20, past the 10-byte header, so the file still looks like gzip and the damage
    // lies in the compressed data. XOR with a nonzero value changes every byte it touches.
    for (std::size_t i = 20; i < 60 && i < corrupt.size(); ++i) corrupt[i] = static_cast<char>(corrupt[i] ^ 0x5A);
    dir.WriteFile("corrupt.gz", corrupt);
    EXPECT_FALSE(GzipDecompressFile(dir.Wide("corrupt.gz").c_str(), dir.Wide("out3").c_str()));

    // Plain data is not passed off as decompressed.
    EXPECT_FALSE(GzipDecompressFile(dir.Wide("plain").c_str(), dir.Wide("out4").c_str()));
    dir.WriteFile("empty", "");
    EXPECT_FALSE(GzipDecompressFile(dir.Wide("empty").c_str(), dir.Wide("out5").c_str()));

    // A missing source creates no destination.
    EXPECT_FALSE(GzipDecompressFile(dir.Wide("missing.gz").c_str(), dir.Wide("out6").c_str()));
    EXPECT_FALSE(GzipCompressFile(dir.Wide("missing").c_str(), dir.Wide("out7.gz").c_str()));
    // The source has to be opened before the destination is created, or an empty file would be
    // left here.
    EXPECT_FALSE(fs::exists(dir.Path() / "out6"));
    EXPECT_FALSE(fs::exists(dir.Path() / "out7.gz"));
    // The destination's missing parent folders are not created.
    EXPECT_FALSE(GzipCompressFile(dir.Wide("plain").c_str(), dir.Wide("no/such/folder.gz").c_str()));
}

TEST(FilesAtomicWrite, ReplacesWholeFileAndLeavesNoTemporary)
{
    vx::test::TempDir dir;
    const std::u16string path = dir.Wide("saves\\profile.xml"); // "\\" read as "/"
    dir.MakeFolder("saves");
    ASSERT_TRUE(WriteFileAtomically(path.c_str(), "first", 5));
    EXPECT_EQ(vx::test::ReadFileBytes(dir.Path() / "saves/profile.xml"), "first");
    // Shorter than the first text: writing over the old bytes without cutting the file would leave
    // 2ndst.
    ASSERT_TRUE(WriteFileAtomically(path.c_str(), "2nd", 3));
    EXPECT_EQ(vx::test::ReadFileBytes(dir.Path() / "saves/profile.xml"), "2nd");
    // Null data is accepted together with size 0 and gives an empty file.
    ASSERT_TRUE(WriteFileAtomically(path.c_str(), nullptr, 0));
    EXPECT_EQ(vx::test::ReadFileBytes(dir.Path() / "saves/profile.xml"), "");
    EXPECT_EQ(dir.List("saves"), (std::vector<std::string>{"profile.xml"}));

    // A missing parent folder is a failure; it is not created on the way.
    EXPECT_FALSE(WriteFileAtomically(dir.Wide("missing/profile.xml").c_str(), "x", 1));
    dir.MakeFolder("saves/folder");
    // An existing folder cannot be replaced by a file, and the attempt must clean up after itself.
    EXPECT_FALSE(WriteFileAtomically(dir.Wide("saves/folder").c_str(), "x", 1));
    EXPECT_EQ(dir.List("saves"), (std::vector<std::string>{"folder", "profile.xml"})); // no temporary left
}

TEST(FilesAtomicWrite, UnreadableFileIsKeptAsBad)
{
    vx::test::TempDir dir;
    dir.WriteFile("profile.xml", "<broken");
    std::u16string kept;
    // Moves the file to a free name beside it and reports that name through the optional second
    // argument.
    ASSERT_TRUE(KeepBadFile(dir.Wide("profile.xml").c_str(), &kept));
    EXPECT_EQ(Utf16ToUtf8(kept), dir.Utf8("profile.xml.bad"));
    EXPECT_EQ(vx::test::ReadFileBytes(dir.Path() / "profile.xml.bad"), "<broken");
    EXPECT_FALSE(fs::exists(dir.Path() / "profile.xml"));

    // A second bad file does not replace the first one kept.
    dir.WriteFile("profile.xml", "<broken again");
    ASSERT_TRUE(KeepBadFile(dir.Wide("profile.xml").c_str(), &kept));
    // The first kept file has the plain suffix .bad; with that name taken, the next gets .bad2.
    EXPECT_EQ(Utf16ToUtf8(kept), dir.Utf8("profile.xml.bad2"));
    EXPECT_EQ(vx::test::ReadFileBytes(dir.Path() / "profile.xml.bad"), "<broken");
    EXPECT_EQ(vx::test::ReadFileBytes(dir.Path() / "profile.xml.bad2"), "<broken again");

    // The previous call moved the file away, so there is no source any more.
    EXPECT_FALSE(KeepBadFile(dir.Wide("profile.xml").c_str())); // nothing left to keep
    dir.MakeFolder("saves");
    EXPECT_FALSE(KeepBadFile(dir.Wide("saves").c_str())); // folders are not player files
}

} // namespace
