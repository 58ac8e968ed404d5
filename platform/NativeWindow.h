#pragma once
// The window handle the device draws into, opaque outside the platform layer.
// It wraps either an SDL window (whose OpenGL context the device creates) or,
// on the headless backend, a virtual window that only has a client size.
#include <string>

struct SDL_Window;

namespace vx::platform {

class NativeWindow;

// Borrows an SDL window; the window must have been created with
// SDL_WINDOW_OPENGL after PrepareGlWindowAttributes. Destroy the wrapper before
// the window.
NativeWindow* WrapSdlWindow(SDL_Window* window);
// A window without pixels for the null device.
NativeWindow* CreateVirtualWindow(int clientWidth, int clientHeight);
// Frees the wrapper (and the SDL window when the wrapper owns it). A device made
// on the window first drops its context, so it can no longer draw.
void DestroyNativeWindow(NativeWindow* window);

// The drawable size of an SDL window or the size of a virtual one. False for null.
bool GetNativeWindowClientSize(NativeWindow* window, int* width, int* height);
void SetVirtualWindowClientSize(NativeWindow* window, int clientWidth, int clientHeight);
SDL_Window* GetSdlWindow(NativeWindow* window);

// Asks SDL for an OpenGL 3.3 core context with a double-buffered RGBA8 surface.
// Call before creating a window the device will use.
void PrepareGlWindowAttributes();

// For tests: a hidden SDL window of the given size that can hold an OpenGL 3.3
// core context (SDL's video subsystem is initialised for it). Null on failure,
// with the reason in error. The wrapper owns the window; DestroyNativeWindow
// closes it and releases the video subsystem.
NativeWindow* CreateHiddenGlWindow(int width, int height, std::string* error);

// Device hook: `gone` is called once, with `listener`, when the window goes
// away (see DestroyNativeWindow), before its SDL window closes. A callback and
// its pointer, as SDL's event watches take them: the window knows nothing of
// who listens.
using NativeWindowGoneFn = void (*)(void* listener, NativeWindow* window);
void AddNativeWindowListener(NativeWindow* window, NativeWindowGoneFn gone, void* listener);
void RemoveNativeWindowListener(NativeWindow* window, void* listener);

} // namespace vx::platform
