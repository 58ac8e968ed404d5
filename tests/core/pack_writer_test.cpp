/*
 * Packs a folder tree and reads the result back through the file system, to prove that writer and
 * reader agree on order, hashes, alignment and language lookup. MakeSource lays out the tree and
 * CheckPack judges the pack, so the library call and the command line tool are held to the same
 * expectations. The last test hands BuildPack names it has to refuse with an error text.
 */
#include "pack_fixture.h"

#include <cstdlib>
#include <filesystem>

namespace {

using vx::core::CPackFileSystem;
using vx::core::PackFile;

class PackWriter : public vx::test::PackFixture {
protected:
    vx::test::TempDir source;

    void MakeSource()
    {
        source.WriteFile("game.xml", "<game/>");
        source.WriteFile("z.txt", "zed");
        source.WriteFile("\xC3\xA9t\xC3\xA9.txt", "summer"); // sorts after "z" as unsigned bytes
        // The length is given because the text holds zeros; without it the string would end after
        // four bytes.
        source.WriteFile("properties/strings.bindump", std::string("S16\x01\0\0\0\0", 8));
        source.WriteFile("clips/a/b/c.xml", "deep");
        source.WriteFile("clips/empty.xml", "");
        source.WriteFile("!langs/de/game.xml", "<spiel/>");
        source.WriteFile("game.pack", "an old pack is never packed into the new one");
        source.WriteFile("sub/game.pack", "only the top one is left out");
    }

    // Needs a pack made from MakeSource and opened with "de": nine files less the top game.pack
    // leave 8 entries, and game.xml has to come back as the one under !langs/de.
    void CheckPack(CPackFileSystem& pack)
    {
        ASSERT_TRUE(pack.IsPackOpen());
        EXPECT_EQ(pack.EntryCount(), 8u);
        EXPECT_EQ(ReadText(pack, "game.xml"), "<spiel/>");
        EXPECT_EQ(ReadText(pack, "z.txt"), "zed");
        EXPECT_EQ(ReadText(pack, "\xC3\xA9t\xC3\xA9.txt"), "summer");
        EXPECT_EQ(ReadText(pack, "clips/a/b/c.xml"), "deep");
        EXPECT_EQ(ReadText(pack, "clips/empty.xml"), "");
        EXPECT_EQ(ReadText(pack, "sub/game.pack"), "only the top one is left out");
        EXPECT_EQ(pack.Locate("game.pack"), -1);
        for (std::size_t i = 0; i < pack.EntryCount(); ++i) {
            const auto& e = pack.Entries()[i];
            EXPECT_EQ(e.Offset() % 16, 0u) << e.CStr();
            EXPECT_EQ(e.Name().Hash(), vx::misc::CHashedString::HashOf(1, e.CStr(), e.Name().Length()));
            if (i > 0) {
                // Strictly less, so equal neighbours fail as well as unsorted ones.
                EXPECT_LT(pack.Entries()[i - 1].Name().CompareString(1, e.Name()), 0) << e.CStr();
            }
        }
    }
};

TEST_F(PackWriter, PacksAFolderTreeSortedAndHashed)
{
    MakeSource();
    std::size_t count = 0;
    std::string error;
    ASSERT_TRUE(vx::core::WritePackFromFolder(source.Utf8(), folder.Utf8("game.pack"), &error, &count)) << error;
    EXPECT_EQ(count, 8u);
    CheckPack(Open("de"));
    EXPECT_FALSE(LogHas("invalid"));
}

TEST_F(PackWriter, ToolWritesTheSamePack)
{
    const std::filesystem::path tool = std::filesystem::path(VX_BINARY_DIR) / "tools/packwriter/vx-packwriter";
    if (!std::filesystem::exists(tool)) GTEST_SKIP() << "vx-packwriter is not built";
    MakeSource();
    // The quotes keep a path with spaces one argument for the shell.
    const std::string command =
        "'" + tool.string() + "' '" + source.Utf8() + "' '" + folder.Utf8("game.pack") + "' > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    CheckPack(Open("de"));
    EXPECT_NE(std::system(("'" + tool.string() + "' > /dev/null 2>&1").c_str()), 0); // usage
}

TEST(PackWriterNames, RefusesNamesTheLookupCouldNotServe)
{
    struct Case {
        const char* what;
        std::vector<PackFile> files;
    };
    // The equal names of the third case are not neighbours, so comparing neighbours in the order
    // given would miss them.
    const Case cases[] = {
        {"112 characters", {{std::string(112, 'x'), ""}}},
        {"empty name", {{"", "x"}}},
        {"duplicate", {{"a/b", "1"}, {"c", ""}, {"a/b", "2"}}},
        {"duplicate after \\ becomes /", {{"a/b", "1"}, {"a\\b", "2"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<unsigned char> image;
        std::string error;
        EXPECT_FALSE(vx::core::BuildPack(c.files, image, &error));
        EXPECT_FALSE(error.empty());
    }
    std::vector<unsigned char> image;
    // One character less than the refused name: 111 and the closing zero fill the 112 bytes.
    EXPECT_TRUE(vx::core::BuildPack({{std::string(111, 'x'), "fits"}}, image));
}

} // namespace
