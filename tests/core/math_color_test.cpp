#include "core/math/Color.h"
#include "core/math/Parse.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using vx::misc::Color;
using vx::misc::ParseColor;

namespace {

// Channels in the order red, green, blue, alpha.
struct Rgba {
    int r, g, b, a;
};

void ExpectChannels(const Color& c, Rgba e, const std::string& what)
{
    EXPECT_EQ(c.R, e.r) << what;
    EXPECT_EQ(c.G, e.g) << what;
    EXPECT_EQ(c.B, e.b) << what;
    EXPECT_EQ(c.A, e.a) << what;
}

} // namespace

TEST(Color, Construction)
{
    ExpectChannels(Color(0xFFE6733Cu), {230, 115, 60, 255}, "packed");
    ExpectChannels(Color(0x80000000u), {0, 0, 0, 128}, "packed alpha only");
    ExpectChannels(Color(10, 20, 30), {10, 20, 30, 255}, "rgb");
    ExpectChannels(Color(40, 10, 20, 30), {10, 20, 30, 40}, "argument order alpha first");
    ExpectChannels(Color(), {255, 255, 255, 255}, "default");
    ExpectChannels(Color(255, 300, -4, 0), {300, -4, 0, 255}, "not clamped on construction");
}

TEST(Color, Modulation)
{
    struct Case {
        Color a, b;
        Rgba expected;
    } cases[] = {
        {Color(255, 200, 100, 50), Color(128, 128, 255, 0), {100, 100, 0, 128}},
        {Color(7, 1, 2, 3), Color(), {1, 2, 3, 7}},
        {Color(255, 254, 254, 254), Color(255, 254, 1, 0), {253, 0, 0, 255}}, // truncated, not rounded
        // Out-of-range channels clamp after the product, including products too
        // large for 16 bits.
        {Color(255, 300, -5, 600), Color(), {255, 0, 255, 255}},
        {Color(32767, 32767, -32768, 32767), Color(32767, 32767, 32767, 32767), {255, 0, 255, 255}},
    };
    for (const Case& c : cases) {
        ExpectChannels(c.a * c.b, c.expected, "product");
        Color inPlace = c.a;
        inPlace *= c.b;
        EXPECT_EQ(inPlace, c.a * c.b);
    }
}

TEST(Color, ClampAndPacking)
{
    Color c(256, -1, 255, 1000);
    c.Clamp();
    ExpectChannels(c, {0, 255, 255, 255}, "clamped");

    EXPECT_EQ(Color(0xFFE6733Cu).ToArgb(), 0xFFE6733Cu);
    EXPECT_EQ(Color(0x01020304u).ToArgb(), 0x01020304u);
    // Unchanged channels: an out-of-range red spills into alpha; the clamped packing does not.
    EXPECT_EQ(Color(0, 256, 0, 0).ToArgb(), 0x01000000u);
    EXPECT_EQ(Color(0, 256, 0, 0).ToArgbClamped(), 0x00FF0000u);
    EXPECT_EQ(Color(128, -1, 10, 300).ToArgbClamped(), 0x80000AFFu);
}

TEST(Color, IsOpaqueWhite)
{
    EXPECT_TRUE(Color().IsOpaqueWhite());
    EXPECT_TRUE(Color(300, 255, 256, 255).IsOpaqueWhite());
    EXPECT_FALSE(Color(254, 255, 255, 255).IsOpaqueWhite());
    EXPECT_FALSE(Color(255, 255, 255, 254).IsOpaqueWhite());
}

TEST(ColorParse, Table)
{
    struct Case {
        const char* text;
        Rgba expected;
    } cases[] = {
        {"", {0, 0, 0, 0}},
        {"#128 255", {255, 255, 255, 128}}, // missing channels stay 255
        {"#255 10 20 30", {10, 20, 30, 255}},
        {"#0 1 2 3", {1, 2, 3, 0}},
        {"#  9\t8\n7 6", {8, 7, 6, 9}},
        {"#0x80 0 010 -1", {0, 8, -1, 128}}, // %i bases, nothing clamped
        {"#300 1 2 3", {1, 2, 3, 300}},
        {"#70000", {255, 255, 255, 4464}}, // narrowed to 16 bits like the C library
        {"#1,2", {255, 255, 255, 1}},      // reading stops at the first non-number
        {"#", {255, 255, 255, 255}},
        {"#x 1 2 3", {255, 255, 255, 255}},
        {"-16777216", {0, 0, 0, 255}}, // opaque black
        {"-1", {255, 255, 255, 255}},
        {"  -1674436", {230, 115, 60, 255}}, // 0xFFE6733C as a signed value
        {"16711680", {255, 0, 0, 0}},
        {"4294967295", {255, 255, 255, 127}}, // saturates at INT32_MAX
        {"-99999999999", {0, 0, 0, 128}},     // saturates at INT32_MIN
        {"12abc", {0, 0, 12, 0}},
        {"abc", {0, 0, 0, 0}},
        {" #1 2 3 4", {0, 0, 0, 0}}, // "#" only counts as the first character
    };
    for (const Case& c : cases) {
        ExpectChannels(ParseColor(c.text), c.expected, std::string("text \"") + c.text + "\"");
    }
    ExpectChannels(ParseColor(static_cast<const char*>(nullptr)), {0, 0, 0, 0}, "null");
}

TEST(ColorParse, DecimalRoundTrip)
{
    // The settings writer stores the packed value as a signed decimal.
    for (std::uint32_t packed : {0xFFE6733Cu, 0x00000000u, 0x7FFFFFFFu, 0x80000001u, 0xFFFFFFFFu}) {
        const std::string text = std::to_string(static_cast<std::int32_t>(packed));
        EXPECT_EQ(ParseColor(text).ToArgb(), packed) << text;
    }
}
