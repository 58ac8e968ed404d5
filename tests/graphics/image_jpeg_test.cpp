// JPEG decoding from memory: colour and greyscale files become opaque BGRA
// pixels equal to libjpeg's own samples, a truncated file too (with a warning);
// empty, damaged and hostile files are refused with a log line.
#include "graphics/imagelib/JpegDecoder.h"
#include "tests/graphics/image_test_util.h"
#include "tests/support/ImageFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace vx::misc::imagelib;
using vx::test::Argb;
using vx::test::EncodeJpeg;
using vx::test::MakePhotoLike;

// The decoders take a 32-bit size, so the narrowing is done in one place.
std::uint32_t Size(const std::vector<std::uint8_t>& v) { return static_cast<std::uint32_t>(v.size()); }

// libjpeg's own decode of a whole file into RGB or grey samples.
std::vector<std::uint8_t> Reference(const std::vector<std::uint8_t>& file, int& components)
{
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    // libjpeg's default error_exit ends the whole process. A replacement must not return to the
    // library, which cannot go on after a fatal error.
    err.error_exit = vx::test::detail::JpegAbort;
    // Keeps the library's messages off stderr; a truncated file makes it warn.
    err.output_message = [](j_common_ptr) {};
    jpeg_create_decompress(&cinfo);
    // The library reads the vector in place, so file has to outlive the decompressor. When the
    // bytes run out this source supplies an end-of-image marker, which is why a cut file still
    // gives a full-sized picture here.
    jpeg_mem_src(&cinfo, file.data(), file.size());
    jpeg_read_header(&cinfo, TRUE);
    jpeg_start_decompress(&cinfo);
    // Known once decompression has started. No output colour space is asked for, so a colour file
    // gives 3 (RGB) and a grey one 1.
    components = cinfo.output_components;
    std::vector<std::uint8_t> samples(std::size_t(cinfo.output_width) * cinfo.output_height * components);
    while (cinfo.output_scanline < cinfo.output_height) {
        // jpeg_read_scanlines moves output_scanline on itself, so the row address has to be worked
        // out again on every pass.
        JSAMPROW row = samples.data() + std::size_t(cinfo.output_scanline) * cinfo.output_width * components;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return samples;
}

// Packs the reference samples the way the decoder under test should: alpha is 0xFF throughout, and
// a grey sample is repeated in red, green and blue.
std::vector<std::uint32_t> ExpectedPixels(const std::vector<std::uint8_t>& file)
{
    int components = 0;
    const std::vector<std::uint8_t> s = Reference(file, components);
    std::vector<std::uint32_t> out;
    // The step is the sample count of one pixel: six RGB samples give two pixels, at i = 0 and i =
    // 3.
    for (std::size_t i = 0; i < s.size(); i += components)
        out.push_back(components == 1 ? Argb(0xFF, s[i], s[i], s[i]) : Argb(0xFF, s[i], s[i + 1], s[i + 2]));
    return out;
}

// Copies the picture into a vector so that two pictures can be compared by content. The buffer
// must hold a picture.
std::vector<std::uint32_t> Pixels(const CImageBuffer& image)
{
    return {image.GetPixels(), image.GetPixels() + std::size_t(image.GetWidth()) * image.GetHeight()};
}

// One encoder setting to decode. The name becomes part of the test's name, so it has to be unique
// and made of letters, digits and underscores.
struct JpegCase {
    const char* name;
    int components;
    bool progressive;
};

// googletest finds this by argument lookup and prints the name; otherwise it would dump the
// struct's raw bytes when a case fails.
void PrintTo(const JpegCase& c, std::ostream* os) { *os << c.name; }

class JpegDecodeCase : public ::testing::TestWithParam<JpegCase> {};

TEST_P(JpegDecodeCase, DecodesToOpaqueBgraEqualToTheLibrarySamples)
{
    const JpegCase& c = GetParam();
    // In blocks of 8 pixels, 61 columns need 64 and 35 rows need 40. The padding must not show up
    // in the picture.
    const std::uint32_t w = 61, h = 35; // not whole MCUs
    const auto file = EncodeJpeg(w, h, c.components, MakePhotoLike(w, h, c.components).data(), 90, c.progressive);
    CJPEGDecoder decoder;
    std::uint32_t rw = 0, rh = 0;
    // The same decoder reads the size and then decodes, so the first call must leave it fit for
    // the second.
    ASSERT_TRUE(decoder.ReadSizeFromMemory(file.data(), Size(file), rw, rh));
    EXPECT_EQ(rw, w);
    EXPECT_EQ(rh, h);
    CImageBuffer image;
    ASSERT_TRUE(decoder.DecodeFromMemory(file.data(), Size(file), image)) << decoder.GetLastError();
    // The size is asserted first, since the comparison of flat pixel lists below could not tell a
    // wrong shape from wrong colours.
    ASSERT_EQ(image.GetWidth(), w);
    ASSERT_EQ(image.GetHeight(), h);
    EXPECT_EQ(Pixels(image), ExpectedPixels(file));
}

INSTANTIATE_TEST_SUITE_P(JpegDecoder, JpegDecodeCase,
                         ::testing::Values(JpegCase{"colour", 3, false}, JpegCase{"grey", 1, false},
                                           JpegCase{"colour_progressive", 3, true},
                                           JpegCase{"grey_progressive", 1, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A file that ends early decodes what it holds: the missing end is an
// end-of-image marker, the rows it lacks come out as libjpeg fills them, and
// the log has one warning. What libjpeg's own memory source gives for the cut
// file is the expected picture.
TEST(JpegDecoderTest, TruncatedFileDecodesWhatItHoldsWithAWarning)
{
    const std::uint32_t w = 64, h = 64;
    using Keep = std::size_t (*)(const std::vector<std::uint8_t>&);
    // Multiplies before dividing, so a 1000-byte file keeps 600 bytes.
    const Keep sixTenths = [](const std::vector<std::uint8_t>& f) { return f.size() * 6 / 10; };
    // The first scan's header and 16 bytes of its data.
    const Keep scanStart = [](const std::vector<std::uint8_t>& f) {
        // Starts after the two-byte start marker and looks for FF DA. The big-endian length that
        // follows counts its own two bytes but not the marker: a scan header at 600 with length 12
        // gives 600 + 2 + 12 + 16 = 630. The loop bound keeps f[i + 3] inside the file.
        for (std::size_t i = 2; i + 4 < f.size(); ++i)
            if (f[i] == 0xFF && f[i + 1] == 0xDA) return i + 2 + ((std::size_t(f[i + 2]) << 8) | f[i + 3]) + 16;
        // With no scan found nothing is cut, and the ASSERT_LT on the sizes then stops the test.
        return f.size();
    };
    struct Case {
        const char* name;
        bool progressive;
        Keep keep;
    } cases[] = {
        {"baseline, six tenths", false, sixTenths},
        {"baseline, cut in its first rows", false, scanStart},
        {"progressive, six tenths", true, sixTenths},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto full = EncodeJpeg(w, h, 3, MakePhotoLike(w, h, 3).data(), 90, c.progressive);
        const std::vector<std::uint8_t> cut(full.begin(), full.begin() + c.keep(full));
        ASSERT_LT(cut.size(), full.size());
        // Opened anew for each case, so the count of warnings below belongs to this one decode.
        vx::test::LogCapture log;
        CJPEGDecoder decoder;
        CImageBuffer image;
        ASSERT_TRUE(decoder.DecodeFromMemory(cut.data(), Size(cut), image)) << decoder.GetLastError();
        ASSERT_EQ(image.GetWidth(), w);
        ASSERT_EQ(image.GetHeight(), h);
        EXPECT_EQ(Pixels(image), ExpectedPixels(cut));
        EXPECT_NE(Pixels(image), ExpectedPixels(full)) << "the cut must have cost something";
        const std::string text = log.Text();
        const std::string warning = "[texman][2]: libjpeg warning: Premature end of JPEG file\n";
        // Must be an ASSERT: if the text were absent, find and rfind would both give npos and the
        // next check would pass.
        ASSERT_NE(text.find(warning), std::string::npos) << text;
        // The first and the last match are at the same place only if there is exactly one.
        EXPECT_EQ(text.find(warning), text.rfind(warning)) << "one warning per picture";
        EXPECT_EQ(text.find("refused"), std::string::npos) << text;
    }
}

TEST(JpegDecoderTest, EmptyAndDamagedFilesAreRefused)
{
    const auto good = EncodeJpeg(16, 16, 3, MakePhotoLike(16, 16, 3).data());
    std::vector<std::uint8_t> noMarkers = good;
    // Keeps the start marker and the length of the file but wipes out everything else, so no
    // further marker can be found.
    std::fill(noMarkers.begin() + 2, noMarkers.end(), 0x00);
    struct Damaged {
        const char* name;
        std::vector<std::uint8_t> data;
    } cases[] = {
        {"empty", {}},
        {"start marker only", {0xFF, 0xD8}},
        {"first segment cut", std::vector<std::uint8_t>(good.begin(), good.begin() + 9)},
        {"no segments", noMarkers},
        {"not a JPEG", {'P', 'N', 'G', 0, 1, 2, 3, 4, 5}},
    };
    vx::test::LogCapture log;
    for (const auto& c : cases) {
        CJPEGDecoder decoder;
        CImageBuffer image;
        // The empty case passes a real null pointer, because data() of an empty vector need not be
        // null. A refused decode must also leave the buffer empty.
        EXPECT_FALSE(decoder.DecodeFromMemory(c.data.empty() ? nullptr : c.data.data(), Size(c.data), image)) << c.name;
        EXPECT_TRUE(image.IsEmpty()) << c.name;
        std::uint32_t w = 0, h = 0;
        EXPECT_FALSE(decoder.ReadSizeFromMemory(c.data.data(), Size(c.data), w, h)) << c.name;
    }
    const std::string text = log.Text();
    // Only the empty case is looked up in the log; the text after the colon is libjpeg's own
    // message.
    EXPECT_NE(text.find("[texman][2]: JPEG image refused: Empty input file"), std::string::npos) << text;
}

// The SOF0 segment: marker, length, precision, then height and width (big-endian).
std::size_t FrameHeader(const std::vector<std::uint8_t>& f)
{
    // C0 starts a baseline frame and C2 a progressive one. The bound keeps the height at i + 5 and
    // the width at i + 7, two bytes each, inside the file.
    for (std::size_t i = 2; i + 9 < f.size(); ++i)
        if (f[i] == 0xFF && (f[i + 1] == 0xC0 || f[i + 1] == 0xC2)) return i;
    // Zero can stand for "not found" because the search begins at 2.
    return 0;
}

TEST(JpegDecoderTest, HostileFilesAreRefused)
{
    const auto good = EncodeJpeg(16, 16, 3, MakePhotoLike(16, 16, 3).data());
    const std::size_t sof = FrameHeader(good);
    ASSERT_NE(sof, 0u);
    {
        // A few hundred bytes that claim 16384 x 16384 pixels: refused from the
        // header, before libjpeg starts or any pixel block exists.
        std::vector<std::uint8_t> bomb = good;
        // Height and width are both overwritten, high byte first: 16384 is 0x4000, so the bytes
        // are 0x40 and 0x00.
        for (std::size_t at : {sof + 5, sof + 7}) {
            bomb[at] = static_cast<std::uint8_t>(kMaxImageDimension >> 8);
            bomb[at + 1] = static_cast<std::uint8_t>(kMaxImageDimension);
        }
        // Makes sure the file really is tiny beside the picture it claims; its size also goes into
        // the expected message.
        ASSERT_LT(bomb.size(), 1024u);
        vx::test::LogCapture log;
        CJPEGDecoder decoder;
        std::uint32_t w = 0, h = 0;
        // Reading the size alone is refused too, so a caller never gets to see these dimensions.
        EXPECT_FALSE(decoder.ReadSizeFromMemory(bomb.data(), Size(bomb), w, h));
        CImageBuffer image;
        EXPECT_FALSE(decoder.DecodeFromMemory(bomb.data(), Size(bomb), image));
        EXPECT_TRUE(image.IsEmpty());
        const std::string reason = std::to_string(bomb.size()) + " bytes cannot hold a 16384x16384 picture";
        EXPECT_STREQ(decoder.GetLastError(), reason.c_str());
        EXPECT_NE(log.Text().find("[texman][2]: JPEG image refused: " + reason), std::string::npos) << log.Text();
    }
    {
        std::vector<std::uint8_t> wide = good;
        // One past the limit, 16385 = 0x4001, in the width only. The height stays 16, so it is the
        // side that is refused and not the area.
        wide[sof + 7] = static_cast<std::uint8_t>((kMaxImageDimension + 1) >> 8);
        wide[sof + 8] = static_cast<std::uint8_t>(kMaxImageDimension + 1);
        CJPEGDecoder decoder;
        std::uint32_t w = 0, h = 0;
        EXPECT_FALSE(decoder.ReadSizeFromMemory(wide.data(), Size(wide), w, h));
        CImageBuffer image;
        EXPECT_FALSE(decoder.DecodeFromMemory(wide.data(), Size(wide), image));
        EXPECT_NE(std::string(decoder.GetLastError()).find("out of range"), std::string::npos);
    }
    {
        // Four components (CMYK) are no picture of the engine.
        std::vector<std::uint8_t> cmyk(16 * 16 * 4, 0x40);
        // A proper file in every other way, so the component count is the only ground for refusing
        // it.
        const auto file = EncodeJpeg(16, 16, 4, cmyk.data());
        CJPEGDecoder decoder;
        CImageBuffer image;
        EXPECT_FALSE(decoder.DecodeFromMemory(file.data(), Size(file), image));
        EXPECT_NE(std::string(decoder.GetLastError()).find("4 colour components"), std::string::npos);
    }
    {
        // Hundreds of repeated scans: refused instead of decoded for ever.
        const auto progressive = EncodeJpeg(16, 16, 3, MakePhotoLike(16, 16, 3).data(), 90, true);
        std::size_t lastScan = 0;
        // Later hits overwrite earlier ones, so the last scan wins. Within coded data a 0xFF byte
        // is followed by a stuffed zero or a restart code, so this pair does not turn up there.
        for (std::size_t i = 2; i + 1 < progressive.size(); ++i)
            if (progressive[i] == 0xFF && progressive[i + 1] == 0xDA) lastScan = i;
        ASSERT_NE(lastScan, 0u);
        // From the last scan's marker up to, but not including, the two-byte end marker, so that
        // copies can be joined end to end.
        const std::vector<std::uint8_t> scan(progressive.begin() + lastScan, progressive.end() - 2);
        // The end marker is taken off here, or the reader would stop before the added scans; it
        // goes back on after the 400 copies.
        std::vector<std::uint8_t> file(progressive.begin(), progressive.end() - 2);
        for (int i = 0; i < 400; ++i) file.insert(file.end(), scan.begin(), scan.end());
        file.push_back(0xFF);
        file.push_back(0xD9);
        CJPEGDecoder decoder;
        CImageBuffer image;
        EXPECT_FALSE(decoder.DecodeFromMemory(file.data(), Size(file), image));
        EXPECT_STREQ(decoder.GetLastError(), "too many scans");
    }
}

TEST(JpegDecoderTest, WrittenFileDecodesBack)
{
    vx::test::TempDir dir;
    const std::uint32_t w = 40, h = 24;
    const std::vector<std::uint8_t> rgb = MakePhotoLike(w, h, 3);
    std::vector<std::uint32_t> pixels;
    // JPEG stores no alpha, so the 0x12 written here must be gone from the decoded picture, which
    // is compared with opaque pixels.
    for (std::size_t i = 0; i < rgb.size(); i += 3) pixels.push_back(Argb(0x12, rgb[i], rgb[i + 1], rgb[i + 2]));
    // 250 lies above the JPEG quality range of 1 to 100. The closeness check below counts on its
    // being taken as 100.
    ASSERT_TRUE(WriteJpegFile(dir.Wide("shot.jpg").c_str(), pixels.data(), w, h, 250));
    const std::string bytes = vx::test::ReadFileBytes(dir.Path() / "shot.jpg");
    const std::vector<std::uint8_t> file(bytes.begin(), bytes.end());
    CImageBuffer image;
    ASSERT_TRUE(DecodeImageFile(dir.Utf8("shot.jpg").c_str(), image));
    ASSERT_EQ(image.GetWidth(), w);
    EXPECT_EQ(Pixels(image), ExpectedPixels(file));
    // At quality 100 every channel stays close to what was written (chroma is subsampled).
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        // Blue, green and red only. Alpha at shift 24 is left out because it went in as 0x12 and
        // comes back as 0xFF.
        for (int shift : {0, 8, 16}) {
            const int a = (pixels[i] >> shift) & 0xFF, b = (image.GetPixels()[i] >> shift) & 0xFF;
            // An ASSERT ends the test at the first bad pixel instead of reporting up to 960 of
            // them.
            ASSERT_LE(std::abs(a - b), 16) << i;
        }
    }
    // The folder does not exist and the writer is not expected to create it, so the call has to
    // report failure.
    EXPECT_FALSE(WriteJpegFile(dir.Wide("missing/shot.jpg").c_str(), pixels.data(), w, h, 90));
}

} // namespace
