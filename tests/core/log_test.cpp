/*
 * Checks CLog, a process-wide log, by writing lines and comparing the text of the file. The
 * fixture gives each test a folder named after the process and a clock moved by hand, so the times
 * in the prefixes are exact. Open sets time zero and writes "log created", Write, WriteW and Fail
 * add formatted lines, and Close ends the file with "log destroyed". Because the log outlives a
 * single test, quiet mode is switched off again and the clock is detached at the end.
 */
#include "core/log/Log.h"
#include "core/text/Utf.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace {

using vx::core::CLog;
namespace fs = std::filesystem;

std::string ReadAll(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct LogTest : ::testing::Test {
    fs::path dir = fs::path(::testing::TempDir()) / ("vxlog_" + std::to_string(::getpid()));
    fs::path file = dir / "log.vxlog";
    // Atomic because several writing threads may read the clock at once.
    std::atomic<std::uint32_t> now{1000};
    void SetUp() override
    {
        fs::create_directories(dir);
        CLog::Instance().SetTickSource([this] { return now.load(); });
    }
    void TearDown() override
    {
        // Close comes first: its last line takes a time from the clock, whose lambda points into
        // this fixture, and the folder is removed once the file is closed. Tests that closed the
        // log themselves get here with it already closed.
        CLog::Instance().Close();
        CLog::Instance().SetTickSource(nullptr);
        fs::remove_all(dir);
    }
    void Open() { ASSERT_TRUE(CLog::Instance().Open(vx::core::Utf8ToUtf16(file.string()).c_str())); }
};

TEST_F(LogTest, PrefixCarriesElapsedTimeChannelAndLevel)
{
    Open();
    // 83456 ms is 1 min 23 s 456 ms.
    now += 83456;
    CLog::Instance().Write("core", 2, "value %d", 7);
    // Hours run past 24 instead of wrapping: 25 * 3600000 ms gives 25:00:00:000.
    now = 1000 + 25u * 3600000u;
    CLog::Instance().Write("core", 1, "late");
    // A message that ends its own line leaves no empty line behind it.
    CLog::Instance().Write("game", 2, "ended\n");
    CLog::Instance().Close();
    const std::string text = ReadAll(file);
    EXPECT_EQ(text, "[00:00:00:000][log][1]: log created\n"
                    "[00:01:23:456][core][2]: value 7\n"
                    "[25:00:00:000][core][1]: late\n"
                    "[25:00:00:000][game][2]: ended\n"
                    "[25:00:00:000][log][1]: log destroyed\n");
}

TEST_F(LogTest, ErrorsReachTheDiskAtOnceAndWideLinesAreUtf8)
{
    Open();
    CLog::Instance().Write("core", 1, "buffered");
    CLog::Instance().WriteW("core", 3, u"wide %ls", u"\u00e9t\u00e9");
    // The log is still open here, so the level 3 line must already have been flushed to the file.
    const std::string text = ReadAll(file);
    EXPECT_NE(text.find("[core][3]: wide \xC3\xA9t\xC3\xA9\n"), std::string::npos);
}

TEST_F(LogTest, QuietDropsOnlyDetailLines)
{
    Open();
    CLog::Instance().SetQuiet(true);
    CLog::Instance().Write("core", 0, "detail");
    CLog::Instance().Write("core", 1, "info");
    CLog::Instance().SetQuiet(false);
    CLog::Instance().Close();
    const std::string text = ReadAll(file);
    EXPECT_EQ(text.find("detail"), std::string::npos);
    EXPECT_NE(text.find("info"), std::string::npos);
}

TEST_F(LogTest, LinesFromManyThreadsNeverInterleave)
{
    Open();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 500; ++i) CLog::Instance().Write("sound", 1, "thread %d line %d end", t, i);
        });
    for (auto& th : threads) th.join();
    CLog::Instance().Close();
    std::istringstream lines(ReadAll(file));
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
        if (line.find("[sound]") == std::string::npos) continue;
        ++count;
        // A line cut into by another thread would lose its " end" or its leading prefix; the total
        // of 4 * 500 shows that none went missing.
        EXPECT_EQ(line.rfind(" end"), line.size() - 4) << line;
        EXPECT_EQ(line.find('['), 0u) << line;
    }
    EXPECT_EQ(count, 2000);
}

TEST_F(LogTest, AMutedThreadsLinesAreCountedNotWritten)
{
    Open();
    std::uint32_t dropped = 0, afterwards = 0;
    std::thread ahead([&] {
        CLog::BeginThreadMute();
        CLog::Instance().Write("texman", 2, "muted %d", 1);
        CLog::Instance().WriteW("texman", 3, u"muted %ls", u"wide");
        CLog::Instance().Fail("texman", 2, "muted fail");
        // Write, WriteW and Fail were each muted once, hence 3. This call also ends the mute, so
        // the next line is written and a second call returns 0.
        dropped = CLog::EndThreadMute();
        CLog::Instance().Write("texman", 1, "spoken");
        afterwards = CLog::EndThreadMute();
    });
    CLog::Instance().Write("core", 1, "main thread"); // another thread's mute is not this one's
    // The thread writes both counters, so they are read after the join.
    ahead.join();
    CLog::Instance().Close();
    const std::string text = ReadAll(file);
    EXPECT_EQ(dropped, 3u);
    EXPECT_EQ(afterwards, 0u);
    EXPECT_EQ(text.find("muted"), std::string::npos);
    EXPECT_NE(text.find("[texman][1]: spoken"), std::string::npos);
    EXPECT_NE(text.find("[core][1]: main thread"), std::string::npos);
}

TEST_F(LogTest, LinesBeforeTheFirstOpenFollowLogCreated)
{
    CLog::Instance().Write("gamepack", 3, "game.pack is invalid");
    CLog::Instance().WriteW("StringTable", 1, u"%ls", u"strings: \u00e9");
    CLog::Instance().SetQuiet(true);
    CLog::Instance().Write("early", 0, "a detail while quiet is dropped");
    CLog::Instance().SetQuiet(false);
    // Open at tick 1050 becomes time zero, and the lines kept from before it are stamped
    // 00:00:00:000 rather than with their own earlier ticks.
    now += 50;
    Open();
    CLog::Instance().Close();
    CLog::Instance().Write("late", 3, "after the log is closed: nowhere");
    EXPECT_EQ(ReadAll(file), "[00:00:00:000][log][1]: log created\n"
                             "[00:00:00:000][gamepack][3]: game.pack is invalid\n"
                             "[00:00:00:000][StringTable][1]: strings: \xc3\xa9\n"
                             "[00:00:00:000][log][1]: log destroyed\n");
}

TEST_F(LogTest, FailWritesItsLineAndReturnsFalse)
{
    Open();
    EXPECT_FALSE(CLog::Instance().Fail("gamepack", 3, "game.pack: entry %d: %s", 4, "entries out of order"));
    CLog::Instance().Close();
    EXPECT_NE(ReadAll(file).find("[gamepack][3]: game.pack: entry 4: entries out of order\n"), std::string::npos);
}

TEST_F(LogTest, UnopenableFileKeepsTheLogSilent)
{
    EXPECT_FALSE(CLog::Instance().Open(u"/nonexistent-folder/for/sure/log.vxlog"));
    // Writing after the failed Open must leave the log closed.
    CLog::Instance().Write("core", 3, "nowhere");
    EXPECT_FALSE(CLog::Instance().IsOpen());
}

} // namespace
