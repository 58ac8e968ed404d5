// Fuzzes binary font caches: a block either fails the checks or is read in
// full through the font's lookups without leaving it, at any alignment.
#include "graphics/font/Font.h"
#include "graphics/font/FontData.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

void Check(bool ok)
{
    if (!ok) std::abort();
}

void Walk(const unsigned char* bytes, std::size_t size)
{
    const vx::graphics::FontData* header = vx::graphics::CheckFontData(bytes, size);
    if (!header) return;
    // An accepted block must account for every byte it was given, with none left over.
    Check(header->TotalSize() == size);
    vx::graphics::CFont font;
    font.SetData(header);
    const vx::graphics::FontGlyph* glyphs = header->GetGlyphs();
    std::u16string text;
    std::uint64_t sum = 0;
    for (std::uint32_t i = 0; i < header->GlyphCount(); ++i) {
        const vx::graphics::FontGlyph& g = glyphs[i];
        // Compares addresses, not codes, so an accepted block can't hold two glyphs with the same
        // code.
        Check(font.FindGlyph(g.Code()) == &g);
        sum +=
            g.Advance() + g.TopOffset() + static_cast<std::uint16_t>(g.Width() + g.Height()) + (g.Left() < g.Right());
        const vx::graphics::FontKerningPair* pairs = header->GetPairs(g);
        for (std::uint32_t k = 0; k < g.PairCount(); ++k) {
            Check(font.GetKerning(&g, pairs[k].Previous()) == pairs[k].Amount());
            // Previous characters go in before the glyph's own code: pairs for T and V under A
            // append T, V, A, so the width measured below meets at least the last pair side by
            // side.
            text.push_back(pairs[k].Previous());
        }
        // Probes both ends of the code range; the results are ignored, since either pair may
        // exist.
        font.GetKerning(&g, 0xFFFF);
        font.GetKerning(&g, 0);
        text.push_back(g.Code());
    }
    font.FindGlyph(0xFFFF);
    font.FindGlyph(0);
    sum += static_cast<std::uint32_t>(font.GetTextWidth(text));
    // The volatile store keeps the field reads from being optimised away.
    volatile std::uint64_t sink = sum;
    (void)sink;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Exactly the input's size, aligned, then shifted by one byte.
    std::unique_ptr<unsigned char[]> block(new unsigned char[size ? size : 1]);
    if (size) std::memcpy(block.get(), data, size);
    Walk(block.get(), size);
    // For 100 bytes this allocates 101 and fills 1 to 100, so the input starts at an odd address
    // yet still ends where the allocation does.
    std::unique_ptr<unsigned char[]> shifted(new unsigned char[size + 1]);
    if (size) std::memcpy(shifted.get() + 1, data, size);
    Walk(shifted.get() + 1, size);
    return 0;
}
