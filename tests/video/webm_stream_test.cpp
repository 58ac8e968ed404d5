/*
 * Checks the WebM reader and the VP8 video stream on small generated clips whose frames grow
 * brighter one by one, so the decoder's picture tells which frame it holds. A test builds a clip
 * from Spec, sometimes edits its bytes, and passes it through OpenMemory to a reader that the
 * stream then owns. It moves with DecodeNext, Skip or Seek and compares timing, decode count and
 * centre luma. No block is current until the first DecodeNext, so tests that seek decode once
 * beforehand. The last test drives the reader alone, without a stream.
 */
#include "tests/graphics/image_test_util.h"
#include "tests/video/media_edits.h"
#include "tools/videogen/VideoGen.h"
#include "video/WebMReader.h"
#include "video/WebMVideoStream.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using vx::graphics::CWebMVideoStream;
using vx::graphics::VXMkvReader;
using vx::tools::VideoSpec;

// Frame n is expected at luma 20 + 10 * n, so frame 5 shows 70. Neighbours lie 10 apart, which the
// tolerances of 3 or 4 in the tests can tell apart. Frame length is not set here; the expectations
// rely on 40 ms per frame.
VideoSpec Spec(int frames, int keyInterval)
{
    VideoSpec spec;
    spec.width = 32;
    spec.height = 24;
    spec.frames = frames;
    spec.keyInterval = keyInterval;
    spec.lumaStart = 20;
    spec.lumaStep = 10;
    return spec;
}

// Ownership of the reader moves into the stream, so the caller keeps nothing to close. False means
// that either the reader or the stream refused the bytes.
bool OpenMemory(CWebMVideoStream& stream, const std::vector<std::uint8_t>& bytes)
{
    auto reader = std::make_unique<VXMkvReader>();
    if (reader->OpenMemory(bytes.data(), static_cast<std::int64_t>(bytes.size())) != 0) return false;
    return stream.Open(std::move(reader));
}

// The luma of the decoder's picture at its centre.
int CentreLuma(const CWebMVideoStream& stream)
{
    // Without a picture the result is -1, which no luma byte can equal and which lies outside the
    // tolerances used below.
    const vpx_image_t* image = stream.GetImage();
    if (!image) return -1;
    // Rows are stepped by the stride, not the width, because a decoder may pad them. For 32 by 24
    // this reads row 12, column 16.
    return image->planes[0][(image->d_h / 2) * image->stride[0] + image->d_w / 2];
}

TEST(WebMStream, OpensTheVideoTrackAfterAnAudioTrack)
{
    VideoSpec spec = Spec(6, 0);
    // With the audio track in front, a stream that simply took the first track would index the
    // wrong blocks.
    spec.audioFirst = true;
    const auto bytes = vx::tools::MakeWebM(spec);
    CWebMVideoStream stream;
    ASSERT_TRUE(OpenMemory(stream, bytes));
    EXPECT_EQ(stream.GetWidth(), 32);
    EXPECT_EQ(stream.GetHeight(), 24);
    EXPECT_EQ(stream.GetDuration(), 240);
    ASSERT_EQ(stream.GetBlocks().size(), 6u) << "only the video track's blocks are indexed";
    stream.DecodeNext();
    EXPECT_NEAR(CentreLuma(stream), 20, 3);
}

// Block times follow the segment's timecode scale, not a fixed millisecond.
TEST(WebMStream, TimesAreConvertedByTheTimecodeScale)
{
    for (std::uint64_t scale : {1000000ull, 100000ull, 2000000ull}) {
        SCOPED_TRACE(scale);
        VideoSpec spec = Spec(5, 0);
        // Only the unit of the stored times changes. At 100000 ns per tick, frame 1 at 40 ms is
        // stored as 400, at 2000000 as 20, and both must come back as 40.
        spec.timecodeScale = scale;
        CWebMVideoStream stream;
        const auto bytes = vx::tools::MakeWebM(spec);
        ASSERT_TRUE(OpenMemory(stream, bytes));
        EXPECT_EQ(stream.GetDuration(), 200);
        ASSERT_EQ(stream.GetBlocks().size(), 5u);
        for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(stream.GetBlocks()[i].time, static_cast<std::int64_t>(i) * 40);
    }
}

