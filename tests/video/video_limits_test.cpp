/*
 * Checks that videos with too large a picture are refused when they are opened, before any frame
 * is decoded, and that the refusal is logged once. The limit is 4096 a side, lowered to the
 * device's largest texture where that is smaller. Small encoded files are made to claim other
 * sizes, so no test needs a huge file. The tables pair a claimed size and a limit with the
 * expected outcome, and a shared helper checks the log for both formats.
 */
#include "tests/graphics/image_test_util.h"
#include "tests/video/media_edits.h"
#include "tools/videogen/VideoGen.h"
#include "video/TheoraVideo.h"
#include "video/VideoLimits.h"
#include "video/WebMReader.h"
#include "video/WebMVideoStream.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using vx::graphics::CTheoraStream;
using vx::graphics::CWebMVideoStream;
using vx::graphics::VideoSizeLimit;
using vx::graphics::VXMkvReader;
using vx::test::LogCapture;
using vx::tools::VideoSpec;

// A tiny 32x24 video; what is not set here keeps the defaults of VideoSpec.
VideoSpec Spec(int frames)
{
    VideoSpec spec;
    spec.width = 32;
    spec.height = 24;
    spec.frames = frames;
    return spec;
}

// Counts overlapping matches too, as the search resumes one character after each find: "aa" occurs
// twice in "aaa".
std::size_t Occurrences(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// A size the file claims, the limit to open it with, and whether it should open. An empty limit
// stands for the default of 4096x4096.
struct SizeCase {
    int width, height;
    VideoSizeLimit limit;
    bool opens;
    const char* why;
};

// Each refusal says so in one line that names the format and the size.
void ExpectOneLimitLine(const std::string& log, const char* format, const SizeCase& c)
{
    // The short phrase is counted first and the full line after it. One of each means that the
    // only refusal logged is the right one; a video that opens must log none.
    EXPECT_EQ(Occurrences(log, "outside the video limit"), c.opens ? 0u : 1u) << log;
    if (c.opens) return;
    const std::string line = std::string(format) + ": picture " + std::to_string(c.width) + "x" +
                             std::to_string(c.height) + " is outside the video limit " + std::to_string(c.limit.width) +
                             "x" + std::to_string(c.limit.height);
    EXPECT_EQ(Occurrences(log, line), 1u) << log;
}

TEST(VideoLimits, TheDeviceLowersTheLimitToItsLargestTexture)
{
    struct Case {
        std::uint32_t maxWidth, maxHeight;
        std::int64_t width, height;
        const char* why;
    } cases[] = {
        {0, 0, 4096, 4096, "no device size known: the video limit"},
        {16384, 16384, 4096, 4096, "a larger texture does not raise it"},
        {2048, 8192, 2048, 4096, "each side on its own"},
        {4096, 1024, 4096, 1024, "the height alone"},
    };
    // Each side is the smaller of 4096 and the device's value, with 0 read as unknown: 2048x8192
    // gives 2048x4096.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const VideoSizeLimit limit = vx::graphics::VideoSizeLimitFor(c.maxWidth, c.maxHeight);
        EXPECT_EQ(limit.width, c.width);
        EXPECT_EQ(limit.height, c.height);
    }
}

// The header's picture size is refused before the decoder allocates for it:
// a 3 KB file claiming 16384x16384 would take over a gigabyte.
TEST(VideoLimits, ATheoraPictureOutsideTheLimitIsRefusedBeforeDecoding)
{
    const auto small = vx::tools::MakeTheora(Spec(3));
    const SizeCase cases[] = {
        {16384, 16384, {}, false, "a single allocation of gigabytes"},
        {8192, 8192, {}, false, "seconds of conversion per frame"},
        {4112, 16, {}, false, "one macroblock wider than the limit"},
        {16, 4112, {}, false, "one macroblock taller"},
        {4096, 16, {}, true, "at the limit"},
        {32, 32, {16, 4096}, false, "wider than the device's largest texture"},
        {32, 32, {32, 32}, true, "exactly the device's largest texture"},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.why);
        // The header stores the frame size in macroblocks, so the sizes here are multiples of 16.
        // The first one over the limit is 4112, or 257 macroblocks.
        const auto bytes = vx::test::WithTheoraSize(small, c.width, c.height);
        LogCapture log;
        CTheoraStream stream;
        EXPECT_EQ(stream.Open(bytes.data(), bytes.size(), c.limit), c.opens);
        EXPECT_EQ(stream.IsOpen(), c.opens);
        if (c.opens) {
            EXPECT_EQ(stream.GetPictureWidth(), c.width);
        }
        // The stream is closed before the log is read, so a line written on closing would count as
        // well.
        stream.Close();
        ExpectOneLimitLine(log.Text(), "theora", c);
    }
    // A small picture in a coded frame far wider than it: the decoder would
    // still allocate for the whole frame.
    const auto wide = vx::test::WithTheoraSize(small, 16384, 32, 32, 32);
    LogCapture log;
    CTheoraStream stream;
    EXPECT_FALSE(stream.Open(wide.data(), wide.size()));
    EXPECT_EQ(Occurrences(log.Text(), "theora: coded frame outside the video limit"), 1u) << log.Text();
}

TEST(VideoLimits, AWebMTrackOutsideTheLimitIsRefusedBeforeDecoding)
{
    const SizeCase cases[] = {
        {4096, 4096, {}, true, "at the limit"},
        {4097, 24, {}, false, "one column over"},
        {32, 8192, {}, false, "too tall"},
        {16383, 16383, {}, false, "the largest picture VP8 can code"},
        {32, 24, {2048, 16}, false, "taller than the device's largest texture"},
        {32, 24, {32, 24}, true, "exactly the device's largest texture"},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.why);
        VideoSpec spec = Spec(2);
        // Only the declared size changes; the spec's own size stays 32x24.
        spec.declaredWidth = c.width;
        spec.declaredHeight = c.height;
        const auto bytes = vx::tools::MakeWebM(spec);
        auto reader = std::make_unique<VXMkvReader>();
        // The reader is opened before the log capture starts, so the captured text covers only the
        // stream.
        ASSERT_EQ(reader->OpenMemory(bytes.data(), static_cast<std::int64_t>(bytes.size())), 0);
        LogCapture log;
        CWebMVideoStream stream;
        EXPECT_EQ(stream.Open(std::move(reader), c.limit), c.opens);
        // Holds for the accepted sizes too: opening decodes no frame.
        EXPECT_EQ(stream.GetDecodeCount(), 0u);
        stream.Close();
        ExpectOneLimitLine(log.Text(), "webm", c);
    }
}

} // namespace
