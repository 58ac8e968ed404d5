/*
 * Serves bytes from a stretch of a stdio stream or from a caller's block, with positions counted
 * from the start of that stretch. One of the open methods sets the source, and Close must come
 * before the next open. The parser's Read and Skip move m_Position, while reads by position leave
 * it alone, so frames can be fetched without disturbing the parser. Both kinds of read end in the
 * same bounded read.
 */
#include "video/WebMReader.h"

#include "core/files/Files.h"

#include <algorithm>
#include <cstring>

namespace vx::graphics {

int VXMkvReader::OpenInPack(std::FILE* stream, std::int64_t offset, std::int64_t size)
{
    if (!stream || IsOpen() || offset < 0 || size < 0) return -1;
    m_Stream = stream;
    m_Base = offset;
    m_Length = size;
    m_Position = 0;
    // Where the caller left the stream is not known, so the first read has to seek.
    m_StreamAt = -1;
    return 0;
}

int VXMkvReader::OpenFile(const char* path)
{
    if (!path || IsOpen()) return -1;
    std::FILE* file = core::OpenFileA(path, "rb");
    if (!file) return -1;
    if (std::fseek(file, 0, SEEK_END) != 0) {
        std::fclose(file);
        return -1;
    }
    const long length = std::ftell(file);
    if (length < 0 || std::fseek(file, 0, SEEK_SET) != 0) {
        std::fclose(file);
        return -1;
    }
    m_Stream = file;
    m_Base = 0;
    m_Length = length;
    m_Position = 0;
    m_StreamAt = 0;
    return 0;
}

int VXMkvReader::OpenMemory(const std::uint8_t* data, std::int64_t size)
{
    if (!data || size < 0 || IsOpen()) return -1;
    m_Memory = data;
    m_Length = size;
    m_Position = 0;
    return 0;
}

void VXMkvReader::Close()
{
    // Only the stream is owned and closed here; a memory block stays with the caller.
    if (m_Stream) std::fclose(m_Stream);
    m_Stream = nullptr;
    m_Memory = nullptr;
    m_Length = 0;
    m_Base = 0;
    m_Position = 0;
    m_StreamAt = -1;
}

bool VXMkvReader::SeekStream(std::int64_t position)
{
    if (m_StreamAt == position) return true;
    // Forgotten before the seek, so that after a failed seek the next read does not trust the old
    // position.
    m_StreamAt = -1;
    if (std::fseek(m_Stream, static_cast<long>(m_Base + position), SEEK_SET) != 0) return false;
    m_StreamAt = position;
    return true;
}

int VXMkvReader::Read(std::int64_t position, std::int64_t length, std::uint8_t* buffer)
{
    if (!IsOpen() || position < 0 || length < 0 || position >= m_Length) return -1;
    if (length == 0) return 0;
    if (!buffer) return -1;
    if (m_Memory) {
        // A cut read still returns 0: with a block of 100 bytes, 20 bytes asked at 90 copy 10, and
        // the rest of the buffer stays as it was.
        const std::int64_t count = std::min(length, m_Length - position);
        std::memcpy(buffer, m_Memory + position, static_cast<std::size_t>(count));
        return 0;
    }
    // The stream may go on past the file (the archive's next entry): a read
    // that runs past the file's end fails instead of reading there.
    if (length > m_Length - position) return -1;
    if (!SeekStream(position)) return -1;
    const std::size_t got = std::fread(buffer, 1, static_cast<std::size_t>(length), m_Stream);
    // Remembering where the stream stands lets a read that follows on directly go without fseek.
    m_StreamAt = position + static_cast<std::int64_t>(got);
    return got == static_cast<std::size_t>(length) ? 0 : -1;
}

int VXMkvReader::Length(std::int64_t* total, std::int64_t* available) const
{
    if (!IsOpen()) return -1;
    if (total) *total = m_Length;
    if (available) *available = m_Length;
    return 0;
}

webm::Status VXMkvReader::Read(std::size_t count, std::uint8_t* buffer, std::uint64_t* actuallyRead)
{
    *actuallyRead = 0;
    if (!IsOpen() || m_Position >= m_Length) return webm::Status(webm::Status::kEndOfFile);
    // Cut to what is left, because the read by position refuses a stream read past the end. With
    // 10 bytes left and 20 asked, 10 are read and the status is kOkPartial.
    const std::int64_t want = std::min<std::int64_t>(static_cast<std::int64_t>(std::min<std::size_t>(count, INT64_MAX)),
                                                     m_Length - m_Position);
    if (Read(m_Position, want, buffer) != 0) return webm::Status(webm::Status::kEndOfFile);
    m_Position += want;
    *actuallyRead = static_cast<std::uint64_t>(want);
    return webm::Status(want == static_cast<std::int64_t>(count) ? webm::Status::kOkCompleted
                                                                 : webm::Status::kOkPartial);
}

// Only the parser's position moves; the stream itself is repositioned by the next read.
webm::Status VXMkvReader::Skip(std::uint64_t count, std::uint64_t* actuallySkipped)
{
    *actuallySkipped = 0;
    if (!IsOpen() || m_Position >= m_Length) return webm::Status(webm::Status::kEndOfFile);
    const std::uint64_t left = static_cast<std::uint64_t>(m_Length - m_Position);
    const std::uint64_t step = std::min(count, left);
    m_Position += static_cast<std::int64_t>(step);
    *actuallySkipped = step;
    return webm::Status(step == count ? webm::Status::kOkCompleted : webm::Status::kOkPartial);
}

} // namespace vx::graphics
