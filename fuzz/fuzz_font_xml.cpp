// Fuzzes font descriptions: any text is built into a glyph block, which must
// then pass the binary cache's own checks and answer every lookup.
#include "graphics/font/Font.h"
#include "graphics/font/FontData.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void Check(bool ok)
{
    if (!ok) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A copy of exactly the input's size, so reads past it are caught.
    const std::vector<char> text(data, data + size);
    const int width = size % 3 == 0 ? 0 : 256;
    std::vector<unsigned char> block;
    if (!vx::graphics::BuildFontData(text.data(), text.size(), width, 128, block, "fuzz")) {
        Check(block.empty());
        return 0;
    }
    const vx::graphics::FontData* header = vx::graphics::CheckFontData(block.data(), block.size());
    Check(header != nullptr);
    vx::graphics::CFont font;
    font.SetData(header);
    const vx::graphics::FontGlyph* glyphs = header->GetGlyphs();
    std::u16string all;
    for (std::uint32_t i = 0; i < header->GlyphCount(); ++i) {
        const vx::graphics::FontGlyph& g = glyphs[i];
        Check(font.FindGlyph(g.Code()) == &g);
        const vx::graphics::FontKerningPair* pairs = header->GetPairs(g);
        for (std::uint32_t k = 0; k < g.PairCount(); ++k)
            Check(font.GetKerning(&g, pairs[k].Previous()) == pairs[k].Amount());
        Check(font.GetKerning(&g, 0xFFFF) == 0 || (g.PairCount() && pairs[g.PairCount() - 1].Previous() == 0xFFFF));
        all.push_back(g.Code());
    }
    Check(font.FindGlyph(u' ') != nullptr && font.FindGlyph(u'\n') != nullptr);
    volatile int sink = font.GetTextWidth(all);
    (void)sink;
    return 0;
}
