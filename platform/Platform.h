#pragma once
// The platform layer: the few system services the engine needs, behind our own
// names. Two backends exist: SDL2 (a real display) and headless (tests and runs
// without a display: a virtual 1920x1080 desktop, injected input, recorded
// message boxes).
#include <cstdint>
#include <string>
#include <vector>

namespace vx::platform {

enum class Backend { Sdl, Headless };

// Headless when VX_PLATFORM=headless, or when neither DISPLAY nor
// WAYLAND_DISPLAY is set; SDL2 otherwise. Decided once, on first call.
Backend ActiveBackend();
const char* BackendName(Backend backend);
// Tests may force a backend before anything uses it.
void ForceBackend(Backend backend);

// Milliseconds of a monotonic clock (wraps like the system tick count).
std::uint32_t GetTickCountMs();

// Reads an environment variable; the rest of the program reads none directly.
std::string GetEnvironment(const char* name);

// Modal message box with one OK button. Texts are UTF-8. On the headless
// backend the box is written to standard error and recorded. Safe from any thread.
// Returns 1 (IDOK) when the box was closed.
int ShowMessageBox(const std::string& caption, const std::string& text);

struct RecordedMessageBox {
    std::string caption;
    std::string text;
};
std::vector<RecordedMessageBox> RecordedMessageBoxes();
void ClearRecordedMessageBoxes();
// Tests: what shows a box on the SDL backend in SDL's place (null: SDL's own);
// it returns 0 once the box was shown and closed, as SDL does.
using MessageBoxShower = int (*)(const std::string& caption, const std::string& text);
void SetMessageBoxShowerForTesting(MessageBoxShower shower);

} // namespace vx::platform
