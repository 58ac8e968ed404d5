/*
 * Checks that Unix seconds survive a round trip through local date text, that malformed text is
 * refused, and that formatting into too small a buffer fails.
 */
#include "core/time/DateTime.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace vx::core;

TEST(DateTime, LocalDateTimeTextRoundTrips)
{
    std::int64_t now = 0;
    GetCurrentUnixTime(now);
    EXPECT_GT(now, 1600000000);
    // 2024-03-05 12:00:00 UTC: early March in every time zone.
    for (std::int64_t t : {now, std::int64_t{1709640000}, std::int64_t{86400 * 365}}) {
        char text[32];
        ASSERT_TRUE(FormatLocalDateTime(t, text, sizeof text)) << t;
        // Four year digits, five fields of two digits and five dots: 4 + 10 + 5 = 19.
        ASSERT_EQ(std::strlen(text), 19u) << text;
        for (int dot : {4, 7, 10, 13, 16}) EXPECT_EQ(text[dot], '.') << text;
        std::int64_t back = 0;
        ASSERT_TRUE(ParseLocalDateTime(back, text)) << text;
        EXPECT_EQ(back, t) << text;
    }
    char text[32];
    // 2024 is written as 0124 and March as 02; day and hour are not compared, as they depend on
    // the local zone.
    ASSERT_TRUE(FormatLocalDateTime(1709640000, text, sizeof text));
    // Year counted from 1900, month from 0.
    EXPECT_EQ(std::string(text, 8), "0124.02.");
}

TEST(DateTime, MalformedTextsAndSmallBuffersFail)
{
    for (const char* text : {"", "0124.02.05.10.20", "0124.02.05.10.20.30x", "x124.02.05.10.20.30", "0124..02.05.10.20",
                             "0124.02.05.10.20.30.", "99999999999.0.0.0.0.0", "0124 02 05 10 20 30"}) {
        std::int64_t out = 42;
        EXPECT_FALSE(ParseLocalDateTime(out, text)) << text;
    }
    std::int64_t out = 0;
    EXPECT_FALSE(ParseLocalDateTime(out, nullptr));

    char small[8] = "junk";
    // Nineteen characters and a terminator do not fit in 8 bytes, and the old content must be
    // cleared rather than left behind.
    EXPECT_FALSE(FormatLocalDateTime(1709640000, small, sizeof small));
    EXPECT_EQ(small[0], '\0');
}

TEST(DateTime, ShortDateIsWritten)
{
    char text[64] = {};
    EXPECT_TRUE(FormatShortDate(1709640000, text));
    EXPECT_GT(std::strlen(text), 0u);
    char tiny[1] = {'x'};
    EXPECT_FALSE(FormatShortDate(1709640000, tiny, sizeof tiny));
}
