// Fuzzes the Theora reader: whatever the input, opening either fails or
// gives a stream whose duration scan, packets and pictures stay inside the
// input and the decoder's planes, and whose conversion fills the picture.
// Pictures beyond the video limit are refused at open; of those within it,
// only the first few are converted, since a picture at the limit takes a
// while and every later one goes through the same code.
#include "video/TheoraVideo.h"
#include "video/VideoLimits.h"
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
    if (stream.GetPictureWidth() > kMaxVideoSide || stream.GetPictureHeight() > kMaxVideoSide) std::abort();
    constexpr int kConvertedPictures = 2;
    std::vector<std::uint32_t> pixels;
    int converted = 0;
    for (int i = 0; i < 32 && !stream.m_AtEnd; ++i) {
        stream.DecodePacket();
        TheoraPicture picture;
        if (!stream.GetPicture(picture)) continue;
        if (picture.width != stream.GetPictureWidth() || picture.height != stream.GetPictureHeight()) std::abort();
        if (converted++ >= kConvertedPictures) continue;
        pixels.resize(std::size_t(picture.width) * picture.height);
        ConvertYuvToRgb(reinterpret_cast<std::uint8_t*>(pixels.data()), picture);
    }
    stream.Rewind();
    stream.DecodeUntil(1000);
    return 0;
}
