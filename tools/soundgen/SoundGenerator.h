#pragma once
// Test sounds: tones rendered to float samples and encoded as Ogg Vorbis with
// libvorbisenc. Used by the sound tests, the benchmarks and the demo build.
#include <cstddef>
#include <string>
#include <vector>

namespace vx::tools {

struct ToneSpec {
    int channels = 1;
    int rate = 44100;
    double seconds = 1.0;
    double frequency = 441.0; // 0: a constant level of `amplitude`
    double amplitude = 0.5;
    float quality = 0.3f; // libvorbisenc's VBR quality, -0.1 .. 1
    unsigned serial = 1;
};

// Interleaved samples of a sine (every channel the same).
std::vector<float> RenderTone(const ToneSpec& spec);

// The Ogg Vorbis file of interleaved samples; empty when libvorbisenc refuses
// the channel count or rate.
std::vector<unsigned char> EncodeVorbis(const std::vector<float>& samples, int channels, int rate, float quality = 0.3f,
                                        unsigned serial = 1);

inline std::vector<unsigned char> EncodeTone(const ToneSpec& spec)
{
    return EncodeVorbis(RenderTone(spec), spec.channels, spec.rate, spec.quality, spec.serial);
}

// Writes bytes to a file; false when it cannot be written whole.
bool WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes);

} // namespace vx::tools
