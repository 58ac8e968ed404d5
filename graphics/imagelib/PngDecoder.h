#pragma once
// PNG pictures through libpng, decoded to 8-bit BGRA whatever the file's
// colour type and bit depth (palette, grey and transparency expanded, 16-bit
// channels reduced, 0xFF alpha where the file has none, interlacing undone).
#include "graphics/imagelib/ImageLib.h"

namespace vx::misc::imagelib {

class CPNGDecoder : public CImageDecoder {
public:
    bool ReadSizeFromMemory(const void* data, std::uint32_t size, std::uint32_t& width, std::uint32_t& height) override;
    bool DecodeFromMemory(const void* data, std::uint32_t size, CImageBuffer& image) override;

    // The version of the libpng the program runs with.
    static const char* LibraryVersion();
};

} // namespace vx::misc::imagelib
