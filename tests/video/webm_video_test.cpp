/*
 * Plays generated clips through the opaque and translucent videos and checks the pixels that reach
 * the surface. A test writes its files, opens a video, advances the shared clock with Step and
 * calls Update, which takes the elapsed time from that clock; without an Update a step shows
 * nothing. The frame on screen is recognised by its luma, or by a checksum where two whole runs
 * must agree. Whether decoding goes through the worker pool is settled when a video opens, so
 * StartPool has to come before Open.
 */
#include "video_fixture.h"

#include "tests/video/media_edits.h"
#include "video/WebMVideo.h"

#include <map>
#include <memory>

namespace vx::test {
namespace {

using graphics::CWebMOpaqueVideo;
using graphics::CWebMTranslucentVideo;

// Frames last 40 ms and, unless a test sets other levels, frame n has luma 20 + 10 * n. At 130 ms
// that is frame 3 with luma 50.
class WebMVideoTest : public VideoTest {
protected:
    static int ShownLuma(const graphics::CVideo& video)
    {
        // The pixels are packed by the video's width with no padding, and -1 stands for a surface
        // without pixels.
        const auto pixels = ShownPixels(video);
        if (pixels.empty()) return -1;
        return LumaOfGrey(pixels[(video.GetHeight() / 2) * video.GetWidth() + video.GetWidth() / 2]);
    }
    // The frames shown over a run of updates of irregular lengths, with a
    // seek back in the middle.
    template <typename Video>
    std::vector<std::uint64_t> Play(Video& video)
    {
        // The list starts with the frame shown by Open, before any step. Each round then adds ten
        // updates and one seek, giving 34 checksums in all.
        std::vector<std::uint64_t> shown{ShownChecksum(video)};
        // The steps add up to 369 ms and mix repeats of the same frame with jumps over several.
        // Later rounds start at 60 and reach 429, short of the 480 ms of the 12-frame clips, so
        // the end is never involved.
        const double steps[] = {16, 17, 40, 5, 90, 33, 16, 120, 16, 16};
        for (int round = 0; round < 3; ++round) {
            for (double ms : steps) {
                Step(ms);
                video.Update();
                shown.push_back(ShownChecksum(video));
            }
            video.Seek(60);
            shown.push_back(ShownChecksum(video));
        }
        return shown;
    }
};

TEST_F(WebMVideoTest, OpenShowsTheFirstFrameAndPlaysForward)
{
    Write("v.webm", tools::MakeWebM(Grey(10, 5)));
    CWebMOpaqueVideo video;
    ASSERT_TRUE(video.Open("v.webm"));
    EXPECT_EQ(video.GetWidth(), 32);
    EXPECT_EQ(video.GetHeight(), 24);
    EXPECT_EQ(video.GetDuration(), 400);
    EXPECT_NEAR(ShownLuma(video), 20, 3);
    EXPECT_EQ(ShownPixels(video)[0] >> 24, 0xFFu) << "opaque frames keep alpha 255";
    Step(130);
    video.Update();
    EXPECT_EQ(video.GetTime(), 130u);
    EXPECT_NEAR(ShownLuma(video), 50, 3);
}

TEST_F(WebMVideoTest, LoopingContinuesFromTheTimeModuloTheDuration)
{
    Write("v.webm", tools::MakeWebM(Grey(10, 5)));
    CWebMOpaqueVideo video;
    ASSERT_TRUE(video.Open("v.webm"));
    video.SetLooping(true);
    Step(300);
    video.Update();
    // 300 + 190 = 490, and 490 modulo 400 leaves 90. The time past the end is kept, not reset to 0
    // at the loop.
    Step(190);
    video.Update();
    EXPECT_EQ(video.GetTime(), 90u);
    EXPECT_NEAR(ShownLuma(video), 40, 3) << "frame 2 covers 80 to 120";
}

TEST_F(WebMVideoTest, WithoutLoopingTheLastFrameStaysAndTimeGoesOn)
{
    Write("v.webm", tools::MakeWebM(Grey(10, 5)));
    CWebMOpaqueVideo video;
    ASSERT_TRUE(video.Open("v.webm"));
    // 390 ms lies in frame 9, the last one, with luma 20 + 90 = 110. The next step goes far past
    // the end, where only the time may change.
    Step(390);
    video.Update();
    EXPECT_NEAR(ShownLuma(video), 110, 3);
    Step(500);
    video.Update();
    EXPECT_EQ(video.GetTime(), 890u);
    EXPECT_NEAR(ShownLuma(video), 110, 3);
    video.Pause();
    // Time that passes while paused is dropped, not made up for later: 890 stays 890.
    Step(100);
    video.Update();
    EXPECT_EQ(video.GetTime(), 890u);
    video.Resume();
    video.Seek(400);
    EXPECT_EQ(video.GetTime(), 890u) << "a seek to the duration is ignored";
    // A seek inside the clip still works after the end was passed, and brings back frame 1 with
    // luma 30.
    video.Seek(50);
    EXPECT_EQ(video.GetTime(), 50u);
    EXPECT_NEAR(ShownLuma(video), 30, 3);
}

// A Duration of 0 that the file carries: nothing to loop over, so the first
// frame stays.
TEST_F(WebMVideoTest, ZeroDurationShowsTheFirstFrameAndNeverLoops)
{
    Write("v.webm", WithDuration(tools::MakeWebM(Grey(5, 0)), 0.0));
    CWebMOpaqueVideo video;
    ASSERT_TRUE(video.Open("v.webm"));
    video.SetLooping(true);
    // The three steps reach 150 ms, where a playing clip would show frame 3 with luma 50. The
    // first frame's 20 proves that nothing advanced, and the video counts as ended even though
    // looping is on.
    for (int i = 0; i < 3; ++i) {
        Step(50);
        video.Update();
    }
    EXPECT_NEAR(ShownLuma(video), 20, 3);
    EXPECT_TRUE(video.GetState().m_Ended);
}

// A live or piped recording carries no Duration: it plays through its frames
// and loops over them instead of showing one still picture.
TEST_F(WebMVideoTest, ARecordingWithoutDurationPlaysAndLoops)
{
    tools::VideoSpec spec = Grey(5, 0);
    spec.writeDuration = false;
    Write("v.webm", AsLiveRecording(tools::MakeWebM(spec)));
    CWebMOpaqueVideo video;
    ASSERT_TRUE(video.Open("v.webm"));
    EXPECT_EQ(video.GetDuration(), 200);
    video.SetLooping(true);
    struct Case {
        int step, luma;
        const char* why;
    } cases[] = {
        {90, 40, "frame 2"},
        {80, 60, "the last frame"},
        {60, 20, "looped: 230 is 30 ms into frame 0"},
    };
    // The steps add up on one video: 90, then 170 in frame 4, then 230, which wraps at 200 to 30.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Step(c.step);
        video.Update();
        EXPECT_NEAR(ShownLuma(video), c.luma, 3);
        EXPECT_FALSE(video.GetState().m_Ended);
    }
}

TEST_F(WebMVideoTest, AStepBackInTheClockDoesNotWrapThePlayTime)
{
    Write("v.webm", tools::MakeWebM(Grey(10, 5)));
    CWebMOpaqueVideo video;
    ASSERT_TRUE(video.Open("v.webm"));
    Step(60);
    video.Update();
    Step(-50);
    // Guards the premise: if the clock itself clamped the step to 0, the check below would pass
    // without testing a negative delta.
    ASSERT_LT(core::CTimeSystem::Instance().GetFrameDelta(), 0);
    video.Update();
    EXPECT_EQ(video.GetTime(), 60u);
}

// A VP8 stream coded larger than its track header says: its frames would not
// fit the buffer, so they are refused and the buffer keeps its fill.
TEST_F(WebMVideoTest, FramesLargerThanTheTrackAreRefused)
{
    tools::VideoSpec spec = Grey(3, 0);
    spec.width = 64;
    spec.height = 48;
    spec.declaredWidth = 16;
    spec.declaredHeight = 8;
    Write("v.webm", tools::MakeWebM(spec));
    CWebMOpaqueVideo video;
    ASSERT_TRUE(video.Open("v.webm"));
    EXPECT_EQ(video.GetWidth(), 16);
    // Moves into the second frame, so the refusal is checked for an update as well as for the
    // frame shown by Open. Opening succeeds all the same, with the declared 16 by 8 as the size.
    Step(50);
    video.Update();
    const auto pixels = ShownPixels(video);
    ASSERT_EQ(pixels.size(), 16u * 8u);
    for (std::uint32_t p : pixels) ASSERT_EQ(p, 0xFFFFFFFFu);
}

TEST_F(WebMVideoTest, PackAndLooseFilesPlayTheSameFrames)
{
    Write("videos/v.webm", tools::MakeWebM(Grey(12, 4)));
    CWebMOpaqueVideo loose;
    ASSERT_TRUE(loose.Open("videos/v.webm"));
    // The same path is opened before and after packing, and Play follows a fixed pattern, so equal
    // lists mean equal frames at every update and seek.
    const auto fromLoose = Play(loose);
    loose.Close();
    PackEverything();
    CWebMOpaqueVideo packed;
    ASSERT_TRUE(packed.Open("videos/v.webm"));
    EXPECT_EQ(Play(packed), fromLoose);
}

TEST_F(WebMVideoTest, FramesAreTheSameWithAndWithoutThePool)
{
    Write("v.webm", tools::MakeWebM(Grey(12, 4)));
    // Alpha rises by 15 per frame and colour by 10, so a pair that got out of step would change
    // the checksum.
    tools::VideoSpec alpha = Grey(12, 4, 15);
    Write("a.webm", tools::MakeWebM(alpha));
    std::vector<std::uint64_t> opaque, translucent;
    {
        CWebMOpaqueVideo video;
        ASSERT_TRUE(video.Open("v.webm"));
        // The reference runs are made before the pool exists and their videos are gone before it
        // starts. Checking m_UseTask on both sides makes sure that two different paths are
        // compared.
        EXPECT_FALSE(video.GetState().m_UseTask);
        opaque = Play(video);
        CWebMTranslucentVideo pair;
        ASSERT_TRUE(pair.Open("v.webm", "a.webm"));
        translucent = Play(pair);
    }
    StartPool();
    CWebMOpaqueVideo video;
    ASSERT_TRUE(video.Open("v.webm"));
    EXPECT_TRUE(video.GetState().m_UseTask);
    EXPECT_EQ(Play(video), opaque);
    CWebMTranslucentVideo pair;
    ASSERT_TRUE(pair.Open("v.webm", "a.webm"));
    EXPECT_EQ(Play(pair), translucent);
}

TEST_F(WebMVideoTest, TranslucentAlphaComesFromTheCompanion)
{
    tools::VideoSpec color = Grey(4, 0, 0);
    // The colour stays at luma 126 in all frames, so any change in the pixel's top byte comes from
    // the alpha file.
    color.lumaStart = 126;
    tools::VideoSpec alpha = Grey(4, 0, 50);
    // Luma 16 means alpha 0. At 90 ms frame 2 has alpha luma 16 + 2 * 50 = 116, and (116 - 16) *
    // 255 / 219 is about 116 as well.
    alpha.lumaStart = 16;
    Write("c.webm", tools::MakeWebM(color));
    Write("a.webm", tools::MakeWebM(alpha));
    CWebMTranslucentVideo video;
    ASSERT_TRUE(video.Open("c.webm", "a.webm"));
    // Reads the surface anew on each call, since Update replaces the pixels. The index is row 12,
    // column 16 of the 32-wide picture.
    const auto centre = [&] { return ShownPixels(video)[12 * 32 + 16]; };
    EXPECT_LE(centre() >> 24, 3u);
    EXPECT_NEAR(LumaOfGrey(centre()), 126, 3);
    Step(90);
    video.Update();
    EXPECT_NEAR(static_cast<int>(centre() >> 24), 116, 4) << "frame 2: alpha luma 116";
}

TEST_F(WebMVideoTest, ATranslucentPairOfDifferentSizesFails)
{
    Write("c.webm", tools::MakeWebM(Grey(3, 0)));
    tools::VideoSpec other = Grey(3, 0);
    // Only the width differs, 48 against 32, so one unequal dimension is enough to refuse the
    // pair.
    other.width = 48;
    Write("a.webm", tools::MakeWebM(other));
    CWebMTranslucentVideo video;
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(video.Open("c.webm", "a.webm"));
    // The whole output is compared, so the exact wording, the order of the two names and the
    // closing newline all matter, and no other line may be printed.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "Video \"c.webm\" and alpha video \"a.webm\" has diffrent width or height\n");
    EXPECT_EQ(video.GetWidth(), 0);
}

TEST_F(WebMVideoTest, CloseReleasesTheSurfaceAndAllowsOpeningAgain)
{
    Write("v.webm", tools::MakeWebM(Grey(4, 0)));
    auto& manager = graphics::CTextureManager::Instance();
    // Counted relative to the start, because the manager is shared and may already hold textures.
    const std::size_t before = manager.GetPool().Count();
    StartPool();
    CWebMOpaqueVideo video;
    ASSERT_TRUE(video.Open("v.webm"));
    Step(50);
    video.Update(); // leaves a task queued
    EXPECT_EQ(manager.GetPool().Count(), before + 1);
    // Closing with a task outstanding must still give the texture back, and the same object must
    // then start over at time 0 with frame 0, not with the frame that was queued.
    video.Close();
    EXPECT_EQ(manager.GetPool().Count(), before);
    EXPECT_EQ(video.GetWidth(), 0);
    ASSERT_TRUE(video.Open("v.webm"));
    EXPECT_EQ(video.GetTime(), 0u);
    EXPECT_NEAR(ShownLuma(video), 20, 3);
}

} // namespace
} // namespace vx::test
