// PNG decoding: every colour type and bit depth becomes BGRA bytes (0xAARRGGBB
// words) with opaque alpha where the file has none; damaged and hostile files
// are refused with a log line.
#include "graphics/imagelib/PngDecoder.h"
#include "tests/graphics/image_test_util.h"
#include "tests/support/ImageFixtures.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace vx::misc::imagelib;
using vx::test::Argb;
using vx::test::EncodePng;
using vx::test::PngSpec;

// Sets sample number index of a raw row in the file's bit depth.
void PutSample(std::uint8_t* row, std::uint32_t index, int bitDepth, std::uint32_t value)
{
    if (bitDepth == 16) {
        // PNG stores 16-bit samples with the high byte first.
        row[index * 2] = static_cast<std::uint8_t>(value >> 8);
        row[index * 2 + 1] = static_cast<std::uint8_t>(value);
    } else if (bitDepth == 8) {
        row[index] = static_cast<std::uint8_t>(value);
    } else {
        // Samples narrower than a byte are packed from the top bits down. At depth 2, index 5
        // falls in byte 5 / 4 = 1, and the shift is 8 - 2 * (1 + 1) = 4, which is bits 5 and 4.
        const std::uint32_t perByte = 8 / bitDepth;
        const int shift = 8 - bitDepth * static_cast<int>(index % perByte + 1);
        // The bits are only ORed in, so the row must start zeroed and the value must fit in
        // bitDepth bits; a larger one would spill into its neighbour.
        row[index / perByte] |= static_cast<std::uint8_t>(value << shift);
    }
}

// One picture to encode and decode. A single function supplies both the raw samples and the
// expected pixel, so the two cannot drift apart.
struct PngCase {
    std::string name;
    PngSpec spec;
    // The file's samples of pixel (x, y) and the pixel the decoder must give.
    std::function<std::uint32_t(std::uint32_t x, std::uint32_t y, std::uint32_t* samples)> pixel;
};

// The number of samples per pixel in the file. Grey and palette pictures both fall to the default,
// a palette pixel being just one index.
int Channels(int colorType)
{
    switch (colorType) {
    case PNG_COLOR_TYPE_RGB: return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    default: return 1;
    }
}

PngSpec Spec(int colorType, int bitDepth, std::uint32_t w = 7, std::uint32_t h = 5)
{
    PngSpec s;
    s.width = w;
    s.height = h;
    s.colorType = colorType;
    s.bitDepth = bitDepth;
    return s;
}

// Eight-bit values of a pixel, distinct per channel and position.
std::uint32_t R(std::uint32_t x, std::uint32_t y) { return (x * 37 + y * 11) & 0xFF; }
std::uint32_t G(std::uint32_t x, std::uint32_t y) { return (x * 5 + y * 71 + 3) & 0xFF; }
// Goes below zero for larger x, which is well defined for unsigned values, and the mask brings it
// back into a byte: x = 32, y = 8 gives 250 - 416 - 8 = -174, which becomes 82.
std::uint32_t B(std::uint32_t x, std::uint32_t y) { return (250 - x * 13 - y) & 0xFF; }
std::uint32_t A(std::uint32_t x, std::uint32_t y) { return (x * 29 + y * 53 + 1) & 0xFF; }
// Sixteen-bit samples whose low byte differs from the high one.
std::uint32_t Wide(std::uint32_t v) { return v << 8 | (0x5A ^ v); }

