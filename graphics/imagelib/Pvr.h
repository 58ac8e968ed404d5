#pragma once
// PVR texture containers (the legacy version-2 layout: a 52-byte little-endian
// header, then the top level's pixel data) and their ".pvrlzo" packing (the
// whole file as one LZO1X stream followed by two u32 words, the second being
// the unpacked size). The pixel data goes into the device texture unchanged.
#include <cstddef>
#include <cstdint>
#include <memory>

namespace vx::misc::imagelib {

class CImageFileData;

constexpr std::uint32_t kPvrHeaderSize = 52;
// Unpacked files up to this size share one buffer of the process.
constexpr std::uint32_t kPvrUnpackBufferSize = 0x40000;

// The engine pixel format code of a PVR pixel type (the low byte of the
// header's pixel-format word); 0 when the type is unsupported.
std::uint8_t PvrTypeToFormat(std::uint8_t pixelType);
// Bytes of a width x height top level in an engine format (whole compression
// blocks for the block formats); 0 for an unknown format.
std::uint64_t PvrLevelBytes(std::uint8_t format, std::uint32_t width, std::uint32_t height);

struct PvrInfo {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint8_t pixelType = 0;
    std::uint8_t format = 0; // engine code
};

// A PVR file in memory (already unpacked): the tag must be "PVR!", the pixel
// type supported, the size within the image limits and the pixel data complete.
bool ReadPvrHeader(const void* data, std::uint32_t size, PvrInfo& info);

// Unpacks a ".pvrlzo" file. Up to kPvrUnpackBufferSize bytes land in the shared
// buffer (valid until the next unpack; main thread only); larger files get a
// heap block stored in heap. The stream must unpack to exactly the stored size.
bool UnpackPvrLzo(const void* data, std::uint32_t size, const std::uint8_t*& unpacked, std::uint32_t& unpackedSize,
                  std::unique_ptr<std::uint8_t[]>& heap);

// A loaded PVR file: its header and a view of the top level's pixel data.
class CPvrImage {
public:
    CPvrImage();
    ~CPvrImage();
    CPvrImage(const CPvrImage&) = delete;
    CPvrImage& operator=(const CPvrImage&) = delete;

    // Through the file source; a path containing ".pvrlzo" is unpacked.
    bool Load(const char* path);
    // packed: the data is a ".pvrlzo" file. Unpacked data is used in place and
    // must outlive the image.
    bool LoadFromMemory(const void* data, std::uint32_t size, bool packed);

    const PvrInfo& Info() const { return m_Info; }
    std::uint32_t GetWidth() const { return m_Info.width; }
    std::uint32_t GetHeight() const { return m_Info.height; }
    std::uint8_t GetFormat() const { return m_Info.format; }
    // The top level: exactly PvrLevelBytes of the format and size.
    const std::uint8_t* GetPixels() const { return m_Pixels; }
    std::size_t GetPixelBytes() const { return m_PixelBytes; }
    // True when the unpacked file lives in the shared unpack buffer.
    bool IsInSharedBuffer() const;

private:
    void Reset();
    bool Parse(const std::uint8_t* data, std::uint32_t size);

    PvrInfo m_Info;
    const std::uint8_t* m_Pixels = nullptr;
    std::size_t m_PixelBytes = 0;
    std::unique_ptr<std::uint8_t[]> m_Heap;
    std::unique_ptr<CImageFileData> m_File;
};

// Size and engine format of a PVR file through the file source (unpacking a
// path containing ".pvrlzo"); each out may be null. False when the file is
// missing, its tag differs or its pixel type is unsupported.
bool ReadPvrInfo(const char* path, std::uint32_t* width, std::uint32_t* height, std::uint8_t* format);

} // namespace vx::misc::imagelib
