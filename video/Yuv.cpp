#include "video/Yuv.h"

#include <vpx/vpx_image.h>

#include <cstddef>

namespace vx::graphics {
namespace {

constexpr int kShift = 13;
constexpr double kScale = 8192.0;
constexpr int kClampLow = -320;
constexpr int kClampHigh = 703;

struct Tables {
    int yTerm[256];
    int vToRed[256];
    int uToGreen[256];
    int vToGreen[256];
    int uToBlue[256];
    std::uint8_t clamp[kClampHigh - kClampLow + 1];

    Tables()
    {
        const double yCoef = kScale * 1.164 + 0.5;
        const double vrCoef = kScale * 1.596 + 0.5;
        const double ugCoef = kScale * 0.391 + 0.5;
        const double vgCoef = kScale * 0.813 + 0.5;
        const double ubCoef = kScale * 2.018 + 0.5;
        for (int i = 0; i < 256; ++i) {
            // Truncated toward zero, as a cast does.
            yTerm[i] = static_cast<int>(yCoef * (i - 16));
            vToRed[i] = static_cast<int>(vrCoef * (i - 128));
            uToGreen[i] = static_cast<int>(ugCoef * (i - 128));
            vToGreen[i] = static_cast<int>(vgCoef * (i - 128));
            uToBlue[i] = static_cast<int>(ubCoef * (i - 128));
        }
        for (int i = kClampLow; i <= kClampHigh; ++i)
            clamp[i - kClampLow] = static_cast<std::uint8_t>(i < 0 ? 0 : (i > 255 ? 255 : i));
    }

    // The sums stay within the clamp table's range for every input byte.
    std::uint8_t Clamp(int sum) const { return clamp[(sum >> kShift) - kClampLow]; }
};

struct AlphaTable {
    std::uint8_t alpha[256];
    AlphaTable()
    {
        for (int i = 0; i < 256; ++i) alpha[i] = AlphaFromLuma(static_cast<std::uint8_t>(i));
    }
};

// One pixel's colour bytes; the alpha byte is the caller's.
inline void Pixel(const Tables& t, std::uint8_t* out, int y, int red, int green, int blue)
{
    const int luma = t.yTerm[y];
    out[0] = t.Clamp(luma + blue);
    out[1] = t.Clamp(luma - green);
    out[2] = t.Clamp(luma + red);
}

template <bool kAlpha>
void Convert(std::uint8_t* destination, int width, int height, int yStride, int uStride, int vStride,
             const std::uint8_t* yPlane, const std::uint8_t* uPlane, const std::uint8_t* vPlane, int alphaStride,
             const std::uint8_t* alphaPlane)
{
    if (!destination || width <= 0 || height <= 0 || !yPlane || !uPlane || !vPlane) return;
    if (kAlpha && !alphaPlane) return;
    const Tables t;
    AlphaTable a;
    const std::ptrdiff_t rowBytes = std::ptrdiff_t(width) * 4;
    for (int row = 0; row < height; ++row) {
        const std::uint8_t* ys = yPlane + std::ptrdiff_t(row) * yStride;
        const std::uint8_t* us = uPlane + std::ptrdiff_t(row / 2) * uStride;
        const std::uint8_t* vs = vPlane + std::ptrdiff_t(row / 2) * vStride;
        const std::uint8_t* as = kAlpha ? alphaPlane + std::ptrdiff_t(row) * alphaStride : nullptr;
        std::uint8_t* out = destination + std::ptrdiff_t(row) * rowBytes;
        // Pairs of pixels share one chroma pair; an odd last pixel takes
        // chroma sample (width - 1) / 2 alone.
        const int pairs = width / 2;
        for (int p = 0; p < pairs; ++p) {
            const int u = us[p];
            const int v = vs[p];
            const int red = t.vToRed[v];
            const int green = t.uToGreen[u] + t.vToGreen[v];
            const int blue = t.uToBlue[u];
            std::uint8_t* px = out + std::ptrdiff_t(p) * 8;
            Pixel(t, px, ys[2 * p], red, green, blue);
            Pixel(t, px + 4, ys[2 * p + 1], red, green, blue);
            if constexpr (kAlpha) {
                px[3] = a.alpha[as[2 * p]];
                px[7] = a.alpha[as[2 * p + 1]];
            }
        }
        if (width & 1) {
            const int x = width - 1;
            const int u = us[x / 2];
            const int v = vs[x / 2];
            std::uint8_t* px = out + std::ptrdiff_t(x) * 4;
            Pixel(t, px, ys[x], t.vToRed[v], t.uToGreen[u] + t.vToGreen[v], t.uToBlue[u]);
            if constexpr (kAlpha) px[3] = a.alpha[as[x]];
        }
    }
}

} // namespace

std::uint8_t AlphaFromLuma(std::uint8_t luma)
{
    if (luma <= 16) return 0;
    if (luma >= 235) return 255;
    return static_cast<std::uint8_t>((luma - 16) * 255 / 219);
}

void ConvertYuvToRgb(std::uint8_t* destination, int width, int height, int yStride, int uStride, int vStride,
                     const std::uint8_t* yPlane, const std::uint8_t* uPlane, const std::uint8_t* vPlane)
{
    Convert<false>(destination, width, height, yStride, uStride, vStride, yPlane, uPlane, vPlane, 0, nullptr);
}

void ConvertYuvToRgbWithAlpha(std::uint8_t* destination, int width, int height, int yStride, int uStride, int vStride,
                              const std::uint8_t* yPlane, const std::uint8_t* uPlane, const std::uint8_t* vPlane,
                              int alphaStride, const std::uint8_t* alphaPlane)
{
    Convert<true>(destination, width, height, yStride, uStride, vStride, yPlane, uPlane, vPlane, alphaStride,
                  alphaPlane);
}

void ConvertYuvToRgb(std::uint8_t* destination, const vpx_image_t& image)
{
    ConvertYuvToRgb(destination, static_cast<int>(image.d_w), static_cast<int>(image.d_h), image.stride[0],
                    image.stride[1], image.stride[2], image.planes[0], image.planes[1], image.planes[2]);
}

void ConvertYuvToRgbWithAlpha(std::uint8_t* destination, const vpx_image_t& color, const vpx_image_t& alpha)
{
    if (color.d_w != alpha.d_w || color.d_h != alpha.d_h) return;
    ConvertYuvToRgbWithAlpha(destination, static_cast<int>(color.d_w), static_cast<int>(color.d_h), color.stride[0],
                             color.stride[1], color.stride[2], color.planes[0], color.planes[1], color.planes[2],
                             alpha.stride[0], alpha.planes[0]);
}

void ConvertYuvToRgb(std::uint8_t* destination, const TheoraPicture& picture)
{
    ConvertYuvToRgb(destination, picture.width, picture.height, picture.yStride, picture.uvStride, picture.uvStride,
                    picture.y, picture.u, picture.v);
}

void ConvertYuvToRgbWithAlpha(std::uint8_t* destination, const TheoraPicture& color, const TheoraPicture& alpha)
{
    if (color.width != alpha.width || color.height != alpha.height) return;
    ConvertYuvToRgbWithAlpha(destination, color.width, color.height, color.yStride, color.uvStride, color.uvStride,
                             color.y, color.u, color.v, alpha.yStride, alpha.y);
}

} // namespace vx::graphics