// Builds the whole parameter list. The functions in it run later, when a test calls Build, so they
// must not refer to locals of this function.
std::vector<PngCase> Cases()
{
    std::vector<PngCase> c;
    c.push_back({"rgb8", Spec(PNG_COLOR_TYPE_RGB, 8), [](auto x, auto y, auto* s) {
                     s[0] = R(x, y), s[1] = G(x, y), s[2] = B(x, y);
                     return Argb(0xFF, R(x, y), G(x, y), B(x, y));
                 }});
    c.push_back({"rgba8", Spec(PNG_COLOR_TYPE_RGB_ALPHA, 8), [](auto x, auto y, auto* s) {
                     s[0] = R(x, y), s[1] = G(x, y), s[2] = B(x, y), s[3] = A(x, y);
                     return Argb(A(x, y), R(x, y), G(x, y), B(x, y));
                 }});
    // The expected pixel keeps the high byte of each sample. For 0x12, Wide gives 0x1248, so a
    // decoder that took the low byte would return 0x48 and fail.
    c.push_back({"rgb16", Spec(PNG_COLOR_TYPE_RGB, 16, 33, 9), [](auto x, auto y, auto* s) {
                     s[0] = Wide(R(x, y)), s[1] = Wide(G(x, y)), s[2] = Wide(B(x, y));
                     return Argb(0xFF, R(x, y), G(x, y), B(x, y));
                 }});
    c.push_back({"rgba16", Spec(PNG_COLOR_TYPE_RGB_ALPHA, 16, 33, 9), [](auto x, auto y, auto* s) {
                     s[0] = Wide(R(x, y)), s[1] = Wide(G(x, y)), s[2] = Wide(B(x, y)), s[3] = Wide(A(x, y));
                     return Argb(A(x, y), R(x, y), G(x, y), B(x, y));
                 }});
    // A single grey sample has to come back in all three colour channels.
    c.push_back({"grey8", Spec(PNG_COLOR_TYPE_GRAY, 8), [](auto x, auto y, auto* s) {
                     s[0] = R(x, y);
                     return Argb(0xFF, R(x, y), R(x, y), R(x, y));
                 }});
    c.push_back({"grey16", Spec(PNG_COLOR_TYPE_GRAY, 16, 33, 9), [](auto x, auto y, auto* s) {
                     s[0] = Wide(G(x, y));
                     return Argb(0xFF, G(x, y), G(x, y), G(x, y));
                 }});
    // The alpha is the second sample here, not the fourth.
    c.push_back({"greyalpha8", Spec(PNG_COLOR_TYPE_GRAY_ALPHA, 8), [](auto x, auto y, auto* s) {
                     s[0] = B(x, y), s[1] = A(x, y);
                     return Argb(A(x, y), B(x, y), B(x, y), B(x, y));
                 }});
    c.push_back({"greyalpha16", Spec(PNG_COLOR_TYPE_GRAY_ALPHA, 16, 33, 9), [](auto x, auto y, auto* s) {
                     s[0] = Wide(B(x, y)), s[1] = Wide(A(x, y));
                     return Argb(A(x, y), B(x, y), B(x, y), B(x, y));
                 }});
    for (int depth : {1, 2, 4}) {
        c.push_back(
            {"grey" + std::to_string(depth), Spec(PNG_COLOR_TYPE_GRAY, depth, 13, 3), [depth](auto x, auto y, auto* s) {
                 // Samples are stretched to the full byte range: depth 2 has max 3 and gives 0,
                 // 85, 170 and 255. The division is exact at all three depths, since 255 is a
                 // multiple of 1, 3 and 15.
                 const std::uint32_t max = (1u << depth) - 1;
                 s[0] = (x + y * 3) % (max + 1);
                 const std::uint32_t v = s[0] * 255 / max;
                 return Argb(0xFF, v, v, v);
             }});
    }
    // Palettes: the first entries carry alpha from the tRNS chunk, the rest are opaque.
    for (int depth : {4, 8}) {
        PngSpec spec = Spec(PNG_COLOR_TYPE_PALETTE, depth, 11, 4);
        // Six entries fit the 4-bit depth, and the index below is taken modulo 6, so no pixel
        // points past the palette.
        for (int i = 0; i < 6; ++i)
            spec.palette.push_back(
                {static_cast<png_byte>(i * 40), static_cast<png_byte>(255 - i * 30), static_cast<png_byte>(i * 7 + 1)});
        // Three alphas for six entries: index 0 is fully transparent, 1 and 2 partly so, and 3 to
        // 5 have no entry and must come out as 0xFF.
        spec.trns = {0x00, 0x80, 0x10};
        // The spec is captured by copy because this local ends with the loop pass while the
        // function lives on in the list.
        c.push_back({"palette" + std::to_string(depth) + "_trns", spec, [spec](auto x, auto y, auto* s) {
                         const std::uint32_t i = (x + y * 2) % 6;
                         s[0] = i;
                         const png_color& e = spec.palette[i];
                         const std::uint32_t a = i < spec.trns.size() ? spec.trns[i] : 0xFF;
                         return Argb(a, e.red, e.green, e.blue);
                     }});
    }
    {
        // A palette with no alpha list at all, so every pixel has to be opaque.
        PngSpec spec = Spec(PNG_COLOR_TYPE_PALETTE, 8, 5, 2);
        for (int i = 0; i < 3; ++i)
            spec.palette.push_back({static_cast<png_byte>(i * 90), static_cast<png_byte>(i), 0x42});
        c.push_back({"palette8_opaque", spec, [spec](auto x, auto y, auto* s) {
                         s[0] = (x + y) % 3;
                         const png_color& e = spec.palette[s[0]];
                         return Argb(0xFF, e.red, e.green, e.blue);
                     }});
    }
    {
        // A colour key: pixels of the key colour become transparent.
        PngSpec spec = Spec(PNG_COLOR_TYPE_RGB, 8, 6, 3);
        spec.trnsColor = true;
        // The key is compared as a whole colour, so all three components are set, in the file's
        // own 8-bit range.
        spec.trnsKey.red = 10, spec.trnsKey.green = 20, spec.trnsKey.blue = 30;
        c.push_back({"rgb8_colour_key", spec, [](auto x, auto y, auto* s) {
                         // Key pixels form a chequerboard, so transparent and opaque ones
                         // alternate along each row. A key pixel loses its alpha but keeps its
                         // colour 10, 20, 30.
                         const bool key = (x + y) % 2 == 0;
                         s[0] = key ? 10 : R(x, y), s[1] = key ? 20 : G(x, y), s[2] = key ? 30 : B(x, y);
                         return key ? Argb(0, 10, 20, 30) : Argb(0xFF, R(x, y), G(x, y), B(x, y));
                     }});
    }
    {
        PngSpec spec = Spec(PNG_COLOR_TYPE_GRAY, 8, 6, 3);
        spec.trnsColor = true;
        spec.trnsKey.gray = 77;
        c.push_back({"grey8_colour_key", spec, [](auto x, auto y, auto* s) {
                         // Only column 2 holds the key. The other columns hold 100 or more, so
                         // none of them can hit 77 by accident.
                         s[0] = (x == 2) ? 77 : 100 + x;
                         return Argb(x == 2 ? 0 : 0xFF, s[0], s[0], s[0]);
                     }});
    }
    {
        // The samples are the same as without interlacing; only the order in the file differs, so
        // the decoder has to merge all the passes. Neither 19 nor 13 is a multiple of the 8-pixel
        // interlace pattern, which leaves partial blocks at the edges.
        PngSpec spec = Spec(PNG_COLOR_TYPE_RGB_ALPHA, 8, 19, 13);
        spec.interlaced = true;
        c.push_back({"rgba8_interlaced", spec, [](auto x, auto y, auto* s) {
                         s[0] = R(x, y), s[1] = G(x, y), s[2] = B(x, y), s[3] = A(x, y);
                         return Argb(A(x, y), R(x, y), G(x, y), B(x, y));
                     }});
    }
    {
        // Joins the two steps: samples cut from 16 to 8 bits and rows put together from interlace
        // passes.
        PngSpec spec = Spec(PNG_COLOR_TYPE_RGB, 16, 17, 11);
        spec.interlaced = true;
        c.push_back({"rgb16_interlaced", spec, [](auto x, auto y, auto* s) {
                         s[0] = Wide(R(x, y)), s[1] = Wide(G(x, y)), s[2] = Wide(B(x, y));
                         return Argb(0xFF, R(x, y), G(x, y), B(x, y));
                     }});
    }
    return c;
}

