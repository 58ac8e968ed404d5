// Loading the alpha-mask table through the pack: a missing file, another
// version, and files whose counts or offsets do not fit them, which are
// refused so that hit tests answer as for an image without a mask.
#include "tests/graphics/alpha_mask_fixture.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace vx::graphics;
using namespace vx::test;

// "ab" (runs), "cd" (uniform opaque), "ef" (runs): run data after the entries.
Bytes GoodImage()
{
    // The ids stand in ascending order, which the loader insists on. "ab" answers 0111 and "ef"
    // 10|10, so both scan orders meet mixed pixels, while the uniform "cd" between them needs no
    // runs.
    return BuildImage({Runs("ab", 4, 1, kAlphaScanRows, {T(1), O(3)}), Uniform("cd", 2, 2, true),
                       Runs("ef", 2, 2, kAlphaScanColumns, {O(2), T(2)})});
}

TEST_F(AlphaMaskTest, MissingFileIsQuietlyNotLoaded)
{
    // The absence shows in the return value alone, and a hit test on the unloaded table answers
    // false instead of failing.
    EXPECT_FALSE(table.Load());
    EXPECT_FALSE(table.IsLoaded());
    EXPECT_FALSE(table.HitTest("ab", 1, 0));
    EXPECT_EQ(LogText().find("textures_alpha"), std::string::npos) << LogText();
}

TEST_F(AlphaMaskTest, LoadsThroughThePackAndReleases)
{
    ASSERT_TRUE(LoadFile(GoodImage()));
    EXPECT_TRUE(table.IsLoaded());
    EXPECT_EQ(table.EntryCount(), 3u);
    EXPECT_EQ(Answers("ab", 4, 1), "0111");
    EXPECT_EQ(Answers("cd", 2, 2), "11|11");
    EXPECT_EQ(Answers("ef", 2, 2), "10|10");
    // Release drops the masks but leaves the file in place, so a second Load on the same object
    // brings them back. "cd" is opaque all over, which makes its pixel a plain sign of loaded or
    // not.
    table.Release();
    EXPECT_FALSE(table.IsLoaded());
    EXPECT_FALSE(table.HitTest("cd", 0, 0));
    ASSERT_TRUE(table.Load());
    EXPECT_TRUE(table.HitTest("cd", 0, 0));
    EXPECT_EQ(LogText().find("textures_alpha"), std::string::npos) << LogText();
}

TEST_F(AlphaMaskTest, InstanceLoadsOnFirstUse)
{
    // The image is named inside the lambda so that both iterators belong to one object; two calls
    // of GoodImage() would pair iterators of different containers.
    folder.WriteFile(kAlphaMaskFile, [] {
        const Bytes image = GoodImage();
        return std::string(image.begin(), image.end());
    }());
    // Nothing below calls Load, so the file must be written and the pack set up before the first
    // call of Instance().
    vx::core::CPackFileSystem::Init(folder.Utf8().c_str(), "");
    CAlphaMaskTable& instance = CAlphaMaskTable::Instance();
    EXPECT_EQ(&instance, &CAlphaMaskTable::Instance());
    ASSERT_TRUE(instance.IsLoaded());
    EXPECT_TRUE(instance.HitTest("ab", 3, 0));
    EXPECT_FALSE(instance.HitTest("ab", 0, 0));
}

TEST_F(AlphaMaskTest, AnotherVersionIsRefused)
{
    struct Case {
        const char* magic;
        const char* line;
    };
    // The fourth byte is reported as the revision, whatever the first three are: 'W' is 87 in
    // ASCII.
    for (const Case& c : {Case{"APH\x02", "revision2"}, Case{"XYZW", "revision87"}, Case{"APH\x00", "revision0"}}) {
        Bytes image = GoodImage();
        // The fixed count of 4 copies the zero byte of "APH\x00" too, where a string copy would
        // stop short.
        std::memcpy(image.data(), c.magic, 4);
        EXPECT_FALSE(LoadFile(image)) << c.line;
        EXPECT_FALSE(table.IsLoaded());
        EXPECT_FALSE(table.HitTest("cd", 0, 0));
        EXPECT_TRUE(LogHas(std::string("[textures_alpha][3]: Textures alpha bindump is corrupted or has another "
                                       "version. Current revision: 1, bindump's ") +
                           c.line))
            << LogText();
    }
}

