#pragma once
// Opening, testing, removing and listing files. Wide paths are UTF-16, narrow
// paths UTF-8; a "\\" in either is read as "/". Failures are reported by the
// result only: the callers decide what to log.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace vx::core {

// The standard stream open ("rb", "wb", "a+" ...; a "t" is accepted and ignored).
// Other openers may read and write the file meanwhile (POSIX never locks it).
std::FILE* OpenFileW(const char16_t* path, const char16_t* mode);
std::FILE* OpenFileA(const char* path, const char* mode);

// The standard access test: mode 0 existence, 2 write, 4 read, 6 read and
// write; 0 when the file is accessible in that mode, -1 otherwise.
int FileAccessW(const char16_t* path, int mode);
int FileAccessA(const char* path, int mode);

// The size of a regular file, without opening or reading it; false for a
// folder, a device or a missing file.
bool GetFileSizeW(const char16_t* path, std::uint64_t& size);

// Deletes a file (never a folder); true on success.
bool RemoveFile(const char16_t* path);

// Appends to list every entry (files and folders) whose name matches the last
// component of the pattern ("*" any run, "?" one character, "*.*" everything),
// as the pattern's folder joined with the name: "clips/*.xml" gives
// "clips/a.xml", "clips/b.xml". Names are case-sensitive and listed in byte
// order; "." and ".." are never listed; entries whose path would not fit in
// kMaxPath are left out. Nothing is appended when nothing matches.
void FindFiles(std::vector<std::u16string>& list, const char16_t* pattern);
void EnumerateFiles(std::vector<std::u16string>& list, const char16_t* pattern);

// Calls callback (userData, path) for every file, not folder, directly inside
// folder, in byte order of the names. The path is the folder (with "/" for
// "\\"), a "/" unless the folder already ends with one, and the name. An empty
// folder does nothing.
using FolderFileCallback = void (*)(std::uintptr_t userData, const char* path);
void EnumerateFolderFiles(const char* folder, FolderFileCallback callback, std::uintptr_t userData);

// The wildcard match used by FindFiles.
bool MatchesWildcard(std::u16string_view pattern, std::u16string_view name);

} // namespace vx::core
