#pragma once
// Whole-file utilities: a CRC-32 of a file, gzip compression of a file, and the
// safe replacement of player data.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vx::core {

// The result of ComputeFileCrc for a file that cannot be mapped (-1).
constexpr std::uint32_t kInvalidCrc = 0xFFFFFFFFu;

// The reflected CRC-32 (polynomial 0xEDB88320) continued from crc, with no
// inversion before or after: "abc" from 0 gives 0xCA6598D0.
std::uint32_t ComputeCrc(const void* data, std::size_t size, std::uint32_t crc = 0);
// ComputeCrc over a whole file, starting from 0; kInvalidCrc when the file
// cannot be mapped (missing or empty).
std::uint32_t ComputeFileCrc(const char16_t* path);

// source gzip-compressed (level 6) into destination. True only when the whole
// source was read and every byte of the result written and closed.
bool GzipCompressFile(const char16_t* source, const char16_t* destination);
// The decompressed contents of a gzip file into destination. True only at the
// end of a complete gzip input with every byte written and closed; a source
// that is not gzip data, or is truncated or corrupt, gives false.
bool GzipDecompressFile(const char16_t* source, const char16_t* destination);

// Replaces a whole file atomically: the old contents stay unless the new ones
// were written, synced and closed without error.
// A file there already keeps its mode.
bool WriteFileAtomically(const char16_t* path, const void* data, std::size_t size);
// This thread's last WriteFileAtomically failed for want of space.
bool LastWriteRanOutOfSpace();
// Removes the temporary files that atomic writes of processes now gone left
// directly inside the folder; returns how many went. Only those of files
// isOwnFile takes (by the UTF-8 name the temporary would have replaced):
// the folder may hold a user's files that look like temporaries.
int RemoveStaleTemporaryFiles(const char16_t* folder, bool (*isOwnFile)(std::string_view name));
// Keeps a file that could not be read by renaming it with a ".bad" suffix
// (".bad2" ... when taken), so no player data is lost when it is rewritten.
// The new name is stored in keptAs when given.
bool KeepBadFile(const char16_t* path, std::u16string* keptAs = nullptr);

} // namespace vx::core
