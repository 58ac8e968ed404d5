#include "platform/Cursors.h"

#include "platform/Platform.h"
#include "platform/Window.h"
#include "platform/WindowMessages.h"

#include <SDL.h>

#include <cstddef>

namespace vx::platform {

namespace {

struct CursorState {
    HardwareCursorState state;
    SDL_Cursor* cursor = nullptr; // SDL backend only
};

CursorState& C()
{
    // Never destroyed: SDL may be gone by then, and so may its cursors.
    static CursorState* state = new CursorState();
    return *state;
}

bool SdlVideo() { return ActiveBackend() == Backend::Sdl && SDL_WasInit(SDL_INIT_VIDEO) != 0; }

SDL_SystemCursor SdlShape(SystemCursorShape shape)
{
    switch (shape) {
    case SystemCursorShape::IBeam: return SDL_SYSTEM_CURSOR_IBEAM;
    case SystemCursorShape::Wait: return SDL_SYSTEM_CURSOR_WAIT;
    case SystemCursorShape::Crosshair: return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case SystemCursorShape::WaitArrow: return SDL_SYSTEM_CURSOR_WAITARROW;
    case SystemCursorShape::SizeNWSE: return SDL_SYSTEM_CURSOR_SIZENWSE;
    case SystemCursorShape::SizeNESW: return SDL_SYSTEM_CURSOR_SIZENESW;
    case SystemCursorShape::SizeWE: return SDL_SYSTEM_CURSOR_SIZEWE;
    case SystemCursorShape::SizeNS: return SDL_SYSTEM_CURSOR_SIZENS;
    case SystemCursorShape::SizeAll: return SDL_SYSTEM_CURSOR_SIZEALL;
    case SystemCursorShape::No: return SDL_SYSTEM_CURSOR_NO;
    case SystemCursorShape::Hand: return SDL_SYSTEM_CURSOR_HAND;
    case SystemCursorShape::Arrow: break;
    }
    return SDL_SYSTEM_CURSOR_ARROW;
}

// The system shape back in place, as SetSystemCursor last asked for it.
void RestoreSystemCursor() { SetSystemCursor(GetSystemCursor(), IsSystemCursorVisible()); }

void FreeSdlCursor(SDL_Cursor* cursor)
{
    // Stopping the video subsystem freed every cursor already.
    if (cursor && SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_FreeCursor(cursor);
}

} // namespace

SystemCursorShape SystemCursorShapeOf(std::uint32_t cursorId)
{
    switch (cursorId) {
    case IDC_IBEAM: return SystemCursorShape::IBeam;
    case IDC_WAIT: return SystemCursorShape::Wait;
    case IDC_CROSS: return SystemCursorShape::Crosshair;
    case IDC_APPSTARTING: return SystemCursorShape::WaitArrow;
    case IDC_SIZENWSE: return SystemCursorShape::SizeNWSE;
    case IDC_SIZENESW: return SystemCursorShape::SizeNESW;
    case IDC_SIZEWE: return SystemCursorShape::SizeWE;
    case IDC_SIZENS: return SystemCursorShape::SizeNS;
    case IDC_SIZEALL: return SystemCursorShape::SizeAll;
    case IDC_NO: return SystemCursorShape::No;
    case IDC_HAND: return SystemCursorShape::Hand;
    default: return SystemCursorShape::Arrow; // IDC_ARROW, IDC_UPARROW and unknown ids
    }
}

int detail::SdlSystemCursorOf(std::uint32_t cursorId)
{
    return static_cast<int>(SdlShape(SystemCursorShapeOf(cursorId)));
}

bool SetHardwareCursor(const std::uint32_t* pixels, int width, int height, int hotX, int hotY)
{
    if (!pixels || width < 1 || height < 1 || width > kMaxHardwareCursorSize || height > kMaxHardwareCursorSize ||
        hotX < 0 || hotY < 0 || hotX >= width || hotY >= height)
        return false;
    CursorState& c = C();
    if (ActiveBackend() == Backend::Sdl) {
        // Without SDL's video there is no pointer to give a picture.
        if (!SdlVideo()) return false;
        // SDL_PIXELFORMAT_ARGB8888 is the packed 0xAARRGGBB word, as given.
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(pixels), width, height, 32,
                                                                  width * 4, SDL_PIXELFORMAT_ARGB8888);
        if (!surface) return false;
        SDL_Cursor* cursor = SDL_CreateColorCursor(surface, hotX, hotY);
        SDL_FreeSurface(surface);
        if (!cursor) return false;
        if (c.state.shown) {
            SDL_SetCursor(cursor);
            SDL_ShowCursor(SDL_ENABLE);
        }
        FreeSdlCursor(c.cursor);
        c.cursor = cursor;
    }
    HardwareCursorState& s = c.state;
    s.hasPicture = true;
    s.width = width;
    s.height = height;
    s.hotX = hotX;
    s.hotY = hotY;
    s.pixels.assign(pixels, pixels + static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    ++s.pictureCount;
    return true;
}

void ShowHardwareCursor(bool show)
{
    CursorState& c = C();
    const bool was = c.state.shown;
    c.state.shown = show;
    if (!SdlVideo() || !c.cursor) return;
    if (show) {
        // Also after the system shape took the pointer over (deactivation shows it).
        if (SDL_GetCursor() != c.cursor) SDL_SetCursor(c.cursor);
        SDL_ShowCursor(SDL_ENABLE);
    } else if (was) {
        RestoreSystemCursor();
    }
}

void ReleaseHardwareCursor()
{
    CursorState& c = C();
    const bool was = c.state.shown;
    const std::uint32_t count = c.state.pictureCount;
    c.state = HardwareCursorState();
    c.state.pictureCount = count;
    if (c.cursor) {
        if (was && SdlVideo()) RestoreSystemCursor();
        FreeSdlCursor(c.cursor);
        c.cursor = nullptr;
    }
}

HardwareCursorState GetHardwareCursorState() { return C().state; }

} // namespace vx::platform
