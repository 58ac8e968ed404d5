#include "core/math/Parse.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <system_error>

namespace vx::misc {

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// A number too large or too small for a float: tell overflow from underflow by
// the exponent's sign, or without an exponent by a non-zero integer part.
float OutOfRangeMagnitude(const char* begin, const char* end, bool hex)
{
    const char marker = hex ? 'p' : 'e';
    for (const char* c = begin; c < end; ++c) {
        if (Lower(*c) == marker) {
            return (c + 1 < end && c[1] == '-') ? 0.0f : std::numeric_limits<float>::infinity();
        }
    }
    for (const char* c = begin; c < end && *c != '.'; ++c) {
        if (*c != '0') return std::numeric_limits<float>::infinity();
    }
    return 0.0f;
}

// One "%f" conversion: leading white space, an optional sign, then a decimal or
// 0x hexadecimal float, "inf" or "nan". Advances p and writes out only on success.
bool ScanFloat(const char*& p, const char* end, float& out)
{
    const char* s = p;
    while (s < end && IsSpace(*s)) ++s;
    bool negative = false;
    if (s < end && (*s == '+' || *s == '-')) {
        negative = *s == '-';
        ++s;
    }
    if (s < end && (*s == '+' || *s == '-')) return false;

    float value = 0.0f;
    bool hex = false;
    const char* digits = s;
    std::from_chars_result r{s, std::errc::invalid_argument};
    if (end - s >= 3 && s[0] == '0' && Lower(s[1]) == 'x' && s[2] != '+' && s[2] != '-') {
        digits = s + 2;
        r = std::from_chars(digits, end, value, std::chars_format::hex);
        hex = r.ec != std::errc::invalid_argument;
    }
    if (!hex) {
        digits = s;
        r = std::from_chars(digits, end, value, std::chars_format::general);
    }
    if (r.ec == std::errc::invalid_argument) return false;
    if (r.ec == std::errc::result_out_of_range) value = OutOfRangeMagnitude(digits, r.ptr, hex);
    out = negative ? -value : value;
    p = r.ptr;
    return true;
}

// Magnitude digits in the given base, saturating at 2^64 - 1. Returns the end of
// the digits (begin when there are none).
const char* ScanMagnitude(const char* begin, const char* end, int base, std::uint64_t& magnitude)
{
    std::uint64_t value = 0;
    const std::from_chars_result r = std::from_chars(begin, end, value, base);
    if (r.ec == std::errc::invalid_argument) return begin;
    magnitude = r.ec == std::errc::result_out_of_range ? std::numeric_limits<std::uint64_t>::max() : value;
    return r.ptr;
}

// Signed value of a magnitude, saturating at the limits of int64_t (strtol on a
// 64-bit long).
std::int64_t ApplySign(std::uint64_t magnitude, bool negative)
{
    constexpr std::uint64_t kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (negative) {
        if (magnitude > kMax) return std::numeric_limits<std::int64_t>::min();
        return -static_cast<std::int64_t>(magnitude);
    }
    return magnitude > kMax ? std::numeric_limits<std::int64_t>::max() : static_cast<std::int64_t>(magnitude);
}

// One "%i" conversion: white space, sign, then the base from the prefix (0x hex,
// 0 octal, else decimal), as a saturated 64-bit long. Advances p and writes out
// only on success.
bool ScanInteger(const char*& p, const char* end, std::int64_t& out)
{
    const char* s = p;
    while (s < end && IsSpace(*s)) ++s;
    bool negative = false;
    if (s < end && (*s == '+' || *s == '-')) {
        negative = *s == '-';
        ++s;
    }
    int base = 10;
    const char* digits = s;
    if (s < end && *s == '0') {
        if (end - s >= 3 && Lower(s[1]) == 'x' && IsHexDigit(s[2])) {
            base = 16;
            digits = s + 2;
        } else {
            base = 8;
        }
    }
    std::uint64_t magnitude = 0;
    const char* after = ScanMagnitude(digits, end, base, magnitude);
    if (after == digits) return false;
    out = ApplySign(magnitude, negative);
    p = after;
    return true;
}

// "%hi": the long result narrowed to 16 bits as the C library does.
bool ScanShortInteger(const char*& p, const char* end, std::int16_t& out)
{
    std::int64_t value = 0;
    if (!ScanInteger(p, end, value)) return false;
    out = static_cast<std::int16_t>(value);
    return true;
}

// The standard signed decimal conversion into 32 bits: white space, sign, digits;
// no digits give 0; values beyond the limits saturate.
std::int32_t ParseDecimalInt32(const char* p, const char* end)
{
    while (p < end && IsSpace(*p)) ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    std::uint64_t magnitude = 0;
    ScanMagnitude(p, end, 10, magnitude);
    const std::int64_t value = ApplySign(magnitude, negative);
    return SaturateToInt(value);
}

} // namespace

FloatVector ParseFloatVector(std::string_view text)
{
    FloatVector v;
    if (text.empty()) return v;
    const char* p = text.data();
    const char* end = p + text.size();
    if (!ScanFloat(p, end, v.X)) return v;
    // The blank between the two conversions matches any white space, also none,
    // which the second conversion skips itself.
    ScanFloat(p, end, v.Y);
    return v;
}

std::size_t ParseIntegers(std::string_view text, std::int32_t* values, std::size_t count)
{
    const char* p = text.data();
    const char* end = p + text.size();
    std::size_t read = 0;
    for (; read < count; ++read) {
        std::int64_t value = 0;
        if (!ScanInteger(p, end, value)) break;
        values[read] = static_cast<std::int32_t>(value);
    }
    return read;
}

Color ParseColor(std::string_view text)
{
    if (text.empty()) return Color(0, 0, 0, 0);
    const char* p = text.data();
    const char* end = p + text.size();
    if (*p == '#') {
        Color c;
        std::int16_t* channels[4] = {&c.A, &c.R, &c.G, &c.B};
        ++p;
        for (std::int16_t* channel : channels) {
            if (!ScanShortInteger(p, end, *channel)) break;
        }
        return c;
    }
    return Color(static_cast<std::uint32_t>(ParseDecimalInt32(p, end)));
}

} // namespace vx::misc
