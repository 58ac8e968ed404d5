/*
 * Turns an outline font into a texture of glyph pictures with an XML description, and on request a
 * binary cache built from that description. RunFontGenerator reads the command line into the
 * options, ParseCodeRanges expands its range arguments, GenerateFont does the work in memory and
 * WriteGeneratedFont puts the result on disk. Inside GenerateFont the glyph list passes through
 * fixed stages: render, measure the line, size the rectangles, pack, paint, describe. Each stage
 * needs the numbers of the one before. Failures come back as false with a message in the error
 * string, and only RunFontGenerator prints.
 */
#include "tools/fontgen/FontGenerator.h"

#include "core/text/Utf.h"
#include "core/xml/XmlFormat.h"
#include "graphics/font/FontData.h"
#include "platform/FileSystem.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <png.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <system_error>

namespace vx::tools::fontgen {

namespace {

// Succeeds only if the whole text is one number, so "12a" fails on its leftover letter and a minus
// sign fails because the target is unsigned. "0xA0" loses its prefix and gives 160; a bare "0x" is
// too short for the prefix test and fails at the x.
bool ParseCode(std::string_view text, std::uint32_t& code)
{
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), code, base);
    return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

std::string FormatCode(std::uint32_t code)
{
    // Enough for the longest case: "U+", eight hex digits and the closing zero make 11.
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(code));
    return buffer;
}

struct RenderedGlyph {
    std::uint32_t code = 0;
    // Kept beside the code because kerning is looked up by glyph index, not by character.
    FT_UInt index = 0;
    int advance = 0;
    int left = 0; // bitmap left of the pen
    int top = 0;  // bitmap top above the baseline
    int width = 0;
    int rows = 0;
    // One byte per pixel without row padding; it becomes the texture's alpha.
    std::vector<std::uint8_t> coverage; // width x rows
    // Placement in the texture.
    int rectX = 0;
    int rectY = 0;
    // Wider than the bitmap when there is blank space at its left, since each rectangle starts at
    // the same distance from the pen.
    int rectWidth = 0;
    int rectHeight = 0;
    int topOffset = 0;
};

// A FreeType library and face, released on every path.
struct FreeType {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ~FreeType()
    {
        // The face goes first: closing the library also frees its faces, so the other order would
        // free this one twice.
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
};

// FreeType measures in 64ths of a pixel. 100 units are 1.56 pixels and round to (100 + 32) >> 6 =
// 2; CeilPixels takes 65 units to 2.
int RoundPixels(FT_Pos value) { return static_cast<int>((value + 32) >> 6); }
int CeilPixels(FT_Pos value) { return static_cast<int>((value + 63) >> 6); }

// Shelves of glyph rectangles, tallest first, with one free pixel around
// each so that filtering never picks up a neighbour. The height used, or -1
// when a glyph is wider than the texture.
int PackShelves(std::vector<RenderedGlyph*>& order, int width)
{
    // Positions are overwritten on every call, so the caller can retry with a larger width. At
    // width 64, rectangles 30, 30 and 20 wide put the first two at x 1 and 32; the third would
    // need 63 + 20 + 1 pixels and opens the next shelf. An empty list uses 2 rows.
    int x = 1;
    int y = 1;
    int shelf = 0;
    for (RenderedGlyph* g : order) {
        if (g->rectWidth + 2 > width) return -1;
        if (x + g->rectWidth + 1 > width) {
            x = 1;
            y += shelf + 1;
            shelf = 0;
        }
        g->rectX = x;
        g->rectY = y;
        x += g->rectWidth + 1;
        shelf = std::max(shelf, g->rectHeight);
    }
    return y + shelf + 1;
}

// Gives 64 for 33 and 1 for 0. The value must not exceed 2^31, or the shift would run out of bits;
// the caller passes no more than the texture's width.
std::uint32_t NextPowerOfTwo(std::uint32_t v)
{
    std::uint32_t p = 1;
    while (p < v) p <<= 1;
    return p;
}

void AppendAttribute(std::string& out, const char* name, std::string_view value)
{
    out += ' ';
    out += name;
    out += "=\"";
    vx::core::AppendEscapedXml(out, value);
    out += '"';
}

void AppendAttribute(std::string& out, const char* name, long long value)
{
    AppendAttribute(out, name, std::to_string(value));
}

// The code must fit one UTF-16 unit, since the cast drops higher bits; ParseCodeRanges refuses
// larger codes and surrogates.
std::string CharText(std::uint32_t code)
{
    const char16_t unit = static_cast<char16_t>(code);
    return vx::core::Utf16ToUtf8(std::u16string_view(&unit, 1));
}

bool WriteBytes(const std::string& path, const void* data, std::size_t size, std::string& error)
{
    std::FILE* file = vx::platform::OpenFile(path, "wb");
    bool ok = file != nullptr;
    if (file) {
        ok = std::fwrite(data, 1, size, file) == size;
        // Closing flushes the buffer, so a full disk may show up only here. The close stands
        // before the && so that it runs after a failed write too.
        ok = std::fclose(file) == 0 && ok;
    }
    if (!ok) error = "cannot write " + path;
    return ok;
}

} // namespace

