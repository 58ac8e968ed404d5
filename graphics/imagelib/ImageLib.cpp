/*
 * Picks a picture's decoder by file extension, runs it over a block obtained from a replaceable
 * file source, and can decode a batch of pictures in advance on one thread. DecodeImageFile asks
 * that batch first and otherwise decodes on the calling thread; both ways go through DecodeNow.
 * The decoder base holds the file open for one call and passes its block to the virtual memory
 * functions. The batch is shared state: its list changes only under the lock and while its thread
 * is not running.
 */
#include "graphics/imagelib/ImageLib.h"

#include "core/files/MappedFiles.h"
#include "core/text/Ascii.h"
#include "graphics/imagelib/JpegDecoder.h"
#include "graphics/imagelib/PngDecoder.h"

#include "core/log/Log.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <string_view>
#include <thread>
#include <utility>

namespace vx::misc::imagelib {

namespace {

using vx::core::EqualsNoCase;

const void* ReadLooseFile(const char* path, std::uint32_t* size) { return core::MapFileA(path, size); }
void ReleaseLooseFile(const void* data) { core::UnmapFile(data); }

// The two form a pair: a block must go back through the release that belongs to its read. The
// batch thread reads them without a lock, so a change must not overlap a running batch.
ImageFileRead g_Read = ReadLooseFile;
ImageFileRelease g_Release = ReleaseLooseFile;

enum class Kind { None, Png, Jpeg };

// The search covers the whole path, so "a.b/c" yields ".b/c" and no decoder; ".jpeg" is not
// accepted either.
Kind KindOf(const char* path)
{
    if (!path) return Kind::None;
    const char* dot = std::strrchr(path, '.');
    if (!dot) return Kind::None;
    if (EqualsNoCase(dot, ".png")) return Kind::Png;
    if (EqualsNoCase(dot, ".jpg")) return Kind::Jpeg;
    return Kind::None;
}

} // namespace

bool CheckImageSize(std::uint32_t width, std::uint32_t height, std::uint32_t bytesPerPixel, std::size_t* bytes)
{
    if (width == 0 || height == 0 || width > kMaxImageDimension || height > kMaxImageDimension) return false;
    if (bytesPerPixel == 0 || bytesPerPixel > 16) return false;
    // The limits above keep this product within 64 bits: at most 16384 x 16384 x 16 = 4294967296,
    // which is just one more than a 32-bit size_t can hold, hence the next test.
    const std::uint64_t total = std::uint64_t(width) * height * bytesPerPixel;
    if (total > SIZE_MAX) return false;
    if (bytes) *bytes = static_cast<std::size_t>(total);
    return true;
}

void CImageBuffer::Assign(std::uint32_t width, std::uint32_t height, std::unique_ptr<std::uint32_t[]> pixels)
{
    m_Width = width;
    m_Height = height;
    m_Pixels = std::move(pixels);
}

std::unique_ptr<std::uint32_t[]> CImageBuffer::Release()
{
    m_Width = 0;
    m_Height = 0;
    // A member is not moved by a plain return; the move leaves m_Pixels null, matching the zeroed
    // size.
    return std::move(m_Pixels);
}

void CImageBuffer::Clear()
{
    m_Width = 0;
    m_Height = 0;
    m_Pixels.reset();
}

void SetImageFileSource(ImageFileRead read, ImageFileRelease release)
{
    if (read && release) {
        g_Read = read;
        g_Release = release;
    } else {
        g_Read = ReadLooseFile;
        g_Release = ReleaseLooseFile;
    }
}

CImageFileData::CImageFileData(const char* path)
{
    if (!path || !*path) return;
    std::uint32_t size = 0;
    m_Data = g_Read(path, &size);
    if (m_Data) {
        m_Size = size;
        // Remembered per block, so a source installed later does not change how this one is handed
        // back.
        m_Release = g_Release;
    }
}

CImageFileData::~CImageFileData()
{
    if (m_Data && m_Release) m_Release(m_Data);
}

// The base knows no format and refuses, leaving the outputs untouched; a decoder overrides this
// and gets the path version below with it.
bool CImageDecoder::ReadSizeFromMemory(const void*, std::uint32_t, std::uint32_t&, std::uint32_t&) { return false; }

bool CImageDecoder::ReadSize(const char* path, std::uint32_t& width, std::uint32_t& height)
{
    CImageFileData file(path);
    if (!file.IsValid()) return false;
    return ReadSizeFromMemory(file.Data(), file.Size(), width, height);
}

bool CImageDecoder::DecodeFromMemory(const void*, std::uint32_t, CImageBuffer&) { return false; }

bool CImageDecoder::Decode(const char* path, CImageBuffer& image)
{
    CImageFileData file(path);
    if (!file.IsValid()) return false;
    return DecodeFromMemory(file.Data(), file.Size(), image);
}

std::uint32_t CImageDecoder::Read(void* destination, std::uint32_t count)
{
    if (!m_Data || !destination || count == 0 || m_Position >= m_Size) return 0;
    // The test above guarantees m_Position < m_Size, so the subtraction cannot wrap. With size 10,
    // position 8 and count 4, this copies 2 bytes.
    const std::uint32_t n = std::min(count, m_Size - m_Position);
    std::memcpy(destination, m_Data + m_Position, n);
    m_Position += n;
    return n;
}

// Only the pointer is kept, so the block must outlive its use by the decoder. Null data forces the
// size to 0, whatever was passed.
void CImageDecoder::SetData(const void* data, std::uint32_t size)
{
    m_Data = static_cast<const std::uint8_t*>(data);
    m_Size = data ? size : 0;
    m_Position = 0;
    m_Error[0] = '\0';
}

void CImageDecoder::SetError(const char* message)
{
    if (!message) message = "";
    const std::size_t n = std::min(std::strlen(message), sizeof m_Error - 1);
    std::memcpy(m_Error, message, n);
    m_Error[n] = '\0';
}

bool ReadImageSize(const char* path, std::uint32_t& width, std::uint32_t& height)
{
    switch (KindOf(path)) {
    case Kind::Png: {
        CPNGDecoder decoder;
        return decoder.ReadSize(path, width, height);
    }
    case Kind::Jpeg: {
        CJPEGDecoder decoder;
        return decoder.ReadSize(path, width, height);
    }
    case Kind::None: break;
    }
    return false;
}

namespace {

// Runs on the calling thread and on the batch thread alike; the decoder is local, so the two share
// no decoder state.
bool DecodeNow(const char* path, CImageBuffer& image)
{
    switch (KindOf(path)) {
    case Kind::Png: {
        CPNGDecoder decoder;
        return decoder.Decode(path, image);
    }
    case Kind::Jpeg: {
        CJPEGDecoder decoder;
        return decoder.Decode(path, image);
    }
    case Kind::None: break;
    }
    return false;
}

struct AheadPicture {
    std::string path;
    CImageBuffer pixels;
    bool usable = false; // decoded without a word in the log
};

// The batch of DecodeImagesAhead. Its thread fills the pictures' pixels and
// flags and ends; before the join others read only the paths, which it never
// writes. The join happens under the lock.
struct AheadBatch {
    std::mutex lock;
    std::thread thread;
    std::vector<AheadPicture> pictures;
    ~AheadBatch()
    {
        // Destroying a std::thread that is still joinable would terminate the program.
        if (thread.joinable()) thread.join();
    }
};

// Set while a batch holds pictures: DecodeImageFile takes the lock only then.
std::atomic<bool> g_AheadPending{false};

AheadBatch& Ahead()
{
    static AheadBatch batch;
    return batch;
}

void DecodeBatch(std::vector<AheadPicture>& pictures)
{
    for (AheadPicture& p : pictures) {
        // Muted per picture, so the count that EndThreadMute returns belongs to this picture
        // alone.
        core::CLog::BeginThreadMute();
        const bool decoded = DecodeNow(p.path.c_str(), p.pixels);
        // EndThreadMute stands first because && would skip it after a failed decode and leave the
        // thread muted.
        p.usable = core::CLog::EndThreadMute() == 0 && decoded;
        if (!p.usable) p.pixels.Clear();
    }
}

// The pixels of path from the batch; false when it has none to give.
bool TakeDecodedAhead(const char* path, CImageBuffer& image)
{
    if (!g_AheadPending.load(std::memory_order_acquire)) return false;
    AheadBatch& a = Ahead();
    std::lock_guard<std::mutex> guard(a.lock);
    const auto it =
        std::find_if(a.pictures.begin(), a.pictures.end(), [path](const AheadPicture& p) { return p.path == path; });
    if (it == a.pictures.end()) return false;
    // Joining after the search lets a path outside the batch go on without waiting. The wait is
    // for the whole batch, not just this picture; it cannot deadlock, as the thread never takes
    // this lock.
    if (a.thread.joinable()) a.thread.join();
    const bool usable = it->usable;
    if (usable) image = std::move(it->pixels);
    // Erasing shifts the later entries, which is allowed only once the thread has ended. A path
    // listed twice has two entries and can be taken twice.
    a.pictures.erase(it);
    if (a.pictures.empty()) g_AheadPending.store(false, std::memory_order_release);
    return usable;
}

} // namespace

bool DecodeImageFile(const char* path, CImageBuffer& image)
{
    if (path && TakeDecodedAhead(path, image)) return true;
    return DecodeNow(path, image);
}

void DecodeImagesAhead(std::vector<std::string> paths)
{
    // Must come before the lock is taken here, since it locks the same non-recursive mutex.
    DropImagesDecodedAhead();
    AheadBatch& a = Ahead();
    std::lock_guard<std::mutex> guard(a.lock);
    for (std::string& path : paths)
        if (!path.empty()) a.pictures.push_back(AheadPicture{std::move(path), {}, false});
    if (a.pictures.empty()) return;
    // Without a thread every picture decodes where it is asked for.
    try {
        // The thread works on the vector by reference, so the list has to be complete by now:
        // growing it later would move the entries under the thread.
        a.thread = std::thread(DecodeBatch, std::ref(a.pictures));
    } catch (...) {
        a.pictures.clear();
        return;
    }
    // Set while the lock is still held, so a caller that sees true waits until the batch is fully
    // set up.
    g_AheadPending.store(true, std::memory_order_release);
}

void DropImagesDecodedAhead()
{
    AheadBatch& a = Ahead();
    std::lock_guard<std::mutex> guard(a.lock);
    if (a.thread.joinable()) a.thread.join();
    a.pictures.clear();
    g_AheadPending.store(false, std::memory_order_release);
}

bool DownscaleImage(const std::uint32_t* source, std::uint32_t sourceWidth, std::uint32_t sourceHeight,
                    std::uint32_t* destination, std::uint32_t destinationWidth, std::uint32_t destinationHeight)
{
    // A source dimension of 0 is caught by the next test, because the destination is at least 1 by
    // then.
    if (!source || !destination || destinationWidth == 0 || destinationHeight == 0) return false;
    // A block narrower than one pixel would divide by zero.
    if (destinationWidth > sourceWidth || destinationHeight > sourceHeight) return false;
    const float fx = static_cast<float>(sourceWidth) / static_cast<float>(destinationWidth);
    const float fy = static_cast<float>(sourceHeight) / static_cast<float>(destinationHeight);
    // Block sizes drop the fraction but are at least 1. From 5 columns to 2, fx is 2.5 and bw is
    // 2: the blocks start at columns 0 and 2, and column 4 enters no mean.
    const std::uint32_t bw = static_cast<std::uint32_t>(fx);
    const std::uint32_t bh = static_cast<std::uint32_t>(fy);
    const std::uint64_t count = std::uint64_t(bw) * bh;
    for (std::uint32_t i = 0; i < destinationHeight; ++i) {
        const std::uint32_t y0 = static_cast<std::uint32_t>(static_cast<float>(i) * fy);
        for (std::uint32_t j = 0; j < destinationWidth; ++j) {
            const std::uint32_t x0 = static_cast<std::uint32_t>(static_cast<float>(j) * fx);
            // 64-bit sums, because 255 per pixel would overflow 32 bits in a block of about 16.9
            // million pixels.
            std::uint64_t a = 0, r = 0, g = 0, b = 0;
            for (std::uint32_t dy = 0; dy < bh; ++dy) {
                // Rounding of the float positions must not step past the edge.
                const std::uint32_t y = std::min(y0 + dy, sourceHeight - 1);
                const std::uint32_t* row = source + std::size_t(y) * sourceWidth;
                for (std::uint32_t dx = 0; dx < bw; ++dx) {
                    const std::uint32_t p = row[std::min(x0 + dx, sourceWidth - 1)];
                    a += p >> 24;
                    r += (p >> 16) & 0xFF;
                    g += (p >> 8) & 0xFF;
                    b += p & 0xFF;
                }
            }
            // Integer division rounds down, so 255 and 0 average to 127. Each mean stays within 0
            // to 255 and cannot spill into the neighbouring channel; colours are not weighted by
            // alpha.
            destination[std::size_t(i) * destinationWidth + j] =
                static_cast<std::uint32_t>((a / count) << 24 | (r / count) << 16 | (g / count) << 8 | (b / count));
        }
    }
    return true;
}

} // namespace vx::misc::imagelib
