/*
 * Copies a font block's metrics, looks glyphs up by character and measures text. GetTextWidth
 * walks the string, takes each glyph from FindGlyph and adds its kerning from GetKerning. Both
 * lookups are binary searches, so the block must hold its glyphs and each glyph's pairs in
 * ascending order.
 */
#include "graphics/font/Font.h"

#include "core/text/Utf.h"

namespace vx::graphics {

void CFont::SetData(const FontData* data)
{
    m_Data = data;
    if (!data) {
        // Clears the copied metrics too, so none of the earlier block's numbers outlive it.
        m_PixelHeight = m_Space = m_LineGap = m_SymbolGap = m_Baseline = 0;
        m_Padding = {};
        return;
    }
    m_PixelHeight = data->PixelHeight();
    m_Space = data->Space();
    m_LineGap = data->LineGap();
    m_SymbolGap = data->SymbolGap();
    m_Baseline = data->Baseline();
    m_Padding.Left = data->PaddingLeft();
    m_Padding.Right = data->PaddingRight();
    m_Padding.Top = data->PaddingTop();
    m_Padding.Bottom = data->PaddingBottom();
}

// Both searches keep to [0, count): an entry after the last one is another
// glyph's record or pair, never an answer.
const FontGlyph* CFont::FindGlyph(char16_t code) const
{
    if (!m_Data) return nullptr;
    const FontGlyph* glyphs = m_Data->GetGlyphs();
    std::uint32_t lo = 0;
    std::uint32_t hi = m_Data->GlyphCount();
    while (lo < hi) {
        const std::uint32_t mid = lo + (hi - lo) / 2;
        if (glyphs[mid].Code() < code)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo < m_Data->GlyphCount() && glyphs[lo].Code() == code ? &glyphs[lo] : nullptr;
}

int CFont::GetKerning(const FontGlyph* glyph, char16_t previous) const
{
    if (!glyph || !m_Data) return 0;
    const FontGlyph* glyphs = m_Data->GetGlyphs();
    // Pairs are read from this font's block, so a record from elsewhere must be turned away before
    // GetPairs uses it.
    if (glyph < glyphs || glyph >= glyphs + m_Data->GlyphCount()) return 0;
    const std::uint32_t count = glyph->PairCount();
    if (count == 0) return 0;
    const FontKerningPair* pairs = m_Data->GetPairs(*glyph);
    std::uint32_t lo = 0;
    std::uint32_t hi = count;
    while (lo < hi) {
        const std::uint32_t mid = lo + (hi - lo) / 2;
        if (pairs[mid].Previous() < previous)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo < count && pairs[lo].Previous() == previous ? pairs[lo].Amount() : 0;
}

int CFont::GetTextWidth(std::u16string_view text) const
{
    float width = 0.0f;
    char16_t previous = 0;
    for (const char16_t c : text) {
        // A character without a glyph adds nothing, not even the symbol gap.
        if (const FontGlyph* glyph = FindGlyph(c)) {
            width += static_cast<float>(glyph->Advance());
            width += static_cast<float>(m_SymbolGap);
            width += static_cast<float>(GetKerning(glyph, previous));
        }
        // Set for characters without a glyph as well, so kerning does not reach across them.
        previous = c;
    }
    // Symbol gaps from a file can be anything; keep the cast defined.
    if (!(width < 2147483520.0f)) return width != width ? 0 : 2147483520;
    // 2147483520 is the greatest float below 2 to the 31st, so what lies between the bounds fits
    // an int.
    if (!(width > -2147483520.0f)) return -2147483520;
    return static_cast<int>(width);
}

int CFont::GetTextWidth(const char16_t* text) const
{
    return text ? GetTextWidth(std::u16string_view(text, vx::core::Utf16Length(text))) : 0;
}

} // namespace vx::graphics
