/*
 * Checks how the user's language is taken from the locale variables and how a pack set up without
 * an explicit language uses it. The first part feeds the platform function a table of
 * environments; the second opens a real pack and reads a file that has a Russian override. The
 * variables belong to the process, so they have to be set before the call that reads them.
 */
#include "pack_fixture.h"
#include "platform/Locale.h"

#include <cstdlib>
#include <cstring>

namespace {

// Null means the variable is not set at all, which is a different case from set but empty.
struct Environment {
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
};

// Sets or removes all three variables each time, so nothing from the previous case or the calling
// shell remains.
void Apply(const Environment& env)
{
    const std::pair<const char*, const char*> vars[] = {
        {"LC_ALL", env.lcAll}, {"LC_MESSAGES", env.lcMessages}, {"LANG", env.lang}};
    for (const auto& [name, value] : vars) {
        if (value) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
}

TEST(PackLanguage, CodeComesFromTheFirstLocaleVariableSet)
{
    struct Case {
        Environment env;
        const char* code; // null: refused
    };
    // The code is what stands before '_', '.' or '@', in lower case: "sr_RS@latin" gives "sr". The
    // first variable with a value decides even when it names no language.
    const Case cases[] = {
        {{"de_DE.UTF-8", "fr_FR", "ru_RU"}, "de"}, {{nullptr, "fr_FR.UTF-8", "ru_RU"}, "fr"},
        {{"", "", "ru_RU.UTF-8"}, "ru"}, // empty values do not count
        {{nullptr, nullptr, "en"}, "en"},          {{nullptr, nullptr, "fil_PH"}, "fil"},
        {{nullptr, nullptr, "de@euro"}, "de"},     {{nullptr, nullptr, "sr_RS@latin"}, "sr"},
        {{nullptr, nullptr, "C"}, nullptr},        {{nullptr, nullptr, "POSIX"}, nullptr},
        {{nullptr, nullptr, "C.UTF-8"}, nullptr},  {{"C", nullptr, "de_DE.UTF-8"}, nullptr}, // LC_ALL decides
        {{nullptr, nullptr, "DE_de"}, nullptr},    {{nullptr, nullptr, "english"}, nullptr},
        {{nullptr, nullptr, "e"}, nullptr},        {{nullptr, nullptr, "d1_XX"}, nullptr},
        {{nullptr, nullptr, "../x"}, nullptr},     {{nullptr, nullptr, nullptr}, nullptr},
    };
    for (const Case& c : cases) {
        Apply(c.env);
        SCOPED_TRACE(std::string(c.env.lcAll ? c.env.lcAll : "-") + " " + (c.env.lcMessages ? c.env.lcMessages : "-") +
                     " " + (c.env.lang ? c.env.lang : "-"));
        char buffer[64];
        // The fill has no terminator, so a match also proves that one was written, and a refusal
        // must leave the first '#' in place.
        std::memset(buffer, '#', sizeof buffer);
        const bool ok = vx::platform::GetCurrentUserPreferredLanguage(buffer);
        if (c.code) {
            ASSERT_TRUE(ok);
            EXPECT_STREQ(buffer, c.code);
        } else {
            EXPECT_FALSE(ok);
            EXPECT_EQ(buffer[0], '#'); // untouched
        }
    }
}

class PackSystemLanguage : public vx::test::PackFixture {};

TEST_F(PackSystemLanguage, PackAsksThePlatformForItsLanguage)
{
    WritePack({{"!langs/ru/a.txt", "ru-a"}, {"a.txt", "plain-a"}});
    Apply({nullptr, nullptr, "ru_RU.UTF-8"});
    vx::core::CPackFileSystem& pack = Open(nullptr);
    EXPECT_STREQ(pack.Language(), "ru");
    EXPECT_TRUE(LogHas("[gamepack][1]: User preferred language: ru"));
    EXPECT_EQ(ReadText(pack, "a.txt"), "ru-a");

    // The language is asked for during Open, so a changed environment takes effect with the next
    // Open.
    Apply({nullptr, nullptr, "C"});
    vx::core::CPackFileSystem& plain = Open(nullptr);
    EXPECT_FALSE(plain.IsLanguageKnown());
    EXPECT_TRUE(LogHas("[gamepack][1]: GetCurrentUserPreferredLanguage() returned false"));
    EXPECT_EQ(ReadText(plain, "a.txt"), "plain-a");
}

} // namespace
