#pragma once
// POSIX files behind our own names. Paths are UTF-8 with "/" as the separator;
// relative paths resolve against the current folder. Every function reports
// failure by its result and logs nothing.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace vx::platform {

// Read-only mapping of a whole file. The view is never writable: the pages are
// mapped PROT_READ and private. An empty file, a folder, a FIFO or a device, or
// a file that does not exist cannot be mapped (null, at once). The descriptor is
// closed once the view exists.
const void* MapFileReadOnly(const std::string& path, std::size_t* size);
void UnmapFileView(const void* view, std::size_t size);

struct FolderEntry {
    std::string name; // no "." or ".."
    bool isFolder = false;
};
// The entries directly inside a folder, sorted by name in byte order. False
// when the folder cannot be read.
bool ListFolder(const std::string& folder, std::vector<FolderEntry>& entries);

bool Exists(const std::string& path); // a file or a folder
bool IsFolder(const std::string& path);
bool IsFile(const std::string& path); // a regular file (symbolic links followed)
// The size of a regular file (symbolic links followed), read without opening
// it; false for anything else.
bool RegularFileSize(const std::string& path, std::uint64_t& size);
// The last modification of a file in nanoseconds since the epoch; false when
// it cannot be read.
bool ModifiedTime(const std::string& path, std::int64_t& nanoseconds);
// Creates the folder and every missing parent. True when the folder exists
// afterwards (also when it was there already); false when a part of the path
// is a file or cannot be created.
bool CreateFolders(const std::string& path);
bool RemoveFile(const std::string& path); // files only, never folders

// The standard access test: mode 0 existence, 2 write, 4 read, 6 both.
// 0 when accessible, -1 otherwise.
int AccessTest(const std::string& path, int mode);

// fopen with the C library's modes; the Windows-only "t" is ignored. The file is
// closed on exec. A read-only open takes regular files only and never waits
// (a FIFO or a device gives null at once).
std::FILE* OpenFile(const std::string& path, const char* mode);

// Reads a whole file into data; false when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string& data);

// The per-user application-data folder: $XDG_DATA_HOME when it is set to an
// absolute path, otherwise $HOME/.local/share. Empty when neither is known.
std::string AppDataFolder();
// The folder of temporary files: $TMPDIR when set to an absolute path, else /tmp.
std::string TemporaryFolder();
// The folder of the running executable (from /proc/self/exe); empty when unknown.
std::string ExecutableFolder();
// The process's current folder; empty when it cannot be read.
std::string CurrentFolder();
bool SetCurrentFolder(const std::string& path);

// Replaces a whole file so that a crash or a full disk never leaves it half
// written: the data goes to a temporary file in the same folder, every write
// and the close are checked, the data is synced, and the temporary file is
// renamed over the old one (the folder is synced too). On failure the old
// file is untouched and the temporary file is removed.
// A file there already keeps its mode.
bool WriteFileAtomically(const std::string& path, const void* data, std::size_t size);
// The calling thread's last WriteFileAtomically failed for want of space (a
// full disk or quota).
bool LastAtomicWriteRanOutOfSpace();
// Removes, directly inside the folder, the temporary files WriteFileAtomically
// left behind in processes that are gone (interrupted before the rename);
// returns how many went. A live process's are left alone, and so is every
// temporary whose file name before the ".tmp<pid>-<n>" isOwnFile refuses: a
// user's "notes.txt.tmp2024-12" merely looks like one.
using OwnFileFilter = bool (*)(std::string_view name);
int RemoveStaleTemporaryFiles(const std::string& folder, OwnFileFilter isOwnFile);

// Keeps a file that could not be read before anything overwrites it: renames it
// to path + ".bad", or, when that name is taken, to path + ".bad2" ... ".bad99".
// The kept name is stored in keptAs when given. False when nothing was renamed.
bool KeepBadFile(const std::string& path, std::string* keptAs = nullptr);

} // namespace vx::platform
