/*
 * Tests read-only views of whole files, which are held in a table with a fixed number of slots. A
 * view is known by its start address: the size query and the unmap call both take that address and
 * ignore others. Tests put each view they get into the fixture's list, and TearDown unmaps the
 * list, so slots come free for the next test even when an assertion ends a test early.
 */
#include "core/files/MappedFiles.h"
#include "core/files/Path.h"
#include "core/text/Utf.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

using namespace vx::core;
namespace fs = std::filesystem;

struct MappedFiles : ::testing::Test {
    vx::test::TempDir dir;
    // Views still to be unmapped. An entry must be replaced when its view is unmapped by hand.
    std::vector<const void*> views;
    void TearDown() override
    {
        for (const void* v : views) UnmapFile(v);
    }
};

TEST_F(MappedFiles, MapsWholeFileAndReportsItsSize)
{
    // The explicit length keeps the zero byte: 5 + 1 + 5 = 11. Without it the string would end
    // after hello.
    dir.WriteFile("data.bin", std::string("hello\0world", 11));
    std::uint32_t size = 0;
    const void* view = MapFileW(dir.Wide("data.bin").c_str(), &size);
    ASSERT_NE(view, nullptr);
    views.push_back(view);
    EXPECT_EQ(size, 11u);
    EXPECT_EQ(GetMappedFileSize(view), 11u);
    EXPECT_EQ(std::memcmp(view, "hello\0world", 11), 0);

    const void* narrow = MapFileA(dir.Utf8("data.bin").c_str()); // size is optional
    ASSERT_NE(narrow, nullptr);
    views.push_back(narrow);
    // Mapping the same file again gives a second view with its own address, to be unmapped
    // separately.
    EXPECT_NE(narrow, view);
    EXPECT_EQ(GetMappedFileSize(narrow), 11u);
}

TEST_F(MappedFiles, UnmappableFilesGiveNull)
{
    dir.WriteFile("empty", "");
    dir.MakeFolder("folder");
    // A marker value that a failing call must leave alone, checked at the end.
    std::uint32_t size = 1234;
    EXPECT_EQ(MapFileW(dir.Wide("empty").c_str(), &size), nullptr);
    EXPECT_EQ(MapFileW(dir.Wide("missing").c_str(), &size), nullptr);
    EXPECT_EQ(MapFileW(dir.Wide("folder").c_str(), &size), nullptr);
    EXPECT_EQ(MapFileA("", &size), nullptr);
    EXPECT_EQ(MapFileW(nullptr, &size), nullptr);
    EXPECT_EQ(size, 1234u); // untouched on failure
}

TEST_F(MappedFiles, TableHoldsExactly256Views)
{
    dir.WriteFile("one", "1");
    const std::u16string path = dir.Wide("one");
    // Needs an empty table at the start: a single view left over from elsewhere would make the
    // last round fail.
    for (std::size_t i = 0; i < kMappedFileSlots; ++i) {
        const void* v = MapFileW(path.c_str());
        ASSERT_NE(v, nullptr) << "slot " << i;
        views.push_back(v);
    }
    EXPECT_EQ(MapFileW(path.c_str()), nullptr); // the 257th

    // Unmapping frees the slot for the next map.
    const void* freed = views[100];
    UnmapFile(freed);
    // Must be checked before the next map, which may be given the same address again.
    EXPECT_EQ(GetMappedFileSize(freed), 0u);
    const void* again = MapFileW(path.c_str());
    ASSERT_NE(again, nullptr);
    // Takes the place of the freed view, so TearDown unmaps the new one.
    views[100] = again;
    EXPECT_EQ(MapFileW(path.c_str()), nullptr);
}

TEST_F(MappedFiles, UnknownAddressesAreIgnored)
{
    dir.WriteFile("f", "abcdef");
    const void* view = MapFileW(dir.Wide("f").c_str());
    ASSERT_NE(view, nullptr);
    views.push_back(view);
    int local = 0;
    // An address within a view is not its key; only the start address is.
    const void* inside = static_cast<const char*>(view) + 1;
    EXPECT_EQ(GetMappedFileSize(&local), 0u);
    EXPECT_EQ(GetMappedFileSize(inside), 0u);
    EXPECT_EQ(GetMappedFileSize(nullptr), 0u);
    UnmapFile(&local);
    UnmapFile(inside);
    UnmapFile(nullptr);
    EXPECT_EQ(GetMappedFileSize(view), 6u); // still mapped
    // Offset 5 is the last of the six bytes; reading it shows that the memory is still mapped.
    EXPECT_EQ(static_cast<const char*>(view)[5], 'f');
}

TEST_F(MappedFiles, ViewIsNeverWritable)
{
    dir.WriteFile("f", "abcdef");
    const void* view = MapFileW(dir.Wide("f").c_str());
    ASSERT_NE(view, nullptr);
    views.push_back(view);
    // The write runs in a child process, which has to die from it while the test itself goes on.
    // The volatile access keeps the compiler from dropping a store whose result is not used.
    EXPECT_DEATH(const_cast<volatile char*>(static_cast<const volatile char*>(view))[0] = 'X', "");
    EXPECT_EQ(vx::test::ReadFileBytes(dir.Path() / "f"), "abcdef");
}

TEST_F(MappedFiles, FileTooLargeForA32BitSizeIsRefused)
{
    const fs::path big = dir.WriteFile("big", "x");
    std::error_code ec;
    // 2^32 + 1 bytes would become 1 if cut to 32 bits, so a missing range check would look like a
    // successful map of a one-byte file.
    fs::resize_file(big, (std::uintmax_t{1} << 32) + 1, ec); // sparse: costs no disk space
    if (ec) GTEST_SKIP() << "cannot make a sparse 4 GiB file here: " << ec.message();
    std::uint32_t size = 0;
    EXPECT_EQ(MapFileW(dir.Wide("big").c_str(), &size), nullptr);
}

} // namespace
