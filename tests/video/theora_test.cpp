/*
 * Tests the Theora decoder on small grey videos whose brightness rises by a fixed step per frame,
 * so the luma of the centre pixel tells which frame is shown. Files are written to the fixture's
 * folder and opened by name, or handed to a stream directly from memory. Time moves only through
 * the test clock: a step advances it, an update passes the play time to the video, and the draw
 * decodes up to it. Unless a test says otherwise, frame n lasts 40 ms from n * 40 and has luma 20
 * + 10 * n.
 */
#include "video_fixture.h"

#include "platform/Platform.h"
#include "video/TheoraVideo.h"

namespace vx::test {
namespace {

using graphics::CTheoraOpaqueVideo;
using graphics::CTheoraStream;
using graphics::CTheoraTranslucentVideo;

class TheoraTest : public VideoTest {
protected:
    // The luma of the middle pixel, or -1 without pixels, which is outside the tolerance of the
    // checks here. For 32x24 the index is 12 * 32 + 16 = 400.
    int CentreLuma(const CTheoraOpaqueVideo& video)
    {
        const std::uint32_t* pixels = video.GetPixels();
        if (!pixels) return -1;
        return LumaOfGrey(pixels[(video.GetHeight() / 2) * video.GetWidth() + video.GetWidth() / 2]);
    }
    // A frame's update and draw, as the callers do them.
    template <typename Video>
    void Frame(Video& video, double ms)
    {
        Step(ms);
        video.Update();
        video.DrawNatural(*renderer, 0, 0);
    }
};

TEST(TheoraChunks, ChunkSizeFollowsTheFileSize)
{
    // From 65536 bytes on the cases expect 32768, however large the file. The smallest file still
    // gets a chunk of 1, since a chunk of 0 would never read anything.
    struct Case {
        std::size_t size, chunk;
    } cases[] = {{40000, 8192}, {10000, 2048}, {65536, 32768}, {1000000, 32768}, {32768, 4096}, {1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        EXPECT_EQ(CTheoraStream::ChunkSizeFor(c.size), c.chunk);
    }
}

TEST_F(TheoraTest, OpenShowsTheFirstFrameAndDrawingDecodesUpToThePlayTime)
{
    Write("v.ogv", tools::MakeTheora(Grey(20, 5)));
    CTheoraOpaqueVideo video;
    ASSERT_TRUE(video.Open("v.ogv"));
    // 20 frames of 40 ms.
    EXPECT_EQ(video.GetDuration(), 800);
    EXPECT_EQ(video.GetWidth(), 32);
    EXPECT_EQ(video.GetHeight(), 24);
    EXPECT_NEAR(CentreLuma(video), 20, 3);
    Step(130);
    video.Update();
    EXPECT_NEAR(CentreLuma(video), 20, 3) << "Update only moves the play time";
    video.DrawNatural(*renderer, 0, 0);
    // At 130 ms frame 3 is due, with luma 20 + 3 * 10 = 50.
    EXPECT_NEAR(CentreLuma(video), 50, 3) << "frame 3 covers 120 to 160";
}

TEST_F(TheoraTest, SeeksForwardDecodeOnlyToTheTargetAndBackwardFromTheStart)
{
    Write("v.ogv", tools::MakeTheora(Grey(20, 5)));
    CTheoraOpaqueVideo video;
    ASSERT_TRUE(video.Open("v.ogv"));
    // 330 ms lies in frame 8 (320 to 360), whose luma is 20 + 80 = 100.
    video.Seek(330);
    EXPECT_EQ(video.GetTime(), 330u);
    const std::int64_t forward = video.GetStream().m_DecodedTime;
    EXPECT_GE(forward, 330);
    EXPECT_LT(forward, 400) << "decoding stops at the first frame at or past the target";
    EXPECT_NEAR(CentreLuma(video), 100, 3);
    // The decoder already stands past 100 ms, so it has to start over. A decoded time below 160
    // proves that it did; the luma 40 is that of frame 2 (80 to 120).
    video.Seek(100);
    EXPECT_GE(video.GetStream().m_DecodedTime, 100);
    EXPECT_LT(video.GetStream().m_DecodedTime, 160);
    EXPECT_NEAR(CentreLuma(video), 40, 3);
    // 900 is beyond the 800 ms of the video, so the seek is ignored and the time stays at 100.
    video.Seek(900);
    EXPECT_EQ(video.GetTime(), 100u) << "past the duration";
}

TEST_F(TheoraTest, LoopingRewindsToTheTimeModuloTheDurationAtTheNextDraw)
{
    Write("v.ogv", tools::MakeTheora(Grey(10, 5)));
    CTheoraOpaqueVideo video;
    ASSERT_TRUE(video.Open("v.ogv"));
    video.SetLooping(true);
    Frame(video, 380);
    // 380 + 110 = 490 ms, and 490 modulo the duration of 400 is 90, which falls in frame 2 with
    // luma 40.
    Frame(video, 110);
    EXPECT_EQ(video.GetTime(), 90u);
    EXPECT_NEAR(CentreLuma(video), 40, 3);
}

TEST_F(TheoraTest, WithoutLoopingTheLastFrameStays)
{
    Write("v.ogv", tools::MakeTheora(Grey(10, 5)));
    CTheoraOpaqueVideo video;
    ASSERT_TRUE(video.Open("v.ogv"));
    Frame(video, 2000);
    // The last frame is number 9, so its luma is 20 + 90 = 110.
    EXPECT_NEAR(CentreLuma(video), 110, 3);
    EXPECT_TRUE(video.GetStream().m_AtEnd);
    Frame(video, 100);
    // The play time runs on past the end although the picture no longer changes.
    EXPECT_EQ(video.GetTime(), 2100u);
    EXPECT_NEAR(CentreLuma(video), 110, 3);
}

// The tail window holds several pages of the stream: the duration is the
// last one's, also for a file shorter than the first window.
TEST_F(TheoraTest, TheDurationIsTheLastPagesTime)
{
    for (int frames : {3, 60, 240}) {
        SCOPED_TRACE(frames);
        tools::VideoSpec spec = Grey(frames, 8, 1);
        spec.width = 96;
        spec.height = 64;
        spec.gradient = true;
        const auto bytes = tools::MakeTheora(spec);
        CTheoraStream stream;
        ASSERT_TRUE(stream.Open(bytes.data(), bytes.size()));
        // 3 frames end at 120 ms, 60 at 2400 and 240 at 9600.
        EXPECT_EQ(stream.ScanDuration(), frames * 40);
    }
}

// The picture is the stream's picture region: the coded frame's extra rows
// and columns (filled with white here) never show.
TEST_F(TheoraTest, ThePictureIsCroppedToThePictureRegion)
{
    // Theora codes whole macroblocks of 16 pixels: 40x20 is coded as 48x32, with padding on both
    // sides, and 1920x1080 as 1920x1088, with extra rows only.
    struct Case {
        int width, height;
    } cases[] = {{40, 20}, {1920, 1080}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        tools::VideoSpec spec = Grey(1, 0, 0);
        spec.width = c.width;
        spec.height = c.height;
        spec.lumaStart = 16;
        spec.outsideLuma = 235;
        Write("v.ogv", tools::MakeTheora(spec));
        CTheoraOpaqueVideo video;
        ASSERT_TRUE(video.Open("v.ogv"));
        ASSERT_EQ(video.GetWidth(), c.width);
        ASSERT_EQ(video.GetHeight(), c.height);
        const std::uint32_t* pixels = video.GetPixels();
        ASSERT_NE(pixels, nullptr);
        // Rows near the bottom and the right edge border the coded padding.
        for (int y : {0, c.height / 2, c.height - 1})
            for (int x : {0, c.width / 2, c.width - 1}) {
                SCOPED_TRACE(testing::Message() << x << "," << y);
                // The picture has luma 16 and the padding 235, so 24 allows for coding loss but
                // not for a padding pixel.
                EXPECT_LE(LumaOfGrey(pixels[std::size_t(y) * c.width + x]), 24);
            }
    }
}

TEST_F(TheoraTest, TranslucentPairTakesAlphaFromTheCompanion)
{
    tools::VideoSpec color = Grey(5, 0, 0);
    color.lumaStart = 126;
    // The alpha video starts at luma 16, which becomes alpha 0, and rises by 50 per frame.
    tools::VideoSpec alpha = Grey(5, 0, 50);
    alpha.lumaStart = 16;
    Write("c.ogv", tools::MakeTheora(color));
    Write("a.ogv", tools::MakeTheora(alpha));
    CTheoraTranslucentVideo video;
    ASSERT_TRUE(video.Open("c.ogv", "a.ogv"));
    EXPECT_EQ(video.GetDuration(), 200);
    const auto centre = [&] { return video.GetPixels()[12 * 32 + 16]; };
    ASSERT_NE(video.GetPixels(), nullptr);
    EXPECT_LE(centre() >> 24, 3u);
    Frame(video, 90);
    // 90 ms is frame 2 with luma 116, and (116 - 16) * 255 / 219 is about 116. Frame 1 below has
    // luma 66, hence alpha 58.
    EXPECT_NEAR(static_cast<int>(centre() >> 24), 116, 4);
    EXPECT_NEAR(LumaOfGrey(centre()), 126, 3);
    video.Seek(50);
    EXPECT_NEAR(static_cast<int>(centre() >> 24), 58, 4) << "back to frame 1";
}

TEST_F(TheoraTest, ATranslucentPairOfDifferentSizesNeverUpdatesItsPixels)
{
    Write("c.ogv", tools::MakeTheora(Grey(5, 0)));
    tools::VideoSpec other = Grey(5, 0);
    other.width = 48;
    Write("a.ogv", tools::MakeTheora(other));
    platform::ClearRecordedMessageBoxes();
    CTheoraTranslucentVideo video;
    // The mismatch (32 against 48 wide) does not fail the open. It shows only in the missing
    // pixels, and no message box is raised.
    ASSERT_TRUE(video.Open("c.ogv", "a.ogv"));
    Frame(video, 100);
    EXPECT_EQ(video.GetPixels(), nullptr);
    EXPECT_TRUE(platform::RecordedMessageBoxes().empty());
}

TEST_F(TheoraTest, DamagedFilesFailToOpenWithoutACrash)
{
    const auto good = tools::MakeTheora(Grey(5, 0));
    // 60 bytes end inside the first Ogg page, so not even the identification header is complete.
    // The last case is a sound file of the wrong format.
    std::vector<std::vector<std::uint8_t>> cases = {
        {},
        std::vector<std::uint8_t>(good.begin(), good.begin() + 60),
        std::vector<std::uint8_t>(good.begin(), good.begin() + good.size() / 2),
        tools::MakeWebM(Grey(2, 0)),
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        CTheoraStream stream;
        if (!stream.Open(cases[i].data(), cases[i].size())) continue;
        // A file cut after its headers opens and plays what it holds.
        stream.ScanDuration();
        // The duration scan reads the tail of the stream, so decoding has to begin again from the
        // start.
        stream.Rewind();
        while (!stream.m_AtEnd) stream.DecodePacket();
        // Opening is allowed only from the third case on; an empty file or a cut first page must
        // be refused.
        EXPECT_GE(i, 2u);
    }
    Write("bad.ogv", std::vector<std::uint8_t>(good.begin(), good.begin() + 60));
    CTheoraOpaqueVideo video;
    EXPECT_FALSE(video.Open("bad.ogv"));
    // Drawing a video that failed to open must be harmless, and its size stays 0.
    video.DrawNatural(*renderer, 0, 0);
    EXPECT_EQ(video.GetWidth(), 0);
}

} // namespace
} // namespace vx::test
