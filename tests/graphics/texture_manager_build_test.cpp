// Building the texture information: surfaces and handles from the table,
// lookups by name, sizes taken from files, and images that name no surface.
#include "texture_manager_fixture.h"

#include <gtest/gtest.h>

namespace {

using vx::graphics::CSurface;
using vx::graphics::CTexture;
using vx::graphics::TextureDeclaration;
using TextureManagerBuild = vx::test::TextureManagerTest;

TEST_F(TextureManagerBuild, HandlesAreLookedUpByNameAndNothingLoadsBeforeTheFirstDraw)
{
    WritePng("pics/a.png", 8, 4);
    WritePng("pics/b.png", 6, 6);
    // "alpha" and "half" name the same file, so two images share one surface, and "half" shows
    // just a 4 by 4 part of it.
    BuildTable(R"(<surfaces><surface path="pics/a.png"/><surface path="pics/b.png"/></surfaces>
        <group id="g"><image id="alpha" path="pics/a.png"/><image id="beta" path="pics/b.png"/>
        <image id="half" path="pics/a.png"><part rect_x="0" rect_y="0" rect_w="4" rect_h="4"/></image></group>)");

    EXPECT_EQ(manager->GetTexture("alpha"), nullptr) << "before the information is built";
    // Taken before the build, so the comparison further down covers both the build and the
    // lookups.
    const int callsBefore = CreateTextureCalls();
    BuildInformation();
    ASSERT_TRUE(manager->IsBuilt());
    EXPECT_EQ(manager->GetPool().Count(), 2u);
    EXPECT_EQ(manager->GetImageCount(), 3u);

    CTexture* alpha = manager->GetTexture("alpha");
    CTexture* half = manager->GetTexture("half");
    ASSERT_NE(alpha, nullptr);
    ASSERT_NE(half, nullptr);
    EXPECT_EQ(manager->GetTexture("alpha"), alpha) << "the same handle every time";
    EXPECT_EQ(alpha->GetWidth(), 8);
    EXPECT_EQ(alpha->GetHeight(), 4);
    EXPECT_EQ(half->GetWidth(), 4);
    EXPECT_EQ(alpha->GetSurface(), half->GetSurface());
    // One reference for each of the two handles, although lookups have been made several times.
    EXPECT_EQ(alpha->GetSurface()->GetRefCount(), 2);
    EXPECT_STREQ(vx::graphics::CTextureManager::GetTextureName(alpha), "alpha");
    EXPECT_STREQ(vx::graphics::CTextureManager::GetSurfacePath(alpha->GetSurface()), "pics/a.png");
    // The handles use the table's records in place.
    EXPECT_FALSE(alpha->OwnsRecord());

    // "alph" and "alphaa" are one letter shorter and longer than a real id, so a match on a prefix
    // would be caught.
    for (const char* name : {"", "gamma", "alph", "alphaa"}) EXPECT_EQ(manager->GetTexture(name), nullptr) << name;
    EXPECT_EQ(manager->GetTexture(nullptr), nullptr);
    EXPECT_EQ(manager->GetTexture(std::string(200, 'a').c_str()), nullptr);

    // Declared surfaces are made without device textures.
    EXPECT_EQ(CreateTextureCalls(), callsBefore);
    EXPECT_FALSE(alpha->GetSurface()->IsLoaded());
    EXPECT_EQ(manager->GetDeviceBytes(), 0u);

    // A second build changes nothing.
    manager->BuildTextureInformation(table);
    // The pointer obtained before the second build must stay valid, and two surfaces in the pool
    // means none were added again.
    EXPECT_EQ(manager->GetTexture("alpha"), alpha);
    EXPECT_EQ(manager->GetPool().Count(), 2u);
}

TEST_F(TextureManagerBuild, LogsTheTimeItTookOnce)
{
    WritePng("pics/a.png", 4, 4);
    BuildTable(
        R"(<surfaces><surface path="pics/a.png"/></surfaces><group id="g"><image id="a" path="pics/a.png"/></group>)");
    BuildInformation();
    // The second call finds the information already built and must not log another line, hence the
    // count of 1 at the end.
    manager->BuildTextureInformation(table);
    // "[texman][0]: Texture information created in <digits>ms" at the end of a line.
    const std::string head = "[texman][0]: Texture information created in ";
    int found = 0;
    for (const std::string& l : m_Log.Lines()) {
        const std::size_t at = l.find(head);
        if (at == std::string::npos) continue;
        const std::string rest = l.substr(at + head.size());
        // At least one digit has to stand before "ms". This also keeps the subtraction of 2 below
        // from wrapping around.
        ASSERT_GE(rest.size(), 3u) << l;
        EXPECT_EQ(rest.substr(rest.size() - 2), "ms") << l;
        // The first character that is no digit must be the "m": for "12ms" that is index 2, which
        // equals 4 - 2.
        EXPECT_EQ(rest.find_first_not_of("0123456789"), rest.size() - 2) << l;
        ++found;
    }
    EXPECT_EQ(found, 1);
}

TEST_F(TextureManagerBuild, AnEmptyTableBuildsNothingAndALaterTableStillCan)
{
    vx::graphics::CTextureDeclarationTable empty;
    // An empty table must not mark the manager as built, because a built manager ignores further
    // tables and the real one below would then be lost.
    manager->BuildTextureInformation(empty);
    EXPECT_FALSE(manager->IsBuilt());
    EXPECT_EQ(m_Log.Count("Texture information created in"), 0);

    WritePng("pics/a.png", 4, 4);
    BuildTable(
        R"(<surfaces><surface path="pics/a.png"/></surfaces><group id="g"><image id="a" path="pics/a.png"/></group>)");
    BuildInformation();
    EXPECT_NE(manager->GetTexture("a"), nullptr);
}

TEST_F(TextureManagerBuild, OnDemandModeMarksSurfacesEvictable)
{
    // The "!nearest" in the file name is what sets kFlagNearest, so that flag is expected in both
    // modes.
    WritePng("pics/a!nearest.png", 4, 4);
    for (bool onDemand : {true, false}) {
        SCOPED_TRACE(onDemand);
        // Each pass needs a fresh manager, since building a second time on the same one changes
        // nothing.
        manager = std::make_unique<vx::graphics::CTextureManager>();
        BuildTable(R"(<surfaces><surface path="pics/a!nearest.png"/></surfaces>
            <group id="g"><image id="a" path="pics/a!nearest.png"/></group>)");
        BuildInformation(onDemand);
        const CSurface* s = manager->GetTexture("a")->GetSurface();
        // Compared as a whole, so an extra flag fails as well as a missing one. Outside on-demand
        // mode kFlagNotLoaded is absent too, even though nothing has been drawn yet.
        const std::uint8_t expected = onDemand
                                          ? CSurface::kFlagNearest | CSurface::kFlagEvictable | CSurface::kFlagNotLoaded
                                          : CSurface::kFlagNearest;
        EXPECT_EQ(s->GetFlags(), expected);
        EXPECT_EQ(s->GetFormat(), vx::graphics::kPixelFormatARGB8888);
    }
}

// An image whose path names no declared surface has surface offset 0, which
// the first surface's number would be read from: it must not draw that one.
TEST_F(TextureManagerBuild, AnImageThatNamesNoSurfaceIsRefusedWithALogLine)
{
    WritePng("pics/a.png", 4, 4);
    // "stray" has a path that isn't declared and "nopath" has none; both must end up refused in
    // the same way, without disturbing "good" beside them.
    BuildTable(R"(<surfaces><surface path="pics/a.png"/></surfaces>
        <group id="g"><image id="good" path="pics/a.png"/><image id="stray" path="pics/missing.png"/>
        <image id="nopath"/></group>)");
    BuildInformation();

    EXPECT_EQ(manager->GetTexture("stray"), nullptr);
    EXPECT_EQ(manager->GetTexture("nopath"), nullptr);
    EXPECT_EQ(m_Log.Count("Texture \"stray\" has no surface and is not drawn"), 1);
    EXPECT_EQ(m_Log.Count("Texture \"nopath\" has no surface and is not drawn"), 1);
    ASSERT_NE(manager->GetTexture("good"), nullptr);
    EXPECT_EQ(Surface("pics/a.png")->GetRefCount(), 1) << "only the good image holds the first surface";
}

// A language override of a surface file gives the size of the file; a "_2!"
// file is drawn at half its size, as one part over the whole surface.
TEST_F(TextureManagerBuild, ALocalisedFileSizesItsSurfaceAndHalvesForDoubleResolution)
{
    WritePng("pics/sign_2!.png", 8, 6);
    WritePng("pics/plain.png", 8, 6);
    // "sign" is declared as a two-frame loop on purpose: the assertions below show that the
    // override replaces this with a single still part.
    BuildTable(R"(<surfaces><surface path="pics/sign_2!.png"/><surface path="pics/plain.png"/></surfaces>
        <group id="g"><image id="sign" path="pics/sign_2!.png" cols="2" rows="1" anim_type="loop"/>
        <image id="plain" path="pics/plain.png"/></group>)");
    // The German files are larger than the ones the table was built from.
    WritePng("!langs/de/pics/sign_2!.png", 40, 20);
    OpenPack("de");
    BuildInformation();

    CTexture* sign = manager->GetTexture("sign");
    ASSERT_NE(sign, nullptr);
    EXPECT_EQ(sign->GetSurface()->GetWidth(), 40);
    EXPECT_EQ(sign->GetSurface()->GetHeight(), 20);
    // The size and parts no longer match the table's record, so the handle carries a record of its
    // own, which must still keep the name.
    EXPECT_TRUE(sign->OwnsRecord());
    EXPECT_STREQ(sign->GetName(), "sign");
    // Half of the 40 by 20 file, because of the "_2!" in its name; the surface itself keeps the
    // full size.
    EXPECT_EQ(sign->GetWidth(), 20);
    EXPECT_EQ(sign->GetHeight(), 10);
    EXPECT_FALSE(sign->IsAnimated());
    ASSERT_EQ(sign->GetPartCount(), 1);
    const auto part = sign->GetPartRect(0);
    // The part is in surface coordinates from 0 to 1, so halving the drawn size leaves it covering
    // the whole surface.
    EXPECT_EQ(part.left, 0.0f);
    EXPECT_EQ(part.top, 0.0f);
    EXPECT_EQ(part.right, 1.0f);
    EXPECT_EQ(part.bottom, 1.0f);

    // This picture has no German file, so it keeps the table's size and uses the table's record in
    // place.
    CTexture* plain = manager->GetTexture("plain");
    EXPECT_EQ(plain->GetWidth(), 8);
    EXPECT_FALSE(plain->OwnsRecord());

    // The override loads at its own size.
    ASSERT_NE(sign->GetSurface()->GetD3DTexture(), nullptr);
    // The pixels are compared at 40 by 20: halving applies to the drawn size and doesn't shrink
    // the loaded picture.
    EXPECT_EQ(TexturePixels(sign->GetSurface()->PeekD3DTexture()),
              vx::test::MakePixels(40, 20, vx::test::PatternPixel));
}

} // namespace
