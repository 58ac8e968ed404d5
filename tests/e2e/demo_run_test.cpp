// The real vxgame on the demo data, headless and started from another folder
// (it must find game.pack beside itself): it runs, quits on SIGTERM, and its
// log tells a clean start-up and shut-down without a single error.
#include "platform/Process.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

using vx::platform::CChildProcess;
using Clock = std::chrono::steady_clock;

constexpr const char* kGame = VX_DEMO_DIR "/vxgame";
constexpr const char* kSuppressions = VX_SOURCE_DIR "/tests/lsan.supp";

std::vector<std::string> LinesWith(const std::string& log, const std::string& text)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < log.size()) {
        std::size_t end = log.find('\n', start);
        if (end == std::string::npos) end = log.size();
        const std::string line = log.substr(start, end - start);
        if (line.find(text) != std::string::npos) out.push_back(line);
        start = end + 1;
    }
    return out;
}

TEST(DemoRun, StartsOnTheDemoDataRunsAndShutsDownWithoutErrors)
{
    ASSERT_TRUE(std::filesystem::exists(std::string(VX_DEMO_DIR) + "/game.pack"));
    vx::test::TempDir home;
    vx::test::TempDir elsewhere; // the working folder: the game must not rely on it
    const CChildProcess::Environment env = {
        {"VX_PLATFORM", std::string("headless")}, {"LSAN_OPTIONS", "suppressions=" + std::string(kSuppressions)},
        {"XDG_DATA_HOME", home.Utf8("data")},     {"HOME", home.Utf8()},
        {"XDG_RUNTIME_DIR", home.Utf8()},
    };
    const std::string logPath = home.Utf8("data/Vellmora Demo/Lanterns of Vellmora/log.vxlog");

    CChildProcess game;
    ASSERT_TRUE(game.Start({kGame}, env, false, elsewhere.Utf8()));
    // Start-up is flushed to disk before the loop begins.
    const auto end = Clock::now() + std::chrono::seconds(60);
    while (Clock::now() < end && vx::test::ReadFileBytes(logPath).find("app init complete...") == std::string::npos &&
           game.IsRunning())
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(game.IsRunning()) << vx::test::ReadFileBytes(logPath);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    ASSERT_TRUE(game.IsRunning()) << "the loop ended by itself\n" << vx::test::ReadFileBytes(logPath);
    ASSERT_TRUE(game.Terminate());
    int code = -1;
    ASSERT_TRUE(game.Wait(30000, &code));
    EXPECT_EQ(code, 0);

    const std::string log = vx::test::ReadFileBytes(logPath);
    const auto at = [&](const char* line) { return log.find(line); };
    ASSERT_NE(at("[app][1]: app created\n"), std::string::npos) << log;
    ASSERT_NE(at("[app][1]: app init complete...\n"), std::string::npos) << log;
    ASSERT_NE(at("[app][1]: shutdown complete...\n"), std::string::npos) << log;
    EXPECT_LT(at("app created\n"), at("app init complete...\n")) << log;
    EXPECT_LT(at("app init complete...\n"), at("shutdown complete...\n")) << log;
    EXPECT_EQ(LinesWith(log, "][3]: "), std::vector<std::string>()) << log;
    // A message box is logged as "caption: ..." on "message"; none is expected.
    EXPECT_EQ(LinesWith(log, "[message]["), std::vector<std::string>()) << log;
    // Nothing was written into the working folder.
    EXPECT_EQ(elsewhere.List(), std::vector<std::string>());
}

} // namespace
