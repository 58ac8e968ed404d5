#pragma once
// The engine's pixel format codes: a byte on every surface, the same codes the
// texture table and the PVR reader use. Only some have a device format; the
// others are refused when a device texture is made for them.
#include "platform/d3d/D3D9Types.h"

#include <cstddef>
#include <cstdint>

namespace vx::graphics {

enum EPixelFormat : std::uint8_t {
    kPixelFormatNone = 0,
    kPixelFormatARGB8888 = 1, // every decoded PNG or JPEG
    kPixelFormatRGBA8888 = 2,
    kPixelFormatARGB4444 = 3,
    kPixelFormatRGBA4444 = 4,
    kPixelFormatRGB565 = 5,
    kPixelFormatARGB1555 = 6,
    kPixelFormatRGBA5551 = 7,
    kPixelFormatPVRTC4 = 8,
    kPixelFormatPVRTC2 = 9,
    kPixelFormatETC4 = 10,
    kPixelFormatDXT1 = 11,
    kPixelFormat12 = 12, // no source produces it
    kPixelFormatDXT3 = 13,
    kPixelFormat14 = 14, // no source produces it
    kPixelFormatDXT5 = 15,
};

// Bits per pixel; 0 for code 0 and codes above 15.
unsigned PixelFormatBits(std::uint8_t format);

// The device format of a code, D3DFMT_UNKNOWN when it has none.
platform::d3d::D3DFORMAT PixelFormatToDevice(std::uint8_t format);

// DXT1, DXT3 and DXT5: stored as rows of 4x4 blocks.
bool IsBlockFormat(std::uint8_t format);

// What the budget charges for a texture: width x bits x height / 8.
std::uint32_t DeviceByteCount(std::uint32_t width, std::uint32_t height, std::uint8_t format);

// How level 0 of a texture is laid out as packed data (the layout uploads
// take and read-back gives): `rows` rows of `rowBytes` each; pixel rows, or
// rows of whole 4x4 blocks for the block formats.
struct PixelDataLayout {
    std::size_t rowBytes = 0;
    std::size_t rows = 0;
    std::size_t Size() const { return rowBytes * rows; }
};
// False for a format without bits or a 0 dimension.
bool GetPixelDataLayout(std::uint8_t format, std::uint32_t width, std::uint32_t height, PixelDataLayout& layout);

} // namespace vx::graphics
