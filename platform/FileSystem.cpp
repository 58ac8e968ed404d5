/*
 * Wraps POSIX calls for mapping, listing, testing, reading and replacing files, and finds the
 * standard folders. The central path is the atomic write: data goes to a temporary file beside the
 * target, is synced and closed, and a rename then puts it in place. Its temporary names carry the
 * process id, which the stale-file cleanup parses back to tell whether the writer still lives.
 * Writes share a process-wide name counter and an injected test fault, while the out-of-space
 * result is kept per thread and must be read on the thread that wrote. Several helpers pass the
 * failure reason on through errno, so the order of calls around them matters.
 */
#include "platform/FileSystem.h"

#include "platform/FileSystemTesting.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace vx::platform {

namespace {

// Unset, empty and relative values all come back as an empty string, so callers need only one test
// before using their fallback.
std::string AbsoluteFromEnvironment(const char* name)
{
    const char* v = std::getenv(name);
    // A relative value is invalid for the XDG variables and TMPDIR alike.
    if (v && v[0] == '/') return v;
    return {};
}

// "/a/b" gives "/a", "/a" gives "/", and a bare "a" gives ".", so the result can always be opened
// as a folder.
std::string ParentFolder(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// A write may take only part of the data, so the loop moves on by what was taken. On failure errno
// is left as write set it, and WriteFileAtomically reads it to recognise a full disk.
bool WriteAll(int fd, const unsigned char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // No progress and no error would otherwise loop forever.
        if (n == 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// KeepBadFile depends on errno being EEXIST when the target is taken, so both the system call and
// the fallback report it that way.
bool RenameNoReplace(const std::string& from, const std::string& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return false;
    // A file system without no-replace renames: check, then rename.
    if (Exists(to)) {
        errno = EEXIST;
        return false;
    }
    return ::rename(from.c_str(), to.c_str()) == 0;
}

} // namespace

const void* MapFileReadOnly(const std::string& path, std::size_t* size)
{
    if (path.empty()) return nullptr;
    // Not blocking: a FIFO in a file's place would hang the open for good.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st {};
    // mmap refuses a length of zero, so an empty file is turned away here along with whatever is
    // not a regular file.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) {
        ::close(fd);
        return nullptr;
    }
    const auto length = static_cast<std::size_t>(st.st_size);
    void* view = ::mmap(nullptr, length, PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd); // the mapping keeps the file
    if (view == MAP_FAILED) return nullptr;
    if (size) *size = length;
    return view;
}

// The size must be the one MapFileReadOnly stored. A null view is ignored, so the result of a
// failed mapping can be passed in.
void UnmapFileView(const void* view, std::size_t size)
{
    if (view && size > 0) ::munmap(const_cast<void*>(view), size);
}

// Found entries are appended to what the caller already holds, and only the new ones are sorted.
// An empty folder name means the current folder.
bool ListFolder(const std::string& folder, std::vector<FolderEntry>& entries)
{
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return false;
    const int dirFd = ::dirfd(dir);
    std::vector<FolderEntry> found;
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        bool isFolder = e->d_type == DT_DIR;
        // Some file systems report no type, and a link's own type says nothing about its target.
        // fstatat with no flags follows the link, so a link to a folder counts as a folder and a
        // dangling one does not.
        if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK) {
            struct stat st {};
            isFolder = ::fstatat(dirFd, e->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
        }
        found.push_back({name, isFolder});
    }
    ::closedir(dir);
    std::sort(found.begin(), found.end(), [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    entries.insert(entries.end(), found.begin(), found.end());
    return true;
}

// stat follows symbolic links, so a link whose target is gone counts as absent.
bool Exists(const std::string& path)
{
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

bool IsFolder(const std::string& path)
{
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsFile(const std::string& path)
{
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool RegularFileSize(const std::string& path, std::uint64_t& size)
{
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    size = static_cast<std::uint64_t>(st.st_size);
    return true;
}

bool ModifiedTime(const std::string& path, std::int64_t& nanoseconds)
{
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return false;
    // Seconds are widened to 64 bits before scaling: 2 s and 5 ns give 2000000005.
    nanoseconds = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return true;
}

// For "a//b/" the loop makes "a" and then "a//b": the second slash and the trailing one are
// skipped because the character before the cut is already a slash. Starting at 1 means the root
// itself is never created.
bool CreateFolders(const std::string& path)
{
    if (path.empty()) return false;
    // Each prefix ending before a "/" (and the whole path) is created in turn.
    for (std::size_t pos = 1; pos <= path.size(); ++pos) {
        if (pos < path.size() && path[pos] != '/') continue;
        if (path[pos - 1] == '/') continue; // repeated or trailing separator
        const std::string prefix = path.substr(0, pos);
        if (::mkdir(prefix.c_str(), 0777) == 0) continue;
        // An existing folder, or a link to one, is fine, including one another process made a
        // moment ago. A file of that name ends the walk, and the parents already made stay.
        if (errno != EEXIST || !IsFolder(prefix)) return false;
    }
    return IsFolder(path);
}

// unlink acts on a symbolic link itself, not on the file it points to.
bool RemoveFile(const std::string& path) { return !path.empty() && ::unlink(path.c_str()) == 0; }

int AccessTest(const std::string& path, int mode)
{
    int how = F_OK;
    switch (mode) {
    case 0: how = F_OK; break;
    case 2: how = W_OK; break;
    case 4: how = R_OK; break;
    case 6: how = R_OK | W_OK; break;
    default: return -1;
    }
    if (path.empty()) return -1;
    return ::access(path.c_str(), how) == 0 ? 0 : -1;
}

// The mode is read up to the first comma, so "rt, ccs=UTF-8" becomes "r". Plain reads take the
// checked path below; writing, appending and "+" modes go straight to fopen.
std::FILE* OpenFile(const std::string& path, const char* mode)
{
    if (path.empty() || !mode) return nullptr;
    std::string m;
    for (const char* p = mode; *p && *p != ','; ++p) {
        if (*p == 't' || *p == ' ') continue; // text mode is the only mode here
        m += *p;
    }
    if (m.empty() || m[0] != 'r' || m.find('+') != std::string::npos) {
        m += 'e'; // close on exec
        return std::fopen(path.c_str(), m.c_str());
    }
    // Reading takes regular files only, and the open never waits: a FIFO or
    // a device in a file's place would hang it for good.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return nullptr;
    }
    // Non-blocking mode was needed only for the open, so the stream gets a descriptor with
    // ordinary flags.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    std::FILE* file = ::fdopen(fd, m.c_str());
    // On success the stream owns the descriptor and fclose closes it; only a failed fdopen leaves
    // it to be closed here.
    if (!file) ::close(fd);
    return file;
}

// A failed open leaves data as it was, but a read error part way leaves the bytes read so far in
// it.
bool ReadWholeFile(const std::string& path, std::string& data)
{
    std::FILE* f = OpenFile(path, "rb");
    if (!f) return false;
    data.clear();
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) data.append(buffer, n);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

std::string AppDataFolder()
{
    std::string data = AbsoluteFromEnvironment("XDG_DATA_HOME");
    if (!data.empty()) return data;
    std::string home = AbsoluteFromEnvironment("HOME");
    if (home.empty()) {
        // No $HOME (a service, a stripped environment): the account's home.
        passwd pw{};
        passwd* result = nullptr;
        // The strings in pw point into this buffer, so the path is copied to home before the
        // buffer goes.
        std::vector<char> buffer(16384);
        if (::getpwuid_r(::getuid(), &pw, buffer.data(), buffer.size(), &result) == 0 && result && result->pw_dir &&
            result->pw_dir[0] == '/')
            home = result->pw_dir;
    }
    if (home.empty()) return {};
    // Avoids a doubled slash: "/home/u/" gives "/home/u/.local/share", and a home of "/" gives
    // "/.local/share".
    if (home.size() > 1 && home.back() == '/') home.pop_back();
    return (home == "/" ? std::string() : home) + "/.local/share";
}

// Trailing slashes go, so "/var/tmp//" gives "/var/tmp", while a lone "/" stays.
std::string TemporaryFolder()
{
    std::string tmp = AbsoluteFromEnvironment("TMPDIR");
    while (tmp.size() > 1 && tmp.back() == '/') tmp.pop_back();
    return tmp.empty() ? std::string("/tmp") : tmp;
}

std::string ExecutableFolder()
{
    std::vector<char> buffer(1024);
    for (;;) {
        const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) return {};
        // readlink cuts a long path silently and adds no terminator, so only a result shorter than
        // the buffer is known to be whole. Otherwise the buffer doubles, up to 1 MiB.
        if (static_cast<std::size_t>(n) < buffer.size()) {
            const std::string exe(buffer.data(), static_cast<std::size_t>(n));
            return ParentFolder(exe);
        }
        if (buffer.size() >= (1u << 20)) return {};
        buffer.resize(buffer.size() * 2);
    }
}

std::string CurrentFolder()
{
    std::vector<char> buffer(1024);
    for (;;) {
        if (::getcwd(buffer.data(), buffer.size())) return buffer.data();
        if (errno != ERANGE || buffer.size() >= (1u << 20)) return {};
        buffer.resize(buffer.size() * 2);
    }
}

// The current folder belongs to the whole process, so this changes how relative paths resolve on
// all threads.
bool SetCurrentFolder(const std::string& path) { return !path.empty() && ::chdir(path.c_str()) == 0; }

namespace {
std::atomic<AtomicWriteFault> g_AtomicWriteFault{AtomicWriteFault::None};
thread_local bool t_LastWriteOutOfSpace = false;

// Must match the suffix WriteFileAtomically builds, or the cleanup would no longer recognise its
// files.
constexpr const char* kTemporaryMark = ".tmp";

// The process id of one of our own temporary names (path + ".tmp<pid>-<n>"),
// 0 when the name is not one; the name it replaces goes to base.
long TemporaryOwner(const std::string& name, std::string_view& base)
{
    // The last mark counts: "save.dat.tmp1234-7" gives pid 1234 and base "save.dat". base is a
    // view into name, so name must outlive it.
    const std::size_t mark = name.rfind(kTemporaryMark);
    if (mark == std::string::npos || mark == 0) return 0;
    const char* p = name.c_str() + mark + std::char_traits<char>::length(kTemporaryMark);
    long pid = 0;
    const char* digits = p;
    // Stopping above 2^30 keeps a long run of digits from overflowing.
    for (; *p >= '0' && *p <= '9'; ++p)
        if ((pid = pid * 10 + (*p - '0')) > 1L << 30) return 0;
    if (p == digits || *p != '-' || !p[1]) return 0;
    for (++p; *p; ++p)
        if (*p < '0' || *p > '9') return 0;
    base = std::string_view(name).substr(0, mark);
    return pid;
}
} // namespace

// The fault stays in force for later writes on any thread until another value is set.
void SetAtomicWriteFault(AtomicWriteFault fault) { g_AtomicWriteFault = fault; }

bool LastAtomicWriteRanOutOfSpace() { return t_LastWriteOutOfSpace; }

int RemoveStaleTemporaryFiles(const std::string& folder, OwnFileFilter isOwnFile)
{
    std::vector<FolderEntry> entries;
    if (!isOwnFile || !ListFolder(folder, entries)) return 0;
    int removed = 0;
    for (const FolderEntry& entry : entries) {
        if (entry.isFolder) continue;
        std::string_view base;
        const long pid = TemporaryOwner(entry.name, base);
        // A live process (ours or another's of that id) may still be writing.
        if (pid <= 0 || pid == static_cast<long>(::getpid()) || !isOwnFile(base)) continue;
        // Signal 0 delivers nothing and only tests for the process. Only ESRCH proves it gone; a
        // refusal for lack of permission means it is alive, so its file stays.
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        const std::string path = (folder.empty() ? std::string(".") : folder) + "/" + entry.name;
        struct stat st {};
        // lstat does not follow links, so a symbolic link with a matching name is left alone.
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(path.c_str()) == 0) ++removed;
    }
    return removed;
}

bool WriteFileAtomically(const std::string& path, const void* data, std::size_t size)
{
    const AtomicWriteFault fault = g_AtomicWriteFault;
    t_LastWriteOutOfSpace = false;
    if (path.empty() || path.back() == '/' || (size > 0 && !data)) return false;
    if (fault == AtomicWriteFault::NoSpace) {
        t_LastWriteOutOfSpace = true;
        return false;
    }
    // A rewrite keeps the mode the user gave the file.
    struct stat old {};
    const bool keepMode = ::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    static std::atomic<unsigned> s_Counter{0};

    // A unique name beside the target, so the final rename never crosses file systems.
    std::string temp;
    int fd = -1;
    // A name already taken, perhaps left by an earlier process with the same id, leads to another
    // try with the next counter value. Any other error ends the write at once.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        char suffix[64];
        std::snprintf(suffix, sizeof suffix, ".tmp%ld-%u", static_cast<long>(::getpid()), s_Counter.fetch_add(1));
        temp = path + suffix;
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) {
            t_LastWriteOutOfSpace = errno == ENOSPC || errno == EDQUOT;
            return false;
        }
    }
    if (fd < 0) return false;
    // The umask trims the mode given to open, so the old permission bits are set explicitly,
    // before the rename makes the file visible under its real name.
    if (keepMode) ::fchmod(fd, old.st_mode & 07777);

    const bool shortWrite = fault == AtomicWriteFault::ShortWrite;
    // The short-write fault writes half, 2 of 5 bytes, and then counts as failed.
    bool ok = WriteAll(fd, static_cast<const unsigned char*>(data), shortWrite ? size / 2 : size) && !shortWrite;
    // The sync comes before the rename; otherwise a crash could leave the target name on data that
    // never reached the disk.
    ok = ok && fault != AtomicWriteFault::Sync && ::fsync(fd) == 0;
    // close stands first in the expression so that the descriptor is released even when an earlier
    // step failed.
    ok = (::close(fd) == 0) && ok;
    // Saved now because the rename and unlink below can change errno.
    const int writeError = ok ? 0 : errno;
    if (ok && fault == AtomicWriteFault::Slow) std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ok = ok && fault != AtomicWriteFault::Rename && ::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) {
        t_LastWriteOutOfSpace = writeError == ENOSPC || writeError == EDQUOT;
        ::unlink(temp.c_str());
        return false;
    }
    // Make the rename itself durable. Some file systems cannot sync a folder; the
    // data is already safe there, so that is not a failure.
    const int dirFd = ::open(ParentFolder(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

bool KeepBadFile(const std::string& path, std::string* keptAs)
{
    if (!IsFile(path)) return false;
    // The names tried are ".bad", ".bad2" and so on to ".bad99". Only a taken name moves on to the
    // next; any other error would recur, so it ends the search.
    for (int n = 1; n < 100; ++n) {
        std::string target = path + ".bad";
        if (n > 1) target += std::to_string(n);
        if (RenameNoReplace(path, target)) {
            if (keptAs) *keptAs = target;
            return true;
        }
        if (errno != EEXIST) return false;
    }
    return false;
}

} // namespace vx::platform
