#pragma once
// JPEG pictures through libjpeg, decoded from memory to opaque BGRA (colour and
// greyscale files alike), and the baseline JPEG writer.
#include "graphics/imagelib/ImageLib.h"

namespace vx::misc::imagelib {

class CJPEGDecoder : public CImageDecoder {
public:
    bool ReadSizeFromMemory(const void* data, std::uint32_t size, std::uint32_t& width, std::uint32_t& height) override;
    // A truncated file decodes what it holds: the missing end reads as an
    // end-of-image marker and libjpeg fills the rest. An empty file fails.
    bool DecodeFromMemory(const void* data, std::uint32_t size, CImageBuffer& image) override;
};

// Writes 32-bit pixels (alpha dropped) as a baseline JPEG file; quality above
// 100 counts as 100. False when the file cannot be written or libjpeg fails.
bool WriteJpegFile(const char16_t* path, const std::uint32_t* pixels, std::uint32_t width, std::uint32_t height,
                   int quality);

} // namespace vx::misc::imagelib
