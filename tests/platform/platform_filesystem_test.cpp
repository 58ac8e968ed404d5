/*
 * Checks the platform's file functions against real files, most of them in a temporary folder made
 * for each test. The tests cover listing and creating folders, read-only mapping, the data,
 * program and current folders, atomic writes, and the clearing of leftovers from interrupted
 * writes. Refusals get as much weight as successes: a failed call must report it and leave
 * existing files as they were. The environment, the current folder and the injected write fault
 * belong to the whole process, so the order of steps matters where a test changes them.
 */
#include "platform/FileSystem.h"
#include "platform/FileSystemTesting.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace vx::platform;
namespace fs = std::filesystem;

// Keeps the order of the listing and does not sort, so the comparisons below test the order
// ListFolder itself gives.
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
    // Byte order puts capitals (0x41 on) before the underscore (0x5F), that before small letters
    // (0x61 on), and the UTF-8 name last, as it starts with 0xC3. A locale's order would mix "a"
    // and "A".
    for (const char* name : {"b", "B", "a", "\xC3\xA9t\xC3\xA9", "_", "a1", "A"}) dir.WriteFile(name, "x");
    dir.MakeFolder("m-folder");
    // A link to a folder has to be listed as a folder, so the link itself must be followed to
    // learn its kind.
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
    // Doubled and trailing slashes are accepted, and the missing parents are made on the way. The
    // repeat below shows that folders already there count as success.
    EXPECT_TRUE(CreateFolders(dir.Utf8("x/y//z/")));
    EXPECT_TRUE(IsFolder(dir.Utf8("x/y/z")));
    EXPECT_TRUE(CreateFolders(dir.Utf8("x/y/z")));
    dir.WriteFile("x/file", "content");
    // A regular file stands in the middle of the path, so no folder can be made beneath it.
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
    // Index 6 is the last of the seven bytes of "content", read after the name is gone.
    EXPECT_EQ(static_cast<const char*>(view)[6], 't');
    UnmapFileView(view, size);

    dir.WriteFile("empty", "");
    // An empty file has no bytes to map, so the caller gets null just as for a folder and cannot
    // tell the two apart by the result.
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
    // The slash at the end of HOME is not doubled in the result; with HOME as "/" further down,
    // the same joining gives "/.local/share".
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
    // The system reports the current folder with links resolved, so the expected path is made
    // canonical too.
    EXPECT_EQ(fs::path(CurrentFolder()), fs::canonical(dir.Path()));
    EXPECT_FALSE(SetCurrentFolder(dir.Utf8("missing")));
    EXPECT_FALSE(SetCurrentFolder(""));
    // Put back before the temporary folder is removed, since the current folder is shared by the
    // whole process.
    ASSERT_TRUE(SetCurrentFolder(before));
}

TEST(PlatformFileSystem, AtomicWriteAndKeepingBadFiles)
{
    vx::test::TempDir dir;
    const std::string path = dir.Utf8("settings.xml");
    ASSERT_TRUE(WriteFileAtomically(path, "one", 3));
    ASSERT_TRUE(WriteFileAtomically(path, "two!", 4));
    EXPECT_EQ(vx::test::ReadFileBytes(path), "two!");
    // Nothing but the target is left, so no temporary file stays behind after a successful write.
    EXPECT_EQ(dir.List(), std::vector<std::string>{"settings.xml"});
    // The parent folder is not created for the caller. The next two paths have no file name to
    // write to.
    EXPECT_FALSE(WriteFileAtomically(dir.Utf8("nowhere/settings.xml"), "x", 1));
    EXPECT_FALSE(WriteFileAtomically(dir.Utf8("folder/"), "x", 1));
    EXPECT_FALSE(WriteFileAtomically("", "x", 1));

    std::string kept;
    ASSERT_TRUE(KeepBadFile(path, &kept));
    EXPECT_EQ(kept, path + ".bad");
    dir.WriteFile("settings.xml", "again");
    ASSERT_TRUE(KeepBadFile(path, &kept));
    // The name ".bad" is taken by the first file kept, so the second gets a number and the first
    // keeps its content.
    EXPECT_EQ(kept, path + ".bad2");
    EXPECT_EQ(dir.List(), (std::vector<std::string>{"settings.xml.bad", "settings.xml.bad2"}));
    EXPECT_EQ(vx::test::ReadFileBytes(path + ".bad"), "two!");
}

TEST(PlatformFileSystem, ARewriteKeepsTheFilesModeAndAFullDiskIsTold)
{
    vx::test::TempDir dir;
    const std::string path = dir.Utf8("player.prf");
    ASSERT_TRUE(WriteFileAtomically(path, "one", 3));
    // Owner read and write only. A new file put in the old one's place would not inherit this by
    // itself, so the mode has to be carried over.
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
    ASSERT_TRUE(WriteFileAtomically(path, "two", 3));
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_FALSE(LastAtomicWriteRanOutOfSpace());

    // The fault stays set until it is changed, so it is put back to None before the test ends;
    // otherwise later writes in this process would fail too.
    SetAtomicWriteFault(AtomicWriteFault::NoSpace);
    EXPECT_FALSE(WriteFileAtomically(path, "three", 5));
    EXPECT_TRUE(LastAtomicWriteRanOutOfSpace());
    SetAtomicWriteFault(AtomicWriteFault::Rename);
    EXPECT_FALSE(WriteFileAtomically(path, "three", 5));
    EXPECT_FALSE(LastAtomicWriteRanOutOfSpace()) << "another failure is not a full disk";
    SetAtomicWriteFault(AtomicWriteFault::None);
    // Neither failed write touched the target: it still holds the last complete content.
    EXPECT_EQ(vx::test::ReadFileBytes(path), "two");
}

