#pragma once
// A window manager (openbox) on a test's X server, as on a player's desktop:
// frames with title bars, placement, and the focus given to new windows or
// not. Its files (log, sessions) go into a home of its own.
#include "platform/Process.h"
#include "tests/support/TempDir.h"

#include <string>

namespace vx::test {

// True when openbox is installed.
bool CanRunWindowManager();

class WindowManager {
public:
    struct Options {
        // Off: new windows are mapped without the focus (it stays where it was).
        bool focusNewWindows = true;
    };

    WindowManager() = default;
    ~WindowManager() { Stop(); }
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    // Starts it on the display and waits until it manages the screen.
    bool Start(const std::string& display, const Options& options);
    bool Start(const std::string& display) { return Start(display, Options{}); }
    void Stop();

private:
    TempDir m_Home;
    platform::CChildProcess m_Process;
};

} // namespace vx::test
