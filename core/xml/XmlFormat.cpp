/*
 * Turns numbers, vectors, rectangles, colours and plain text into strings for XML output. The
 * Append helpers add to a string the caller owns, while most of the exported functions take a
 * cleared thread-local string, append to it and return a pointer into it. Composite values are
 * written as their components in a fixed order with one space between them. Floats go through a
 * list helper that chooses the decimals for each component separately.
 */
#include "core/xml/XmlFormat.h"

#include "core/text/Utf.h"

#include <charconv>
#include <cmath>
#include <initializer_list>

namespace vx::core {

namespace {

// printf's "%.*f", without the locale's decimal separator.
void AppendFixed(std::string& out, float value, int decimals)
{
    // The largest float has 39 integer digits, so with sign, point and three decimals the text
    // takes at most 44 characters.
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (ec == std::errc()) out.append(buffer, end);
}

void AppendInt(std::string& out, long long value)
{
    char buffer[24];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (ec == std::errc()) out.append(buffer, end);
}

void AppendFloats(std::string& out, std::initializer_list<float> values)
{
    bool first = true;
    for (float v : values) {
        if (!first) out.push_back(' ');
        first = false;
        // Each value picks its own decimals, so {1.5, 2} gives "1.500 2".
        AppendFixed(out, v, FloatDecimals(v));
    }
}

// One result buffer per function and thread.
template <typename Tag>
std::string& Buffer()
{
    // The string belongs to the template instance. Each caller declares a local struct Tag, which
    // is a distinct type every time, and so gets a string that no other function clears.
    thread_local std::string buffer;
    buffer.clear();
    return buffer;
}

} // namespace

void AppendEscapedXml(std::string& out, std::string_view text)
{
    static const char kHex[] = "0123456789ABCDEF";
    for (char c : text) {
        // Where char is signed, UTF-8 bytes from 0x80 up are negative and would pass for control
        // characters below without this cast.
        const auto b = static_cast<unsigned char>(c);
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default:
            if (b < 32) {
                out += "&#x";
                out.push_back(kHex[b >> 4]);
                out.push_back(kHex[b & 15]);
                out.push_back(';');
            } else {
                out.push_back(c);
            }
        }
    }
}

const char* EscapeXml(std::string_view text)
{
    struct Tag;
    std::string& out = Buffer<Tag>();
    AppendEscapedXml(out, text);
    return out.c_str();
}

const char* EscapeXmlW(std::u16string_view text)
{
    struct Tag;
    std::string& out = Buffer<Tag>();
    AppendEscapedXml(out, Utf16ToUtf8(text));
    return out.c_str();
}

const char* EscapeXmlAnsi(std::string_view text)
{
    struct Tag;
    std::string& out = Buffer<Tag>();
    AppendEscapedXml(out, Utf16ToUtf8(AnsiToWide(text)));
    return out.c_str();
}

int FloatDecimals(float x)
{
    // 2.5 leaves 500 and gives 3, while -4 leaves zero and gives 0. NaN and infinity both leave
    // NaN, which is unequal to zero, and give 3.
    const float fraction = (x - std::trunc(x)) * 1000.0f;
    return fraction == 0.0f ? 0 : 3;
}

const char* FormatInt(int value)
{
    struct Tag;
    std::string& out = Buffer<Tag>();
    AppendInt(out, value);
    return out.c_str();
}

// These are literals, so the pointer stays valid after later calls.
const char* FormatBool(bool value) { return value ? "true" : "false"; }

const char* FormatFloat(float value)
{
    struct Tag;
    std::string& out = Buffer<Tag>();
    AppendFloats(out, {value});
    return out.c_str();
}

const char* FormatFloatVector(const vx::misc::FloatVector& value)
{
    struct Tag;
    std::string& out = Buffer<Tag>();
    AppendFloats(out, {value.X, value.Y});
    return out.c_str();
}

const char* FormatIntVector(const vx::misc::IntVector& value)
{
    struct Tag;
    std::string& out = Buffer<Tag>();
    AppendInt(out, value.X);
    out.push_back(' ');
    AppendInt(out, value.Y);
    return out.c_str();
}

const char* FormatShortPair(std::int16_t first, std::int16_t second)
{
    struct Tag;
    std::string& out = Buffer<Tag>();
    AppendInt(out, first);
    out.push_back(' ');
    AppendInt(out, second);
    return out.c_str();
}

const char* FormatFloatRect(const vx::misc::FloatRect& value)
{
    struct Tag;
    std::string& out = Buffer<Tag>();
    AppendFloats(out, {value.X, value.Y, value.Width, value.Height});
    return out.c_str();
}

const char* FormatFloatBox(const vx::misc::FloatBox& value)
{
    struct Tag;
    std::string& out = Buffer<Tag>();
    AppendFloats(out, {value.Min.X, value.Min.Y, value.Max.X, value.Max.Y});
    return out.c_str();
}

const char* FormatFloatQuad(const vx::misc::FloatQuad& value)
{
    struct Tag;
    std::string& out = Buffer<Tag>();
    const auto& c = value.Corners;
    AppendFloats(out, {c[0].X, c[0].Y, c[1].X, c[1].Y, c[2].X, c[2].Y, c[3].X, c[3].Y});
    return out.c_str();
}

const char* FormatColor(const vx::misc::Color& value)
{
    struct Tag;
    std::string& out = Buffer<Tag>();
    // The cast turns the top alpha bit into the sign: 0xFFFFFFFF is written as -1 and 0xFF000000
    // as -16777216.
    AppendInt(out, static_cast<std::int32_t>(value.ToArgb()));
    return out.c_str();
}

} // namespace vx::core
