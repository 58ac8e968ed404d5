// vx-fontgen end to end: a TrueType font rendered into a texture and a
// description that the font manager loads with the glyphs and kerning pairs
// that were rendered, and a binary cache equal to the block the XML builds.
#include "graphics/imagelib/ImageLib.h"
#include "tests/graphics/font_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using namespace vx::graphics;
using vx::test::FontTest;

const std::string kTool = std::string(VX_BINARY_DIR) + "/tools/fontgen/vx-fontgen";
const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class FontGeneratorTest : public FontTest {
protected:
    std::string errors;

    int RunTool(const std::string& arguments)
    {
        const std::string err = logDir.Utf8("tool.err");
        const int status = std::system((kTool + " " + arguments + " >/dev/null 2>" + err).c_str());
        errors = vx::test::ReadFileBytes(err);
        return status == -1 ? -1 : (status >> 8) & 0xFF;
    }
    void SetUp() override
    {
        FontTest::SetUp();
        if (!std::filesystem::exists(kTool)) GTEST_FAIL() << "build the vx-fontgen target";
        if (!std::filesystem::exists(kDejaVu)) GTEST_SKIP() << "the DejaVu fonts are not installed";
    }
};

TEST_F(FontGeneratorTest, DescriptionLoadsWithTheRenderedGlyphs)
{
    ASSERT_EQ(RunTool(kDejaVu + " 24 " + folder.Utf8("fonts/dejavu") + " 32-126,0xC4 0x4E00 --cache"), 0) << errors;
    EXPECT_NE(errors.find("U+4E00 is not in the font"), std::string::npos) << errors;

    vx::misc::imagelib::CImageBuffer texture;
    ASSERT_TRUE(vx::misc::imagelib::DecodeImageFile(folder.Utf8("fonts/dejavu.png").c_str(), texture));
    const int width = static_cast<int>(texture.GetWidth());
    const int height = static_cast<int>(texture.GetHeight());
    textures.Add("dejavu", width, height);

    // Through the XML (the cache is moved away for this).
    std::filesystem::rename(folder.Path() / "fonts/dejavu.xml.bindump", folder.Path() / "cache.bin");
    CFont font;
    ASSERT_TRUE(Load(font, "fonts/dejavu.xml", "dejavu", "dejavu")) << LogText();
    ASSERT_EQ(fonts.FindCachedData("fonts/dejavu.xml")->owned, 1);
    EXPECT_GE(font.GetPixelHeight(), 24);
    EXPECT_GT(font.GetSpace(), 0);
    EXPECT_EQ(font.GetSpace(), font.FindGlyph(u' ')->Advance());
    EXPECT_GT(font.GetBaseline(), 0);
    EXPECT_LT(font.GetBaseline(), font.GetPixelHeight());
    // 33..126 and Ä rendered, plus space and line feed; the CJK one left out.
    EXPECT_EQ(font.GetData()->GlyphCount(), 94u + 1 + 2);
    EXPECT_EQ(font.FindGlyph(u'\u4E00'), nullptr);

    for (char16_t code = 33; code <= 127; ++code) {
        const char16_t c = code == 127 ? u'\u00C4' : code;
        const FontGlyph* g = font.FindGlyph(c);
        ASSERT_NE(g, nullptr) << int(c);
        EXPECT_GT(g->Advance(), 0) << int(c);
        ASSERT_GT(g->Width(), 0) << int(c);
        ASSERT_GT(g->Height(), 0) << int(c);
        ASSERT_LE(g->X() + g->Width(), width);
        ASSERT_LE(g->Y() + g->Height(), height);
        EXPECT_LE(g->TopOffset() + g->Height(), font.GetPixelHeight()) << int(c);
        EXPECT_FLOAT_EQ(g->Left(), static_cast<float>(g->X()) / static_cast<float>(width));
        EXPECT_FLOAT_EQ(g->Bottom(), static_cast<float>(g->Y() + g->Height()) / static_cast<float>(height));
        // Its rectangle holds the glyph: white pixels, some of them covered.
        int covered = 0;
        for (int y = g->Y(); y < g->Y() + g->Height(); ++y)
            for (int x = g->X(); x < g->X() + g->Width(); ++x) {
                const std::uint32_t pixel = texture.GetPixels()[y * width + x];
                EXPECT_EQ(pixel & 0xFFFFFFu, 0xFFFFFFu);
                covered += (pixel >> 24) > 128;
            }
        EXPECT_GT(covered, 0) << int(c);
    }
    // Nothing outside the glyph rectangles is covered: the top-left corner is free.
    EXPECT_EQ(texture.GetPixels()[0] >> 24, 0u);

    // DejaVu Sans kerns "AV" and "To"; the description carries the pairs.
    const int av = font.GetKerning(font.FindGlyph(u'V'), u'A');
    EXPECT_LT(av, 0);
    EXPECT_LT(font.GetKerning(font.FindGlyph(u'o'), u'T'), 0);
    EXPECT_EQ(font.GetTextWidth(u"AV"), font.FindGlyph(u'A')->Advance() + font.FindGlyph(u'V')->Advance() + av);
    EXPECT_EQ(font.GetKerning(font.FindGlyph(u'x'), u'x'), 0);

    // The cache the tool wrote is the block the loader built.
    const std::vector<unsigned char> built = Bytes(font.GetData());
    const std::string cache = vx::test::ReadFileBytes(folder.Path() / "cache.bin");
    EXPECT_EQ(cache, std::string(built.begin(), built.end()));
    const int helloWidth = font.GetTextWidth(u"Hello, World");
    EXPECT_GT(helloWidth, 100);
    std::filesystem::rename(folder.Path() / "cache.bin", folder.Path() / "fonts/dejavu.xml.bindump");
    OpenPack(""); // forgets the fonts made so far
    CFont cached;
    ASSERT_TRUE(Load(cached, "fonts/dejavu.xml", "dejavu", "dejavu"));
    EXPECT_EQ(fonts.FindCachedData("fonts/dejavu.xml")->owned, 0);
    EXPECT_EQ(cached.GetTextWidth(u"Hello, World"), helloWidth);
    EXPECT_EQ(BoxCount(), 0u);
}

TEST_F(FontGeneratorTest, BadInputIsReportedNotFatal)
{
    // A missing font.
    EXPECT_EQ(RunTool(folder.Utf8("missing.ttf") + " 24 " + folder.Utf8("out")), 1);
    EXPECT_NE(errors.find("cannot open the font"), std::string::npos) << errors;
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "out.xml"));
    // A file that is no font.
    folder.WriteFile("junk.ttf", "not a font");
    EXPECT_EQ(RunTool(folder.Utf8("junk.ttf") + " 24 " + folder.Utf8("out")), 1);
    // Only characters the font lacks: an empty font that still loads.
    ASSERT_EQ(RunTool(kDejaVu + " 16 " + folder.Utf8("none") + " 0x4E00-0x4E02"), 0) << errors;
    EXPECT_NE(errors.find("U+4E02 is not in the font"), std::string::npos) << errors;
    CFont font;
    ASSERT_TRUE(Load(font, "none.xml"));
    EXPECT_EQ(font.GetData()->GlyphCount(), 2u);
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "none.xml.bindump"));
    // Wrong arguments.
    for (const char* arguments : {"", " 24", " x out", " 3 out", " 500 out", " 24 out 70-60", " 24 out 0xD800",
                                  " 24 out 0x10000", " 24 out 1-2-3"})
        EXPECT_EQ(RunTool(kDejaVu + arguments), 2) << arguments;
}

} // namespace
