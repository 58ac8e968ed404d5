// The frame's own wide formatter into a bounded buffer.
#include "core/text/Utf.h"
#include "frame/FormatW.h"

#include <gtest/gtest.h>

namespace {

using vx::core::FormatW;

// Formats into UTF-16 stack buffers and checks both the text, converted to UTF-8 here for
// comparing, and the returned length; one test varies the capacity, the other the conversions.
std::string U8(const char16_t* s) { return vx::core::Utf16ToUtf8(s); }

TEST(FormatW, CapacityBoundsTheOutput)
{
    // Filled with x rather than zeros so that a stray write shows: the largest capacity passed
    // below is 5, so buf[7] must still be x at the end.
    char16_t buf[8] = {u'x', u'x', u'x', u'x', u'x', u'x', u'x', u'x'};
    EXPECT_EQ(FormatW(buf, 0, u"abc"), 0);
    EXPECT_EQ(buf[0], u'x') << "capacity 0 writes nothing";
    EXPECT_EQ(FormatW(buf, 1, u"abc"), 0);
    EXPECT_EQ(buf[0], 0);
    EXPECT_EQ(FormatW(buf, 4, u"abcdef"), 3);
    EXPECT_EQ(U8(buf), "abc");
    // A number cut by the capacity is cut, not overrun.
    EXPECT_EQ(FormatW(buf, 4, u"%i", 123456), 3);
    EXPECT_EQ(U8(buf), "123");
    EXPECT_EQ(FormatW(buf, 5, u"%f", 3.5), 4);
    EXPECT_EQ(U8(buf), "3.50");
    EXPECT_EQ(buf[7], u'x');
}

TEST(FormatW, Conversions)
{
    char16_t buf[64];
    const auto check = [&](int n, const char* expected) {
        EXPECT_EQ(U8(buf), expected);
        // The result counts characters without the terminator. It can be compared with a byte
        // count because the expected strings are plain ASCII.
        EXPECT_EQ(n, static_cast<int>(std::string(expected).size()));
    };
    check(FormatW(buf, 64, u"%05i", 42), "00042");
    // The minus counts as an unknown conversion: it is written out, 1d follows as ordinary text,
    // and the 7 is never taken.
    check(FormatW(buf, 64, u"%5i|%-1d", 42, 7), "   42|-1d");
    check(FormatW(buf, 64, u"%05i", -42), "-0042");
    check(FormatW(buf, 64, u"%i", -2147483647 - 1), "-2147483648");
    check(FormatW(buf, 64, u"%5s", u"ab"), "   ab");
    check(FormatW(buf, 64, u"%ls and %s", u"wide", u"more"), "wide and more");
    check(FormatW(buf, 64, u"100%%"), "100%");
    // An unknown conversion writes its letter and takes no argument.
    check(FormatW(buf, 64, u"%x%i", 5), "x5");
    check(FormatW(buf, 64, u"%u", 4000000000u), "4000000000");
    check(FormatW(buf, 64, u"%.2f", 1.005), "1.00");
    check(FormatW(buf, 64, u"%s", static_cast<const char16_t*>(nullptr)), "");
    check(FormatW(buf, 64, u"end%"), "end");
}

} // namespace
