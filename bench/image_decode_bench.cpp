// Decoding a 1920x1080 PNG and JPEG through the engine's decoders against the
// dependency library decoding the same file alone into the same BGRA layout.
// "time_ratio" = engine time / library time over the same iterations, measured
// alternately in one run; at most 1.1 is the target.
#include "graphics/imagelib/JpegDecoder.h"
#include "graphics/imagelib/PngDecoder.h"
#include "tests/support/ImageFixtures.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <csetjmp>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using namespace vx::misc::imagelib;

// These are the size of both fixtures and of the block RunRatio allocates for the library. Neither
// library decoder is told the block's size, so the files and the block must agree: 1920 * 1080 * 4
// = 8,294,400 bytes.
constexpr std::uint32_t kWidth = 1920, kHeight = 1080;

const std::vector<std::uint8_t>& PngFile()
{
    // The lambda runs once, on the first call, and later calls return the same bytes. RunRatio
    // receives the finished file, so the encoding stays out of the timed spans.
    static const std::vector<std::uint8_t> file = [] {
        vx::test::PngSpec spec;
        spec.width = kWidth;
        spec.height = kHeight;
        spec.colorType = PNG_COLOR_TYPE_RGB;
        return vx::test::EncodePng(spec, vx::test::MakePhotoLike(kWidth, kHeight, 3));
    }();
    return file;
}

const std::vector<std::uint8_t>& JpegFile()
{
    static const std::vector<std::uint8_t> file =
        vx::test::EncodeJpeg(kWidth, kHeight, 3, vx::test::MakePhotoLike(kWidth, kHeight, 3).data(), 90);
    return file;
}

// libpng alone: the same transformations, rows straight into a fresh block.
struct PngSource {
    const std::uint8_t* data;
    std::size_t size, pos;
};
void PngReadBaseline(png_structp png, png_bytep out, std::size_t n)
{
    auto* s = static_cast<PngSource*>(png_get_io_ptr(png));
    // The bytes left are found by subtraction, since pos + n could wrap while pos never passes
    // size. png_error does not return: it jumps back to the setjmp in LibpngDecode.
    if (s->size - s->pos < n) png_error(png, "short");
    std::memcpy(out, s->data + s->pos, n);
    s->pos += n;
}

bool LibpngDecode(const std::vector<std::uint8_t>& file, std::unique_ptr<std::uint32_t[]>& pixels)
{
    PngSource src{file.data(), file.size(), 0};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // With no handlers given at creation, libpng's errors land here a second time with a nonzero
    // value, also those raised in PngReadBaseline. Both structs are freed before the failure is
    // returned.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &src, PngReadBaseline);
    png_read_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    // The three settings together turn each 3-byte R, G, B pixel into the four bytes B, G, R,
    // 0xFF. They must be set before png_read_update_info, which works them into the row layout.
    png_set_expand(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_bgr(png);
    png_read_update_info(png, info);
    std::uint32_t* out = pixels.get();
    // The offset counts 32-bit pixels, not bytes, so row 1 starts 1920 elements into the block.
    for (png_uint_32 y = 0; y < h; ++y)
        png_read_row(png, reinterpret_cast<png_bytep>(out + std::size_t(y) * w), nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// libjpeg alone: memory source, BGRA output, scanlines straight into a block.
bool LibjpegDecode(const std::vector<std::uint8_t>& file, std::unique_ptr<std::uint32_t[]>& pixels)
{
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr err{};
    // The error manager has to be in place before jpeg_create_decompress, which reports its own
    // failures through it.
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, file.data(), file.size());
    jpeg_read_header(&cinfo, TRUE);
    // jpeg_read_header fills in a default output format, so this choice has to come after it and
    // before jpeg_start_decompress.
    cinfo.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&cinfo);
    auto* base = reinterpret_cast<JSAMPLE*>(pixels.get());
    JSAMPROW rows[16];
    while (cinfo.output_scanline < cinfo.output_height) {
        const JDIMENSION first = cinfo.output_scanline;
        // At most 16 rows are asked for, fewer at the bottom. The library may deliver fewer than
        // asked, so each pass starts again from output_scanline rather than adding n.
        const JDIMENSION n = cinfo.output_height - first < 16 ? cinfo.output_height - first : 16;
        for (JDIMENSION k = 0; k < n; ++k) rows[k] = base + std::size_t(first + k) * cinfo.output_width * 4;
        jpeg_read_scanlines(&cinfo, rows, n);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

template <typename Decoder>
bool EngineDecode(const std::vector<std::uint8_t>& file, CImageBuffer& image)
{
    Decoder decoder;
    return decoder.DecodeFromMemory(file.data(), static_cast<std::uint32_t>(file.size()), image);
}

using LibraryDecode = bool (*)(const std::vector<std::uint8_t>&, std::unique_ptr<std::uint32_t[]>&);

// Engine and library alternately (in alternating order) on the same file.
template <typename Decoder>
void RunRatio(benchmark::State& state, const std::vector<std::uint8_t>& file, LibraryDecode library)
{
    using Clock = std::chrono::steady_clock;
    Clock::duration engine{}, alone{};
    bool same = true;
    bool libraryFirst = true;
    for (auto _ : state) {
        CImageBuffer image;
        std::unique_ptr<std::uint32_t[]> pixels;
        Clock::duration a{}, b{};
        for (int turn = 0; turn < 2; ++turn) {
            const auto t0 = Clock::now();
            // With libraryFirst true, turn 0 runs the library and turn 1 the engine; with it
            // false, the order is reversed. Flipping it after each iteration shares out any gain
            // from running second.
            if ((turn == 0) == libraryFirst) {
                pixels.reset(new std::uint32_t[std::size_t(kWidth) * kHeight]);
                same = library(file, pixels) && same;
                b = Clock::now() - t0;
            } else {
                // The decode stands to the left of && so that it still runs, and is still timed,
                // after an earlier mismatch.
                same = EngineDecode<Decoder>(file, image) && same;
                a = Clock::now() - t0;
            }
        }
        libraryFirst = !libraryFirst;
        engine += a;
        alone += b;
        // The pixels are compared only if both decodes succeeded and the sizes match, so memcmp
        // never reads an image of other dimensions.
        same = same && image.GetWidth() == kWidth && image.GetHeight() == kHeight &&
               std::memcmp(image.GetPixels(), pixels.get(), std::size_t(kWidth) * kHeight * 4) == 0;
        benchmark::DoNotOptimize(image.GetPixels());
    }
    state.counters["time_ratio"] =
        std::chrono::duration<double>(engine).count() / std::chrono::duration<double>(alone).count();
    state.counters["file_KB"] = static_cast<double>(file.size()) / 1024.0;
    if (!same) state.SkipWithError("the engine and the library decoded different pixels");
}

void BM_ImageDecode_Png1080_RatioToLibpng(benchmark::State& state)
{
    RunRatio<CPNGDecoder>(state, PngFile(), LibpngDecode);
}
BENCHMARK(BM_ImageDecode_Png1080_RatioToLibpng)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_ImageDecode_Jpeg1080_RatioToLibjpeg(benchmark::State& state)
{
    RunRatio<CJPEGDecoder>(state, JpegFile(), LibjpegDecode);
}
BENCHMARK(BM_ImageDecode_Jpeg1080_RatioToLibjpeg)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
