/*
 * Turns a PNG held in memory into 32-bit BGRA pixels, or reads just its size, through libpng. Both
 * entry points hand the data to the base reader and build a session on the stack that links
 * libpng's callbacks to that reader and to the message buffer. A helper then runs the steps in a
 * fixed order: create the structures, read the header, check the size and, for a full decode, set
 * the transforms and read the rows. libpng reports failure by a long jump, so the steps from the
 * header on set their own jump target and turn the jump into a false return.
 */
#include "graphics/imagelib/PngDecoder.h"

#include "core/log/Log.h"

#include <png.h>

#include <csetjmp>
#include <cstdarg>
#include <cstdio>
#include <new>

namespace vx::misc::imagelib {

namespace {

using core::CLog;

// Deflate expands at most 1032 times (258-byte matches in two bits), so a
// file shorter than this share of its raw rows cannot hold its pixels.
constexpr std::uint64_t kMaxDeflateRatio = 1032;

// The state of one libpng decode. Only trivially destructible objects live in
// the functions that call setjmp, so the long jump skips no destructor.
struct PngSession {
    CImageDecoder* reader = nullptr;
    char* error = nullptr; // the decoder's message buffer
    std::size_t errorSize = 0;
    // Both handles stay null until PngCreate fills them; PngSessionGuard relies on this to know
    // what there is to destroy.
    png_structp png = nullptr;
    png_infop info = nullptr;
};

void StoreMessage(PngSession& s, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;
void StoreMessage(PngSession& s, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vsnprintf(s.error, s.errorSize, format, args);
    va_end(args);
}

// libpng requires that its error handler does not return. The message is stored first, then
// control jumps to the setjmp of the step that is running, which returns false.
void PngError(png_structp png, png_const_charp message)
{
    auto* s = static_cast<PngSession*>(png_get_error_ptr(png));
    if (s) StoreMessage(*s, "%s", message ? message : "");
    png_longjmp(png, 1);
}

void PngWarning(png_structp png, png_const_charp message)
{
    CLog::Instance().Write(kImageLogChannel, CLog::Info, "libpng warning: %s", message ? message : "");
}

// libpng expects the full length or an error, so a short read ends the decode. The range test
// comes first because the reader counts in 32 bits; png_error does not return.
void PngRead(png_structp png, png_bytep out, std::size_t length)
{
    auto* s = static_cast<PngSession*>(png_get_io_ptr(png));
    if (length > UINT32_MAX || s->reader->Read(out, static_cast<std::uint32_t>(length)) != length)
        png_error(png, "Read Error");
}

struct PngHeader {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colorType = 0;
    int channels = 0;
};

// A failure at the second call leaves png set and info null, a state the guard handles.
bool PngCreate(PngSession& s)
{
    s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &s, PngError, PngWarning);
    if (!s.png) return false;
    s.info = png_create_info_struct(s.png);
    return s.info != nullptr;
}

bool PngReadHeader(PngSession& s, PngHeader& h)
{
    if (setjmp(png_jmpbuf(s.png))) return false;
    png_set_read_fn(s.png, &s, PngRead);
    png_read_info(s.png, s.info);
    int interlace = 0;
    png_get_IHDR(s.png, s.info, &h.width, &h.height, &h.bitDepth, &h.colorType, &interlace, nullptr, nullptr);
    // These are the channels stored in the file, before any transform (one for a palette picture);
    // DecodePng needs them to work out the raw row size.
    h.channels = png_get_channels(s.png, s.info);
    return true;
}

// Every colour type and depth becomes blue, green, red, alpha bytes.
bool PngSetTransforms(PngSession& s, const PngHeader& h, int& passes, std::size_t& rowBytes)
{
    if (setjmp(png_jmpbuf(s.png))) return false;
    if (h.bitDepth == 16) png_set_strip_16(s.png);
    png_set_expand(s.png);
    if (h.colorType == PNG_COLOR_TYPE_GRAY || h.colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(s.png);
    png_set_filler(s.png, 0xFF, PNG_FILLER_AFTER);
    png_set_bgr(s.png);
    // Gives 7 for an interlaced file and 1 otherwise. It has to precede png_read_update_info,
    // which makes the row size and layout queried below describe the transformed pixels.
    passes = png_set_interlace_handling(s.png);
    png_read_update_info(s.png, s.info);
    rowBytes = png_get_rowbytes(s.png, s.info);
    return png_get_bit_depth(s.png, s.info) == 8 && png_get_channels(s.png, s.info) == 4;
}

// Each interlace pass goes over the same rows again and adds its pixels to what earlier passes
// left there, so the buffer must hold the whole picture throughout.
bool PngReadPixels(PngSession& s, png_bytep pixels, std::size_t stride, png_uint_32 height, int passes)
{
    if (setjmp(png_jmpbuf(s.png))) return false;
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < height; ++y) png_read_row(s.png, pixels + y * stride, nullptr);
    // Reads the chunks after the pixels, so damage behind the last row still fails the decode.
    png_read_end(s.png, nullptr);
    return true;
}

class PngSessionGuard {
public:
    explicit PngSessionGuard(PngSession& s) : m_S(s) {}
    ~PngSessionGuard()
    {
        if (m_S.png) png_destroy_read_struct(&m_S.png, m_S.info ? &m_S.info : nullptr, nullptr);
    }

private:
    // A reference, because the handles are created after the guard.
    PngSession& m_S;
};

// The guard destroys the libpng structures on every way out.
bool ReadPngSize(PngSession& s, std::uint32_t& width, std::uint32_t& height)
{
    PngSessionGuard guard(s);
    PngHeader h;
    if (!PngCreate(s)) {
        StoreMessage(s, "cannot create the libpng structures");
        return false;
    }
    if (!PngReadHeader(s, h)) return false;
    if (!CheckImageSize(h.width, h.height, 4)) {
        StoreMessage(s, "size %ux%u is out of range", unsigned(h.width), unsigned(h.height));
        return false;
    }
    width = h.width;
    height = h.height;
    return true;
}

bool DecodePng(PngSession& s, std::uint32_t size, CImageBuffer& image)
{
    PngSessionGuard guard(s);
    PngHeader h;
    if (!PngCreate(s)) {
        StoreMessage(s, "cannot create the libpng structures");
        return false;
    }
    if (!PngReadHeader(s, h)) return false;
    std::size_t bytes = 0;
    if (!CheckImageSize(h.width, h.height, 4, &bytes)) {
        StoreMessage(s, "size %ux%u is out of range", unsigned(h.width), unsigned(h.height));
        return false;
    }
    // A header whose pixels the rest of the file cannot hold is refused before
    // anything is allocated for them.
    const std::uint64_t rawRow = 1 + (std::uint64_t(h.width) * h.channels * h.bitDepth + 7) / 8;
    // A raw row is one filter byte plus the packed pixels. For 1000x1000 RGB at 8 bits that is
    // 3001 bytes a row and 3001000 in all, so a file of 2903 bytes is refused and one of 2904
    // passes.
    if (rawRow * h.height > std::uint64_t(size) * kMaxDeflateRatio + 4096) {
        StoreMessage(s, "%u bytes cannot hold a %ux%u picture", unsigned(size), unsigned(h.width), unsigned(h.height));
        return false;
    }
    int passes = 1;
    std::size_t rowBytes = 0;
    if (!PngSetTransforms(s, h, passes, rowBytes)) {
        // After a jump the buffer already holds libpng's message, which says more and is kept.
        if (!s.error[0]) StoreMessage(s, "unsupported pixel layout");
        return false;
    }
    const std::size_t stride = std::size_t(h.width) * 4;
    // libpng writes rowBytes for each row, so the buffer, sized from stride, fits only if the two
    // agree.
    if (rowBytes != stride) {
        StoreMessage(s, "rows of %zu bytes where %zu were expected", rowBytes, stride);
        return false;
    }
    std::unique_ptr<std::uint32_t[]> pixels(new (std::nothrow) std::uint32_t[bytes / 4]);
    if (!pixels) {
        StoreMessage(s, "out of memory for %ux%u pixels", unsigned(h.width), unsigned(h.height));
        return false;
    }
    // The jump target lies inside PngReadPixels, so a failure comes back as a normal return and
    // pixels is freed here. The image is assigned last and stays untouched on failure.
    if (!PngReadPixels(s, reinterpret_cast<png_bytep>(pixels.get()), stride, h.height, passes)) return false;
    image.Assign(h.width, h.height, std::move(pixels));
    return true;
}

} // namespace

const char* CPNGDecoder::LibraryVersion() { return png_get_libpng_ver(nullptr); }

bool CPNGDecoder::ReadSizeFromMemory(const void* data, std::uint32_t size, std::uint32_t& width, std::uint32_t& height)
{
    SetData(data, size);
    // Sets the reader and message buffer and leaves the handles null. SetData has to run before
    // this session reads anything.
    PngSession s{this, m_Error, sizeof m_Error};
    if (ReadPngSize(s, width, height)) return true;
    CLog::Instance().Write(kImageLogChannel, CLog::Warning, "PNG image refused: %s", m_Error);
    return false;
}

bool CPNGDecoder::DecodeFromMemory(const void* data, std::uint32_t size, CImageBuffer& image)
{
    SetData(data, size);
    PngSession s{this, m_Error, sizeof m_Error};
    if (DecodePng(s, size, image)) return true;
    CLog::Instance().Write(kImageLogChannel, CLog::Warning, "PNG image refused: %s", m_Error);
    return false;
}

} // namespace vx::misc::imagelib
