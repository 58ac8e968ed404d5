// Font descriptions: header metrics, glyph records, the implicit space and line
// feed, how names are matched, sharing of blocks and the failures of a load.
#include "tests/graphics/font_fixture.h"

#include <string>

namespace {

using namespace vx::graphics;
using vx::test::FontTest;

TEST_F(FontTest, PaddingPixelHeightAndBaseline)
{
    struct Case {
        const char* attributes;
        int height;
        int baseline;
    };
    // "PixHeight" takes off the padding read so far, "Baseline" counts from
    // the pixel height read so far.
    const Case cases[] = {
        {R"(Padding="1 2 3 4" PixHeight="30" Baseline="20")", 24, 4},
        {R"(PixHeight="30" Padding="1 2 3 4" Baseline="20")", 30, 10},
        {R"(Baseline="20" Padding="1 2 3 4" PixHeight="30")", 24, -20},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string path = "fonts/m" + std::to_string(n++) + ".xml";
        CFont font = LoadText(std::string("<Font ") + c.attributes + R"( Space="7" SymbolGap="1" LineGap="5"/>)", path);
        SCOPED_TRACE(c.attributes);
        EXPECT_EQ(font.GetPadding(), vx::misc::Insets(1, 2, 3, 4)); // left, top, right, bottom
        EXPECT_EQ(font.GetPadding().Right, 3);
        EXPECT_EQ(font.GetPadding().Bottom, 4);
        EXPECT_EQ(font.GetPixelHeight(), c.height);
        EXPECT_EQ(font.GetBaseline(), c.baseline);
        EXPECT_EQ(font.GetSpace(), 7);
        EXPECT_EQ(font.GetSymbolGap(), 1);
        EXPECT_EQ(font.GetLineGap(), 5);
        // The same values stand in the block, so every font sharing it agrees.
        ASSERT_NE(font.GetData(), nullptr);
        EXPECT_EQ(font.GetData()->PaddingTop(), 2);
        EXPECT_EQ(font.GetData()->PixelHeight(), c.height);
    }
}

TEST_F(FontTest, RectHeightDependsOnTheVersion)
{
    struct Case {
        const char* version;
        int height;
    };
    const Case cases[] = {{"", 11}, {R"( Version="1")", 11}, {R"( Version="2")", 10}, {R"( Version="3")", 10}};
    int n = 0;
    for (const Case& c : cases) {
        const std::string path = "fonts/v" + std::to_string(n++) + ".xml";
        CFont font = LoadText(std::string("<Font") + c.version + R"(><Char Code="A" Rect="0 0 10 10"/></Font>)", path);
        const FontGlyph* a = font.FindGlyph(u'A');
        ASSERT_NE(a, nullptr) << c.version;
        EXPECT_EQ(a->Width(), 10) << c.version;
        EXPECT_EQ(a->Height(), c.height) << c.version;
    }

    // Texture rectangles are fractions of the surface (256 by 128 here).
    CFont font = LoadText(R"(<Font Version="2"><Char Code="B" Rect="64 32 96 96"/></Font>)");
    const FontGlyph* b = font.FindGlyph(u'B');
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->X(), 64);
    EXPECT_EQ(b->Y(), 32);
    EXPECT_EQ(b->Width(), 32);
    EXPECT_EQ(b->Height(), 64);
    EXPECT_FLOAT_EQ(b->Left(), 0.25f);
    EXPECT_FLOAT_EQ(b->Top(), 0.25f);
    EXPECT_FLOAT_EQ(b->Right(), 0.375f);
    EXPECT_FLOAT_EQ(b->Bottom(), 0.75f);
}

