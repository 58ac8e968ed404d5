// The logo pictures of the splash, written as JPEG files: three logos in the
// sizes a splash shows, and a 2 by 2 pixel placeholder the splash skips.
#include "SplashPictures.h"

#include <jpeglib.h>

#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace demogen {

namespace {

// Each logo is painted into an RGB buffer in memory and then compressed to its file through
// libjpeg, one picture after another until one fails. libjpeg reports a fatal error through a
// callback that must not return, so this struct pairs its error manager with a jump target, and
// the callback jumps back into the writer for cleanup. The manager has to stay the first member,
// because the callback casts the library's pointer to it back to the whole struct.
struct JpegError {
    jpeg_error_mgr manager{};
    std::jmp_buf jump{};
};

[[noreturn]] void OnJpegError(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }

// RGB rows, top first.
bool WriteJpeg(const std::filesystem::path& path, int width, int height, const std::vector<std::uint8_t>& rgb)
{
    // A failure here is dropped because the open below then fails and reports it.
    std::error_code ignored;
    std::filesystem::create_directories(path.parent_path(), ignored);
    std::FILE* file = std::fopen(path.string().c_str(), "wb");
    if (!file) return false;
    jpeg_compress_struct info{};
    JpegError error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = OnJpegError;
    // Set before the compressor is created, since creation can already raise an error; the zeroed
    // info lets the destroy call cope with that.
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&info);
        std::fclose(file);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // Reads the input colour space, so that comes first, and resets the quality, so that comes
    // after.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(&rgb[static_cast<std::size_t>(info.next_scanline) * width * 3]);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return std::fclose(file) == 0;
}

// Clamps before scaling, so 1.2 gives 255 and 0.5 rounds to 128.
std::uint8_t Byte(float v) { return static_cast<std::uint8_t>(std::lround(std::fmin(std::fmax(v, 0.0f), 1.0f) * 255)); }

// A logo: a dark field shading to `tint`, a bright ring and a bar under it.
std::vector<std::uint8_t> PaintLogo(int width, int height, float r, float g, float b)
{
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
    const float cx = width / 2.0f, cy = height * 0.42f, radius = height * 0.26f;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Runs from 0 in the top row to 1 in the bottom one; the divisor needs a height of at
            // least 2.
            const float t = static_cast<float>(y) / static_cast<float>(height - 1);
            float cr = 0.05f + r * 0.35f * t, cg = 0.04f + g * 0.35f * t, cb = 0.06f + b * 0.35f * t;
            const float d = std::hypot(x - cx, y - cy);
            // At 800 by 450 the radius is 117 and the ring reaches 13.5 either side of it.
            if (std::fabs(d - radius) < height * 0.03f) cr = r, cg = g, cb = b;
            if (d < radius * 0.45f) cr = 1.0f, cg = 0.85f, cb = 0.5f;
            if (y > height * 0.78f && y < height * 0.84f && std::fabs(x - cx) < width * 0.3f)
                cr = r * 0.9f, cg = g * 0.9f, cb = b * 0.9f;
            std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
            p[0] = Byte(cr);
            p[1] = Byte(cg);
            p[2] = Byte(cb);
        }
    return rgb;
}

} // namespace

bool PaintSplashPictures(const std::filesystem::path& out)
{
    struct Logo {
        const char* name;
        int width, height;
        float r, g, b;
    };
    const Logo logos[] = {
        {"branch/logo1.jpg", 800, 450, 0.95f, 0.75f, 0.35f},
        {"branch/logo2.jpg", 2, 2, 1.0f, 1.0f, 1.0f},
        {"branch/logo3.jpg", 640, 360, 0.45f, 0.75f, 0.95f},
        {"branch/logo4.jpg", 720, 400, 0.85f, 0.45f, 0.40f},
    };
    for (const Logo& logo : logos) {
        if (!WriteJpeg(out / logo.name, logo.width, logo.height,
                       PaintLogo(logo.width, logo.height, logo.r, logo.g, logo.b))) {
            // Pictures written before the failure stay on disk.
            std::fprintf(stderr, "vx-demogen: cannot write %s\n", (out / logo.name).string().c_str());
            return false;
        }
    }
    return true;
}

} // namespace demogen