TEST_F(AlphaMaskTest, CountsAndOffsetsThatDoNotFitAreRefused)
{
    const Bytes good = GoodImage();
    const std::size_t runsStart = EntryAt(3);
    // Bytes 100 and 104 of an entry hold the offset and the length of its run data.
    const std::uint32_t abRuns = GetU32(good, EntryAt(0) + 100);
    struct Case {
        const char* name;
        std::function<void(Bytes&)> damage;
    };
    // Each case spoils one thing in a copy of the good image. An entry starts with the id's length
    // and capacity, two 16-bit numbers, and the characters follow at byte 8. For "cd" the
    // terminator is therefore at 8 + 2, and a zero at 8 + 1 cuts the id short. A length of 88
    // leaves no room for the terminator.
    const std::vector<Case> cases = {
        {"3 bytes", [](Bytes& b) { b.resize(3); }},
        {"half a header", [](Bytes& b) { b.resize(6); }},
        {"count past the file", [](Bytes& b) { PutU32(b, 4, 4); }},
        {"huge count", [](Bytes& b) { PutU32(b, 4, 0xFFFFFFFFu); }},
        {"cut inside the entries", [](Bytes& b) { b.resize(EntryAt(2) + 50); }},
        {"cut inside the runs", [](Bytes& b) { b.resize(b.size() - 1); }},
        {"offset past the file", [](Bytes& b) { PutU32(b, EntryAt(0) + 100, static_cast<std::uint32_t>(b.size())); }},
        {"length past the file", [](Bytes& b) { PutU32(b, EntryAt(2) + 104, 6); }},
        {"offset plus length wraps",
         [abRuns](Bytes& b) {
             PutU32(b, EntryAt(0) + 100, abRuns);
             // Added in 32 bits, offset and length give abRuns - 2, which lies inside the file, so
             // a check on a wrapped sum would accept this entry.
             PutU32(b, EntryAt(0) + 104, 0xFFFFFFFEu);
         }},
        {"runs inside the entries", [](Bytes& b) { PutU32(b, EntryAt(0) + 100, 4); }},
        {"runs just before the run data",
         [runsStart](Bytes& b) { PutU32(b, EntryAt(0) + 100, static_cast<std::uint32_t>(runsStart - 2)); }},
        {"id length at capacity", [](Bytes& b) { PutU16(b, EntryAt(1), 88); }},
        {"id capacity past its field", [](Bytes& b) { PutU16(b, EntryAt(1) + 2, 89); }},
        {"id capacity 0", [](Bytes& b) { PutU16(b, EntryAt(1) + 2, 0); }},
        {"id without terminator", [](Bytes& b) { b[EntryAt(1) + 8 + 2] = 'x'; }},
        {"id with a zero inside", [](Bytes& b) { b[EntryAt(1) + 8 + 1] = 0; }},
        {"entries out of order",
         [](Bytes& b) {
             // The first entry is saved before it is overwritten. Whole entries change places and
             // keep their run offsets, so the order is the one thing wrong.
             Bytes first(b.begin() + EntryAt(0), b.begin() + EntryAt(1));
             std::copy(b.begin() + EntryAt(2), b.begin() + EntryAt(3), b.begin() + EntryAt(0));
             std::copy(first.begin(), first.end(), b.begin() + EntryAt(2));
         }},
    };
    for (const Case& c : cases) {
        Bytes image = good;
        c.damage(image);
        // A good table first: a refused load must not leave it behind.
        ASSERT_TRUE(LoadBlock(good));
        EXPECT_FALSE(LoadFile(image)) << c.name;
        EXPECT_FALSE(table.IsLoaded()) << c.name;
        EXPECT_EQ(table.EntryCount(), 0u) << c.name;
        // Both pixels answer true in the good table, so a false here shows that nothing of it
        // survived.
        EXPECT_FALSE(table.HitTest("cd", 0, 0)) << c.name;
        EXPECT_FALSE(table.HitTest("ab", 3, 0)) << c.name;
        // The same bytes must also be refused when they are handed over directly, without the
        // pack.
        EXPECT_FALSE(LoadBlock(image)) << c.name;
        EXPECT_FALSE(table.HitTest("cd", 0, 0)) << c.name;
    }
    const std::string log = LogText();
    EXPECT_NE(log.find("[textures_alpha][3]: Textures alpha bindump is damaged: 3 bytes are shorter than its header"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("[textures_alpha][3]: Textures alpha bindump is damaged: its entry count does not fit the file"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Textures alpha bindump is damaged: entry 0 has run data outside the file"), std::string::npos)
        << log;
    // Entries are counted from 0, so the five damaged ids, all in "cd", are reported as entry 1.
    EXPECT_NE(log.find("Textures alpha bindump is damaged: entry 1 has a damaged id"), std::string::npos) << log;
    EXPECT_NE(log.find("Textures alpha bindump is damaged: entry 1 is out of order"), std::string::npos) << log;
}

TEST_F(AlphaMaskTest, EmptyRunDataMayPointAnywhere)
{
    // Nothing is read for a length of 0, so its offset does not matter.
    Bytes image = BuildImage({Runs("none", 2, 1, kAlphaScanRows, {})});
    PutU32(image, EntryAt(0) + 100, 0xFFFFFFFFu);
    ASSERT_TRUE(LoadBlock(image));
    // Pixels that no run covers answer false.
    EXPECT_EQ(Answers("none", 2, 1), "00");
}

} // namespace
