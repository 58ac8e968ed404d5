#include "platform/SingleInstance.h"

#include "platform/FileSystem.h"
#include "platform/Platform.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace vx::platform {

namespace {

std::uint32_t Fnv1a(const std::string& s)
{
    std::uint32_t h = 2166136261u;
    for (unsigned char c : s) {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

// A file name for the product: its safe characters, cut short, and a hash of
// the whole name so that names differing only in other characters stay apart.
std::string BaseName(const std::string& name)
{
    std::string safe;
    for (unsigned char c : name) {
        if (safe.size() >= 40) break;
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                        c == '_' || c == '.';
        safe.push_back(ok ? static_cast<char>(c) : '_');
    }
    char hash[16];
    std::snprintf(hash, sizeof(hash), "-%08x", Fnv1a(name));
    return safe + hash;
}

// $XDG_RUNTIME_DIR when it is an absolute folder owned by us; otherwise the
// temporary folder, where the names carry the user id.
std::string Folder(bool* shared)
{
    const std::string runtime = GetEnvironment("XDG_RUNTIME_DIR");
    struct stat st {};
    if (!runtime.empty() && runtime[0] == '/' && ::stat(runtime.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
        st.st_uid == ::geteuid()) {
        *shared = false;
        return runtime;
    }
    *shared = true;
    return TemporaryFolder();
}

std::string PathFor(const std::string& name, const char* suffix)
{
    bool shared = false;
    std::string folder = Folder(&shared);
    std::string file = BaseName(name);
    if (shared) file += "-" + std::to_string(static_cast<unsigned long>(::geteuid()));
    return folder + "/" + file + suffix;
}

bool PeerIsUs(int fd)
{
    struct ucred cred {};
    socklen_t len = sizeof(cred);
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof(cred)) return false;
    return cred.uid == ::geteuid();
}

bool MakeAddress(const std::string& path, sockaddr_un& addr)
{
    std::memset(&addr, 0, sizeof(addr));
    addr.sun_family = AF_UNIX;
    if (path.size() + 1 > sizeof(addr.sun_path)) return false;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// Knocks on the first copy's socket.
void WakeHolder(const std::string& socketPath)
{
    sockaddr_un addr{};
    if (!MakeAddress(socketPath, addr)) return;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr)) == 0 && PeerIsUs(fd)) {
        const char knock = 'w';
        // The first copy only counts connections; the byte is a courtesy.
        [[maybe_unused]] const ssize_t n = ::send(fd, &knock, 1, MSG_NOSIGNAL);
    }
    ::close(fd);
}

} // namespace

std::string CInstanceLock::LockPath(const std::string& name) { return PathFor(name, ".lock"); }
std::string CInstanceLock::SocketPath(const std::string& name) { return PathFor(name, ".sock"); }

bool CInstanceLock::IsHeldElsewhere(const std::string& name)
{
    const int fd = ::open(LockPath(name).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    bool held = false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        held = errno == EWOULDBLOCK;
    else
        ::flock(fd, LOCK_UN);
    ::close(fd);
    return held;
}

bool CInstanceLock::Acquire(const std::string& name)
{
    Release();
    const std::string lockPath = LockPath(name);
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return true; // no guard possible
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        // Someone else's file under our name: run unguarded rather than trust it.
        ::close(fd);
        return true;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool held = errno == EWOULDBLOCK;
        ::close(fd);
        if (!held) return true;
        WakeHolder(SocketPath(name));
        return false;
    }
    m_LockFd = fd;

    // The lock is ours, so a socket left at the path is stale.
    m_SocketPath = SocketPath(name);
    sockaddr_un addr{};
    if (!MakeAddress(m_SocketPath, addr)) {
        m_SocketPath.clear();
        return true;
    }
    struct stat old {};
    if (::lstat(m_SocketPath.c_str(), &old) == 0) {
        if (!S_ISSOCK(old.st_mode) || old.st_uid != ::geteuid()) {
            m_SocketPath.clear(); // not ours to remove: no wake-ups
            return true;
        }
        ::unlink(m_SocketPath.c_str());
    }
    const int listenFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listenFd < 0) {
        m_SocketPath.clear();
        return true;
    }
    const mode_t oldMask = ::umask(0077);
    const bool bound = ::bind(listenFd, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr)) == 0;
    ::umask(oldMask);
    if (!bound || ::listen(listenFd, 8) != 0) {
        ::close(listenFd);
        if (bound) ::unlink(m_SocketPath.c_str());
        m_SocketPath.clear();
        return true;
    }
    m_ListenFd = listenFd;
    return true;
}

void CInstanceLock::Release()
{
    if (m_ListenFd >= 0) {
        ::close(m_ListenFd);
        m_ListenFd = -1;
        if (!m_SocketPath.empty()) ::unlink(m_SocketPath.c_str());
    }
    m_SocketPath.clear();
    if (m_LockFd >= 0) {
        // The lock file stays: removing it would race with a copy that opened it.
        ::flock(m_LockFd, LOCK_UN);
        ::close(m_LockFd);
        m_LockFd = -1;
    }
}

bool CInstanceLock::TakeWakeUp()
{
    if (m_ListenFd < 0) return false;
    bool woken = false;
    for (;;) {
        const int fd = ::accept4(m_ListenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) break;
        if (PeerIsUs(fd)) woken = true;
        ::close(fd);
    }
    return woken;
}

} // namespace vx::platform
