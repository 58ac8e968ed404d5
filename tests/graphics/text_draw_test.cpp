// Text drawn through the renderer into the null device: glyph quads, line
// backgrounds, selection runs, underline and strike-through, and text whose
// font, glyphs or texture are missing.
#include "tests/graphics/renderer_fixture.h"
#include "tests/graphics/text_fixture.h"

#include "graphics/texture/TextureManager.h"

#include <memory>
#include <vector>

namespace {

using namespace vx::graphics;
using vx::misc::Color;
using vx::misc::IntRect;
using vx::test::MemoryFont;
namespace d3d = vx::platform::d3d;

class TextDrawTest : public vx::test::RendererTest {
protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        StartFrame();
        textures = std::make_unique<CTextureManager>();
        surface = textures->CreateSurface(256, 128);
        ASSERT_NE(surface, nullptr);
        texture = std::make_unique<CTexture>();
        texture->CreateFromSurface(surface);
        letters.font.SetTexture(texture.get());
        renderer->SetTextRender(&text);
        Null()->ClearRecords();
    }
    void TearDown() override
    {
        texture.reset();
        if (textures) textures->ReleaseAllSurfaces();
        textures.reset();
        RendererTest::TearDown();
    }

    bool Draw(const CFont* font, const char16_t* s, std::uint32_t flags, Color back = Color(0u),
              Color selectedText = Color(0u), Color selectionBack = Color(0u), int first = -1, int last = -1)
    {
        return renderer->DrawTextPtr(font, s, box, flags, 0, white, back, selectedText, selectionBack, first, last);
    }

    struct Split {
        std::vector<vx::graphics::RenderVertex> glyphs, fills, lines;
        std::vector<char> order; // 'g', 'f', 'l' per batch
    };
    Split Sorted()
    {
        Split s;
        for (const Batch& b : Drawn()) {
            auto& into = b.type == d3d::D3DPT_LINELIST ? s.lines : (b.texture ? s.glyphs : s.fills);
            into.insert(into.end(), b.vertices.begin(), b.vertices.end());
            s.order.push_back(b.type == d3d::D3DPT_LINELIST ? 'l' : (b.texture ? 'g' : 'f'));
        }
        return s;
    }

    std::unique_ptr<CTextureManager> textures;
    CSurface* surface = nullptr;
    std::unique_ptr<CTexture> texture;
    MemoryFont letters{vx::test::LetterFontText()};
    CTextRender text;
    const IntRect box{100, 50, 300, 200};
    const Color white{};
};

// The top-left vertex of a quad of six, less the half-pixel shift.
void ExpectCorner(const RenderVertex& v, float x, float y, const char* what)
{
    EXPECT_FLOAT_EQ(v.X, x - 0.5f) << what;
    EXPECT_FLOAT_EQ(v.Y, y - 0.5f) << what;
}

TEST_F(TextDrawTest, GlyphQuadsFromTheFontTexture)
{
    letters.font.SetColor(Color(255, 255, 0, 255));
    renderer->SetColor(Color(128, 255, 255, 255));
    ASSERT_TRUE(Draw(&letters.font, u"abc", 0));
    const auto batches = Drawn();
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0].type, d3d::D3DPT_TRIANGLELIST);
    EXPECT_EQ(batches[0].texture, surface->PeekD3DTexture());
    const auto& v = batches[0].vertices;
    ASSERT_EQ(v.size(), 18u);
    for (int k = 0; k < 3; ++k) {
        // x less the left padding, y plus the top offset; 8 by 12 from the texture.
        ExpectCorner(v[6 * k], 100.0f + 10 * k - 1, 53.0f, "top-left");
        EXPECT_FLOAT_EQ(v[6 * k + 5].X - v[6 * k].X, 8.0f);
        EXPECT_FLOAT_EQ(v[6 * k + 5].Y - v[6 * k].Y, 12.0f);
        EXPECT_FLOAT_EQ(v[6 * k].U, 10.0f * k / 256.0f);
        EXPECT_FLOAT_EQ(v[6 * k + 5].U, (10.0f * k + 8) / 256.0f);
        EXPECT_FLOAT_EQ(v[6 * k + 5].V, 12.0f / 128.0f);
        // Text colour, by the current colour, by the font's colour.
        for (int i = 0; i < 6; ++i) EXPECT_EQ(v[6 * k + i].Diffuse, 0x80FF00FFu);
    }

    // Nothing at all for an empty text.
    Null()->ClearRecords();
    EXPECT_TRUE(Draw(&letters.font, u"", kTextUnderline, Color(0xFF102030u)));
    EXPECT_TRUE(Drawn().empty());
}

