// Fuzzes the Ogg Vorbis stream reader: the input is a sound file. It is
// opened, decoded to its end, measured, sought into and decoded again; every
// read stays inside the input and produces whole frames.
#include "sound/OggVorbisDecoder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    vx::sound::COggVorbisDecoder decoder(size % 3 == 0 ? 512 : 8192);
    if (!decoder.OpenMemory(data, size)) return 0;
    const std::size_t frame = 2u * static_cast<std::size_t>(decoder.GetChannels());
    unsigned char out[8192];
    std::size_t total = 0;
    for (int i = 0; i < 4096; ++i) {
        const std::size_t got = decoder.Read(out, sizeof(out) - (i % 7));
        if (got % frame != 0) std::abort();
        if (got == 0) break;
        total += got;
    }
    const double length = decoder.GetLength();
    if (!(length >= 0.0)) std::abort();
    if (decoder.Seek(length / 2 + 0.001) || decoder.Rewind()) decoder.Read(out, sizeof(out));
    decoder.Read(nullptr, total / 2);
    decoder.Close();
    return 0;
}
