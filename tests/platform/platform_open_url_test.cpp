// The opener of web addresses: only http and https addresses reach xdg-open,
// as one argument of an argument vector (no shell ever reads them), and the
// headless backend starts nothing.
#include "platform/OpenUrl.h"
#include "platform/Platform.h"
#include "platform/Process.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

namespace {

using vx::platform::UrlOpenResult;

TEST(OpenUrl, OnlyHttpAndHttpsAddressesAreWebAddresses)
{
    // The address doubles as the label of the row when a check fails.
    struct Case {
        const char* address;
        bool web;
    };
    const Case cases[] = {
        {"https://example.org/", true},
        {"http://example.org", true},
        {"HTTPS://Example.org/Path?q=1", true},
        {"https://", false},
        {"http:/example.org", false},
        {"file:///etc/passwd", false},
        {"/usr/bin/xterm", false},
        {"xterm", false},
        {"javascript:alert(1)", false},
        {"ftp://example.org", false},
        {" https://example.org", false},
        {"https://example.org/a b", false},
        {"https://example.org/\n--help", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(vx::platform::IsWebAddress(c.address), c.web);
    }
}

TEST(OpenUrl, HeadlessStartsNothingAndRefusesWhatIsNoWebAddress)
{
    // The address is judged before the backend is asked, so a file address answers Refused here
    // and not Headless.
    vx::platform::ForceBackend(vx::platform::Backend::Headless);
    EXPECT_EQ(vx::platform::OpenWebAddress("https://example.org/"), UrlOpenResult::Headless);
    EXPECT_EQ(vx::platform::OpenWebAddress("file:///etc/passwd"), UrlOpenResult::Refused);
    EXPECT_EQ(vx::platform::OpenWebAddress("/bin/sh"), UrlOpenResult::Refused);
}

// A stand-in xdg-open on PATH writes the arguments it got, one a line.
class FakeOpener : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Path = vx::platform::GetEnvironment("PATH");
        // The script writes to args.tmp and then renames it. A rename within one folder happens in
        // one step, so Arguments(), which polls for the name "args", cannot read a half-written
        // file.
        const std::filesystem::path script = dir.WriteFile(
            "bin/xdg-open", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + dir.Utf8("args") +
                                ".tmp\"\nmv \"" + dir.Utf8("args") + ".tmp\" \"" + dir.Utf8("args") + "\"\n");
        // Without the execute bit the search of PATH would not run the script.
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        vx::platform::SetEnvironmentVariable("PATH", (dir.Utf8("bin") + ":" + m_Path).c_str());
        vx::platform::ForceBackend(vx::platform::Backend::Sdl);
    }
    void TearDown() override { vx::platform::SetEnvironmentVariable("PATH", m_Path.c_str()); }

    // What the opener was given; empty when it did not run within a few seconds.
    std::string Arguments() const
    {
        // The opener is a process of its own and may still be running when OpenWebAddress returns,
        // hence the polling. The ten seconds are only the limit: the loop ends as soon as the file
        // is there.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end) {
            if (std::filesystem::exists(dir.Path() / "args")) return vx::test::ReadFileBytes(dir.Path() / "args");
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return {};
    }

    vx::test::TempDir dir;

private:
    std::string m_Path;
};

TEST_F(FakeOpener, TheAddressIsOneArgumentThatNoShellReads)
{
    // A shell would expand $(...) and the backquotes and would split the text at & and the
    // semicolon.
    const std::string address = "https://example.org/?q=$(touch${IFS}pwned)&x=`id`;echo";
    ASSERT_EQ(vx::platform::OpenWebAddress(address), UrlOpenResult::Opened);
    // The script ends each argument with a newline, so one line equal to the whole address proves
    // a single, unchanged argument.
    EXPECT_EQ(Arguments(), address + "\n");
    EXPECT_FALSE(std::filesystem::exists("pwned"));
}

TEST_F(FakeOpener, ARefusedAddressNeverReachesTheOpener)
{
    EXPECT_EQ(vx::platform::OpenWebAddress("file:///etc/passwd"), UrlOpenResult::Refused);
    // An opener started by mistake needs a moment to write its file; looking at once would pass
    // even then.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "args"));
}

} // namespace
