// The options of reproducible runs on the real executable: "--seed N" and
// "--fixed-step" say at start what they do, and a value that is not a seed
// leaves the clock's seed with a warning.
#include "game/app/Version.h"
#include "platform/Process.h"
#include "tests/e2e/GameRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vx::platform::CChildProcess;
using vx::test::GameHome;

struct OptionCase {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> present;
    std::vector<std::string> absent;
};

// Runs vxgame headless with the options until its main menu is up, then ends it.
std::string RunWithOptions(const std::vector<std::string>& options)
{
    GameHome home;
    std::vector<std::string> args{vx::test::kGame};
    args.insert(args.end(), options.begin(), options.end());
    CChildProcess game;
    EXPECT_TRUE(game.Start(args, home.Environment(vx::test::Headless())));
    EXPECT_TRUE(home.WaitForFirstFrame(game, 60000));
    EXPECT_TRUE(game.Terminate());
    int code = -1;
    EXPECT_TRUE(game.Wait(30000, &code));
    EXPECT_EQ(code, 0);
    return home.Log();
}

TEST(ReproducibleRun, OptionsAreWrittenToTheLogAtStart)
{
    const std::string seedLine = "[game][1]: random seed 1234 (--seed)\n";
    const std::string stepLine = "[game][1]: fixed frame step 16 ms (--fixed-step)\n";
    const std::string badSeed = "[game][2]: --seed wants a number from 0 to 4294967295: the clock seeds\n";
    const OptionCase cases[] = {
        {"both", {game::kSeedOption, "1234", game::kFixedStepOption}, {seedLine, stepLine}, {badSeed}},
        {"none", {}, {}, {seedLine, stepLine, badSeed}},
        // Not a number, out of range, or missing: the clock seeds.
        {"letters", {game::kSeedOption, "abc"}, {badSeed}, {"random seed"}},
        {"too big", {game::kSeedOption, "4294967296"}, {badSeed}, {"random seed"}},
        {"followed by an option", {game::kSeedOption, game::kFixedStepOption}, {badSeed, stepLine}, {"random seed"}},
    };
    for (const OptionCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string log = RunWithOptions(c.args);
        for (const std::string& line : c.present) {
            const std::size_t at = log.find(line);
            EXPECT_NE(at, std::string::npos) << line << log;
            // Written before the engine starts, so a log tells how its run was made.
            EXPECT_LT(at, log.find("app init complete...")) << line << log;
        }
        for (const std::string& line : c.absent) EXPECT_EQ(log.find(line), std::string::npos) << line << log;
    }
}

} // namespace
