#pragma once
// Damaged or unusual videos made from the test encoders' files by editing
// their bytes: files the encoders cannot write (another codec's id, a live
// recording's unknown sizes, a picture size that would take gigabytes).
// The WebM edits rely on the test writer's layout: eight-byte element sizes
// and the Cues after the last cluster.
#include <ogg/ogg.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace vx::test {

namespace webm_edit {

constexpr std::uint32_t kSegment = 0x18538067;
constexpr std::uint32_t kCluster = 0x1F43B675;
constexpr std::uint32_t kCues = 0x1C53BB6B;
constexpr std::size_t kSizeBytes = 8;

inline std::size_t IdLength(std::uint8_t first) { return first & 0x80 ? 1 : first & 0x40 ? 2 : first & 0x20 ? 3 : 4; }

inline std::uint64_t Read(const std::vector<std::uint8_t>& bytes, std::size_t at, std::size_t count)
{
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < count; ++i) value = value << 8 | bytes[at + i];
    return value;
}

// An eight-byte size of all ones: "unknown", as a muxer writing to a pipe leaves it.
inline void MarkUnknown(std::vector<std::uint8_t>& bytes, std::size_t sizeAt)
{
    bytes[sizeAt] = 0x01;
    for (std::size_t i = 1; i < kSizeBytes; ++i) bytes[sizeAt + i] = 0xFF;
}

} // namespace webm_edit

// The file as a live or piped recording has it: the segment and its clusters
// of unknown size and no Cues (write it without a Duration).
inline std::vector<std::uint8_t> AsLiveRecording(std::vector<std::uint8_t> bytes)
{
    using namespace webm_edit;
    std::size_t at = 4 + kSizeBytes + static_cast<std::size_t>(Read(bytes, 4, kSizeBytes) & 0xFFFFFFFFFFFFFFull);
    if (Read(bytes, at, 4) != kSegment) return {};
    MarkUnknown(bytes, at + 4);
    at += 4 + kSizeBytes;
    while (at + 4 + kSizeBytes <= bytes.size()) {
        const std::size_t idLength = IdLength(bytes[at]);
        const std::uint64_t id = Read(bytes, at, idLength);
        const std::uint64_t size = Read(bytes, at + idLength + 1, kSizeBytes - 1);
        if (id == kCues) {
            bytes.resize(at);
            break;
        }
        if (id == kCluster) MarkUnknown(bytes, at + idLength);
        at += idLength + kSizeBytes + static_cast<std::size_t>(size);
    }
    return bytes;
}

// The video track's codec id replaced by another of the same length ("V_VP9").
inline std::vector<std::uint8_t> WithCodec(std::vector<std::uint8_t> bytes, const std::string& codec)
{
    const std::string from = "V_VP8";
    for (std::size_t i = 0; i + from.size() <= bytes.size(); ++i)
        if (std::memcmp(&bytes[i], from.data(), from.size()) == 0) {
            std::memcpy(&bytes[i], codec.data(), from.size());
            break;
        }
    return bytes;
}

// The segment's Duration element set to the value (in timecode units).
inline std::vector<std::uint8_t> WithDuration(std::vector<std::uint8_t> bytes, double units)
{
    const std::uint8_t id[] = {0x44, 0x89, 0x01, 0, 0, 0, 0, 0, 0, 8};
    for (std::size_t i = 0; i + sizeof id + 8 <= bytes.size(); ++i)
        if (std::memcmp(&bytes[i], id, sizeof id) == 0) {
            std::uint64_t bits = 0;
            std::memcpy(&bits, &units, 8);
            for (int b = 0; b < 8; ++b) bytes[i + sizeof id + b] = static_cast<std::uint8_t>(bits >> (8 * (7 - b)));
            break;
        }
    return bytes;
}

// A Theora file whose identification header claims a coded frame of width x
// height (multiples of 16) and a picture of that size or the one given, at
// offset 0; the first page's checksum is made again so that the edit reads as
// the file's own.
inline std::vector<std::uint8_t> WithTheoraSize(std::vector<std::uint8_t> bytes, std::uint32_t width,
                                                std::uint32_t height, std::uint32_t pictureWidth = 0,
                                                std::uint32_t pictureHeight = 0)
{
    if (bytes.size() < 27 || std::memcmp(bytes.data(), "OggS", 4) != 0) return bytes;
    const std::size_t headerLength = 27 + bytes[26];
    std::size_t bodyLength = 0;
    for (std::size_t i = 27; i < headerLength; ++i) bodyLength += bytes[i];
    const std::size_t packet = headerLength; // the identification header opens the first page
    if (packet + 22 > bytes.size() || bytes[packet] != 0x80) return bytes;
    auto put = [&](std::size_t at, std::uint32_t value, int count) {
        for (int i = 0; i < count; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * (count - 1 - i)));
    };
    put(packet + 10, width / 16, 2);                             // frame width in macroblocks
    put(packet + 12, height / 16, 2);                            // frame height in macroblocks
    put(packet + 14, pictureWidth ? pictureWidth : width, 3);    // picture width
    put(packet + 17, pictureHeight ? pictureHeight : height, 3); // picture height
    put(packet + 20, 0, 1);                                      // picture offsets
    put(packet + 21, 0, 1);
    ogg_page page{};
    page.header = bytes.data();
    page.header_len = static_cast<long>(headerLength);
    page.body = bytes.data() + headerLength;
    page.body_len = static_cast<long>(bodyLength);
    ogg_page_checksum_set(&page);
    return bytes;
}

} // namespace vx::test
