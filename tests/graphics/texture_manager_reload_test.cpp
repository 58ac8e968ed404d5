// Data reloaded in one process: the manager's handles and surfaces point into
// the texture table's image, which points into the pack. Whichever of the two
// gives its memory back, the manager lets go first and builds afresh on the
// next build, so no handle ever reads released memory (a release build showed
// this as a crash on the second load of a game's data).
#include "core/pack/PackWriter.h"
#include "texture_manager_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vx::graphics::CTexture;
using TextureManagerReload = vx::test::TextureManagerTest;

constexpr const char* kOneImage =
    R"(<surfaces><surface path="pics/a.png"/></surfaces><group id="g"><image id="alpha" path="pics/a.png"/></group>)";

TEST_F(TextureManagerReload, ATableLoadedAgainEmptiesTheOldHandlesAndTheNextBuildReadsTheNewImage)
{
    WritePng("pics/a.png", 8, 4);
    BuildTable(kOneImage);
    BuildInformation();
    CTexture* before = manager->GetTexture("alpha");
    ASSERT_NE(before, nullptr);
    ASSERT_EQ(before->GetWidth(), 8);
    ASSERT_EQ(before->GetSurface()->GetRefCount(), 1);

    // The same table reloaded with another size for the same name frees the
    // block the old records lay in.
    WritePng("pics/a.png", 6, 6);
    BuildTable(kOneImage);
    EXPECT_FALSE(manager->IsBuilt());
    EXPECT_TRUE(before->IsEmpty());
    EXPECT_EQ(before->GetRecord(), nullptr);
    EXPECT_EQ(before->GetWidth(), 0) << "an emptied handle, not the freed record";
    EXPECT_EQ(manager->GetTexture("alpha"), nullptr);
    EXPECT_EQ(manager->GetPool().Count(), 0u) << "declared surfaces nobody holds go with their table";

    BuildInformation();
    ASSERT_TRUE(manager->IsBuilt());
    CTexture* after = manager->GetTexture("alpha");
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->GetWidth(), 6);
    EXPECT_EQ(after->GetHeight(), 6);
    EXPECT_TRUE(before->IsEmpty()) << "the old handle stays an empty object";
    ASSERT_NE(after->GetSurface()->GetD3DTexture(), nullptr) << "the new surface loads its file";
}

TEST_F(TextureManagerReload, ASurfaceHeldByACopyOutlivesItsTableWithoutItsDeclaration)
{
    WritePng("pics/a.png", 8, 4);
    BuildTable(kOneImage);
    BuildInformation();
    CTexture copy = *manager->GetTexture("alpha");
    ASSERT_EQ(copy.GetSurface()->GetRefCount(), 2);

    table.Release();
    EXPECT_FALSE(manager->IsBuilt());
    ASSERT_EQ(manager->GetPool().Count(), 1u) << "the copy's surface stays";
    EXPECT_EQ(copy.GetSurface()->GetRefCount(), 1);
    EXPECT_STREQ(copy.GetSurface()->GetPath(), "") << "its declaration went with the table";
    EXPECT_TRUE(copy.OwnsRecord() || copy.GetRecord() == nullptr) << "a copy never points into the table";
}

TEST_F(TextureManagerReload, ThePackSetUpAnewReleasesTheTableAndTheManagerLetsGo)
{
    WritePng("pics/a.png", 8, 4);
    BuildTable(kOneImage);
    ASSERT_TRUE(table.SaveBinary(folder.Utf8(vx::graphics::kTextureBinaryFile).c_str()));
    std::string image;
    {
        std::vector<unsigned char> archive;
        ASSERT_TRUE(vx::core::BuildPack(
            {{vx::graphics::kTextureBinaryFile, vx::test::ReadFileBytes(folder.Utf8(vx::graphics::kTextureBinaryFile))},
             {"pics/a.png", vx::test::ReadFileBytes(folder.Utf8("pics/a.png"))}},
            archive));
        image.assign(archive.begin(), archive.end());
    }
    vx::test::TempDir second;
    for (vx::test::TempDir* dir : {&folder, &second}) dir->WriteFile("game.pack", image);

    ASSERT_TRUE(OpenPack("").IsPackOpen());
    ASSERT_TRUE(table.LoadDefault());
    ASSERT_FALSE(table.IsOwned()) << "used in place inside the archive";
    BuildInformation();
    CTexture* before = manager->GetTexture("alpha");
    ASSERT_NE(before, nullptr);

    // The archive the table lies in is unmapped by the new set-up.
    ASSERT_TRUE(vx::core::CPackFileSystem::Init(second.Utf8().c_str(), "").IsPackOpen());
    EXPECT_EQ(table.GetData(), nullptr);
    EXPECT_FALSE(manager->IsBuilt());
    EXPECT_TRUE(before->IsEmpty());

    ASSERT_TRUE(table.LoadDefault());
    BuildInformation();
    CTexture* after = manager->GetTexture("alpha");
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->GetWidth(), 8);
    EXPECT_NE(after->GetSurface()->GetD3DTexture(), nullptr);

    // Shut down with the table still holding the archive: told, and let go.
    vx::core::CPackFileSystem::Shutdown();
    EXPECT_EQ(table.GetData(), nullptr);
    EXPECT_FALSE(manager->IsBuilt());
}

TEST_F(TextureManagerReload, AManagerGoneBeforeItsTableIsNoLongerTold)
{
    WritePng("pics/a.png", 8, 4);
    BuildTable(kOneImage);
    BuildInformation();
    manager.reset();
    table.Release(); // would call into the destroyed manager
    BuildTable(kOneImage);
    SUCCEED();
}

} // namespace
