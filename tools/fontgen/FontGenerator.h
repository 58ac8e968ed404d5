#pragma once
// The font generator behind vx-fontgen: renders the glyphs of a TrueType font
// at one pixel size into a font texture (white glyphs whose alpha is the
// coverage) and writes the font description the font manager reads, with the
// font's kerning pairs, and optionally its binary cache.
//
// The description's layout: glyph rectangles start at the pen minus the left
// padding (so glyphs that reach left of the pen fit), "TopOffset" is measured
// from the top of the line, "PixHeight" is ascent plus descent and "Baseline"
// the distance from the top of the line to the baseline.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vx::tools::fontgen {

struct CodeRange {
    std::uint32_t first = 0;
    std::uint32_t last = 0;
};

// "32-126,0xA0-0xFF,0x20AC": ranges and single codes, decimal or hex, separated
// by commas. Codes must be UTF-16 units that stand for a character (no
// surrogates). False with a reason for anything else.
bool ParseCodeRanges(std::string_view text, std::vector<CodeRange>& ranges, std::string& error);

struct GeneratorOptions {
    std::string fontPath;
    int pixelSize = 0;
    std::string outputBase; // "<base>.png", "<base>.xml", "<base>.xml.bindump"
    std::vector<CodeRange> ranges;
    bool writeCache = false;
};

struct GeneratedFont {
    std::string description; // the XML text
    std::uint32_t textureWidth = 0;
    std::uint32_t textureHeight = 0;
    std::vector<std::uint8_t> rgba;     // textureWidth x textureHeight x 4, rows top down
    std::vector<std::uint32_t> codes;   // the characters rendered
    std::vector<std::uint32_t> missing; // asked for, not in the font
    std::size_t pairCount = 0;
};

inline constexpr int kMinPixelSize = 4;
inline constexpr int kMaxPixelSize = 160;
inline constexpr std::uint32_t kMaxTextureSize = 4096;

// Renders the font. False with a reason when the font cannot be opened or the
// glyphs do not fit the largest texture; characters the font lacks are listed
// in missing and left out.
bool GenerateFont(const GeneratorOptions& options, GeneratedFont& font, std::string& error);

// Writes the texture, the description and (when asked) the binary cache.
bool WriteGeneratedFont(const GeneratorOptions& options, const GeneratedFont& font, std::string& error);

// The command line: vx-fontgen <font.ttf> <pixel size> <output base> [<ranges>...] [--cache].
// 0 on success, 1 when generating or writing failed, 2 for wrong arguments.
int RunFontGenerator(int argc, char** argv);

} // namespace vx::tools::fontgen
