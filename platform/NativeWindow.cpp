/*
 * Keeps one handle type for two kinds of window: an SDL window, borrowed or owned, and a virtual
 * one that is just a size. Whether the sdl pointer is null decides which kind a call deals with.
 * Listeners registered on a handle are told when it is destroyed, while the SDL window still
 * exists, so that they can let go of what they made on it.
 */
#include "platform/NativeWindow.h"

#include <SDL.h>

#include <algorithm>
#include <vector>

namespace vx::platform {

class NativeWindow {
public:
    struct Listener {
        NativeWindowGoneFn gone = nullptr;
        void* listener = nullptr;
    };

    SDL_Window* sdl = nullptr;
    // True only for windows from CreateHiddenGlWindow; destruction then closes the SDL window and
    // gives back the video subsystem.
    bool ownsSdl = false;
    // The size of a virtual window, never negative. With an SDL window these stay 0 and the size
    // is asked of SDL.
    int width = 0;
    int height = 0;
    std::vector<Listener> listeners;
};

NativeWindow* WrapSdlWindow(SDL_Window* window)
{
    if (!window) return nullptr;
    auto* w = new NativeWindow();
    w->sdl = window;
    return w;
}

NativeWindow* CreateVirtualWindow(int clientWidth, int clientHeight)
{
    auto* w = new NativeWindow();
    w->width = std::max(0, clientWidth);
    w->height = std::max(0, clientHeight);
    return w;
}

void DestroyNativeWindow(NativeWindow* window)
{
    if (!window) return;
    // A listener may remove itself while being told.
    while (!window->listeners.empty()) {
        // Copied and removed before the call, so the callback may change the list freely. The
        // listener added last is told first.
        const NativeWindow::Listener l = window->listeners.back();
        window->listeners.pop_back();
        l.gone(l.listener, window);
    }
    if (window->ownsSdl && window->sdl) {
        SDL_DestroyWindow(window->sdl);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    delete window;
}

bool GetNativeWindowClientSize(NativeWindow* window, int* width, int* height)
{
    if (!window) return false;
    int w = window->width;
    int h = window->height;
    // Measured in pixels, which can differ from the window's size on a high-density display.
    if (window->sdl) SDL_GL_GetDrawableSize(window->sdl, &w, &h);
    if (width) *width = w;
    if (height) *height = h;
    return true;
}

void SetVirtualWindowClientSize(NativeWindow* window, int clientWidth, int clientHeight)
{
    // An SDL window is left alone, as its size comes from SDL.
    if (!window || window->sdl) return;
    window->width = std::max(0, clientWidth);
    window->height = std::max(0, clientHeight);
}

SDL_Window* GetSdlWindow(NativeWindow* window) { return window ? window->sdl : nullptr; }

void PrepareGlWindowAttributes()
{
    // SDL applies these attributes when a window or context is created; windows that already exist
    // keep theirs.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    // The back buffer is X8R8G8B8: no alpha is kept, and a window without
    // it reads destination alpha as 1, as that format does. (Its first swap
    // is cheaper too, and a compositor has nothing to see through.)
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
}

NativeWindow* CreateHiddenGlWindow(int width, int height, std::string* error)
{
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (error) *error = std::string("SDL video: ") + SDL_GetError();
        return nullptr;
    }
    PrepareGlWindowAttributes();
    SDL_Window* sdl = SDL_CreateWindow("vx", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, std::max(1, width),
                                       std::max(1, height), SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!sdl) {
        if (error) *error = std::string("SDL window: ") + SDL_GetError();
        // Balances the successful initialisation above, as no wrapper exists to do it later.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    NativeWindow* w = WrapSdlWindow(sdl);
    w->ownsSdl = true;
    return w;
}

void AddNativeWindowListener(NativeWindow* window, NativeWindowGoneFn gone, void* listener)
{
    if (!window || !gone || !listener) return;
    auto& l = window->listeners;
    // The listener pointer is the identity: adding it again changes nothing, even with another
    // callback.
    if (std::none_of(l.begin(), l.end(),
                     [listener](const NativeWindow::Listener& x) { return x.listener == listener; }))
        l.push_back({gone, listener});
}

void RemoveNativeWindowListener(NativeWindow* window, void* listener)
{
    if (!window) return;
    auto& l = window->listeners;
    l.erase(std::remove_if(l.begin(), l.end(),
                           [listener](const NativeWindow::Listener& x) { return x.listener == listener; }),
            l.end());
}

} // namespace vx::platform
