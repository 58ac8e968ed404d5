#pragma once
// Writing PVR containers and their ".pvrlzo" packing, for the content tools and
// for test data.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vx::misc::imagelib {

// The PVR pixel types the encoder converts 32-bit pixels to.
constexpr std::uint8_t kPvrTypeARGB4444 = 0;
constexpr std::uint8_t kPvrTypeARGB1555 = 1;
constexpr std::uint8_t kPvrTypeRGB565 = 2;
constexpr std::uint8_t kPvrTypeARGB8888 = 5;

// A PVR file: the 52-byte version-2 header (height, width, pixel-format word,
// data length, "PVR!", one surface) followed by the data as given.
std::vector<std::uint8_t> BuildPvrFile(std::uint32_t width, std::uint32_t height, std::uint32_t pixelFormat,
                                       const void* data, std::size_t size);

// 32-bit 0xAARRGGBB pixels as a PVR file of one of the types above (16-bit
// types as little-endian words). False for another type or an empty size.
bool EncodePvr(const std::uint32_t* pixels, std::uint32_t width, std::uint32_t height, std::uint8_t pixelType,
               std::vector<std::uint8_t>& file);

// A whole file packed as ".pvrlzo": one LZO1X stream, then the stream's size
// and the unpacked size (u32 each). best trades time for a smaller stream.
bool PackPvrLzo(const void* data, std::size_t size, std::vector<std::uint8_t>& packed, bool best = false);

// A PNG file converted to a PVR file of pixelType, packed when asked.
bool ConvertPngToPvr(const void* png, std::uint32_t pngSize, std::uint8_t pixelType, bool pack,
                     std::vector<std::uint8_t>& file, bool best = false);

} // namespace vx::misc::imagelib
