/*
 * Damages a small valid pack in one place at a time and checks that the file system refuses it and
 * serves the loose files of the same folder instead. The damage is done on the raw bytes of the
 * image through little-endian helpers, so a case can set any field it likes. The other tests cover
 * when the message box appears, a pack without entries, and language codes that could lead out of
 * the language folder. A pack has to be in the fixture's folder before Open is called.
 */
#include "pack_fixture.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using vx::core::CPackFileSystem;

using Image = std::vector<unsigned char>;

void Put32(Image& image, std::size_t at, std::uint32_t v)
{
    // Lowest byte first: 0x01020304 is stored as 04 03 02 01. The image must already reach at + 3,
    // since indexing does not grow it.
    for (int i = 0; i < 4; ++i) image[at + i] = static_cast<unsigned char>(v >> (8 * i));
}
std::uint32_t Get32(const Image& image, std::size_t at)
{
    std::uint32_t v = 0;
    // Starts at the highest byte, so each shift makes room for the next lower one and the result
    // undoes Put32.
    for (int i = 3; i >= 0; --i) v = (v << 8) | image[at + i];
    return v;
}
void Put16(Image& image, std::size_t at, std::uint16_t v)
{
    image[at] = static_cast<unsigned char>(v);
    image[at + 1] = static_cast<unsigned char>(v >> 8);
}

// Byte positions of entry i and its fields.
constexpr std::size_t Entry(std::size_t i) { return 12 + 128 * i; }
// The characters of the name fill bytes 8 to 119, 112 in all, so with its closing zero the longest
// name has 111.
constexpr std::size_t kLength = 0, kCapacity = 2, kHash = 4, kChars = 8, kSize = 120, kOffset = 124;

struct Corruption {
    const char* what;
    std::function<void(Image&)> apply;
};

class PackValidation : public vx::test::PackFixture {};

TEST_F(PackValidation, BadImagesAreRefusedAndEveryFileComesFromTheDisk)
{
    // The wrong hash case writes the low byte plus one over 16 bits, so the stored value differs
    // from the true one and is never zero, which is a case of its own.
    const std::vector<Corruption> cases = {
        {"size field one more than the file", [](Image& m) { Put32(m, 8, Get32(m, 8) + 1); }},
        {"size field one less than the file", [](Image& m) { Put32(m, 8, Get32(m, 8) - 1); }},
        {"file cut inside the table",
         [](Image& m) {
             // The size field is corrected after the cut, so a plain size comparison passes and
             // the table check has to catch it.
             m.resize(Entry(1) + 7);
             Put32(m, 8, m.size());
         }},
        {"file of the header only, count 2",
         [](Image& m) {
             m.resize(12);
             Put32(m, 8, 12);
         }},
        {"wrong magic", [](Image& m) { m[3] = 0x02; }},
        {"zero bytes", [](Image& m) { m.clear(); }},
        {"count far too large", [](Image& m) { Put32(m, 4, 0xFFFFFFFFu); }},
        {"count one more than the table", [](Image& m) { Put32(m, 4, 3); }},
        {"data offset past the end", [](Image& m) { Put32(m, Entry(0) + kOffset, Get32(m, 8) + 16); }},
        {"data size past the end", [](Image& m) { Put32(m, Entry(1) + kSize, Get32(m, 8)); }},
        {"offset plus size wraps",
         [](Image& m) {
             // For a file of s bytes the 32-bit sum is (s - 1) + 0xFFFFFFFF = s - 2, which looks
             // in range, so comparing the wrapped sum would miss it.
             Put32(m, Entry(1) + kOffset, Get32(m, 8) - 1);
             Put32(m, Entry(1) + kSize, 0xFFFFFFFFu);
         }},
        {"data inside the entry table", [](Image& m) { Put32(m, Entry(0) + kOffset, 4); }},
        {"name length at capacity", [](Image& m) { Put16(m, Entry(0) + kLength, 112); }},
        {"name without terminator", [](Image& m) { m[Entry(0) + kChars + 5] = 'x'; }},
        {"zero inside the name", [](Image& m) { m[Entry(0) + kChars + 1] = 0; }},
        {"wrong capacity", [](Image& m) { Put16(m, Entry(0) + kCapacity, 120); }},
        {"hash not stored", [](Image& m) { Put16(m, Entry(0) + kHash, 0); }},
        {"wrong hash",
         [](Image& m) { Put16(m, Entry(1) + kHash, static_cast<std::uint16_t>(m[Entry(1) + kHash] + 1)); }},
        {"entries out of order",
         [](Image& m) {
             // Whole entries trade places, so each keeps its own matching name, hash and data
             // range and only the order is wrong.
             for (std::size_t i = 0; i < 128; ++i) std::swap(m[Entry(0) + i], m[Entry(1) + i]);
         }},
        {"duplicate names",
         [](Image& m) {
             // Bytes 0 to 119 are everything but size and offset: entry 1 gets the name and hash
             // of entry 0 and keeps its own data.
             for (std::size_t i = 0; i < 120; ++i) m[Entry(1) + i] = m[Entry(0) + i];
         }},
    };
    const Image valid = PackImage({{"a.txt", "archive-a"}, {"b.txt", "archive-b"}});
    folder.WriteFile("a.txt", "loose-a");
    folder.WriteFile("b.txt", "loose-b");
    {
        // The undamaged image has to open first, or the cases below could fail to open for some
        // other reason. Packed and loose texts differ to tell the sources apart.
        WriteBytes("game.pack", valid);
        CPackFileSystem& pack = Open("");
        ASSERT_TRUE(pack.IsPackOpen());
        ASSERT_EQ(ReadText(pack, "a.txt"), "archive-a");
        ASSERT_FALSE(LogHas("invalid"));
    }
    for (const Corruption& c : cases) {
        SCOPED_TRACE(c.what);
        Image image = valid;
        c.apply(image);
        WriteBytes("game.pack", image);
        // The log grows over the cases, so the search begins at its present end and an older line
        // cannot satisfy this case.
        const std::size_t before = LogText().size();
        CPackFileSystem& pack = Open("");
        EXPECT_FALSE(pack.IsPackOpen());
        EXPECT_TRUE(pack.IsArchiveInvalid());
        EXPECT_NE(LogText().find("[gamepack][3]: game.pack is invalid", before), std::string::npos);
        EXPECT_EQ(ReadText(pack, "a.txt"), "loose-a");
        EXPECT_EQ(ReadText(pack, "b.txt"), "loose-b");
        EXPECT_EQ(pack.Locate("a.txt"), -1);
    }
}

