#pragma once
// The glyph block of one bitmap font: a header of metrics, the glyph records
// sorted by character code, then each glyph's kerning pairs sorted by the
// previous character. The same bytes are kept in memory and in the binary cache
// ("<description>.bindump"), little-endian, offsets from the block's start:
//
//   0  magic 0x02544E46 ("FNT" and version 2)    28 padding left, right, top, bottom
//   4  total size of the block                   44 glyph count G
//   8  pixel height   12 space   16 line gap     48 G glyph records of 36 bytes
//   20 symbol gap     24 baseline                    then the kerning pairs, 4 bytes each
//
// A glyph record: code (UTF-16 unit), advance, top offset (bytes), x, y, width,
// height (signed 16-bit), the texture rectangle (four floats, fractions of the
// surface), the pair count and the offset of the first pair. A pair: the
// previous character (16-bit), the amount (signed 16-bit).
//
// Records are read field by field, so a block may sit at any address (a view
// into the pack). Only blocks that passed CheckFontData are ever looked at
// through these types: every count and offset then lies inside the block.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace vx::graphics {

inline constexpr std::uint32_t kFontDataMagic = 0x02544E46u;
inline constexpr std::size_t kFontHeaderSize = 48;
inline constexpr std::size_t kFontGlyphSize = 36;
inline constexpr std::size_t kFontPairSize = 4;
inline constexpr const char* kFontCacheSuffix = ".bindump";
inline constexpr const char* kFontLogChannel = "font";
// Attribute values of a description longer than this are refused.
inline constexpr std::size_t kFontMaxValueLength = 32 * 1024 - 1;

namespace fontdata {
inline std::uint16_t U16(const unsigned char* p)
{
    std::uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
inline std::int16_t I16(const unsigned char* p)
{
    std::int16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
inline std::uint32_t U32(const unsigned char* p)
{
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline std::int32_t I32(const unsigned char* p)
{
    std::int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline float F32(const unsigned char* p)
{
    float v;
    std::memcpy(&v, p, 4);
    return v;
}
} // namespace fontdata

// One 36-byte glyph record, read in place. A zero-filled record is the empty
// glyph (the layout uses one where a font has no line-feed glyph).
struct FontGlyph {
    unsigned char bytes[kFontGlyphSize] = {};

    char16_t Code() const { return static_cast<char16_t>(fontdata::U16(bytes)); }
    std::uint8_t Advance() const { return bytes[2]; }
    std::uint8_t TopOffset() const { return bytes[3]; }
    std::int16_t X() const { return fontdata::I16(bytes + 4); }
    std::int16_t Y() const { return fontdata::I16(bytes + 6); }
    std::int16_t Width() const { return fontdata::I16(bytes + 8); }
    std::int16_t Height() const { return fontdata::I16(bytes + 10); }
    // Texture coordinates of the glyph's rectangle.
    float Left() const { return fontdata::F32(bytes + 12); }
    float Top() const { return fontdata::F32(bytes + 16); }
    float Right() const { return fontdata::F32(bytes + 20); }
    float Bottom() const { return fontdata::F32(bytes + 24); }
    std::uint32_t PairCount() const { return fontdata::U32(bytes + 28); }
    std::uint32_t PairOffset() const { return fontdata::U32(bytes + 32); }
};
static_assert(sizeof(FontGlyph) == kFontGlyphSize && alignof(FontGlyph) == 1);

// One 4-byte kerning pair, read in place.
struct FontKerningPair {
    unsigned char bytes[kFontPairSize] = {};

    char16_t Previous() const { return static_cast<char16_t>(fontdata::U16(bytes)); }
    std::int16_t Amount() const { return fontdata::I16(bytes + 2); }
};
static_assert(sizeof(FontKerningPair) == kFontPairSize && alignof(FontKerningPair) == 1);

// The header at the start of a checked block; the records follow it.
struct FontData {
    unsigned char bytes[kFontHeaderSize];

    std::uint32_t Magic() const { return fontdata::U32(bytes); }
    std::uint32_t TotalSize() const { return fontdata::U32(bytes + 4); }
    std::int32_t PixelHeight() const { return fontdata::I32(bytes + 8); }
    std::int32_t Space() const { return fontdata::I32(bytes + 12); }
    std::int32_t LineGap() const { return fontdata::I32(bytes + 16); }
    std::int32_t SymbolGap() const { return fontdata::I32(bytes + 20); }
    std::int32_t Baseline() const { return fontdata::I32(bytes + 24); }
    std::int32_t PaddingLeft() const { return fontdata::I32(bytes + 28); }
    std::int32_t PaddingRight() const { return fontdata::I32(bytes + 32); }
    std::int32_t PaddingTop() const { return fontdata::I32(bytes + 36); }
    std::int32_t PaddingBottom() const { return fontdata::I32(bytes + 40); }
    std::uint32_t GlyphCount() const { return fontdata::U32(bytes + 44); }

    // The start of the whole block. Pointers past the header are formed from
    // here, never from the 48-byte header array, which they would overrun.
    const unsigned char* Base() const { return reinterpret_cast<const unsigned char*>(this); }
    // The first glyph record (offset 48).
    const FontGlyph* GetGlyphs() const { return reinterpret_cast<const FontGlyph*>(Base() + kFontHeaderSize); }
    // The pairs of a glyph of this block.
    const FontKerningPair* GetPairs(const FontGlyph& glyph) const
    {
        return reinterpret_cast<const FontKerningPair*>(Base() + glyph.PairOffset());
    }
};
static_assert(sizeof(FontData) == kFontHeaderSize && alignof(FontData) == 1);

// The checked view of size bytes at data as a font block, or null (with the
// reason through reason, when given). Checked: the magic, the stored size
// against size, the glyph count against the block, codes strictly ascending,
// each glyph's pairs inside the pair area after the glyphs, previous
// characters strictly ascending within a glyph.
const FontData* CheckFontData(const void* data, std::size_t size, std::string* reason = nullptr);

// Builds the block of a font description XML text. surfaceWidth and
// surfaceHeight are the size of the font texture's surface: the glyph texture
// rectangles are fractions of it (all 0 when a dimension is not positive).
// sourceName names the description in log lines. False when the text has no
// XML declaration or no element (a line is logged); a text that is malformed
// part-way keeps what was read before the fault.
bool BuildFontData(const char* text, std::size_t length, int surfaceWidth, int surfaceHeight,
                   std::vector<unsigned char>& block, const char* sourceName);

} // namespace vx::graphics
