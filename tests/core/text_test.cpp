#include "core/text/Format.h"
#include "core/text/Utf.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {
using namespace vx::core;

TEST(Utf, RoundTripsEveryPlaneAndReplacesMalformedInput)
{
    const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z"; // a é € 😀 z
    const std::u16string wide = Utf8ToUtf16(text);
    EXPECT_EQ(wide, u"a\u00e9\u20ac\U0001F600z");
    EXPECT_EQ(Utf16ToUtf8(wide), text);

    struct Case {
        std::string in;
        std::u16string out;
    };
    const Case cases[] = {
        {"\xC3", u"\uFFFD"},                     // truncated sequence
        {"\xC0\xAF", u"\uFFFD\uFFFD"},           // overlong
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"}, // encoded surrogate
        {"\xFF"
         "a",
         u"\uFFFDa"},
    };
    for (const auto& c : cases) EXPECT_EQ(Utf8ToUtf16(c.in), c.out);
    EXPECT_EQ(Utf16ToUtf8(std::u16string(1, u'\xD800')), "\xEF\xBF\xBD"); // lone surrogate
}

TEST(Format, FollowsPrintfForNarrowAndWide)
{
    EXPECT_EQ(Format("%02i:%03u [%s] %ls %5.2f|%-4d|%x", 3, 7u, "ch", u"w\u00e9", 3.14159, 42, 255),
              "03:007 [ch] w\xC3\xA9  3.14|42  |ff");
    EXPECT_EQ(FormatW(u"%ls/%s %d%%", u"dir", "file", 5), u"dir/file 5%");
    EXPECT_EQ(Format("%.2s|%5s|%lld|%zu", "abcdef", "ab", 1LL << 40, static_cast<std::size_t>(9)),
              "ab|   ab|1099511627776|9");
    EXPECT_EQ(Format("%s", static_cast<const char*>(nullptr)), "(null)");
    // A dangling conversion at the end is copied, not read.
    EXPECT_EQ(Format("100%"), "100%");
}

// Plain "%d", "%i" and "%u" are written without the C library; every other
// integer spec goes through it. Both give what snprintf gives, at the ends of
// the range too, narrow and wide.
TEST(Format, PlainIntegersMatchPrintf)
{
    const int values[] = {0, 7, -7, 2147483647, -2147483647 - 1, 1000000};
    const char* const specs[] = {"%d", "%i", "%u", "a%db", "%d%d", "%5d", "%-5d|", "%+d", "%05i", "%x", "%ld"};
    for (const int v : values)
        for (const char* spec : specs) {
            SCOPED_TRACE(std::string(spec) + " of " + std::to_string(v));
            char want[64];
            const std::string format = spec;
            if (format == "%ld")
                std::snprintf(want, sizeof want, spec, static_cast<long>(v));
            else if (format == "%d%d")
                std::snprintf(want, sizeof want, spec, v, v);
            else
                std::snprintf(want, sizeof want, spec, v);
            const std::string got = format == "%ld"    ? Format(spec, static_cast<long>(v))
                                    : format == "%d%d" ? Format(spec, v, v)
                                                       : Format(spec, v);
            EXPECT_EQ(got, want);
        }
    EXPECT_EQ(FormatW(u"kind %d, %u", -3, 4000000000u), u"kind -3, 4000000000");
}

// "%.*s" is how counted buffers are logged: the XML reader's decoded values
// have no terminator, so nothing past the precision may be read. The buffers
// below are sized exactly, so AddressSanitizer reports the first byte past them.
TEST(Format, ReadsNoFurtherThanThePrecision)
{
    struct Case {
        const char* text;
        int size;      // bytes of the unterminated buffer
        int precision; // given through "*"
        const char* expected;
    };
    const Case cases[] = {
        {"a&b", 3, 3, "a&b"},    // the whole buffer
        {"hello", 5, 2, "he"},   // less than the buffer
        {"hi\0xyz", 6, 6, "hi"}, // a terminator inside stops first
        {"abc", 3, 0, ""},       // nothing at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto narrow = std::make_unique<char[]>(c.size);
        std::memcpy(narrow.get(), c.text, c.size);
        EXPECT_EQ(Format("[%.*s]", c.precision, narrow.get()), std::string("[") + c.expected + "]");
        EXPECT_EQ(FormatW(u"[%.*s]", c.precision, narrow.get()), u"[" + Utf8ToUtf16(c.expected) + u"]");

        const auto wide = std::make_unique<char16_t[]>(c.size);
        for (int i = 0; i < c.size; ++i) wide[i] = static_cast<unsigned char>(c.text[i]);
        EXPECT_EQ(Format("[%.*ls]", c.precision, wide.get()), std::string("[") + c.expected + "]");
        EXPECT_EQ(FormatW(u"[%.*ls]", c.precision, wide.get()), u"[" + Utf8ToUtf16(c.expected) + u"]");
    }
    // A negative precision counts as none: the text runs to its terminator.
    EXPECT_EQ(Format("%.*s|%.*ls", -1, "abc", -1, u"de"), "abc|de");
}

} // namespace
