#pragma once
// The pointer's pictures beyond the plain system shapes of Window.h: which
// system shape a Windows cursor id names, and a pointer made of the engine's
// own pixels (the cursor manager's hardware cursor). On the SDL backend the
// picture becomes a colour cursor; the headless backend keeps only the state,
// which tests read back. Main thread only.
#include <cstdint>
#include <vector>

namespace vx::platform {

// The system pointer shapes there are on every backend.
enum class SystemCursorShape : std::uint8_t {
    Arrow,
    IBeam,
    Wait,
    Crosshair,
    WaitArrow,
    SizeNWSE,
    SizeNESW,
    SizeWE,
    SizeNS,
    SizeAll,
    No,
    Hand,
};

// The shape an IDC_ id names (IDC_ARROW, IDC_HAND, IDC_IBEAM, IDC_WAIT and the
// other standard ones); an id the system does not know gives the arrow.
SystemCursorShape SystemCursorShapeOf(std::uint32_t cursorId);

// Larger pictures are refused: no pointer is that big, and the size bounds
// the copy.
inline constexpr int kMaxHardwareCursorSize = 256;

// The pointer picture: width x height pixels 0xAARRGGBB (bytes B, G, R, A in
// memory), rows top first, the hot spot in pixels from the top-left. False,
// with the previous picture kept, for no pixels, a size outside
// 1..kMaxHardwareCursorSize, a hot spot outside the picture, or when the
// system cannot make the cursor (on SDL also before windowing has started). A picture set while shown shows at once.
bool SetHardwareCursor(const std::uint32_t* pixels, int width, int height, int hotX, int hotY);
// Shows the picture as the pointer, or gives the pointer back to the system
// shape (SetSystemCursor's). Shown before there is a picture, the first
// picture shows when it is set.
void ShowHardwareCursor(bool show);
// Drops the picture (and gives the pointer back to the system shape).
void ReleaseHardwareCursor();

struct HardwareCursorState {
    bool hasPicture = false;
    bool shown = false;
    int width = 0;
    int height = 0;
    int hotX = 0;
    int hotY = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t pictureCount = 0; // pictures accepted so far
};
HardwareCursorState GetHardwareCursorState();

namespace detail {
// SDL's SDL_SystemCursor value for an IDC_ id (as an int, so that callers
// need not see SDL's headers).
int SdlSystemCursorOf(std::uint32_t cursorId);
} // namespace detail

} // namespace vx::platform
