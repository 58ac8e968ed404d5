/*
 * Crashes child processes on purpose and checks, from the parent, both the signal that ended them
 * and the report they left on disk. A child installs the handler, sets the dump folder and
 * crashes; the parent then reads the temporary folder that both share. The dump folder is
 * process-wide state that a forked child inherits, so tests that set it in the parent clear it
 * again. Report names carry the local time to the minute, which is why the tests allow for a
 * minute that turns while they run. The remaining tests call the naming and writing functions
 * directly, without a crash.
 */
#include "core/diag/CrashHandler.h"
#include "core/text/Format.h"
#include "core/text/Utf.h"
#include "platform/Crash.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <regex>
#include <string>
#include <vector>

namespace {

using vx::test::ReadFileBytes;
using vx::test::TempDir;

// The address is read from a volatile, so the compiler neither sees nor warns
// about the bad store it is meant to make.
volatile std::uintptr_t g_BadAddress = 16;
// The store faults at address 16, which the report must show as 0x10.
void CrashByAccess() { *reinterpret_cast<volatile int*>(g_BadAddress) = 1; }

// Stays 0, but being volatile it keeps the compiler from concluding that the recursion below never
// ends.
volatile int g_Stop = 0;
int Overflow(int depth)
{
    // At least 2 KiB for each call uses up the stack after a moderate number of calls; volatile
    // keeps the array from being optimised away.
    volatile char pad[2048];
    pad[0] = static_cast<char>(depth);
    if (g_Stop) return 0;
    return Overflow(depth + 1) + pad[0]; // not a tail call
}

// Builds the expected name through the C library, independently of the handler's own calendar
// arithmetic. tm_year counts from 1900 and tm_mon from 0, hence the two additions.
std::string LocalReportName(std::time_t t)
{
    std::tm local{};
    localtime_r(&t, &local);
    return vx::core::Format("crashdump-%i-%02i-%02i-%02i-%02i.dmp", local.tm_year + 1900, local.tm_mon + 1,
                            local.tm_mday, local.tm_hour, local.tm_min);
}

std::size_t CountLines(const std::string& text)
{
    std::size_t n = 0;
    for (char c : text) n += c == '\n';
    return n;
}

struct CrashHandler : ::testing::Test {
    TempDir dir;
    // Initialised from dir, so it must stay declared after it.
    std::u16string folder = dir.Wide();
    // The child must share this fixture's folder: fork, never re-run the test.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "fast"); }