TEST(WebMStream, TimingOfTheCurrentAndNextFrames)
{
    CWebMVideoStream stream;
    const auto bytes = vx::tools::MakeWebM(Spec(4, 0));
    ASSERT_TRUE(OpenMemory(stream, bytes));
    // Starting from -2, a value no expectation below accepts, shows that the calls write both
    // outputs even when there is nothing to report.
    std::int64_t start = -2, duration = -2;
    stream.GetCurrentTiming(&start, &duration);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(duration, 0) << "before the first block nothing is current";
    stream.PeekNextTiming(&start, &duration);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(duration, 40);
    stream.DecodeNext();
    stream.GetCurrentTiming(&start, &duration);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(duration, 40);
    // Skip counts from the current block, so 3 leads from frame 0 to frame 3 at 120 ms. Its length
    // is 160 - 120 = 40, as there is no next block to measure against.
    stream.Skip(3);
    stream.GetCurrentTiming(&start, &duration);
    EXPECT_EQ(start, 120);
    EXPECT_EQ(duration, 40) << "the last frame lasts until the duration";
    // With no block left, both outputs are set to 0 instead of keeping the 120 and 40 of the call
    // before.
    stream.PeekNextTiming(&start, &duration);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(duration, 0);
}

// Key frames every 10 frames of 40 ms; each case starts from a decoded frame
// and counts the blocks the seek hands to the decoder.
TEST(WebMStream, SeeksDecodeOnlyTheBlocksTheyNeed)
{
    // Key frames stand at 0, 400 and 800 ms, and the clip ends at 1200 ms.
    const auto bytes = vx::tools::MakeWebM(Spec(30, 10));
    struct Case {
        int fromFrame;
        std::int64_t to;
        int decoded;
        int frame;
        const char* why;
    } cases[] = {
        {2, 200, 3, 5, "forward inside the group of pictures: frames 3 to 5 only"},
        {2, 100, 0, 2, "inside the frame on screen: nothing"},
        {2, 530, 4, 13, "forward past a key frame: from key frame 10"},
        {15, 280, 8, 7, "backward: from key frame 0"},
        {25, 410, 1, 10, "backward onto a key frame: that frame alone"},
        {0, 1199, 29, 29, "forward into the last group: no later key frame ends the walk, so from the frame on screen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        CWebMVideoStream stream;
        ASSERT_TRUE(OpenMemory(stream, bytes));
        stream.DecodeNext();
        // A fresh stream for each case and a seek to the exact start of fromFrame give a known
        // cursor, so no case depends on the one before it.
        stream.Seek(c.fromFrame * 40);
        // Sampled after the preparing seek, so the difference covers only the seek under test. For
        // 15 to 280 ms the target is frame 7, reached by decoding frames 0 to 7, which makes 8.
        const std::uint64_t before = stream.GetDecodeCount();
        stream.Seek(c.to);
        EXPECT_EQ(static_cast<int>(stream.GetDecodeCount() - before), c.decoded);
        std::int64_t start = 0, duration = 0;
        stream.GetCurrentTiming(&start, &duration);
        EXPECT_EQ(start, c.frame * 40);
        // Luma is capped at 235: frame 13 is expected at 150, while frame 29 would be 310 and is
        // compared with 235. The start time checked above still identifies such late frames.
        EXPECT_NEAR(CentreLuma(stream), std::min(20 + c.frame * 10, 235), 4);
    }
}

TEST(WebMStream, SeeksAtOrPastTheDurationAreIgnored)
{
    CWebMVideoStream stream;
    const auto bytes = vx::tools::MakeWebM(Spec(5, 0));
    ASSERT_TRUE(OpenMemory(stream, bytes));
    stream.DecodeNext();
    stream.Seek(80);
    // The clip lasts 5 * 40 = 200 ms, so 200 is the first time refused. The cursor must stay on
    // frame 2 at 80 ms and nothing may be decoded.
    for (std::int64_t to : {200, 201, 100000}) {
        SCOPED_TRACE(to);
        const std::uint64_t before = stream.GetDecodeCount();
        stream.Seek(to);
        EXPECT_EQ(stream.GetDecodeCount(), before);
        std::int64_t start = 0, duration = 0;
        stream.GetCurrentTiming(&start, &duration);
        EXPECT_EQ(start, 80);
    }
}

TEST(WebMStream, DecodeAheadLeavesTheCursorWhereItWas)
{
    CWebMVideoStream stream;
    const auto bytes = vx::tools::MakeWebM(Spec(5, 0));
    ASSERT_TRUE(OpenMemory(stream, bytes));
    stream.DecodeNext();
    // After this call the picture and the timing describe different frames: GetImage gives frame
    // 1, while GetCurrentTiming still reports frame 0 until Skip moves the cursor.
    EXPECT_EQ(stream.DecodeAheadCount(), 1);
    std::int64_t start = 0, duration = 0;
    stream.GetCurrentTiming(&start, &duration);
    EXPECT_EQ(start, 0);
    EXPECT_NEAR(CentreLuma(stream), 30, 3) << "the decoder holds the frame ahead";
    stream.Skip(1);
    stream.GetCurrentTiming(&start, &duration);
    EXPECT_EQ(start, 40);
}

// A segment without a Duration lasts until its last frame is over, so seeks
// and the end of play work; a Duration the file carries is taken as it is.
TEST(WebMStream, WithoutDurationTheLastFrameEndsTheVideo)
{
    struct Case {
        int frames;
        bool duration;
        bool live;
        std::int64_t expected;
        const char* why;
    } cases[] = {
        {5, false, false, 200, "no Duration: the last block at 160 plus one frame of 40"},
        {5, false, true, 200, "a live recording: unknown sizes, no Cues"},
        {1, false, true, 1, "a single frame: no frame step to go by"},
        {5, true, false, 200, "the Duration written"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        VideoSpec spec = Spec(c.frames, 0);
        spec.writeDuration = c.duration;
        auto bytes = vx::tools::MakeWebM(spec);
        if (c.live) bytes = vx::test::AsLiveRecording(bytes);
        CWebMVideoStream stream;
        ASSERT_TRUE(OpenMemory(stream, bytes));
        ASSERT_EQ(stream.GetBlocks().size(), static_cast<std::size_t>(c.frames));
        EXPECT_EQ(stream.GetDuration(), c.expected);
        stream.DecodeNext();
        // For 5 frames the last one starts at 160 and must last 200 - 160 = 40 ms. For a single
        // frame it starts at 0 and lasts the 1 ms that stands in for the unknown step.
        const std::int64_t last = (c.frames - 1) * 40;
        stream.Seek(last);
        std::int64_t start = -1, duration = -1;
        stream.GetCurrentTiming(&start, &duration);
        EXPECT_EQ(start, last);
        EXPECT_EQ(duration, c.expected - last);
        EXPECT_NEAR(CentreLuma(stream), 20 + (c.frames - 1) * 10, 4);
    }
    // A Duration of 0 that the file carries stays 0.
    VideoSpec spec = Spec(5, 0);
    CWebMVideoStream stream;
    // A written 0 must not be treated like a missing Duration, which would give 200 for the same 5
    // frames.
    ASSERT_TRUE(OpenMemory(stream, vx::test::WithDuration(vx::tools::MakeWebM(spec), 0.0)));
    EXPECT_EQ(stream.GetDuration(), 0);
}

// Another codec would be fed to the VP8 decoder and show garbage.
TEST(WebMStream, AVideoTrackOfAnotherCodecIsRefusedWithALogLine)
{
    const auto vp8 = vx::tools::MakeWebM(Spec(3, 0));
    struct Case {
        const char* codec;
        bool opens;
    } cases[] = {{"V_VP8", true}, {"V_VP9", false}, {"V_AV1", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codec);
        // A new capture for each case, set up before the stream opens, keeps a refusal logged for
        // one codec out of the next case's text.
        vx::test::LogCapture log;
        CWebMVideoStream stream;
        EXPECT_EQ(OpenMemory(stream, vx::test::WithCodec(vp8, c.codec)), c.opens);
        EXPECT_EQ(stream.IsOpen(), c.opens);
        const std::string line = std::string("webm: video track codec \"") + c.codec + "\" is not VP8";
        // The line must be present exactly when the open is refused, so a VP8 track that opens but
        // still logs it fails as well.
        EXPECT_EQ(log.Text().find(line) != std::string::npos, !c.opens) << line;
    }
}

TEST(WebMStream, DamagedFilesFailToOpen)
{
    const auto good = vx::tools::MakeWebM(Spec(5, 0));
    struct Case {
        std::vector<std::uint8_t> bytes;
        const char* why;
    };
    std::vector<Case> cases;
    cases.push_back({{}, "empty"});
    cases.push_back({std::vector<std::uint8_t>(good.begin(), good.begin() + 40), "cut inside the header"});
    cases.push_back({std::vector<std::uint8_t>(good.begin(), good.end() - 300), "cut inside a cluster"});
    cases.push_back({std::vector<std::uint8_t>(200, 0xFF), "not EBML"});
    VideoSpec huge = Spec(2, 0);
    // Only the declared width is changed; the coded frames keep their 32 by 24, so the refusal has
    // to come from the track header.
    huge.declaredWidth = 100000;
    cases.push_back({vx::tools::MakeWebM(huge), "a track wider than any surface"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        CWebMVideoStream stream;
        EXPECT_FALSE(OpenMemory(stream, c.bytes) && stream.IsOpen());
    }
}

TEST(WebMReader, ReadsStayInsideTheSource)
{
    // A pack-like stream: 16 bytes before the entry, 32 in it, 16 after.
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    std::vector<std::uint8_t> bytes(64);
    // Each byte holds its own offset in the file, so a value read back tells where it came from.
    for (int i = 0; i < 64; ++i) bytes[i] = static_cast<std::uint8_t>(i);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, 64, file), 64u);
    VXMkvReader pack;
    // The entry covers file bytes 16 to 47, and the memory reader below gets the same 32 bytes.
    // Bytes do follow the entry in the file, so a read of 3 at position 30 fails only if the
    // reader itself checks the entry's end.
    ASSERT_EQ(pack.OpenInPack(file, 16, 32), 0);
    EXPECT_EQ(pack.OpenInPack(file, 0, 1), -1) << "already open";
    VXMkvReader memory;
    ASSERT_EQ(memory.OpenMemory(bytes.data() + 16, 32), 0);

    struct Case {
        std::int64_t position, length;
        int pack, memory;
        const char* why;
    } cases[] = {
        {0, 32, 0, 0, "the whole entry"},
        {30, 2, 0, 0, "up to the end"},
        {30, 3, -1, 0, "one byte past the entry: the stream fails, memory cuts"},
        {32, 1, -1, -1, "at the end"},
        {-1, 1, -1, -1, "negative position"},
        {0, -1, -1, -1, "negative length"},
        {5, 0, 0, 0, "nothing asked"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        std::uint8_t out[40] = {};
        EXPECT_EQ(pack.Read(c.position, c.length, out), c.pack);
        if (c.pack == 0 && c.length > 0) {
            // Position 30 in the entry is byte 46 of the file. A read of length 0 succeeds without
            // filling the buffer, so it is left out of this check.
            EXPECT_EQ(out[0], 16 + c.position);
        }
        EXPECT_EQ(memory.Read(c.position, c.length, out), c.memory);
    }
    std::int64_t total = 0, available = 0;
    EXPECT_EQ(pack.Length(&total, &available), 0);
    EXPECT_EQ(total, 32);
    EXPECT_EQ(available, 32);
    // A reader that was never opened answers -1 to both calls instead of reporting an empty
    // source.
    VXMkvReader closed;
    EXPECT_EQ(closed.Length(&total, &available), -1);
    EXPECT_EQ(closed.Read(0, 1, bytes.data()), -1);
}

} // namespace
