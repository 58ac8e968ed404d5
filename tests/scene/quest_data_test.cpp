// CQuestData::Load: the bindump used in place from the pack, the XML path,
// and the refusals of a damaged image.
#include "core/pack/PackFileSystem.h"
#include "core/time/TimeSystem.h"
#include "platform/Platform.h"
#include "scene/quest/QuestData.h"
#include "tests/core/pack_fixture.h"
#include "tests/scene/quest_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

using namespace ka;
using vx::test::Bytes;

// The tests run the built command line tool itself, found below the build directory.
const std::string kTool = std::string(VX_BINARY_DIR) + "/tools/questwriter/vx-questwriter";
// Compared character for character with the recorded message box, so a change of the wording has
// to be made here too.
const char* const kCorrupt = "quest.bindump is corrupted or has incompatible version.Supported version 2, "
                             "version in bindump %d.\n";

// Structure and content are separate and joined by guid. The cellar sits in a group of the
// structure, yet it must come out as an ordinary scene of its level.
const std::string kXml = ka::test::QuestXml(
    "<l id=\"first\"><scene id=\"hall\" guid=\"1\" flags=\"1\"/></l>"
    "<l id=\"second\"><group><scene id=\"cellar\" guid=\"2\"/></group></l>",
    "<scene_content guid=\"1\"><objects><image id=\"door\" hint=\"a door\" image_id=\"door\"/>"
    "<group id=\"g\"><area id=\"zone\"><point offset=\"1 2\"/></area></group></objects></scene_content>"
    "<scene_content guid=\"2\"><objects><clip id=\"torch\" clip_id=\"fire\"/></objects></scene_content>");

// The version is the fourth byte of the image: an image whose byte 3 is set to 3 is reported with
// 3, a damaged one with the right magic with 2.
std::string Corrupt(int version)
{
    char text[160];
    std::snprintf(text, sizeof text, kCorrupt, version);
    return text;
}

// Lets a test compare two loads by what they answer, and run the real writer tool to get an image
// to compare with.
class QuestDataTest : public vx::test::PackFixture {
protected:
    // What the game asks of the quest, as one text to compare loads by.
    static std::string Answers(const CQuestData& quest)
    {
        // Produces text such as "2 first: hall(door[a door]g[])": the level count, then per level
        // its scenes with their objects and hints. Only the top objects of a scene are listed, so
        // the area inside the group does not appear.
        std::string out = std::to_string(quest.GetLevelCount());
        for (std::size_t i = 0; i < quest.GetLevelCount(); ++i) {
            const LevelRecord* level = quest.GetLevelRecord(i);
            if (!level) return out + " <bad level>";
            out += std::string(" ") + level->GetId().CStr() + ":";
            const SceneRecord* scene = level->GetFirstScene();
            // Scene records lie one behind the other and the count ends the walk; GetNext gives no
            // null after the last one.
            for (std::uint32_t s = 0; s < level->GetSceneCount(); ++s, scene = scene->GetNext()) {
                out += std::string(" ") + scene->GetId().CStr() + "(";
                for (const auto& object : ka::test::SceneObjects(*scene))
                    out += object.Id() + "[" + (object->Hint() ? object->Hint() : "") + "]";
                out += ")";
            }
        }
        return out;
    }

    // Works in a folder of its own, so the properties the quest is loaded from stay untouched. A
    // failed run is recorded without stopping the test; callers check that the result is not empty
    // before using it.
    std::vector<unsigned char> ToolImage(const std::string& xml)
    {
        folder.WriteFile("tool/quest.xml", xml);
        const std::string command =
            kTool + " " + folder.Utf8("tool/quest.xml") + " " + folder.Utf8("tool/quest.bindump") + " >/dev/null";
        EXPECT_EQ(std::system(command.c_str()), 0);
        const std::string bytes = vx::test::ReadFileBytes(folder.Path() / "tool/quest.bindump");
        return {bytes.begin(), bytes.end()};
    }
};

