#pragma once
// Input injected into an X server the way remote desktops and test tools do it
// (the XTest extension, through xdotool), and windows resized from outside as
// a window manager would. Each call runs xdotool on the display and waits for
// it; false when it is missing or fails.
#include <string>

namespace vx::test {

// True when xdotool is installed.
bool CanInjectInput();

// Moves the pointer to a screen point.
bool MovePointer(const std::string& display, int x, int y);
// Presses and releases a mouse button (1 left, 2 middle, 3 right) where the pointer is.
bool ClickPointer(const std::string& display, int button = 1);
// The button alone pressed, or released, where the pointer is: a drag is a
// press, motions and a release, as a mouse sends them.
bool PressPointer(const std::string& display, int button = 1);
bool ReleasePointer(const std::string& display, int button = 1);
// Resizes the window whose title is the text to a client size of width by height.
bool ResizeWindowByTitle(const std::string& display, const std::string& title, int width, int height);

// What a window manager does at the player's bidding, to the (first) window
// whose title is the text: give it the focus, move its frame's corner to a
// screen point, withdraw it and map it again (the window manager handles the
// mapping as a new window's).
bool ActivateWindowByTitle(const std::string& display, const std::string& title);
bool MoveWindowByTitle(const std::string& display, const std::string& title, int x, int y);
bool UnmapWindowByTitle(const std::string& display, const std::string& title);
bool MapWindowByTitle(const std::string& display, const std::string& title);
// The title of the window that has the input focus.
bool FocusedWindowTitle(const std::string& display, std::string& title);

// Where the X server has the (client area of the) window whose title is the
// text and how large it is: the truth, where SDL reports the size it asked for.
struct WindowGeometry {
    int x = 0, y = 0, width = 0, height = 0;
};
bool WindowGeometryByTitle(const std::string& display, const std::string& title, WindowGeometry& out);
// The top-level window whose name (its UTF-8 one where it has one) is the
// text, as xwininfo lists the windows: where it is and how large. False when
// there is none now.
bool FindWindowByName(const std::string& display, const std::string& name, WindowGeometry& out);
// The frame a window manager draws around that window, in pixels.
struct FrameExtents {
    int left = 0, right = 0, top = 0, bottom = 0;
};
bool FrameExtentsByTitle(const std::string& display, const std::string& title, FrameExtents& out);
// The desktop without panels, as the window manager announces it.
bool WorkArea(const std::string& display, WindowGeometry& out);
// Two clicks of the left button, as a player double-clicks.
bool DoubleClickPointer(const std::string& display);

} // namespace vx::test
