#include "platform/Signals.h"

#include <atomic>
#include <csignal>
#include <signal.h>

namespace vx::platform {

namespace {
// A lock-free atomic is safe to store from a signal handler.
std::atomic<int> g_Requests{0};
static_assert(std::atomic<int>::is_always_lock_free);
std::atomic<bool> g_Installed{false};

extern "C" void OnTerminationSignal(int) { g_Requests.fetch_add(1, std::memory_order_relaxed); }
} // namespace

void InstallTerminationHandler()
{
    if (g_Installed.exchange(true)) return;
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    // Restart interrupted system calls: the loop polls the flag anyway.
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

void RemoveTerminationHandler()
{
    if (!g_Installed.exchange(false)) return;
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
    g_Requests.store(0, std::memory_order_relaxed);
}

bool TakeTerminationRequest() { return g_Requests.exchange(0, std::memory_order_relaxed) != 0; }

bool IsTerminationRequested() { return g_Requests.load(std::memory_order_relaxed) != 0; }

void RequestTermination() { g_Requests.fetch_add(1, std::memory_order_relaxed); }

} // namespace vx::platform