    // The single report in the folder, checked for its name and its head.
    std::string OnlyReport(int signal, const char* signalName, std::time_t before, std::time_t after)
    {
        const std::vector<std::string> names = dir.List();
        EXPECT_EQ(names.size(), 1u);
        // EXPECT_EQ does not stop the function, so this return keeps names[0] from being read when
        // the folder is empty.
        if (names.size() != 1) return {};
        // The crash happened somewhere between the two times; if the minute turned in between,
        // either name is right.
        EXPECT_TRUE(names[0] == LocalReportName(before) || names[0] == LocalReportName(after)) << names[0];
        const std::string report = ReadFileBytes(dir.Path() / names[0]);
        EXPECT_NE(report.find(vx::core::Format("signal %d (%s)\n", signal, signalName)), std::string::npos) << report;
        const std::size_t trace = report.find("backtrace:\n");
        EXPECT_NE(trace, std::string::npos) << report;
        if (trace != std::string::npos) {
            // The heading line counts as one, so at least three lines must follow it.
            EXPECT_GE(CountLines(report.substr(trace)), 4u) << report;
        }
        return report;
    }
};

TEST_F(CrashHandler, AccessViolationLeavesOneReportAndDiesBySignal)
{
    const std::time_t before = std::time(nullptr);
    // The block runs in a forked child, so its handler and dump folder never reach this process;
    // only the file it writes does. Ending by SIGSEGV also shows that the handler does not swallow
    // the signal or turn it into an ordinary exit.
    EXPECT_EXIT(
        {
            vx::diag::InstallCrashHandler();
            vx::diag::SetCrashDumpFolder(folder.c_str());
            CrashByAccess();
        },
        ::testing::KilledBySignal(SIGSEGV), "");
    const std::string report = OnlyReport(SIGSEGV, "SIGSEGV", before, std::time(nullptr));
    // The faulting address is printed with 16 hexadecimal digits, so 16 reads as ten in hex with
    // leading zeros.
    EXPECT_NE(report.find("address 0x0000000000000010\n"), std::string::npos) << report;
}

TEST_F(CrashHandler, NoReportWithoutFolder)
{
    // No folder is set here or in the parent, whose state the child inherits; the handler must
    // then write nothing and still let the signal end the process.
    EXPECT_EXIT(
        {
            vx::diag::InstallCrashHandler();
            CrashByAccess();
        },
        ::testing::KilledBySignal(SIGSEGV), "");
    EXPECT_TRUE(dir.List().empty());

    // The application's folder is cleared when it is destroyed.
    EXPECT_EXIT(
        {
            vx::diag::InstallCrashHandler();
            vx::diag::SetCrashDumpFolder(folder.c_str());
            vx::diag::SetCrashDumpFolder(nullptr);
            CrashByAccess();
        },
        ::testing::KilledBySignal(SIGSEGV), "");
    EXPECT_TRUE(dir.List().empty());
}

TEST_F(CrashHandler, EveryCrashSignalIsReportedAndReRaised)
{
    struct Case {
        int signal;
        const char* name;
    };
    for (const Case c :
         {Case{SIGBUS, "SIGBUS"}, Case{SIGFPE, "SIGFPE"}, Case{SIGILL, "SIGILL"}, Case{SIGABRT, "SIGABRT"}}) {
        SCOPED_TRACE(c.name);
        // Each signal gets a folder of its own: the names differ only by the minute, so in a
        // shared folder one report would replace another.
        TempDir own;
        const std::u16string ownFolder = own.Wide();
        const std::time_t before = std::time(nullptr);
        // SIGABRT is caused by std::abort, the way it arises in practice, and the others are
        // raised directly. In each case the child must die by the signal it received.
        EXPECT_EXIT(
            {
                vx::diag::InstallCrashHandler();
                vx::diag::SetCrashDumpFolder(ownFolder.c_str());
                if (c.signal == SIGABRT) std::abort();
                std::raise(c.signal);
            },
            ::testing::KilledBySignal(c.signal), "");
        const std::vector<std::string> names = own.List();
        // ASSERT rather than EXPECT, since names[0] is read next.
        ASSERT_EQ(names.size(), 1u);
        EXPECT_TRUE(names[0] == LocalReportName(before) || names[0] == LocalReportName(std::time(nullptr)));
        const std::string report = ReadFileBytes(own.Path() / names[0]);
        EXPECT_NE(report.find(vx::core::Format("signal %d (%s)\n", c.signal, c.name)), std::string::npos) << report;
    }
}

TEST_F(CrashHandler, StackOverflowIsReported)
{
    const std::time_t before = std::time(nullptr);
    // With the stack used up, a handler running on that same stack would fault again at once. A
    // report can appear only if the handler runs on a separate signal stack.
    EXPECT_EXIT(
        {
            vx::diag::InstallCrashHandler();
            vx::diag::SetCrashDumpFolder(folder.c_str());
            Overflow(0);
        },
        ::testing::KilledBySignal(SIGSEGV), "");
    OnlyReport(SIGSEGV, "SIGSEGV", before, std::time(nullptr));
}

TEST_F(CrashHandler, CrashInTheSameMinuteReplacesTheReport)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        // The folder is set only long enough to learn the path the child will use, then cleared so
        // that this process keeps no dump folder.
        vx::diag::SetCrashDumpFolder(folder.c_str());
        const std::u16string path = vx::diag::GetCrashDumpPath();
        vx::diag::SetCrashDumpFolder(nullptr);
        const std::string earlier(100000, 'E'); // longer than any report
        // WriteFile takes a name relative to the folder, so the folder and the separator after it
        // are cut from the full path.
        dir.WriteFile(vx::core::Utf16ToUtf8(path).substr(dir.Utf8().size() + 1), earlier);
        EXPECT_EXIT(
            {
                vx::diag::InstallCrashHandler();
                vx::diag::SetCrashDumpFolder(folder.c_str());
                CrashByAccess();
            },
            ::testing::KilledBySignal(SIGSEGV), "");
        const std::vector<std::string> names = dir.List();
        if (names.size() != 1) continue; // the minute turned meanwhile; try again
        const std::string report = ReadFileBytes(dir.Path() / names[0]);
        // Being shorter and free of the old filler shows that the file was emptied first; writing
        // over its start alone would have left a tail of E's and the old size.
        EXPECT_LT(report.size(), earlier.size());
        EXPECT_EQ(report.find("EEEE"), std::string::npos);
        // rfind with position 0 can match only at the very start, so this tests for a prefix.
        EXPECT_EQ(report.rfind("crash report\n", 0), 0u);
        return;
    }
    FAIL() << "the minute changed during every attempt";
}

