#include "tests/support/XInput.h"

#include "platform/Process.h"

#include <vector>

namespace vx::test {

namespace {

bool RunXdotool(const std::string& display, const std::vector<std::string>& arguments)
{
    const std::string xdotool = platform::FindProgram("xdotool");
    if (xdotool.empty()) return false;
    std::vector<std::string> argv{xdotool};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    platform::CChildProcess child;
    if (!child.Start(argv, {{"DISPLAY", display}})) return false;
    int code = -1;
    if (!child.Wait(20000, &code)) {
        child.Kill();
        child.Wait(5000);
        return false;
    }
    return code == 0;
}

} // namespace

bool CanInjectInput() { return !platform::FindProgram("xdotool").empty(); }

bool MovePointer(const std::string& display, int x, int y)
{
    // Without a window argument xdotool moves the pointer through XTest.
    return RunXdotool(display, {"mousemove", std::to_string(x), std::to_string(y)});
}

bool ClickPointer(const std::string& display, int button)
{
    return RunXdotool(display, {"click", std::to_string(button)});
}

bool ResizeWindowByTitle(const std::string& display, const std::string& title, int width, int height)
{
    // Without a window manager the X window is the client area.
    return RunXdotool(display, {"search", "--sync", "--name", title, "windowsize", "%@", std::to_string(width),
                                std::to_string(height)});
}

} // namespace vx::test