TEST_F(QuestDataTest, XmlPathAndToolGiveTheSameBytesAndTheBindumpIsUsedInPlace)
{
    const std::vector<unsigned char> tool = ToolImage(kXml);
    ASSERT_FALSE(tool.empty());

    // Loose quest.xml only: built in memory.
    folder.WriteFile("properties/quest.xml", kXml);
    // Opened after the files are written, as in the other tests, so the load sees the files as the
    // test left them.
    Open("");
    CQuestData& quest = CQuestData::Instance();
    quest.Load();
    ASSERT_TRUE(quest.IsBuilt());
    ASSERT_EQ(quest.GetImageSize(), tool.size());
    // Same size first, then the same bytes: the in-memory build and the tool must agree exactly,
    // not just give the same answers.
    EXPECT_EQ(std::memcmp(quest.GetImage(), tool.data(), tool.size()), 0) << "the tool writes the built bytes";
    const std::string built = Answers(quest);
    EXPECT_EQ(built, "2 first: hall(door[a door]g[]) second: cellar(torch[])");

    // The tool's bindump in the pack, beside a quest.xml that must not be read.
    WritePack({{"properties/quest.bindump", Bytes(tool)},
               {"properties/quest.xml", ka::test::QuestXml("<l id=\"other\"/>", "")}});
    // The quest.xml in the pack names a level "other", so reading it by mistake would change the
    // answers compared below.
    auto& pack = Open("");
    quest.Load();
    EXPECT_FALSE(quest.IsBuilt());
    EXPECT_EQ(Answers(quest), built);
    // In place: the image is the archive's own bytes, which are mapped read-only.
    std::uint32_t size = 0;
    // The pack returns a pointer into its mapping. The same pointer from GetImage proves that no
    // copy was made, and the read is paired with a Release.
    const void* inPack = pack.Read("properties/quest.bindump", &size);
    EXPECT_EQ(static_cast<const void*>(quest.GetImage()), inPack);
    EXPECT_EQ(quest.GetImageSize(), size);
    pack.Release(inPack);
    EXPECT_TRUE(vx::platform::RecordedMessageBoxes().empty());
}

TEST_F(QuestDataTest, WrongMagicShowsTheMessageAndDoesNotFallBackToXml)
{
    std::vector<unsigned char> image = ka::test::BuildFromXml(kXml);
    // Byte 3 of the magic is the version, and the only damage here. The good quest.xml written
    // below would load if there were a fallback.
    image[3] = 3;
    WriteBytes("properties/quest.bindump", image);
    folder.WriteFile("properties/quest.xml", kXml);
    Open("");
    CQuestData& quest = CQuestData::Instance();
    quest.Load();
    // After the refusal each query still answers, with zero or null, so callers need no separate
    // check that a load succeeded.
    EXPECT_EQ(quest.GetLevelCount(), 0u);
    EXPECT_EQ(quest.GetImage(), nullptr);
    EXPECT_EQ(quest.GetLevelRecord(0), nullptr);
    EXPECT_EQ(quest.FindLevelRecord("first"), nullptr);
    const auto boxes = vx::platform::RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Error");
    EXPECT_EQ(boxes[0].text, Corrupt(3));
}

// A shipped image that holds too little is reported wherever it lies: an
// empty loose file maps to nothing, yet it is there, and quest.xml must not
// stand in for it silently.
TEST_F(QuestDataTest, EmptyOrShortImageShowsTheMessageAndDoesNotFallBackToXml)
{
    struct Case {
        const char* what;
        bool inPack;
        std::string bytes;
    };
    const Case cases[] = {
        {"an empty loose file", false, ""},
        {"an empty member of game.pack", true, ""},
        {"three loose bytes", false, "QST"},
    };
    folder.WriteFile("properties/quest.xml", kXml);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both places are cleared, as the round before may have left an image in either of them.
        std::filesystem::remove(folder.Path() / "game.pack");
        std::filesystem::remove(folder.Path() / "properties/quest.bindump");
        if (c.inPack)
            WritePack({{"properties/quest.bindump", c.bytes}});
        else
            folder.WriteFile("properties/quest.bindump", c.bytes);
        // Without this, the boxes of earlier rounds would count in the check for exactly one.
        vx::platform::ClearRecordedMessageBoxes();
        Open("");
        CQuestData& quest = CQuestData::Instance();
        quest.Load();
        EXPECT_EQ(quest.GetLevelCount(), 0u);
        EXPECT_FALSE(quest.IsBuilt()) << "not built from quest.xml";
        const auto boxes = vx::platform::RecordedMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, "Error");
        // With fewer than four bytes there is no version to read, and the message gives 0.
        EXPECT_EQ(boxes[0].text, Corrupt(0));
    }
}

