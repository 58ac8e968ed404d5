// Runs the real executable: "--version" anywhere in the command line answers
// with the version box, "--help" with the options, and neither prepares anything.
#include "platform/Process.h"
#include "tests/e2e/GameRun.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>

namespace {
namespace fs = std::filesystem;

// Compared with == against standard output and standard error together, so a single extra
// diagnostic line or a missing final newline fails the test.
constexpr const char* kBox = "Version\n1.0.0\nVellmora Framework Library 1.4.2:12288 (stable, branches)\n"
                             "Vellmora Framework Brintel 2.1.2:12233 (stable, branches)\n";

// The output (standard error included) and exit code of vxgame with the arguments.
std::string RunFor(const fs::path& home, const std::string& arguments, int& code)
{
    // The arguments stay unquoted so that the shell splits them: "--seed 3 --help" arrives as
    // three words. XDG_DATA_HOME and HOME both point into the test's folder, so whatever the game
    // creates there can be checked for.
    const std::string cmd = "cd '" + home.string() + "' && VX_PLATFORM=headless XDG_DATA_HOME='" + home.string() +
                            "/data' HOME='" + home.string() + "' '" VX_DEMO_DIR "/vxgame' " + arguments + " 2>&1";
    FILE* p = ::popen(cmd.c_str(), "r");
    // The code keeps the caller's -1 here, so a shell that could not be started fails the caller's
    // exit code check too.
    if (!p) return {};
    std::string out;
    std::array<char, 256> buf{};
    while (std::fgets(buf.data(), buf.size(), p)) out += buf.data();
    // The pipe is read to its end first; pclose then waits for the shell and returns a wait
    // status, which has to be decoded before it can be compared with 0.
    const int status = ::pclose(p);
    code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

TEST(VersionCommand, AnywhereInTheCommandLineEvenInsideAWord)
{
    const fs::path home = fs::path(::testing::TempDir()) / ("vxver_any_" + std::to_string(::getpid()));
    // "a--versionb" needs a search inside each word, and the last case puts the request after
    // another option and its value.
    for (const char* arguments : {"-x --version", "a--versionb", "--replay r --version"}) {
        SCOPED_TRACE(arguments);
        // Each case starts from an empty folder, otherwise a "data" folder left by one case would
        // fail the next.
        fs::remove_all(home);
        fs::create_directories(home);
        int code = -1;
        EXPECT_EQ(RunFor(home, arguments, code), kBox);
        EXPECT_EQ(code, 0);
        EXPECT_FALSE(fs::exists(home / "data")) << "no log is opened";
    }
    fs::remove_all(home);
}

TEST(HelpCommand, PrintsTheOptionsAndStartsNothing)
{
    const fs::path home = fs::path(::testing::TempDir()) / ("vxhelp_" + std::to_string(::getpid()));
    for (const char* arguments : {"--help", "--seed 3 --help"}) {
        SCOPED_TRACE(arguments);
        fs::remove_all(home);
        fs::create_directories(home);
        int code = -1;
        const std::string out = RunFor(home, arguments, code);
        EXPECT_EQ(code, 0);
        // rfind from position 0 can match only at the very start, so nothing may be printed before
        // the usage line.
        EXPECT_EQ(out.rfind("Usage: vxgame", 0), 0u) << out;
        // The two spaces put before each name below match an indented list entry; a mention after
        // a single space does not count.
        for (const char* option : {"--help", "--version", "--replay", "--seed", "--fixed-step", "--snapshot-frames",
                                   "--report-frames", "--demo-controls"})
            EXPECT_NE(out.find(std::string("  ") + option), std::string::npos) << option;
        EXPECT_FALSE(fs::exists(home / "data")) << "no user folder, no log";
        // The XDG default for user data lies under HOME in .local, so this catches a run that
        // ignores XDG_DATA_HOME.
        EXPECT_FALSE(fs::exists(home / ".local"));
    }
    fs::remove_all(home);
}

TEST(VersionCommand, OtherCaseIsNoVersionRequest)
{
    vx::test::GameHome home;
    vx::platform::CChildProcess game;
    // Started as a child process because this run goes on until it is terminated; RunFor would
    // block reading its output.
    ASSERT_TRUE(game.Start({vx::test::kGame, "--Version"}, home.Environment(vx::test::Headless())));
    ASSERT_TRUE(home.WaitForLog("first frame presented", 30000)) << "the game runs";
    ASSERT_TRUE(game.Terminate());
    int code = -1;
    ASSERT_TRUE(game.Wait(30000, &code));
    EXPECT_EQ(code, 0);
}

TEST(VersionCommand, PrintsTheThreeLinesAndCreatesNoUserFolder)
{
    const fs::path home = fs::path(::testing::TempDir()) / ("vxver_" + std::to_string(::getpid()));
    fs::remove_all(home);
    fs::create_directories(home);
    const std::string cmd = "cd '" + home.string() + "' && VX_PLATFORM=headless XDG_DATA_HOME='" + home.string() +
                            "/data' HOME='" + home.string() + "' '" VX_DEMO_DIR "/vxgame' --version 2>&1";
    FILE* p = ::popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    std::array<char, 256> buf{};
    while (std::fgets(buf.data(), buf.size(), p)) out += buf.data();
    const int status = ::pclose(p);
    // WEXITSTATUS has a meaning only after a normal exit, so the test stops here otherwise.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(out, "Version\n1.0.0\nVellmora Framework Library 1.4.2:12288 (stable, branches)\n"
                   "Vellmora Framework Brintel 2.1.2:12233 (stable, branches)\n");
    EXPECT_FALSE(fs::exists(home / "data"));
    EXPECT_FALSE(fs::exists(home / ".local"));
    fs::remove_all(home);
}

} // namespace
