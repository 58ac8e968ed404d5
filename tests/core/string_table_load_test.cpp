/*
 * Puts string tables on disk as binary images, as XML or inside a pack, loads them and checks
 * which source wins and what each id returns. Each test writes its files first and then calls
 * Load, which reopens the file system before the table reads from it. Images that fail as a whole
 * raise a message box and fall back to the XML, while a single bad entry only makes its own id
 * unfindable. The table is a shared instance, so a test may load several times and each load
 * replaces the texts of the one before.
 */
#include "pack_fixture.h"

#include "core/text/StringTable.h"
#include "core/text/Utf.h"

#include <filesystem>
#include <functional>

namespace {

using vx::core::CStringTable;
using vx::core::kStringsBinaryMagic;
using vx::core::kStringsUtf16Magic;
using Image = std::vector<unsigned char>;

// The same text is expected for a bad UTF-16 image, although it names only the bindump.
constexpr const char* kCorrupted = "strings.bindump is corrupted or contains wrong encoding.";

Image StringImage(std::vector<vx::core::StringTableText> texts, std::uint32_t magic)
{
    return vx::core::BuildStringImage(std::move(texts), magic);
}

// The declaration matters: the last test shows that a source without one yields no texts at all.
std::string Xml(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<strings>" + body + "</strings>\n";
}

// Never fails for a missing id: it returns the not-found message, which the tests compare like an
// ordinary text.
std::string Text(std::int32_t id) { return vx::core::Utf16ToUtf8(CStringTable::Instance().GetString(id)); }

class StringTableLoad : public vx::test::PackFixture {
protected:
    CStringTable& table = CStringTable::Instance();

