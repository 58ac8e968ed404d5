/*
 * Checks pattern listing, folder enumeration, opening, access tests, size queries and removal
 * against a small real file tree. The fixture builds the tree in a temporary folder and makes that
 * the current folder, so the tests can pass relative paths and expect relative results back.
 * Because the current folder belongs to the whole process, the fixture remembers the earlier one
 * and returns to it after each test. Listings are compared as UTF-8 text and in exact order, so a
 * change of sorting fails here as well as a wrong match.
 */
#include "core/files/Files.h"
#include "core/files/Path.h"
#include "core/text/Utf.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace vx::core;
namespace fs = std::filesystem;

// Converts a whole listing so that the expected values can be written as plain narrow literals.
std::vector<std::string> U8(const std::vector<std::u16string>& list)
{
    std::vector<std::string> out;
    for (const auto& s : list) out.push_back(Utf16ToUtf8(s));
    return out;
}

// Runs in a fresh folder that is also the current folder, as the program
// folder is for the running game.
struct FilesFind : ::testing::Test {
    vx::test::TempDir dir;
    std::u16string before;
    void SetUp() override
    {
        // Must be read before the folder changes, because TearDown returns to it.
        before = GetCurrentFolder();
        // A failed assertion here makes gtest skip the test body, so no test writes or removes
        // files relative to some other folder.
        ASSERT_TRUE(SetCurrentFolder(dir.Wide().c_str()));
        // b.xml is created before a.xml, so a listing in creation order would not pass the sorted
        // expectations.
        dir.WriteFile("clips/b.xml", "<b/>");
        dir.WriteFile("clips/a.xml", "<a/>");
        dir.WriteFile("clips/A.XML", "<A/>"); // names are case-sensitive
        dir.WriteFile("clips/c.txt", "c");
        dir.WriteFile("clips/x.xml.bak", "old");
        dir.MakeFolder("clips/sub.xml"); // folders match too
    }
    // Runs before dir is destroyed, so the process is no longer standing in the fixture's folder
    // at that point.
    void TearDown() override { SetCurrentFolder(before.c_str()); }
};

TEST_F(FilesFind, ClipsPatternListsFolderSlashNameInByteOrder)
{
    std::vector<std::u16string> list;
    // The pattern has to cover the whole name: x.xml.bak goes on after .xml and A.XML differs in
    // case, so both are left out.
    FindFiles(list, u"clips/*.xml");
    EXPECT_EQ(U8(list), (std::vector<std::string>{"clips/a.xml", "clips/b.xml", "clips/sub.xml"}));

    // A content path with "\\" gives the same "/" paths, appended after what the list held.
    std::vector<std::u16string> more = {u"kept"};
    EnumerateFiles(more, u"clips\\*.xml");
    EXPECT_EQ(U8(more), (std::vector<std::string>{"kept", "clips/a.xml", "clips/b.xml", "clips/sub.xml"}));

    // An absolute pattern lists absolute paths.
    list.clear();
    // The question mark stands for one character, so c.txt matches.
    FindFiles(list, (dir.Wide() + u"/clips/?.txt").c_str());
    EXPECT_EQ(U8(list), (std::vector<std::string>{dir.Utf8() + "/clips/c.txt"}));
}

TEST_F(FilesFind, PatternsTable)
{
    struct Case {
        std::u16string pattern;
        std::vector<std::string> found;
    };
    // Byte order puts A.XML (0x41) before a.xml (0x61). A question mark takes exactly one
    // character, which is why sub.xml is missing from that row. A pattern without wildcards finds
    // the entry itself, even a folder, and *.xml at the top level finds nothing because the search
    // does not go down into clips.
    const std::vector<Case> cases = {
        {u"clips/*", {"clips/A.XML", "clips/a.xml", "clips/b.xml", "clips/c.txt", "clips/sub.xml", "clips/x.xml.bak"}},
        {u"clips/*.*",
         {"clips/A.XML", "clips/a.xml", "clips/b.xml", "clips/c.txt", "clips/sub.xml", "clips/x.xml.bak"}},
        {u"clips/?.xml", {"clips/a.xml", "clips/b.xml"}},
        {u"clips/*.xml*", {"clips/a.xml", "clips/b.xml", "clips/sub.xml", "clips/x.xml.bak"}},
        {u"clips/b.xml", {"clips/b.xml"}},
        {u"clips", {"clips"}},
        {u"*.xml", {}},
        {u"clips/*.png", {}},
        {u"missing/*.xml", {}},
        {u"clips/", {}},
        {u"", {}},
    };
    for (const Case& c : cases) {
        // A new list for each row keeps one row's matches out of the next comparison.
        std::vector<std::u16string> list;
        FindFiles(list, c.pattern.c_str());
        EXPECT_EQ(U8(list), c.found) << Utf16ToUtf8(c.pattern);
    }
    std::vector<std::u16string> list;
    FindFiles(list, nullptr);
    EXPECT_TRUE(list.empty());
}

