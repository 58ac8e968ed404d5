#include "tests/support/XInput.h"

#include "platform/Process.h"

#include <cstdlib>
#include <vector>

namespace vx::test {

namespace {

// With output, the lines xdotool printed.
bool RunXdotool(const std::string& display, const std::vector<std::string>& arguments,
                std::vector<std::string>* output = nullptr)
{
    const std::string xdotool = platform::FindProgram("xdotool");
    if (xdotool.empty()) return false;
    std::vector<std::string> argv{xdotool};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    platform::CChildProcess child;
    if (!child.Start(argv, {{"DISPLAY", display}}, output != nullptr)) return false;
    std::string line;
    while (output && child.ReadLine(line, 20000)) output->push_back(line);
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

bool ActivateWindowByTitle(const std::string& display, const std::string& title)
{
    return RunXdotool(display, {"search", "--sync", "--name", title, "windowactivate", "--sync", "%1"});
}

bool MoveWindowByTitle(const std::string& display, const std::string& title, int x, int y)
{
    return RunXdotool(display, {"search", "--sync", "--name", title, "windowmove", "--sync", "%1", std::to_string(x),
                                std::to_string(y)});
}

bool UnmapWindowByTitle(const std::string& display, const std::string& title)
{
    return RunXdotool(display, {"search", "--sync", "--name", title, "windowunmap", "--sync", "%1"});
}

bool MapWindowByTitle(const std::string& display, const std::string& title)
{
    return RunXdotool(display, {"search", "--sync", "--name", title, "windowmap", "--sync", "%1"});
}

bool FocusedWindowTitle(const std::string& display, std::string& title)
{
    std::vector<std::string> lines;
    if (!RunXdotool(display, {"getwindowfocus", "getwindowname"}, &lines) || lines.empty()) return false;
    title = lines.back();
    return true;
}

bool WindowGeometryByTitle(const std::string& display, const std::string& title, WindowGeometry& out)
{
    std::vector<std::string> lines;
    if (!RunXdotool(display, {"search", "--sync", "--name", title, "getwindowgeometry", "--shell", "%1"}, &lines))
        return false;
    int found = 0;
    for (const std::string& line : lines) {
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = line.substr(0, eq);
        int* field = key == "X"        ? &out.x
                     : key == "Y"      ? &out.y
                     : key == "WIDTH"  ? &out.width
                     : key == "HEIGHT" ? &out.height
                                       : nullptr;
        if (!field) continue;
        *field = std::atoi(line.c_str() + eq + 1);
        ++found;
    }
    return found == 4;
}

} // namespace vx::test
