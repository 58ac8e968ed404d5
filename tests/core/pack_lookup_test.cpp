/*
 * Checks how a file name is resolved against an archive and the loose folder beside it, with and
 * without a language. Most tests write a small pack and loose files, open them through the fixture
 * and compare what Read, Exists, IsLocalized and Locate say about the same name. Others build a
 * pack image in memory and run the static search functions directly on its sorted entry table. The
 * files have to be written before Open, because that is where the archive is mapped.
 */
#include "pack_fixture.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

using vx::core::CPackFileSystem;
using vx::core::PackFile;
using vx::core::SPackEntry;

// The text of each file names the place it came from, so a wrong lookup shows in the content that
// was read.
class PackLookup : public vx::test::PackFixture {
protected:
    // Each name sits in a different set of the four places.
    void MakeFourPlaces()
    {
        // a.txt is in all four places, b.txt is plain in the pack and a loose override, c.txt is
        // in both loose places, and d.txt is loose with an override for another language only.
        WritePack({{"!langs/de/a.txt", "pack-override-a"},
                   {"a.txt", "pack-plain-a"},
                   {"b.txt", "pack-plain-b"},
                   {"!langs/fr/d.txt", "pack-override-fr-d"}});
        folder.WriteFile("a.txt", "loose-a");
        folder.WriteFile("!langs/de/a.txt", "loose-override-a");
        folder.WriteFile("!langs/de/b.txt", "loose-override-b");
        folder.WriteFile("!langs/de/c.txt", "loose-override-c");
        folder.WriteFile("c.txt", "loose-c");
        folder.WriteFile("d.txt", "loose-d");
    }
};

struct PlaceCase {
    const char* name;
    const char* text;
    bool localized;
    bool inArchive;
};

// Asks the four questions about each name, so that a query which searches the places differently
// from Read is noticed.
void ExpectPlaces(CPackFileSystem& pack, const std::vector<PlaceCase>& cases)
{
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(vx::test::ReadPackText(pack, c.name), c.text);
        EXPECT_EQ(pack.Exists(c.name), std::string(c.text) != "<none>");
        EXPECT_EQ(pack.IsLocalized(c.name), c.localized);
        // Locate gives an offset in the archive, and a negative value for loose and missing files
        // alike.
        EXPECT_EQ(pack.Locate(c.name) >= 0, c.inArchive);
    }
}

TEST_F(PackLookup, OverrideInPackThenPlainInPackThenLooseOverrideThenLoose)
{
    MakeFourPlaces();
    CPackFileSystem& pack = Open("de");
    ASSERT_TRUE(pack.IsPackOpen());
    EXPECT_TRUE(LogHas("[gamepack][1]: User preferred language: de"));
    ExpectPlaces(pack, {
                           {"a.txt", "pack-override-a", true, true}, // the override in the pack wins
                           {"b.txt", "pack-plain-b", false, true},   // a plain pack entry beats a loose override
                           {"c.txt", "loose-override-c", true, false},
                           {"d.txt", "loose-d", false, false}, // another language's override is not used
                           {"e.txt", "<none>", false, false},
                       });
}

TEST_F(PackLookup, WithoutLanguageOrArchiveTheRemainingPlacesKeepTheirOrder)
{
    MakeFourPlaces();
    {
        CPackFileSystem& pack = Open("");
        EXPECT_FALSE(pack.IsLanguageKnown());
        EXPECT_TRUE(LogHas("[gamepack][1]: GetCurrentUserPreferredLanguage() returned false"));
        // With no language the overrides drop out in both the pack and the folder: c.txt is now
        // the plain loose file, although the German one is still there.
        ExpectPlaces(pack, {
                               {"a.txt", "pack-plain-a", false, true},
                               {"c.txt", "loose-c", false, false},
                           });
    }
    // With the archive gone, b.txt falls through to the loose override that the plain pack entry
    // had hidden.
    std::filesystem::remove(folder.Path() / "game.pack");
    CPackFileSystem& pack = Open("de");
    EXPECT_FALSE(pack.IsPackOpen());
    EXPECT_FALSE(LogHas("game.pack is invalid")); // a missing archive is not reported
    ExpectPlaces(pack, {
                           {"a.txt", "loose-override-a", true, false},
                           {"b.txt", "loose-override-b", true, false},
                           {"d.txt", "loose-d", false, false},
                       });
}

