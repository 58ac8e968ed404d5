// Fuzzes the JPEG decoder: whatever the input, it either refuses it or gives a
// picture whose size matches its header and whose every pixel is readable.
#include "graphics/imagelib/JpegDecoder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {
// Keeps the reads of every pixel from being optimised away.
volatile std::uint32_t g_Sink;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace vx::misc::imagelib;
    if (size > UINT32_MAX) return 0;
    const auto length = static_cast<std::uint32_t>(size);
    CJPEGDecoder decoder;
    std::uint32_t w = 0, h = 0;
    const bool sized = decoder.ReadSizeFromMemory(data, length, w, h);
    CImageBuffer image;
    if (decoder.DecodeFromMemory(data, length, image)) {
        if (!sized || image.GetWidth() != w || image.GetHeight() != h || !image.GetPixels()) std::abort();
        std::uint32_t sum = 0;
        const std::size_t count = std::size_t(w) * h;
        for (std::size_t i = 0; i < count; ++i) sum += image.GetPixels()[i];
        g_Sink = sum;
    }
    return 0;
}
