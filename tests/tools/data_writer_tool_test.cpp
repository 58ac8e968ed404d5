// vx-questwriter and vx-scriptwriter end to end: malformed XML is refused with
// its file and line and a non-zero exit; what the builders pass by is said
// with its line: a warning (an attribute nothing reads, an invisible object)
// leaves the image written, an error (a name the data or the game does not
// declare, an input naming no block) or a warning with "--warnings-as-errors"
// fails the run and writes nothing.
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

const std::string kQuestWriter = std::string(VX_BINARY_DIR) + "/tools/questwriter/vx-questwriter";
const std::string kScriptWriter = std::string(VX_BINARY_DIR) + "/tools/scriptwriter/vx-scriptwriter";

// The unnamed namespace keeps this type local to the file, so another test file can define its own
// ToolRun without a clash.
struct ToolRun {
    int code = -1;
    std::string output; // standard output and error
};

// The options go before the two paths on the command line. When there are none, the shell drops
// the extra spaces and the tool sees just the input and the output.
ToolRun RunTool(const std::string& tool, const std::string& in, const std::string& out, const std::string& log,
                const std::string& options = "")
{
    ToolRun run;
    const int status = std::system((tool + " " + options + " " + in + " " + out + " >" + log + " 2>&1").c_str());
    // The shift and mask take the exit code out of the POSIX wait status, so 0x0100 becomes 1; a
    // failure of std::system itself stays -1.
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
    // Saves the text under the fixed name quest.xml, which the messages repeat, and runs one tool
    // on it. Files a test puts into the folder beforehand stay beside it, which is how the tools
    // get resources.xml, arrows.xml and the like without an argument.
    ToolRun Write(const std::string& tool, const std::string& xml, const std::string& options = "")
    {
        dir.WriteFile("quest.xml", xml);
        // A stale image from an earlier run must not survive a failed one.
        dir.WriteFile("out.bindump", "stale");
        return RunTool(tool, dir.Utf8("quest.xml"), dir.Utf8("out.bindump"), dir.Utf8("output.txt"), options);
    }
    // Write plants a file at this path before the run, so false means that the tool took the old
    // image away, not merely that it made none.
    bool Written() const { return std::filesystem::exists(dir.Path() / "out.bindump"); }

    vx::test::TempDir dir;
};

