// PVR containers and their LZO packing: the header checks, the pixel-type
// table, the shared unpack buffer, and refusal of corrupt LZO streams.
#include "graphics/imagelib/PngDecoder.h"
#include "graphics/imagelib/Pvr.h"
#include "graphics/imagelib/PvrWriter.h"
#include "tests/graphics/image_test_util.h"
#include "tests/support/ImageFixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace vx::misc::imagelib;
using vx::test::Argb;

// Drives PVR loading, encoding and LZO packing by building files in memory and handing them to
// CPvrImage. The helpers chain: a computed pixel pattern is encoded into a plain file, which is
// packed if a test needs that, then loaded and compared byte for byte with its source. The last
// argument of LoadFromMemory says whether the data is packed, so a test must pass true exactly for
// packed bytes. Damaged inputs are copies of a good file with a few bytes changed, which keeps
// each refusal tied to one cause.
std::uint32_t Size(const std::vector<std::uint8_t>& v) { return static_cast<std::uint32_t>(v.size()); }

// Each channel follows its own formula, so swapped channels, swapped axes or a wrong row length
// show up in a compare. For x = 1, y = 2 the pixel is a = 11, r = 1, g = 2, b = 3, or 0x0B010203.
std::vector<std::uint32_t> Pattern(std::uint32_t w, std::uint32_t h)
{
    std::vector<std::uint32_t> p;
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) p.push_back(Argb((x * 9 + y) & 0xFF, x & 0xFF, y & 0xFF, (x ^ y) & 0xFF));
    return p;
}

std::vector<std::uint8_t> Pvr8888(std::uint32_t w, std::uint32_t h)
{
    std::vector<std::uint8_t> file;
    // EXPECT rather than ASSERT, because the fatal gtest macros return without a value and so
    // compile only in functions returning void.
    EXPECT_TRUE(EncodePvr(Pattern(w, h).data(), w, h, kPvrTypeARGB8888, file));
    return file;
}

std::vector<std::uint8_t> Pack(const std::vector<std::uint8_t>& file)
{
    std::vector<std::uint8_t> packed;
    EXPECT_TRUE(PackPvrLzo(file.data(), file.size(), packed));
    return packed;
}

