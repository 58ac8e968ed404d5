// Binary font caches: written from the blocks built from XML, read back in
// place, and refused with the "Error" box (the XML then serves) when anything
// in them does not fit: a stored size one byte off, and every count and offset
// that once went unchecked.
#include "tests/graphics/font_fixture.h"

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace vx::graphics;
using vx::test::FontTest;

// Three glyphs and three kerning pairs. A pair is stored with its second character, so V carries
// one pair and W carries two; the damage cases below rely on that.
const char* const kDescription = R"(<Font Padding="1 2 3 4" PixHeight="30" Baseline="20" Space="6" Version="2">
    <Char Code="A" Rect="0 0 10 12" Width="10" TopOffset="1"/>
    <Char Code="V" Rect="10 0 22 12" Width="12"/>
    <Char Code="W" Rect="22 0 36 12" Width="14"/>
    <Pair Chars="AV" Value="-2"/><Pair Chars="VW" Value="-1"/><Pair Chars="AW" Value="-3"/>
  </Font>)";

class FontCacheTest : public FontTest {
protected:
    const std::string path = "fonts/a.xml";
    const std::string cachePath = "fonts/a.xml.bindump";

    void SetUp() override
    {
        FontTest::SetUp();
        WriteDescription(path, kDescription);
    }

    // The block the XML builds.
    std::vector<unsigned char> Built()
    {
        // Reads the XML from disk on each call, so the file must still exist when a test asks for
        // the expected block.
        const std::string text = vx::test::ReadFileBytes(folder.Path() / path);
        std::vector<unsigned char> block;
        EXPECT_TRUE(BuildFontData(text.data(), text.size(), 256, 128, block, "test"));
        return block;
    }
    void WriteCache(const std::vector<unsigned char>& block)
    {
        folder.WriteFile(cachePath, std::string(block.begin(), block.end()));
    }
    // Overwrites four bytes in the machine's byte order, at any alignment. The block must already
    // reach past at + 4.
    static void Put32(std::vector<unsigned char>& b, std::size_t at, std::uint32_t v) { std::memcpy(&b[at], &v, 4); }

    void ExpectFromXml(const CFont& font)
    {
        const auto* cached = fonts.FindCachedData(path);
        ASSERT_NE(cached, nullptr);
        // 1 marks a block built from XML, 0 one that lies in the pack.
        EXPECT_EQ(cached->owned, 1);
        EXPECT_EQ(cached->data, font.GetData());
        EXPECT_EQ(Bytes(font.GetData()), Built());
        ASSERT_NE(font.FindGlyph(u'W'), nullptr);
        // Asks the second glyph for its kerning after a first character: the pair AW gives -3.
        EXPECT_EQ(font.GetKerning(font.FindGlyph(u'W'), u'A'), -3);
    }
    void ExpectRefusedBox()
    {
        const auto boxes = vx::platform::RecordedMessageBoxes();
        // Callers clear the recorded boxes before loading, so exactly one box means this load was
        // refused once.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, "Error");
        EXPECT_EQ(boxes[0].text, "'fonts/a.xml.bindump' has wrong format version or is corrupted.");
    }
};

TEST_F(FontCacheTest, SavedCacheIsReadBackInPlace)
{
    CFont first;
    ASSERT_TRUE(Load(first, path));
    ExpectFromXml(first);

    // Written relative to the current folder, the whole block unchanged.
    std::filesystem::current_path(folder.Path());
    // Taken while the XML is still there; it is removed further down and the block is compared
    // again after that.
    const std::vector<unsigned char> built = Built();
    ASSERT_TRUE(fonts.SaveFontCaches());
    EXPECT_EQ(vx::test::ReadFileBytes(folder.Path() / cachePath), std::string(built.begin(), built.end()));

    // Without the XML, the cache alone makes the same font, as a block of the pack.
    std::filesystem::remove(folder.Path() / path);
    OpenPack("");
    CFont second;
    ASSERT_TRUE(Load(second, path, "g"));
    const auto* cached = fonts.FindCachedData(path);
    ASSERT_NE(cached, nullptr);
    EXPECT_EQ(cached->owned, 0);
    EXPECT_EQ(Bytes(second.GetData()), built);
    // The font returns derived metrics, not the raw attributes: 24 for a PixHeight of 30 and 4 for
    // a Baseline of 20.
    EXPECT_EQ(second.GetPixelHeight(), 24);
    EXPECT_EQ(second.GetBaseline(), 4);
    EXPECT_EQ(second.GetPadding(), vx::misc::Insets(1, 2, 3, 4));
    // The widths 10, 12 and 14 with -2 for AV and -1 for VW make 33. The pair AW does not count,
    // as A and W are not neighbours here.
    EXPECT_EQ(second.GetTextWidth(u"AVW"), 10 + 12 - 2 + 14 - 1);
    EXPECT_EQ(BoxCount(), 0u);

    // Blocks of the pack are not written again.
    std::filesystem::remove(folder.Path() / cachePath);
    // Saving reports success with nothing to write. The cache file was deleted first, so a rewrite
    // would show.
    EXPECT_TRUE(fonts.SaveFontCaches());
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / cachePath));
}

