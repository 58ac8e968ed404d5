/*
 * Builds PVR files from 32-bit pixels or from a PNG and packs them in the form UnpackPvrLzo reads.
 * ConvertPngToPvr chains the steps: decode the PNG, convert its pixels to one of four layouts
 * behind a header, then compress the whole file if asked. The functions that return a bool write
 * their output vector last, so a failed call leaves the caller's vector as it was.
 */
#include "graphics/imagelib/PvrWriter.h"

#include "graphics/imagelib/ImageLib.h"
#include "graphics/imagelib/PngDecoder.h"
#include "graphics/imagelib/Pvr.h"

#include <lzo/lzo1x.h>

#include <cstring>
#include <memory>
#include <new>

namespace vx::misc::imagelib {

namespace {

// Set in the pixel-format word when the layout has an alpha mask; ReadPvrHeader looks at the low
// byte alone and so ignores it.
constexpr std::uint32_t kPvrFlagAlpha = 0x8000;

void PutU32(std::uint8_t* p, std::uint32_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
    p[3] = static_cast<std::uint8_t>(v >> 24);
}

// Bits per pixel and the channel masks, as they go into the header.
struct TypeLayout {
    std::uint32_t bits, red, green, blue, alpha;
};

bool LayoutOf(std::uint8_t type, TypeLayout& layout)
{
    switch (type) {
    case kPvrTypeARGB4444: layout = {16, 0x0F00, 0x00F0, 0x000F, 0xF000}; return true;
    case kPvrTypeARGB1555: layout = {16, 0x7C00, 0x03E0, 0x001F, 0x8000}; return true;
    case kPvrTypeRGB565: layout = {16, 0xF800, 0x07E0, 0x001F, 0}; return true;
    case kPvrTypeARGB8888: layout = {32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}; return true;
    default: return false;
    }
}

// Keeps the top bits of each channel without rounding. 0xFF804020 becomes 0xF842 as ARGB4444,
// 0xC104 as ARGB1555 and 0x8204 as RGB565. In ARGB1555 an alpha below 128 turns into 0. The
// default branch is RGB565, the one 16-bit type left once LayoutOf has accepted the type.
std::uint16_t To16(std::uint32_t p, std::uint8_t type)
{
    const std::uint32_t a = p >> 24, r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    switch (type) {
    case kPvrTypeARGB4444: return static_cast<std::uint16_t>((a >> 4) << 12 | (r >> 4) << 8 | (g >> 4) << 4 | b >> 4);
    case kPvrTypeARGB1555: return static_cast<std::uint16_t>((a >> 7) << 15 | (r >> 3) << 10 | (g >> 3) << 5 | b >> 3);
    default: return static_cast<std::uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | b >> 3);
    }
}

} // namespace

std::vector<std::uint8_t> BuildPvrFile(std::uint32_t width, std::uint32_t height, std::uint32_t pixelFormat,
                                       const void* data, std::size_t size)
{
    std::vector<std::uint8_t> file(kPvrHeaderSize + size, 0);
    std::uint8_t* h = file.data();
    TypeLayout layout{};
    // A type without a layout still gets a file, with zero bits and masks, so data that is already
    // compressed can be wrapped too.
    const bool known = LayoutOf(static_cast<std::uint8_t>(pixelFormat & 0xFF), layout);
    PutU32(h + 0, kPvrHeaderSize);
    PutU32(h + 4, height);
    PutU32(h + 8, width);
    PutU32(h + 12, 0); // no further mipmap levels
    PutU32(h + 16, pixelFormat | (known && layout.alpha ? kPvrFlagAlpha : 0));
    PutU32(h + 20, static_cast<std::uint32_t>(size));
    PutU32(h + 24, known ? layout.bits : 0);
    PutU32(h + 28, known ? layout.red : 0);
    PutU32(h + 32, known ? layout.green : 0);
    PutU32(h + 36, known ? layout.blue : 0);
    PutU32(h + 40, known ? layout.alpha : 0);
    std::memcpy(h + 44, "PVR!", 4);
    PutU32(h + 48, 1);
    // With no data the pointer may be null, which memcpy does not allow even for zero bytes.
    if (size) std::memcpy(h + kPvrHeaderSize, data, size);
    return file;
}

bool EncodePvr(const std::uint32_t* pixels, std::uint32_t width, std::uint32_t height, std::uint8_t pixelType,
               std::vector<std::uint8_t>& file)
{
    TypeLayout layout{};
    std::size_t count = 0;
    // One byte per pixel is passed, so count comes back as the number of pixels.
    if (!pixels || !LayoutOf(pixelType, layout) || !CheckImageSize(width, height, 1, &count)) return false;
    std::vector<std::uint8_t> data(count * (layout.bits / 8));
    if (layout.bits == 32) {
        // The little-endian write puts the bytes in the order blue, green, red, alpha on any host.
        for (std::size_t i = 0; i < count; ++i) PutU32(&data[i * 4], pixels[i]);
    } else {
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint16_t v = To16(pixels[i], pixelType);
            data[i * 2] = static_cast<std::uint8_t>(v);
            data[i * 2 + 1] = static_cast<std::uint8_t>(v >> 8);
        }
    }
    file = BuildPvrFile(width, height, pixelType, data.data(), data.size());
    return true;
}

bool PackPvrLzo(const void* data, std::size_t size, std::vector<std::uint8_t>& packed, bool best)
{
    // The trailer stores the sizes as 32-bit words, hence the upper limit.
    if (!data || size == 0 || size > UINT32_MAX) return false;
    if (lzo_init() != LZO_E_OK) return false;
    // LZO output can grow on data that does not compress, and this is its worst case: 1600 bytes
    // need room for 1600 + 100 + 67 = 1767. The 8 bytes added below are for the trailer.
    const std::size_t bound = size + size / 16 + 64 + 3;
    std::vector<std::uint8_t> out(bound + 8);
    // The two compressors need different amounts of work memory.
    const std::size_t workBytes = best ? LZO1X_999_MEM_COMPRESS : LZO1X_1_MEM_COMPRESS;
    std::unique_ptr<std::uint8_t[]> work(new (std::nothrow) std::uint8_t[workBytes]);
    if (!work) return false;
    lzo_uint length = 0;
    const auto* in = static_cast<const std::uint8_t*>(data);
    const int result = best ? lzo1x_999_compress(in, size, out.data(), &length, work.get())
                            : lzo1x_1_compress(in, size, out.data(), &length, work.get());
    if (result != LZO_E_OK || length > bound) return false;
    out.resize(length + 8);
    PutU32(&out[length], static_cast<std::uint32_t>(length));
    // Has to be the last word, where UnpackPvrLzo looks for the unpacked size.
    PutU32(&out[length + 4], static_cast<std::uint32_t>(size));
    packed = std::move(out);
    return true;
}

bool ConvertPngToPvr(const void* png, std::uint32_t pngSize, std::uint8_t pixelType, bool pack,
                     std::vector<std::uint8_t>& file, bool best)
{
    CPNGDecoder decoder;
    CImageBuffer image;
    if (!decoder.DecodeFromMemory(png, pngSize, image)) return false;
    std::vector<std::uint8_t> pvr;
    if (!EncodePvr(image.GetPixels(), image.GetWidth(), image.GetHeight(), pixelType, pvr)) return false;
    if (!pack) {
        file = std::move(pvr);
        return true;
    }
    return PackPvrLzo(pvr.data(), pvr.size(), file, best);
}

} // namespace vx::misc::imagelib
