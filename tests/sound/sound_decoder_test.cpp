/*
 * Checks the Ogg Vorbis decoder and its float to 16-bit conversion against streams the tests
 * encode themselves, so the expected lengths are known to the sample. The usual path is encode,
 * OpenMemory, then drain through DecodeAll; the cases about files and logging use Open with a
 * SoundFolder instead. Plain tones serve where format or length matters, and Sweep where one place
 * in the sound must be told from another. Seeks are compared with a full sequential decode, and
 * the block conversion with the single-sample one.
 */
#include "sound/OggVorbisDecoder.h"
#include "tests/core/settings_log_capture.h"
#include "tests/sound/SoundTestSupport.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

using vx::sound::COggVorbisDecoder;
using vx::test::Tone;

// Reads from the decoder's present position until a Read gives 0, so the decoder is left at its
// end. The result is interleaved: a stereo stream gives two entries a frame.
std::vector<std::int16_t> DecodeAll(COggVorbisDecoder& decoder)
{
    std::vector<std::int16_t> all;
    std::int16_t chunk[4096];
    for (;;) {
        const std::size_t got = decoder.Read(chunk, sizeof(chunk));
        if (got == 0) break;
        // Read counts bytes, and a sample is two of them: a full chunk is 8192 bytes, or 4096
        // samples.
        all.insert(all.end(), chunk, chunk + got / 2);
    }
    return all;
}

// A rising sweep: no two places of it look alike, so a seek that lands a
// few samples off shows.
std::vector<unsigned char> Sweep(int channels, int rate, double seconds)
{
    // A fraction of a frame is dropped here.
    const std::size_t frames = static_cast<std::size_t>(seconds * rate);
    std::vector<float> samples(frames * channels);
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        // Channel 1 runs 40 Hz above channel 0, so swapped or doubled channels show as well as a
        // wrong place.
        for (int c = 0; c < channels; ++c)
            samples[i * channels + c] =
                static_cast<float>(0.4 * std::sin(2 * 3.14159265 * (200 + 150 * t + 40 * c) * t));
    }
    return vx::tools::EncodeVorbis(samples, channels, rate);
}

TEST(SoundDecoder, OutputBytesPerSecondFollowTheStreamFormat)
{
    struct Case {
        int channels, rate;
        // Channels times rate times two bytes: 1 * 22050 * 2 = 44100 and 2 * 44100 * 2 = 176400.
        std::size_t bytesPerSecond;
    } cases[] = {{1, 22050, 44100}, {2, 44100, 176400}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.channels << " channels at " << c.rate);
        const auto file = vx::tools::EncodeTone(Tone(c.channels, c.rate, 1.0));
        COggVorbisDecoder decoder;
        ASSERT_TRUE(decoder.OpenMemory(file.data(), file.size()));
        EXPECT_EQ(decoder.IsStereo(), c.channels == 2);
        EXPECT_EQ(decoder.GetRate(), c.rate);
        // One second of sound decodes to exactly one second of samples.
        EXPECT_EQ(DecodeAll(decoder).size() * 2, c.bytesPerSecond);
        EXPECT_TRUE(decoder.AtEnd());
        // Asked at the end of the stream, the length is still that of the whole sound. The
        // tolerance is far below one sample, so the frame count must be exact.
        EXPECT_NEAR(decoder.GetLength(), 1.0, 1e-9);
    }
}