// An encoded file and the pixels it must decode to, row by row from the top as 0xAARRGGBB words.
struct Built {
    std::vector<std::uint8_t> file;
    std::vector<std::uint32_t> expected;
};

Built Build(const PngCase& c)
{
    const std::size_t rowBytes = vx::test::PngRowBytes(c.spec);
    // Has to start at zero, because PutSample ORs narrow samples into their byte.
    std::vector<std::uint8_t> rows(rowBytes * c.spec.height, 0);
    Built b;
    const int channels = Channels(c.spec.colorType);
    for (std::uint32_t y = 0; y < c.spec.height; ++y) {
        for (std::uint32_t x = 0; x < c.spec.width; ++x) {
            std::uint32_t samples[4] = {};
            // This call also fills samples, so it must come before the loop that stores them.
            b.expected.push_back(c.pixel(x, y, samples));
            // Samples are numbered along the row, not per pixel: pixel 2 of an RGB row has numbers
            // 6, 7 and 8.
            for (int k = 0; k < channels; ++k)
                PutSample(rows.data() + y * rowBytes, x * channels + k, c.spec.bitDepth, samples[k]);
        }
    }
    b.file = EncodePng(c.spec, rows);
    return b;
}

// Prints the case's name in a failure, since the function object in the struct has nothing
// readable to show.
void PrintTo(const PngCase& c, std::ostream* os) { *os << c.name; }

