/*
 * Expands printf-style formats into narrow or UTF-16 strings. The public functions set up the
 * argument list and pass it to FormatImpl, which walks the format from left to right, takes
 * arguments in that order and appends to `out`. Texts and single characters are converted to the
 * output's encoding and padded here, while numbers go through snprintf with a rebuilt spec, apart
 * from a short path for plain integers. Arguments must match their conversions, because the format
 * alone decides which type is read.
 */
#include "core/text/Format.h"

#include "core/text/Utf.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace vx::core {

namespace {

template <class CharT>
void Append(std::basic_string<CharT>& out, std::string_view utf8);

template <>
void Append<char>(std::string& out, std::string_view utf8)
{
    out.append(utf8);
}

template <>
void Append<char16_t>(std::u16string& out, std::string_view utf8)
{
    out += Utf8ToUtf16(utf8);
}

template <class CharT>
void AppendWide(std::basic_string<CharT>& out, std::u16string_view text);

template <>
void AppendWide<char>(std::string& out, std::u16string_view text)
{
    out += Utf16ToUtf8(text);
}

template <>
void AppendWide<char16_t>(std::u16string& out, std::u16string_view text)
{
    out.append(text);
}

template <class CharT>
void Pad(std::basic_string<CharT>& out, int count)
{
    for (int i = 0; i < count; ++i) out.push_back(static_cast<CharT>(' '));
}

// The text of a "%s" argument: up to its terminator, or only up to the
// precision when one is given, because "%.*s" often takes a counted buffer
// that has no terminator (a value decoded by the XML reader) and nothing past
// the precision may be read.
template <class CharT>
std::basic_string_view<CharT> BoundedText(const CharT* text, int precision)
{
    std::size_t n = 0;
    if (precision < 0) {
        while (text[n]) ++n;
    } else {
        // The limit is tested before the character, so a counted buffer is not read at its end.
        const auto limit = static_cast<std::size_t>(precision);
        while (n < limit && text[n]) ++n;
    }
    return {text, n};
}

// Walks the format; numbers go through the C library with a rebuilt narrow
// conversion spec, texts are handled here so both widths mean UTF-16 for "%ls".
template <class CharT>
void FormatImpl(std::basic_string<CharT>& out, const CharT* fmt, std::va_list args)
{
    if (!fmt) return;
    // Room for the longest rebuilt spec: 16 characters of percent sign and flags, 10 of width, 11
    // of precision with its dot, 2 of length prefix, the conversion and the terminator make 41.
    char spec[64];
    char buf[512];
    for (const CharT* p = fmt; *p; ++p) {
        if (*p != '%') {
            // The text up to the next conversion in one append.
            const CharT* run = p;
            while (p[1] && p[1] != '%') ++p;
            out.append(run, p + 1);
            continue;
        }
        const CharT* start = p++;
        if (*p == '%') {
            out.push_back(static_cast<CharT>('%'));
            continue;
        }

        std::size_t s = 0;
        spec[s++] = '%';
        bool leftAlign = false;
        // strchr also matches a terminator, hence the test of *p first. It narrows its argument to
        // char, so in a UTF-16 format U+012D would pass for '-' without the test against 128.
        while (*p && std::strchr("-+ #0", static_cast<int>(*p)) && *p < 128) {
            if (*p == '-') leftAlign = true;
            if (s < 16) spec[s++] = static_cast<char>(*p);
            ++p;
        }
        int width = -1;
        if (*p == '*') {
            width = va_arg(args, int);
            if (width < 0) {
                leftAlign = true;
                width = -width;
            }
            ++p;
        } else if (*p >= '0' && *p <= '9') {
            width = 0;
            while (*p >= '0' && *p <= '9') {
                width = width * 10 + (*p - '0');
                // Capped at each digit, so the next step stays in range: at most 4096 * 10 + 9.
                if (width > 4096) width = 4096;
                ++p;
            }
        }
        // -1 means no precision, and so does a negative value taken for '*'. A dot without digits
        // means 0, so "%.s" yields nothing for a non-null text.
        int precision = -1;
        if (*p == '.') {
            ++p;
            precision = 0;
            if (*p == '*') {
                precision = va_arg(args, int);
                ++p;
            } else
                while (*p >= '0' && *p <= '9') {
                    precision = precision * 10 + (*p - '0');
                    if (precision > 4096) precision = 4096;
                    ++p;
                }
        }
        char len[3] = {0, 0, 0};
        if (*p == 'h' || *p == 'l') {
            len[0] = static_cast<char>(*p++);
            if (*p == len[0]) len[1] = static_cast<char>(*p++);
        } else if (*p == 'z' || *p == 'j' || *p == 't' || *p == 'L' || *p == 'I') {
            len[0] = static_cast<char>(*p++);
            // Windows' "I64" prefix.
            if (len[0] == 'I' && p[0] == '6' && p[1] == '4') {
                // Stored as "ll" so that "%I64d" reads a long long and reaches the C library as
                // "%lld".
                len[0] = 'l';
                len[1] = 'l';
                p += 2;
            }
        }
        const CharT conv = *p;
        if (!conv) {
            // The format ended inside a conversion: what was read is echoed, so "50%" comes out
            // unchanged. The break is needed because the loop's increment would step past the
            // terminator.
            out.append(start, p);
            break;
        }
        // A plain "%d", "%i" or "%u", the log's most common, without the C
        // library's parse of a rebuilt spec.
        if ((conv == 'd' || conv == 'i' || conv == 'u') && s == 1 && width < 0 && precision < 0 && !len[0]) {
            // The longest result, -2147483648, takes 11 characters.
            char digits[16];
            const int value = va_arg(args, int);
            const auto done = conv == 'u' ? std::to_chars(digits, digits + sizeof digits, static_cast<unsigned>(value))
                                          : std::to_chars(digits, digits + sizeof digits, value);
            Append(out, std::string_view(digits, static_cast<std::size_t>(done.ptr - digits)));
            continue;
        }

        auto emitText = [&](auto appendBody, std::size_t length) {
            // Width counts units of the argument, not of the output: a wide text of one unit under
            // "%3ls" gets 2 spaces even if it becomes several UTF-8 bytes.
            const int padding = width > static_cast<int>(length) ? width - static_cast<int>(length) : 0;
            if (!leftAlign) Pad(out, padding);
            appendBody();
            if (leftAlign) Pad(out, padding);
        };

        switch (conv) {
        case 's':
        case 'S': {
            // The output's width plays no part: "%s" takes narrow text, and "%ls" or "%S" takes
            // UTF-16, in both kinds of format.
            const bool wide = conv == 'S' || len[0] == 'l';
            if (wide) {
                const char16_t* t = va_arg(args, const char16_t*);
                const std::u16string_view v = t ? BoundedText(t, precision) : std::u16string_view(u"(null)");
                emitText([&] { AppendWide(out, v); }, v.size());
            } else {
                const char* t = va_arg(args, const char*);
                const std::string_view v = t ? BoundedText(t, precision) : std::string_view("(null)");
                emitText([&] { Append(out, v); }, v.size());
            }
            break;
        }
        case 'c':
        case 'C': {
            const int c = va_arg(args, int);
            if (conv == 'C' || len[0] == 'l') {
                const char16_t w = static_cast<char16_t>(c);
                emitText([&] { AppendWide(out, std::u16string_view(&w, 1)); }, 1);
            } else {
                const char n = static_cast<char>(c);
                emitText([&] { Append(out, std::string_view(&n, 1)); }, 1);
            }
            break;
        }
        case 'd':
        case 'i':
        case 'u':
        case 'x':
        case 'X':
        case 'o':
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
        case 'a':
        case 'A':
        case 'p': {
            // Completes the spec after the flags: "%0*.*f" with 8 and 3 becomes "%08.3f". The
            // stars give way to numbers because their arguments are already taken.
            if (width >= 0) s += std::snprintf(spec + s, sizeof(spec) - s, "%d", width);
            if (precision >= 0) s += std::snprintf(spec + s, sizeof(spec) - s, ".%d", precision);
            const bool isFloat = std::strchr("fFeEgGaA", static_cast<int>(conv)) != nullptr;
            // Floating-point values are passed on as double, so their length prefix is left out.
            if (!isFloat && conv != 'p') {
                for (char c : len)
                    if (c && c != 'L') spec[s++] = c;
            }
            spec[s++] = static_cast<char>(conv);
            spec[s] = 0;
            int n;
            if (conv == 'p') {
                n = std::snprintf(buf, sizeof(buf), spec, va_arg(args, void*));
            } else if (isFloat) {
                if (len[0] == 'L') {
                    // Has to be read as long double to keep the argument list in step; it is
                    // printed as double to match the spec.
                    const double v = static_cast<double>(va_arg(args, long double));
                    n = std::snprintf(buf, sizeof(buf), spec, v);
                } else {
                    n = std::snprintf(buf, sizeof(buf), spec, va_arg(args, double));
                }
            } else if (len[0] == 'l' && len[1] == 'l') {
                n = std::snprintf(buf, sizeof(buf), spec, va_arg(args, long long));
            } else if (len[0] == 'l') {
                n = std::snprintf(buf, sizeof(buf), spec, va_arg(args, long));
            } else if (len[0] == 'z' || len[0] == 't') {
                n = std::snprintf(buf, sizeof(buf), spec, va_arg(args, std::size_t));
            } else if (len[0] == 'j') {
                n = std::snprintf(buf, sizeof(buf), spec, va_arg(args, std::intmax_t));
            } else {
                // Arguments for "h" and "hh" arrive promoted to int. The prefix kept in the spec
                // makes the C library narrow them: "%hhx" with 0x1FF prints "ff".
                n = std::snprintf(buf, sizeof(buf), spec, va_arg(args, int));
            }
            // snprintf returns the full length even when `buf` is too small, so the view is held
            // to what was stored: "%600d" yields 511 characters. A negative result appends
            // nothing.
            if (n > 0)
                Append(out, std::string_view(buf, std::min<std::size_t>(static_cast<std::size_t>(n), sizeof(buf) - 1)));
            break;
        }
        // The argument is still taken, so that later conversions get theirs.
        case 'n':
            (void)va_arg(args, int*); // never written through: a format from data must not store
            break;
        // An unknown conversion is echoed and takes no value: "%q" stays "%q".
        default: out.append(start, p + 1); break;
        }
    }
}

} // namespace

void FormatAppendV(std::string& out, const char* format, std::va_list args)
{
    // FormatImpl consumes the list it is given, so it gets a copy and the caller's `args` stays
    // where it was.
    std::va_list copy;
    va_copy(copy, args);
    FormatImpl<char>(out, format, copy);
    va_end(copy);
}

std::string FormatV(const char* format, std::va_list args)
{
    std::string r;
    FormatAppendV(r, format, args);
    return r;
}

std::string Format(const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    std::string r;
    // This list is started and ended here, so it needs no copy.
    FormatImpl<char>(r, format, args);
    va_end(args);
    return r;
}

std::u16string FormatWV(const char16_t* format, std::va_list args)
{
    std::va_list copy;
    va_copy(copy, args);
    std::u16string r;
    FormatImpl<char16_t>(r, format, copy);
    va_end(copy);
    return r;
}

std::u16string FormatW(const char16_t* format, ...)
{
    std::va_list args;
    va_start(args, format);
    std::u16string r;
    FormatImpl<char16_t>(r, format, args);
    va_end(args);
    return r;
}

} // namespace vx::core
