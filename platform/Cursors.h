#pragma once
// The pointer's pictures beyond the plain system shapes of Window.h: which
// system shape a Windows cursor id names, a pointer made of the engine's own
// pixels (the cursor manager's hardware cursor), and the program's own
// cursors (files, system shapes, the up arrow) with their animation. On the
// SDL backend pictures become colour cursors; the headless backend keeps only
// the state, which tests read back. Main thread only.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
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

// ---- The program's own cursors: files, system shapes and the up arrow ----
// A Cursor is made once and put in place as often as wanted, like a Windows
// cursor handle: from a .cur or .ani file (CursorFiles.h), from a system
// shape, or the up arrow, which SDL lacks and which is drawn from a picture
// of our own. Putting a cursor in place takes the pointer from the system
// shape and the hardware picture above, and either of those takes it back.
// On SDL each frame of a picture becomes a colour cursor when it is made (a
// system shape's when it is first shown), so switching
// frames allocates nothing. The cursors a process makes must be destroyed
// before windowing shuts down. Main thread only.
struct CursorPicture;   // CursorFiles.h
struct CursorAnimation; // CursorFiles.h
class Cursor;
struct CursorDeleter {
    void operator()(Cursor* cursor) const;
};
using CursorPtr = std::unique_ptr<Cursor, CursorDeleter>;

// The Windows error codes a failed load reports (the caller logs them).
inline constexpr std::uint32_t kCursorErrorFileNotFound = 2; // ERROR_FILE_NOT_FOUND
inline constexpr std::uint32_t kCursorErrorInvalidData = 13; // ERROR_INVALID_DATA
inline constexpr std::uint32_t kCursorErrorNoCursor = 1402;  // ERROR_INVALID_CURSOR_HANDLE: the system made none

struct CursorLoadError {
    std::uint32_t code = 0;
    std::string reason; // in words, for the log
};

// A .cur or .ani file (told apart by its bytes) at size x size pixels; null
// with the error filled in when the file is missing, damaged or too large.
// The cursor's name is the path as given.
CursorPtr LoadCursorFile(const std::string& path, int size, CursorLoadError* error = nullptr);
CursorPtr LoadCursorFromMemory(const std::uint8_t* data, std::size_t length, int size, const std::string& name,
                               CursorLoadError* error = nullptr);
// Cursor files a program will load soon (at start-up) are read and decoded on
// a thread of their own while it does other work; LoadCursorFile of one of
// them (the same path and size) then waits for the thread and makes the
// cursor from its frames. A file the thread could not read is read again
// there, so a failure reads as it always did. Each file is taken once; a new
// batch drops the last one. Safe to start from the main thread only.
struct CursorFileAhead {
    std::string path;
    int size = 0;
};
void DecodeCursorFilesAhead(std::vector<CursorFileAhead> files);
// Waits for the thread and frees what nobody took.
void DropCursorFilesDecodedAhead();
// The cursors of the executable's resources are files beside it: name + ".cur"
// in the program folder (the current folder while the game runs).
CursorPtr LoadCursorResource(const std::string& name, int size, CursorLoadError* error = nullptr);
// IDC_ARROW, IDC_HAND, IDC_WAIT and the other shapes of SystemCursorShapeOf;
// IDC_UPARROW gives the built-in up arrow. Named "IDC_ARROW" and so on.
CursorPtr LoadSystemCursor(std::uint32_t cursorId);
// The built-in up arrow: 32x32, its hot spot on the tip.
CursorPicture UpArrowPicture();

const std::string& CursorName(const Cursor& cursor);
// The frames and steps; a system shape has none.
const CursorAnimation& CursorFrames(const Cursor& cursor);

// Puts the cursor in place and starts its animation at the next
// AnimateCursor. The cursor already in place costs nothing and keeps its
// animation running; null changes nothing.
void SetCursor(const Cursor* cursor);
// The program's cursor in place, or null once a system shape or the hardware
// picture has taken the pointer.
const Cursor* GetCursor();
// Shows the frame of the cursor in place that is due at timeMs (any clock
// that only moves forward; a time before the start restarts the animation).
void AnimateCursor(double timeMs);
// Shows or hides the pointer when that differs from what is on screen; true
// when it changed.
bool ShowCursor(bool show);
bool IsCursorShown();

// What is on screen, as tests read it back (on every backend).
struct PointerState {
    const Cursor* cursor = nullptr;
    std::string name; // of that cursor; empty for none
    int step = 0;
    int frame = 0;
    bool shown = true;
    std::uint32_t cursorsSet = 0; // times a cursor was put in place
    std::uint32_t frameSwitches = 0;
    std::uint32_t showChanges = 0; // times the pointer was shown or hidden
};
PointerState GetPointerState();

namespace detail {
// The windowing backends tell the cursors that the system shape took the
// pointer (visible or not).
void SystemShapeTookPointer(bool visible);
// Forgets the pointer state (headless::Reset calls it).
void ResetPointerState();

// SDL's SDL_SystemCursor value for an IDC_ id (as an int, so that callers
// need not see SDL's headers).
int SdlSystemCursorOf(std::uint32_t cursorId);
} // namespace detail

} // namespace vx::platform
