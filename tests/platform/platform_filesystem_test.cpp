#include "platform/FileSystem.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace vx::platform;
namespace fs = std::filesystem;

std::vector<std::string> Names(const std::vector<FolderEntry>& entries, bool folders)
{
    std::vector<std::string> out;
    for (const auto& e : entries) {
        if (e.isFolder == folders) out.push_back(e.name);
    }
    return out;
}

TEST(PlatformFileSystem, ListingIsSortedByBytes)
{
    vx::test::TempDir dir;
    for (const char* name : {"b", "B", "a", "\xC3\xA9t\xC3\xA9", "_", "a1", "A"}) dir.WriteFile(name, "x");
    dir.MakeFolder("m-folder");
    fs::create_directory_symlink(dir.Path() / "m-folder", dir.Path() / "link-to-folder");
    std::vector<FolderEntry> entries;
    ASSERT_TRUE(ListFolder(dir.Utf8(), entries));
    EXPECT_EQ(Names(entries, false), (std::vector<std::string>{"A", "B", "_", "a", "a1", "b", "\xC3\xA9t\xC3\xA9"}));
    EXPECT_EQ(Names(entries, true), (std::vector<std::string>{"link-to-folder", "m-folder"}));
    std::vector<FolderEntry> none;
    EXPECT_FALSE(ListFolder(dir.Utf8("missing"), none));
    EXPECT_TRUE(none.empty());
}

TEST(PlatformFileSystem, FoldersFilesAndMapping)
{
    vx::test::TempDir dir;
    EXPECT_TRUE(CreateFolders(dir.Utf8("x/y//z/")));
    EXPECT_TRUE(IsFolder(dir.Utf8("x/y/z")));
    EXPECT_TRUE(CreateFolders(dir.Utf8("x/y/z")));
    dir.WriteFile("x/file", "content");
    EXPECT_FALSE(CreateFolders(dir.Utf8("x/file/sub")));
    EXPECT_TRUE(IsFile(dir.Utf8("x/file")));
    EXPECT_FALSE(IsFile(dir.Utf8("x/y")));
    EXPECT_TRUE(Exists(dir.Utf8("x/y")));

    std::size_t size = 0;
    const void* view = MapFileReadOnly(dir.Utf8("x/file"), &size);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(std::string(static_cast<const char*>(view), size), "content");
    // The view outlives a removal of the file; the pages stay readable.
    EXPECT_TRUE(RemoveFile(dir.Utf8("x/file")));
    EXPECT_EQ(static_cast<const char*>(view)[6], 't');
    UnmapFileView(view, size);

    dir.WriteFile("empty", "");
    EXPECT_EQ(MapFileReadOnly(dir.Utf8("empty"), &size), nullptr);
    EXPECT_EQ(MapFileReadOnly(dir.Utf8("x"), &size), nullptr);
    EXPECT_FALSE(RemoveFile(dir.Utf8("x/y"))); // folders are never removed here
}

TEST(PlatformFileSystem, AppDataFolderFromEnvironment)
{
    ::setenv("HOME", "/home/player/", 1);
    ::setenv("XDG_DATA_HOME", "/srv/data", 1);
    EXPECT_EQ(AppDataFolder(), "/srv/data");
    ::setenv("XDG_DATA_HOME", "relative/data", 1); // not a valid value: ignored
    EXPECT_EQ(AppDataFolder(), "/home/player/.local/share");
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(AppDataFolder(), "/home/player/.local/share");
    ::setenv("HOME", "/", 1);
    EXPECT_EQ(AppDataFolder(), "/.local/share");
    ::unsetenv("HOME");
    EXPECT_FALSE(AppDataFolder().empty()); // the account's home stands in
}

TEST(PlatformFileSystem, ExecutableAndCurrentFolder)
{
    EXPECT_TRUE(fs::equivalent(ExecutableFolder(), fs::path(VX_BINARY_DIR) / "tests"));
    vx::test::TempDir dir;
    const std::string before = CurrentFolder();
    ASSERT_TRUE(SetCurrentFolder(dir.Utf8()));
    EXPECT_EQ(fs::path(CurrentFolder()), fs::canonical(dir.Path()));
    EXPECT_FALSE(SetCurrentFolder(dir.Utf8("missing")));
    EXPECT_FALSE(SetCurrentFolder(""));
    ASSERT_TRUE(SetCurrentFolder(before));
}

TEST(PlatformFileSystem, AtomicWriteAndKeepingBadFiles)
{
    vx::test::TempDir dir;
    const std::string path = dir.Utf8("settings.xml");
    ASSERT_TRUE(WriteFileAtomically(path, "one", 3));
    ASSERT_TRUE(WriteFileAtomically(path, "two!", 4));
    EXPECT_EQ(vx::test::ReadFileBytes(path), "two!");
    EXPECT_EQ(dir.List(), std::vector<std::string>{"settings.xml"});
    EXPECT_FALSE(WriteFileAtomically(dir.Utf8("nowhere/settings.xml"), "x", 1));
    EXPECT_FALSE(WriteFileAtomically(dir.Utf8("folder/"), "x", 1));
    EXPECT_FALSE(WriteFileAtomically("", "x", 1));

    std::string kept;
    ASSERT_TRUE(KeepBadFile(path, &kept));
    EXPECT_EQ(kept, path + ".bad");
    dir.WriteFile("settings.xml", "again");
    ASSERT_TRUE(KeepBadFile(path, &kept));
    EXPECT_EQ(kept, path + ".bad2");
    EXPECT_EQ(dir.List(), (std::vector<std::string>{"settings.xml.bad", "settings.xml.bad2"}));
    EXPECT_EQ(vx::test::ReadFileBytes(path + ".bad"), "two!");
}

TEST(PlatformFileSystem, AccessModes)
{
    vx::test::TempDir dir;
    dir.WriteFile("f", "x");
    EXPECT_EQ(AccessTest(dir.Utf8("f"), 0), 0);
    EXPECT_EQ(AccessTest(dir.Utf8("f"), 4), 0);
    EXPECT_EQ(AccessTest(dir.Utf8("f"), 6), 0);
    EXPECT_EQ(AccessTest(dir.Utf8("g"), 0), -1);
    EXPECT_EQ(AccessTest(dir.Utf8("f"), 3), -1);
    std::FILE* f = OpenFile(dir.Utf8("f"), "rt");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_EQ(OpenFile(dir.Utf8("g"), "rb"), nullptr);
}

} // namespace
