/*
 * Turns an XML font description into one flat block and checks such blocks before use.
 * BuildFontData lets the parser callbacks fill a ParseState: the element start picks the attribute
 * handler, and the end of a "Char" stores its glyph in a sorted map. Kerning pairs are handed to
 * their glyphs after the whole text is read, then header, glyph records and pairs are written in
 * that order. CheckFontData tests the same layout, including the ascending order that CFont's
 * binary searches need.
 */
#include "graphics/font/FontData.h"

#include "core/log/Log.h"
#include "core/text/Utf.h"
#include "core/xml/XmlReader.h"

#include <charconv>
#include <cmath>
#include <map>
#include <set>
#include <string_view>
#include <system_error>
#include <utility>

namespace vx::graphics {

using vx::core::CLog;

// ---- Checking a block ----

namespace {

const FontData* Refuse(std::string* reason, const char* why)
{
    if (reason) *reason = why;
    return nullptr;
}

} // namespace

// Nothing is copied: the result is data itself seen as a FontData, so the bytes have to stay in
// place as long as it is used. Each check guards the reads of the ones after it, so their order
// matters.
const FontData* CheckFontData(const void* data, std::size_t size, std::string* reason)
{
    if (!data || size < kFontHeaderSize) return Refuse(reason, "shorter than its header");
    const auto* header = static_cast<const FontData*>(data);
    if (header->Magic() != kFontDataMagic) return Refuse(reason, "wrong magic or version");
    if (header->TotalSize() != size) return Refuse(reason, "stored size differs from the file size");
    const std::uint64_t glyphCount = header->GlyphCount();
    // Dividing the space left avoids a product that could overflow: with room for 10 records, a
    // count of 11 fails.
    if (glyphCount > (size - kFontHeaderSize) / kFontGlyphSize) return Refuse(reason, "glyph count exceeds the block");
    const std::uint64_t pairArea = kFontHeaderSize + glyphCount * kFontGlyphSize;
    const FontGlyph* glyphs = header->GetGlyphs();
    for (std::uint64_t i = 0; i < glyphCount; ++i) {
        const FontGlyph& g = glyphs[i];
        // Equal codes fail as well, since a search could reach just one of them.
        if (i > 0 && g.Code() <= glyphs[i - 1].Code()) return Refuse(reason, "glyphs are not sorted by code");
        const std::uint64_t count = g.PairCount();
        if (count == 0) continue;
        const std::uint64_t offset = g.PairOffset();
        // The subtraction is reached just when offset is at most size, so it cannot wrap below
        // zero.
        if (offset < pairArea || offset > size || count > (size - offset) / kFontPairSize)
            return Refuse(reason, "kerning pairs lie outside the block");
        const FontKerningPair* pairs = header->GetPairs(g);
        for (std::uint64_t k = 1; k < count; ++k)
            if (pairs[k].Previous() <= pairs[k - 1].Previous()) return Refuse(reason, "kerning pairs are not sorted");
    }
    return header;
}

// ---- Building a block from a description ----

namespace {

// Names in a description match a keyword without regard to case over the
// length of the name in the file, so an abbreviation counts as the first
// keyword it begins.
bool MatchesKeyword(std::string_view name, std::string_view keyword)
{
    if (name.empty() || name.size() > keyword.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        unsigned char a = static_cast<unsigned char>(name[i]);
        unsigned char b = static_cast<unsigned char>(keyword[i]);
        if (a >= 'A' && a <= 'Z') a = static_cast<unsigned char>(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z') b = static_cast<unsigned char>(b - 'A' + 'a');
        if (a != b) return false;
    }
    return true;
}

// The first match in table order wins: "P" means "Padding" and not "PixHeight", "Kern" means
// "KernPairs". Moving a keyword changes what abbreviations mean.
template <std::size_t N>
int MatchKeyword(std::string_view name, const std::string_view (&keywords)[N])
{
    for (std::size_t i = 0; i < N; ++i)
        if (MatchesKeyword(name, keywords[i])) return static_cast<int>(i);
    return -1;
}

enum EElement : std::uintptr_t { kOther = 0, kFont = 1, kChar = 2, kPair = 3 };
constexpr std::string_view kElements[] = {"Font", "Char", "Pair"};

// Each value is the index of its keyword in the table below, so both lists have to change
// together; the same holds for the two enums after it.
enum EFontAttribute { kPadding, kSpace, kPixHeight, kBaseline, kSymbolGap, kLineGap, kKernPairs, kKernData, kVersion };
constexpr std::string_view kFontAttributes[] = {"Padding", "Space",     "PixHeight", "Baseline", "SymbolGap",
                                                "LineGap", "KernPairs", "KernData",  "Version"};
enum ECharAttribute { kRect, kWidth, kCode, kTopOffset };
constexpr std::string_view kCharAttributes[] = {"Rect", "Width", "Code", "TopOffset"};
enum EPairAttribute { kChars, kValue };
constexpr std::string_view kPairAttributes[] = {"Chars", "Value"};

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The leading decimal integer of text (after blanks and an optional "+"),
// advancing text past it; 0 when there is none or it does not fit 32 bits.
std::int32_t TakeInt(std::string_view& text)
{
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
    // std::from_chars takes no leading plus, so it is dropped; "+-5" keeps it and fails, instead
    // of being read as -5.
    if (text.size() > 1 && text[0] == '+' && text[1] != '-') text.remove_prefix(1);
    std::int32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec == std::errc()) {
        // Successive calls walk a list parted by blanks: "10 20" gives 10, then 20. In "1,2" the
        // rest ",2" does not parse and counts as 0.
        text.remove_prefix(static_cast<std::size_t>(end - text.data()));
        return value;
    }
    // Skip the token that did not parse so the next number can be read.
    while (!text.empty() && !IsSpace(text.front())) text.remove_prefix(1);
    return 0;
}

std::int32_t ParseInt(std::string_view text) { return TakeInt(text); }

// A decimal number truncated toward zero and kept in one byte.
std::uint8_t ParseByteNumber(std::string_view text)
{
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
    if (text.size() > 1 && text[0] == '+' && text[1] != '-') text.remove_prefix(1);
    double value = 0.0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    (void)end;
    // "inf" and "nan" parse without error, so they have to be caught separately.
    if (ec != std::errc() || !std::isfinite(value)) return 0;
    value = std::trunc(value);
    if (value > 2147483647.0) value = 2147483647.0;
    if (value < -2147483648.0) value = -2147483648.0;
    // Just the low byte remains: 300.7 becomes 300 and then 44, and -1 becomes 255.
    return static_cast<std::uint8_t>(static_cast<std::int64_t>(value));
}

// Callers subtract in 64 bits and cut the result here, so extreme metrics wrap around instead of
// overflowing a signed int.
std::int32_t Wrap32(std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); }

struct GlyphEntry {
    char16_t code = 0;
    std::uint8_t advance = 0;
    std::uint8_t top = 0;
    std::int16_t x = 0, y = 0, width = 0, height = 0;
    float left = 0, topF = 0, right = 0, bottom = 0;
    std::map<char16_t, std::int16_t> pairs; // previous character -> amount
};

struct ParseState {
    const char* sourceName = "";
    bool sawElement = false;
    // Header metrics.
    std::int32_t padLeft = 0, padRight = 0, padTop = 0, padBottom = 0;
    std::int32_t space = 0, pixelHeight = 0, baseline = 0, symbolGap = 0, lineGap = 0;
    // Stays 0 when the file gives no "Version", which the height rule in OnCharAttribute treats as
    // older than 2.
    std::int32_t version = 0;
    // The "Char" being read: attributes it omits keep the previous one's values.
    GlyphEntry current;
    std::map<char16_t, GlyphEntry> glyphs;
    // Pair texts in document order; the first amount of a text wins.
    std::u16string chars;
    std::vector<std::pair<std::u16string, std::int32_t>> pairTexts;
    std::set<std::u16string> storedTexts;
};

void OnElementStart(void* user, vx::core::XmlElement* stack, int depth)
{
    auto& s = *static_cast<ParseState*>(user);
    s.sawElement = true;
    const int kind = MatchKeyword(stack[depth].Name(), kElements);
    // Kept on the element's stack entry so that its attributes and its end need not match the name
    // again. Depth is not considered: a "Char" counts wherever it is nested.
    stack[depth].user[0] = kind < 0 ? kOther : static_cast<std::uintptr_t>(kind + 1);
}

// Attributes act in the order of the file, and later ones use earlier results. Padding "1 2 1 3"
// and then PixHeight 32 give 32 - 2 - 3 = 27, and a following Baseline of 6 gives 27 - 6 = 21.
// With Baseline ahead of PixHeight, the 6 would be taken from 0 instead.
void OnFontAttribute(ParseState& s, int attribute, std::string_view value)
{
    switch (attribute) {
    case kPadding: {
        const std::int32_t left = TakeInt(value);
        const std::int32_t top = TakeInt(value);
        const std::int32_t right = TakeInt(value);
        const std::int32_t bottom = TakeInt(value);
        s.padLeft = left;
        s.padRight = right;
        s.padTop = top;
        s.padBottom = bottom;
        break;
    }
    case kSpace: s.space = ParseInt(value); break;
    case kPixHeight: s.pixelHeight = Wrap32(std::int64_t(ParseInt(value)) - s.padTop - s.padBottom); break;
    case kBaseline: s.baseline = Wrap32(std::int64_t(s.pixelHeight) - ParseInt(value)); break;
    case kSymbolGap: s.symbolGap = ParseInt(value); break;
    case kLineGap: s.lineGap = ParseInt(value); break;
    case kVersion: s.version = ParseInt(value); break;
    default: break; // "KernPairs", "KernData"
    }
}

void OnCharAttribute(ParseState& s, int attribute, std::string_view value)
{
    GlyphEntry& g = s.current;
    switch (attribute) {
    case kRect: {
        const auto left = static_cast<std::int16_t>(TakeInt(value));
        const auto top = static_cast<std::int16_t>(TakeInt(value));
        const auto right = static_cast<std::int16_t>(TakeInt(value));
        const auto bottom = static_cast<std::int16_t>(TakeInt(value));
        g.x = left;
        g.y = top;
        g.width = static_cast<std::int16_t>(right - left);
        // Below version 2 the bottom row counts as part of the glyph: top 10 and bottom 19 give a
        // height of 10, from version 2 on 9. The version must come before the rectangles to have
        // an effect.
        g.height = static_cast<std::int16_t>(bottom - top + (s.version < 2 ? 1 : 0));
        break;
    }
    case kWidth: g.advance = ParseByteNumber(value); break;
    case kCode: {
        const std::u16string wide = vx::core::Utf8ToUtf16(value);
        // Just the first UTF-16 unit counts, so a character outside the basic plane is stored
        // under its high surrogate.
        g.code = wide.empty() ? u'\0' : wide[0];
        break;
    }
    case kTopOffset: g.top = static_cast<std::uint8_t>(ParseInt(value)); break;
    default: break;
    }
}

void OnPairAttribute(ParseState& s, int attribute, std::string_view value)
{
    if (attribute == kChars) {
        s.chars = vx::core::Utf8ToUtf16(value);
    } else if (attribute == kValue) {
        // "Value" completes the pair with the text read last, so "Chars" has to precede it within
        // the element.
        if (s.storedTexts.insert(s.chars).second) s.pairTexts.emplace_back(s.chars, ParseInt(value));
    }
}

void OnAttribute(void* user, vx::core::XmlElement* stack, int depth, std::string_view name, std::string_view value,
                 bool)
{
    auto& s = *static_cast<ParseState*>(user);
    const std::uintptr_t kind = stack[depth].user[0];
    if (kind == kOther) return;
    if (value.size() > kFontMaxValueLength) {
        CLog::Instance().Write(kFontLogChannel, CLog::Warning,
                               "Font description '%s': a value of %zu bytes is too long and is ignored", s.sourceName,
                               value.size());
        return;
    }
    if (kind == kFont) {
        const int a = MatchKeyword(name, kFontAttributes);
        if (a >= 0) OnFontAttribute(s, a, value);
    } else if (kind == kChar) {
        const int a = MatchKeyword(name, kCharAttributes);
        if (a >= 0) OnCharAttribute(s, a, value);
    } else {
        const int a = MatchKeyword(name, kPairAttributes);
        if (a >= 0) OnPairAttribute(s, a, value);
    }
}

void OnElementEnd(void* user, vx::core::XmlElement* stack, int depth)
{
    auto& s = *static_cast<ParseState*>(user);
    if (stack[depth].user[0] != kChar) return;
    // Copied, not moved, because the next "Char" starts from these values.
    GlyphEntry g = s.current;
    g.pairs.clear();
    // A code seen again replaces the earlier glyph, also when it was merely inherited from the
    // "Char" before.
    s.glyphs[g.code] = std::move(g);
}

// Copying bytes lets the offset be unaligned; numbers are stored in the machine's own byte order.
void Put16(std::vector<unsigned char>& b, std::size_t at, std::uint16_t v) { std::memcpy(&b[at], &v, 2); }
void Put32(std::vector<unsigned char>& b, std::size_t at, std::uint32_t v) { std::memcpy(&b[at], &v, 4); }
void PutI32(std::vector<unsigned char>& b, std::size_t at, std::int32_t v) { std::memcpy(&b[at], &v, 4); }
void PutF(std::vector<unsigned char>& b, std::size_t at, float v) { std::memcpy(&b[at], &v, 4); }

} // namespace

