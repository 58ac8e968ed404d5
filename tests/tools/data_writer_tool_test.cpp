// vx-questwriter and vx-scriptwriter end to end: malformed XML is refused with
// its file and line and a non-zero exit; what the builders pass by (an
// attribute nothing reads, an invisible object, a name the data or the game
// does not declare) is warned about with its line, and the image is written.
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

const std::string kQuestWriter = std::string(VX_BINARY_DIR) + "/tools/questwriter/vx-questwriter";
const std::string kScriptWriter = std::string(VX_BINARY_DIR) + "/tools/scriptwriter/vx-scriptwriter";

struct ToolRun {
    int code = -1;
    std::string output; // standard output and error
};

ToolRun RunTool(const std::string& tool, const std::string& in, const std::string& out, const std::string& log)
{
    ToolRun run;
    const int status = std::system((tool + " " + in + " " + out + " >" + log + " 2>&1").c_str());
    run.code = status == -1 ? -1 : (status >> 8) & 0xFF;
    run.output = vx::test::ReadFileBytes(log);
    return run;
}

constexpr const char* kDeclaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";

// Lines 2 to 5: one level, one scene "hall"; line 6 onwards: its content.
std::string Quest(const std::string& content)
{
    return std::string(kDeclaration) + "<quest>\n<Structure>\n<chapter id=\"L\">\n" +
           "<scene id=\"hall\" guid=\"1\" size=\"1920 1080\"/></chapter></Structure>\n"
           "<scene_content guid=\"1\">\n" +
           content + "</scene_content>\n</quest>\n";
}

class DataWriterToolTest : public ::testing::Test {
protected:
    ToolRun Write(const std::string& tool, const std::string& xml)
    {
        dir.WriteFile("quest.xml", xml);
        std::filesystem::remove(dir.Path() / "out.bindump");
        return RunTool(tool, dir.Utf8("quest.xml"), dir.Utf8("out.bindump"), dir.Utf8("output.txt"));
    }
    bool Written() const { return std::filesystem::exists(dir.Path() / "out.bindump"); }

    vx::test::TempDir dir;
};

TEST_F(DataWriterToolTest, MalformedXmlIsRefusedAtItsLineByBothTools)
{
    ASSERT_TRUE(std::filesystem::exists(kQuestWriter) && std::filesystem::exists(kScriptWriter));
    const struct {
        const char* what;
        std::string xml;
        const char* reason;
    } cases[] = {
        {"an unquoted value", Quest("<objects>\n<image id=lamp image_id=\"lamp\"/></objects>\n"),
         "quest.xml:8: the value of the attribute \"id\" of <image> is not quoted"},
        {"a mismatched end tag", Quest("<objects>\n<group id=\"g\">\n</objects>\n"),
         "quest.xml:9: the end tag </objects> does not match <group> of line 8"},
        {"a raw ampersand", Quest("<objects>\n<image id=\"a\" hint=\"salt & pepper\"/></objects>\n"),
         "quest.xml:8: an \"&\" that begins no entity"},
        {"no declaration", "<quest>\n<Structure/>\n</quest>\n",
         "quest.xml:1: the file does not begin with the XML declaration"},
    };
    for (const auto& c : cases) {
        for (const std::string& tool : {kQuestWriter, kScriptWriter}) {
            SCOPED_TRACE(std::string(c.what) + " " + tool);
            const ToolRun run = Write(tool, c.xml);
            EXPECT_NE(run.code, 0);
            EXPECT_NE(run.output.find(c.reason), std::string::npos) << run.output;
            EXPECT_EQ(run.output.find("levels"), std::string::npos) << "nothing is reported as built";
            EXPECT_FALSE(Written());
        }
    }
}

TEST_F(DataWriterToolTest, QuestWriterWarnsOfWhatNoReaderUsesWithTheLine)
{
    // The texture table beside quest.xml declares what image_id may name.
    dir.WriteFile("resources.xml", std::string(kDeclaration) +
                                       "<resources><surfaces/><group id=\"g\"><image id=\"lamp\"/>"
                                       "<image id=\"ghost\"/></group></resources>\n");
    const ToolRun run =
        Write(kQuestWriter, Quest("<objects>\n"
                                  "<image id=\"lamp\" image_id=\"lamp\" ofset=\"100 200\" color=\"1 1 1 1\"/>\n"
                                  "<image id=\"ghost\" image_id=\"ghost\"/>\n"
                                  "<area id=\"zone\"><pont offset=\"1 1\"/></area>\n"
                                  "<imag id=\"typo\"/>\n"
                                  "<image id=\"sign\" image_id=\"nowhere\" color=\"1 1 1 1\"/>\n"
                                  "</objects>\n"));
    EXPECT_EQ(run.code, 0) << run.output;
    EXPECT_TRUE(Written());
    for (const char* line : {
             ":8: warning: object 'lamp' of scene 'hall' has the attribute \"ofset\", which nothing "
             "reads",
             ":9: warning: object 'ghost' of scene 'hall' has no \"color\", so it is invisible",
             ":10: warning: object 'zone' of scene 'hall' has the element <pont>",
             ":11: warning: object 'typo' of scene 'hall' is an element <imag>, which is no kind",
             ":12: warning: object 'sign' of scene 'hall' shows 'nowhere', which resources.xml "
             "does not declare",
             "(5 warnings)",
         })
        EXPECT_NE(run.output.find(line), std::string::npos) << line << "\n" << run.output;
}

TEST_F(DataWriterToolTest, ScriptWriterFindsUndeclaredNamesWhenTheDataIsBuilt)
{
    const ToolRun run =
        Write(kScriptWriter, Quest("<objects><image id=\"door\" color=\"1 1 1 1\"/></objects>\n"
                                   "<scripts>\n"
                                   "<action_block id=\"a\" guid=\"A\" object=\"dor\">\n"
                                   "<condition_inputs><input guid=\"nowhere\"/></condition_inputs>\n"
                                   "<correct_commands><sequence><say text=\"1\"/><sayy text=\"2\"/>\n"
                                   "<open_scene scene=\"cellar\"/></sequence></correct_commands></action_block>\n"
                                   "<minigame_block id=\"m\" guid=\"M\" minigame=\"no_such_puzzle\" skip=\"off\"/>\n"
                                   "<minigame_block id=\"lock\" guid=\"K\" minigame=\"doska\"/>\n"
                                   "</scripts>\n"));
    EXPECT_EQ(run.code, 0) << run.output;
    EXPECT_TRUE(Written());
    for (const char* line : {
             ":9: warning: block 'a' of scene 'hall' waits for the object 'dor', which scene 'hall' "
             "does not have",
             ":10: warning: block 'a' of scene 'hall': its <condition_inputs> names the guid "
             "'nowhere', which is no block of level 'L'; the set can never complete",
             ":11: warning: block 'a' of scene 'hall' runs the command <sayy>, which is no "
             "registered command keyword",
             ":12: warning: block 'a' of scene 'hall' names the scene 'cellar', which is no scene",
             ":13: warning: block 'm' of scene 'hall' has the attribute \"skip\"",
             ":13: warning: block 'm' of scene 'hall' names the minigame type 'no_such_puzzle', "
             "which is not registered",
         })
        EXPECT_NE(run.output.find(line), std::string::npos) << line << "\n" << run.output;
    EXPECT_EQ(run.output.find("doska"), std::string::npos) << "a registered type passes";
    EXPECT_EQ(run.output.find("<say>"), std::string::npos) << "a registered keyword passes";
}

} // namespace
