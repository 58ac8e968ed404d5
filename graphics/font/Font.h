#pragma once
// A bitmap font: the font manager's shared glyph block, the declaration's id,
// colour and texture, and the block's metrics copied out (so a copy of a font
// may change its line gap). Fonts are values; the block they point at lives in
// the font manager's cache for as long as the manager.
#include "core/math/Color.h"
#include "core/math/Rect.h"
#include "core/strings/HashedString.h"
#include "graphics/font/FontData.h"

#include <cstdint>
#include <string_view>

namespace vx::graphics {

class CTexture;

class CFont {
public:
    using Name = vx::misc::THashedString<char, 88>;

    CFont() = default;

    // Takes a checked block (null: no glyphs) and copies its metrics.
    void SetData(const FontData* data);
    void SetName(std::string_view name) { m_Name = name; }
    void SetColor(const vx::misc::Color& color) { m_Color = color; }
    void SetTexture(CTexture* texture) { m_Texture = texture; }
    void SetLineGap(std::int32_t gap) { m_LineGap = gap; }

    const FontData* GetData() const { return m_Data; }
    const Name& GetName() const { return m_Name; }
    const vx::misc::Color& GetColor() const { return m_Color; }
    CTexture* GetTexture() const { return m_Texture; }
    std::int32_t GetPixelHeight() const { return m_PixelHeight; }
    std::int32_t GetSpace() const { return m_Space; }
    std::int32_t GetLineGap() const { return m_LineGap; }
    std::int32_t GetSymbolGap() const { return m_SymbolGap; }
    std::int32_t GetBaseline() const { return m_Baseline; }
    const vx::misc::Insets& GetPadding() const { return m_Padding; }

    // The glyph record of a character, or null when the font has none.
    const FontGlyph* FindGlyph(char16_t code) const;
    // The amount by which glyph moves when previous comes right before it; 0
    // without a pair, for a null glyph, or for a glyph of another font.
    int GetKerning(const FontGlyph* glyph, char16_t previous) const;
    // The sum of advance, symbol gap and kerning of every character that has a
    // glyph, truncated toward zero; 0 for null or empty text.
    int GetTextWidth(std::u16string_view text) const;
    int GetTextWidth(const char16_t* text) const;

private:
    const FontData* m_Data = nullptr;
    Name m_Name;
    vx::misc::Color m_Color; // opaque white
    CTexture* m_Texture = nullptr;
    std::int32_t m_PixelHeight = 0;
    std::int32_t m_Space = 0;
    std::int32_t m_LineGap = 0;
    std::int32_t m_SymbolGap = 0;
    std::int32_t m_Baseline = 0;
    vx::misc::Insets m_Padding;
};

} // namespace vx::graphics