TEST_F(PackLookup, ArchiveDataIsUsedInPlaceAndLooseFilesAreMappedUntilReleased)
{
    WritePack({{"in.bin", "0123456789"}, {"empty.bin", ""}});
    folder.WriteFile("loose.bin", "loose!");
    CPackFileSystem& pack = Open("");
    // The entry table directly follows the header, so stepping back by the header size gives the
    // start of the archive, from which offsets are counted.
    const auto* base = reinterpret_cast<const unsigned char*>(pack.Entries()) - vx::core::kPackHeaderSize;

    std::uint32_t size = 0;
    const void* in = pack.Read("in.bin", &size);
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(size, 10u);
    const std::int64_t offset = pack.Locate("in.bin");
    // The same address, not just equal bytes: archive data is handed out without a copy.
    EXPECT_EQ(static_cast<const unsigned char*>(in), base + offset);
    EXPECT_EQ(pack.GetSize(in), 10u);
    pack.Release(in); // stays valid: archive data is never unmapped
    EXPECT_EQ(std::string(static_cast<const char*>(in), 10), "0123456789");

    // A zero-sized entry is found (it is in the archive), with size 0.
    size = 99;
    // The 99 put into size beforehand shows that Read writes the 0 itself. The result that is not
    // null tells an empty file from a missing one.
    EXPECT_NE(pack.Read("empty.bin", &size), nullptr);
    EXPECT_EQ(size, 0u);

    const void* loose = pack.Read("loose.bin", &size);
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(pack.GetSize(loose), 6u);
    pack.Release(loose);
    // Only the address is passed here; the memory behind it may no longer be read.
    EXPECT_EQ(pack.GetSize(loose), 0u); // unmapped

    // The empty name is no file, though the folder it would name exists.
    EXPECT_EQ(pack.Read("", &size), nullptr);
    EXPECT_FALSE(pack.Exists(""));
}

TEST_F(PackLookup, StreamingOpensThePackAtTheFilesOffset)
{
    WritePack({{"video/intro.webm", "WEBMDATA"}, {"other", "x"}});
    folder.WriteFile("loose.webm", "nope");
    CPackFileSystem& pack = Open("");
    std::int64_t offset = 0;
    std::uint32_t size = 0;
    // The stream is the pack file itself, so the caller has to seek to the offset, stop after size
    // bytes and close the stream.
    std::FILE* stream = pack.OpenForStreaming("video/intro.webm", &offset, &size);
    ASSERT_NE(stream, nullptr);
    ASSERT_EQ(std::fseek(stream, static_cast<long>(offset), SEEK_SET), 0);
    char buffer[8] = {};
    ASSERT_EQ(std::fread(buffer, 1, size, stream), 8u);
    std::fclose(stream);
    EXPECT_EQ(std::string(buffer, 8), "WEBMDATA");
    EXPECT_EQ(pack.OpenForStreaming("loose.webm", &offset, &size), nullptr); // not in the archive
    EXPECT_EQ(pack.Locate("loose.webm"), -1);
}

// The callback carries its target as an integer: user is the address of the vector to fill. The
// name is copied, so it need not outlive the call.
void Collect(std::uintptr_t user, const char* name)
{
    reinterpret_cast<std::vector<std::string>*>(user)->push_back(name);
}

std::vector<std::string> EnumerateAll(const CPackFileSystem& pack, const char* prefix)
{
    std::vector<std::string> names;
    // The address of a local is enough, since the list is complete when Enumerate returns.
    pack.Enumerate(prefix, Collect, reinterpret_cast<std::uintptr_t>(&names));
    return names;
}