TEST_F(FontTest, SpaceAndLineFeedAreSetWhateverTheFileSays)
{
    CFont font = LoadText(R"(<Font Space="6" Version="2">
        <Char Code=" " Rect="1 2 3 4" Width="99" TopOffset="5"/>
        <Char Code="&#10;" Rect="1 2 3 4" Width="42" TopOffset="5"/>
        <Pair Chars="A " Value="-3"/>
        <Char Code="A" Rect="0 0 4 4" Width="9"/>
      </Font>)");
    const FontGlyph* space = font.FindGlyph(u' ');
    const FontGlyph* lineFeed = font.FindGlyph(u'\n');
    ASSERT_NE(space, nullptr);
    ASSERT_NE(lineFeed, nullptr);
    EXPECT_EQ(space->Advance(), 6);
    // Past the code and the advance every byte is 0, the pair offset too, so
    // the cache is byte for byte the format.
    for (const FontGlyph* g : {space, lineFeed}) {
        SCOPED_TRACE(static_cast<int>(g->Code()));
        for (std::size_t i = 3; i < kFontGlyphSize; ++i) EXPECT_EQ(g->bytes[i], 0) << "byte " << i;
    }
    EXPECT_EQ(lineFeed->Advance(), 0);
    EXPECT_EQ(font.GetKerning(space, u'A'), 0);

    // A font with no glyphs at all still has the two.
    CFont empty = LoadText(R"(<Font Space="4"/>)", "fonts/empty.xml");
    ASSERT_NE(empty.GetData(), nullptr);
    EXPECT_EQ(empty.GetData()->GlyphCount(), 2u);
    ASSERT_NE(empty.FindGlyph(u' '), nullptr);
    EXPECT_EQ(empty.FindGlyph(u' ')->Advance(), 4);
    EXPECT_NE(empty.FindGlyph(u'\n'), nullptr);
    EXPECT_EQ(empty.GetData()->TotalSize(), kFontHeaderSize + 2 * kFontGlyphSize);
}

TEST_F(FontTest, CharsKeepOmittedValuesAndLaterCodesReplace)
{
    CFont font = LoadText(R"(<Font Version="2">
        <Char Code="A" Rect="1 2 11 22" Width="10.9" TopOffset="3"/>
        <Char Code="B" Width="12"/>
        <Char Code="C" Width="300" TopOffset="-1"/>
        <Char Code="A" Width="5"/>
        <Char Code="é" Width="-1.5"/>
        <Char Code="€x" Width="8"/>
      </Font>)");
    const FontGlyph* a = font.FindGlyph(u'A');
    const FontGlyph* b = font.FindGlyph(u'B');
    const FontGlyph* c = font.FindGlyph(u'C');
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a->Advance(), 5);
    EXPECT_EQ(b->Advance(), 12);
    // The rectangle and top offset of the first "Char" carry over.
    EXPECT_EQ(b->X(), 1);
    EXPECT_EQ(b->Y(), 2);
    EXPECT_EQ(b->Width(), 10);
    EXPECT_EQ(b->Height(), 20);
    EXPECT_EQ(b->TopOffset(), 3);
    // Advances and top offsets are kept in one byte.
    EXPECT_EQ(c->Advance(), 300 - 256);
    EXPECT_EQ(c->TopOffset(), 255);
    // Codes are the first UTF-16 unit of the UTF-8 value.
    ASSERT_NE(font.FindGlyph(u'\u00E9'), nullptr);
    EXPECT_EQ(font.FindGlyph(u'\u00E9')->Advance(), 255); // -1.5 truncates to -1
    ASSERT_NE(font.FindGlyph(u'\u20AC'), nullptr);
    EXPECT_EQ(font.FindGlyph(u'x'), nullptr);
    // A, B, C, é, €, space, line feed.
    EXPECT_EQ(font.GetData()->GlyphCount(), 7u);
    // Sorted by code.
    const FontGlyph* glyphs = font.GetData()->GetGlyphs();
    for (std::uint32_t i = 1; i < font.GetData()->GlyphCount(); ++i) EXPECT_LT(glyphs[i - 1].Code(), glyphs[i].Code());
}

