#pragma once
// 4:2:0 Y'CbCr pictures to the 32-bit pixels uploaded into video surfaces
// (bytes blue, green, red, alpha; rows packed without padding), in fixed
// point with BT.601 video-range coefficients.
//
// The opaque converter writes only the three colour bytes of each pixel and
// leaves the alpha byte as it was, so callers fill the buffer with 255 once
// and never again. The alpha variant takes each pixel's alpha from the luma
// of a second picture of the same size.
//
// Converters run on the main thread and on thread-pool workers and share
// nothing: the integer tables are built on the stack at every call. On x86-64
// the rows go through SSE2 (AVX2 where the processor has it, chosen at run
// time), which gives the tables' bytes exactly (video/YuvInternal.h).
#include <cstdint>

struct vpx_image;
typedef struct vpx_image vpx_image_t;

namespace vx::graphics {

void ConvertYuvToRgb(std::uint8_t* destination, int width, int height, int yStride, int uStride, int vStride,
                     const std::uint8_t* yPlane, const std::uint8_t* uPlane, const std::uint8_t* vPlane);

void ConvertYuvToRgbWithAlpha(std::uint8_t* destination, int width, int height, int yStride, int uStride, int vStride,
                              const std::uint8_t* yPlane, const std::uint8_t* uPlane, const std::uint8_t* vPlane,
                              int alphaStride, const std::uint8_t* alphaPlane);

// The alpha of a luma value (0 up to 16, 255 from 235).
std::uint8_t AlphaFromLuma(std::uint8_t luma);

// A libvpx picture at its displayed size.
void ConvertYuvToRgb(std::uint8_t* destination, const vpx_image_t& image);
// Colour from one picture, alpha from the luma of the other (same size).
void ConvertYuvToRgbWithAlpha(std::uint8_t* destination, const vpx_image_t& color, const vpx_image_t& alpha);

// A Theora picture region: planes already pointing at the region's first
// pixel, and its size.
struct TheoraPicture {
    const std::uint8_t* y = nullptr;
    const std::uint8_t* u = nullptr;
    const std::uint8_t* v = nullptr;
    int yStride = 0;
    int uvStride = 0;
    int width = 0;
    int height = 0;
};
void ConvertYuvToRgb(std::uint8_t* destination, const TheoraPicture& picture);
void ConvertYuvToRgbWithAlpha(std::uint8_t* destination, const TheoraPicture& color, const TheoraPicture& alpha);

} // namespace vx::graphics