TEST_F(FilesFind, EntriesLongerThanAPathAreLeftOut)
{
    const std::string folder = "clips/" + std::string(120, 'f');
    // This path has 6 + 120 + 1 + 9 = 136 characters and fits, which shows that an overlong
    // neighbour is skipped without ending the listing.
    dir.WriteFile(folder + "/short.xml", "s");
    dir.WriteFile(folder + "/" + std::string(140, 'n') + ".xml", "n"); // 6 + 120 + 1 + 144 > 259
    std::vector<std::u16string> list;
    FindFiles(list, Utf8ToUtf16(folder + "/*.xml").c_str());
    EXPECT_EQ(U8(list), (std::vector<std::string>{folder + "/short.xml"}));
}

TEST_F(FilesFind, EnumerateFolderFilesReportsFilesOnly)
{
    std::vector<std::string> seen;
    // The lambda captures nothing. The list it fills travels as the integer user value and is cast
    // back here, so seen must outlive every call.
    const auto collect = [](std::uintptr_t user, const char* path) {
        reinterpret_cast<std::vector<std::string>*>(user)->push_back(path);
    };
    const auto user = reinterpret_cast<std::uintptr_t>(&seen);
    // sub.xml is absent although the pattern functions list it, because this enumeration passes
    // over folders.
    const std::vector<std::string> expected = {"clips/A.XML", "clips/a.xml", "clips/b.xml", "clips/c.txt",
                                               "clips/x.xml.bak"};
    EnumerateFolderFiles("clips", collect, user);
    EXPECT_EQ(seen, expected);
    seen.clear();
    EnumerateFolderFiles("clips/", collect, user); // no second separator
    EXPECT_EQ(seen, expected);
    seen.clear();
    EnumerateFolderFiles("clips\\", collect, user);
    EXPECT_EQ(seen, expected);
    seen.clear();
    // An empty, a missing and a null folder must all end without a single callback.
    EnumerateFolderFiles("", collect, user);
    EnumerateFolderFiles("missing", collect, user);
    EnumerateFolderFiles(nullptr, collect, user);
    EXPECT_TRUE(seen.empty());
}

TEST_F(FilesFind, OpenAccessAndRemove)
{
    std::FILE* f = OpenFileW(u"clips\\new.txt", u"wt");
    ASSERT_NE(f, nullptr);
    EXPECT_GE(std::fputs("line\n", f), 0);
    ASSERT_EQ(std::fclose(f), 0);
    // Read only after fclose, since buffered text need not have reached the file before that.
    EXPECT_EQ(vx::test::ReadFileBytes(dir.Path() / "clips/new.txt"), "line\n");

    f = OpenFileA("clips/new.txt", "rb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_EQ(OpenFileA("clips/missing.txt", "rb"), nullptr);
    EXPECT_EQ(OpenFileW(nullptr, u"rb"), nullptr);

    EXPECT_EQ(FileAccessW(u"clips/new.txt", 0), 0);
    // The mode is a sum as in the POSIX access call: 0 asks for existence, 4 for reading, and 6 =
    // 4 + 2 for reading and writing.
    EXPECT_EQ(FileAccessA("clips\\new.txt", 4), 0);
    EXPECT_EQ(FileAccessA("clips/new.txt", 6), 0);
    EXPECT_EQ(FileAccessW(u"clips/missing.txt", 0), -1);
    EXPECT_EQ(FileAccessA("clips/new.txt", 1), -1); // not a mode of the standard test

    std::uint64_t size = 0;
    EXPECT_TRUE(GetFileSizeW(u"clips\\new.txt", size));
    // Four letters and one newline: text mode adds no carriage return here.
    EXPECT_EQ(size, 5u);
    EXPECT_FALSE(GetFileSizeW(u"clips/missing.txt", size));
    EXPECT_FALSE(GetFileSizeW(u"clips/sub.xml", size)) << "a folder has no file size";
    EXPECT_FALSE(GetFileSizeW(nullptr, size));

    EXPECT_TRUE(RemoveFile(u"clips/new.txt"));
    EXPECT_FALSE(fs::exists(dir.Path() / "clips/new.txt"));
    // The file is already gone, and removing a missing file counts as failure.
    EXPECT_FALSE(RemoveFile(u"clips/new.txt"));
    EXPECT_FALSE(RemoveFile(u"clips/sub.xml")); // never a folder
    EXPECT_TRUE(fs::is_directory(dir.Path() / "clips/sub.xml"));
}

} // namespace