// Appends to the ranges and stops at the first bad item, leaving those already added.
// "32-126,0xA0" adds 32 to 126 and 160 to 160; empty items between commas are skipped, but spaces
// are not accepted.
bool ParseCodeRanges(std::string_view text, std::vector<CodeRange>& ranges, std::string& error)
{
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        const std::string_view item = text.substr(0, comma);
        // Without the npos test, npos + 1 would wrap to 0 and the last item would be read again
        // forever.
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
        if (item.empty()) continue;
        CodeRange range;
        // The search starts at 1, so a leading dash is not taken for a separator and ParseCode
        // rejects the item.
        const std::size_t dash = item.find('-', 1);
        const bool ok =
            dash == std::string_view::npos
                ? ParseCode(item, range.first) && ((range.last = range.first), true)
                : ParseCode(item.substr(0, dash), range.first) && ParseCode(item.substr(dash + 1), range.last);
        if (!ok || range.first > range.last) {
            error = "not a character range: " + std::string(item);
            return false;
        }
        // The second test is for overlap, so a range such as 0xD000-0xE000, with both ends outside
        // the surrogates, is refused as well.
        if (range.last > 0xFFFF || (range.first <= 0xDFFF && range.last >= 0xD800)) {
            error = "codes must be UTF-16 units outside the surrogates: " + std::string(item);
            return false;
        }
        ranges.push_back(range);
    }
    return true;
}

