/*
 * Loads PVR textures, plain or LZO-packed, checks their sizes against the data present and exposes
 * the pixels unconverted. CPvrImage::Load opens the file and passes its bytes to LoadFromMemory,
 * which unpacks them if needed and has Parse check the header and set the pixel view. The view
 * points into whichever memory holds the plain file: the caller's data, the opened file, a heap
 * block or one buffer shared by the process. An image in the shared buffer therefore loses its
 * pixels when another small packed file is unpacked.
 */
#include "graphics/imagelib/Pvr.h"

#include "core/log/Log.h"
#include "graphics/imagelib/ImageLib.h"

#include <lzo/lzo1x.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <functional>
#include <new>

namespace vx::misc::imagelib {

namespace {

using core::CLog;

// One zero byte of an LZO1X stream extends a run by 255 bytes at most, so a
// stream cannot unpack to more than this many times its size.
constexpr std::uint64_t kMaxLzoRatio = 256;
// The header plus a picture of the largest dimensions at four bytes a pixel, the widest format
// here. It caps the unpacked size a packed file may ask for.
constexpr std::uint64_t kMaxPvrFileBytes = kPvrHeaderSize + std::uint64_t(kMaxImageDimension) * kMaxImageDimension * 4;

// Overwritten by each unpack that fits it, with no lock; images may still point into it.
alignas(16) std::uint8_t g_UnpackBuffer[kPvrUnpackBufferSize];

// Put together byte by byte, so p needs no alignment and the host's byte order does not matter.
std::uint32_t ReadU32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

void Refuse(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
void Refuse(const char* format, ...)
{
    // Longer messages are cut to 191 characters and the terminator.
    char text[192];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    CLog::Instance().Write(kImageLogChannel, CLog::Warning, "PVR image refused: %s", text);
}

bool LzoReady()
{
    // The static runs its initialiser once, so a failure is logged once and then remembered
    // without another try.
    static const bool ready = [] {
        if (lzo_init() == LZO_E_OK) return true;
        CLog::Instance().Write(kImageLogChannel, CLog::Error, "LZO library cannot be initialised");
        return false;
    }();
    return ready;
}

bool IsBlockFormat(std::uint8_t format) { return format >= 8 && format <= 15; }

std::uint32_t BitsPerPixel(std::uint8_t format)
{
    switch (format) {
    case 1:
    case 2: return 32;
    case 3:
    case 4:
    case 5:
    case 6:
    case 7: return 16;
    case 8:
    case 10:
    case 11: return 4;
    case 9: return 2;
    case 13:
    case 15: return 8;
    default: return 0;
    }
}

} // namespace

// Types 2 and 19 both become format 5, so a format code does not lead back to a single pixel type.
std::uint8_t PvrTypeToFormat(std::uint8_t pixelType)
{
    switch (pixelType) {
    case 0: return 3;   // ARGB 4444
    case 1: return 6;   // ARGB 1555
    case 2: return 5;   // RGB 565
    case 5: return 1;   // ARGB 8888
    case 16: return 4;  // RGBA 4444
    case 17: return 7;  // RGBA 5551
    case 18: return 2;  // RGBA 8888
    case 19: return 5;  // RGB 565
    case 24: return 9;  // PVRTC 2 bits
    case 25: return 8;  // PVRTC 4 bits
    case 32: return 11; // DXT1
    case 34: return 13; // DXT3
    case 36: return 15; // DXT5
    case 54: return 10; // ETC RGB 4 bits
    default: return 0;
    }
}

// Works in 64 bits so that large sizes do not wrap before the caller compares them. A 4x4 picture
// in format 8 counts as 8x8 and takes 32 bytes; a 5x5 one in format 11 rounds up to 2x2 blocks of
// 8 bytes, also 32.
std::uint64_t PvrLevelBytes(std::uint8_t format, std::uint32_t width, std::uint32_t height)
{
    const std::uint64_t w = width, h = height;
    switch (format) {
    case 8: // PVRTC 4 bits: 4x4 blocks, at least 2x2 of them
        return (w < 8 ? 8 : w) * (h < 8 ? 8 : h) * 4 / 8;
    case 9: // PVRTC 2 bits: 8x4 blocks, at least 2x2 of them
        return (w < 16 ? 16 : w) * (h < 8 ? 8 : h) * 2 / 8;
    case 10:
    case 11: // 8-byte 4x4 blocks
        return ((w + 3) / 4) * ((h + 3) / 4) * 8;
    case 13:
    case 15: // 16-byte 4x4 blocks
        return ((w + 3) / 4) * ((h + 3) / 4) * 16;
    default: {
        const std::uint32_t bits = BitsPerPixel(format);
        // Codes 12 and 14 lie in the block range without a layout here and give 0; codes outside
        // both ranges give 0 through their zero bits.
        return IsBlockFormat(format) ? 0 : w * h * bits / 8;
    }
    }
}

bool ReadPvrHeader(const void* data, std::uint32_t size, PvrInfo& info)
{
    const auto* p = static_cast<const std::uint8_t*>(data);
    if (!p || size < kPvrHeaderSize) {
        Refuse("%u bytes are shorter than the header", unsigned(size));
        return false;
    }
    if (std::memcmp(p + 44, "PVR!", 4) != 0) {
        Refuse("no PVR tag");
        return false;
    }
    // Filled on the side, so info keeps its old contents when a later check fails.
    PvrInfo read;
    // The height comes before the width in the header.
    read.height = ReadU32(p + 4);
    read.width = ReadU32(p + 8);
    read.pixelType = static_cast<std::uint8_t>(ReadU32(p + 16) & 0xFF);
    read.format = PvrTypeToFormat(read.pixelType);
    if (read.format == 0) {
        Refuse("pixel type %u is not supported", unsigned(read.pixelType));
        return false;
    }
    if (!CheckImageSize(read.width, read.height, 4)) {
        Refuse("size %ux%u is out of range", unsigned(read.width), unsigned(read.height));
        return false;
    }
    const std::uint64_t needed = PvrLevelBytes(read.format, read.width, read.height);
    // The subtraction cannot wrap, because shorter files were refused above. Extra bytes after the
    // top level are accepted and ignored.
    if (needed > size - kPvrHeaderSize) {
        Refuse("%u bytes of pixel data where %llu are needed", unsigned(size - kPvrHeaderSize),
               static_cast<unsigned long long>(needed));
        return false;
    }
    info = read;
    return true;
}

bool UnpackPvrLzo(const void* data, std::uint32_t size, const std::uint8_t*& unpacked, std::uint32_t& unpackedSize,
                  std::unique_ptr<std::uint8_t[]>& heap)
{
    const auto* p = static_cast<const std::uint8_t*>(data);
    if (!p || size <= 8) {
        Refuse("packed file of %u bytes is too short", unsigned(size));
        return false;
    }
    if (!LzoReady()) return false;
    const std::uint32_t packed = size - 8;
    // The last word is the unpacked size; the word before it is not read.
    const std::uint32_t stored = ReadU32(p + size - 4);
    // Checked before any memory is taken for it: a 100-byte stream may claim at most 100 * 256 +
    // 64 = 25664 bytes.
    if (stored == 0 || stored > kMaxPvrFileBytes || stored > std::uint64_t(packed) * kMaxLzoRatio + 64) {
        Refuse("stored size %u does not fit a %u-byte stream", unsigned(stored), unsigned(packed));
        return false;
    }
    std::uint8_t* out = g_UnpackBuffer;
    std::unique_ptr<std::uint8_t[]> block;
    if (stored > kPvrUnpackBufferSize) {
        block.reset(new (std::nothrow) std::uint8_t[stored]);
        if (!block) {
            Refuse("out of memory for %u unpacked bytes", unsigned(stored));
            return false;
        }
        out = block.get();
    }
    // Goes in as the room in out, which the decompressor does not exceed, and comes back as the
    // number of bytes written.
    lzo_uint produced = stored;
    const int result = lzo1x_decompress_safe(p, packed, out, &produced, nullptr);
    if (result != LZO_E_OK) {
        Refuse("LZO stream is corrupt (result %d)", result);
        return false;
    }
    if (produced != stored) {
        Refuse("LZO stream gave %u bytes instead of %u", unsigned(produced), unsigned(stored));
        return false;
    }
    // Reached on success only. For a file in the shared buffer block is null, which also frees
    // whatever heap held before; otherwise the block changes owner but not address, so out stays
    // valid.
    heap = std::move(block);
    unpacked = out;
    unpackedSize = stored;
    return true;
}

// Defined here because the header only forward-declares CImageFileData, and destroying the
// unique_ptr to it needs the full type.
CPvrImage::CPvrImage() = default;
CPvrImage::~CPvrImage() = default;

void CPvrImage::Reset()
{
    m_Info = PvrInfo{};
    m_Pixels = nullptr;
    m_PixelBytes = 0;
    m_Heap.reset();
    m_File.reset();
}

// Copies no pixels: m_Pixels points into data, which has to stay alive as long as the view is
// used.
bool CPvrImage::Parse(const std::uint8_t* data, std::uint32_t size)
{
    if (!ReadPvrHeader(data, size, m_Info)) return false;
    m_Pixels = data + kPvrHeaderSize;
    // The narrowing loses nothing, since ReadPvrHeader has checked that this many bytes fit in a
    // 32-bit size.
    m_PixelBytes = static_cast<std::size_t>(PvrLevelBytes(m_Info.format, m_Info.width, m_Info.height));
    return true;
}

bool CPvrImage::LoadFromMemory(const void* data, std::uint32_t size, bool packed)
{
    Reset();
    bool ok = false;
    if (!packed) {
        ok = Parse(static_cast<const std::uint8_t*>(data), size);
    } else {
        const std::uint8_t* unpacked = nullptr;
        std::uint32_t unpackedSize = 0;
        ok = UnpackPvrLzo(data, size, unpacked, unpackedSize, m_Heap) && Parse(unpacked, unpackedSize);
    }
    // Needed when unpacking succeeds but the header is refused, as m_Heap may then already own a
    // block.
    if (!ok) Reset();
    return ok;
}

bool CPvrImage::Load(const char* path)
{
    Reset();
    if (!path || !*path) return false;
    auto file = std::make_unique<CImageFileData>(path);
    if (!file->IsValid()) return false;
    // Matches anywhere in the path, with case counted.
    const bool packed = std::strstr(path, ".pvrlzo") != nullptr;
    // LoadFromMemory resets the image, m_File included, so the open file stays in a local until
    // the call has returned.
    if (!LoadFromMemory(file->Data(), file->Size(), packed)) return false;
    // Plain files are used in place; packed ones are no longer needed.
    if (!packed) m_File = std::move(file);
    return true;
}

bool CPvrImage::IsInSharedBuffer() const
{
    // std::less_equal orders pointers of unrelated objects, which the built-in operators do not
    // promise. The range includes the buffer's start and excludes its end.
    const std::less_equal<const std::uint8_t*> notAfter;
    return m_Pixels && notAfter(g_UnpackBuffer, m_Pixels) && !notAfter(g_UnpackBuffer + kPvrUnpackBufferSize, m_Pixels);
}

bool ReadPvrInfo(const char* path, std::uint32_t* width, std::uint32_t* height, std::uint8_t* format)
{
    // Loads the whole file for its header, so a small packed one overwrites the shared buffer; do
    // not call this while an image there is still in use.
    CPvrImage image;
    if (!image.Load(path)) return false;
    if (width) *width = image.GetWidth();
    if (height) *height = image.GetHeight();
    if (format) *format = image.GetFormat();
    return true;
}

} // namespace vx::misc::imagelib