TEST_F(TextDrawTest, BackgroundsAndSelectionRunsUnderTheGlyphs)
{
    const Color back(0x80102030u), selected(0xFF00FF00u), selectionBack(0xFF0000FFu);
    ASSERT_TRUE(Draw(&letters.font, u"ab\ncd", 0, back, selected, selectionBack, 1, 3));
    const Split s = Sorted();
    // Every fill before every glyph.
    EXPECT_EQ(s.order, (std::vector<char>{'f', 'g'}));

    // Line 0 background, its run (b and the line feed), line 1 background,
    // its run (c alone).
    struct Fill {
        float x, y, w;
        Color color;
    };
    const Fill fills[] = {
        {100, 50, 20, back}, {110, 50, 10, selectionBack}, {100, 72, 20, back}, {100, 72, 10, selectionBack}};
    ASSERT_EQ(s.fills.size(), 6u * 4);
    for (int i = 0; i < 4; ++i) {
        const RenderVertex* q = &s.fills[6 * i];
        ExpectCorner(q[0], fills[i].x, fills[i].y, "fill");
        EXPECT_FLOAT_EQ(q[2].X - q[0].X, fills[i].w) << i;
        EXPECT_FLOAT_EQ(q[2].Y - q[0].Y, 24.0f) << i; // the cell height
        EXPECT_EQ(q[0].Diffuse, fills[i].color.ToArgb()) << i;
    }

    // Four glyphs (the line feed has no picture); b and c in the selected colour.
    ASSERT_EQ(s.glyphs.size(), 6u * 4);
    const std::uint32_t colors[] = {white.ToArgb(), selected.ToArgb(), selected.ToArgb(), white.ToArgb()};
    for (int k = 0; k < 4; ++k) EXPECT_EQ(s.glyphs[6 * k].Diffuse, colors[k]) << k;
    ExpectCorner(s.glyphs[18], 100.0f + 10 - 1, 72.0f + 3, "d");
}

TEST_F(TextDrawTest, UnderlineAndStrikeThroughPositions)
{
    // Baseline 12: underline at baseline + 8, strike-through at baseline +
    // baseline / 3, reaching 30 past the line.
    ASSERT_TRUE(Draw(&letters.font, u"ab\ncde", kTextUnderline | kTextStrikethrough | kTextAlignCenter));
    const Split s = Sorted();
    ASSERT_EQ(s.lines.size(), 8u);
    struct Segment {
        float x0, x1, y;
    };
    const Segment segments[] = {
        {240, 260, 50 + 20},
        {240, 290, 50 + 16}, // "ab" centred: (300 - 20) / 2
        {235, 265, 72 + 20},
        {235, 295, 72 + 16}, // "cde": (300 - 30) / 2
    };
    for (int i = 0; i < 4; ++i) {
        ExpectCorner(s.lines[2 * i], segments[i].x0, segments[i].y, "from");
        ExpectCorner(s.lines[2 * i + 1], segments[i].x1, segments[i].y, "to");
        EXPECT_EQ(s.lines[2 * i].Diffuse, white.ToArgb());
    }
    EXPECT_EQ(s.glyphs.size(), 6u * 5);
}

TEST_F(TextDrawTest, MissingFontGlyphOrTextureDrawsTheRestAndLogsOnce)
{
    for (int frame = 0; frame < 3; ++frame) {
        Null()->ClearRecords();
        EXPECT_FALSE(Draw(nullptr, u"abc", 0, Color(0xFF102030u)));
        EXPECT_TRUE(Drawn().empty());

        // A character the font has no glyph for is left out.
        ASSERT_TRUE(Draw(&letters.font, u"a\u4E00b", 0));
        const Split s = Sorted();
        ASSERT_EQ(s.glyphs.size(), 12u);
        ExpectCorner(s.glyphs[6], 100.0f + 10 - 1, 53.0f, "b");
    }
    EXPECT_EQ(m_Log.Count("CTextRender::RenderText - no font"), 1);
    EXPECT_EQ(m_Log.Count("has no glyph for character U+4E00"), 1);

    // A texture whose device texture cannot be made again, and a font with no
    // texture at all: no glyphs, but backgrounds and lines.
    MemoryFont bare(vx::test::LetterFontText(), "bare");
    surface->ReleaseDeviceTexture();
    d3d::NullBackend::Instance().FailAlways(d3d::DeviceCall::CreateTexture, d3d::D3DERR_OUTOFVIDEOMEMORY);
    for (int frame = 0; frame < 3; ++frame) {
        for (const CFont* font : {static_cast<const CFont*>(&letters.font), static_cast<const CFont*>(&bare.font)}) {
            Null()->ClearRecords();
            ASSERT_TRUE(Draw(font, u"abc", kTextUnderline, Color(0xFF102030u)));
            const Split s = Sorted();
            EXPECT_TRUE(s.glyphs.empty());
            EXPECT_EQ(s.fills.size(), 6u);
            EXPECT_EQ(s.lines.size(), 2u);
        }
    }
    d3d::NullBackend::Instance().ClearFailures();
    EXPECT_EQ(m_Log.Count("Font 'text' has no texture to draw with"), 1);
    EXPECT_EQ(m_Log.Count("Font 'bare' has no texture to draw with"), 1);
}

} // namespace
