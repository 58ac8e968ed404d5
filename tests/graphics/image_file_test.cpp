// Choosing a decoder by file name, the file source the decoders read through,
// the memory reader and the box reduction.
#include "core/log/Log.h"
#include "core/text/Utf.h"
#include "graphics/imagelib/ImageLib.h"
#include "tests/graphics/image_test_util.h"
#include "tests/support/ImageFixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace vx::misc::imagelib;
using vx::test::Argb;

// Only the size is set on the spec, so the three samples per pixel passed here have to agree with
// the colour type and depth that PngSpec has by default.
std::string PngBytes(std::uint32_t w, std::uint32_t h)
{
    vx::test::PngSpec spec;
    spec.width = w;
    spec.height = h;
    const auto f = vx::test::EncodePng(spec, vx::test::MakePhotoLike(w, h, 3));
    return {f.begin(), f.end()};
}

std::string JpegBytes(std::uint32_t w, std::uint32_t h)
{
    const auto f = vx::test::EncodeJpeg(w, h, 3, vx::test::MakePhotoLike(w, h, 3).data());
    return {f.begin(), f.end()};
}

// Each row of the table writes one file and asks for both the picture and its size; the two calls
// must agree. Refused names expect width 0, which is what a new buffer and a zeroed w hold.
TEST(ImageFileTest, ExtensionChoosesTheDecoder)
{
    vx::test::TempDir dir;
    // The widths differ, 6 against 10, so the width that comes back also tells which file was
    // decoded.
    const std::string png = PngBytes(6, 4), jpeg = JpegBytes(10, 3);
    // Matching ignores case but wants exactly .png or .jpg at the very end: f.jpeg and g.jpe hold
    // a good JPEG and are still refused. In dir.png/j the dot belongs to the folder, so it must
    // not count as the file's extension.
    const struct {
        const char* name;
        const std::string* content;
        bool decodes;
        std::uint32_t width;
    } cases[] = {
        {"a.png", &png, true, 6},      {"b.PNG", &png, true, 6},   {"c.PnG", &png, true, 6},
        {"d.jpg", &jpeg, true, 10},    {"e.JPG", &jpeg, true, 10}, {"f.jpeg", &jpeg, false, 0},
        {"g.jpe", &jpeg, false, 0},    {"noext", &png, false, 0},  {"h.png.bak", &png, false, 0},
        {"i.jpg", &png, false, 0}, // the extension decides, not the content
        {"dir.png/j", &png, false, 0}, {"k.png.", &png, false, 0},
    };
    for (const auto& c : cases) {
        dir.WriteFile(c.name, *c.content);
        const std::string path = dir.Utf8(c.name);
        // A new buffer for each row keeps a width from an earlier success out of the check on a
        // refused name.
        CImageBuffer image;
        EXPECT_EQ(DecodeImageFile(path.c_str(), image), c.decodes) << c.name;
        EXPECT_EQ(image.GetWidth(), c.width) << c.name;
        std::uint32_t w = 0, h = 0;
        EXPECT_EQ(ReadImageSize(path.c_str(), w, h), c.decodes) << c.name;
        EXPECT_EQ(w, c.width) << c.name;
    }
    CImageBuffer image;
    std::uint32_t w = 0, h = 0;
    EXPECT_FALSE(DecodeImageFile(dir.Utf8("missing.png").c_str(), image));
    EXPECT_FALSE(ReadImageSize(dir.Utf8("missing.jpg").c_str(), w, h));
    // The extension is accepted here and the file exists, so the refusal has to come from its
    // having no bytes.
    dir.WriteFile("empty.jpg", "");
    EXPECT_FALSE(DecodeImageFile(dir.Utf8("empty.jpg").c_str(), image));
    EXPECT_FALSE(DecodeImageFile(nullptr, image));
    EXPECT_TRUE(image.IsEmpty());
}

// A file source serving names from memory and counting what it hands out.
std::map<std::string, std::string> g_Files;
// Goes up for each block handed out and down for each one released, so zero means they balance.
int g_Open = 0;