TEST_F(DataWriterToolTest, MalformedXmlIsRefusedAtItsLineByBothTools)
{
    // Checked first with an ASSERT, because a missing binary also ends non-zero through the shell
    // and would turn up as a row of puzzling message failures.
    ASSERT_TRUE(std::filesystem::exists(kQuestWriter) && std::filesystem::exists(kScriptWriter));
    const struct {
        const char* what;
        // A std::string and not a plain pointer, since Quest returns one by value and the UTF-16
        // case holds zero bytes. That case passes its length, 10, to the constructor; without it
        // the text would end at the first zero, after three bytes.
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
        // Once a segmentation fault of both tools: a CDATA section before the root.
        {"a CDATA section and no version", "<?xml ?><![CDATA[]]>", "quest.xml:1: the XML declaration has no version"},
        {"a CDATA section before the root", std::string(kDeclaration) + "<![CDATA[]]>",
         "quest.xml:2: a CDATA section outside the root element"},
        {"a name the reader would cut", Quest("<objects>\n<clip id=\"c\" loop-time=\"5\"/></objects>\n"),
         "quest.xml:8: an attribute name \"loop-time\" holds a character the game does not read in names"},
        {"a file saved as UTF-16", std::string("\xFF\xFE<\0?\0x\0m\0l\0", 10),
         "quest.xml:1: UTF-16 is not supported: save as UTF-8"},
        {"an empty file", "", "quest.xml:1: the file is empty"},
    };
    for (const auto& c : cases) {
        // Both tools get the same nine texts and must give the same reason, so a change to the
        // check in one of them alone shows up here. The trace names the case and the tool of a
        // failing pass.
        for (const std::string& tool : {kQuestWriter, kScriptWriter}) {
            SCOPED_TRACE(std::string(c.what) + " " + tool);
            const ToolRun run = Write(tool, c.xml);
            EXPECT_NE(run.code, 0);
            EXPECT_NE(run.output.find(c.reason), std::string::npos) << run.output;
            // Refusal has to come before any building: a summary that mentions levels would mean
            // that the tool had gone on with a text it could not read properly.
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
    // One oddity a line, from 8 to 11: a misspelt attribute, an image with no colour, an unknown
    // child and an unknown element. Both image names are declared in resources.xml, so no dangling
    // picture adds an error and the run ends with 0.
    const ToolRun run =
        Write(kQuestWriter, Quest("<objects>\n"
                                  "<image id=\"lamp\" image_id=\"lamp\" ofset=\"100 200\" color=\"1 1 1 1\"/>\n"
                                  "<image id=\"ghost\" image_id=\"ghost\"/>\n"
                                  "<area id=\"zone\"><pont offset=\"1 1\"/></area>\n"
                                  "<imag id=\"typo\"/>\n"
                                  "</objects>\n"));
    EXPECT_EQ(run.code, 0) << run.output;
    EXPECT_TRUE(Written());
    // The searched texts start with the colon before the line number, so the folder's path does
    // not matter and ":8:" cannot be found in ":18:". The total of 4 makes an unexpected fifth
    // warning fail the test as well.
    for (const char* line : {
             ":8: warning: object 'lamp' of scene 'hall' has the attribute \"ofset\", which nothing "
             "reads",
             ":9: warning: object 'ghost' of scene 'hall' has no \"color\", so it is invisible",
             ":10: warning: object 'zone' of scene 'hall' has the element <pont>",
             ":11: warning: object 'typo' of scene 'hall' is an element <imag>, which is no kind",
             "(4 warnings)",
         })
        EXPECT_NE(run.output.find(line), std::string::npos) << line << "\n" << run.output;

    // The same warnings fail a game built with warnings as errors.
    const ToolRun strict =
        Write(kQuestWriter, vx::test::ReadFileBytes(dir.Path() / "quest.xml"), "--warnings-as-errors");
    // The strict run reads back the same quest.xml, so the option is the only thing that changed
    // between an image written and a run refused.
    EXPECT_NE(strict.code, 0);
    // The count still says 0 errors: the option changes the outcome of the run, and the warnings
    // are not recounted as errors.
    EXPECT_NE(strict.output.find("not written: 0 errors, 4 warnings (warnings are errors for this game)"),
              std::string::npos)
        << strict.output;
    EXPECT_FALSE(Written());
}

TEST_F(DataWriterToolTest, QuestWriterRefusesWhatLeavesAReferenceDangling)
{
    // Declares "lamp" alone, so of the names the quest shows, "nowhere" is the one that dangles.
    dir.WriteFile("resources.xml",
                  std::string(kDeclaration) +
                      "<resources><surfaces/><group id=\"g\"><image id=\"lamp\"/></group></resources>\n");
    // Written out in full because Quest declares a single scene and this test needs a second one
    // without content. The extra scene moves the rest down by one line: the objects tag is on 8
    // and the first object on 9.
    const std::string xml = std::string(kDeclaration) +
                            "<quest>\n<Structure>\n<chapter id=\"L\">\n"
                            "<scene id=\"hall\" guid=\"1\"/>\n"
                            "<scene id=\"attic\" guid=\"2\"/></chapter></Structure>\n" // line 6: no content
                            "<scene_content guid=\"1\">\n<objects>\n"
                            "<image id=\"sign\" image_id=\"nowhere\" color=\"1 1 1 1\"/>\n" // line 9
                            "<image id=\"lamp\" image_id=\"lamp\" color=\"1 1 1 1\"/>\n"
                            "<image id=\"lamp\" image_id=\"lamp\" color=\"1 1 1 1\"/>\n"         // line 11
                            "<group id=\"box\"><area id=\"lid\"/>\n<area id=\"lid\"/></group>\n" // line 13
                            "</objects>\n</scene_content>\n</quest>\n";
    // All four faults go into one run, so the test also shows that the tool carries on after an
    // error and reports the rest before it gives up.
    const ToolRun run = Write(kQuestWriter, xml);
    EXPECT_NE(run.code, 0) << run.output;
    EXPECT_FALSE(Written());
    // Names are checked at two levels: "lamp" repeats among the objects of the scene, "lid" inside
    // the group "box". In both the line reported is that of the second object, 11 and 13, not of
    // the first.
    for (const char* line : {
             ":6: error: scene 'attic' has no content: no <scene_content guid=\"2\">",
             ":9: error: object 'sign' of scene 'hall' shows 'nowhere', which resources.xml does not declare",
             ":11: error: scene 'hall' has a second object 'lamp'",
             ":13: error: group 'box' of scene 'hall' has a second object 'lid'",
             "not written: 4 errors, 0 warnings",
         })
        EXPECT_NE(run.output.find(line), std::string::npos) << line << "\n" << run.output;
}

TEST_F(DataWriterToolTest, QuestWriterChecksTheFilesThatNameItsScenesAndObjects)
{
    dir.WriteFile("arrows.xml", std::string(kDeclaration) +
                                    "<arrows>\n<scene id=\"hall\" back=\"hall\" left=\"lamp\"/>\n"
                                    "<scene id=\"cellar\"/>\n"                            // 4
                                    "<scene id=\"hall\" back=\"attic\" right=\"lmp\"/>\n" // 5
                                    "</arrows>\n");
    dir.WriteFile("navigation_arrows.xml",
                  std::string(kDeclaration) +
                      "<navigation>\n<level id=\"L\">\n<scene id=\"hall\">\n<arrow crossscene_id=\"hall\"/>\n"
                      "<arrow crossscene_id=\"porch\"/>\n" // 6
                      "</scene>\n<scene id=\"porch\"/>\n"  // 8
                      "</level>\n<level id=\"other\"/>\n"  // 10
                      "</navigation>\n");
    dir.WriteFile("quest_item.xml",
                  std::string(kDeclaration) +
                      "<items>\n<item id=\"lamp\" label=\"1\"/>\n<item id=\"key\" label=\"2\"/>\n</items>\n");
    // The quest itself has nothing wrong: the lamp has a colour and shows no picture by name. What
    // fails the run therefore comes from the three files beside it.
    const ToolRun run = Write(kQuestWriter, Quest("<objects><image id=\"lamp\" color=\"1 1 1 1\"/></objects>\n"));
    EXPECT_NE(run.code, 0) << run.output;
    EXPECT_FALSE(Written());
    // Three errors from arrows.xml, three from navigation_arrows.xml and one from quest_item.xml
    // make the 7 of the last line, so a false alarm on one of the good entries breaks the count.
    for (const char* line : {
             "arrows.xml:4: error: the scene 'cellar' is no scene of quest.xml",
             "arrows.xml:5: error: the back of scene 'hall' is 'attic', which is no scene of quest.xml",
             "arrows.xml:5: error: the right exit of scene 'hall' is 'lmp', which the scene does not have",
             "navigation_arrows.xml:6: error: an arrow of scene 'hall' leads to 'porch', which is no scene of level "
             "'L'",
             "navigation_arrows.xml:8: error: the scene 'porch' is no scene of level 'L'",
             "navigation_arrows.xml:10: error: the level 'other' is no level of quest.xml",
             "quest_item.xml:4: error: the item 'key' is no object of quest.xml",
             "not written: 7 errors, 0 warnings",
         })
        EXPECT_NE(run.output.find(line), std::string::npos) << line << "\n" << run.output;
}

TEST_F(DataWriterToolTest, ScriptWriterRefusesUndeclaredNamesWhenTheDataIsBuilt)
{
    const ToolRun run =
        Write(kScriptWriter,
              Quest("<objects><image id=\"door\" color=\"1 1 1 1\"/><group id=\"box\"><image id=\"key\"/></group>"
                    "</objects>\n"
                    "<scripts>\n"
                    "<action_block id=\"a\" guid=\"A\" object=\"dor\">\n"
                    "<condition_inputs><input guid=\"nowhere\"/></condition_inputs>\n"
                    "<correct_commands><sequence><say text=\"1\"/><sayy text=\"2\"/>\n"
                    "<open_scene scene=\"cellar\"/></sequence></correct_commands></action_block>\n"
                    "<minigame_block id=\"m\" guid=\"M\" minigame=\"no_such_puzzle\" skip=\"off\"/>\n"
                    "<minigame_block id=\"lock\" guid=\"K\" minigame=\"doska\"/>\n"
                    "<action_block id=\"b\" guid=\"B\" object=\"door\" active_object=\"hall/kee\"/>\n"    // 15
                    "<action_block id=\"c\" guid=\"C\" object=\"door\" active_object=\"cellar/key\"/>\n"  // 16
                    "<action_block id=\"d\" guid=\"D\" object=\"door\" active_object=\"key\"/>\n"         // 17
                    "<action_block id=\"e\" guid=\"A\" object=\"door\" active_object=\"hall/key\">\n"     // 18
                    "<commands active_object=\"hall/lamp\"><say text=\"3\"/></commands></action_block>\n" // 19
                    "<scene_block id=\"f\" guid=\"F\" object=\"hatch\" scene=\"hall\"/>\n"                // 20
                    "<environment_block id=\"g\" guid=\"G\" object=\"bx\"/>\n"                            // 21
                    "</scripts>\n"));
    EXPECT_NE(run.code, 0) << run.output;
    EXPECT_FALSE(Written());
    for (const char* line : {
             ":9: error: block 'a' of scene 'hall' waits for the object 'dor', which scene 'hall' "
             "does not have",
             ":10: error: block 'a' of scene 'hall': its <condition_inputs> names the guid "
             "'nowhere', which is no block of level 'L'; the set can never complete",
             ":11: error: block 'a' of scene 'hall' runs the command <sayy>, which is no "
             "registered command keyword",
             ":12: error: block 'a' of scene 'hall' names the scene 'cellar', which is no scene",
             ":13: warning: block 'm' of scene 'hall' has the attribute \"skip\"",
             ":13: error: block 'm' of scene 'hall' names the minigame type 'no_such_puzzle', "
             "which is not registered",
             ":15: error: block 'b' of scene 'hall' expects the item 'hall/kee', which scene 'hall' does not have",
             ":16: error: block 'c' of scene 'hall' expects the item 'cellar/key', but 'cellar' is no scene",
             ":17: error: block 'd' of scene 'hall' expects the item 'key', which is no path of an object",
             ":18: error: block 'e' of scene 'hall' has the guid 'A', which another block of the level has too",
             ":19: error: block 'e' of scene 'hall' expects the item 'hall/lamp'",
             ":20: error: block 'f' of scene 'hall' waits for the object 'hatch'",
             ":21: error: block 'g' of scene 'hall' waits for the object 'bx'",
             "not written: 12 errors, 1 warnings",
         })
        EXPECT_NE(run.output.find(line), std::string::npos) << line << "\n" << run.output;
    EXPECT_EQ(run.output.find("hall/key'"), std::string::npos) << "an item inside a group is found";
    EXPECT_EQ(run.output.find("doska"), std::string::npos) << "a registered type passes";
    // The closing bracket keeps this from matching the complaint about "sayy", which is expected.
    EXPECT_EQ(run.output.find("<say>"), std::string::npos) << "a registered keyword passes";
}

} // namespace
