#include "video/Yuv.h"
#include "video/YuvInternal.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

namespace yuv = vx::graphics::yuv;

// The vector paths compute each term instead of looking it up: every input
// byte must give the table's value, or the sums differ by one and a pixel
// near a step of the shift comes out one off.
TEST(YuvSimd, TermsEqualTheTablesForEveryByte)
{
    for (int i = 0; i < 256; ++i) {
        SCOPED_TRACE(i);
        const yuv::TableTerms t = yuv::TableTermsOf(i);
        EXPECT_EQ(yuv::Term(yuv::kLuma, i), t.luma);
        EXPECT_EQ(yuv::Term(yuv::kVToRed, i), t.vToRed);
        EXPECT_EQ(yuv::Term(yuv::kUToGreen, i), t.uToGreen);
        EXPECT_EQ(yuv::Term(yuv::kVToGreen, i), t.vToGreen);
        EXPECT_EQ(yuv::Term(yuv::kUToBlue, i), t.uToBlue);
        EXPECT_EQ(yuv::AlphaTerm(i), vx::graphics::AlphaFromLuma(static_cast<std::uint8_t>(i)));
    }
}

struct Picture {
    int width, height, yStride, uvStride;
    std::vector<std::uint8_t> y, u, v, alpha, destination;
};

// Random planes with padding after each row, starting one byte into their
// buffers so that no row is aligned; the destination holds random bytes too,
// so an opaque conversion that touches the alpha byte shows.
Picture RandomPicture(int width, int height, int yPad, int uvPad, std::mt19937& random)
{
    Picture p{width, height, width + yPad, (width + 1) / 2 + uvPad, {}, {}, {}, {}, {}};
    const int chromaRows = (height + 1) / 2;
    auto fill = [&random](std::vector<std::uint8_t>& plane, std::size_t size) {
        plane.resize(size + 1);
        for (auto& b : plane) b = static_cast<std::uint8_t>(random());
    };
    fill(p.y, std::size_t(p.yStride) * height);
    fill(p.u, std::size_t(p.uvStride) * chromaRows);
    fill(p.v, std::size_t(p.uvStride) * chromaRows);
    fill(p.alpha, std::size_t(p.yStride) * height);
    fill(p.destination, std::size_t(width) * height * 4);
    return p;
}

std::vector<std::uint8_t> Converted(yuv::Path path, const Picture& p, bool withAlpha)
{
    std::vector<std::uint8_t> out(p.destination.begin(), p.destination.end() - 1);
    yuv::Convert(path, out.data(), p.width, p.height, p.yStride, p.uvStride, p.uvStride, p.y.data() + 1, p.u.data() + 1,
                 p.v.data() + 1, p.yStride, withAlpha ? p.alpha.data() + 1 : nullptr);
    return out;
}

TEST(YuvSimd, VectorPathsGiveTheTablesBytesOnRandomPlanes)
{
    struct Case {
        int width, height, yPad, uvPad;
        const char* why;
    } cases[] = {
        {1, 1, 0, 0, "a single pixel: no vector at all"}, {15, 3, 1, 0, "one short of an SSE2 step"},
        {17, 5, 3, 1, "one SSE2 step and an odd pixel"},  {31, 7, 0, 5, "one short of an AVX2 step"},
        {33, 9, 7, 2, "one AVX2 step and an odd pixel"},  {64, 4, 0, 0, "whole steps, packed rows"},
        {101, 37, 11, 13, "odd size, odd strides"},       {1921, 3, 63, 31, "a wide odd row"},
    };
    std::mt19937 random(20240611);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const Picture p = RandomPicture(c.width, c.height, c.yPad, c.uvPad, random);
        for (const bool withAlpha : {false, true}) {
            SCOPED_TRACE(withAlpha ? "with alpha" : "opaque");
            const std::vector<std::uint8_t> tables = Converted(yuv::Path::Tables, p, withAlpha);
            for (const yuv::Path path : {yuv::Path::Sse2, yuv::Path::Avx2}) {
                if (!yuv::PathAvailable(path)) continue;
                SCOPED_TRACE(path == yuv::Path::Sse2 ? "SSE2" : "AVX2");
                const std::vector<std::uint8_t> vector = Converted(path, p, withAlpha);
                ASSERT_EQ(vector.size(), tables.size());
                for (std::size_t i = 0; i < tables.size(); ++i)
                    if (vector[i] != tables[i]) {
                        ADD_FAILURE() << "byte " << i << " (pixel " << i / 4 << ", channel " << i % 4
                                      << "): " << int(vector[i]) << " instead of " << int(tables[i]);
                        break;
                    }
            }
        }
    }
}

// The public converters take the best path; on these planes they must give
// the tables' bytes as well.
TEST(YuvSimd, PublicConvertersMatchTheTables)
{
    std::mt19937 random(7);
    const Picture p = RandomPicture(77, 11, 5, 3, random);
    std::vector<std::uint8_t> opaque(p.destination.begin(), p.destination.end() - 1);
    vx::graphics::ConvertYuvToRgb(opaque.data(), p.width, p.height, p.yStride, p.uvStride, p.uvStride, p.y.data() + 1,
                                  p.u.data() + 1, p.v.data() + 1);
    EXPECT_EQ(opaque, Converted(yuv::Path::Tables, p, false));
    std::vector<std::uint8_t> translucent(p.destination.begin(), p.destination.end() - 1);
    vx::graphics::ConvertYuvToRgbWithAlpha(translucent.data(), p.width, p.height, p.yStride, p.uvStride, p.uvStride,
                                           p.y.data() + 1, p.u.data() + 1, p.v.data() + 1, p.yStride,
                                           p.alpha.data() + 1);
    EXPECT_EQ(translucent, Converted(yuv::Path::Tables, p, true));
}

} // namespace
