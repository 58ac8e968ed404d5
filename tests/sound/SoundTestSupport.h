#pragma once
// Sound test helpers: a content folder of generated Ogg Vorbis tones served
// through the pack file system, OpenAL Soft's backend chosen by a
// configuration file the test writes, and the wave backend's output read back.
#include "core/pack/PackFileSystem.h"
#include "sound/OpenAlPool.h"
#include "tests/support/TempDir.h"
#include "tools/soundgen/SoundGenerator.h"

#include <AL/al.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace vx::test {

class SoundFolder : public TempDir {
public:
    // Loose files of this folder become the content files.
    SoundFolder() { core::CPackFileSystem::Init(Utf8().c_str(), ""); }

    std::vector<unsigned char> WriteTone(const std::string& name, const tools::ToneSpec& spec) const
    {
        const auto bytes = tools::EncodeTone(spec);
        EXPECT_FALSE(bytes.empty()) << name;
        WriteFile(name, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        return bytes;
    }
    void WriteBytes(const std::string& name, const std::vector<unsigned char>& bytes) const
    {
        WriteFile(name, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }
};

inline tools::ToneSpec Tone(int channels, int rate, double seconds, double frequency = 441.0, double amplitude = 0.5)
{
    tools::ToneSpec spec;
    spec.channels = channels;
    spec.rate = rate;
    spec.seconds = seconds;
    spec.frequency = frequency;
    spec.amplitude = amplitude;
    return spec;
}

// Points OpenAL Soft at a configuration selecting the driver ("null" or
// "wave"; the wave backend writes 16-bit stereo at 44100 Hz into waveFile).
// Must run before the first OpenAL call of the process. The test's own file
// decides, whatever the environment the test was started in.
inline void SelectOpenAlBackend(const TempDir& folder, const std::string& driver, const std::string& waveFile = {})
{
    std::string conf = "[general]\ndrivers = " + driver +
                       "\nchannels = stereo\nsample-type = int16\nfrequency = 44100\nperiod_size = 512\n";
    if (!waveFile.empty()) conf += "[wave]\nfile = " + waveFile + "\n";
    const auto path = folder.WriteFile("alsoft.conf", conf);
    ::setenv("ALSOFT_CONF", path.string().c_str(), 1);
    ::setenv("ALSOFT_DRIVERS", driver.c_str(), 1);
}

struct WaveData {
    int channels = 0;
    int rate = 0;
    int bits = 0;
    std::vector<std::int16_t> samples; // interleaved
};

// The PCM of a RIFF wave file; channels 0 when it cannot be read.
inline WaveData ReadWave(const std::string& path)
{
    WaveData wave;
    const std::string bytes = ReadFileBytes(path);
    auto get16 = [&](std::size_t at) {
        return static_cast<int>(static_cast<unsigned char>(bytes[at]) |
                                (static_cast<unsigned char>(bytes[at + 1]) << 8));
    };
    auto get32 = [&](std::size_t at) {
        return static_cast<std::uint32_t>(get16(at)) | (static_cast<std::uint32_t>(get16(at + 2)) << 16);
    };
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) return wave;
    std::size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const std::string id = bytes.substr(at, 4);
        std::size_t size = get32(at + 4);
        const std::size_t body = at + 8;
        if (id == "fmt " && body + 16 <= bytes.size()) {
            wave.channels = get16(body + 2);
            wave.rate = static_cast<int>(get32(body + 4));
            wave.bits = get16(body + 14);
        } else if (id == "data") {
            if (size == 0 || body + size > bytes.size()) size = bytes.size() - body; // not finished
            wave.samples.resize(size / 2);
            std::memcpy(wave.samples.data(), bytes.data() + body, wave.samples.size() * 2);
            return wave;
        }
        at = body + size + (size & 1);
    }
    return wave;
}

// The amplitude (full scale 1) of one frequency in the channels' mean over
// `count` frames from `from` (Goertzel), so a tone is found under others.
inline double ToneLevel(const WaveData& wave, std::size_t from, std::size_t count, double frequency)
{
    if (wave.channels <= 0 || wave.rate <= 0 || count == 0) return 0.0;
    const double k = 2.0 * std::cos(2.0 * 3.14159265358979323846 * frequency / wave.rate);
    double s1 = 0.0, s2 = 0.0;
    for (std::size_t f = from; f < from + count; ++f) {
        double x = 0.0;
        for (int c = 0; c < wave.channels; ++c) {
            const std::size_t i = f * wave.channels + c;
            x += i < wave.samples.size() ? wave.samples[i] / 32768.0 : 0.0;
        }
        const double s0 = x / wave.channels + k * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return 2.0 * std::sqrt(std::max(0.0, s1 * s1 + s2 * s2 - k * s1 * s2)) / double(count);
}

// The wave backend's configuration: 16-bit stereo at 44.1 kHz into the file.
inline std::string WaveBackendConfig(const std::string& waveFile)
{
    return "[general]\ndrivers = wave\nchannels = stereo\nsample-type = int16\nfrequency = 44100\n[wave]\nfile = " +
           waveFile + "\n";
}

// The gain OpenAL holds for the slot's source (what is heard), not the one
// the slot keeps; -1 when it cannot be read.
inline float SourceGain(const sound::CSoundSlot& slot)
{
    ALfloat gain = -1.0f;
    alGetSourcef(slot.GetSourceName(), AL_GAIN, &gain);
    return alGetError() == AL_NO_ERROR ? gain : -1.0f;
}

// Waits until the condition holds, at most timeoutMs; true when it did.
template <typename Condition>
bool WaitFor(Condition condition, int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

inline void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

} // namespace vx::test
