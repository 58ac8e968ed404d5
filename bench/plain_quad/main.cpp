// The baseline of the frame benchmark (scripts/bench-frame.sh): a plain SDL2
// program that draws one full-screen textured quad, alpha-blended like the
// engine's pictures, at 60 frames per second through SDL's own renderer, until
// it is asked to quit. It prints the same two lines the engine logs: when the
// first frame has been presented, and how many frames were presented.
// With "present" after the size it draws nothing and only presents: the
// trivial window, what any program that shows a frame pays its X server.
//
// Usage: vx_plain_quad [width height [present]]   (default 1920 1080)
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    int width = 1920, height = 1080;
    const bool presentOnly = argc == 4 && std::string(argv[3]) == "present";
    if (argc == 3 || presentOnly) {
        width = std::atoi(argv[1]);
        height = std::atoi(argv[2]);
        if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
            std::fprintf(stderr, "vx_plain_quad: bad size\n");
            return 2;
        }
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "vx_plain_quad: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window =
        SDL_CreateWindow("plain quad", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, 0);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    if (!renderer) {
        std::fprintf(stderr, "vx_plain_quad: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    // The trivial window makes no picture either: its first frame is the
    // window and the context alone.
    SDL_Texture* texture = nullptr;
    if (!presentOnly) {
        texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, width, height);
        if (!texture) {
            std::fprintf(stderr, "vx_plain_quad: %s\n", SDL_GetError());
            SDL_Quit();
            return 1;
        }
        // A picture with some variety, opaque.
        std::vector<Uint32> pixels(static_cast<std::size_t>(width) * height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixels[static_cast<std::size_t>(y) * width + x] =
                    0xFF000000u | (static_cast<Uint32>(x * 255 / width) << 16) |
                    (static_cast<Uint32>(y * 255 / height) << 8) | static_cast<Uint32>((x ^ y) & 0xFF);
        SDL_UpdateTexture(texture, nullptr, pixels.data(), width * 4);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    }

    const Uint64 frequency = SDL_GetPerformanceFrequency();
    const Uint64 period = frequency / 60;
    Uint64 next = SDL_GetPerformanceCounter();
    long long frames = 0;
    for (bool running = true; running;) {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            if (e.type == SDL_QUIT) running = false;
        if (!presentOnly) {
            SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
            SDL_RenderClear(renderer);
            SDL_RenderCopy(renderer, texture, nullptr, nullptr);
        }
        SDL_RenderPresent(renderer);
        if (++frames == 1) {
            std::printf("first frame presented\n");
            std::fflush(stdout);
        }
        next += period;
        const Uint64 now = SDL_GetPerformanceCounter();
        if (next > now)
            SDL_Delay(static_cast<Uint32>((next - now) * 1000 / frequency));
        else
            next = now;
    }
    std::printf("%lld frames presented\n", frames);
    if (texture) SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
