// vx-soundgen OUTPUT.ogg CHANNELS RATE SECONDS FREQUENCY AMPLITUDE
// Writes a sine tone (FREQUENCY 0: a constant level) as an Ogg Vorbis file.
#include "tools/soundgen/SoundGenerator.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 7) {
        std::fprintf(stderr, "usage: vx-soundgen OUTPUT.ogg CHANNELS RATE SECONDS FREQUENCY AMPLITUDE\n");
        return 2;
    }
    vx::tools::ToneSpec spec;
    // atoi gives 0 for text that does not start with a number, so a mistyped channel count or rate
    // is caught by the range check below.
    spec.channels = std::atoi(argv[2]);
    spec.rate = std::atoi(argv[3]);
    spec.seconds = std::atof(argv[4]);
    spec.frequency = std::atof(argv[5]);
    spec.amplitude = std::atof(argv[6]);
    // Written as a negation so that a NaN length is turned away too: every comparison with NaN is
    // false.
    if (spec.channels < 1 || spec.channels > 8 || spec.rate < 8000 || spec.rate > 192000 || !(spec.seconds > 0.0) ||
        spec.seconds > 3600.0) {
        std::fprintf(stderr, "vx-soundgen: channels 1-8, rate 8000-192000, seconds up to 3600\n");
        return 2;
    }
    const auto bytes = vx::tools::EncodeTone(spec);
    // Nothing has been written at this point. Status 1 means a failed encode or write, status 2
    // bad arguments.
    if (bytes.empty()) {
        std::fprintf(stderr, "vx-soundgen: the encoder refused %d channels at %d Hz\n", spec.channels, spec.rate);
        return 1;
    }
    if (!vx::tools::WriteBytes(argv[1], bytes)) {
        std::fprintf(stderr, "vx-soundgen: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