TEST_F(FontCacheTest, SizeOneByteOffShowsTheBoxAndUsesTheXml)
{
    struct Case {
        const char* what;
        std::function<void(std::vector<unsigned char>&)> damage;
    };
    // The stored size lies at offset 4 and the version in byte 3. Appending or cutting a byte
    // leaves the stored size alone and changes the real length instead, so the mismatch is tested
    // from both sides.
    const Case cases[] = {
        {"stored size one more", [](auto& b) { Put32(b, 4, static_cast<std::uint32_t>(b.size() + 1)); }},
        {"stored size one less", [](auto& b) { Put32(b, 4, static_cast<std::uint32_t>(b.size() - 1)); }},
        {"one byte appended", [](auto& b) { b.push_back(0); }},
        {"one byte cut", [](auto& b) { b.pop_back(); }},
        {"older version", [](auto& b) { b[3] = 1; }},
        {"header cut",
         [](auto& b) {
             // The stored size is set to 20 as well, so the sizes agree and the refusal has to
             // come from the header being too short.
             b.resize(20);
             Put32(b, 4, 20);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh block, so damage does not add up.
        std::vector<unsigned char> block = Built();
        c.damage(block);
        WriteCache(block);
        OpenPack("");
        vx::platform::ClearRecordedMessageBoxes();
        CFont font;
        ASSERT_TRUE(Load(font, path));
        ExpectRefusedBox();
        ExpectFromXml(font);
    }
}

// Magic and size alone once let a block through whose glyph count or pair
// offsets pointed outside it.
TEST_F(FontCacheTest, CountsAndOffsetsOutsideTheBlockAreRefused)
{
    // Glyphs: line feed, space, A, V, W (V and W carry pairs).
    const std::size_t v = kFontHeaderSize + 3 * kFontGlyphSize;
    // Glyph records follow the header in order of character code, so V is at index 3 and W at
    // index 4. Within a record the pair count is at offset 28 and the pair offset at 32.
    const std::size_t w = kFontHeaderSize + 4 * kFontGlyphSize;
    struct Case {
        const char* what;
        std::function<void(std::vector<unsigned char>&)> damage;
    };
    // The wrapping counts would pass a check done in 32-bit arithmetic. Pairs are 4 bytes apart,
    // so 0x40000001 of them come to 0x100000004 bytes, which wraps to 4 and looks like a single
    // pair.
    const Case cases[] = {
        {"glyph count past the end", [](auto& b) { Put32(b, 44, 1000); }},
        {"glyph count wraps", [](auto& b) { Put32(b, 44, 0xFFFFFFFFu); }},
        {"glyph count a multiple that wraps 32 bits", [](auto& b) { Put32(b, 44, 0x71C71C72u); }},
        {"pair offset past the end", [v](auto& b) { Put32(b, v + 32, static_cast<std::uint32_t>(b.size())); }},
        {"pair offset far away", [v](auto& b) { Put32(b, v + 32, 0xFFFFFFF0u); }},
        {"pair offset in the header", [v](auto& b) { Put32(b, v + 32, 8); }},
        {"pair offset among the glyphs", [v](auto& b) { Put32(b, v + 32, static_cast<std::uint32_t>(v)); }},
        {"pair count past the end", [w](auto& b) { Put32(b, w + 28, 3); }},
        {"pair count wraps", [w](auto& b) { Put32(b, w + 28, 0x40000001u); }},
        {"glyphs out of order",
         [v, w](auto& b) {
             // Swaps the whole records of V and W. Their pair offsets move with them and stay
             // valid, so only the order of the codes is wrong.
             std::vector<unsigned char> t(b.begin() + v, b.begin() + v + kFontGlyphSize);
             std::copy(b.begin() + w, b.begin() + w + kFontGlyphSize, b.begin() + v);
             std::copy(t.begin(), t.end(), b.begin() + w);
         }},
        {"pairs out of order",
         [w](auto& b) {
             // Exchanges the first bytes of W's two pairs, which puts them out of order while
             // count and offset stay correct.
             const std::uint32_t at = vx::graphics::fontdata::U32(&b[w + 32]);
             std::swap(b[at], b[at + 4]);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<unsigned char> block = Built();
        // Shows that the block is accepted before the damage, so the refusal below can only come
        // from the damage.
        ASSERT_NE(CheckFontData(block.data(), block.size()), nullptr);
        c.damage(block);
        std::string reason;
        EXPECT_EQ(CheckFontData(block.data(), block.size(), &reason), nullptr);
        EXPECT_FALSE(reason.empty());
        WriteCache(block);
        OpenPack("");
        vx::platform::ClearRecordedMessageBoxes();
        CFont font;
        ASSERT_TRUE(Load(font, path));
        ExpectRefusedBox();
        ExpectFromXml(font);
        // Loading must log the same reason that the direct check returned.
        EXPECT_TRUE(LogHas("'fonts/a.xml.bindump' is refused: " + reason)) << LogText();
    }
}

// With a language folder in use the localized XML is loaded and the cache beside the default XML
// is left unread, so even a broken one causes no box.
TEST_F(FontCacheTest, LocalizedDescriptionIgnoresTheCache)
{
    std::vector<unsigned char> block = Built();
    block[0] ^= 0xFF; // would be refused with a box if it were read
    WriteCache(block);
    folder.WriteFile("!langs/de/fonts/a.xml",
                     R"(<?xml version="1.0"?><Font Space="3"><Char Code="Ä" Width="11"/></Font>)");
    OpenPack("de");
    CFont font;
    ASSERT_TRUE(Load(font, path));
    EXPECT_EQ(BoxCount(), 0u);
    EXPECT_EQ(fonts.FindCachedData(path)->owned, 1);
    ASSERT_NE(font.FindGlyph(u'\u00C4'), nullptr);
    // The localized description replaces the default one instead of adding to it: A exists only in
    // the default.
    EXPECT_EQ(font.FindGlyph(u'A'), nullptr);
}

} // namespace
