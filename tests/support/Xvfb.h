#pragma once
// An X server of the test's own (Xvfb on a free display number), for the tests
// that need a real window. Start fails, and the test skips, when Xvfb is not
// installed or does not come up.
#include "platform/Platform.h"
#include "platform/Process.h"

#include <string>
#include <vector>

namespace vx::test {

class XvfbServer {
public:
    XvfbServer() = default;
    ~XvfbServer() { Stop(); }
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // A screen of that size at 24 bits; the server picks a free display.
    // The arguments go to Xvfb as well (a font path, say).
    bool Start(int width, int height, const std::vector<std::string>& arguments = {});
    void Stop();
    // ":N" once started.
    const std::string& Display() const { return m_Display; }

private:
    platform::CChildProcess m_Server;
    std::string m_Display;
};

// Environment changes for a child that should use the server with SDL (the
// test runner's headless choices removed), with leak checks that know the
// system libraries (tests/lsan.supp).
inline platform::CChildProcess::Environment ChildOnDisplay(const std::string& display,
                                                           const std::string& lsanSuppressions)
{
    std::string lsan = "suppressions=" + lsanSuppressions;
    const std::string own = platform::GetEnvironment("LSAN_OPTIONS");
    if (!own.empty()) lsan = own + ":" + lsan;
    // The X11, GL and D-Bus libraries keep allocations that have no frame
    // pointers on their stacks, so suppressions can't match them, and the slow
    // unwinder makes a GL program crawl under the sanitizer. On a real display
    // the leak check is left to the in-process tests.
    std::string asan = platform::GetEnvironment("ASAN_OPTIONS");
    asan += asan.empty() ? "detect_leaks=0" : ":detect_leaks=0";
    return {{"DISPLAY", display},
            {"VX_PLATFORM", std::nullopt},
            {"SDL_VIDEODRIVER", std::nullopt},
            {"WAYLAND_DISPLAY", std::nullopt},
            {"LSAN_OPTIONS", lsan},
            {"ASAN_OPTIONS", asan}};
}

// Runs one test of the running test program again in a child on the display
// (see ChildOnDisplay); childMarker is set in the child's environment so the
// test knows which side it is on. True when the child passed.
inline bool RunTestOnDisplay(const std::string& display, const std::string& testName,
                             const std::string& lsanSuppressions, const std::string& childMarker)
{
    platform::CChildProcess::Environment env = ChildOnDisplay(display, lsanSuppressions);
    env.push_back({childMarker, std::string("1")});
    platform::CChildProcess child;
    if (!child.Start({platform::CurrentExecutablePath(), "--gtest_filter=" + testName}, env)) return false;
    int code = -1;
    if (!child.Wait(90000, &code)) {
        child.Kill();
        child.Wait(5000);
        return false;
    }
    return code == 0;
}

} // namespace vx::test