TEST_F(FontTest, NamesMatchWithoutCaseAndAsAbbreviations)
{
    // "S" is the first font keyword it begins ("Space", not "SymbolGap"); "W"
    // is "Width"; a name longer than its keyword is another name.
    CFont font = LoadText(R"(<document>
        <FONT s="9" PIXHEIGHT="20" lineg="3" Spaces="77" version="2"/>
        <glyphs>
          <ch cODE="a" W="6" r="0 0 5 7" t="2"/>
          <Chars Code="b" Width="5"/>
          <CHAR Code="c" Widths="4" Width="3"/>
        </glyphs>
        <p c="ac" v="-1"/>
      </document>)");
    EXPECT_EQ(font.GetSpace(), 9);
    EXPECT_EQ(font.GetPixelHeight(), 20);
    EXPECT_EQ(font.GetLineGap(), 3);
    const FontGlyph* a = font.FindGlyph(u'a');
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Advance(), 6);
    EXPECT_EQ(a->Height(), 7); // version 2
    EXPECT_EQ(a->TopOffset(), 2);
    EXPECT_EQ(font.FindGlyph(u'b'), nullptr);
    ASSERT_NE(font.FindGlyph(u'c'), nullptr);
    EXPECT_EQ(font.FindGlyph(u'c')->Advance(), 3);
    EXPECT_EQ(font.GetKerning(font.FindGlyph(u'c'), u'a'), -1);
}

TEST_F(FontTest, FontsNamingOneDescriptionShareItsBlock)
{
    textures.Add("other_tex", 64, 64);
    WriteDescription("fonts/shared.xml", R"(<Font Space="5"><Char Code="A" Width="7"/></Font>)");
    const std::string fontsXml = R"(<?xml version="1.0"?><fonts>
        <group id="ui">
          <font id="small" image="font_tex" file="fonts\shared.xml" color="-65536"/>
          <font id="tinted" image="other_tex" file="fonts/shared.xml"/>
          <font id="lost" image="no_such_tex" file="fonts/shared.xml"/>
        </group>
        <font id="top" image="font_tex" file="fonts/missing.xml"/>
      </fonts>)";
    ASSERT_TRUE(root.ParseXmlText(fontsXml.data(), fontsXml.size()));
    int counter = 0;
    fonts.LoadDeclarations(root.GetRoot(), &counter);
    EXPECT_EQ(counter, 4);

    CFont* small = fonts.FindFont("small");
    CFont* tinted = fonts.FindFont("tinted");
    ASSERT_NE(small, nullptr);
    ASSERT_NE(tinted, nullptr);
    EXPECT_EQ(small->GetData(), tinted->GetData());
    const auto* cached = fonts.FindCachedData("fonts/shared.xml");
    ASSERT_NE(cached, nullptr);
    EXPECT_EQ(cached->data, small->GetData());
    EXPECT_EQ(cached->owned, 1);
    EXPECT_EQ(fonts.GetResources().size(), 2u);
    // Name, colour and texture are the font's own.
    EXPECT_EQ(small->GetName(), "small");
    EXPECT_EQ(small->GetColor(), vx::misc::Color(0xFFFF0000u));
    EXPECT_EQ(tinted->GetColor(), vx::misc::Color());
    EXPECT_EQ(small->GetTexture(), textures.GetTexture("font_tex"));
    EXPECT_EQ(tinted->GetTexture(), textures.GetTexture("other_tex"));
    EXPECT_EQ(small->GetSpace(), 5);

    EXPECT_EQ(fonts.FindFont("lost"), nullptr);
    EXPECT_EQ(fonts.FindFont("top"), nullptr);
    EXPECT_EQ(fonts.FindFont("nothing"), nullptr);
    EXPECT_TRUE(LogHas("[font][3]: Cannot find 'lost' font's texture 'no_such_tex'")) << LogText();
    EXPECT_TRUE(LogHas("[font][3]: Cannot find 'top' font's properties file 'fonts/missing.xml'")) << LogText();

    // A reload loads the stored fonts again in place and keeps the sharing.
    CFont* before = fonts.FindFont("small");
    fonts.ReloadDeclarations(root.GetRoot(), false, &counter);
    EXPECT_EQ(counter, 8);
    EXPECT_EQ(fonts.FindFont("small"), before);
    EXPECT_EQ(before->GetData(), cached->data);
    EXPECT_TRUE(fonts.ReloadFont(Declare("x", "fonts/none.xml", "none"), *before, true));
}

