/*
 * Tests how the per-user folder is built from a company and a product name below the data folder,
 * and how the program and temporary folders are found. The fixture points XDG_DATA_HOME into a
 * temporary folder, so nothing touches the real user's data. Results come back through an output
 * string, whose content after a failure depends on the kind of failure.
 */
#include "core/files/Path.h"
#include "core/files/UserFolder.h"
#include "core/text/Utf.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using namespace vx::core;
namespace fs = std::filesystem;

// Each case runs in its own process, so changing the environment stays local.
struct FilesUserFolder : ::testing::Test {
    vx::test::TempDir dir;
    // The last argument replaces a value that is already set. The folder data is only named here,
    // not created.
    void SetUp() override { ::setenv("XDG_DATA_HOME", dir.Utf8("data").c_str(), 1); }
};

TEST_F(FilesUserFolder, BuiltFromCompanyAndProductAndCreated)
{
    EXPECT_EQ(Utf16ToUtf8(GetAppDataFolder()), dir.Utf8("data"));
    std::u16string folder;
    // Creates each missing level, including data itself.
    ASSERT_TRUE(BuildUserFolder(u"Vellmora Games", u"The Lantern", folder));
    EXPECT_EQ(Utf16ToUtf8(folder), dir.Utf8("data") + "/Vellmora Games/The Lantern");
    EXPECT_TRUE(fs::is_directory(dir.Path() / "data/Vellmora Games/The Lantern"));
    // A second start finds it in place.
    std::u16string again;
    ASSERT_TRUE(BuildUserFolder(u"Vellmora Games", u"The Lantern", again));
    EXPECT_EQ(again, folder);

    // folder still holds the earlier result, so this also shows that the output is replaced and
    // not extended.
    ASSERT_TRUE(BuildUserFolder(u"", u"Solo", folder)); // no company adds no level
    EXPECT_EQ(Utf16ToUtf8(folder), dir.Utf8("data") + "/Solo");
    ASSERT_TRUE(BuildUserFolder(u"Firm", u"", folder));
    EXPECT_EQ(Utf16ToUtf8(folder), dir.Utf8("data") + "/Firm");
}

TEST_F(FilesUserFolder, NeitherCompanyNorProductIsNoUserFolder)
{
    // The data folder itself would put the log among every other program's files.
    std::u16string folder = u"old";
    EXPECT_FALSE(BuildUserFolder(u"", u"", folder));
    // The old text must not survive, or a caller could take it for a valid folder.
    EXPECT_TRUE(folder.empty());
}

TEST_F(FilesUserFolder, NamesThatLeaveTheFolderAreRefused)
{
    std::u16string folder = u"old";
    EXPECT_FALSE(BuildUserFolder(u"..", u"x", folder));
    EXPECT_TRUE(folder.empty());
    EXPECT_FALSE(BuildUserFolder(u"Company", u"../../escape", folder));
    EXPECT_FALSE(BuildUserFolder(u"/etc", u"x", folder));
    EXPECT_FALSE(BuildUserFolder(u"a\\b", u"x", folder));
    // Not even data exists, so the names are checked before any folder is created.
    EXPECT_EQ(dir.List(), std::vector<std::string>{}); // nothing was created anywhere
}

TEST_F(FilesUserFolder, TooLongOrBlockedGivesFalse)
{
    std::u16string folder;
    // The two names alone make 300 characters, more than a path may have, whatever the data folder
    // is.
    EXPECT_FALSE(BuildUserFolder(std::u16string(200, u'c'), std::u16string(100, u'p'), folder));
    EXPECT_TRUE(folder.empty());

    dir.WriteFile("data/Company", "a file where the folder should be");
    EXPECT_FALSE(BuildUserFolder(u"Company", u"Product", folder));
    // The path itself was valid and only its creation failed, so it is still handed back. Refused
    // names and overlong paths give an empty string instead.
    EXPECT_EQ(Utf16ToUtf8(folder), dir.Utf8("data") + "/Company/Product");
}

TEST_F(FilesUserFolder, ProgramAndTemporaryFolders)
{
    // On Linux this link names the running executable, so its parent is the program folder
    // whatever the current folder is.
    EXPECT_EQ(fs::path(Utf16ToUtf8(GetProgramFolder())), fs::read_symlink("/proc/self/exe").parent_path());
    ::setenv("TMPDIR", dir.Utf8().c_str(), 1);
    EXPECT_EQ(Utf16ToUtf8(GetTemporaryFolder()), dir.Utf8());
}

} // namespace