// The result points into the string held by g_Files, not into a copy, so the map must not change
// while a block is out. An unknown name gives null and is not counted; a release for it would
// drive the count below zero.
const void* ReadFromMap(const char* path, std::uint32_t* size)
{
    const auto it = g_Files.find(path);
    if (it == g_Files.end()) return nullptr;
    ++g_Open;
    *size = static_cast<std::uint32_t>(it->second.size());
    return it->second.data();
}
// The map owns the bytes, so nothing is freed and the pointer is not needed.
void ReleaseToMap(const void*) { --g_Open; }

TEST(ImageFileTest, DecodersReadThroughTheInstalledSourceAndHandTheDataBack)
{
    g_Files = {{"gui/a.png", PngBytes(3, 2)}, {"gui/b.jpg", JpegBytes(5, 7)}, {"gui/bad.png", "garbage"}};
    SetImageFileSource(ReadFromMap, ReleaseToMap);
    CImageBuffer image;
    std::uint32_t w = 0, h = 0;
    EXPECT_TRUE(DecodeImageFile("gui/a.png", image));
    EXPECT_EQ(image.GetHeight(), 2u);
    EXPECT_TRUE(ReadImageSize("gui/b.jpg", w, h));
    EXPECT_EQ(h, 7u);
    // This name is found, so a block is handed out before the decoder refuses it; the refusal path
    // has to release it as well.
    EXPECT_FALSE(DecodeImageFile("gui/bad.png", image));
    EXPECT_FALSE(DecodeImageFile("gui/none.png", image));
    EXPECT_EQ(g_Open, 0);
    // The source is shared by the whole process and would serve later tests from the map if it
    // stayed installed. g_Files still holds gui/a.png, so the failure below shows that the map is
    // no longer asked.
    SetImageFileSource(nullptr, nullptr);
    EXPECT_FALSE(DecodeImageFile("gui/a.png", image)); // back to loose files
}

