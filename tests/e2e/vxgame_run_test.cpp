// The real executable: its loop runs headless until a termination signal, and
// on an X server of its own it shows its window and keeps to one copy.
#include "platform/Platform.h"
#include "platform/Process.h"
#include "tests/e2e/GameRun.h"
#include "tests/support/Xvfb.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using vx::platform::CChildProcess;
using vx::test::GameHome;
using vx::test::Headless;
using vx::test::kGame;
using vx::test::kSuppressions;
using Clock = std::chrono::steady_clock;

class HeadlessRun : public ::testing::TestWithParam<bool> {};

TEST_P(HeadlessRun, LoopRunsUntilTheSignalThenShutsDown)
{
    GameHome home;
    CChildProcess game;
    ASSERT_TRUE(game.Start({kGame}, home.Environment(Headless())));
    ASSERT_TRUE(home.WaitForLog("change screen mode complete", 30000)) << home.Log();
    // Frames go on: the process is still there after a while.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(game.IsRunning());
    ASSERT_TRUE(GetParam() ? game.Terminate() : game.Interrupt());
    int code = -1;
    ASSERT_TRUE(game.Wait(30000, &code));
    EXPECT_EQ(code, 0);
    const std::string log = home.Log();
    const auto at = [&](const char* line) { return log.find(line); };
    EXPECT_NE(at("[app][1]: app created\n"), std::string::npos) << log;
    EXPECT_LT(at("app init complete...\n"), at("shutdown complete...\n")) << log;
    EXPECT_NE(at("[app][1]: shutdown complete...\n"), std::string::npos) << log;
    EXPECT_LT(at("shutdown complete...\n"), at("app destroyed\n")) << log;
}

INSTANTIATE_TEST_SUITE_P(Signals, HeadlessRun, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "SIGTERM" : "SIGINT");
                         });

TEST(XvfbRun, WindowShowsItsTitleAndASecondCopyWakesTheFirst)
{
    vx::test::XvfbServer x;
    if (!x.Start(2560, 1440)) GTEST_SKIP() << "Xvfb is not available";
    GameHome home;
    // Windowed: without settings the game starts full screen.
    home.WriteSettings("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<GameSettings screen_mode=\"0\"/>\n");
    const CChildProcess::Environment env = home.Environment(vx::test::ChildOnDisplay(x.Display(), kSuppressions));
    CChildProcess first;
    ASSERT_TRUE(first.Start({kGame}, env));
    ASSERT_TRUE(home.WaitForLog("change screen mode complete", 60000)) << home.Log();

    const std::string xwininfo = vx::platform::FindProgram("xwininfo");
    if (!xwininfo.empty()) {
        CChildProcess query;
        ASSERT_TRUE(query.Start({xwininfo, "-display", x.Display(), "-root", "-tree"}, {}, true));
        std::string all, line;
        while (query.ReadLine(line, 10000)) all += line + "\n";
        query.Wait(10000);
        // The window of 1920x1080, centred on the 2560x1440 screen.
        EXPECT_NE(all.find("\"Lanterns of Vellmora\""), std::string::npos) << all;
        EXPECT_NE(all.find("1920x1080+320+180"), std::string::npos) << all;
    }

    const auto start = Clock::now();
    CChildProcess second;
    ASSERT_TRUE(second.Start({kGame}, env));
    int code = -1;
    ASSERT_TRUE(second.Wait(30000, &code)) << "the second copy keeps running";
    EXPECT_EQ(code, 0);
    EXPECT_LT(std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - start).count(), 20);
    // Give the first copy's loop a moment to take the knock.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    ASSERT_TRUE(first.IsRunning());
    first.Terminate();
    ASSERT_TRUE(first.Wait(30000, &code));
    EXPECT_EQ(code, 0);
    const std::string log = home.Log();
    EXPECT_NE(log.find("another instance started"), std::string::npos) << log;
    EXPECT_NE(log.find("shutdown complete..."), std::string::npos) << log;
    // The second copy left the first one's log alone.
    EXPECT_EQ(log.find("[app][1]: app created\n"), log.rfind("[app][1]: app created\n")) << log;
    EXPECT_EQ(log.find('\0'), std::string::npos);
    EXPECT_NE(log.find("change screen mode complete"), std::string::npos);
}

} // namespace