TEST_F(PackLookup, EnumerateGivesExactlyThePrefixRunInTableOrder)
{
    // Given out of order on purpose. In the table '!' sorts before letters and '.' before '/', so
    // clips.xml comes ahead of clips/a.xml and clipsx/d.xml after both. Names with one prefix are
    // therefore neighbours.
    WritePack({{"clips/b/c.xml", "1"},
               {"clips.xml", "2"},
               {"clips/a.xml", "3"},
               {"clipsx/d.xml", "4"},
               {"clip", "5"},
               {"!langs/de/clips/a.xml", "6"},
               {"a.txt", "7"},
               {"zz", "8"}});
    folder.WriteFile("clips/loose.xml", "not listed while an archive is mapped");
    CPackFileSystem& pack = Open("de");

    using Names = std::vector<std::string>;
    EXPECT_EQ(EnumerateAll(pack, "clips/"), (Names{"clips/a.xml", "clips/b/c.xml"}));
    // A backslash in the prefix counts as a slash, as it does in file names.
    EXPECT_EQ(EnumerateAll(pack, "clips\\"), (Names{"clips/a.xml", "clips/b/c.xml"}));
    EXPECT_EQ(EnumerateAll(pack, "!langs/"), (Names{"!langs/de/clips/a.xml"})); // run at the start
    EXPECT_EQ(EnumerateAll(pack, "z"), (Names{"zz"}));                          // run at the end
    // "clipt" falls between clipsx/d.xml and zz and starts neither; the next prefix is one
    // character longer than the entry it resembles.
    EXPECT_EQ(EnumerateAll(pack, "clipt"), Names{});
    EXPECT_EQ(EnumerateAll(pack, "clips/a.xml/"), Names{});
    EXPECT_EQ(EnumerateAll(pack, ""), (Names{"!langs/de/clips/a.xml", "a.txt", "clip", "clips.xml", "clips/a.xml",
                                             "clips/b/c.xml", "clipsx/d.xml", "zz"}));
}

TEST_F(PackLookup, EnumerateWithoutArchiveListsTheLooseFolder)
{
    // Written in reverse, so the sorted result does not come from the order of creation.
    folder.WriteFile("clips/b.xml", "b");
    folder.WriteFile("clips/a.xml", "a");
    folder.WriteFile("clips/sub/deep.xml", "not directly inside");
    folder.WriteFile("top.xml", "t");
    CPackFileSystem& pack = Open("");
    using Names = std::vector<std::string>;
    EXPECT_EQ(EnumerateAll(pack, "clips/"), (Names{"clips/a.xml", "clips/b.xml"}));
    // Without an archive the prefix is taken as a folder, so the closing slash may be left out.
    // The empty prefix lists nothing, although top.xml exists.
    EXPECT_EQ(EnumerateAll(pack, "clips"), (Names{"clips/a.xml", "clips/b.xml"}));
    EXPECT_EQ(EnumerateAll(pack, ""), Names{});
    EXPECT_EQ(EnumerateAll(pack, "missing/"), Names{});
}

TEST_F(PackLookup, NameLengthLimitsOfOverridesAndPlainNames)
{
    // "!langs/de/" is 10 characters: an override of a 100-character name is
    // 110 long and searched; of a 101-character name, 111 long and not.
    const std::string name100(100, 'n');
    const std::string name101(101, 'm');
    const std::string name111(111, 'p');
    const std::string name112(112, 'q');
    // Plain names may be longer than names with overrides: 111 characters are still found in the
    // pack. The override of name101 is really packed, but 10 + 101 = 111 is past the limit for
    // overrides, so the plain entry is read.
    WritePack({{name100, "plain-100"},
               {"!langs/de/" + name100, "override-100"},
               {name101, "plain-101"},
               {"!langs/de/" + name101, "override-101"},
               {name111, "plain-111"}});
    folder.WriteFile(name112, "loose-112");
    CPackFileSystem& pack = Open("de");
    EXPECT_EQ(ReadText(pack, name100), "override-100");
    EXPECT_EQ(ReadText(pack, name101), "plain-101");
    EXPECT_FALSE(pack.IsLocalized(name101.c_str()));
    EXPECT_EQ(ReadText(pack, name111), "plain-111");
    EXPECT_EQ(ReadText(pack, name112), "loose-112"); // too long for an entry: straight to the disk
    EXPECT_TRUE(pack.Exists(name112.c_str()));
    EXPECT_EQ(pack.Locate(name112.c_str()), -1);
}

