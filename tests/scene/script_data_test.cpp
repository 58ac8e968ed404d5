// CScriptManager::Load: the bindump used in place from read-only memory, the
// XML path, and the refusals of a damaged image.
#include "core/pack/PackFileSystem.h"
#include "platform/Platform.h"
#include "scene/data/Guid.h"
#include "scene/scripts/ScriptManager.h"
#include "tests/core/pack_fixture.h"
#include "tests/scene/script_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

using namespace ka;
using vx::test::Bytes;

// The tool is taken from the build tree, so it has to be built before this test runs.
const std::string kTool = std::string(VX_BINARY_DIR) + "/tools/scriptwriter/vx-scriptwriter";

// Two levels share the id "first" and hold different scenes, which makes it visible which section
// a lookup returns. Each scene has its own blocks, so the text made by Answers identifies the
// scripts without comparing bytes.
const std::string kXml = ka::test::QuestXml(
    "<l id=\"first\"><scene id=\"hall\" guid=\"1\"/></l><l id=\"second\"><scene id=\"cellar\" guid=\"2\"/></l>"
    "<l id=\"first\"><scene id=\"shadow\" guid=\"3\"/></l>",
    "<scene_content guid=\"1\"><objects><image id=\"lamp\"/><image id=\"door\"/></objects><scripts>"
    "<environment_block guid=\"e\" id=\"env\" object=\"lamp\"><commands><hide target=\"lamp\" fade=\"5\"/></commands>"
    "</environment_block><scene_block guid=\"s\" id=\"exit\" object=\"door\" scene=\"hall\"/>"
    "<minigame_block guid=\"m\" id=\"mg\" minigame=\"doska\"/></scripts></scene_content>"
    "<scene_content guid=\"2\"><objects><image id=\"box\"/></objects><scripts><action_block guid=\"a\" id=\"act\" "
    "object=\"box\"/></scripts></scene_content>"
    "<scene_content guid=\"3\"><scripts><or_block guid=\"o\" id=\"or\"/></scripts></scene_content>");

class ScriptDataTest : public vx::test::PackFixture {
protected:
    // The blocks of every level, as one text to compare loads by.
    static std::string Answers(const CScriptManager& scripts)
    {
        // The text starts with the level count, then gives each level's id and its block ids in
        // the order of their kinds. Two loads with equal text hold the same blocks in the same
        // places.
        std::string out = std::to_string(scripts.GetLevelCount());
        for (std::size_t i = 0; i < scripts.GetLevelCount(); ++i) {
            const ScriptLevelRecord* level = scripts.GetLevelRecord(i);
            // A refused level has no record. Its mark ends the text, so it can never equal that of
            // a good load.
            if (!level) return out + " <bad level>";
            out += std::string(" ") + level->GetId().CStr() + ":";
            const SceneScriptsHeader* scene = level->GetFirstScene();
            // The counts end these loops, not the pointers: GetNext also runs after the last
            // record, and what it gives then is not used.
            for (std::uint32_t s = 0; s < level->GetSceneCount(); ++s, scene = scene->GetNext()) {
                for (int k = 0; k < kBlockKindCount; ++k) {
                    const BlockRecord* block = scene->GetFirstBlock(static_cast<BlockKind>(k));
                    for (std::uint32_t b = 0; b < scene->GetBlockCount(static_cast<BlockKind>(k));
                         ++b, block = block->GetNext())
                        out += std::string(" ") + block->GetId().CStr();
                }
            }
        }
        return out;
    }

    std::vector<unsigned char> ToolImage(const std::string& xml)
    {
        // The tool works in a folder of its own, apart from properties/ where Load looks, so its
        // output cannot be taken for the shipped image.
        folder.WriteFile("tool/quest.xml", xml);
        const std::string command =
            kTool + " " + folder.Utf8("tool/quest.xml") + " " + folder.Utf8("tool/out.bindump") + " >/dev/null";
        // A failed run is reported here; an image left empty by it is then stopped by the caller's
        // own check.
        EXPECT_EQ(std::system(command.c_str()), 0);
        const std::string bytes = vx::test::ReadFileBytes(folder.Path() / "tool/out.bindump");
        return {bytes.begin(), bytes.end()};
    }
};

