#pragma once
// A window manager (openbox) on a test's X server, as on a player's desktop:
// frames with title bars, placement, and the focus given to new windows or
// not. Its files (log, sessions) go into a home of its own.
#include "platform/Process.h"
#include "tests/support/TempDir.h"
#include "tests/support/XInput.h"

#include <functional>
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

// Waits until the titled window's client area and frame, as the window
// manager has placed them, satisfy the test (a manager applies a map, a
// maximise or a resize some frames later). False when they do not within the
// time, or when `alive` says the window's program has ended.
bool WaitForManagedWindow(const std::string& display, const std::string& title,
                          const std::function<bool(const WindowGeometry&, const FrameExtents&)>& satisfied,
                          WindowGeometry& g, FrameExtents& f, const std::function<bool()>& alive = {},
                          int timeoutMs = 30000);

} // namespace vx::test
