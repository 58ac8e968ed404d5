#pragma once
// The engine services the application frame drives. The renderer, the time
// system, the frame timer, the texture and cursor managers are used as their
// own classes, and so are the audio manager, the widget factory, the GUI's
// windows and the Flash host (every live movie is paused through
// graphics::CFlash::PauseAll).
#include "core/math/Vector.h"
#include "gui/Window.h"

#include <cstdint>
#include <memory>

namespace vx::graphics {
class CCursorManager;
class CRenderer;
} // namespace vx::graphics

namespace vx::sound {
class CAudioManager;
} // namespace vx::sound

namespace vx::core {

class CStandaloneApplicationWindows;

// The main window is a GUI window: the window manager holds it, updates and
// draws it, and sends it input in two phases (0: the topmost widget under the
// point, 1: every widget that subscribed), points in its own coordinates.
using MainWindowPtr = gui::WindowPtr;

// What one application hands the window manager and the frame's loop. Not
// owned: the application owns the renderer and the platform layer; the cursor
// manager and the audio manager are the process's.
struct FrameServices {
    graphics::CRenderer* renderer = nullptr;
    graphics::CCursorManager* cursors = nullptr;
    CStandaloneApplicationWindows* system = nullptr;
    sound::CAudioManager* audio = nullptr; // the process's, from Init on
};

} // namespace vx::core