TEST(SoundDecoder, FloatSamplesScaleTruncateAndClamp)
{
    struct Case {
        float in;
        std::int16_t out;
    } cases[] = {{1.0f, 32767}, {-1.0f, -32768}, {0.5f, 16384},   {-0.99999f, -32767},
                 {0.0f, 0},     {3.0f, 32767},   {-3.0f, -32768}, {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(vx::sound::FloatToSample16(c.in), c.out);
    }
}

TEST(SoundDecoder, BlockConversionGivesEverySampleAsTheSingleOne)
{
    // Edge values and a ramp across the whole range and beyond, at counts
    // that leave every possible tail after the vector steps.
    std::vector<float> values = {1.0f,
                                 -1.0f,
                                 0.99998f,
                                 0.99999f,
                                 -0.99999f,
                                 1.0001f,
                                 -1.0001f,
                                 -0.0f,
                                 1e-6f,
                                 -1e-6f,
                                 1e30f,
                                 -1e30f,
                                 std::numeric_limits<float>::infinity(),
                                 -std::numeric_limits<float>::infinity(),
                                 std::numeric_limits<float>::quiet_NaN()};
    // 300 / 277 is about 1.083, so the ramp passes full scale on both sides and reaches the clamp.
    for (int i = -300; i <= 300; ++i) values.push_back(static_cast<float>(i) / 277.0f);
    for (int channels : {1, 2}) {
        for (std::size_t frames :
             {std::size_t{0}, std::size_t{1}, std::size_t{3}, std::size_t{7}, std::size_t{9}, values.size()}) {
            SCOPED_TRACE(testing::Message() << channels << " channels, " << frames << " frames");
            std::vector<float> left(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(frames));
            // The right channel is the left one reversed, so a converter that mixes up its
            // channels fails.
            std::vector<float> right(left.rbegin(), left.rend());
            const float* pcm[2] = {left.data(), right.data()};
            // One element more than the output needs, holding a mark that shows a write past the
            // end.
            std::vector<std::int16_t> out(frames * channels + 1, 12345);
            vx::sound::ConvertToSample16(pcm, channels, frames, out.data());
            for (std::size_t i = 0; i < frames; ++i)
                for (int c = 0; c < channels; ++c)
                    ASSERT_EQ(out[i * channels + c], vx::sound::FloatToSample16(pcm[c][i])) << "frame " << i;
            EXPECT_EQ(out.back(), 12345); // nothing written past the frames
        }
    }
}

TEST(SoundDecoder, ReadIntoAnOddAddressGivesTheSameBytes)
{
    const auto file = Sweep(2, 44100, 0.5);
    COggVorbisDecoder aligned, odd;
    ASSERT_TRUE(aligned.OpenMemory(file.data(), file.size()));
    ASSERT_TRUE(odd.OpenMemory(file.data(), file.size()));
    alignas(16) unsigned char a[8192];
    // One byte longer than a, because the reads go to b + 1. With b aligned to 16, that address is
    // odd.
    alignas(16) unsigned char b[8193];
    for (;;) {
        const std::size_t got = aligned.Read(a, sizeof(a));
        // Compared before the loop can end, so both decoders must also reach their end on the same
        // read.
        ASSERT_EQ(odd.Read(b + 1, sizeof(a)), got);
        if (got == 0) break;
        ASSERT_EQ(std::memcmp(a, b + 1, got), 0);
    }
}

TEST(SoundDecoder, SeekGivesTheSamplesOfAFullDecode)
{
    const auto file = Sweep(2, 44100, 4.0);
    COggVorbisDecoder full;
    ASSERT_TRUE(full.OpenMemory(file.data(), file.size()));
    const auto all = DecodeAll(full);

    COggVorbisDecoder decoder;
    ASSERT_TRUE(decoder.OpenMemory(file.data(), file.size()));
    // The times jump forwards and backwards on one decoder, so each seek after the first starts
    // from what the last seek and read left behind.
    for (double t : {2.5, 0.01, 1.2345, 3.9, 0.5}) {
        SCOPED_TRACE(t);
        ASSERT_TRUE(decoder.Seek(t));
        std::int16_t got[2048];
        const std::size_t bytes = decoder.Read(got, sizeof(got));
        // Time to whole frame, then two samples a frame: 1.2345 s is frame 54441, so index 108882.
        const std::size_t at = static_cast<std::size_t>(t * 44100) * 2;
        ASSERT_EQ(bytes / 2, std::min<std::size_t>(2048, all.size() - at));
        for (std::size_t i = 0; i < bytes / 2; ++i) ASSERT_EQ(got[i], all[at + i]) << "sample " << i;
    }
    EXPECT_FALSE(decoder.Seek(0.0005)); // the slot rewinds instead
}

TEST(SoundDecoder, RefusesWhatIsNotMonoOrStereoVorbis)
{
    const auto six = vx::tools::EncodeTone(Tone(6, 44100, 0.2));
    // Without this, an encoder that refused six channels would turn the case into a second empty
    // one.
    ASSERT_FALSE(six.empty());
    std::vector<unsigned char> text(5000, 'x');
    const std::vector<unsigned char> empty;
    auto headersOnly = vx::tools::EncodeTone(Tone(1, 22050, 0.5));
    headersOnly.resize(60); // cut inside the first page
    struct Case {
        const char* name;
        const std::vector<unsigned char>& bytes;
    } cases[] = {{"six channels", six}, {"not Ogg", text}, {"empty", empty}, {"cut headers", headersOnly}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        COggVorbisDecoder decoder;
        EXPECT_FALSE(decoder.OpenMemory(c.bytes.data(), c.bytes.size()));
        EXPECT_FALSE(decoder.IsOpen());
        // A closed decoder must give 0 without touching the buffer, which is null here.
        EXPECT_EQ(decoder.Read(nullptr, 1000), 0u);
    }
    vx::test::SoundFolder folder;
    COggVorbisDecoder decoder;
    EXPECT_FALSE(decoder.Open("sounds/missing.ogg"));
}

// Nothing above the decoder reports a sound that cannot start: the log
// names the file and why, once, however often it is asked for. The names
// are this test's own, since each is named once per process.
TEST(SoundDecoder, AMissingOrDamagedFileIsLoggedOnce)
{
    vx::test::SoundFolder folder;
    folder.WriteBytes("sounds/logged_text.ogg", std::vector<unsigned char>(5000, 'x'));
    auto cut = vx::tools::EncodeTone(Tone(1, 22050, 0.5));
    cut.resize(60); // inside the first page
    folder.WriteBytes("sounds/logged_cut.ogg", cut);
    struct Case {
        const char* file;
        const char* line;
    } cases[] = {
        {"sounds/logged_missing.ogg", "[sound][2]: sound: \"sounds/logged_missing.ogg\" not found"},
        {"sounds/logged_text.ogg", "[sound][2]: sound: \"sounds/logged_text.ogg\" is not an Ogg Vorbis stream"},
        {"sounds/logged_cut.ogg", "[sound][2]: sound: \"sounds/logged_cut.ogg\" is not an Ogg Vorbis stream"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        vx::test::LogCapture log;
        COggVorbisDecoder decoder;
        // The same decoder is asked again after each failure, so a refused Open must leave it fit
        // for another.
        for (int i = 0; i < 3; ++i) EXPECT_FALSE(decoder.Open(c.file));
        EXPECT_EQ(log.Count(c.line), 1u);
    }
}

// Both streams keep their first two thirds intact, headers included, so they must open. What
// decodes has to be more than 2 s and less than the full 8 s; the bounds are wide because bytes of
// compressed sound do not map evenly to time.
TEST(SoundDecoder, DamagedStreamsDecodeWhatIsLeft)
{
    const auto file = Sweep(1, 22050, 8.0); // long enough that the headers are a small part
    auto truncated = file;
    truncated.resize(file.size() * 2 / 3);
    auto flipped = file;
    // XOR with a nonzero value changes each byte it meets, so the damage is certain at every step
    // of 97.
    for (std::size_t i = file.size() * 2 / 3; i < file.size(); i += 97) flipped[i] ^= 0x5A;
    for (const auto* bytes : {&truncated, &flipped}) {
        COggVorbisDecoder decoder;
        ASSERT_TRUE(decoder.OpenMemory(bytes->data(), bytes->size()));
        const auto samples = DecodeAll(decoder);
        EXPECT_GT(samples.size(), 2u * 22050u);
        EXPECT_LT(samples.size(), 8u * 22050u);
        EXPECT_LT(decoder.GetLength(), 8.0);
        decoder.Seek(6.5); // may fail; must stay inside the data
    }
}

TEST(SoundDecoder, OddRequestsGiveEvenCounts)
{
    const auto file = vx::tools::EncodeTone(Tone(2, 44100, 0.5));
    COggVorbisDecoder decoder;
    ASSERT_TRUE(decoder.OpenMemory(file.data(), file.size()));
    unsigned char out[1001];
    // A stereo frame takes 4 bytes, so 1001 bytes have room for 250 frames, and the odd byte must
    // stay unused.
    const std::size_t got = decoder.Read(out, sizeof(out));
    EXPECT_EQ(got % 4, 0u); // whole stereo frames
    EXPECT_GT(got, 0u);
}

TEST(SoundDecoder, LengthStepsBackWhenTheLastChunkHoldsNoPageStart)
{
    const auto file = vx::tools::EncodeTone(Tone(2, 44100, 1.5));
    // Chunks far smaller than a page: the last one lies inside the last page.
    COggVorbisDecoder decoder(256);
    ASSERT_TRUE(decoder.OpenMemory(file.data(), file.size()));
    EXPECT_NEAR(decoder.GetLength(), 1.5, 1e-9);
    // 1.5 s at 44100 is 66150 frames of two samples. Decoding after the length was asked for also
    // shows that finding it leaves the stream at its start.
    EXPECT_EQ(DecodeAll(decoder).size(), 2u * 66150u);
}

TEST(SoundDecoder, OpensLooseFilesThroughThePack)
{
    vx::test::SoundFolder folder;
    folder.WriteTone("sounds/door.ogg", Tone(1, 22050, 0.25));
    COggVorbisDecoder decoder;
    ASSERT_TRUE(decoder.Open("sounds/door.ogg"));
    // 0.25 s at 22050 is 5512.5 frames, and the encoded tone holds 5513, so the length is slightly
    // over 0.25 s.
    EXPECT_NEAR(decoder.GetLength(), 5513.0 / 22050, 1e-9);
    EXPECT_TRUE(decoder.Rewind());
    EXPECT_EQ(DecodeAll(decoder).size(), 5513u);
    decoder.Close();
    EXPECT_FALSE(decoder.IsOpen());
    // Rewind worked on the open decoder above; after Close it must report failure.
    EXPECT_FALSE(decoder.Rewind());
}

} // namespace
