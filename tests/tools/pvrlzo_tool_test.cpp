// The vx-pvrlzo tool end to end: a PNG file in, a ".pvrlzo" or ".pvr" file out
// that the engine's PVR reader loads with the PNG's pixels.
#include "graphics/imagelib/PngDecoder.h"
#include "graphics/imagelib/Pvr.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

using namespace vx::misc::imagelib;

const std::string kTool = std::string(VX_BINARY_DIR) + "/tools/pvrlzo/vx-pvrlzo";

// Drops standard error, so a test here can judge a run by its exit code and files alone; the
// refusals below would otherwise clutter the test log.
int RunTool(const std::string& arguments)
{
    const int status = std::system((kTool + " " + arguments + " 2>/dev/null").c_str());
    return status == -1 ? -1 : (status >> 8) & 0xFF;
}

TEST(PvrLzoToolTest, ConvertsPngToPackedAndPlainPvr)
{
    ASSERT_TRUE(std::filesystem::exists(kTool)) << "build the vx-pvrlzo target";
    vx::test::TempDir dir;
    // Unequal and odd sizes, so code that counts on square pictures or powers of two would show.
    // At four bytes a pixel they make 21 * 13 * 4 = 1092 bytes.
    const std::uint32_t w = 21, h = 13;
    vx::test::PngSpec spec;
    spec.width = w;
    spec.height = h;
    spec.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    const auto png = vx::test::EncodePng(spec, vx::test::MakePhotoLike(w, h, 4));
    dir.WriteFile("in.png", std::string(png.begin(), png.end()));
    // The PNG is decoded by the engine as well, and its pixels are what the converted files are
    // held against.
    CPNGDecoder decoder;
    CImageBuffer expected;
    ASSERT_TRUE(decoder.DecodeFromMemory(png.data(), static_cast<std::uint32_t>(png.size()), expected));

    // The same command is used for both, so the extension of the output alone selects the packed
    // or the plain file.
    for (const char* out : {"out.pvrlzo", "out.pvr"}) {
        ASSERT_EQ(RunTool(dir.Utf8("in.png") + " " + dir.Utf8(out)), 0) << out;
        CPvrImage image;
        ASSERT_TRUE(image.Load(dir.Utf8(out).c_str())) << out;
        EXPECT_EQ(image.GetWidth(), w);
        EXPECT_EQ(image.GetFormat(), 1);
        // Has to be an ASSERT: the size is the length of the memcmp below, which would read past
        // the expected pixels if it were too large.
        ASSERT_EQ(image.GetPixelBytes(), std::size_t(w) * h * 4);
        EXPECT_EQ(std::memcmp(image.GetPixels(), expected.GetPixels(), image.GetPixelBytes()), 0) << out;
    }
    // 565 keeps fewer bits a channel than the source has, so only the format is checked and not
    // the pixels.
    ASSERT_EQ(RunTool("--type 565 --best " + dir.Utf8("in.png") + " " + dir.Utf8("small.pvrlzo")), 0);
    CPvrImage small;
    ASSERT_TRUE(small.Load(dir.Utf8("small.pvrlzo").c_str()));
    EXPECT_EQ(small.GetFormat(), 5);

    dir.WriteFile("bad.png", "not a picture");
    // Exit code 1 goes with an input that does not decode or does not exist, and 2 with arguments
    // the tool does not accept: an output ending in ".png", or the type 555.
    EXPECT_EQ(RunTool(dir.Utf8("bad.png") + " " + dir.Utf8("bad.pvrlzo")), 1);
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "bad.pvrlzo"));
    EXPECT_EQ(RunTool(dir.Utf8("missing.png") + " " + dir.Utf8("x.pvrlzo")), 1);
    EXPECT_EQ(RunTool(dir.Utf8("in.png") + " " + dir.Utf8("x.png")), 2);
    EXPECT_EQ(RunTool("--type 555 " + dir.Utf8("in.png") + " " + dir.Utf8("x.pvr")), 2);
}

} // namespace