    // A language selects the override files under its "!langs" folder; the empty default uses the
    // plain ones.
    void Load(const char* language = "")
    {
        Open(language);
        table.Load();
    }
    std::size_t BoxCount() const { return vx::platform::RecordedMessageBoxes().size(); }
};

// All three sources hold id 1 with different texts, so the text tells which one was read. Removing
// the winner before each reload reveals the next in order. The two images are used where they lie,
// while the XML has to be turned into an image that the table owns.
TEST_F(StringTableLoad, BinaryImageThenUtf16ImageThenXml)
{
    WriteBytes("properties/strings.bindump", StringImage({{1, u"binary"}}, kStringsBinaryMagic));
    WriteBytes("properties/strings.xml.bin_utf16le", StringImage({{1, u"utf16"}}, kStringsUtf16Magic));
    folder.WriteFile("properties/strings.xml", Xml("<s id=\"1\">xml</s>"));

    Load();
    EXPECT_EQ(Text(1), "binary");
    EXPECT_FALSE(table.OwnsImage()); // used in place
    std::filesystem::remove(folder.Path() / "properties/strings.bindump");
    Load();
    EXPECT_EQ(Text(1), "utf16");
    EXPECT_FALSE(table.OwnsImage());
    std::filesystem::remove(folder.Path() / "properties/strings.xml.bin_utf16le");
    Load();
    EXPECT_EQ(Text(1), "xml");
    EXPECT_TRUE(table.OwnsImage());
    EXPECT_EQ(BoxCount(), 0u);
}

TEST_F(StringTableLoad, ImageInsideThePackWithItsLanguageOverride)
{
    WritePack({{"properties/strings.bindump", vx::test::Bytes(StringImage({{5, u"five"}}, kStringsBinaryMagic))},
               {"!langs/de/properties/strings.bindump",
                vx::test::Bytes(StringImage({{5, u"f\u00fcnf"}}, kStringsBinaryMagic))}});
    Load("de");
    EXPECT_EQ(Text(5), "f\xC3\xBCnf");
    // File data lie behind the entry array in the archive, so an image used in place has a higher
    // address than the entries.
    const auto* pack = reinterpret_cast<const unsigned char*>(vx::core::CPackFileSystem::Instance().Entries());
    EXPECT_GT(table.Image(), pack); // in place inside the mapped archive
    Load("");
    EXPECT_EQ(Text(5), "five");
}

TEST_F(StringTableLoad, MissingIdsAndAMissingTableGiveTheNotFoundText)
{
    Load();
    EXPECT_TRUE(LogHas("[StringTable][3]: Failed to load StringTable data"));
    EXPECT_TRUE(table.IsEmpty());
    EXPECT_EQ(Text(42), "! string 42 is not found !");
    EXPECT_EQ(Text(-3), "! string -3 is not found !");

    WriteBytes("properties/strings.bindump",
               StringImage({{-5, u"minus"}, {1, u"one"}, {3, u"three"}}, kStringsBinaryMagic));
    Load();
    EXPECT_EQ(Text(-5), "minus");
    EXPECT_EQ(Text(3), "three");
    // The ids probe below the first entry, in the gaps between entries and above the last one.
    for (int id : {-6, 0, 2, 4, 42}) EXPECT_EQ(Text(id), "! string " + std::to_string(id) + " is not found !");
}

TEST_F(StringTableLoad, LookupFindsEveryIdOfTablesOfAnySize)
{
    // Small sizes, even and odd, reach the edge cases of a search. The ids are the odd numbers
    // from 1, so each stored id has a missing neighbour on both sides. With three texts the ids
    // are 1, 3 and 5; id 5 gives "t2", while 0, 2, 4, 6 and 7 are missing.
    for (int count = 0; count <= 33; ++count) {
        std::vector<std::u16string> storage;
        std::vector<vx::core::StringTableText> texts;
        // The strings are complete before texts takes from them, so growth of the vector cannot
        // move a string that an entry refers to.
        for (int i = 0; i < count; ++i) storage.push_back(vx::core::Utf8ToUtf16("t" + std::to_string(i)));
        for (int i = 0; i < count; ++i) texts.push_back({i * 2 + 1, storage[static_cast<std::size_t>(i)]});
        WriteBytes("properties/strings.bindump", StringImage(texts, kStringsBinaryMagic));
        Load();
        for (int id = 0; id <= count * 2 + 1; ++id) {
            SCOPED_TRACE(std::to_string(count) + " " + std::to_string(id));
            if (id % 2 == 1 && id < 2 * count) {
                EXPECT_EQ(Text(id), "t" + std::to_string(id / 2));
            } else {
                EXPECT_EQ(Text(id), "! string " + std::to_string(id) + " is not found !");
            }
        }
    }
}

TEST_F(StringTableLoad, BadImagesGiveTheMessageAndTheXmlIsLoaded)
{
    struct Case {
        const char* what;
        const char* file;
        std::function<void(Image&)> apply;
    };
    // Writes the value in little-endian order. In the header the magic is at byte 0 and the count
    // at byte 4.
    auto put32 = [](Image& m, std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) m[at + i] = static_cast<unsigned char>(v >> (8 * i));
    };
    // The intact image has two entries, so its texts start at 8 + 2 * 8 = 24. A count of 3 would
    // move that start to 32 and a count of 1 to 16, and neither fits the stored offsets. Setting
    // the last byte to 'x' turns the final zero unit into 0x7800, leaving the last text open. The
    // cut to 6 bytes ends inside the count, the one to 12 after the first entry's id.
    const Case cases[] = {
        {"bindump with the S16L magic", "properties/strings.bindump",
         [&](Image& m) { put32(m, 0, kStringsUtf16Magic); }},
        {"bin_utf16le with the S16 1 magic", "properties/strings.xml.bin_utf16le",
         [&](Image& m) { put32(m, 0, kStringsBinaryMagic); }},
        {"count too large", "properties/strings.bindump", [&](Image& m) { put32(m, 4, 0x10000000u); }},
        {"count past the entries", "properties/strings.bindump", [&](Image& m) { put32(m, 4, 3); }},
        {"count short of the entries", "properties/strings.bindump", [&](Image& m) { put32(m, 4, 1); }},
        {"last text without terminator", "properties/strings.bindump", [](Image& m) { m.back() = 'x'; }},
        {"odd size", "properties/strings.bindump", [](Image& m) { m.push_back(0); }},
        {"cut in the header", "properties/strings.bindump", [](Image& m) { m.resize(6); }},
        {"cut in the entries", "properties/strings.bindump", [](Image& m) { m.resize(12); }},
    };
    folder.WriteFile("properties/strings.xml", Xml("<s id=\"1\">from xml</s>"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The case before left its damaged image behind in one of these two places; removing a
        // file that is absent does no harm.
        std::filesystem::remove(folder.Path() / "properties/strings.bindump");
        std::filesystem::remove(folder.Path() / "properties/strings.xml.bin_utf16le");
        const bool binary = std::string(c.file) == "properties/strings.bindump";
        Image image = StringImage({{1, u"from image"}, {2, u"two"}}, binary ? kStringsBinaryMagic : kStringsUtf16Magic);
        c.apply(image);
        WriteBytes(c.file, image);
        // Cleared before each load so that the box counted below belongs to this case alone.
        vx::platform::ClearRecordedMessageBoxes();
        Load();
        const auto boxes = vx::platform::RecordedMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, "Error");
        EXPECT_EQ(boxes[0].text, kCorrupted);
        EXPECT_EQ(Text(1), "from xml");
    }
}

TEST_F(StringTableLoad, EntryOffsetsOutsideTheTextsAreRefusedOneByOne)
{
    Image image =
        StringImage({{0, u"zero"}, {1, u"one"}, {2, u"two"}, {3, u"three"}, {4, u"four"}}, kStringsBinaryMagic);
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) image[at + i] = static_cast<unsigned char>(v >> (8 * i));
    };
    // Five entries of eight bytes follow the eight-byte header, so the texts start at 48. The
    // offset of entry i is the second half of the entry, at 8 + 8 * i + 4.
    const std::uint32_t textStart = 8 + 8 * 5;
    put32(8 + 8 * 1 + 4, 8);                                        // into the entries
    put32(8 + 8 * 2 + 4, static_cast<std::uint32_t>(image.size())); // at the end
    put32(8 + 8 * 3 + 4, textStart + 1);                            // odd
    WriteBytes("properties/strings.bindump", image);
    Load();
    // A bad offset does not condemn the image: no box appears and the untouched entries 0 and 4
    // still give their texts. Each bad offset is refused when its id is looked up.
    EXPECT_EQ(BoxCount(), 0u);
    EXPECT_EQ(Text(0), "zero");
    EXPECT_EQ(Text(1), "! string 1 is not found !");
    EXPECT_EQ(Text(2), "! string 2 is not found !");
    EXPECT_EQ(Text(3), "! string 3 is not found !");
    EXPECT_EQ(Text(4), "four");
    EXPECT_TRUE(LogHas("[StringTable][3]: string 2 lies outside the string table"));
}

