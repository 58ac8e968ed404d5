// Sounds played through OpenAL Soft's wave backend, read back from its file.
#include "sound/OpenAlPool.h"
#include "tests/sound/SoundTestSupport.h"

#include <cstdint>
#include <cstdlib>

namespace {

using vx::sound::CSoundSlot;
using vx::sound::CSoundSourcePool;
using vx::test::Tone;

class SoundWave : public testing::Test {
protected:
    void SetUp() override
    {
        wavePath = folder.Utf8("out.wav");
        vx::test::SelectOpenAlBackend(folder, "wave", wavePath);
        ASSERT_TRUE(vx::sound::InitOpenAL(true));
    }
    void TearDown() override { vx::sound::ShutdownOpenAL(true); }

    // Plays until the slot ends (or for playMs when looping), then closes the
    // device so the file is complete.
    // With underran, also whether a source ran dry meanwhile.
    vx::test::WaveData PlayAndRead(const char* name, bool looping, int playMs, bool* underran = nullptr)
    {
        const std::uint64_t dryBefore = CSoundSourcePool::Instance()->GetRefillStatistics().underruns;
        CSoundSlot* slot = CSoundSourcePool::Instance()->Acquire(name);
        EXPECT_NE(slot, nullptr);
        if (!slot) return {};
        slot->SetLooping(looping);
        slot->Start();
        if (looping)
            vx::test::SleepMs(playMs);
        else
            EXPECT_TRUE(vx::test::WaitFor(
                [&] {
                    slot->CheckEnd();
                    return slot->IsStopped();
                },
                5000));
        vx::test::SleepMs(100);
        if (underran) *underran = CSoundSourcePool::Instance()->GetRefillStatistics().underruns != dryBefore;
        vx::sound::ShutdownOpenAL(true);
        return vx::test::ReadWave(wavePath);
    }

    // The frames from the first to the last one louder than the threshold.
    static std::pair<std::size_t, std::size_t> Active(const vx::test::WaveData& wave, int threshold)
    {
        std::size_t first = SIZE_MAX, last = 0;
        for (std::size_t i = 0; i < wave.samples.size(); ++i) {
            if (std::abs(wave.samples[i]) <= threshold) continue;
            first = std::min(first, i / 2);
            last = i / 2;
        }
        return {first, last};
    }

    vx::test::SoundFolder folder;
    std::string wavePath;
};

TEST_F(SoundWave, APlayedSoundIsInTheFileWithItsLengthAndLevel)
{
    folder.WriteTone("tone.ogg", Tone(1, 22050, 0.5, 441.0, 0.5));
    const auto wave = PlayAndRead("tone.ogg", false, 0);
    ASSERT_EQ(wave.channels, 2);
    ASSERT_EQ(wave.rate, 44100);
    ASSERT_EQ(wave.bits, 16);
    const auto [first, last] = Active(wave, 1000);
    ASSERT_LT(first, last);
    EXPECT_NEAR((last - first) / 44100.0, 0.5, 0.02);
    int peak = 0;
    for (std::int16_t s : wave.samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
    // Amplitude 0.5, a mono source panned to the middle of two speakers.
    EXPECT_GT(peak, 0.25 * 32768);
    EXPECT_LT(peak, 0.55 * 32768);
}

TEST_F(SoundWave, LoopingHasNoGap)
{
    // 0.2 s of 500 Hz: a whole number of cycles, so the loop joins in phase.
    folder.WriteTone("loop.ogg", Tone(1, 44100, 0.2, 500.0, 0.5));
    // A mixer that a loaded machine starved catches up at once and runs the
    // source dry, a gap that is not the loop's: such a run is played again.
    vx::test::WaveData wave;
    bool underran = true;
    for (int attempt = 0; attempt < 10 && underran; ++attempt) {
        if (attempt > 0) {
            vx::test::SelectOpenAlBackend(folder, "wave", wavePath);
            ASSERT_TRUE(vx::sound::InitOpenAL(true));
        }
        wave = PlayAndRead("loop.ogg", true, 1000, &underran);
    }
    ASSERT_FALSE(underran) << "every run was starved";
    ASSERT_EQ(wave.channels, 2);
    const auto [first, last] = Active(wave, 1000);
    ASSERT_LT(first, last);
    EXPECT_GT((last - first) / 44100.0, 0.9); // five plays and more
    std::size_t quiet = 0, longestQuiet = 0;
    for (std::size_t frame = first; frame <= last; ++frame) {
        quiet = std::abs(wave.samples[2 * frame]) < 1000 ? quiet + 1 : 0;
        longestQuiet = std::max(longestQuiet, quiet);
    }
    // Near a zero crossing of the sine a few frames are quiet; a gap between
    // two plays would be a whole buffer.
    EXPECT_LT(longestQuiet, 40u);
}

} // namespace
