#include "platform/Platform.h"

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace vx::platform {

namespace {
std::atomic<int> g_Backend{-1};
std::mutex g_BoxLock;
std::vector<RecordedMessageBox> g_Boxes;

bool HasDisplay()
{
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}
} // namespace

Backend ActiveBackend()
{
    int b = g_Backend.load();
    if (b < 0) {
        const char* forced = std::getenv("VX_PLATFORM");
        const bool headless = (forced && std::string(forced) == "headless") || !HasDisplay();
        int expected = -1;
        g_Backend.compare_exchange_strong(expected, headless ? 1 : 0);
        b = g_Backend.load();
    }
    return b == 1 ? Backend::Headless : Backend::Sdl;
}

const char* BackendName(Backend backend) { return backend == Backend::Headless ? "headless" : "sdl"; }

void ForceBackend(Backend backend) { g_Backend.store(backend == Backend::Headless ? 1 : 0); }

std::uint32_t GetTickCountMs()
{
    using namespace std::chrono;
    return static_cast<std::uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::string GetEnvironment(const char* name)
{
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

int ShowMessageBox(const std::string& caption, const std::string& text)
{
    // One box at a time: a second thread waits until the first is closed.
    std::lock_guard<std::mutex> lock(g_BoxLock);
    if (ActiveBackend() == Backend::Headless) {
        std::fprintf(stderr, "%s\n%s\n", caption.c_str(), text.c_str());
        std::fflush(stderr);
        g_Boxes.push_back({caption, text});
        return 1;
    }
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, caption.c_str(), text.c_str(), nullptr) != 0) {
        // No usable display after all: the box still reaches the user's terminal.
        std::fprintf(stderr, "%s\n%s\n", caption.c_str(), text.c_str());
        std::fflush(stderr);
    }
    return 1;
}

std::vector<RecordedMessageBox> RecordedMessageBoxes()
{
    std::lock_guard<std::mutex> lock(g_BoxLock);
    return g_Boxes;
}

void ClearRecordedMessageBoxes()
{
    std::lock_guard<std::mutex> lock(g_BoxLock);
    g_Boxes.clear();
}

} // namespace vx::platform
