#include "graphics/imagelib/JpegDecoder.h"

#include "core/files/Path.h"
#include "core/log/Log.h"
#include "platform/FileSystem.h"

#include <csetjmp>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <new>

#include <jerror.h>
#include <jpeglib.h>

#if !defined(JCS_EXTENSIONS)
#error "libjpeg with the BGRA output extension (libjpeg-turbo) is required"
#endif

namespace vx::misc::imagelib {

namespace {

using core::CLog;

// Real pictures have a dozen scans; thousands of empty ones only burn time.
constexpr int kMaxScans = 256;
// Bounds libjpeg's whole-image buffers (progressive coefficients).
constexpr long kMaxJpegMemory = 512L << 20;
// Rows handed to one jpeg_read_scanlines call.
constexpr int kRowBatch = 16;
// Every 8x8 block of the full-resolution component costs at least one bit of
// Huffman-coded data, so a file of n bytes holds at most 8n such blocks.
constexpr std::uint64_t kMaxBlocksPerByte = 8;

// libjpeg's error manager extended with the way back. error_exit jumps to the
// setjmp of the function whose libjpeg call failed; those functions keep only
// trivially destructible objects, so the jump skips no destructor.
struct JpegErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char* error = nullptr; // the decoder's message buffer
    std::size_t errorSize = 0;
};

void Store(JpegErrorManager& e, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;
void Store(JpegErrorManager& e, const char* format, ...)
{
    if (!e.error || !e.errorSize) return;
    va_list args;
    va_start(args, format);
    std::vsnprintf(e.error, e.errorSize, format, args);
    va_end(args);
}

[[noreturn]] void JpegErrorExit(j_common_ptr cinfo)
{
    auto* e = reinterpret_cast<JpegErrorManager*>(cinfo->err);
    char message[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, message);
    Store(*e, "%s", message);
    std::longjmp(e->jump, 1);
}

// Trace lines of the library, when asked for, go to the log.
void JpegOutputMessage(j_common_ptr cinfo)
{
    char message[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, message);
    CLog::Instance().Write(kImageLogChannel, CLog::Info, "libjpeg: %s", message);
}

[[noreturn]] void JpegFail(j_common_ptr cinfo, const char* message)
{
    auto* e = reinterpret_cast<JpegErrorManager*>(cinfo->err);
    Store(*e, "%s", message);
    std::longjmp(e->jump, 1);
}

// Warnings (a slightly damaged file) go to the log, the first of a picture
// only. A file that ends early is one of them: the memory source supplies an
// end-of-image marker in place of the missing end, and the picture decodes
// what it holds, as image viewers show it. An empty file is an error.
void JpegEmitMessage(j_common_ptr cinfo, int level)
{
    jpeg_error_mgr* err = cinfo->err;
    if (level < 0) {
        if (err->num_warnings == 0 || err->trace_level >= 3) {
            char message[JMSG_LENGTH_MAX];
            (*err->format_message)(cinfo, message);
            CLog::Instance().Write(kImageLogChannel, CLog::Warning, "libjpeg warning: %s", message);
        }
        ++err->num_warnings;
    } else if (err->trace_level >= level) {
        (*err->output_message)(cinfo);
    }
}

void JpegProgress(j_common_ptr cinfo)
{
    if (cinfo->is_decompressor && reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxScans)
        JpegFail(cinfo, "too many scans");
}

struct JpegSession {
    JpegErrorManager err{};
    jpeg_decompress_struct cinfo{};
    jpeg_progress_mgr progress{};
    bool created = false;
};

void InstallErrorManager(JpegErrorManager& e, char* buffer, std::size_t size)
{
    jpeg_std_error(&e.pub);
    e.pub.error_exit = JpegErrorExit;
    e.pub.output_message = JpegOutputMessage;
    e.pub.emit_message = JpegEmitMessage;
    e.error = buffer;
    e.errorSize = size;
}

bool JpegBegin(JpegSession& s, const std::uint8_t* data, std::uint32_t size)
{
    if (setjmp(s.err.jump)) return false;
    s.cinfo.err = &s.err.pub;
    s.created = true; // destroying a half-made structure is safe
    jpeg_create_decompress(&s.cinfo);
    s.cinfo.mem->max_memory_to_use = kMaxJpegMemory;
    s.progress.progress_monitor = JpegProgress;
    s.cinfo.progress = &s.progress;
    // An empty block makes libjpeg report an empty input; the pointer must
    // still be valid.
    static const unsigned char kNothing = 0;
    jpeg_mem_src(&s.cinfo, data ? data : &kNothing, data ? size : 0);
    jpeg_read_header(&s.cinfo, TRUE);
    return true;
}

bool JpegStart(JpegSession& s)
{
    if (setjmp(s.err.jump)) return false;
    s.cinfo.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&s.cinfo);
    return true;
}

bool JpegReadPixels(JpegSession& s, std::uint8_t* pixels, std::size_t stride)
{
    if (setjmp(s.err.jump)) return false;
    JSAMPROW rows[kRowBatch];
    const JDIMENSION height = s.cinfo.output_height;
    while (s.cinfo.output_scanline < height) {
        const JDIMENSION first = s.cinfo.output_scanline;
        const JDIMENSION count = height - first < kRowBatch ? height - first : kRowBatch;
        for (JDIMENSION k = 0; k < count; ++k) rows[k] = pixels + (first + k) * stride;
        if (jpeg_read_scanlines(&s.cinfo, rows, count) == 0)
            JpegFail(reinterpret_cast<j_common_ptr>(&s.cinfo), "no scanline was decoded");
    }
    jpeg_finish_decompress(&s.cinfo);
    return true;
}

class JpegSessionGuard {
public:
    explicit JpegSessionGuard(JpegSession& s) : m_S(s) {}
    ~JpegSessionGuard()
    {
        if (m_S.created) jpeg_destroy_decompress(&m_S.cinfo);
    }

private:
    JpegSession& m_S;
};

// The header's size within the engine's limits and within what size bytes
// of data can describe; the reason is stored otherwise.
bool CheckHeaderSize(JpegSession& s, std::uint32_t size, std::size_t* bytes = nullptr)
{
    const std::uint32_t w = s.cinfo.image_width, h = s.cinfo.image_height;
    if (!CheckImageSize(w, h, 4, bytes)) {
        Store(s.err, "size %ux%u is out of range", unsigned(w), unsigned(h));
        return false;
    }
    const std::uint64_t blocks = ((std::uint64_t(w) + 7) / 8) * ((std::uint64_t(h) + 7) / 8);
    if (blocks > std::uint64_t(size) * kMaxBlocksPerByte) {
        Store(s.err, "%u bytes cannot hold a %ux%u picture", unsigned(size), unsigned(w), unsigned(h));
        return false;
    }
    return true;
}

bool ReadJpegSize(JpegSession& s, const std::uint8_t* data, std::uint32_t size, std::uint32_t& width,
                  std::uint32_t& height)
{
    JpegSessionGuard guard(s);
    if (!JpegBegin(s, data, size)) return false;
    if (!CheckHeaderSize(s, size)) return false;
    width = s.cinfo.image_width;
    height = s.cinfo.image_height;
    return true;
}

bool DecodeJpeg(JpegSession& s, const std::uint8_t* data, std::uint32_t size, CImageBuffer& image)
{
    JpegSessionGuard guard(s);
    if (!JpegBegin(s, data, size)) return false;
    std::size_t bytes = 0;
    if (!CheckHeaderSize(s, size, &bytes)) return false;
    if (s.cinfo.num_components != 1 && s.cinfo.num_components != 3) {
        Store(s.err, "%d colour components are not supported", s.cinfo.num_components);
        return false;
    }
    if (!JpegStart(s)) return false;
    if (s.cinfo.output_width != s.cinfo.image_width || s.cinfo.output_height != s.cinfo.image_height ||
        s.cinfo.output_components != 4) {
        Store(s.err, "unexpected output layout");
        return false;
    }
    std::unique_ptr<std::uint32_t[]> pixels(new (std::nothrow) std::uint32_t[bytes / 4]);
    if (!pixels) {
        Store(s.err, "out of memory for %ux%u pixels", unsigned(s.cinfo.image_width), unsigned(s.cinfo.image_height));
        return false;
    }
    if (!JpegReadPixels(s, reinterpret_cast<std::uint8_t*>(pixels.get()), std::size_t(s.cinfo.output_width) * 4))
        return false;
    image.Assign(s.cinfo.output_width, s.cinfo.output_height, std::move(pixels));
    return true;
}

} // namespace

