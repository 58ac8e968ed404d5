// The table tools end to end, as an author meets them: vx-stringwriter,
// vx-texturetable and vx-tablewriter check their XML as strictly as the quest
// tools do, and a dangling reference (a second text of an id, a picture or a
// sound file that is not there, a music track naming no sound) fails the run
// with its file and line and leaves no output behind.
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// These strings are built at start-up in the order they are written here, so kTools has to stay
// above the three paths that append to it.
const std::string kTools = std::string(VX_BINARY_DIR) + "/tools/";
const std::string kStringWriter = kTools + "stringwriter/vx-stringwriter";
const std::string kTextureTable = kTools + "texturetable/vx-texturetable";
const std::string kTableWriter = kTools + "tablewriter/vx-tablewriter";

constexpr const char* kDeclaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";

struct ToolRun {
    // Stays -1 when std::system itself fails, which no exit code can be mistaken for, as those are
    // masked to 0 to 255.
    int code = -1;
    std::string output;
};

class ContentToolTest : public ::testing::Test {
protected:
    // Runs the command through the shell and gathers both streams in output.txt in the test's
    // folder. "2>&1" has to follow ">": the other way round standard error would miss the file and
    // the messages could not be searched.
    ToolRun Run(const std::string& command)
    {
        ToolRun run;
        const int status = std::system((command + " >" + dir.Utf8("output.txt") + " 2>&1").c_str());
        // On POSIX the exit code lies in bits 8 to 15 of the status: an exit with 2 gives 0x0200,
        // which shifted and masked is 2.
        run.code = status == -1 ? -1 : (status >> 8) & 0xFF;
        run.output = vx::test::ReadFileBytes(dir.Path() / "output.txt");
        return run;
    }
    // A non-zero code alone proves little, as a tool may fail for another reason; the text
    // searched for ties the refusal to its cause and line. The checks are EXPECTs, so one failing
    // does not hide the others.
    void ExpectRefused(const ToolRun& run, const std::string& said, const std::filesystem::path& output)
    {
        EXPECT_NE(run.code, 0) << run.output;
        EXPECT_NE(run.output.find(said), std::string::npos) << said << "\n" << run.output;
        EXPECT_FALSE(std::filesystem::exists(output)) << "nothing is written";
    }

    // GoogleTest builds a new fixture for each TEST_F, so tests do not see each other's files, but
    // the cases looped over inside one test share this folder.
    vx::test::TempDir dir;
};

TEST_F(ContentToolTest, StringWriterRefusesMalformedTextsAndASecondTextOfAnId)
{
    ASSERT_TRUE(std::filesystem::exists(kStringWriter));
    const struct {
        const char* body; // lines 2 onwards
        const char* said;
    } cases[] = {
        {"<strings>\n<s id=\"1\">Salt & pepper</s>\n</strings>\n", "strings.xml:3: an \"&\" that begins no entity"},
        {"<strings>\n<s id=\"1\">OK</t>\n</strings>\n", "strings.xml:3: the end tag </t> does not match <s>"},
        {"<strings>\n<s id=1>OK</s>\n</strings>\n",
         "strings.xml:3: the value of the attribute \"id\" of <s> is not quoted"},
        {"<strings>\n<s id=\"1\">OK</s>\n<s id=\"2\">No</s>\n<s id=\"1\">Yes</s>\n</strings>\n",
         "strings.xml:5: error: the id 1 has more than one text"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        dir.WriteFile("strings.xml", std::string(kDeclaration) + c.body);
        // Written again for each case, since a refused run is expected to remove it. Without it
        // the check would only show that nothing new was made, not that an old table is gone.
        dir.WriteFile("strings.bindump", "stale");
        ExpectRefused(Run(kStringWriter + " " + dir.Utf8("strings.xml") + " " + dir.Utf8("strings.bindump")), c.said,
                      dir.Path() / "strings.bindump");
    }
}

TEST_F(ContentToolTest, TextureTableRefusesAMissingPictureAndAnUnquotedValue)
{
    ASSERT_TRUE(std::filesystem::exists(kTextureTable));
    const struct {
        const char* body;
        const char* said;
    } cases[] = {
        {"<resources>\n<surfaces>\n<surface path=\"textures/gone.png\"/>\n</surfaces>\n"
         "<group id=\"g\"><image id=\"a\" path=\"textures/gone.png\"/></group>\n</resources>\n",
         "resources.xml:4: error: the picture file \"textures/gone.png\" of a surface is missing"},
        {"<resources>\n<surfaces/>\n<group id=\"g\"><image id=lamp path=\"x.png\"/></group>\n</resources>\n",
         "resources.xml:4: the value of the attribute \"id\" of <image> is not quoted"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        dir.WriteFile("properties/resources.xml", std::string(kDeclaration) + c.body);
        ExpectRefused(Run(kTextureTable + " " + dir.Utf8("properties/resources.xml") + " " + dir.Utf8("out.bindump")),
                      c.said, dir.Path() / "out.bindump");
    }
}

TEST_F(ContentToolTest, TableWriterRefusesAMissingSoundFileAndAMusicTrackNamingNoSound)
{
    ASSERT_TRUE(std::filesystem::exists(kTableWriter));
    dir.WriteFile("sounds/here.ogg", "not decoded by the tool");
    const std::string sounds = std::string(kDeclaration) + "<sounds>\n<sound_group>\n"
                                                           "<sound id=\"here\" file=\"sounds/here.ogg\"/>\n"
                                                           "<sound id=\"gone\" file=\"sounds/gone.ogg\"/>\n" // line 5
                                                           "</sound_group>\n</sounds>\n";
    dir.WriteFile("properties/sounds.xml", sounds);
    const std::string command = kTableWriter + " " + dir.Utf8();
    ExpectRefused(Run(command),
                  "properties/sounds.xml:5: error: the file \"sounds/gone.ogg\" of the sound 'gone' is missing",
                  dir.Path() / "properties/sounds.bindump");

    dir.WriteFile("sounds/gone.ogg", "there now");
    dir.WriteFile("properties/music.xml", std::string(kDeclaration) +
                                              "<music>\n<list type=\"back\" name=\"hall\">\n<track name=\"here\"/>\n"
                                              "<track name=\"hre\"/>\n</list>\n</music>\n");
    ExpectRefused(Run(command), "properties/music.xml:5: error: the track 'hre' names no sound",
                  dir.Path() / "properties/sounds.bindump");

    // With the wrong track gone the same command must succeed, which shows that the two refusals
    // came from the planted faults and that the path checked is where the table is written.
    dir.WriteFile("properties/music.xml", std::string(kDeclaration) + "<music/>\n");
    const ToolRun good = Run(command);
    EXPECT_EQ(good.code, 0) << good.output;
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "properties/sounds.bindump"));
}

} // namespace
