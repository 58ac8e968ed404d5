#pragma once
// The small image library of the engine: decoded pictures, the decoder base
// and the choice of decoder by file extension. Decoders work on memory blocks
// (read-only views handed out by the file source) and never copy the file.
//
// Pixels are 32-bit 0xAARRGGBB values, rows top to bottom, each row exactly
// width x 4 bytes; in memory each pixel is the bytes blue, green, red, alpha
// (the device's A8R8G8B8 layout).
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vx::misc::imagelib {

static_assert(std::endian::native == std::endian::little, "pixels are stored as little-endian 0xAARRGGBB words");

// The largest picture any decoder accepts in either dimension. Anything larger
// is refused before a pixel block is allocated.
constexpr std::uint32_t kMaxImageDimension = 16384;

// Channel of the decoders' own log lines (the reason a picture was refused).
inline constexpr const char* kImageLogChannel = "texman";

// True when a width x height picture of bytesPerPixel is within the limits; its
// byte count is then stored through bytes (never overflows: at most 1 GiB for
// 4 bytes per pixel).
bool CheckImageSize(std::uint32_t width, std::uint32_t height, std::uint32_t bytesPerPixel,
                    std::size_t* bytes = nullptr);

// A decoded picture. Construction leaves it empty (0 by 0, no pixels).
class CImageBuffer {
public:
    CImageBuffer() = default;
    CImageBuffer(const CImageBuffer&) = delete;
    CImageBuffer& operator=(const CImageBuffer&) = delete;
    CImageBuffer(CImageBuffer&&) noexcept = default;
    CImageBuffer& operator=(CImageBuffer&&) noexcept = default;

    std::uint32_t GetWidth() const { return m_Width; }
    std::uint32_t GetHeight() const { return m_Height; }
    const std::uint32_t* GetPixels() const { return m_Pixels.get(); }
    std::uint32_t* GetPixels() { return m_Pixels.get(); }
    std::uint32_t GetFormat() const { return m_Format; }
    bool IsEmpty() const { return !m_Pixels; }

    // Takes a pixel block of width x height words (allocated with new[]).
    void Assign(std::uint32_t width, std::uint32_t height, std::unique_ptr<std::uint32_t[]> pixels);
    // Hands the pixels over; the buffer is empty after.
    std::unique_ptr<std::uint32_t[]> Release();
    void Clear();

private:
    std::uint32_t m_Width = 0;
    std::uint32_t m_Height = 0;
    std::unique_ptr<std::uint32_t[]> m_Pixels;
    std::uint32_t m_Format = 3; // set on construction, read by nobody
};

// Where files come from: Read returns a read-only block (and its size) or null
// when the file is found nowhere; Release hands the block back. The default
// source maps loose files; the texture manager installs the pack's Read and
// Release. Null arguments restore the default.
using ImageFileRead = const void* (*)(const char* path, std::uint32_t* size);
using ImageFileRelease = void (*)(const void* data);
void SetImageFileSource(ImageFileRead read, ImageFileRelease release);

// A file of the current source, handed back on destruction.
class CImageFileData {
public:
    explicit CImageFileData(const char* path);
    ~CImageFileData();
    CImageFileData(const CImageFileData&) = delete;
    CImageFileData& operator=(const CImageFileData&) = delete;

    bool IsValid() const { return m_Data != nullptr; }
    const std::uint8_t* Data() const { return static_cast<const std::uint8_t*>(m_Data); }
    std::uint32_t Size() const { return m_Size; }

private:
    const void* m_Data = nullptr;
    std::uint32_t m_Size = 0;
    ImageFileRelease m_Release = nullptr;
};

// The decoder base: a memory reader over the file data and the four virtual
// operations. Decoders are short-lived objects on the stack.
class CImageDecoder {
public:
    CImageDecoder() = default;
    virtual ~CImageDecoder() = default;
    CImageDecoder(const CImageDecoder&) = delete;
    CImageDecoder& operator=(const CImageDecoder&) = delete;

    virtual bool ReadSizeFromMemory(const void* data, std::uint32_t size, std::uint32_t& width, std::uint32_t& height);
    // The file through the file source; false when it is missing.
    virtual bool ReadSize(const char* path, std::uint32_t& width, std::uint32_t& height);
    virtual bool DecodeFromMemory(const void* data, std::uint32_t size, CImageBuffer& image);
    virtual bool Decode(const char* path, CImageBuffer& image);

    // Copies up to count bytes from the read position, never past the end, and
    // advances; the number copied (0 without data, at the end, or for count 0).
    std::uint32_t Read(void* destination, std::uint32_t count);

    // The library's message for the last failure (empty when none).
    const char* GetLastError() const { return m_Error; }

protected:
    void SetData(const void* data, std::uint32_t size);
    void SetError(const char* message);

    const std::uint8_t* m_Data = nullptr;
    std::uint32_t m_Size = 0;
    std::uint32_t m_Position = 0;
    char m_Error[256] = {};
};

// The extension is the text from the last "." of the path; ".png" and ".jpg"
// (without regard to case) choose the decoder, anything else is refused.
bool ReadImageSize(const char* path, std::uint32_t& width, std::uint32_t& height);
bool DecodeImageFile(const char* path, CImageBuffer& image);

// Pictures a program will decode soon (its first screen's) decode on a thread
// of their own while it does other work. DecodeImageFile of one of those
// paths then waits for the thread and takes the pixels; a picture whose
// decoding had anything to log (a refusal, a library's warning) is decoded
// again there, so its lines come where they always came. Each path is taken
// once; a new batch drops the last one. The pictures come through the file
// source in place when the batch starts: a program installs its source first.
void DecodeImagesAhead(std::vector<std::string> paths);
// Waits for the thread and frees what nobody took.
void DropImagesDecodedAhead();

// Box-filter reduction of 32-bit pixels: each destination pixel is the channel
// mean of its source block. False (nothing written) when a dimension is 0 or
// the destination is larger than the source in either dimension.
bool DownscaleImage(const std::uint32_t* source, std::uint32_t sourceWidth, std::uint32_t sourceHeight,
                    std::uint32_t* destination, std::uint32_t destinationWidth, std::uint32_t destinationHeight);

} // namespace vx::misc::imagelib
