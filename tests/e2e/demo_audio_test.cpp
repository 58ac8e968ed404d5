// The real vxgame, headless, with OpenAL Soft's wave backend: the demo's music
// loops from the first frame, so the written wave is a signal that is never
// silent and lasts as long as the run.
#include "platform/Process.h"
#include "tests/e2e/GameRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using vx::platform::CChildProcess;
using vx::test::GameHome;
using Clock = std::chrono::steady_clock;

// The samples of a wave file as floats (16-bit or 32-bit integer PCM, 32-bit
// float; plain or extensible format), interleaved.
struct Wave {
    int channels = 0;
    int rate = 0;
    std::vector<float> samples;
    double Seconds() const { return channels && rate ? double(samples.size()) / channels / rate : 0.0; }
};

template <typename T>
T Read(const std::string& bytes, std::size_t at)
{
    T value{};
    if (at + sizeof(T) <= bytes.size()) std::memcpy(&value, bytes.data() + at, sizeof(T));
    return value;
}

bool ParseWave(const std::string& bytes, Wave& wave)
{
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) return false;
    int format = 0, bits = 0;
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::string id = bytes.substr(at, 4);
        // The wave backend leaves the sizes of a file still being written at 0.
        std::uint32_t size = Read<std::uint32_t>(bytes, at + 4);
        if (id == "fmt ") {
            format = Read<std::uint16_t>(bytes, at + 8);
            wave.channels = Read<std::uint16_t>(bytes, at + 10);
            wave.rate = int(Read<std::uint32_t>(bytes, at + 12));
            bits = Read<std::uint16_t>(bytes, at + 22);
            if (format == 0xFFFE) format = Read<std::uint16_t>(bytes, at + 32); // the sub-format's first word
        } else if (id == "data") {
            const std::size_t begin = at + 8;
            const std::size_t end = size == 0 || begin + size > bytes.size() ? bytes.size() : begin + size;
            for (std::size_t p = begin; p + bits / 8 <= end; p += bits / 8) {
                if (format == 3 && bits == 32) wave.samples.push_back(Read<float>(bytes, p));
                else if (format == 1 && bits == 32) wave.samples.push_back(Read<std::int32_t>(bytes, p) / 2147483648.0f);
                else if (format == 1 && bits == 16) wave.samples.push_back(Read<std::int16_t>(bytes, p) / 32768.0f);
                else return false;
            }
            return wave.channels > 0 && wave.rate > 0;
        }
        at += 8 + size + (size & 1);
    }
    return false;
}

double Rms(const Wave& wave, double from, double to)
{
    const std::size_t a = std::size_t(from * wave.rate) * wave.channels;
    const std::size_t b = std::min(wave.samples.size(), std::size_t(to * wave.rate) * wave.channels);
    double sum = 0.0;
    for (std::size_t i = a; i < b; ++i) sum += double(wave.samples[i]) * wave.samples[i];
    return b > a ? std::sqrt(sum / double(b - a)) : 0.0;
}

TEST(DemoAudio, TheMusicPlaysFromTheFirstFrameForTheWholeRun)
{
    GameHome home;
    const std::string wavePath = home.dir.Utf8("out.wav");
    home.dir.WriteFile("alsoft.conf", "[general]\ndrivers=wave\n[wave]\nfile=" + wavePath + "\n");
    CChildProcess::Environment env = home.Environment(vx::test::Headless());
    env.push_back({"ALSOFT_CONF", home.dir.Utf8("alsoft.conf")});
    env.push_back({"ALSOFT_DRIVERS", std::nullopt});

    const auto started = Clock::now();
    CChildProcess game;
    ASSERT_TRUE(game.Start({vx::test::kGame}, env));
    ASSERT_TRUE(home.WaitForLog("first frame presented", 60000)) << home.Log();
    const auto firstFrame = Clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    const auto stopped = Clock::now();
    ASSERT_TRUE(game.Terminate());
    int code = -1;
    ASSERT_TRUE(game.Wait(30000, &code));
    EXPECT_EQ(code, 0) << home.Log();
    const auto ended = Clock::now();

    Wave wave;
    ASSERT_TRUE(ParseWave(vx::test::ReadFileBytes(wavePath), wave)) << home.Log();
    const double ran = std::chrono::duration<double>(stopped - firstFrame).count();
    const double lived = std::chrono::duration<double>(ended - started).count();
    // The device writes in real time while it is open: from before the first
    // frame until the shut-down.
    EXPECT_GE(wave.Seconds(), ran * 0.8) << "ran " << ran << " s";
    EXPECT_LE(wave.Seconds(), lived + 0.5) << "lived " << lived << " s";
    // The tone is at 0.3 of full scale; every quarter second after the first
    // half second holds it.
    for (double t = 0.5; t + 0.25 <= wave.Seconds() - 0.25; t += 0.25) {
        SCOPED_TRACE(t);
        EXPECT_GT(Rms(wave, t, t + 0.25), 0.02);
    }
}

} // namespace