// The search resumes one character after each hit, so overlapping matches count too: "aa" is found
// twice in "aaa".
std::size_t Count(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Pictures decoded ahead give what a decode at the call gives, and a
// decoder's refusal is logged at the call that takes it, once, never from the
// thread; each is taken once, and a dropped batch leaves decoding as it was.
TEST(ImageFileTest, PicturesDecodedAheadAreTakenWhereTheyAreAskedFor)
{
    vx::test::TempDir dir;
    dir.WriteFile("a.png", PngBytes(7, 5));
    dir.WriteFile("b.jpg", JpegBytes(9, 4));
    dir.WriteFile("bad.png", "garbage");
    const std::string a = dir.Utf8("a.png"), b = dir.Utf8("b.jpg"), bad = dir.Utf8("bad.png"),
                      missing = dir.Utf8("missing.png");
    // The reference pictures are decoded before any batch exists, so they come from the plain
    // path.
    CImageBuffer wantA, wantB, image;
    ASSERT_TRUE(DecodeImageFile(a.c_str(), wantA));
    ASSERT_TRUE(DecodeImageFile(b.c_str(), wantB));
    // Size is compared before memcmp so that both buffers hold the number of bytes read. Empty
    // buffers never count as the same, or two failed decodes would pass.
    auto same = [](const CImageBuffer& x, const CImageBuffer& y) {
        return x.GetWidth() == y.GetWidth() && x.GetHeight() == y.GetHeight() && !x.IsEmpty() && !y.IsEmpty() &&
               std::memcmp(x.GetPixels(), y.GetPixels(), std::size_t{x.GetWidth()} * x.GetHeight() * 4) == 0;
    };
    vx::core::CLog& log = vx::core::CLog::Instance();
    const std::string logFile = dir.Utf8("log.vxlog");
    ASSERT_TRUE(log.Open(vx::core::Utf8ToUtf16(logFile).c_str()));
    // The log is flushed first, so that lines still held back reach the file before it is read.
    auto logText = [&] {
        log.Flush();
        return vx::test::ReadFileBytes(logFile);
    };
    const std::string refused = "PNG image refused";

    DecodeImagesAhead({a, b, bad, missing});
    // Without the pause the zero count below could pass merely because bad.png had not been
    // reached yet.
    std::this_thread::sleep_for(std::chrono::milliseconds(100)); // the thread is done
    EXPECT_EQ(Count(logText(), refused), 0u);
    EXPECT_TRUE(DecodeImageFile(b.c_str(), image)); // in any order
    EXPECT_TRUE(same(image, wantB));
    EXPECT_FALSE(DecodeImageFile(bad.c_str(), image));
    EXPECT_EQ(Count(logText(), refused), 1u);
    EXPECT_FALSE(DecodeImageFile(missing.c_str(), image));
    EXPECT_TRUE(DecodeImageFile(a.c_str(), image));
    EXPECT_TRUE(same(image, wantA));
    CImageBuffer again;
    EXPECT_TRUE(DecodeImageFile(a.c_str(), again)); // taken once: decoded anew
    EXPECT_TRUE(same(again, wantA));

    DecodeImagesAhead({a, bad});
    // Dropped straight after the start, with no pause, so the batch may be in any state between
    // untouched and finished.
    DropImagesDecodedAhead();
    EXPECT_FALSE(DecodeImageFile(bad.c_str(), image));
    // One refusal from the first batch and one from the call above. The dropped batch adds none,
    // and neither did the missing file.
    EXPECT_EQ(Count(logText(), refused), 2u);
    EXPECT_TRUE(DecodeImageFile(a.c_str(), image));
    EXPECT_TRUE(same(image, wantA));
    // The log is one shared instance, so it lets go of the file in the temporary folder before dir
    // goes out of scope.
    log.Close();
}

// Lets the test set the bytes that Read walks over without going through a picture format.
class ReaderProbe : public CImageDecoder {
public:
    void Over(const void* data, std::uint32_t size) { SetData(data, size); }
};

TEST(ImageFileTest, ReadStopsAtTheEnd)
{
    const char data[] = "abcdef";
    ReaderProbe r;
    char out[8] = {};
    EXPECT_EQ(r.Read(out, 4), 0u); // no data yet
    // The array has seven bytes with its terminator; passing 6 leaves the terminator outside the
    // data.
    r.Over(data, 6);
    EXPECT_EQ(r.Read(out, 0), 0u);
    EXPECT_EQ(r.Read(out, 4), 4u);
    // Four of the six bytes are gone, so a request for four gets the remaining two.
    EXPECT_EQ(r.Read(out + 4, 4), 2u);
    EXPECT_EQ(std::string(out, 6), "abcdef");
    EXPECT_EQ(r.Read(out, 4), 0u);
}

TEST(ImageFileTest, DownscaleAveragesBlocks)
{
    // 4 x 2 to 2 x 1: each destination pixel is the mean of a 2 x 2 block.
    const std::uint32_t src[8] = {
        Argb(0, 0, 0, 0),    Argb(4, 8, 12, 16),   Argb(255, 255, 255, 255), Argb(255, 255, 255, 255),
        Argb(8, 16, 24, 32), Argb(12, 24, 36, 48), Argb(251, 251, 251, 251), Argb(253, 253, 253, 253),
    };
    std::uint32_t dst[2] = {};
    ASSERT_TRUE(DownscaleImage(src, 4, 2, dst, 2, 1));
    // Per channel: alpha (0+4+8+12)/4 = 6, red 48/4 = 12, green 72/4 = 18, blue 96/4 = 24.
    EXPECT_EQ(dst[0], Argb(6, 12, 18, 24));
    // The sum is 255+255+251+253 = 1014, and 1014/4 = 253.5 is cut to 253, so the mean is not
    // rounded up.
    EXPECT_EQ(dst[1], Argb(253, 253, 253, 253));
    // 3 x 3 to 2 x 2: one-pixel blocks at the truncated positions 0 and 1.
    std::uint32_t grid[9];
    // Each value is its own index, row * 3 + column, so the result 0, 1, 3, 4 names the source
    // pixels that were taken.
    for (std::uint32_t i = 0; i < 9; ++i) grid[i] = i;
    std::uint32_t small[4] = {};
    ASSERT_TRUE(DownscaleImage(grid, 3, 3, small, 2, 2));
    EXPECT_EQ(std::vector<std::uint32_t>(small, small + 4), (std::vector<std::uint32_t>{0, 1, 3, 4}));
    // Enlarging or an empty destination is refused, untouched.
    std::uint32_t big[16] = {};
    EXPECT_FALSE(DownscaleImage(grid, 3, 3, big, 4, 4));
    EXPECT_FALSE(DownscaleImage(grid, 3, 3, big, 0, 2));
    EXPECT_EQ(big[0], 0u);
}

} // namespace