// The box is the application's to ask for, once: a bad archive gets one, a
// missing or valid one none.
TEST_F(PackValidation, OnlyAnArchiveThatIsThereButUnusableIsShownOnce)
{
    CPackFileSystem& missing = Open("");
    EXPECT_FALSE(missing.IsArchiveInvalid());
    missing.ReportInvalidArchive();
    WritePack({{"a.txt", "a"}});
    CPackFileSystem& valid = Open("");
    EXPECT_FALSE(valid.IsArchiveInvalid());
    valid.ReportInvalidArchive();
    EXPECT_TRUE(vx::platform::RecordedMessageBoxes().empty());

    // An empty file exists but has no header, so it is invalid, not missing.
    folder.WriteFile("game.pack", "");
    CPackFileSystem& empty = Open("");
    empty.ReportInvalidArchive();
    empty.ReportInvalidArchive();
    const auto boxes = vx::platform::RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Error");
    EXPECT_EQ(boxes[0].text, "game.pack is invalid");
}

TEST_F(PackValidation, EmptyPackIsValidAndFindsNothing)
{
    WritePack({});
    folder.WriteFile("x", "loose");
    CPackFileSystem& pack = Open("de");
    EXPECT_TRUE(pack.IsPackOpen());
    EXPECT_EQ(pack.EntryCount(), 0u);
    EXPECT_EQ(ReadText(pack, "x"), "loose");
    EXPECT_FALSE(LogHas("invalid"));
}

TEST_F(PackValidation, LanguageCodesThatAreNoPlainNamesAreRefused)
{
    // Taken as part of a path, the code "../secret" could make a.txt resolve to this file.
    folder.WriteFile("secret/a.txt", "outside the language folder");
    for (const char* code : {"../secret", "de/..", "a b", "\xC3\xA9"}) {
        SCOPED_TRACE(code);
        CPackFileSystem& pack = Open(code);
        EXPECT_FALSE(pack.IsLanguageKnown());
        EXPECT_EQ(ReadText(pack, "a.txt"), "<none>");
    }
    // Looked for once after the loop, so it takes only one of the codes to have logged it.
    EXPECT_TRUE(LogHas("GetCurrentUserPreferredLanguage() returned false"));
}

} // namespace
