/*
 * Loads small string images into the shared table and checks what comes back out: expanded
 * references, the not-found text, localized strings and dumped files. Each fixture test starts
 * from the same four texts, written to disk as an image and loaded through the reopened file
 * system, and some replace them midway. Since the table is one instance for the whole process,
 * SetUp has to reload it before each test. The conversion test at the end needs neither the table
 * nor the fixture.
 */
#include "pack_fixture.h"

#include "core/text/StringTable.h"
#include "core/text/TextConversions.h"
#include "core/text/Utf.h"

namespace {

using vx::core::CLocalizedString;
using vx::core::CStringTable;
using vx::core::Utf16ToUtf8;

class StringTableExpand : public vx::test::PackFixture {
protected:
    CStringTable& table = CStringTable::Instance();

    void SetUp() override
    {
        PackFixture::SetUp();
        LoadTexts({{7, u"Hello"}, {8, u"World"}, {1, u"$2"}, {2, u"x"}});
    }
    // Replaces the whole table, not single entries: the image file is overwritten, the file system
    // reopened, then the table loaded. Ids left out of texts are no longer found afterwards.
    void LoadTexts(std::vector<vx::core::StringTableText> texts)
    {
        WriteBytes("properties/strings.bindump",
                   vx::core::BuildStringImage(std::move(texts), vx::core::kStringsBinaryMagic));
        Open("");
        table.Load();
    }
    std::string Expand(const char16_t* text) { return Utf16ToUtf8(table.Expand(text)); }
};

TEST_F(StringTableExpand, ReferencesAreReplacedOnceAndDollarsEscaped)
{
    const std::string missing0 = "! string 0 is not found !";
    // References are read left to right. In "$$$7" the first two dollars give one "$" and the rest
    // is the reference $7, hence "$Hello". A dollar with no digits after it counts as id 0,
    // leading zeros are ignored, and a number too large for an int is held at 2147483647.
    const struct {
        const char16_t* source;
        std::string expanded;
    } cases[] = {
        {u"$7, $8!", "Hello, World!"},
        {u"Price: 5$$", "Price: 5$"},
        {u"$7$8", "HelloWorld"},
        {u"$1", "$2"}, // inserted texts are not expanded again
        {u"$7x", "Hellox"},
        {u"$$7", "$7"},
        {u"$$$7", "$Hello"},
        {u"$7$$", "Hello$"},
        {u"$007", "Hello"},
        {u"$", missing0},
        {u"a$ b", "a" + missing0 + " b"},
        {u"$42", "! string 42 is not found !"},
        {u"$99999999999", "! string 2147483647 is not found !"}, // no overflow
        {u"plain text", "plain text"},
        {u"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.source));
        EXPECT_EQ(Expand(c.source), c.expanded);
    }
    EXPECT_EQ(Utf16ToUtf8(table.ExpandNarrow("caf\xC3\xA9 $7")), "caf\xC3\xA9 Hello");
    EXPECT_EQ(Utf16ToUtf8(table.ExpandText("$8")), "World");
    EXPECT_TRUE(table.ExpandText(nullptr).empty());
}

TEST_F(StringTableExpand, NotFoundTextIsOneBufferThatTheNextMissOverwrites)
{
    // These assertions compare addresses, not only texts. A pointer returned for a missing id
    // shows the new message after the next miss, so a caller that needs the text longer has to
    // copy it.
    const char16_t* first = table.GetString(42);
    EXPECT_EQ(Utf16ToUtf8(first), "! string 42 is not found !");
    const char16_t* second = table.GetString(43);
    EXPECT_EQ(first, second);
    EXPECT_EQ(Utf16ToUtf8(first), "! string 43 is not found !");
    const char16_t* hello = table.GetString(7);
    EXPECT_NE(hello, first);
    EXPECT_EQ(Utf16ToUtf8(table.GetString(44)), "! string 44 is not found !");
    EXPECT_EQ(Utf16ToUtf8(hello), "Hello"); // table texts stay
}

TEST_F(StringTableExpand, LocalizedStringKeepsSourceAndExpandedText)
{
    CLocalizedString empty;
    EXPECT_STREQ(Utf16ToUtf8(empty.CStr()).c_str(), "");
    EXPECT_EQ(empty.GetFlags(), 0);

    CLocalizedString s(u"$7, $8!");
    EXPECT_EQ(Utf16ToUtf8(s.CStr()), "Hello, World!");
    s.SetFlags(5);
    CLocalizedString copy = s;
    EXPECT_EQ(copy.GetFlags(), 5);
    EXPECT_TRUE(copy == s);
    // The right side expands to "Hello, World!", which is the expanded text of s, although the two
    // sources differ. "$7" gives only "Hello" and so is unequal.
    EXPECT_TRUE(s == u"Hello, $8!"); // a plain text is expanded before comparing
    EXPECT_FALSE(s == u"$7");

    s = u"$8";
    EXPECT_EQ(Utf16ToUtf8(s.CStr()), "World");
    EXPECT_EQ(Utf16ToUtf8(s.Source()), "$8");
    EXPECT_FALSE(copy == s);

    // The reload drops id 7 and changes id 8. The string holds its own expanded text, so the new
    // table shows only after Update expands the source "$8" again.
    LoadTexts({{8, u"Welt"}});
    EXPECT_EQ(Utf16ToUtf8(s.CStr()), "World"); // kept until updated
    s.Update();
    EXPECT_EQ(Utf16ToUtf8(s.CStr()), "Welt");
}

TEST_F(StringTableExpand, DumpWritesImagesThatLoadAgain)
{
    // The dump goes to a directory of its own, apart from the folder the table is loaded from, so
    // the test decides which dumped file is loaded next.
    vx::test::TempDir out;
    LoadTexts({{7, u"Hi"}, {3, u"\U0001F600"}});
    ASSERT_TRUE(table.Dump(out.Utf8().c_str()));

    // The UTF-16 file takes its own magic, so it loads as that file.
    const std::string utf16 = vx::test::ReadFileBytes(out.Path() / "strings.xml.bin_utf16le");
    ASSERT_GE(utf16.size(), 4u);
    EXPECT_EQ(utf16.substr(0, 4), "S16L");
    // The bindump wins over the UTF-16 file, so it has to go before the dumped copy can be the one
    // that is loaded.
    std::filesystem::remove(folder.Path() / "properties/strings.bindump");
    folder.WriteFile("properties/strings.xml.bin_utf16le", utf16);
    Open("");
    table.Load();
    EXPECT_EQ(vx::platform::RecordedMessageBoxes().size(), 0u);
    EXPECT_EQ(Utf16ToUtf8(table.GetString(7)), "Hi");
    EXPECT_EQ(Utf16ToUtf8(table.GetString(3)), "\xF0\x9F\x98\x80");

    // UTF-32: magic, count, entries with recomputed offsets, 32-bit units.
    const std::string utf32 = vx::test::ReadFileBytes(out.Path() / "strings.xml.bin_utf32le");
    // Reads a little-endian value, highest byte first. The cast to unsigned char keeps bytes such
    // as 0xD8 from being sign-extended. There is no bounds check, so the size assertion below must
    // come before the first call.
    auto u32 = [&](std::size_t at) {
        std::uint32_t v = 0;
        for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(utf32[at + i]);
        return v;
    };
    // Eight header bytes and two entries of eight put the first text at 24. Id 3 is sorted first:
    // its surrogate pair and terminator take 12 bytes, so "Hi" starts at 36 and ends with its
    // terminator at 48.
    ASSERT_EQ(utf32.size(), 8u + 16u + 3 * 4 + 3 * 4);
    EXPECT_EQ(utf32.substr(0, 4), "S32L");
    EXPECT_EQ(u32(4), 2u);
    EXPECT_EQ(u32(8), 3u);
    EXPECT_EQ(u32(12), 24u);
    EXPECT_EQ(u32(24), 0xD83Du); // units widened one by one
    EXPECT_EQ(u32(28), 0xDE00u);
    EXPECT_EQ(u32(32), 0u);
    EXPECT_EQ(u32(16), 7u);
    EXPECT_EQ(u32(20), 36u);
    EXPECT_EQ(u32(36), static_cast<std::uint32_t>('H'));

    table.Unload();
    EXPECT_FALSE(table.Dump(out.Utf8().c_str()));
}

TEST(TextConversions, RoundTripsAndReplacesMalformedInput)
{
    EXPECT_EQ(vx::core::Utf8ToWide("caf\xC3\xA9 \xF0\x9F\x98\x80"), u"caf\u00e9 \U0001F600");
    EXPECT_EQ(vx::core::WideToUtf8(u"caf\u00e9"), "caf\xC3\xA9");
    // The literal is split because a hex escape takes every hex digit that follows, and "b" would
    // become part of it.
    EXPECT_EQ(vx::core::Utf8ToAnsi("a\xFF"
                                   "b"),
              "a\xEF\xBF\xBD"
              "b");
    // Built from a number because a lone surrogate cannot be written as a universal character name
    // in a literal.
    EXPECT_EQ(vx::core::WideToAnsi(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
    EXPECT_EQ(vx::core::AnsiToWide("\xC3\xA9"), u"\u00e9");
}

} // namespace
