#pragma once
// The byte source of a WebM stream: a file's stretch inside "game.pack", a
// loose file, or a block of memory. The parser reads it front to back
// through webm::Reader; frames are read later by position with Read.
//
// Every read is bounded by the source's length: a file inside the archive
// never reads into the entry after it.
#include <webm/reader.h>

#include <cstdint>
#include <cstdio>

namespace vx::graphics {

class VXMkvReader final : public webm::Reader {
public:
    VXMkvReader() = default;
    ~VXMkvReader() override { Close(); }
    VXMkvReader(const VXMkvReader&) = delete;
    VXMkvReader& operator=(const VXMkvReader&) = delete;

    // Takes the stream (closed by Close); -1 for a null stream or when one is
    // already open.
    int OpenInPack(std::FILE* stream, std::int64_t offset, std::int64_t size);
    // Opens the path "rb"; -1 on failure.
    int OpenFile(const char* path);
    // Reads the caller's block, which must outlive the reader.
    int OpenMemory(const std::uint8_t* data, std::int64_t size);
    void Close();

    // length bytes at position into buffer: 0, or -1 for a negative position
    // or length, a position at or past the end, nothing open, or (from a
    // stream) fewer bytes than asked. Memory reads are cut at the end.
    int Read(std::int64_t position, std::int64_t length, std::uint8_t* buffer);
    // 0 with the total length in both, -1 when nothing is open.
    int Length(std::int64_t* total, std::int64_t* available) const;
    bool IsOpen() const { return m_Stream != nullptr || m_Memory != nullptr; }

    // webm::Reader, from the position of the last sequential read.
    webm::Status Read(std::size_t count, std::uint8_t* buffer, std::uint64_t* actuallyRead) override;
    webm::Status Skip(std::uint64_t count, std::uint64_t* actuallySkipped) override;
    std::uint64_t Position() const override { return static_cast<std::uint64_t>(m_Position); }

private:
    // Positions the stream at base + position unless it is there already.
    bool SeekStream(std::int64_t position);

    std::int64_t m_Length = 0;
    std::FILE* m_Stream = nullptr;
    std::int64_t m_Base = 0;
    const std::uint8_t* m_Memory = nullptr;
    std::int64_t m_Position = 0;  // of the parser's reads
    std::int64_t m_StreamAt = -1; // where the stream stands, -1 unknown
};

} // namespace vx::graphics
