// The SDL backend's message box and termination requests: SDL's box runs a
// loop nobody can break, so a SIGTERM or SIGINT while it is up must still end
// the program in order. The box is a stand-in that stays up until the test
// closes it, as a player who never answers would leave it.
#include "platform/Platform.h"
#include "platform/Signals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>

namespace {

using namespace vx::platform;

std::atomic<bool> g_Closed{false};
std::atomic<int> g_Shown{0};

int UnansweredBox(const std::string&, const std::string&)
{
    ++g_Shown;
    while (!g_Closed) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return 0;
}

TEST(PlatformMessageBox, ASignalWhileABoxIsUpEndsItAndLeavesTheRequestForThePump)
{
    ForceBackend(Backend::Sdl);
    SetMessageBoxShowerForTesting(UnansweredBox);
    InstallTerminationHandler();
    std::thread signal([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        std::raise(SIGTERM);
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ShowMessageBox("Error", "Command is not registered: 'no_such_command'"), 1);
    const auto waited = std::chrono::steady_clock::now() - start;
    signal.join();
    EXPECT_GE(waited, std::chrono::milliseconds(250)) << "the box was up until the signal";
    EXPECT_LT(waited, std::chrono::seconds(5)) << "the signal ended it";
    EXPECT_EQ(ShowMessageBox("Error", "a second box"), 1) << "returns at once";
    EXPECT_EQ(g_Shown, 1) << "no box is put up once the end is asked for";
    EXPECT_TRUE(TakeTerminationRequest()) << "the request is left for the message pump";

    // Answered, a box returns as soon as it is closed.
    g_Closed = true;
    EXPECT_EQ(ShowMessageBox("Error", "answered"), 1);
    EXPECT_EQ(g_Shown, 2);
    RemoveTerminationHandler();
    SetMessageBoxShowerForTesting(nullptr);
    ForceBackend(Backend::Headless);
}

} // namespace
