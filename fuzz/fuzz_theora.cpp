// Fuzzes the Theora reader: whatever the input, opening either fails or
// gives a stream whose duration scan, packets and pictures stay inside the
// input and the decoder's planes, and whose conversion fills the picture.
#include "video/TheoraVideo.h"
#include "video/Yuv.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace vx::graphics;
    CTheoraStream stream;
    if (!stream.Open(data, size)) return 0;
    stream.ScanDuration();
    stream.Rewind();
    std::vector<std::uint32_t> pixels;
    for (int i = 0; i < 32 && !stream.m_AtEnd; ++i) {
        stream.DecodePacket();
        TheoraPicture picture;
        if (!stream.GetPicture(picture)) continue;
        if (picture.width != stream.GetPictureWidth() || picture.height != stream.GetPictureHeight()) std::abort();
        pixels.resize(std::size_t(picture.width) * picture.height);
        ConvertYuvToRgb(reinterpret_cast<std::uint8_t*>(pixels.data()), picture);
    }
    stream.Rewind();
    stream.DecodeUntil(1000);
    return 0;
}
