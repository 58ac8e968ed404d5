// "--report-frames N" on the real executable: the frame count is in the log
// every N frames while the game runs; a value that is not a number from 1 on
// reports nothing and says so.
#include "game/app/Version.h"
#include "platform/Process.h"
#include "tests/e2e/GameRun.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FrameReportOption, TheCountIsLoggedEveryNFramesOrTheValueIsRefused)
{
    const std::string on = "[game][1]: frame count every 5 frames (--report-frames)\n";
    const std::string refused = "[game][2]: --report-frames wants a number of frames from 1 on: no frame reports\n";
    const struct {
        const char* value;
        bool reports;
    } cases[] = {{"5", true}, {"0", false}, {"5x", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        vx::test::GameHome home;
        vx::platform::CChildProcess game;
        ASSERT_TRUE(
            game.Start({vx::test::kGame, game::kReportFramesOption, c.value}, home.Environment(vx::test::Headless())));
        ASSERT_TRUE(home.WaitForFirstFrame(game, 60000));
        // Flushed as it is written: there while the game runs.
        EXPECT_EQ(home.WaitForLog("]: 10 frames presented\n", c.reports ? 60000 : 1000), c.reports) << home.Log();
        EXPECT_TRUE(game.Terminate());
        int code = -1;
        EXPECT_TRUE(game.Wait(30000, &code));
        EXPECT_EQ(code, 0);
        const std::string log = home.Log();
        EXPECT_EQ(log.find(on) != std::string::npos, c.reports) << log;
        EXPECT_EQ(log.find(refused) != std::string::npos, !c.reports) << log;
    }
}

} // namespace