TEST_F(PackLookup, BackslashesInNamesAreReadAsSlashes)
{
    WritePack({{"properties/strings.xml", "packed"}});
    folder.WriteFile("gui/x.xml", "loose");
    CPackFileSystem& pack = Open("");
    EXPECT_EQ(ReadText(pack, "properties\\strings.xml"), "packed");
    EXPECT_EQ(ReadText(pack, "gui\\x.xml"), "loose");
}

// Every name of tables of 0 to 40 entries is found, and every name that sorts
// between, before or after them is not: the halving has no off-by-one.
TEST(PackFindEntry, FindsEveryEntryAndNothingElseInRunsOfAnySize)
{
    for (int count = 0; count <= 40; ++count) {
        std::vector<PackFile> files;
        for (int i = 0; i < count; ++i) {
            char name[16];
            // Entries get odd numbers and so leave a gap at each even one: three entries are f001,
            // f003 and f005.
            std::snprintf(name, sizeof name, "f%03d", i * 2 + 1);
            files.push_back({name, std::string(1, static_cast<char>('a' + i % 26))});
        }
        std::vector<unsigned char> image;
        ASSERT_TRUE(vx::core::BuildPack(files, image));
        const auto* first = reinterpret_cast<const SPackEntry*>(image.data() + vx::core::kPackHeaderSize);
        // For a count of 0 both pointers are equal, and each search must end without reading an
        // entry.
        const SPackEntry* end = first + count;
        for (int k = 0; k <= 2 * count + 1; ++k) {
            char name[16];
            std::snprintf(name, sizeof name, "f%03d", k);
            const SPackEntry* e = CPackFileSystem::FindEntry(name, first, end);
            SCOPED_TRACE(std::to_string(count) + " " + name);
            // Odd numbers below 2 * count are packed. With three entries k runs to 7, and f007 is
            // odd but lies behind the last entry.
            if (k % 2 == 1 && k < 2 * count) {
                ASSERT_NE(e, nullptr);
                EXPECT_STREQ(e->CStr(), name);
            } else {
                EXPECT_EQ(e, nullptr);
            }
        }
        EXPECT_EQ(CPackFileSystem::FindEntry("", first, end), nullptr);
        // Neither name may match f001, which is the start of the one and continues the other.
        EXPECT_EQ(CPackFileSystem::FindEntry("f0011", first, end), nullptr); // longer than an entry
        EXPECT_EQ(CPackFileSystem::FindEntry("f00", first, end), nullptr);   // shorter prefix
    }
}

