/*
 * Runs openbox for a test and waits for windows to settle under it. Start writes a configuration
 * into the temporary home, launches openbox with it and polls through xdotool until the desktop
 * count can be read; Stop ends the process, and Start also uses it to clear an earlier run or a
 * failed one. WaitForManagedWindow is independent of the class and polls a window's geometry and
 * frame by title.
 */
#include "tests/support/WindowManager.h"

#include <chrono>
#include <thread>

namespace vx::test {

bool CanRunWindowManager() { return !platform::FindProgram("openbox").empty(); }

bool WindowManager::Start(const std::string& display, const Options& options)
{
    Stop();
    const std::string openbox = platform::FindProgram("openbox");
    const std::string xdotool = platform::FindProgram("xdotool");
    // xdotool is needed as well, because the readiness check below runs it.
    if (openbox.empty() || xdotool.empty()) return false;
    // The system's own settings (the bindings a player has: a double click on
    // the title bar maximises), with the focus given to new windows or not.
    std::string settings = ReadFileBytes("/etc/xdg/openbox/rc.xml");
    const std::string focusNew = options.focusNewWindows ? "<focusNew>yes</focusNew>" : "<focusNew>no</focusNew>";
    // Without the opening tag, at is npos and the second search finds nothing either. A missing
    // rc.xml reads as empty text and so also ends in the minimal configuration below.
    const std::size_t at = settings.find("<focusNew>");
    const std::size_t close = settings.find("</focusNew>", at);
    if (at != std::string::npos && close != std::string::npos)
        settings.replace(at, close + std::string("</focusNew>").size() - at, focusNew);
    else
        settings = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<openbox_config xmlns=\"http://openbox.org/3.4/rc\">\n"
                   "  <focus>" +
                   focusNew + "</focus>\n</openbox_config>\n";
    const std::string config = m_Home.WriteFile("rc.xml", settings).string();
    // Home and the XDG folders all point below m_Home, so the user's own openbox files are neither
    // read nor changed.
    const platform::CChildProcess::Environment env = {{"DISPLAY", display},
                                                      {"HOME", m_Home.Utf8()},
                                                      {"XDG_CONFIG_HOME", m_Home.Utf8("config")},
                                                      {"XDG_CACHE_HOME", m_Home.Utf8("cache")},
                                                      {"XDG_DATA_HOME", m_Home.Utf8("data")},
                                                      {"XDG_STATE_HOME", m_Home.Utf8("state")}};
    if (!m_Process.Start({openbox, "--config-file", config}, env)) return false;
    // It manages the screen once the root window names its desktops.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // A query that fails just means not yet, and is repeated after 50 ms. The loop ends early if
    // openbox itself exits.
    while (std::chrono::steady_clock::now() < end && m_Process.IsRunning()) {
        platform::CChildProcess query;
        int code = -1;
        if (query.Start({xdotool, "get_num_desktops"}, {{"DISPLAY", display}}, true) && query.Wait(10000, &code) &&
            code == 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    Stop();
    return false;
}

void WindowManager::Stop()
{
    if (!m_Process.IsRunning()) return;
    // A polite request first, with five seconds to comply, then a forced end.
    m_Process.Terminate();
    if (!m_Process.Wait(5000)) {
        m_Process.Kill();
        m_Process.Wait(5000);
    }
}

bool WaitForManagedWindow(const std::string& display, const std::string& title,
                          const std::function<bool(const WindowGeometry&, const FrameExtents&)>& satisfied,
                          WindowGeometry& g, FrameExtents& f, const std::function<bool()>& alive, int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end && (!alive || alive())) {
        // The test is asked only when both lookups succeeded in the same pass. g and f keep what
        // was last read, even when the result is false. The deadline is looked at between passes,
        // so a slow lookup can overrun it.
        if (WindowGeometryByTitle(display, title, g) && FrameExtentsByTitle(display, title, f) && satisfied(g, f))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return false;
}

} // namespace vx::test
