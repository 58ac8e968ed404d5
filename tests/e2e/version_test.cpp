// Runs the real executable: "--version" answers with the version box and prepares nothing.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>

namespace {
namespace fs = std::filesystem;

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
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(out, "Version\n1.0.0\nVellmora Framework Library 1.4.2:12288 (stable, branches)\n"
                   "Vellmora Framework Brintel 2.1.2:12233 (stable, branches)\n");
    EXPECT_FALSE(fs::exists(home / "data"));
    EXPECT_FALSE(fs::exists(home / ".local"));
    fs::remove_all(home);
}

} // namespace
