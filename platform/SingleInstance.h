#pragma once
// One running copy per user and product: a lock file held with flock, and a
// per-user Unix socket through which a second copy wakes the first. The
// folder is $XDG_RUNTIME_DIR (private to the user), else the temporary folder
// with the user id in the names. Both ends check the other's user id, so no
// other user can wake the program or pose as it.
#include <cstdint>
#include <string>

namespace vx::platform {

class CInstanceLock {
public:
    CInstanceLock() = default;
    ~CInstanceLock() { Release(); }
    CInstanceLock(const CInstanceLock&) = delete;
    CInstanceLock& operator=(const CInstanceLock&) = delete;

    // Takes the lock of that name (UTF-8). True when this is the first copy:
    // it then listens for wake-ups. False when another process holds the lock;
    // that process has been woken. A lock that cannot be set up at all (no
    // usable folder) also gives true: the program runs without the guard.
    bool Acquire(const std::string& name);
    // Lets the lock and the socket go.
    void Release();
    bool IsHeld() const { return m_LockFd >= 0; }

    // True once for every copy of this user that knocked since the last call.
    // Never blocks.
    bool TakeWakeUp();

    // True when another open lock of that name holds it now (a look only:
    // nothing is taken or woken).
    static bool IsHeldElsewhere(const std::string& name);

    // The files behind a name, for tests.
    static std::string LockPath(const std::string& name);
    static std::string SocketPath(const std::string& name);

private:
    int m_LockFd = -1;
    int m_ListenFd = -1;
    std::string m_SocketPath;
};

} // namespace vx::platform