TEST_F(QuestDataTest, DamagedLevelIsRefusedOnceAndTheOthersLoad)
{
    std::vector<unsigned char> image = ka::test::BuildFromXml(kXml);
    // The first level begins right after the 4-byte magic, so 4 plus its byte size is where the
    // second one starts.
    const std::uint32_t firstSize = ka::test::LevelAt(image, 4).GetByteSize();
    // The clip of the second level claims an unknown record type.
    const std::size_t clip = 4 + firstSize + kLevelRecordSize + kSceneRecordSize;
    // The 16-bit record type is at +210 of an object record; this sets its low byte.
    image[clip + 210] = 7;
    WriteBytes("properties/quest.bindump", image);
    Open("");
    CQuestData& quest = CQuestData::Instance();
    quest.Load();
    // The count comes from the chain of level records, which is intact, so the damaged level is
    // still counted and only its record is refused.
    ASSERT_EQ(quest.GetLevelCount(), 2u);
    EXPECT_NE(quest.FindLevelRecord("first"), nullptr);
    EXPECT_EQ(quest.FindLevelRecord("second"), nullptr);
    // Asks for the damaged level a second time, by index, and the next search passes over it
    // again. Still only one message box may appear.
    EXPECT_EQ(quest.GetLevelRecord(1), nullptr);
    EXPECT_EQ(quest.FindLevelRecord("third"), nullptr);
    const auto boxes = vx::platform::RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u) << "shown once per level";
    // The magic is sound, so the message carries the supported version 2; the real reason is found
    // in the log.
    EXPECT_EQ(boxes[0].text, Corrupt(2));
    EXPECT_TRUE(LogHas("object record 0 of 1 is damaged")) << LogText();

    // A level chain that leaves the block refuses the whole image.
    image[4 + 100] = 0;
    WriteBytes("properties/quest.bindump", image);
    Open("");
    quest.Load();
    EXPECT_EQ(quest.GetLevelCount(), 0u);
    // The boxes were not cleared in between: one from the damaged level, one from this load.
    EXPECT_EQ(vx::platform::RecordedMessageBoxes().size(), 2u);
}

TEST_F(QuestDataTest, MissingOrMalformedXmlGivesAQuestWithoutLevels)
{
    Open("");
    CQuestData& quest = CQuestData::Instance();
    // The time group for actions is there before anything is loaded.
    EXPECT_NE(vx::core::CTimeSystem::Instance().FindGroup("ka_actions"), nullptr);
    EXPECT_EQ(quest.GetActionsTimeGroup(), vx::core::CTimeSystem::Instance().FindGroup("ka_actions"));
    quest.Load();
    EXPECT_TRUE(quest.IsBuilt());
    // No XML at all is treated as an empty quest and built as such, so IsBuilt is true and the
    // image has no level records.
    EXPECT_EQ(quest.GetImageSize(), 4u) << "the magic alone";
    EXPECT_EQ(quest.GetLevelCount(), 0u);

    // The text breaks off inside open elements. Nothing of the level "x" may survive, and the
    // result is the same 4-byte image.
    folder.WriteFile("properties/quest.xml", "<?xml version=\"1.0\"?><quest><Structure><l id=\"x\">");
    Open("");
    quest.Load();
    EXPECT_EQ(quest.GetImageSize(), 4u);
    EXPECT_EQ(quest.GetLevelCount(), 0u);
    EXPECT_TRUE(LogHas("quest.xml is malformed")) << LogText();
    // Unreadable XML goes to the log only; message boxes are kept for a bad binary image.
    EXPECT_TRUE(vx::platform::RecordedMessageBoxes().empty());
}

