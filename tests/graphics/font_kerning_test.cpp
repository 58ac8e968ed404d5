// Kerning pairs and text widths, and the glyph and pair searches, which must
// answer only from inside their own table.
#include "tests/graphics/font_fixture.h"

#include <string>

namespace {

using namespace vx::graphics;
using vx::test::FontTest;

const char* const kAV = R"(<Font SymbolGap="1" Version="2">
    <Char Code="A" Width="10"/><Char Code="V" Width="12"/>
    <Pair Chars="AV" Value="-2"/>
  </Font>)";

TEST_F(FontTest, TextWidthAddsAdvancesGapsAndKerning)
{
    CFont font = LoadText(kAV);
    const FontGlyph* v = font.FindGlyph(u'V');
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(font.GetKerning(v, u'A'), -2);
    EXPECT_EQ(font.GetKerning(font.FindGlyph(u'A'), u'V'), 0); // V after A only

    struct Case {
        const char16_t* text;
        int width;
    };
    const Case cases[] = {
        {u"AV", 22}, // 10 + 1, then 12 + 1 - 2
        {u"VA", 24},          {u"", 0},
        {u"A\u4E00V", 24},                           // no glyph: adds nothing, yet breaks the pair
        {u"\u4E00\u4E01", 0}, {u"A V", 11 + 1 + 13}, // the space has advance 0 ("Space" not given) plus the gap
    };
    for (const Case& c : cases) EXPECT_EQ(font.GetTextWidth(c.text), c.width) << vx::core::Utf16ToUtf8(c.text);
    EXPECT_EQ(font.GetTextWidth(static_cast<const char16_t*>(nullptr)), 0);
    EXPECT_EQ(font.GetTextWidth(std::u16string_view(u"AVA", 2)), 22);

    // A font without a block measures nothing and finds nothing.
    const CFont none;
    EXPECT_EQ(none.GetTextWidth(u"AV"), 0);
    EXPECT_EQ(none.FindGlyph(u'A'), nullptr);
    EXPECT_EQ(none.GetKerning(v, u'A'), 0);
    EXPECT_EQ(font.GetKerning(nullptr, u'A'), 0);
}

TEST_F(FontTest, PairRules)
{
    CFont font = LoadText(R"(<Font Version="2">
        <Char Code="A" Width="10"/><Char Code="V" Width="12"/><Char Code="W" Width="14"/>
        <Pair Chars="AV" Value="-2"/>
        <Pair Chars="AV" Value="-5"/>
        <Pair Chars="AVX" Value="-7"/>
        <Pair Chars="W" Value="-4"/>
        <Pair Chars="AQ" Value="-4"/>
        <Pair Chars="VW"/><Pair Value="3"/><Pair Value="9"/>
        <Pair Chars="" Value="8"/>
        <Pair Chars="A" Value="-6"/>
        <Pair Chars="W " Value="-6"/>
        <Pair Chars="ÉW" Value="-1"/>
      </Font>)");
    const FontGlyph* v = font.FindGlyph(u'V');
    const FontGlyph* w = font.FindGlyph(u'W');
    ASSERT_TRUE(v && w);
    // The first amount of a text wins, and of two texts on the same two
    // characters the earlier one.
    EXPECT_EQ(font.GetKerning(v, u'A'), -2);
    EXPECT_EQ(v->PairCount(), 1u);
    // "Value" goes with the latest "Chars", even in a later element.
    EXPECT_EQ(font.GetKerning(w, u'V'), 3);
    EXPECT_EQ(font.GetKerning(w, u'\u00C9'), -1);
    EXPECT_EQ(w->PairCount(), 2u);
    // Pairs kept in order of the previous character.
    const FontKerningPair* pairs = font.GetData()->GetPairs(*w);
    EXPECT_EQ(pairs[0].Previous(), u'V');
    EXPECT_EQ(pairs[1].Previous(), u'\u00C9');
    // Shorter texts, pairs onto a missing glyph or onto the space are dropped.
    EXPECT_EQ(font.FindGlyph(u'A')->PairCount(), 0u);
    EXPECT_EQ(font.FindGlyph(u' ')->PairCount(), 0u);
    // The block keeps room for every stored text of two or more characters:
    // AV, AVX, AQ, VW, "W ", ÉW.
    EXPECT_EQ(font.GetData()->GlyphCount(), 5u);
    EXPECT_EQ(font.GetData()->TotalSize(), kFontHeaderSize + 5 * kFontGlyphSize + 6 * kFontPairSize);
    EXPECT_NE(CheckFontData(font.GetData(), font.GetData()->TotalSize()), nullptr);
}

// The searches once went one entry past their table: a code above every glyph
// read the first kerning pair as a glyph record, and a previous character above
// every pair of a glyph read the next glyph's first pair.
TEST_F(FontTest, SearchesStayInsideTheirTables)
{
    // Glyphs: line feed, space, V, W; then V's pairs [z], then W's pairs [~].
    CFont font = LoadText(R"(<Font Version="2">
        <Char Code="V" Width="12"/><Char Code="W" Width="14"/>
        <Pair Chars="zV" Value="-2"/><Pair Chars="~W" Value="-5"/>
      </Font>)");
    ASSERT_EQ(font.GetData()->GlyphCount(), 4u);
    const FontGlyph* v = font.FindGlyph(u'V');
    const FontGlyph* w = font.FindGlyph(u'W');
    ASSERT_TRUE(v && w);
    EXPECT_EQ(font.GetKerning(v, u'z'), -2);
    EXPECT_EQ(font.GetKerning(w, u'~'), -5);
    // The entry after V's only pair is W's pair for "~".
    EXPECT_EQ(font.GetKerning(v, u'~'), 0);
    EXPECT_EQ(font.GetKerning(v, u'\uFFFF'), 0);
    EXPECT_EQ(font.GetKerning(w, u'\uFFFF'), 0);
    // The bytes after the last glyph begin with the code "z".
    EXPECT_EQ(font.FindGlyph(u'z'), nullptr);
    EXPECT_EQ(font.FindGlyph(u'\uFFFF'), nullptr);
    EXPECT_EQ(font.FindGlyph(0), nullptr);
    EXPECT_EQ(font.GetTextWidth(u"Vz"), 12);

    // A glyph of another font is not looked up in this one.
    CFont other = LoadText(kAV, "fonts/other.xml");
    EXPECT_EQ(font.GetKerning(other.FindGlyph(u'V'), u'A'), 0);
    EXPECT_EQ(other.GetKerning(other.FindGlyph(u'V'), u'A'), -2);

    // Every code of a font with many glyphs is found, and no other.
    std::string body = "<Font Version=\"2\">";
    for (char c = '!'; c <= '~'; c += 2) {
        const char code[2] = {c, 0};
        body += std::string("<Char Code=\"") +
                (c == '"'   ? "&quot;"
                 : c == '&' ? "&amp;"
                 : c == '<' ? "&lt;"
                            : code) +
                "\" Width=\"" + std::to_string(c) + "\"/>";
    }
    CFont many = LoadText(body + "</Font>", "fonts/many.xml");
    for (char16_t c = 0; c < 0x100; ++c) {
        const FontGlyph* g = many.FindGlyph(c);
        const bool declared = c >= u'!' && c <= u'~' && (c - u'!') % 2 == 0;
        if (declared || c == u' ' || c == u'\n') {
            ASSERT_NE(g, nullptr) << int(c);
            EXPECT_EQ(g->Code(), c);
            if (declared) {
                EXPECT_EQ(g->Advance(), c);
            }
        } else {
            EXPECT_EQ(g, nullptr) << int(c);
        }
    }
}

} // namespace