// The lookups of Read and Exists must answer as FindEntry does, also for
// names whose hash and length collide.
TEST_F(PackLookup, LookupsAgreeWithFindEntryAlsoForCollidingHashes)
{
    std::vector<PackFile> files;
    std::vector<std::string> absent;
    std::map<std::uint16_t, std::vector<std::string>> byHash;
    for (int i = 0; i < 6000; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "n%05d", i);
        // The names are all 6 characters long, so where two share a hash the length cannot tell
        // them apart and the characters have to be compared.
        byHash[vx::misc::CHashedString::HashOf(1, name, 6)].push_back(name);
    }
    std::size_t collisions = 0;
    for (const auto& [hash, names] : byHash) {
        // Every other name of a hash is packed, so colliding absent names probe too.
        for (std::size_t k = 0; k < names.size(); ++k) {
            // Of three names with one hash, the first and third are packed and the second is left
            // out.
            if (k % 2 == 0) {
                files.push_back({names[k], names[k]});
            } else {
                absent.push_back(names[k]);
            }
        }
        // Three or more names put at least two packed entries and one absent name on the same
        // hash, which makes a lookup go past a wrong candidate. The check below makes sure that
        // this really happens often enough.
        if (names.size() > 2) ++collisions;
    }
    ASSERT_GT(collisions, 10u);
    const std::size_t packed = files.size();
    // Added after the count was taken, hence packed + 1 entries below.
    files.push_back({"!langs/de/" + files[0].name, "override"});
    WritePack(files);
    CPackFileSystem& pack = Open("de");
    ASSERT_EQ(pack.EntryCount(), packed + 1);
    const SPackEntry* first = pack.Entries();
    const SPackEntry* end = first + pack.EntryCount();
    const auto* base = reinterpret_cast<const unsigned char*>(first) - vx::core::kPackHeaderSize;
    // Starts at 1 because files[0] has an override, and Read would return that data instead of the
    // plain entry.
    for (std::size_t i = 1; i < packed; ++i) {
        const std::string& name = files[i].name;
        const SPackEntry* e = CPackFileSystem::FindEntry(name.c_str(), first, end);
        ASSERT_NE(e, nullptr) << name;
        std::uint32_t size = 0;
        // Comparing addresses shows that both searches settled on the same data, which equal
        // contents alone would not.
        ASSERT_EQ(pack.Read(name.c_str(), &size), base + e->Offset()) << name;
        // The content of each file is its own name, 'n' and five digits.
        EXPECT_EQ(size, 6u);
        EXPECT_TRUE(pack.Exists(name.c_str()));
    }
    for (const std::string& name : absent) {
        EXPECT_EQ(CPackFileSystem::FindEntry(name.c_str(), first, end), nullptr);
        // These names share a hash with a packed one, so a lookup that trusted the hash would
        // return the wrong file.
        EXPECT_EQ(pack.Read(name.c_str()), nullptr) << name;
        EXPECT_FALSE(pack.Exists(name.c_str()));
    }
    EXPECT_EQ(ReadText(pack, files[0].name), "override");
    EXPECT_TRUE(pack.IsLocalized(files[0].name.c_str()));
    EXPECT_FALSE(pack.IsLocalized(files[1].name.c_str()));
}

TEST(PackFindEntry, PrefixRunBoundsAndCount)
{
    std::vector<unsigned char> image;
    ASSERT_TRUE(vx::core::BuildPack({{"a/1", ""}, {"b/1", ""}, {"b/2", ""}, {"b/3", ""}, {"c", ""}}, image));
    const auto* first = reinterpret_cast<const SPackEntry*>(image.data() + vx::core::kPackHeaderSize);
    const SPackEntry* end = first + 5;
    const SPackEntry* runFirst = nullptr;
    const SPackEntry* runEnd = nullptr;
    // The run holds entries 1 to 3, and its end is one past the last, first + 4.
    EXPECT_EQ(CPackFileSystem::FindPrefixRange(first, end, "b/", nullptr, 0, &runFirst, &runEnd), 3u);
    EXPECT_EQ(runFirst, first + 1);
    EXPECT_EQ(runEnd, first + 4);
    // "bb" would sort between b/3 and c. The pointers still hold the previous run, so this also
    // shows that an empty result resets them to null.
    EXPECT_EQ(CPackFileSystem::FindPrefixRange(first, end, "bb", nullptr, 0, &runFirst, &runEnd), 0u);
    EXPECT_EQ(runFirst, nullptr);
    EXPECT_EQ(runEnd, nullptr);
    // Null may be passed for both results when just the count is wanted.
    EXPECT_EQ(CPackFileSystem::FindPrefixRange(first, end, "", nullptr, 0, nullptr, nullptr), 5u);
    EXPECT_EQ(CPackFileSystem::FindPrefixRange(first, first, "a", nullptr, 0, nullptr, nullptr), 0u);
}

TEST_F(PackLookup, PrefetchStopsWhenThePackIsSetUpAgain)
{
    std::vector<PackFile> files;
    // A megabyte gives the prefetch thread something to work through while the pack is set up
    // again.
    files.push_back({"big.bin", std::string(1 << 20, 'x')});
    WritePack(files);
    CPackFileSystem& pack = Open("");
    pack.StartPrefetch();
    pack.StartPrefetch(); // once
    Open("");             // joins the thread before the archive is unmapped
    // After yet another setup the whole file must still be readable.
    EXPECT_EQ(ReadText(Open(""), "big.bin").size(), 1u << 20);
}

} // namespace
