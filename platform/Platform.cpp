#include "platform/Platform.h"

#include "platform/MessageBoxProcess.h"
#include "platform/Signals.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

namespace vx::platform {

namespace {
std::atomic<int> g_Backend{-1};
std::mutex g_BoxLock;
std::atomic<MessageBoxShower> g_BoxShower{nullptr};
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
    const auto toTerminal = [](const std::string& c, const std::string& t) {
        std::fprintf(stderr, "%s\n%s\n", c.c_str(), t.c_str());
        std::fflush(stderr);
    };
    // Once SIGTERM or SIGINT came, no box may hold the program's orderly end up.
    if (IsTerminationRequested()) {
        toTerminal(caption, text);
        return 1;
    }
    // The box runs a loop of its own that nothing can break, in a process of
    // its own (MessageBoxProcess.h) that a thread waits for, while this one
    // waits for it or for a termination request; then the box is ended and
    // the program quits through its ordinary path.
    struct Box {
        std::mutex lock;
        std::condition_variable closed;
        bool done = false;
        bool abandoned = false;
        int process = -1;
    };
    const auto box = std::make_shared<Box>();
    const MessageBoxShower shower = g_BoxShower;
    std::thread([box, caption, text, toTerminal, shower] {
        bool shown = false;
        if (shower) {
            shown = shower(caption, text) == 0;
        } else {
            std::unique_lock<std::mutex> starting(box->lock);
            if (!box->abandoned) box->process = detail::StartMessageBoxProcess(caption, text);
            const int process = box->process;
            starting.unlock();
            shown = process > 0 && detail::WaitMessageBoxProcess(process);
        }
        const std::lock_guard<std::mutex> done(box->lock);
        // No usable display after all: the box still reaches the user's terminal.
        if (!shown && !box->abandoned) toTerminal(caption, text);
        if (box->process > 0) detail::ReapMessageBoxProcess(box->process);
        box->process = -1;
        box->done = true;
        box->closed.notify_all();
    }).detach();
    std::unique_lock<std::mutex> wait(box->lock);
    while (!box->done) {
        if (IsTerminationRequested()) {
            box->abandoned = true;
            detail::EndMessageBoxProcess(box->process);
            toTerminal(caption, text);
            return 1;
        }
        box->closed.wait_for(wait, std::chrono::milliseconds(50));
    }
    return 1;
}

void SetMessageBoxShowerForTesting(MessageBoxShower shower) { g_BoxShower = shower; }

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