bool GenerateFont(const GeneratorOptions& options, GeneratedFont& font, std::string& error)
{
    // Clears what an earlier call left; after a failure the font may be partly filled.
    font = GeneratedFont();
    if (options.pixelSize < kMinPixelSize || options.pixelSize > kMaxPixelSize) {
        error = "the pixel size must lie between " + std::to_string(kMinPixelSize) + " and " +
                std::to_string(kMaxPixelSize);
        return false;
    }
    FreeType ft;
    if (FT_Init_FreeType(&ft.library) != 0) {
        error = "FreeType cannot start";
        return false;
    }
    if (FT_New_Face(ft.library, options.fontPath.c_str(), 0, &ft.face) != 0) {
        error = "cannot open the font " + options.fontPath;
        return false;
    }
    if (FT_Set_Pixel_Sizes(ft.face, 0, static_cast<FT_UInt>(options.pixelSize)) != 0) {
        error = "the font has no size of " + std::to_string(options.pixelSize) + " pixels";
        return false;
    }

    // The set merges overlapping ranges and sorts the codes, which fixes the order of the Char
    // elements.
    std::set<std::uint32_t> wanted;
    for (const CodeRange& r : options.ranges)
        for (std::uint32_t c = r.first; c <= r.last; ++c) wanted.insert(c);

    // Space and line feed are made by the loader; only the space's advance is taken.
    int spaceAdvance = options.pixelSize / 3;
    // Index 0 means that the font lacks the character; then a third of the pixel size stands in
    // for the advance.
    if (const FT_UInt space = FT_Get_Char_Index(ft.face, 0x20);
        space != 0 && FT_Load_Glyph(ft.face, space, FT_LOAD_DEFAULT) == 0)
        spaceAdvance = RoundPixels(ft.face->glyph->advance.x);

    std::vector<RenderedGlyph> glyphs;
    for (const std::uint32_t code : wanted) {
        if (code == 0x20 || code == 0x0A) continue;
        const FT_UInt index = FT_Get_Char_Index(ft.face, code);
        // The copy below expects one grey byte per pixel, so other bitmap kinds count as missing.
        // An empty bitmap passes in any mode, having nothing to copy.
        if (index == 0 || FT_Load_Glyph(ft.face, index, FT_LOAD_RENDER) != 0 ||
            (ft.face->glyph->bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && ft.face->glyph->bitmap.rows != 0 &&
             ft.face->glyph->bitmap.width != 0)) {
            font.missing.push_back(code);
            continue;
        }
        // The face has a single slot that the next load overwrites, so everything needed later is
        // copied out here.
        const FT_GlyphSlot slot = ft.face->glyph;
        RenderedGlyph g;
        g.code = code;
        g.index = index;
        g.advance = RoundPixels(slot->advance.x);
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        g.width = static_cast<int>(slot->bitmap.width);
        g.rows = static_cast<int>(slot->bitmap.rows);
        g.coverage.resize(static_cast<std::size_t>(g.width) * g.rows);
        for (int y = 0; y < g.rows; ++y) {
            // Rows are found by pitch, which may be larger than the width, while the copy is
            // packed tightly.
            const unsigned char* row = slot->bitmap.buffer + static_cast<std::ptrdiff_t>(y) * slot->bitmap.pitch;
            std::memcpy(&g.coverage[static_cast<std::size_t>(y) * g.width], row, static_cast<std::size_t>(g.width));
        }
        // With both sides zeroed, the later stages can tell an empty glyph by its rows alone. It
        // still gets a Char element, for its advance.
        if (g.width == 0 || g.rows == 0) g.width = g.rows = 0;
        glyphs.push_back(std::move(g));
    }

    // Line metrics, widened so that every glyph fits its line.
    int ascent = CeilPixels(ft.face->size->metrics.ascender);
    // FreeType gives the descender as a negative number below the baseline: -300 units become 5
    // pixels.
    int descent = CeilPixels(-ft.face->size->metrics.descender);
    int padLeft = 0;
    for (const RenderedGlyph& g : glyphs) {
        if (g.rows == 0) continue;
        ascent = std::max(ascent, g.top);
        descent = std::max(descent, g.rows - g.top);
        // The farthest that a bitmap reaches left of the pen; a left of -2 asks for 2 pixels.
        padLeft = std::max(padLeft, -g.left);
    }
    for (RenderedGlyph& g : glyphs) {
        if (g.rows == 0) continue;
        // Never less than the bitmap's width, as padLeft is at least -left. With padLeft 2, a
        // glyph with left 1 and width 8 gets 11 columns, the first 3 blank.
        g.rectWidth = padLeft + g.left + g.width;
        g.rectHeight = g.rows;
        // Cannot be negative, because the ascent was raised to the highest top; the check below
        // therefore tests only its upper limit.
        g.topOffset = ascent - g.top;
    }
    for (const RenderedGlyph& g : glyphs) {
        if (g.advance < 0 || g.advance > 255 || g.topOffset > 255) {
            error = FormatCode(g.code) + " is too large for the font format at this size";
            return false;
        }
    }

    // Holds pointers into glyphs, so that vector must not grow or be reordered from here on.
    std::vector<RenderedGlyph*> order;
    for (RenderedGlyph& g : glyphs)
        if (g.rows > 0) order.push_back(&g);
    // Tall glyphs first waste less shelf space; the stable sort keeps equal heights in code order,
    // so the layout is repeatable.
    std::stable_sort(order.begin(), order.end(),
                     [](const RenderedGlyph* a, const RenderedGlyph* b) { return a->rectHeight > b->rectHeight; });
    std::uint32_t width = 64;
    std::uint32_t height = 0;
    for (;; width *= 2) {
        if (width > kMaxTextureSize) {
            error = "the glyphs do not fit a texture of " + std::to_string(kMaxTextureSize) + " pixels";
            return false;
        }
        const int used = PackShelves(order, static_cast<int>(width));
        // Also turns down the -1 of a glyph that is too wide. The used height may not exceed the
        // width, so the power of two above it doesn't either: 30 rows at width 64 give a height of
        // 32. With nothing to draw the texture is 64x16.
        if (used > 0 && static_cast<std::uint32_t>(used) <= width) {
            height = std::max<std::uint32_t>(NextPowerOfTwo(static_cast<std::uint32_t>(used)), 16);
            break;
        }
    }
    font.textureWidth = width;
    font.textureHeight = height;
    font.rgba.assign(static_cast<std::size_t>(width) * height * 4, 0);
    // Clear pixels are white too, so filtering at a glyph's edge changes only the alpha and mixes
    // in no dark colour.
    for (std::size_t i = 0; i < font.rgba.size(); i += 4) font.rgba[i] = font.rgba[i + 1] = font.rgba[i + 2] = 255;
    for (const RenderedGlyph* g : order) {
        // Skips the blank columns counted in rectWidth, which puts the bitmap at its own distance
        // from the pen.
        const int x0 = g->rectX + padLeft + g->left;
        for (int y = 0; y < g->rows; ++y)
            for (int x = 0; x < g->width; ++x) {
                const std::size_t at = (static_cast<std::size_t>(g->rectY + y) * width + (x0 + x)) * 4;
                font.rgba[at + 3] = g->coverage[static_cast<std::size_t>(y) * g->width + x];
            }
    }

    std::string& xml = font.description;
    xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Font";
    AppendAttribute(xml, "Version", 2);
    // The first number tells how far each rectangle starts left of the pen.
    AppendAttribute(xml, "Padding", std::to_string(padLeft) + " 0 0 0");
    AppendAttribute(xml, "PixHeight", ascent + descent);
    AppendAttribute(xml, "Baseline", ascent);
    AppendAttribute(xml, "Space", spaceAdvance);
    AppendAttribute(xml, "SymbolGap", 0);
    AppendAttribute(xml, "LineGap", 0);
    xml += ">\n";
    for (const RenderedGlyph& g : glyphs) {
        xml += "  <Char";
        AppendAttribute(xml, "Code", CharText(g.code));
        // Left, top, right and bottom, the last two just past the glyph: 11x14 pixels at (1, 1)
        // give "1 1 12 15".
        AppendAttribute(xml, "Rect",
                        std::to_string(g.rectX) + " " + std::to_string(g.rectY) + " " +
                            std::to_string(g.rectX + g.rectWidth) + " " + std::to_string(g.rectY + g.rectHeight));
        AppendAttribute(xml, "Width", g.advance);
        AppendAttribute(xml, "TopOffset", g.topOffset);
        xml += "/>\n";
        font.codes.push_back(g.code);
    }
    if (FT_HAS_KERNING(ft.face)) {
        for (const RenderedGlyph& previous : glyphs)
            for (const RenderedGlyph& next : glyphs) {
                FT_Vector delta{};
                // Asked for each ordered pair, as "AV" and "VA" may differ; the work grows with
                // the square of the glyph count.
                if (FT_Get_Kerning(ft.face, previous.index, next.index, FT_KERNING_DEFAULT, &delta) != 0) continue;
                const int amount = RoundPixels(delta.x);
                // Tested after rounding, so kerning under half a pixel writes no Pair; the other
                // limits are those of a signed 16-bit number.
                if (amount == 0 || amount < -32768 || amount > 32767) continue;
                xml += "  <Pair";
                AppendAttribute(xml, "Chars", CharText(previous.code) + CharText(next.code));
                AppendAttribute(xml, "Value", amount);
                xml += "/>\n";
                ++font.pairCount;
            }
    }
    xml += "</Font>\n";
    return true;
}

