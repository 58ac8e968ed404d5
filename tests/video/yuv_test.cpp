#include "video/Yuv.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace {

using vx::graphics::AlphaFromLuma;
using vx::graphics::ConvertYuvToRgb;
using vx::graphics::ConvertYuvToRgbWithAlpha;

struct Bgr {
    int b, g, r;
};

Bgr ConvertOne(int y, int u, int v)
{
    const std::uint8_t yp = static_cast<std::uint8_t>(y), up = static_cast<std::uint8_t>(u),
                       vp = static_cast<std::uint8_t>(v);
    std::uint8_t out[4] = {0, 0, 0, 0x5A};
    ConvertYuvToRgb(out, 1, 1, 1, 1, 1, &yp, &up, &vp);
    EXPECT_EQ(out[3], 0x5A) << "the opaque converter must leave the alpha byte alone";
    return {out[0], out[1], out[2]};
}

TEST(Yuv, GreyLevelsAndTheEndsOfTheRange)
{
    struct Case {
        int y, u, v;
        Bgr expected;
        const char* why;
    } cases[] = {
        {16, 128, 128, {0, 0, 0}, "video black"},
        {235, 128, 128, {254, 254, 254}, "video white falls one short: 1.164 * 219 truncates to 254"},
        {255, 128, 128, {255, 255, 255}, "above video white clamps"},
        {0, 128, 128, {0, 0, 0}, "below video black clamps"},
        // The corners of the cube reach the clamp table's ends.
        {255, 255, 255, {255, 125, 255}, "largest sums"},
        {0, 0, 0, {0, 135, 0}, "smallest sums"},
        {0, 255, 0, {237, 35, 0}, "blue side"},
        {255, 0, 255, {19, 225, 255}, "red side"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const Bgr got = ConvertOne(c.y, c.u, c.v);
        EXPECT_EQ(got.b, c.expected.b);
        EXPECT_EQ(got.g, c.expected.g);
        EXPECT_EQ(got.r, c.expected.r);
    }
}

TEST(Yuv, AlphaFromTheCompanionLuma)
{
    const std::array<std::array<int, 2>, 7> cases{
        {{0, 0}, {16, 0}, {17, 1}, {125, 126}, {234, 253}, {235, 255}, {255, 255}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c[0]);
        EXPECT_EQ(AlphaFromLuma(static_cast<std::uint8_t>(c[0])), c[1]);
        const std::uint8_t y = 16, u = 128, v = 128, a = static_cast<std::uint8_t>(c[0]);
        std::uint8_t out[4] = {1, 2, 3, 4};
        ConvertYuvToRgbWithAlpha(out, 1, 1, 1, 1, 1, &y, &u, &v, 1, &a);
        EXPECT_EQ(out[3], c[1]);
        EXPECT_EQ(out[0], 0);
    }
}

// Width 3, height 3: the last pixel of a row takes chroma sample 1, and the
// chroma row advances only after odd rows. Strides are wider than the rows.
TEST(Yuv, OddSizesPickChromaByHalvingAndHonourStrides)
{
    const int yStride = 5, cStride = 3;
    std::vector<std::uint8_t> y(yStride * 3, 128), u(cStride * 2, 128), v(cStride * 2, 128);
    // Chroma (0,0) neutral, (1,0) strong blue, (0,1) strong red, (1,1) neutral.
    u[1] = 255;
    v[cStride + 0] = 255;
    std::vector<std::uint8_t> out(3 * 3 * 4, 0xEE);
    ConvertYuvToRgb(out.data(), 3, 3, yStride, cStride, cStride, y.data(), u.data(), v.data());
    auto px = [&](int x, int row) { return &out[(row * 3 + x) * 4]; };
    // Row 0 and row 1 share chroma row 0: pixel 2 is blue-shifted, 0 and 1 are grey.
    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(px(0, row)[0], px(0, row)[2]);
        EXPECT_GT(px(2, row)[0], 200);
        EXPECT_LT(px(2, row)[2], px(2, row)[0]);
    }
    // Row 2 uses chroma row 1: pixels 0 and 1 are red-shifted, pixel 2 is grey.
    EXPECT_GT(px(0, 2)[2], 200);
    EXPECT_GT(px(1, 2)[2], 200);
    EXPECT_EQ(px(2, 2)[0], px(2, 2)[2]);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(out[i * 4 + 3], 0xEE);
}

} // namespace