bool BuildFontData(const char* text, std::size_t length, int surfaceWidth, int surfaceHeight,
                   std::vector<unsigned char>& block, const char* sourceName)
{
    block.clear();
    ParseState s;
    s.sourceName = sourceName ? sourceName : "";
    const bool parsed =
        vx::core::ParseXml(text, length, &s, OnElementStart, OnAttribute, nullptr, OnElementEnd, nullptr);
    if (!s.sawElement) {
        CLog::Instance().Write(kFontLogChannel, CLog::Error, "Font description '%s' is not an XML document",
                               s.sourceName);
        return false;
    }
    if (!parsed)
        CLog::Instance().Write(kFontLogChannel, CLog::Warning,
                               "Font description '%s' is malformed; the glyphs read before the fault are kept",
                               s.sourceName);

    // Pairs go to the glyph of their second character, keyed by the first.
    std::size_t storedPairTexts = 0;
    for (const auto& [chars, amount] : s.pairTexts) {
        if (chars.size() < 2) continue;
        // Counted before the glyph is known, so this is an upper bound; places left over stay zero
        // at the end of the block.
        ++storedPairTexts;
        const auto glyph = s.glyphs.find(chars[1]);
        if (glyph == s.glyphs.end()) continue;
        // "AV" with -2 is stored at V under A, the way GetKerning asks for it. Texts such as "AV"
        // and "AVx" mean the same pair, and emplace keeps the first.
        glyph->second.pairs.emplace(chars[0], static_cast<std::int16_t>(amount));
    }

    const bool sized = surfaceWidth > 0 && surfaceHeight > 0;
    for (auto& [code, g] : s.glyphs) {
        if (!sized) continue;
        const float w = static_cast<float>(surfaceWidth);
        const float h = static_cast<float>(surfaceHeight);
        // On a surface 256 wide, x 32 and width 16 give 0.125 and 0.1875. Without a surface size
        // the fractions stay 0.
        g.left = static_cast<float>(g.x) / w;
        g.topF = static_cast<float>(g.y) / h;
        g.right = static_cast<float>(g.x + g.width) / w;
        g.bottom = static_cast<float>(g.y + g.height) / h;
    }
    // Space and line feed are set whatever the file says.
    GlyphEntry space;
    space.code = u' ';
    space.advance = static_cast<std::uint8_t>(s.space);
    // Replaces any space from the file together with the pairs just attached to it.
    s.glyphs[u' '] = space;
    GlyphEntry lineFeed;
    lineFeed.code = u'\n';
    s.glyphs[u'\n'] = lineFeed;

    const std::size_t glyphCount = s.glyphs.size();
    const std::size_t size = kFontHeaderSize + kFontGlyphSize * glyphCount + kFontPairSize * storedPairTexts;
    block.assign(size, 0);
    Put32(block, 0, kFontDataMagic);
    Put32(block, 4, static_cast<std::uint32_t>(size));
    PutI32(block, 8, s.pixelHeight);
    PutI32(block, 12, s.space);
    PutI32(block, 16, s.lineGap);
    PutI32(block, 20, s.symbolGap);
    PutI32(block, 24, s.baseline);
    PutI32(block, 28, s.padLeft);
    PutI32(block, 32, s.padRight);
    PutI32(block, 36, s.padTop);
    PutI32(block, 40, s.padBottom);
    Put32(block, 44, static_cast<std::uint32_t>(glyphCount));

    std::size_t at = kFontHeaderSize;
    // The pairs begin right behind the last glyph record, the lowest offset CheckFontData accepts.
    std::size_t pairAt = kFontHeaderSize + kFontGlyphSize * glyphCount;
    for (const auto& [code, g] : s.glyphs) {
        Put16(block, at, static_cast<std::uint16_t>(code));
        block[at + 2] = g.advance;
        block[at + 3] = g.top;
        Put16(block, at + 4, static_cast<std::uint16_t>(g.x));
        Put16(block, at + 6, static_cast<std::uint16_t>(g.y));
        Put16(block, at + 8, static_cast<std::uint16_t>(g.width));
        Put16(block, at + 10, static_cast<std::uint16_t>(g.height));
        PutF(block, at + 12, g.left);
        PutF(block, at + 16, g.topF);
        PutF(block, at + 20, g.right);
        PutF(block, at + 24, g.bottom);
        Put32(block, at + 28, static_cast<std::uint32_t>(g.pairs.size()));
        // The implicit glyphs carry no pairs and are all zero but the space's advance.
        const bool implicit = code == u' ' || code == u'\n';
        // Other glyphs get the running position even without pairs; their count of 0 keeps it from
        // being used.
        Put32(block, at + 32, implicit ? 0u : static_cast<std::uint32_t>(pairAt));
        // pairAt moves on through all glyphs, so their pairs lie one after another without
        // overlap, each group sorted by the map.
        for (const auto& [previous, amount] : g.pairs) {
            Put16(block, pairAt, static_cast<std::uint16_t>(previous));
            Put16(block, pairAt + 2, static_cast<std::uint16_t>(amount));
            pairAt += kFontPairSize;
        }
        at += kFontGlyphSize;
    }
    return true;
}

} // namespace vx::graphics