// Writes the picture, then the description, then the cache, and stops at the first failure; files
// already written stay.
bool WriteGeneratedFont(const GeneratorOptions& options, const GeneratedFont& font, std::string& error)
{
    const std::filesystem::path folder = std::filesystem::path(options.outputBase).parent_path();
    std::error_code ec;
    // The error code is not looked at: if the folder can't be made, opening the picture below
    // fails and reports it.
    if (!folder.empty()) std::filesystem::create_directories(folder, ec);
    const std::string pngPath = options.outputBase + ".png";
    png_image image;
    // libpng's simplified interface needs the structure zeroed and its version set before use.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = font.textureWidth;
    image.height = font.textureHeight;
    image.format = PNG_FORMAT_RGBA;
    std::FILE* file = vx::platform::OpenFile(pngPath, "wb");
    bool ok = file && png_image_write_to_stdio(&image, file, 0, font.rgba.data(), 0, nullptr) != 0;
    if (file) ok = std::fclose(file) == 0 && ok;
    png_image_free(&image);
    if (!ok) {
        error = "cannot write " + pngPath;
        return false;
    }

    const std::string xmlPath = options.outputBase + ".xml";
    if (!WriteBytes(xmlPath, font.description.data(), font.description.size(), error)) return false;
    if (!options.writeCache) return true;

    std::vector<unsigned char> block;
    // Built from the same text and texture size that were just written, so the cache matches the
    // two files.
    if (!vx::graphics::BuildFontData(font.description.data(), font.description.size(),
                                     static_cast<int>(font.textureWidth), static_cast<int>(font.textureHeight), block,
                                     xmlPath.c_str())) {
        error = "the description does not build";
        return false;
    }
    return WriteBytes(xmlPath + vx::graphics::kFontCacheSuffix, block.data(), block.size(), error);
}