// Overwrites four bytes in place, lowest byte first, whatever the host's byte order: 0xFFFFFFF0 is
// stored as F0 FF FF FF. The vector must already reach at + 4, since nothing grows it.
void PutU32(std::vector<std::uint8_t>& f, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) f[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

TEST(PvrTest, PixelTypesMapToEngineFormats)
{
    // Pairs of PVR pixel type and expected engine format, where format 0 means the type is
    // refused. Types 2 and 19 both give format 5, so the mapping cannot be reversed.
    const std::pair<std::uint8_t, std::uint8_t> table[] = {
        {0, 3},   {1, 6},   {2, 5},   {5, 1},   {16, 4}, {17, 7}, {18, 2}, {19, 5}, {24, 9}, {25, 8},
        {32, 11}, {34, 13}, {36, 15}, {54, 10}, {3, 0},  {4, 0},  {6, 0},  {33, 0}, {35, 0}, {255, 0},
    };
    for (auto [type, format] : table) {
        // High bits of the pixel-format word are flags, not the type.
        const std::vector<std::uint8_t> data(64 * 64 * 4, 0x5C);
        // The data holds four bytes per pixel whatever the type, so a smaller format merely has
        // bytes left over and a refusal can only come from the type. Type 16, for example, is
        // written as 0x8110.
        const auto file = BuildPvrFile(64, 64, 0x8100u | type, data.data(), data.size());
        CPvrImage image;
        EXPECT_EQ(image.LoadFromMemory(file.data(), Size(file), false), format != 0) << int(type);
        EXPECT_EQ(image.GetFormat(), format) << int(type);
        EXPECT_EQ(PvrTypeToFormat(type), format);
    }
}

TEST(PvrTest, PlainFileGivesItsPixelDataInPlace)
{
    const std::uint32_t w = 9, h = 5;
    const auto file = Pvr8888(w, h);
    CPvrImage image;
    ASSERT_TRUE(image.LoadFromMemory(file.data(), Size(file), false));
    EXPECT_EQ(image.GetWidth(), w);
    EXPECT_EQ(image.GetHeight(), h);
    EXPECT_EQ(image.GetFormat(), 1);
    // The image points into the caller's buffer instead of copying it, so the file's bytes must
    // outlive the image.
    EXPECT_EQ(image.GetPixels(), file.data() + kPvrHeaderSize);
    ASSERT_EQ(image.GetPixelBytes(), std::size_t(w) * h * 4);
    const auto pattern = Pattern(w, h);
    EXPECT_EQ(std::memcmp(image.GetPixels(), pattern.data(), image.GetPixelBytes()), 0);
}

TEST(PvrTest, SixteenBitTypesAreLittleEndianWords)
{
    // The channel values tell cutting low bits from rounding. Blue 0x1F becomes 1 in four bits
    // (0x1F >> 4) and 3 in five bits (0x1F >> 3), where rounding to nearest would give 2 and 4.
    // Green 0x84 becomes 0x10 in five bits but 0x21 in six, hence 0x0200 and 0x0420.
    const std::uint32_t pixel = Argb(0xC3, 0xF8, 0x84, 0x1F);
    const struct {
        std::uint8_t type;
        std::uint16_t word;
    } cases[] = {
        {kPvrTypeARGB4444, 0xCF81},
        {kPvrTypeARGB1555, 0x8000 | 0x7C00 | 0x0200 | 0x0003},
        {kPvrTypeRGB565, 0xF800 | 0x0420 | 0x0003},
    };
    for (const auto& c : cases) {
        std::vector<std::uint8_t> file;
        ASSERT_TRUE(EncodePvr(&pixel, 1, 1, c.type, file));
        CPvrImage image;
        ASSERT_TRUE(image.LoadFromMemory(file.data(), Size(file), false));
        ASSERT_EQ(image.GetPixelBytes(), 2u);
        // Joins the bytes by hand, low byte first, so the check does not depend on the host's byte
        // order.
        EXPECT_EQ(image.GetPixels()[0] | image.GetPixels()[1] << 8, c.word) << int(c.type);
    }
}

TEST(PvrTest, BadHeadersAreRefused)
{
    const auto good = Pvr8888(8, 8);
    std::vector<std::uint8_t> badTag = good;
    // The last byte of the four-byte tag, which starts at offset 44. A check of only its first
    // bytes would let this through.
    badTag[47] = '?';
    std::vector<std::uint8_t> rgb555 = good;
    // Offset 16 is the low byte of the pixel-format word, the part that holds the type. Height is
    // at offset 4 and width at offset 8.
    rgb555[16] = 3;
    std::vector<std::uint8_t> wide = good;
    PutU32(wide, 8, kMaxImageDimension + 1);
    std::vector<std::uint8_t> zero = good;
    PutU32(zero, 4, 0);
    std::vector<std::uint8_t> huge = good;
    // In 32-bit arithmetic 0xFFFFFFFF * 0xFFFFFFFF * 4 wraps to 4, which the 256 pixel bytes
    // present would satisfy. The size check must therefore not wrap.
    PutU32(huge, 4, 0xFFFFFFFFu);
    PutU32(huge, 8, 0xFFFFFFFFu);
    const struct {
        const char* name;
        std::vector<std::uint8_t> data;
    } cases[] = {
        {"empty", {}},
        {"header cut", std::vector<std::uint8_t>(good.begin(), good.begin() + 51)},
        {"pixels cut", std::vector<std::uint8_t>(good.begin(), good.end() - 1)},
        {"bad tag", badTag},
        {"rgb 555", rgb555},
        {"too wide", wide},
        {"no height", zero},
        {"hostile size", huge},
    };
    vx::test::LogCapture log;
    for (const auto& c : cases) {
        CPvrImage image;
        EXPECT_FALSE(image.LoadFromMemory(c.data.data(), Size(c.data), false)) << c.name;
        EXPECT_EQ(image.GetPixels(), nullptr) << c.name;
        // Packed, the same files are refused after unpacking.
        if (!c.data.empty()) {
            const auto packed = Pack(c.data);
            EXPECT_FALSE(image.LoadFromMemory(packed.data(), Size(packed), true)) << c.name;
        }
    }
    // Text() closes the log, so it is called once, after the last load, and the string is kept for
    // both searches.
    const std::string text = log.Text();
    EXPECT_NE(text.find("[texman][2]: PVR image refused: no PVR tag"), std::string::npos);
    EXPECT_NE(text.find("PVR image refused: pixel type 3 is not supported"), std::string::npos);
}

TEST(PvrTest, LzoRoundTripThroughFilesAndInfo)
{
    vx::test::TempDir dir;
    const std::uint32_t w = 31, h = 17;
    const auto plain = Pvr8888(w, h);
    // Both compression settings must unpack through the same path, as the loader is not told which
    // one was used.
    for (bool best : {false, true}) {
        std::vector<std::uint8_t> packed;
        ASSERT_TRUE(PackPvrLzo(plain.data(), plain.size(), packed, best));
        const std::string name = best ? "best.pvrlzo" : "fast.pvrlzo";
        // Built from iterators, because the packed bytes may contain zeros that would end a C
        // string early.
        dir.WriteFile(name, std::string(packed.begin(), packed.end()));
        CPvrImage image;
        // Load has no packed flag and goes by the file name, as the two ".pvr" cases further down
        // show.
        ASSERT_TRUE(image.Load(dir.Utf8(name).c_str()));
        ASSERT_EQ(image.GetPixelBytes(), plain.size() - kPvrHeaderSize);
        EXPECT_EQ(std::memcmp(image.GetPixels(), plain.data() + kPvrHeaderSize, image.GetPixelBytes()), 0);
        std::uint32_t rw = 0, rh = 0;
        std::uint8_t format = 0;
        ASSERT_TRUE(ReadPvrInfo(dir.Utf8(name).c_str(), &rw, &rh, &format));
        EXPECT_EQ(rw, w);
        EXPECT_EQ(rh, h);
        EXPECT_EQ(format, 1);
        EXPECT_TRUE(ReadPvrInfo(dir.Utf8(name).c_str(), nullptr, nullptr, nullptr));
    }
    // A plain ".pvr" is used as it is; a packed file under that name is not a PVR.
    dir.WriteFile("plain.pvr", std::string(plain.begin(), plain.end()));
    const auto packed = Pack(plain);
    dir.WriteFile("packed.pvr", std::string(packed.begin(), packed.end()));
    CPvrImage image;
    EXPECT_TRUE(image.Load(dir.Utf8("plain.pvr").c_str()));
    EXPECT_FALSE(image.Load(dir.Utf8("packed.pvr").c_str()));
    EXPECT_FALSE(image.Load(dir.Utf8("missing.pvrlzo").c_str()));
    EXPECT_FALSE(ReadPvrInfo(dir.Utf8("missing.pvr").c_str(), nullptr, nullptr, nullptr));
    EXPECT_FALSE(image.Load(""));
}

TEST(PvrTest, SmallFilesShareTheUnpackBuffer)
{
    // 255 x 256 ARGB pixels, padded so the whole file is 256 KiB (then one byte more).
    for (std::uint32_t total : {kPvrUnpackBufferSize, kPvrUnpackBufferSize + 1}) {
        const auto pixels = Pattern(255, 256);
        // With a 52-byte header and 255 * 256 * 4 = 261120 pixel bytes, 972 bytes of padding
        // remain at 256 KiB, and 973 in the second round. The dimensions stay the same, so only
        // the file size can change where it is unpacked.
        std::vector<std::uint8_t> data(total - kPvrHeaderSize, 0xEE);
        std::memcpy(data.data(), pixels.data(), pixels.size() * 4);
        const auto file = BuildPvrFile(255, 256, kPvrTypeARGB8888, data.data(), data.size());
        ASSERT_EQ(file.size(), total);
        const auto packed = Pack(file);
        CPvrImage image;
        ASSERT_TRUE(image.LoadFromMemory(packed.data(), Size(packed), true));
        // The limit is inclusive and counts the whole unpacked file, header included: exactly 256
        // KiB uses the shared buffer, one byte more does not.
        EXPECT_EQ(image.IsInSharedBuffer(), total == kPvrUnpackBufferSize) << total;
        EXPECT_EQ(std::memcmp(image.GetPixels(), pixels.data(), pixels.size() * 4), 0);
    }
}

TEST(PvrTest, CorruptLzoStreamsAreRefused)
{
    // Flat areas, so the stream is mostly matches rather than literals (a
    // changed literal is no structural damage and unpacks unnoticed).
    std::vector<std::uint32_t> flat;
    for (std::uint32_t y = 0; y < 32; ++y)
        for (std::uint32_t x = 0; x < 64; ++x) flat.push_back(Argb(0xFF, (x / 8) * 30, (y / 8) * 40, 0x10));
    std::vector<std::uint8_t> plain;
    ASSERT_TRUE(EncodePvr(flat.data(), 64, 32, kPvrTypeARGB8888, plain));
    const auto good = Pack(plain);
    // A packed file ends in an 8-byte trailer, whose last four bytes hold the unpacked size. What
    // precedes it is the LZO stream.
    const std::uint32_t stream = Size(good) - 8;
    // Alters only the stored size, leaving a sound stream that no longer agrees with it. Being off
    // by one in either direction must already be refused.
    auto withStored = [&](std::uint32_t stored) {
        auto f = good;
        PutU32(f, f.size() - 4, stored);
        return f;
    };
    auto flipped = good;
    // XOR with a nonzero value changes every one of the 24 bytes, and starting a third of the way
    // in leaves a valid beginning, so the damage is met in the middle of unpacking.
    for (std::uint32_t i = stream / 3; i < stream / 3 + 24; ++i) flipped[i] ^= 0x5A;
    std::vector<std::uint8_t> cut(good.begin(), good.begin() + stream / 2);
    // The original trailer is put back, so the stored size is still right and only the stream
    // itself ends too soon.
    cut.insert(cut.end(), good.end() - 8, good.end());
    std::vector<std::uint8_t> trailing(good.begin(), good.begin() + stream);
    trailing.insert(trailing.end(), {1, 2, 3, 4});
    trailing.insert(trailing.end(), good.end() - 8, good.end());
    const struct {
        const char* name;
        std::vector<std::uint8_t> data;
    } cases[] = {
        {"flipped bytes", flipped},
        {"stream cut", cut},
        {"bytes after the stream", trailing},
        {"stored size too small", withStored(Size(plain) - 1)},
        {"stored size too large", withStored(Size(plain) + 1)},
        {"stored size hostile", withStored(0xFFFFFFF0u)},
        {"stored size zero", withStored(0)},
        {"trailer only", std::vector<std::uint8_t>(good.end() - 8, good.end())},
        {"empty", {}},
    };
    vx::test::LogCapture log;
    for (const auto& c : cases) {
        CPvrImage image;
        EXPECT_FALSE(image.LoadFromMemory(c.data.data(), Size(c.data), true)) << c.name;
        const std::uint8_t* out = nullptr;
        std::uint32_t outSize = 0;
        std::unique_ptr<std::uint8_t[]> heap;
        // Calling the unpacker directly shows that it refuses the data itself, rather than leaving
        // that to the PVR header check that follows in LoadFromMemory.
        EXPECT_FALSE(UnpackPvrLzo(c.data.data(), Size(c.data), out, outSize, heap)) << c.name;
    }
    // LZO error codes are negative, so the text up to the minus sign matches whichever one the
    // library returns.
    EXPECT_NE(log.Text().find("PVR image refused: LZO stream is corrupt (result -"), std::string::npos);
}

TEST(PvrTest, PngConvertsToPackedPvr)
{
    const std::uint32_t w = 23, h = 14;
    vx::test::PngSpec spec;
    spec.width = w;
    spec.height = h;
    spec.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    const auto png = vx::test::EncodePng(spec, vx::test::MakePhotoLike(w, h, 4));
    CPNGDecoder decoder;
    CImageBuffer decoded;
    // Decoded separately as the reference, since the converted file must hold the same pixels as
    // the decoder's own output.
    ASSERT_TRUE(decoder.DecodeFromMemory(png.data(), Size(png), decoded));
    std::vector<std::uint8_t> file;
    ASSERT_TRUE(ConvertPngToPvr(png.data(), Size(png), kPvrTypeARGB8888, true, file));
    CPvrImage image;
    ASSERT_TRUE(image.LoadFromMemory(file.data(), Size(file), true));
    EXPECT_EQ(image.GetWidth(), w);
    ASSERT_EQ(image.GetPixelBytes(), std::size_t(w) * h * 4);
    EXPECT_EQ(std::memcmp(image.GetPixels(), decoded.GetPixels(), image.GetPixelBytes()), 0);
    // Half a PNG must fail as a whole instead of giving a partly filled image. Type 3 below has no
    // engine format, so a sound PNG is refused as well.
    EXPECT_FALSE(ConvertPngToPvr(png.data(), Size(png) / 2, kPvrTypeARGB8888, true, file));
    EXPECT_FALSE(ConvertPngToPvr(png.data(), Size(png), 3, true, file));
}

} // namespace
