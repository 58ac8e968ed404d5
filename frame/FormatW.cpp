#include "frame/FormatW.h"

#include <cstdint>
#include <cstdio>

namespace vx::core {

namespace {

class Writer {
public:
    Writer(char16_t* buffer, std::size_t capacity) : m_Buffer(buffer), m_Limit(capacity - 1) {}
    bool Full() const { return m_Length >= m_Limit; }
    void Put(char16_t c)
    {
        if (!Full()) m_Buffer[m_Length++] = c;
    }
    void Repeat(char16_t c, int count)
    {
        for (int i = 0; i < count; ++i) Put(c);
    }
    int Finish()
    {
        m_Buffer[m_Length] = 0;
        return static_cast<int>(m_Length);
    }

private:
    char16_t* m_Buffer;
    std::size_t m_Limit;
    std::size_t m_Length = 0;
};

void PutNumber(Writer& out, std::uint64_t magnitude, bool negative, bool zeroPad, int width)
{
    char16_t digits[24];
    int n = 0;
    do {
        digits[n++] = static_cast<char16_t>(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    const int length = n + (negative ? 1 : 0);
    const int padding = width > length ? width - length : 0;
    if (zeroPad) {
        if (negative) out.Put(u'-');
        out.Repeat(u'0', padding);
    } else {
        out.Repeat(u' ', padding);
        if (negative) out.Put(u'-');
    }
    while (n > 0) out.Put(digits[--n]);
}

} // namespace

int FormatWV(char16_t* buffer, std::size_t capacity, const char16_t* format, std::va_list args)
{
    if (!buffer || capacity == 0) return 0;
    Writer out(buffer, capacity);
    if (!format) return out.Finish();
    for (const char16_t* p = format; *p && !out.Full(); ++p) {
        if (*p != u'%') {
            out.Put(*p);
            continue;
        }
        const char16_t* start = p++;
        if (*p == u'%') {
            out.Put(u'%');
            continue;
        }
        bool zeroPad = false;
        if (*p == u'0') {
            zeroPad = true;
            ++p;
        }
        int width = 0;
        while (*p >= u'0' && *p <= u'9') {
            if (width < 1000) width = width * 10 + (*p - u'0');
            ++p;
        }
        int precision = -1;
        if (*p == u'.') {
            ++p;
            precision = 0;
            while (*p >= u'0' && *p <= u'9') {
                if (precision < 100) precision = precision * 10 + (*p - u'0');
                ++p;
            }
        }
        if (*p == u'l') ++p;
        const char16_t conversion = *p;
        if (!conversion) break;
        switch (conversion) {
        case u's': {
            const char16_t* text = va_arg(args, const char16_t*);
            if (!text) text = u"";
            int length = 0;
            while (text[length]) ++length;
            out.Repeat(u' ', width > length ? width - length : 0);
            for (int i = 0; i < length; ++i) out.Put(text[i]);
            break;
        }
        case u'i':
        case u'd': {
            const std::int32_t v = va_arg(args, std::int32_t);
            const bool negative = v < 0;
            const std::uint64_t magnitude =
                negative ? static_cast<std::uint64_t>(-static_cast<std::int64_t>(v)) : static_cast<std::uint64_t>(v);
            PutNumber(out, magnitude, negative, zeroPad, width);
            break;
        }
        case u'u': PutNumber(out, va_arg(args, std::uint32_t), false, zeroPad, width); break;
        case u'f': {
            // The conversion from "%" through "f" goes to the C library as it stands.
            char conversionText[32];
            std::size_t n = 0;
            for (const char16_t* q = start; q <= p && n + 1 < sizeof(conversionText); ++q)
                if (*q < 0x80) conversionText[n++] = static_cast<char>(*q);
            conversionText[n] = 0;
            char work[32];
            const double v = va_arg(args, double);
            std::snprintf(work, sizeof(work), conversionText, v);
            // A result longer than the work buffer or the room left is cut.
            for (const char* w = work; *w; ++w) out.Put(static_cast<char16_t>(static_cast<unsigned char>(*w)));
            break;
        }
        default: out.Put(conversion); break;
        }
    }
    return out.Finish();
}

int FormatW(char16_t* buffer, std::size_t capacity, const char16_t* format, ...)
{
    std::va_list args;
    va_start(args, format);
    const int n = FormatWV(buffer, capacity, format, args);
    va_end(args);
    return n;
}

} // namespace vx::core
