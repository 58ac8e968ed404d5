/*
 * Answers what a pixel format code means for storage and for the device. The memory charge and the
 * data layout both start from the bit table, so a code without bits costs nothing and has no
 * layout. Having bits does not imply a device format: the PVRTC codes have the one and not the
 * other.
 */
#include "graphics/texture/PixelFormat.h"

namespace vx::graphics {

namespace d3d = vx::platform::d3d;

unsigned PixelFormatBits(std::uint8_t format)
{
    static constexpr unsigned kBits[16] = {0, 32, 32, 16, 16, 16, 16, 16, 4, 2, 4, 4, 8, 8, 8, 8};
    return format < 16 ? kBits[format] : 0;
}

d3d::D3DFORMAT PixelFormatToDevice(std::uint8_t format)
{
    switch (format) {
    case kPixelFormatARGB8888: return d3d::D3DFMT_A8R8G8B8;
    case kPixelFormatARGB4444: return d3d::D3DFMT_A4R4G4B4;
    case kPixelFormatRGB565: return d3d::D3DFMT_R5G6B5;
    case kPixelFormatARGB1555: return d3d::D3DFMT_A1R5G5B5;
    case kPixelFormatDXT1: return d3d::D3DFMT_DXT1;
    case kPixelFormatDXT3: return d3d::D3DFMT_DXT3;
    case kPixelFormatDXT5: return d3d::D3DFMT_DXT5;
    default: return d3d::D3DFMT_UNKNOWN;
    }
}

bool IsBlockFormat(std::uint8_t format)
{
    return format == kPixelFormatDXT1 || format == kPixelFormatDXT3 || format == kPixelFormatDXT5;
}

std::uint32_t DeviceByteCount(std::uint32_t width, std::uint32_t height, std::uint8_t format)
{
    // Computed in 64 bits and capped: 65536 x 65536 at 32 bits is 2^34 bytes, which would wrap to
    // 0 in 32 bits.
    const std::uint64_t bytes = std::uint64_t(width) * PixelFormatBits(format) * height / 8;
    return bytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(bytes);
}

bool GetPixelDataLayout(std::uint8_t format, std::uint32_t width, std::uint32_t height, PixelDataLayout& layout)
{
    const unsigned bits = PixelFormatBits(format);
    // Reset before the tests, so a refusal leaves a layout whose Size() is 0.
    layout = PixelDataLayout();
    if (bits == 0 || width == 0 || height == 0) return false;
    if (IsBlockFormat(format)) {
        // A block is 16 pixels; partial blocks at the edges are whole blocks.
        layout.rowBytes = std::size_t((width + 3) / 4) * (16 * bits / 8);
        // A 5x5 DXT1 picture takes two blocks of 8 bytes per row and two rows, 32 bytes in all.
        layout.rows = (height + 3) / 4;
    } else {
        layout.rowBytes = (std::size_t(width) * bits + 7) / 8;
        layout.rows = height;
    }
    return true;
}

} // namespace vx::graphics
