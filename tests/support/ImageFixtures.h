#pragma once
// In-memory PNG and JPEG files for image tests, benchmarks and seed corpora,
// written with libpng and libjpeg themselves. Header-only so the benchmark and
// small generators can use it without the test support library. Failures
// inside the libraries abort: fixtures are always valid input.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <jpeglib.h>
#include <png.h>

namespace vx::test {

struct PngSpec {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int colorType = PNG_COLOR_TYPE_RGB;
    int bitDepth = 8;
    bool interlaced = false;
    std::vector<png_color> palette; // PNG_COLOR_TYPE_PALETTE
    std::vector<std::uint8_t> trns; // palette alpha entries
    bool trnsColor = false;         // a tRNS colour key for grey or RGB files
    png_color_16 trnsKey{};
    int compression = 6; // zlib level
};

namespace detail {

inline void PngAppend(png_structp png, png_bytep data, std::size_t length)
{
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}
inline void PngFlush(png_structp) {}
[[noreturn]] inline void PngAbort(png_structp, png_const_charp message)
{
    std::fprintf(stderr, "PNG fixture: %s\n", message);
    std::abort();
}
[[noreturn]] inline void JpegAbort(j_common_ptr cinfo)
{
    char message[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, message);
    std::fprintf(stderr, "JPEG fixture: %s\n", message);
    std::abort();
}

} // namespace detail

// Bytes of one raw row in the file's own layout (16-bit samples big-endian).
inline std::size_t PngRowBytes(const PngSpec& spec)
{
    int channels = 1;
    switch (spec.colorType) {
    case PNG_COLOR_TYPE_RGB: channels = 3; break;
    case PNG_COLOR_TYPE_RGB_ALPHA: channels = 4; break;
    case PNG_COLOR_TYPE_GRAY_ALPHA: channels = 2; break;
    default: channels = 1; break;
    }
    return (std::size_t(spec.width) * channels * spec.bitDepth + 7) / 8;
}

// rows: height rows of PngRowBytes each.
inline std::vector<std::uint8_t> EncodePng(const PngSpec& spec, const std::vector<std::uint8_t>& rows)
{
    std::vector<std::uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, detail::PngAbort, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, detail::PngAppend, detail::PngFlush);
    png_set_compression_level(png, spec.compression);
    png_set_IHDR(png, info, spec.width, spec.height, spec.bitDepth, spec.colorType,
                 spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!spec.palette.empty()) png_set_PLTE(png, info, spec.palette.data(), static_cast<int>(spec.palette.size()));
    if (!spec.trns.empty()) png_set_tRNS(png, info, spec.trns.data(), static_cast<int>(spec.trns.size()), nullptr);
    if (spec.trnsColor) png_set_tRNS(png, info, nullptr, 0, &spec.trnsKey);
    png_write_info(png, info);
    const std::size_t rowBytes = PngRowBytes(spec);
    const int passes = png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; ++pass)
        for (std::uint32_t y = 0; y < spec.height; ++y) png_write_row(png, rows.data() + y * rowBytes);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// samples: width x height x components bytes (1 grey, 3 RGB).
inline std::vector<std::uint8_t> EncodeJpeg(std::uint32_t width, std::uint32_t height, int components,
                                            const std::uint8_t* samples, int quality = 90, bool progressive = false)
{
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    err.error_exit = detail::JpegAbort;
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = width;
    cinfo.image_height = height;
    cinfo.input_components = components;
    cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 4 ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    if (progressive) jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < height) {
        JSAMPROW row = const_cast<JSAMPROW>(samples + std::size_t(cinfo.next_scanline) * width * components);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    std::vector<std::uint8_t> out(buffer, buffer + size);
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return out;
}

// An RGBA PNG of 0xAARRGGBB pixels, rows top first (missing pixels transparent).
inline std::vector<std::uint8_t> EncodeArgbPng(std::uint32_t width, std::uint32_t height,
                                               const std::vector<std::uint32_t>& pixels)
{
    PngSpec spec;
    spec.width = width;
    spec.height = height;
    spec.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    spec.compression = 1;
    std::vector<std::uint8_t> rows(std::size_t(width) * height * 4);
    for (std::size_t i = 0; i < pixels.size() && i < std::size_t(width) * height; ++i) {
        const std::uint32_t p = pixels[i];
        rows[i * 4 + 0] = static_cast<std::uint8_t>(p >> 16);
        rows[i * 4 + 1] = static_cast<std::uint8_t>(p >> 8);
        rows[i * 4 + 2] = static_cast<std::uint8_t>(p);
        rows[i * 4 + 3] = static_cast<std::uint8_t>(p >> 24);
    }
    return EncodePng(spec, rows);
}

// A deterministic picture with smooth areas, edges and some noise, as RGB(A)
// samples: what real textures look like to the compressors.
inline std::vector<std::uint8_t> MakePhotoLike(std::uint32_t width, std::uint32_t height, int channels,
                                               std::uint32_t seed = 1)
{
    std::vector<std::uint8_t> s(std::size_t(width) * height * channels);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            seed = seed * 214013u + 2531011u;
            const int noise = static_cast<int>((seed >> 16) & 15) - 8;
            const int stripe = ((x / 64 + y / 48) & 1) ? 40 : 0;
            const int v[4] = {static_cast<int>(x * 255 / (width ? width : 1)) + noise,
                              static_cast<int>(y * 255 / (height ? height : 1)) + stripe + noise,
                              static_cast<int>((x + y) & 255) / 2 + 64 + noise,
                              static_cast<int>(255 - (x * 7 + y * 3) % 256)};
            for (int c = 0; c < channels; ++c) {
                const int clamped = v[c] < 0 ? 0 : v[c] > 255 ? 255 : v[c];
                s[(std::size_t(y) * width + x) * channels + c] = static_cast<std::uint8_t>(clamped);
            }
        }
    }
    return s;
}

} // namespace vx::test
