// Fuzzes the PVR reader, once as a plain file and once as a ".pvrlzo" file:
// an accepted file's pixel view must lie inside the (unpacked) data and have
// exactly the size of its top level.
#include "graphics/imagelib/Pvr.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// Keeps the reads of every byte from being optimised away.
volatile std::uint32_t g_Sink;

void Touch(const vx::misc::imagelib::CPvrImage& image)
{
    using namespace vx::misc::imagelib;
    if (!image.GetPixels() ||
        image.GetPixelBytes() != PvrLevelBytes(image.GetFormat(), image.GetWidth(), image.GetHeight()))
        std::abort();
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < image.GetPixelBytes(); ++i) sum += image.GetPixels()[i];
    g_Sink = sum;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace vx::misc::imagelib;
    if (size > UINT32_MAX) return 0;
    const auto length = static_cast<std::uint32_t>(size);
    CPvrImage image;
    if (image.LoadFromMemory(data, length, false)) {
        if (image.GetPixels() < data + kPvrHeaderSize || image.GetPixels() + image.GetPixelBytes() > data + size)
            std::abort();
        Touch(image);
    }
    if (image.LoadFromMemory(data, length, true)) Touch(image);
    return 0;
}