// Returns 0 on success, 1 when generating or writing fails and 2 for wrong arguments.
int RunFontGenerator(int argc, char** argv)
{
    GeneratorOptions options;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Taken out wherever it stands, so the positions of the other arguments don't shift.
        if (arg == "--cache")
            options.writeCache = true;
        else
            positional.emplace_back(arg);
    }
    std::string error;
    const auto usage = [] {
        std::fprintf(stderr, "usage: vx-fontgen <font.ttf> <pixel size> <output base> [<ranges>...] [--cache]\n"
                             "  ranges: codes or ranges such as 32-126,0xA0-0xFF (default 32-126)\n");
        return 2;
    };
    if (positional.size() < 3) return usage();
    options.fontPath = positional[0];
    {
        const std::string& size = positional[1];
        const auto [end, ec] = std::from_chars(size.data(), size.data() + size.size(), options.pixelSize);
        // Comparing the end refuses trailing characters, so "24px" is not read as 24.
        if (size.empty() || ec != std::errc() || end != size.data() + size.size()) {
            std::fprintf(stderr, "vx-fontgen: not a pixel size: %s\n", size.c_str());
            return usage();
        }
    }
    options.outputBase = positional[2];
    for (std::size_t i = 3; i < positional.size(); ++i) {
        if (!ParseCodeRanges(positional[i], options.ranges, error)) {
            std::fprintf(stderr, "vx-fontgen: %s\n", error.c_str());
            return usage();
        }
    }
    if (positional.size() == 3) options.ranges.push_back({32, 126});

    GeneratedFont font;
    if (!GenerateFont(options, font, error)) {
        std::fprintf(stderr, "vx-fontgen: %s\n", error.c_str());
        // A size outside the limits is a wrong argument and gives 2, though GenerateFont finds it;
        // its other failures give 1.
        return options.pixelSize < kMinPixelSize || options.pixelSize > kMaxPixelSize ? 2 : 1;
    }
    // Missing characters are only reported; the font is still written and the exit code stays 0.
    for (const std::uint32_t code : font.missing)
        std::fprintf(stderr, "vx-fontgen: %s is not in the font and is left out\n", FormatCode(code).c_str());
    if (!WriteGeneratedFont(options, font, error)) {
        std::fprintf(stderr, "vx-fontgen: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s: %zu glyphs, %zu kerning pairs, texture %ux%u\n", options.outputBase.c_str(), font.codes.size(),
                font.pairCount, font.textureWidth, font.textureHeight);
    return 0;
}

} // namespace vx::tools::fontgen
