/*
 * Checks the XML writer by the exact bytes it produces, then by reading a saved file back through
 * the settings loader. Element objects, opened on a writer or on a parent element, append to the
 * one text the writer holds and finish their tag on Close or when they go out of scope. That is
 * why the tests put them in a block, or close them, before they look at the text or save it.
 * Values reach attributes as strings made by the format functions, whose output is pinned
 * separately. The last test also runs itself again as a child process to make a save fail
 * half-way.
 */
#include "core/settings/SettingsGroup.h"
#include "core/text/Utf.h"
#include "core/xml/XmlFormat.h"
#include "core/xml/XmlWriter.h"
#include "tests/core/settings_log_capture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using namespace vx::core;
namespace fs = std::filesystem;

TEST(XmlWriter, ProfileElementBytes)
{
    // The flag decides whether the text begins with the XML declaration; the second writer below
    // passes true and gets it as a line of its own.
    CXmlWriter writer(false);
    {
        CXmlElementWriter profile(writer, "Profile");
        profile.WriteAttributeW("name", u"A&B");
        profile.WriteAttribute("level", FormatInt(3));
        // The destructor still runs after this and must add nothing, as the single end in the
        // expected text shows.
        profile.Close();
    }
    EXPECT_EQ(writer.GetText(), "<Profile name=\"A&amp;B\" level=\"3\" />\n");

    CXmlWriter declared(true);
    {
        // With neither attributes nor a Close call, the end of the block alone has to finish the
        // tag.
        CXmlElementWriter e(declared, "settings");
    }
    EXPECT_EQ(declared.GetText(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<settings />\n");
}

TEST(XmlWriter, NestingClosesOnceAndRefusesLateAttributes)
{
    vx::test::LogCapture log;
    CXmlWriter writer(false);
    {
        CXmlElementWriter root(writer, "root");
        root.WriteAttribute("a", "1");
        {
            // Opening the first child ends the parent's start tag, which is where the " >" in the
            // expected text comes from. From then on the parent takes no more attributes.
            CXmlElementWriter child(root, "child");
            child.WriteAttribute("b", "2");
        }
        // A temporary without a name: it is opened and destroyed within this statement, so
        // "<second />" is complete before the next line.
        CXmlElementWriter(root, "second"); // the parent's tag is closed only once
        // Refused with a log entry, and the text stays as it was.
        root.WriteAttribute("late", "x");
        root.Close();
        root.Close();
        // Its parent is already closed, so nothing is written for it, neither here nor when it is
        // destroyed.
        CXmlElementWriter orphan(root, "orphan");
    }
    EXPECT_EQ(writer.GetText(), "<root a=\"1\" >\n<child b=\"2\" />\n<second />\n</root>\n");
    EXPECT_EQ(log.CountContaining("[xmlwriter][3]: Attribute \"late\""), 1u);
    EXPECT_EQ(log.CountContaining("[xmlwriter][3]: Element \"orphan\""), 1u);
}

TEST(XmlWriter, EscapingTable)
{
    struct Case {
        std::string in;
        std::string out;
    };
    // Control characters below 0x20 become two-digit hexadecimal references, while 0x7F and the
    // bytes of UTF-8 letters pass unchanged. The row with a zero byte gives its length, or the
    // literal would end at "nul".
    const Case cases[] = {
        {"a&b<c>d\"e'f", "a&amp;b&lt;c&gt;d&quot;e&apos;f"},
        {"tab\there", "tab&#x09;here"},
        {std::string("nul\0x", 5), "nul&#x00;x"},
        {"\x1F\x7F", "&#x1F;\x7F"},
        {"caf\xC3\xA9", "caf\xC3\xA9"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.out);
        EXPECT_EQ(std::string(EscapeXml(c.in)), c.out);
    }
    EXPECT_STREQ(EscapeXmlW(u"\u00E9\t<"), "\xC3\xA9&#x09;&lt;");
    EXPECT_STREQ(EscapeXmlAnsi("caf\xC3\xA9 & co"), "caf\xC3\xA9 &amp; co");
    // Each function has its own result buffer.
    const char* narrow = EscapeXml("<");
    // Called for its effect on its buffer: were that shared with EscapeXml, the pointer kept above
    // would now read "&gt;".
    EscapeXmlW(u">");
    EXPECT_STREQ(narrow, "&lt;");
}

TEST(XmlWriter, ValueFormatters)
{
    // Whole numbers get no decimals and others get three, whatever the sign; the float formats
    // below follow the same rule for each component.
    EXPECT_EQ(FloatDecimals(2.0f), 0);
    EXPECT_EQ(FloatDecimals(2.5f), 3);
    EXPECT_EQ(FloatDecimals(-0.25f), 3);
    EXPECT_EQ(FloatDecimals(-7.0f), 0);

    EXPECT_STREQ(FormatFloat(2.0f), "2");
    EXPECT_STREQ(FormatFloat(2.5f), "2.500");
    EXPECT_STREQ(FormatFloat(-0.25f), "-0.250");
    EXPECT_STREQ(FormatFloat(1.0f / 3.0f), "0.333");
    // The smallest int has no positive counterpart, so a formatter that negates first would
    // overflow here.
    EXPECT_STREQ(FormatInt(INT_MIN), "-2147483648");
    EXPECT_STREQ(FormatBool(true), "true");
    EXPECT_STREQ(FormatBool(false), "false");
    EXPECT_STREQ(FormatFloatVector({2.0f, 2.5f}), "2 2.500");
    EXPECT_STREQ(FormatIntVector({-3, 4}), "-3 4");
    EXPECT_STREQ(FormatShortPair(-1, 32767), "-1 32767");
    EXPECT_STREQ(FormatFloatRect({1.0f, 2.5f, 300.0f, -4.0f}), "1 2.500 300 -4");
    EXPECT_STREQ(FormatFloatBox({{0.0f, 0.5f}, {10.0f, 20.0f}}), "0 0.500 10 20");
    // Two opposite corners expand to four points, going round from (0, 0) over (1.5, 0) and (1.5,
    // 2) to (0, 2).
    EXPECT_STREQ(FormatFloatQuad(vx::misc::FloatQuad(0.0f, 0.0f, 1.5f, 2.0f)), "0 0 1.500 0 1.500 2 0 2");
    // A colour is written as a signed 32-bit number. Without an alpha argument the top byte is
    // 255, and 0xFF000000 reads as -16777216.
    EXPECT_STREQ(FormatColor(vx::misc::Color(0, 0, 0)), "-16777216");
    // Here the top byte is 0 and the 255 lands in bits 16 to 23: 255 * 65536 = 16711680.
    EXPECT_STREQ(FormatColor(vx::misc::Color(0, 255, 0, 0)), "16711680");
}

TEST(XmlWriter, TextSpansChunksAndSavesWhole)
{
    vx::test::TempDir dir;
    CXmlWriter writer(false);
    std::string text(300000, 'x');
    // Varied letters at every 997th byte make a lost, repeated or shifted piece visible, which a
    // run of equal characters could hide.
    for (std::size_t i = 0; i < text.size(); i += 997) text[i] = static_cast<char>('a' + i % 26);
    writer.Write(text.data(), 200000);
    writer.Write(text.c_str() + 200000); // zero-terminated, crossing the chunk boundary
    EXPECT_EQ(writer.ChunkCount(), 2u);
    // A chunk holds 262144 bytes. The first write leaves 62144 free, the second fills them and
    // puts its other 37856 into a new chunk.
    EXPECT_EQ(writer.LastChunkUsed(), 37856u);
    EXPECT_EQ(writer.Size(), 300000u);

    std::unique_ptr<char[]> copy;
    std::size_t size = 0;
    ASSERT_TRUE(writer.GetBuffer(copy, size));
    EXPECT_EQ(std::string(copy.get(), size), text);

    const fs::path file = dir.Path() / "big.xml";
    EXPECT_TRUE(writer.Save(dir.Wide("big.xml").c_str()));
    EXPECT_EQ(fs::file_size(file), 300000u);
    EXPECT_EQ(vx::test::ReadFileBytes(file), text);
}

TEST(XmlWriter, WrittenSettingsReadBack)
{
    vx::test::TempDir dir;
    // Holds each character that needs escaping, a tab that travels as a reference, and letters
    // outside ASCII, so both directions of the conversion are exercised.
    const std::u16string tricky = u"Ann \"the <best>\" & Bob's\ttab caf\u00E9 \u4E2D";
    CXmlWriter writer;
    {
        CXmlElementWriter settings(writer, "settings");
        settings.WriteAttributeW("player", tricky);
        settings.WriteAttribute("level", FormatInt(-12));
        settings.WriteAttribute("music", FormatBool(true));
        // The floats used here are exact in binary and need at most three decimals, so they can be
        // compared for equality after reading; a third would come back as 0.333.
        settings.WriteAttribute("volume", FormatFloat(0.75f));
        settings.WriteAttribute("gamma", FormatFloat(2.0f));
        settings.WriteAttribute("tint", FormatColor(vx::misc::Color(128, 10, 20, 30)));
        settings.WriteAttribute("pos", FormatFloatVector({1.5f, -2.0f}));
    }
    ASSERT_TRUE(writer.Save(dir.Wide("settings.xml").c_str()));

    CSettingsGroup root;
    ASSERT_TRUE(root.LoadXml(dir.Wide("settings.xml").c_str()));
    const CSettingsGroupPtr s = root.GetChild("settings");
    EXPECT_EQ(s->ReadWString("player"), tricky);
    EXPECT_EQ(s->GetValueAs<int>("level"), -12);
    EXPECT_TRUE(s->GetValueAs<bool>("music"));
    EXPECT_EQ(s->GetFloatValue("volume"), 0.75f);
    EXPECT_EQ(s->GetFloatValue("gamma"), 2.0f);
    EXPECT_EQ(s->GetColorValue("tint"), vx::misc::Color(128, 10, 20, 30));
    EXPECT_EQ(s->GetVectorValue("pos"), vx::misc::FloatVector(1.5f, -2.0f));
    // One value for each attribute written above, so nothing was split, dropped or added on the
    // way.
    EXPECT_EQ(s->GetValueCount(), 7u);
}

TEST(XmlWriter, FailedSaveKeepsTheOldFile)
{
    // Child mode: the parent below runs this test again with a file size limit,
    // so the write itself fails part-way (EFBIG) rather than the open.
    if (const char* target = std::getenv("VX_XMLWRITER_TEST_TARGET")) {
        vx::test::LogCapture log;
        CXmlWriter writer;
        // Far above the 65536 bytes the parent allows, so the file opens but cannot be written in
        // full.
        std::string body(300000, 'p');
        CXmlElementWriter profile(writer, "Profile");
        profile.WriteAttribute("data", body);
        profile.Close();
        const std::u16string path = Utf8ToUtf16(target);
        EXPECT_FALSE(writer.Save(path.c_str()));
        EXPECT_EQ(log.Count("[xmlwriter][3]: Cannot open file to save (\"" + std::string(target) + "\")"), 1u);
        // The child must stop here, or it would go on to start a child of its own.
        return;
    }

    vx::test::TempDir dir;
    const std::string old = "<?xml version=\"1.0\"?>\n<Profile name=\"old\" />\n";
    const fs::path file = dir.WriteFile("saves/profile.xml", old);
    vx::test::LogCapture log;

    // A folder that does not exist: nothing is written anywhere.
    CXmlWriter writer;
    {
        CXmlElementWriter e(writer, "Profile");
    }
    EXPECT_FALSE(writer.Save(dir.Wide("nowhere/profile.xml").c_str()));
    EXPECT_EQ(log.Count("[xmlwriter][3]: Cannot open file to save (\"" + dir.Utf8("nowhere/profile.xml") + "\")"), 1u);
    EXPECT_FALSE(writer.Save(nullptr));

    // Resolved in this process, because the same link read inside the shell command would name the
    // program running there.
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    // Skipping leaves the test at this point, but the checks above have already run.
    if (ec || std::system("command -v prlimit >/dev/null 2>&1") != 0) GTEST_SKIP() << "prlimit is not available";
    // Ignored signals survive exec, so the child gets EFBIG instead of SIGXFSZ.
    const std::string command = "VX_XMLWRITER_TEST_TARGET='" + file.string() +
                                "' sh -c \"trap '' XFSZ; exec prlimit --fsize=65536 '" + self.string() +
                                "' --gtest_filter=XmlWriter.FailedSaveKeepsTheOldFile >/dev/null 2>&1\"";
    // Zero means the child's own expectations held as well. The filter in the command repeats this
    // test's name, so the two must be renamed together.
    EXPECT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(vx::test::ReadFileBytes(file), old);
    EXPECT_EQ(dir.List("saves"), (std::vector<std::string>{"profile.xml"})); // no temporary left
}

} // namespace