// A FIFO (or a device) in a file's place is refused at once: its open would
// wait for a writer for good.
TEST(PlatformFileSystem, OnlyRegularFilesAreReadAndNeverWaitedFor)
{
    vx::test::TempDir dir;
    const std::string fifo = dir.Utf8("settings.xml");
    // system() waits for the command, so the FIFO exists before the first call tries it.
    ASSERT_EQ(std::system(("mkfifo '" + fifo + "'").c_str()), 0);
    std::size_t size = 0;
    EXPECT_EQ(MapFileReadOnly(fifo, &size), nullptr);
    EXPECT_EQ(OpenFile(fifo, "rb"), nullptr);
    std::string data;
    EXPECT_FALSE(ReadWholeFile(fifo, data));
    EXPECT_FALSE(IsFile(fifo));
    // A regular file still opens for reading and for both.
    dir.WriteFile("f", "x");
    for (const char* mode : {"rb", "r+b"}) {
        std::FILE* f = OpenFile(dir.Utf8("f"), mode);
        ASSERT_NE(f, nullptr) << mode;
        EXPECT_EQ(std::fgetc(f), 'x');
        std::fclose(f);
    }
}

TEST(PlatformFileSystem, TemporaryFilesOfGoneProcessesAreRemoved)
{
    vx::test::TempDir dir;
    // The id of a shell that has ended, and of this process.
    ASSERT_EQ(std::system(("sh -c 'echo $$' > '" + dir.Utf8("pid") + "'").c_str()), 0);
    const std::string gone = std::to_string(std::stol(vx::test::ReadFileBytes(dir.Utf8("pid"))));
    // /proc/self is a link whose target is the id of the process reading it.
    const std::string self = fs::read_symlink("/proc/self").string();
    fs::remove(dir.Utf8("pid"));
    // The pattern is the target's name, ".tmp", the writer's process id, a dash and a counter.
    const std::string interrupted = "abcdefgh.save.tmp" + gone + "-3";
    const std::vector<std::string> kept = {
        "abcdefgh.prf.tmp" + self + "-0", // a live process's write
        "abcdefgh.save",                  // not a temporary name
        "notes.tmp" + gone,               // no counter
        "notes.tmp" + gone + "-x",        // not ours
        "notes.txt.tmp" + gone + "-12",   // the pattern, but of a file the caller does not write
        "holiday.tmp" + gone + "-2",
        "settings.xml",
    };
    dir.WriteFile(interrupted, "half");
    for (const std::string& name : kept) dir.WriteFile(name, "x");
    fs::create_directory(dir.Utf8("abcdefgh.save.tmp" + gone + "-1"));
    // The filter is asked about the name ahead of ".tmp": "abcdefgh.save" passes, while
    // "notes.txt" and "holiday" do not and their files stay.
    const OwnFileFilter own = [](std::string_view name) { return name == "abcdefgh.save" || name == "abcdefgh.prf"; };
    // Only the interrupted save meets every condition: an owned name, an ended process, a numeric
    // counter and a regular file.
    EXPECT_EQ(RemoveStaleTemporaryFiles(dir.Utf8(), own), 1);
    EXPECT_FALSE(fs::exists(dir.Utf8(interrupted)));
    for (const std::string& name : kept) EXPECT_TRUE(fs::exists(dir.Utf8(name))) << name;
    EXPECT_TRUE(fs::exists(dir.Utf8("abcdefgh.save.tmp" + gone + "-1"))) << "a folder is never removed";
    EXPECT_EQ(RemoveStaleTemporaryFiles(dir.Utf8("nowhere"), own), 0);
}

TEST(PlatformFileSystem, AccessModes)
{
    vx::test::TempDir dir;
    dir.WriteFile("f", "x");
    EXPECT_EQ(AccessTest(dir.Utf8("f"), 0), 0);
    EXPECT_EQ(AccessTest(dir.Utf8("f"), 4), 0);
    EXPECT_EQ(AccessTest(dir.Utf8("f"), 6), 0);
    EXPECT_EQ(AccessTest(dir.Utf8("g"), 0), -1);
    // The file exists, yet mode 3 still gives -1, so existence alone does not decide the result.
    EXPECT_EQ(AccessTest(dir.Utf8("f"), 3), -1);
    std::FILE* f = OpenFile(dir.Utf8("f"), "rt");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_EQ(OpenFile(dir.Utf8("g"), "rb"), nullptr);
}

} // namespace