TEST_F(ScriptDataTest, XmlPathAndToolGiveTheSameBytesAndTheBindumpIsUsedInPlace)
{
    const std::vector<unsigned char> tool = ToolImage(kXml);
    ASSERT_FALSE(tool.empty());

    folder.WriteFile("properties/quest.xml", kXml);
    Open("");
    CScriptManager& scripts = CScriptManager::Instance();
    scripts.Load();
    ASSERT_TRUE(scripts.IsBuilt());
    // Sizes first, so that the memcmp below cannot read past the shorter image.
    ASSERT_EQ(scripts.GetImageSize(), tool.size());
    EXPECT_EQ(std::memcmp(scripts.GetImage(), tool.data(), tool.size()), 0);
    const std::string built = Answers(scripts);
    // Three levels: the first scene has an environment, a scene and a minigame block, the other
    // two have one block each.
    EXPECT_EQ(built, "3 first: env exit mg second: act first: or");

    // The quest.xml in the pack describes a different level on purpose. Had Load built from it,
    // the answers would name "other".
    WritePack({{"properties/quest_script.bindump", Bytes(tool)},
               {"properties/quest.xml", ka::test::QuestXml("<l id=\"other\"/>", "")}});
    auto& pack = Open("");
    scripts.Load();
    EXPECT_FALSE(scripts.IsBuilt());
    EXPECT_EQ(Answers(scripts), built);
    std::uint32_t size = 0;
    const void* inPack = pack.Read("properties/quest_script.bindump", &size);
    // Reading the same entry again gives the same address that the manager uses, which proves that
    // it works on the pack's memory and made no copy.
    EXPECT_EQ(static_cast<const void*>(scripts.GetImage()), inPack);
    // Each Read is paired with a Release, also for a pointer taken only to compare.
    pack.Release(inPack);
    EXPECT_TRUE(vx::platform::RecordedMessageBoxes().empty());
}

TEST_F(ScriptDataTest, HashZeroNamesOfAMappedBindumpCompareWithoutAWrite)
{
    // A loose bindump is a read-only mapping: a write into it would fault.
    WriteBytes("properties/quest_script.bindump", ka::test::BuildScripts(kXml));
    Open("");
    CScriptManager& scripts = CScriptManager::Instance();
    scripts.Load();
    ASSERT_FALSE(scripts.IsBuilt());
    const ScriptLevelRecord* level = scripts.FindLevelScripts("first");
    ASSERT_NE(level, nullptr);
    const SceneScriptsHeader& scene = *level->GetFirstScene();

    const auto& env = static_cast<const EnvironmentBlockRecord&>(*scene.GetFirstBlock(BlockKind::Environment));
    const auto& exit = static_cast<const SceneBlockRecord&>(*scene.GetFirstBlock(BlockKind::Scene));
    const auto& game = static_cast<const MinigameBlockRecord&>(*scene.GetFirstBlock(BlockKind::Minigame));
    // The name is held by reference, so the comparisons run on the key inside the mapped image.
    // With a copy, a cached hash would land in the copy and the test would show nothing.
    struct Case {
        const KeyString& name;
        const char* text;
    };
    const Case cases[] = {{env.GetObject(), "lamp"},
                          {exit.GetObject(), "door"},
                          {exit.GetScene(), "hall"},
                          {game.GetMinigame(), "doska"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The stored hash is 0, so a comparison has to work from the text or compute the hash
        // without storing it.
        ASSERT_EQ(c.name.Hash(), 0);
        const KeyString hashed(c.text);
        // Both directions are tried, since the key with the hash can stand on either side.
        EXPECT_TRUE(c.name.Equals(hashed));
        EXPECT_TRUE(hashed.Equals(c.name));
        // Guards against taking a hash of 0 as equal to everything.
        EXPECT_FALSE(c.name.Equals(KeyString("lamps")));
        EXPECT_EQ(c.name.Hash(), 0) << "the image is never written";
    }
}

TEST_F(ScriptDataTest, FirstSectionOfALevelIdWins)
{
    folder.WriteFile("properties/quest.xml", kXml);
    Open("");
    CScriptManager& scripts = CScriptManager::Instance();
    scripts.Load();
    ASSERT_EQ(scripts.GetLevelCount(), 3u);
    const ScriptLevelRecord* first = scripts.FindLevelScripts("first");
    ASSERT_NE(first, nullptr);
    // The same address as record 0, so the later section with this id, record 2, is not reached by
    // name.
    EXPECT_EQ(first, scripts.GetLevelRecord(0));
    // The first section's scene has guid 1, that of the repeated one guid 3.
    EXPECT_EQ(first->GetFirstScene()->GetSceneGuid(), DecodeGuid("1"));
    EXPECT_EQ(scripts.FindLevelScripts("First"), nullptr) << "ids match exactly";
}

TEST_F(ScriptDataTest, WrongMagicShowsTheMessageAndDamageIsRefusedOnce)
{
    std::vector<unsigned char> image = ka::test::BuildScripts(kXml);
    // The last byte of the magic is changed, and everything after it stays good.
    image[3] = 2;
    WriteBytes("properties/quest_script.bindump", image);
    // A usable quest.xml lies beside the bad image. The level count of 0 below shows that it is
    // not used instead.
    folder.WriteFile("properties/quest.xml", kXml);
    Open("");
    CScriptManager& scripts = CScriptManager::Instance();
    scripts.Load();
    EXPECT_EQ(scripts.GetLevelCount(), 0u);
    EXPECT_EQ(scripts.FindLevelScripts("first"), nullptr);
    auto boxes = vx::platform::RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Error");
    EXPECT_EQ(boxes[0].text, "quest_script.bindump has incompatible version.");

    // The second level's action block claims more bytes than its scene holds.
    image[3] = 1;
    const auto& first = *reinterpret_cast<const ScriptLevelRecord*>(image.data() + 4);
    // Levels have no fixed size, so the second is found through the first one's byte size, counted
    // from behind the magic.
    const std::size_t second = 4 + first.GetByteSize();
    // The second level has one scene with one block, which follows directly after the two headers.
    const std::size_t action = second + kScriptLevelRecordSize + kSceneScriptsHeaderSize;
    // Sets the low byte of the block's size: 312 bytes (0x138) become 0x1FF, that is 511.
    image[action + 8] = 0xFF;
    WriteBytes("properties/quest_script.bindump", image);
    Open("");
    scripts.Load();
    // All three sections still count. The damage lies inside one level, so the others stay usable.
    ASSERT_EQ(scripts.GetLevelCount(), 3u);
    EXPECT_NE(scripts.GetLevelRecord(0), nullptr);
    EXPECT_EQ(scripts.FindLevelScripts("second"), nullptr);
    // Asking for the damaged level a second time, now by index, gives null again without another
    // message.
    EXPECT_EQ(scripts.GetLevelRecord(1), nullptr);
    boxes = vx::platform::RecordedMessageBoxes();
    // The recorded boxes add up over the test: one from the wrong magic and one from the damaged
    // level.
    EXPECT_EQ(boxes.size(), 2u) << "one more message, once";
    EXPECT_TRUE(LogHas("block byte size")) << LogText();
}

// An empty image, loose or in game.pack, is a shipped image that does not
// fit, not a missing one: the message, and the scripts of quest.xml are not
// built in its place.
TEST_F(ScriptDataTest, EmptyImageShowsTheMessageAndDoesNotFallBackToXml)
{
    folder.WriteFile("properties/quest.xml", kXml);
    for (const bool inPack : {false, true}) {
        SCOPED_TRACE(inPack ? "in game.pack" : "loose");
        // Clears what the round before left, so that the image exists in one place only. Removing
        // a file that is not there is no error.
        std::filesystem::remove(folder.Path() / "game.pack");
        std::filesystem::remove(folder.Path() / "properties/quest_script.bindump");
        if (inPack)
            WritePack({{"properties/quest_script.bindump", ""}});
        else
            folder.WriteFile("properties/quest_script.bindump", "");
        // Without this the second round would also count the message of the first.
        vx::platform::ClearRecordedMessageBoxes();
        Open("");
        CScriptManager& scripts = CScriptManager::Instance();
        scripts.Load();
        // Built from quest.xml, the count would be 3.
        EXPECT_EQ(scripts.GetLevelCount(), 0u);
        EXPECT_FALSE(scripts.IsBuilt());
        const auto boxes = vx::platform::RecordedMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "quest_script.bindump has incompatible version.");
    }
}