class PngDecodeCase : public ::testing::TestWithParam<PngCase> {};

TEST_P(PngDecodeCase, DecodesToBgraWithOpaqueAlphaWhereTheFileHasNone)
{
    const PngCase& c = GetParam();
    const Built b = Build(c);
    CPNGDecoder decoder;
    std::uint32_t w = 0, h = 0;
    ASSERT_TRUE(decoder.ReadSizeFromMemory(b.file.data(), static_cast<std::uint32_t>(b.file.size()), w, h));
    EXPECT_EQ(w, c.spec.width);
    EXPECT_EQ(h, c.spec.height);

    CImageBuffer image;
    ASSERT_TRUE(decoder.DecodeFromMemory(b.file.data(), static_cast<std::uint32_t>(b.file.size()), image))
        << decoder.GetLastError();
    ASSERT_EQ(image.GetWidth(), c.spec.width);
    ASSERT_EQ(image.GetHeight(), c.spec.height);
    // The count comes from the expected list; the size checks above make sure that the buffer
    // holds as many pixels.
    const std::vector<std::uint32_t> got(image.GetPixels(), image.GetPixels() + b.expected.size());
    EXPECT_EQ(got, b.expected);
    // In memory: blue, green, red, alpha.
    const auto bytes = vx::test::Bytes(image.GetPixels(), 1);
    // Word comparison alone would not pin down the order in memory. For rgba8 the first pixel has
    // alpha 1, red 0, green 3 and blue 250, so the word is 0x010003FA and the bytes are FA 03 00
    // 01.
    const std::uint32_t p = b.expected[0];
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{std::uint8_t(p), std::uint8_t(p >> 8), std::uint8_t(p >> 16),
                                                std::uint8_t(p >> 24)}));
}

// ValuesIn copies the list, so the temporary may go. The names must be unique and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(PngDecoder, PngDecodeCase, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return info.param.name; });

// A valid RGBA file for the tests below to cut, damage or relabel.
std::vector<std::uint8_t> SmallPng(std::uint32_t w = 8, std::uint32_t h = 8)
{
    PngSpec spec = Spec(PNG_COLOR_TYPE_RGB_ALPHA, 8, w, h);
    return EncodePng(spec, vx::test::MakePhotoLike(w, h, 4));
}

// Rewrites the IHDR size of a file and its CRC.
std::vector<std::uint8_t> WithSize(std::vector<std::uint8_t> file, std::uint32_t w, std::uint32_t h)
{
    // Stores four bytes with the highest first, as PNG numbers are kept.
    auto put = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) file[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
    };
    // Signature (8), length (4), "IHDR" (4), then width and height.
    put(16, w);
    put(20, h);
    // A chunk's CRC covers its type and data but not its length: 4 + 13 = 17 bytes from offset 12,
    // which puts the CRC itself at 29. It has to be right, or the file would be refused for its
    // checksum and the size check would not be reached.
    put(29, static_cast<std::uint32_t>(crc32(crc32(0, nullptr, 0), file.data() + 12, 17)));
    return file;
}

