/*
 * Drives and inspects an X display by running xdotool, xwininfo and xprop as child processes. The
 * calls go through RunOnDisplay, which sets DISPLAY, optionally collects the printed lines and
 * turns the exit code into the result. Pointer and window actions need only that result, while the
 * queries parse the lines. Geometry and frame lookups first turn a title into a window id, then
 * hand that id to the second program.
 */
#include "tests/support/XInput.h"

#include "platform/Process.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace vx::test {

namespace {

// With output, the lines the program printed.
bool RunOnDisplay(const std::string& display, const std::string& program, const std::vector<std::string>& arguments,
                  std::vector<std::string>* output = nullptr)
{
    const std::string path = platform::FindProgram(program);
    if (path.empty()) return false;
    std::vector<std::string> argv{path};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    platform::CChildProcess child;
    // Output is captured only when the caller wants the lines.
    if (!child.Start(argv, {{"DISPLAY", display}}, output != nullptr)) return false;
    // The lines are read before the wait, so that a child with much to print is not left blocked
    // on a full pipe while this side waits for its exit.
    std::string line;
    while (output && child.ReadLine(line, 20000)) output->push_back(line);
    int code = -1;
    // A program that hangs is killed and counts as failed, so a call can't block a test for good.
    if (!child.Wait(20000, &code)) {
        child.Kill();
        child.Wait(5000);
        return false;
    }
    return code == 0;
}

bool RunXdotool(const std::string& display, const std::vector<std::string>& arguments,
                std::vector<std::string>* output = nullptr)
{
    return RunOnDisplay(display, "xdotool", arguments, output);
}

// The numbers after the "=" of an xprop line ("NAME(CARDINAL) = 1, 2, 3").
std::vector<int> PropertyNumbers(const std::vector<std::string>& lines)
{
    std::vector<int> numbers;
    for (const std::string& line : lines) {
        const std::size_t eq = line.find(" = ");
        if (eq == std::string::npos) continue;
        // Skips the three characters of " = ". From "1, 1, 20, 5" the loop then takes 1, steps
        // over the comma and space, and goes on to give 1, 1, 20 and 5. A line without " = ", as
        // xprop prints for a property that is not set, adds nothing.
        const char* p = line.c_str() + eq + 3;
        while (*p) {
            char* end = nullptr;
            const long n = std::strtol(p, &end, 10);
            // strtol leaves end at p when there is no number; stopping here keeps text from
            // looping forever.
            if (end == p) break;
            numbers.push_back(static_cast<int>(n));
            p = end;
            while (*p == ',' || *p == ' ') ++p;
        }
    }
    return numbers;
}

bool WindowIdByTitle(const std::string& display, const std::string& title, std::string& id)
{
    std::vector<std::string> lines;
    // With --sync the search waits for a matching window to appear, so a title nobody has runs
    // into RunOnDisplay's time limits instead of failing at once. xdotool takes the title as a
    // regular expression and prints one id per line; the first is used.
    if (!RunXdotool(display, {"search", "--sync", "--name", title}, &lines) || lines.empty()) return false;
    id = lines.front();
    return true;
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

bool PressPointer(const std::string& display, int button)
{
    return RunXdotool(display, {"mousedown", std::to_string(button)});
}

bool ReleasePointer(const std::string& display, int button)
{
    return RunXdotool(display, {"mouseup", std::to_string(button)});
}

// "%@" stands for all windows the search found, where the calls below use "%1", the first one.
bool ResizeWindowByTitle(const std::string& display, const std::string& title, int width, int height)
{
    // Without a window manager the X window is the client area.
    return RunXdotool(display, {"search", "--sync", "--name", title, "windowsize", "%@", std::to_string(width),
                                std::to_string(height)});
}

bool ActivateWindowByTitle(const std::string& display, const std::string& title)
{
    // The second --sync makes xdotool wait until the window is active, so the caller can rely on
    // the focus afterwards. The move, unmap and map calls wait for their effect the same way.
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
    // The two commands are chained in one xdotool run: the first finds the focused window and the
    // second prints that window's name, which is the last line.
    if (!RunXdotool(display, {"getwindowfocus", "getwindowname"}, &lines) || lines.empty()) return false;
    title = lines.back();
    return true;
}

bool WindowGeometryByTitle(const std::string& display, const std::string& title, WindowGeometry& out)
{
    // xwininfo, not xdotool: under a window manager that frames the window,
    // xdotool counts the frame's offset twice.
    std::string id;
    std::vector<std::string> lines;
    if (!WindowIdByTitle(display, title, id) || !RunOnDisplay(display, "xwininfo", {"-id", id}, &lines)) return false;
    int found = 0;
    for (const std::string& line : lines) {
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string key = line.substr(0, colon);
        key.erase(0, key.find_first_not_of(' '));
        // The text before the first colon, without its indent, picks the field: "  Width: 605"
        // gives the key "Width" and stores 605. Lines with other keys are passed over.
        int* field = key == "Absolute upper-left X"   ? &out.x
                     : key == "Absolute upper-left Y" ? &out.y
                     : key == "Width"                 ? &out.width
                     : key == "Height"                ? &out.height
                                                      : nullptr;
        if (!field) continue;
        *field = std::atoi(line.c_str() + colon + 1);
        ++found;
    }
    // All four values must have turned up; on false, out may already be partly overwritten.
    return found == 4;
}

bool FindWindowByName(const std::string& display, const std::string& name, WindowGeometry& out)
{
    std::vector<std::string> lines;
    if (!RunOnDisplay(display, "xwininfo", {"-root", "-tree"}, &lines)) return false;
    // "     0xe00003 "Name": ("class" "Class")  605x176+1+20  +658+321"
    const std::string quoted = "\"" + name + "\":";
    // The quotes and colon belong to the search text, so "Game" does not match a window called
    // "Game 2". The first line that matches and parses wins.
    for (const std::string& line : lines) {
        const std::size_t at = line.find(quoted);
        if (at == std::string::npos) continue;
        int w = 0, h = 0, rx = 0, ry = 0, x = 0, y = 0;
        // The search for the bracket that ends the class starts behind the name, so brackets in
        // the name don't matter. From the line above, the six numbers are 605, 176, 1, 20, 658 and
        // 321: the size, the offset within the parent, and the place on the screen. The offset is
        // read only to get past it.
        const std::size_t close = line.find(')', at + quoted.size());
        if (close == std::string::npos ||
            std::sscanf(line.c_str() + close + 1, " %dx%d%d%d %d%d", &w, &h, &rx, &ry, &x, &y) != 6)
            continue;
        out = {x, y, w, h};
        return true;
    }
    return false;
}

bool FrameExtentsByTitle(const std::string& display, const std::string& title, FrameExtents& out)
{
    std::string id;
    std::vector<std::string> lines;
    if (!WindowIdByTitle(display, title, id) ||
        !RunOnDisplay(display, "xprop", {"-id", id, "_NET_FRAME_EXTENTS"}, &lines))
        return false;
    const std::vector<int> n = PropertyNumbers(lines);
    if (n.size() != 4) return false;
    // The property lists left, right, top, bottom, the same order as the fields of FrameExtents.
    out = {n[0], n[1], n[2], n[3]};
    return true;
}

bool WorkArea(const std::string& display, WindowGeometry& out)
{
    std::vector<std::string> lines;
    if (!RunOnDisplay(display, "xprop", {"-root", "_NET_WORKAREA"}, &lines)) return false;
    const std::vector<int> n = PropertyNumbers(lines);
    // The property holds four numbers for each desktop, so two desktops give eight; the first
    // four, those of the first desktop, are used.
    if (n.size() < 4) return false;
    out = {n[0], n[1], n[2], n[3]};
    return true;
}

bool DoubleClickPointer(const std::string& display)
{
    // Both clicks come from one xdotool run, 120 ms apart. Two separate calls would add the start
    // of a process between them and might be too slow to count as a double click.
    return RunXdotool(display, {"click", "--repeat", "2", "--delay", "120", "1"});
}

} // namespace vx::test
