#include "platform/Window.h"

#include "platform/Platform.h"

#include <SDL.h>

#include <cstdio>

namespace vx::platform {

void RunEmptyWindow(const char* title)
{
    if (ActiveBackend() == Backend::Headless) return;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "SDL_Init failed: %s\n", SDL_GetError());
        return;
    }
    SDL_Window* window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720, 0);
    if (window) {
        SDL_Event e;
        bool running = true;
        while (running && SDL_WaitEvent(&e))
            if (e.type == SDL_QUIT) running = false;
        SDL_DestroyWindow(window);
    }
    SDL_Quit();
}

} // namespace vx::platform