TEST(CrashReportName, CalendarArithmeticMatchesTheCLibrary)
{
    // The times sit on calendar edges: -1 is the last second of 1969, 951782400 begins 29 February
    // 2000, 1709251199 ends 29 February 2024, and 4107542400 begins 1 March 2100, a year without a
    // leap day.
    const std::int64_t times[] = {0,          -1,         59,         951782400,  951868799,   978307199,
                                  1615298700, 1709251199, 4102444800, 4107542400, 253402300799};
    // Offsets are seconds east of UTC, among them a half-hour one: 19800 is 5 h 30 min. Together
    // with the times near midnight they push the date over a day, month or year boundary in both
    // directions.
    const long offsets[] = {0, 3600, -3600, 19800, -36000, 50400};
    for (const std::int64_t t : times) {
        for (const long offset : offsets) {
            // Local time is UTC plus the offset, so breaking down the shifted time as UTC gives
            // the expected local fields whatever time zone the machine uses.
            const std::time_t shifted = static_cast<std::time_t>(t + offset);
            std::tm utc{};
            ASSERT_NE(gmtime_r(&shifted, &utc), nullptr);
            const std::string expected = vx::core::Format("crashdump-%i-%02i-%02i-%02i-%02i.dmp", utc.tm_year + 1900,
                                                          utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min);
            char name[64];
            ASSERT_TRUE(vx::platform::FormatCrashReportName(name, sizeof name, t, offset));
            EXPECT_EQ(name, expected) << t << " " << offset;
        }
    }
    // The example of a dump named by 9 March 2021 at 14:05.
    char name[64];
    ASSERT_TRUE(vx::platform::FormatCrashReportName(name, sizeof name, 1615298700, 0));
    EXPECT_STREQ(name, "crashdump-2021-03-09-14-05.dmp");
    char tiny[10];
    EXPECT_FALSE(vx::platform::FormatCrashReportName(tiny, sizeof tiny, 0, 0));
    // A name that does not fit is reported by false, and the 10-byte buffer then holds 9
    // characters and the terminator.
    EXPECT_EQ(std::string(tiny).size(), sizeof tiny - 1); // cut, but terminated
}

TEST(CrashReportName, PathFollowsTheFolderAndTheLocalMinute)
{
    TempDir dir;
    // Holds only while no dump folder is set, so any test that sets one in this process has to
    // clear it.
    EXPECT_TRUE(vx::diag::GetCrashDumpPath().empty());
    ::setenv("TZ", "Asia/Kolkata", 1); // a half-hour offset shows minute arithmetic
    // The folder already ends in a slash, and the path must not gain a second one.
    const std::u16string folder = dir.Wide() + u"/";
    for (int attempt = 0; attempt < 3; ++attempt) {
        vx::diag::SetCrashDumpFolder(folder.c_str());
        const std::time_t before = std::time(nullptr);
        const std::string path = vx::core::Utf16ToUtf8(vx::diag::GetCrashDumpPath());
        // If the minute turned around the call, it is unclear which name the path should carry, so
        // the attempt is repeated.
        if (LocalReportName(before) != LocalReportName(std::time(nullptr))) continue;
        EXPECT_EQ(path, dir.Utf8() + "/" + LocalReportName(before)); // one separator
        // An empty folder name clears the setting just as nullptr does, and leaves nothing behind
        // for later tests.
        vx::diag::SetCrashDumpFolder(u"");
        EXPECT_TRUE(vx::diag::GetCrashDumpPath().empty());
        return;
    }
    FAIL() << "the minute changed during every attempt";
}

TEST(CrashReportWriter, WritesAndReplaces)
{
    TempDir dir;
    // Longer than the report, so any x's left at the end would show that the old content was not
    // removed.
    dir.WriteFile("report.dmp", std::string(50000, 'x'));
    int marker = 0;
    // The writer takes its path, signal and address as arguments and needs neither a handler nor a
    // dump folder; the address of marker serves as a known value to look for.
    ASSERT_TRUE(vx::diag::WriteMiniDump(dir.Wide("report.dmp").c_str(), SIGFPE, &marker));
    const std::string report = ReadFileBytes(dir.Path() / "report.dmp");
    EXPECT_EQ(report.rfind("crash report\nsignal 8 (SIGFPE)\naddress 0x", 0), 0u) << report;
    EXPECT_NE(report.find(vx::core::Format("%016llx",
                                           static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(&marker)))),
              std::string::npos);
    EXPECT_EQ(report.find("xxxx"), std::string::npos);
    // A missing folder is not created: the call fails, as it does for a null path.
    EXPECT_FALSE(vx::diag::WriteMiniDump(dir.Wide("missing/report.dmp").c_str(), SIGSEGV, nullptr));
    EXPECT_FALSE(vx::diag::WriteMiniDump(nullptr, SIGSEGV, nullptr));
    // SIGTERM is not among the signals the handler names, so it gets the fallback text.
    EXPECT_STREQ(vx::platform::CrashSignalName(SIGTERM), "unknown");
}

} // namespace