TEST(PngDecoderTest, DamagedFilesAreRefusedWithTheReason)
{
    const std::vector<std::uint8_t> good = SmallPng(16, 16);
    std::vector<std::uint8_t> badCrc = good;
    // The CRC takes bytes 29 to 32. Flipping one bit there leaves the header's own fields correct,
    // so only the checksum can give the file away.
    badCrc[30] ^= 0x01; // IHDR CRC
    std::vector<std::uint8_t> badData = good;
    // The header chunk ends at 33 and the next chunk's length and type take eight bytes, so its
    // data begin at 41. Starting at 45 spares the two-byte zlib header.
    for (std::size_t i = 45; i < 60; ++i) badData[i] ^= 0xA5; // inside the IDAT stream
    const std::vector<std::uint8_t> notPng = {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0, 0};
    // The cuts follow the layout: 8 bytes of signature, 25 more for the whole header chunk, and 12
    // at the end for the empty IEND. Without IEND the pixel data are all there, yet the file is
    // refused, unlike a truncated JPEG, which is decoded with a warning.
    struct Damaged {
        const char* name;
        std::vector<std::uint8_t> data;
    } cases[] = {
        {"empty", {}},
        {"signature only", std::vector<std::uint8_t>(good.begin(), good.begin() + 8)},
        {"header only", std::vector<std::uint8_t>(good.begin(), good.begin() + 33)},
        {"half", std::vector<std::uint8_t>(good.begin(), good.begin() + good.size() / 2)},
        {"without IEND", std::vector<std::uint8_t>(good.begin(), good.end() - 12)},
        {"bad IHDR crc", badCrc},
        {"bad IDAT data", badData},
        {"not a PNG", notPng},
    };
    for (const auto& c : cases) {
        // A new decoder for each case, so the error text checked below cannot be left over from
        // the one before.
        CPNGDecoder decoder;
        CImageBuffer image;
        EXPECT_FALSE(decoder.DecodeFromMemory(c.data.empty() ? nullptr : c.data.data(),
                                              static_cast<std::uint32_t>(c.data.size()), image))
            << c.name;
        EXPECT_TRUE(image.IsEmpty()) << c.name;
        EXPECT_STRNE(decoder.GetLastError(), "") << c.name;
    }
}

TEST(PngDecoderTest, RefusalIsLogged)
{
    vx::test::LogCapture log;
    const std::vector<std::uint8_t> good = SmallPng();
    CPNGDecoder decoder;
    CImageBuffer image;
    // Half the size is passed over an intact buffer, so the reader has to stop at the given size
    // and not at the end of the vector.
    EXPECT_FALSE(decoder.DecodeFromMemory(good.data(), static_cast<std::uint32_t>(good.size() / 2), image));
    EXPECT_NE(log.Text().find("[texman][2]: PNG image refused: Read Error"), std::string::npos);
}

TEST(PngDecoderTest, OversizedPicturesAreRefusedBeforeAllocation)
{
    const std::vector<std::uint8_t> good = SmallPng();
    const auto size = [](const std::vector<std::uint8_t>& f) { return static_cast<std::uint32_t>(f.size()); };
    std::uint32_t w = 0, h = 0;
    {
        // The largest accepted size reads, but a small file cannot hold its pixels.
        const auto file = WithSize(good, kMaxImageDimension, kMaxImageDimension);
        // The side of 16384 is within range, so reading the size succeeds; it is the decode that
        // weighs the file's length against the pixels. At four bytes each they would need 16384 *
        // 16384 * 4 bytes, one gibibyte.
        CPNGDecoder decoder;
        EXPECT_TRUE(decoder.ReadSizeFromMemory(file.data(), size(file), w, h));
        EXPECT_EQ(w, kMaxImageDimension);
        CImageBuffer image;
        EXPECT_FALSE(decoder.DecodeFromMemory(file.data(), size(file), image));
        EXPECT_NE(std::string(decoder.GetLastError()).find("cannot hold"), std::string::npos);
    }
    // The first two pairs go one past the limit on one side with 1 on the other. That is only
    // 16385 pixels, so the limit must hold for each side and not just for the area. The last pair
    // is the largest size PNG allows, and its area does not fit in 32 bits.
    for (auto [fw, fh] : {std::pair{kMaxImageDimension + 1, 1u}, std::pair{1u, kMaxImageDimension + 1},
                          std::pair{0x7FFFFFFFu, 0x7FFFFFFFu}}) {
        const auto file = WithSize(good, fw, fh);
        CPNGDecoder decoder;
        // Here even the size read fails, unlike the case above, where both sides were exactly at
        // the limit.
        EXPECT_FALSE(decoder.ReadSizeFromMemory(file.data(), size(file), w, h)) << fw << "x" << fh;
        CImageBuffer image;
        EXPECT_FALSE(decoder.DecodeFromMemory(file.data(), size(file), image)) << fw << "x" << fh;
    }
}

} // namespace