// Texts and entries are read as 16-bit and 32-bit units, which need aligned addresses, so the
// table must take a copy that it owns instead of using the mapped bytes.
TEST_F(StringTableLoad, ImageAtAnOddAddressInThePackIsCopied)
{
    const Image strings = StringImage({{9, u"nine"}}, kStringsBinaryMagic);
    // Pack the image one byte long, then move it one byte up: its data starts
    // at an odd offset.
    std::string padded = vx::test::Bytes(strings) + '\0';
    Image pack = PackImage({{"properties/strings.bindump", padded}});
    // The first entry follows a 12-byte pack header; within it the size is at 120 and the data
    // offset at 124.
    const std::size_t entry = 12;
    std::uint32_t offset = 0;
    for (int i = 3; i >= 0; --i) offset = (offset << 8) | pack[entry + 124 + i];
    // Source and destination overlap by all but one byte, hence memmove. The padding byte added
    // above gives the shifted image room.
    std::memmove(&pack[offset + 1], &pack[offset], strings.size());
    for (int i = 0; i < 4; ++i) pack[entry + 124 + i] = static_cast<unsigned char>((offset + 1) >> (8 * i));
    // The size is set back to that of the real image, since the entry still counts the padding
    // byte, and an image of odd size would be refused as corrupted.
    for (int i = 0; i < 4; ++i) pack[entry + 120 + i] = static_cast<unsigned char>(strings.size() >> (8 * i));
    WriteBytes("game.pack", pack);
    Load();
    ASSERT_TRUE(vx::core::CPackFileSystem::Instance().IsPackOpen());
    EXPECT_TRUE(table.OwnsImage());
    EXPECT_EQ(Text(9), "nine");
}

TEST_F(StringTableLoad, XmlTextsGetTheirElementsIds)
{
    // 20000 letters, one accented character and a terminator make 40004 bytes in UTF-16. The
    // accented character at the end shows that the tail survives too.
    std::string longText(20000, 'x'); // larger than one 32 KB block in UTF-16
    longText += "\xC3\xA9";
    // The attribute name matches in either case, and nested elements are found. An id whose
    // element has no text waits for the next text, so 3 goes to the one in <t>. In " +4z" the
    // space, the sign and the trailing letter are tolerated and 4 is read, but a number beyond the
    // range is refused, not clamped. An id is used up by its text, so <plain> gets none.
    folder.WriteFile("properties/strings.xml", Xml("<s ID=\"1\">caf\xC3\xA9 &amp; &#65;</s>"
                                                   "<group><s id=\"2\">first</s><s id=\"2\">second</s></group>"
                                                   "<s id=\"3\"/><t>pending id 3</t>"
                                                   "<s id=\"oops\">skipped</s>"
                                                   "<s id=\" +4z\">four</s>"
                                                   "<s id=\"99999999999\">too large</s>"
                                                   "<s id=\"5\">" +
                                                   longText +
                                                   "</s>"
                                                   "<plain>no id</plain>"));
    Load();
    EXPECT_EQ(Text(1), "caf\xC3\xA9 & A");
    // Both texts of a repeated id are kept, and which one a lookup returns is left open.
    const std::string two = Text(2);
    EXPECT_TRUE(two == "first" || two == "second") << two;
    EXPECT_EQ(Text(3), "pending id 3");
    EXPECT_EQ(Text(4), "four");
    EXPECT_EQ(Text(5), longText);
    EXPECT_EQ(table.Count(), 6u); // both texts of id 2; nothing for the ids that are no numbers
    EXPECT_TRUE(LogHas("id \"oops\" is not a number"));
    EXPECT_TRUE(LogHas("id \"99999999999\" is not a number"));
}

TEST_F(StringTableLoad, MalformedXmlKeepsTheTextsBeforeTheFault)
{
    // The input ends inside the second text. Only an element completed before that point counts,
    // so id 1 stays and the partial "tw" is dropped.
    folder.WriteFile("properties/strings.xml", "<?xml version=\"1.0\"?><strings><s id=\"1\">one</s><s id=\"2\">tw");
    Load();
    EXPECT_EQ(Text(1), "one");
    EXPECT_EQ(Text(2), "! string 2 is not found !");
    EXPECT_TRUE(LogHas("properties/strings.xml is malformed"));

    folder.WriteFile("properties/strings.xml", "<strings><s id=\"1\">no declaration</s></strings>");
    Load();
    EXPECT_EQ(table.Count(), 0u);
    EXPECT_EQ(Text(1), "! string 1 is not found !");
}

} // namespace
