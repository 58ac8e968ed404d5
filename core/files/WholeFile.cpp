/*
 * Checksums whole files, packs and unpacks them with gzip, and hands atomic replacement and the
 * keeping of unreadable files to the platform layer with the path converted. The two gzip
 * functions stream through one fixed-size piece, so memory use does not grow with the file. Each
 * keeps a success flag that the closing calls can still clear, because buffered data may fail to
 * be written that late.
 */
#include "core/files/WholeFile.h"

#include "core/files/Files.h"
#include "core/files/MappedFiles.h"
#include "core/files/Path.h"
#include "platform/FileSystem.h"

#include <zlib.h>

#include <array>
#include <cstdio>
#include <vector>

namespace vx::core {

namespace {

// Must fit both the unsigned length and the int result of zlib's read and write calls.
constexpr std::size_t kGzipPiece = 32768;

// Entry i is what remains of byte i after eight shift steps. For 128, seven shifts bring it down
// to 1, and the eighth drops that bit and leaves 0xEDB88320.
constexpr std::array<std::uint32_t, 256> MakeCrcTable()
{
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    return table;
}

constexpr std::array<std::uint32_t, 256> kCrcTable = MakeCrcTable();

} // namespace

// With no inversion at either end, a buffer can be fed in pieces by passing the last result as
// crc. A size of 0 returns crc unchanged and reads nothing.
std::uint32_t ComputeCrc(const void* data, std::size_t size, std::uint32_t crc)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) crc = (crc >> 8) ^ kCrcTable[(crc ^ bytes[i]) & 0xFFu];
    return crc;
}

std::uint32_t ComputeFileCrc(const char16_t* path)
{
    std::uint32_t size = 0;
    const void* view = MapFileW(path, &size);
    // No view also covers an empty file, which therefore gives kInvalidCrc and not the 0 that
    // ComputeCrc would return.
    if (!view) return kInvalidCrc;
    const std::uint32_t crc = ComputeCrc(view, size);
    UnmapFile(view);
    return crc;
}

bool GzipCompressFile(const char16_t* source, const char16_t* destination)
{
    if (!source || !destination) return false;
    std::FILE* in = OpenFileW(source, u"rb");
    if (!in) return false;
    gzFile out = gzopen(ToNativePath(destination).c_str(), "wb6");
    if (!out) {
        std::fclose(in);
        return false;
    }
    std::vector<unsigned char> piece(kGzipPiece);
    bool ok = true;
    for (;;) {
        const std::size_t n = std::fread(piece.data(), 1, piece.size(), in);
        // gzwrite reports 0 on an error; a short count is no success either.
        if (n > 0 && gzwrite(out, piece.data(), static_cast<unsigned>(n)) != static_cast<int>(n)) {
            ok = false;
            break;
        }
        // A short read means the end or an error, and ferror tells which. A source of exactly
        // 32768 bytes takes a second round that reads 0 and ends here.
        if (n < piece.size()) {
            ok = !std::ferror(in);
            break;
        }
    }
    // Closing flushes the last compressed block and the trailer; that write can fail too.
    ok = (gzclose(out) == Z_OK) && ok;
    std::fclose(in);
    return ok;
}

bool GzipDecompressFile(const char16_t* source, const char16_t* destination)
{
    if (!source || !destination) return false;
    gzFile in = gzopen(ToNativePath(source).c_str(), "rb");
    if (!in) return false;
    // Plain data would otherwise be copied through as if it had been decompressed.
    if (gzdirect(in)) {
        gzclose(in);
        return false;
    }
    std::FILE* out = OpenFileW(destination, u"wb");
    if (!out) {
        gzclose(in);
        return false;
    }
    std::vector<unsigned char> piece(kGzipPiece);
    bool ok = true;
    for (;;) {
        const int n = gzread(in, piece.data(), static_cast<unsigned>(piece.size()));
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0) break;
        if (std::fwrite(piece.data(), 1, static_cast<std::size_t>(n), out) != static_cast<std::size_t>(n)) {
            ok = false;
            break;
        }
    }
    // A stream cut short ends reading without an error; the close reports it.
    ok = (gzclose(in) == Z_OK) && ok;
    // The close stands left of the && so that it runs even after an earlier failure.
    ok = (std::fclose(out) == 0) && ok;
    return ok;
}

bool WriteFileAtomically(const char16_t* path, const void* data, std::size_t size)
{
    if (!path || !*path) return false;
    return platform::WriteFileAtomically(ToNativePath(path), data, size);
}

bool LastWriteRanOutOfSpace() { return platform::LastAtomicWriteRanOutOfSpace(); }

int RemoveStaleTemporaryFiles(const char16_t* folder, bool (*isOwnFile)(std::string_view name))
{
    if (!folder || !*folder) return 0;
    return platform::RemoveStaleTemporaryFiles(ToNativePath(folder), isOwnFile);
}

bool KeepBadFile(const char16_t* path, std::u16string* keptAs)
{
    if (!path || !*path) return false;
    std::string kept;
    if (!platform::KeepBadFile(ToNativePath(path), &kept)) return false;
    // Set after a successful rename; on failure the caller's string keeps its value.
    if (keptAs) *keptAs = FromNativePath(kept);
    return true;
}

} // namespace vx::core