TEST_F(QuestDataTest, DemoPackHoldsTheImageOfTheDemoXml)
{
    const std::string xml = vx::test::ReadFileBytes(std::string(VX_DEMO_DATA_DIR) + "/properties/quest.xml");
    ASSERT_FALSE(xml.empty());
    // Builds the demo's XML again and compares it with the packed image, so this test fails when
    // the XML is edited and the pack is not rebuilt.
    const std::vector<unsigned char> built = ka::test::BuildFromXml(xml);
    vx::core::CPackFileSystem::Init(VX_DEMO_DIR, "");
    CQuestData& quest = CQuestData::Instance();
    quest.Load();
    // IsBuilt must be false, otherwise the comparison below would only set one fresh build against
    // another.
    ASSERT_FALSE(quest.IsBuilt());
    ASSERT_EQ(quest.GetImageSize(), built.size());
    EXPECT_EQ(std::memcmp(quest.GetImage(), built.data(), built.size()), 0);
    const LevelRecord* level = quest.FindLevelRecord("demo_level");
    ASSERT_NE(level, nullptr);
    // hall, close-up, porch, hog_room, five framed close-ups, the puzzle hall and its close-ups, the diary
    EXPECT_EQ(level->GetSceneCount(), 41u);
    // The first scene of the level is the start scene and the second is a close-up, with no other
    // flags set on either.
    EXPECT_EQ(level->GetFirstScene()->GetFlags(), kSceneStart);
    EXPECT_EQ(level->GetFirstScene()->GetNext()->GetFlags(), kSceneCloseup);
}

} // namespace

namespace {

// The binary image always wins over the XML; a loose quest.xml edited after
// the image beside it was built is named, with the file that was used.
TEST_F(QuestDataTest, ALooseXmlNewerThanTheImageBesideItIsNamed)
{
    const std::vector<unsigned char> tool = ToolImage(kXml);
    ASSERT_FALSE(tool.empty());
    const std::string line = "Quest data: properties/quest.bindump is used; properties/quest.xml beside it is newer";
    const auto now = std::filesystem::file_time_type::clock::now();
    const struct {
        const char* what;
        // A negative age makes the XML newer: now - (-60 s) is a minute after the image's time.
        int xmlAge; // seconds before the image's time
        bool inPack;
        bool named;
    } cases[] = {{"the XML edited later", -60, false, true},
                 {"the image built later", 60, false, false},
                 {"the image inside game.pack", -60, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(folder.Path() / "game.pack");
        std::filesystem::remove(folder.Path() / "properties/quest.bindump");
        if (c.inPack) {
            WritePack({{"properties/quest.bindump", Bytes(tool)}});
            std::filesystem::last_write_time(folder.Path() / "game.pack", now);
        } else {
            WriteBytes("properties/quest.bindump", tool);
            std::filesystem::last_write_time(folder.Path() / "properties/quest.bindump", now);
        }
        folder.WriteFile("properties/quest.xml", kXml);
        // Set after the file is written, because writing gives it the current time. The explicit
        // minute either way keeps the result independent of the file system's time resolution.
        std::filesystem::last_write_time(folder.Path() / "properties/quest.xml", now - std::chrono::seconds(c.xmlAge));
        // Counts how often the line occurs in the whole log so far.
        const auto count = [&] {
            const std::string log = LogText();
            std::size_t n = 0;
            for (std::size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++n;
            return n;
        };
        // The log keeps growing over the rounds, so the count is taken before the load and only
        // the difference is checked.
        const std::size_t before = count();
        Open("");
        CQuestData::Instance().Load();
        // The notice changes nothing about the choice: even with a newer XML the binary image is
        // the one in use.
        EXPECT_FALSE(CQuestData::Instance().IsBuilt()) << "the image is played";
        EXPECT_EQ(count(), before + (c.named ? 1 : 0));
    }
}

} // namespace