TEST_F(FontTest, FailedLoadsAreLoggedAndLeaveNoFont)
{
    textures.Add("bare_tex", 0, 0, false);
    WriteDescription("fonts/ok.xml", R"(<Font/>)");
    folder.WriteFile("fonts/text.xml", "not a description at all");
    struct Case {
        const char* file;
        const char* image;
        const char* line;
    };
    const Case cases[] = {
        {"fonts/ok.xml", "absent", "[font][3]: Cannot find 'f' font's texture 'absent'"},
        {"fonts/ok.xml", "", "[font][3]: Cannot find 'f' font's texture ''"},
        {"fonts/none.xml", "font_tex", "[font][3]: Cannot find 'f' font's properties file 'fonts/none.xml'"},
        {"", "font_tex", "[font][3]: Cannot find 'f' font's properties file ''"},
        {"fonts/ok.xml", "bare_tex", "[font][3]: Font 'f' has no texture"},
        {"fonts/text.xml", "font_tex", "Font description 'fonts/text.xml' is not an XML document"},
    };
    for (const Case& c : cases) {
        CFont font;
        EXPECT_FALSE(Load(font, c.file, "f", c.image)) << c.file << " " << c.image;
        EXPECT_EQ(font.GetData(), nullptr);
        EXPECT_EQ(fonts.FindCachedData(c.file), nullptr);
        EXPECT_TRUE(LogHas(c.line)) << c.line << "\n" << LogText();
    }
    // Without a texture source nothing has a texture.
    fonts.SetTextureSource(nullptr);
    CFont font;
    EXPECT_FALSE(Load(font, "fonts/ok.xml", "g"));
    EXPECT_TRUE(LogHas("Cannot find 'g' font's texture 'font_tex'"));
    EXPECT_EQ(BoxCount(), 0u);
}

TEST_F(FontTest, MalformedOrOversizedInputKeepsWhatCameBefore)
{
    // Cut off inside a "Char": the glyphs read until then stay.
    WriteDescription("fonts/cut.xml", R"(<Font Space="3"><Char Code="A" Width="4"/><Char Code="B" Wid)");
    CFont cut;
    ASSERT_TRUE(Load(cut, "fonts/cut.xml"));
    ASSERT_NE(cut.FindGlyph(u'A'), nullptr);
    EXPECT_EQ(cut.FindGlyph(u'A')->Advance(), 4);
    EXPECT_EQ(cut.FindGlyph(u'B'), nullptr);
    EXPECT_TRUE(LogHas("Font description 'fonts/cut.xml' is malformed")) << LogText();

    // A value beyond the attribute buffer is refused; the others count.
    const std::string longCode(40000, 'Z');
    CFont big = LoadText(R"(<Font><Char Code="A" Width="2"/><Char Code=")" + longCode + R"(" Width="9"/></Font>)",
                         "fonts/big.xml");
    ASSERT_NE(big.FindGlyph(u'A'), nullptr);
    EXPECT_EQ(big.FindGlyph(u'A')->Advance(), 9); // the second "Char" kept the code A
    EXPECT_EQ(big.FindGlyph(u'Z'), nullptr);
    EXPECT_TRUE(LogHas("a value of 40000 bytes is too long")) << LogText();
}

} // namespace