bool CJPEGDecoder::ReadSizeFromMemory(const void* data, std::uint32_t size, std::uint32_t& width, std::uint32_t& height)
{
    SetData(data, size);
    JpegSession s;
    InstallErrorManager(s.err, m_Error, sizeof m_Error);
    if (ReadJpegSize(s, m_Data, m_Size, width, height)) return true;
    CLog::Instance().Write(kImageLogChannel, CLog::Warning, "JPEG image refused: %s", m_Error);
    return false;
}

bool CJPEGDecoder::DecodeFromMemory(const void* data, std::uint32_t size, CImageBuffer& image)
{
    SetData(data, size);
    JpegSession s;
    InstallErrorManager(s.err, m_Error, sizeof m_Error);
    if (DecodeJpeg(s, m_Data, m_Size, image)) return true;
    CLog::Instance().Write(kImageLogChannel, CLog::Warning, "JPEG image refused: %s", m_Error);
    return false;
}

namespace {

struct JpegWriteSession {
    JpegErrorManager err{};
    jpeg_compress_struct cinfo{};
    bool created = false;
};

bool JpegWrite(JpegWriteSession& s, std::FILE* file, const std::uint32_t* pixels, std::uint8_t* row,
               std::uint32_t width, std::uint32_t height, int quality)
{
    if (setjmp(s.err.jump)) return false;
    s.cinfo.err = &s.err.pub;
    s.created = true;
    jpeg_create_compress(&s.cinfo);
    s.cinfo.image_width = width;
    s.cinfo.image_height = height;
    s.cinfo.input_components = 3;
    s.cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&s.cinfo);
    jpeg_set_quality(&s.cinfo, quality > 100 ? 100 : quality, TRUE);
    jpeg_stdio_dest(&s.cinfo, file);
    jpeg_start_compress(&s.cinfo, TRUE);
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::uint32_t* in = pixels + std::size_t(y) * width;
        for (std::uint32_t x = 0; x < width; ++x) {
            row[x * 3 + 0] = static_cast<std::uint8_t>(in[x] >> 16);
            row[x * 3 + 1] = static_cast<std::uint8_t>(in[x] >> 8);
            row[x * 3 + 2] = static_cast<std::uint8_t>(in[x]);
        }
        JSAMPROW rows[1] = {row};
        jpeg_write_scanlines(&s.cinfo, rows, 1);
    }
    jpeg_finish_compress(&s.cinfo);
    return true;
}

} // namespace

bool WriteJpegFile(const char16_t* path, const std::uint32_t* pixels, std::uint32_t width, std::uint32_t height,
                   int quality)
{
    if (!path || !*path || !pixels || !CheckImageSize(width, height, 4)) return false;
    std::unique_ptr<std::uint8_t[]> row(new (std::nothrow) std::uint8_t[std::size_t(width) * 3]);
    if (!row) return false;
    std::FILE* file = platform::OpenFile(core::ToNativePath(std::u16string_view(path)), "wb");
    if (!file) return false;
    char message[256] = {};
    JpegWriteSession s;
    InstallErrorManager(s.err, message, sizeof message);
    bool ok = JpegWrite(s, file, pixels, row.get(), width, height, quality);
    if (s.created) jpeg_destroy_compress(&s.cinfo);
    if (std::fclose(file) != 0) ok = false;
    if (!ok)
        CLog::Instance().Write(kImageLogChannel, CLog::Warning, "JPEG file not written: %s",
                               message[0] ? message : "write error");
    return ok;
}

} // namespace vx::misc::imagelib
