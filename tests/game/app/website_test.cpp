// "website.url": the first word of the file is the address opened at quit,
// and only an http or https address is ever handed to the opener.
#include "game/app/Website.h"
#include "platform/Platform.h"
#include "tests/core/settings_log_capture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(WebsiteFile, TheFirstWordOfAtMost259Characters)
{
    vx::test::TempDir dir;
    // The table below keeps only a pointer into this string, so it has to outlive the cases.
    const std::string longWord(300, 'w');
    struct Case {
        const char* why;
        const char* content; // null: no file
        std::string word;
    };
    // Blanks, tabs and line ends before the word are skipped, and the next one ends it. A missing
    // file gives the same empty word as an empty file.
    const Case cases[] = {
        {"missing", nullptr, ""},
        {"empty", "", ""},
        {"blanks only", " \t\r\n", ""},
        {"one word", "https://example.org/", "https://example.org/"},
        {"leading blanks and lines", "  \t\r\n  https://example.org/a?b=1 more words\n", "https://example.org/a?b=1"},
        {"a line end ends it", "https://example.org/\r\nhttps://other.org/", "https://example.org/"},
        {"a 300-character word is cut at 259", longWord.c_str(), std::string(259, 'w')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The index, taken from the reference's place in the array, gives each case a file of its
        // own, so the case without a file cannot find one left by another.
        const std::string path = dir.Utf8(std::string("url_") + std::to_string(&c - cases));
        // WriteFile takes a name relative to the folder, so the folder's path and the separator
        // after it are cut off.
        if (c.content) dir.WriteFile(path.substr(dir.Utf8().size() + 1), c.content);
        EXPECT_EQ(game::ReadFirstWord(path.c_str(), game::kMaxWebsiteWord), c.word);
    }
}

TEST(WebsiteFile, OnlyWebAddressesReachTheOpener)
{
    // Set before any address is handled: the headless backend only logs the address and starts no
    // browser on the machine running the tests.
    vx::platform::ForceBackend(vx::platform::Backend::Headless);
    vx::test::TempDir dir;
    vx::test::LogCapture log;
    struct Case {
        const char* why;
        const char* content; // null: no file
        const char* line;    // the log line; null: none
    };
    // The last case expects only the quoted path: "-e sh" lies after the first blank and is not
    // part of the word.
    const Case cases[] = {
        {"missing", nullptr, nullptr},
        {"no word", "   \n", nullptr},
        {"https", "  https://example.org/lanterns\n",
         "[game][1]: website: https://example.org/lanterns (headless: not opened)"},
        {"http", "http://example.org", "[game][1]: website: http://example.org (headless: not opened)"},
        {"a file address", "file:///etc/passwd", "is not an http or https address, not opened"},
        {"a program", "/usr/bin/xterm -e sh", "\"/usr/bin/xterm\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const std::string name = std::string("site_") + std::to_string(&c - cases) + ".url";
        if (c.content) dir.WriteFile(name, c.content);
        // The log is shared by all cases, so each looks at the growth from here: no line when
        // there is no word, otherwise exactly one.
        const std::size_t before = log.Lines().size();
        game::OpenWebsiteOfFile(dir.Utf8(name).c_str());
        const auto lines = log.Lines();
        if (!c.line) {
            EXPECT_EQ(lines.size(), before);
            continue;
        }
        // Has to stop the test on failure, because the next line reads the last log line.
        ASSERT_EQ(lines.size(), before + 1);
        EXPECT_NE(lines.back().find(c.line), std::string::npos) << lines.back();
    }
}

} // namespace