TEST_F(ScriptDataTest, DemoPackHoldsTheScriptsOfTheDemoXml)
{
    const std::string xml = vx::test::ReadFileBytes(std::string(VX_DEMO_DATA_DIR) + "/properties/quest.xml");
    const std::vector<unsigned char> built = ka::test::BuildScripts(xml);
    // Opens the demo's own folder directly instead of the fixture's temporary one.
    vx::core::CPackFileSystem::Init(VX_DEMO_DIR, "");
    CScriptManager& scripts = CScriptManager::Instance();
    scripts.Load();
    // Shows that the image came from the shipped data; scripts built from the XML would make the
    // comparison below compare the builder with itself.
    ASSERT_FALSE(scripts.IsBuilt());
    ASSERT_EQ(scripts.GetImageSize(), built.size());
    // A change to the demo's quest.xml makes this fail until its pack is made again.
    EXPECT_EQ(std::memcmp(scripts.GetImage(), built.data(), built.size()), 0);
    const ScriptLevelRecord* level = scripts.FindLevelScripts("demo_level");
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->GetBlockTotal(), 147u);
    const auto& action =
        static_cast<const ActionBlockRecord&>(*level->GetFirstScene()->GetFirstBlock(BlockKind::Action));
    // Checks one tree as text, with its nesting, its order and its parameters, so that a fault in
    // the builder shows even when both images agree byte for byte.
    EXPECT_EQ(ka::test::NodeText(*action.GetCorrectTree()),
              "seq[hide(target=lantern,fade=500),take(object=lantern),sleep(duration=200)]");
}

} // namespace
