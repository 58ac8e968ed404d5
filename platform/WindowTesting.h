#pragma once
// What tests and benchmarks drive the window layer with: the headless
// backend's virtual desktop and injected input, and the SDL backend's input
// translation without SDL's headers. The program itself never calls these.
#include "platform/Window.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vx::platform {

// ---- Headless backend: the virtual desktop and injected input ----
namespace headless {
// Back to the defaults: desktop 1920x1080x32, work area (0, 0, 1920, 1040),
// captioned frame left 8, top 31, right 8, bottom 8; no windows, empty queue.
void Reset();
void SetDesktopMode(const CDisplayMode& mode);
void SetWorkArea(const Rect& area);
void SetDisplayModes(const std::vector<CDisplayMode>& modes);
void SetFrame(int left, int top, int right, int bottom);
// Input as a user would make it, through the same translation as SDL input:
// buttons 0 left, 1 right, 2 middle; client coordinates of the main window;
// a time of 0 takes the clock. A second press of a button within 500 ms and
// 4 pixels of the first arrives as its double-click message.
void InjectMouseButton(int button, bool down, int clientX, int clientY, std::uint32_t time = 0);
void InjectMouseMove(int clientX, int clientY, std::uint32_t time = 0);
// delta in wheel units (WHEEL_DELTA per notch, positive away from the user).
void InjectMouseWheel(int delta, std::uint32_t time = 0);
void InjectKey(int virtualKey, bool down, std::uint32_t time = 0);
void InjectText(const std::u16string& text, std::uint32_t time = 0);
// The user minimises the window or switches to another program and back.
void InjectMinimize();
void InjectFocus(bool focused);
// A change of the desktop mode as the display reports it.
void InjectDisplayChange(const CDisplayMode& mode);
// The clipboard holds something that is not text.
void SetClipboardNonText();
} // namespace headless

// ---- The SDL translation, for tests ----
// One SDL input event, described without SDL's headers.
struct SdlInputForTest {
    enum class Kind { ButtonDown, ButtonUp, Motion, Wheel, KeyDown, KeyUp, Text };
    Kind kind = Kind::Motion;
    int sdlButton = 1;   // SDL numbering: 1 left, 2 middle, 3 right
    int x = 0, y = 0;    // client coordinates
    float wheelY = 0.0f; // notches, positive away from the user
    bool wheelFlipped = false;
    const char* keyName = nullptr; // SDL key name: "A", "F5", "Left Shift", ";"
    bool repeat = false;
    const char* text = nullptr; // UTF-8
    std::uint32_t time = 0;
};
// The messages the SDL backend makes of the event. The translation keeps its
// state (held buttons and keys, the last press) between calls, apart from the
// live one; ResetSdlTranslationForTest starts it afresh.
std::vector<WindowMessage> TranslateSdlInputForTest(const SdlInputForTest& input);
void ResetSdlTranslationForTest();

} // namespace vx::platform
