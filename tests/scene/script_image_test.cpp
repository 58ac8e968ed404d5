// The script image built from the scripts of quest.xml: layout, sizes and the
// rules by which blocks, trees and parameters are taken from the document.
#include "scene/data/Guid.h"
#include "tests/scene/script_fixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace ka;
using ka::test::BlocksOf;
using ka::test::BuildScripts;
using ka::test::CheckedScriptLevels;
using ka::test::FirstSceneScripts;
using ka::test::NodeText;
using ka::test::OneScriptXml;
using ka::test::QuestXml;

// Each kind appears once with nothing but a guid and an id, so every record is only its fixed part
// and the offsets can be added up by hand. The guids run from 1 for the first kind to 9 for the
// last while the document lists them backwards, so finding guid k + 1 under kind k shows that the
// builder grouped by kind.
TEST(ScriptImage, MagicHeaderOffsetsAndTheNineFixedSizes)
{
    // One block of every kind, written in reverse kind order: the image groups
    // them in the header's order whatever the document order.
    const auto image = BuildScripts(
        OneScriptXml("<or_block guid=\"9\" id=\"or\"/><cycle guid=\"8\" id=\"cy\"/><group guid=\"7\" id=\"gr\"/>"
                     "<scene_event_block guid=\"6\" id=\"ev\"/><minigame_block guid=\"5\" id=\"mg\"/>"
                     "<scene_block guid=\"4\" id=\"sb\"/><auto_action_block guid=\"3\" id=\"aa\"/>"
                     "<environment_block guid=\"2\" id=\"env\"/><action_block guid=\"1\" id=\"act\"/>"));
    ASSERT_GE(image.size(), 4u);
    // Comparing raw bytes keeps the check independent of byte order. The size assertion above
    // keeps memcmp inside the image.
    EXPECT_EQ(std::memcmp(image.data(), "\x51\x53\x43\x01", 4), 0);
    // The casts below check nothing themselves, so the image has to pass the checker before any
    // record is read through them.
    CheckedScriptLevels(image);
    const auto& level = *reinterpret_cast<const ScriptLevelRecord*>(image.data() + 4);
    EXPECT_STREQ(level.GetId().CStr(), "L");
    EXPECT_EQ(level.GetSceneCount(), 1u);
    EXPECT_EQ(level.GetBlockTotal(), 9u);

    const SceneScriptsHeader& scene = FirstSceneScripts(image);
    EXPECT_EQ(scene.GetSceneGuid(), DecodeGuid("S"));
    // Indexed by BlockKind and written as plain numbers, so a changed record layout or a changed
    // order of kinds fails here. They add up to 1760.
    const std::size_t sizes[] = {312, 216, 120, 312, 224, 216, 120, 120, 120};
    // Block offsets count from the start of the scene section, whose header takes the first 80
    // bytes. The running value is 80 for the first kind, 80 + 312 = 392 for the second, 392 + 216
    // = 608 for the third and 1840 after the last.
    std::size_t offset = 80;
    for (int k = 0; k < kBlockKindCount; ++k) {
        SCOPED_TRACE(k);
        const auto kind = static_cast<BlockKind>(k);
        EXPECT_EQ(scene.GetBlockOffset(kind), offset);
        // This must stop the test on failure, because the next line dereferences the first block
        // of the kind.
        ASSERT_EQ(scene.GetBlockCount(kind), 1u);
        const BlockRecord& block = *scene.GetFirstBlock(kind);
        EXPECT_EQ(block.GetByteSize(), sizes[k]) << "a block without lists or trees is its fixed part";
        EXPECT_EQ(block.GetGuid(), DecodeGuid(std::to_string(k + 1)));
        offset += sizes[k];
    }
    EXPECT_EQ(scene.GetByteSize(), offset);
    // Sizes nest: the scene section of 1840 bytes and the 108 bytes ahead of it make a level of
    // 1948, and the four magic bytes bring the image to 1952.
    EXPECT_EQ(level.GetByteSize(), 108u + offset);
    EXPECT_EQ(image.size(), 4u + 108u + offset);
}

// A block is taken when it is a direct child of the scripts element or sits in a column of a lane.
// A block directly in a lane, or in a column placed directly under scripts, is left out. Scenes
// are found both directly in the level and inside a group, and keep their document order.
TEST(ScriptImage, ColumnRuleAndScenesInsideLevelGroups)
{
    const std::string xml =
        QuestXml("<level id=\"L\"><group><scene id=\"a\" guid=\"A\"/></group><scene id=\"b\" guid=\"B\"/>"
                 "<scene id=\"bare\" guid=\"none\"/></level>",
                 "<scene_content guid=\"A\"><scripts>"
                 "<action_block guid=\"1\" id=\"direct\"/>"
                 "<lane><column><action_block guid=\"2\" id=\"in_column\"/><or_block guid=\"3\" id=\"or\"/></column>"
                 "<action_block guid=\"4\" id=\"not_in_a_column\"/></lane>"
                 "<column><action_block guid=\"5\" id=\"column_of_scripts\"/></column>"
                 "<action_block guid=\"6\" id=\"last\"/>"
                 "</scripts></scene_content>"
                 "<scene_content guid=\"B\"><scripts><group guid=\"7\" id=\"g\"/></scripts></scene_content>");
    const auto image = BuildScripts(xml);
    CheckedScriptLevels(image);
    const auto& level = *reinterpret_cast<const ScriptLevelRecord*>(image.data() + 4);
    ASSERT_EQ(level.GetSceneCount(), 3u);
    // The document holds seven blocks. Guids 4 and 5 break the column rule, which leaves 1, 2, 3
    // and 6 in scene "a" and 7 in scene "b".
    EXPECT_EQ(level.GetBlockTotal(), 5u);

    // Scene "a", inside the level's group, gets its section first.
    const SceneScriptsHeader& a = *level.GetFirstScene();
    EXPECT_EQ(a.GetSceneGuid(), DecodeGuid("A"));
    std::string ids;
    const BlockRecord* block = a.GetFirstBlock(BlockKind::Action);
    // The blocks lie one after another, so the count has to end the walk: GetNext is also called
    // on the last block, but that result is never read.
    for (std::uint32_t i = 0; i < a.GetBlockCount(BlockKind::Action); ++i, block = block->GetNext())
        ids += std::string(block->GetId().CStr()) + " ";
    // Blocks of one kind keep document order, whether they came from a column or directly from
    // scripts.
    EXPECT_EQ(ids, "direct in_column last ");
    EXPECT_EQ(a.GetBlockCount(BlockKind::Or), 1u);

    const SceneScriptsHeader& b = *a.GetNext();
    EXPECT_EQ(b.GetSceneGuid(), DecodeGuid("B"));
    EXPECT_EQ(b.GetBlockCount(BlockKind::Group), 1u);
    // A scene whose guid matches no scene_content still gets a section, so the section count
    // equals the scene count. It is the 80-byte header alone, and a kind without blocks has an
    // offset equal to the section's end.
    const SceneScriptsHeader& bare = *b.GetNext();
    EXPECT_EQ(bare.GetByteSize(), 80u) << "no scene_content: an empty section";
    EXPECT_EQ(bare.GetBlockOffset(BlockKind::Or), 80u);
}

// Attributes become parameters first, then each child element adds one. The extra element
// contributes name=echo, while its second attribute and its element name do not appear in the
// result.
TEST(ScriptImage, CommandNodesTakeParametersInDocumentOrder)
{
    // The attributes are not in key order: the first parameter must be "target".
    const auto image = BuildScripts(
        OneScriptXml("<action_block guid=\"1\" id=\"a\"><correct_commands><sequence>"
                     "<hide target=\"door\" fade=\"500\"/>"
                     "<play_sound sound=\"creak\" volume=\"2\"><extra name=\"echo\" other=\"x\"/></play_sound>"
                     "<stop_video/>"
                     "<parallel/>"
                     "</sequence></correct_commands></action_block>"));
    CheckedScriptLevels(image);
    // The downcast is right only because BlocksOf was asked for the matching kind; the record is
    // not checked again here. Index 0 also needs at least one such block.
    const auto& action = static_cast<const ActionBlockRecord&>(*BlocksOf(image, BlockKind::Action)[0]);
    const scripts::CommandNode* tree = action.GetCorrectTree();
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(NodeText(*tree),
              "seq[hide(target=door,fade=500),play_sound(sound=creak,volume=2,name=echo),stop_video(),par[]]");

    // Sizes: 300 + 192 (k - 1), and 300 for a command without parameters.
    const scripts::CommandNode* hide = tree->GetFirstChild();
    // The 300 bytes already include room for one parameter, so two parameters need one extra slot
    // of 192, which gives 492.
    EXPECT_EQ(hide->GetByteSize(), 300u + 192u);
    const scripts::CommandNode* sound = hide->GetNextSibling();
    EXPECT_EQ(sound->GetParameterCount(), 3u) << "two attributes and one child element";
    EXPECT_EQ(sound->GetByteSize(), 300u + 2 * 192u);
    const scripts::CommandNode* stop = sound->GetNextSibling();
    EXPECT_EQ(stop->GetParameterCount(), 0u);
    // The base size does not shrink when there is no parameter, so a command with none is as large
    // as a command with one. Readers must use the count, not the size, to tell them apart.
    EXPECT_EQ(stop->GetByteSize(), 300u);
    EXPECT_EQ(stop->GetNextSibling()->GetByteSize(), 12u) << "an empty composite";
    // A composite's size covers its own 12 bytes and all its children, here 1500 in total. That is
    // what lets a reader step over a whole tree at once.
    EXPECT_EQ(tree->GetByteSize(), 12u + 492u + 684u + 300u + 12u);
}

// One document fills the optional parts of each kind, and the checks then read them back through
// the typed records. Several elements are deliberately not in the order of the image, such as the
// commands of the auto action block, which stand before its inputs.
TEST(ScriptImage, BlockPartsAndFlagsOfEachKind)
{
    const auto image = BuildScripts(OneScriptXml(
        "<action_block guid=\"1\" id=\"a\" object=\"door\" active_object=\"hall/key\" ignored_by_hint=\"true\">"
        "<condition_inputs><i guid=\"c1\"/></condition_inputs><unblock_inputs><i guid=\"u1\"/><i guid=\"u2\"/>"
        "</unblock_inputs><incorrect_commands><sleep t=\"1\"/></incorrect_commands><correct_commands/>"
        "<commands active_object=\"hall/lamp\"><show target=\"x\"/></commands><commands active_object=\"e\"/>"
        "</action_block>"
        "<environment_block guid=\"2\" id=\"e\" object=\"lamp\"><block_inputs><i guid=\"b\"/></block_inputs>"
        "<commands active_object=\"\"><hide target=\"y\"/></commands></environment_block>"
        "<auto_action_block guid=\"3\" id=\"auto\"><commands><sleep t=\"2\"/></commands>"
        "<unblock_inputs><i guid=\"q\"/></unblock_inputs></auto_action_block>"
        "<scene_block guid=\"4\" id=\"sb\" object=\"exit\" scene=\"cellar\"><unblock_inputs><i guid=\"w\"/>"
        "</unblock_inputs><postopen_commands><hide target=\"z\"/></postopen_commands></scene_block>"
        "<minigame_block guid=\"5\" id=\"mg\" pos=\"1 2\" minigame=\"Lock\" ignored_by_hint=\"true\">"
        "<arguments><a key=\"k1\" value=\"v1\"/><a key=\"k2\" value=\"v2\"/></arguments>"
        "<unblock_inputs><i guid=\"m\"/></unblock_inputs><commands><show target=\"m\"/></commands></minigame_block>"
        "<scene_event_block guid=\"6\" id=\"ev\" event=\"open\"><commands><sleep t=\"3\"/></commands>"
        "</scene_event_block><scene_event_block guid=\"7\" id=\"ev2\" event=\"close\"/>"
        "<group guid=\"8\" id=\"g\"><column><i guid=\"x1\"/><i guid=\"x2\"/></column><column><i guid=\"x3\"/>"
        "</column></group>"
        "<cycle guid=\"9\" id=\"cy\"><loop_blocks><i guid=\"l\"/></loop_blocks><column><i "
        "guid=\"x4\"/></column></cycle>"
        "<or_block guid=\"10\" id=\"or\"><inputs><i guid=\"o1\"/><i guid=\"o2\"/></inputs></or_block>"));
    CheckedScriptLevels(image);

    const auto& action = static_cast<const ActionBlockRecord&>(*BlocksOf(image, BlockKind::Action)[0]);
    EXPECT_STREQ(action.GetObject().CStr(), "door");
    EXPECT_STREQ(action.GetActiveObject().CStr(), "hall/key");
    EXPECT_EQ(action.GetFlags(), 2 | 4) << "an empty correct_commands sets no flag";
    EXPECT_EQ(action.GetConditionInputs()[0], DecodeGuid("c1"));
    EXPECT_EQ(action.GetUnblockInputs().size(), 2u);
    EXPECT_EQ(action.GetUnblockInputs()[1], DecodeGuid("u2"));
    // An empty correct_commands element reads the same as a missing one: the tree is null, so
    // callers must test it before use.
    EXPECT_EQ(action.GetCorrectTree(), nullptr);
    EXPECT_EQ(NodeText(*action.GetIncorrectTree()), "sleep(t=1)");
    ASSERT_EQ(action.GetCommandListCount(), 2u);
    const CommandListRecord* list = action.GetFirstCommandList();
    EXPECT_STREQ(list->GetActiveObject().CStr(), "hall/lamp");
    EXPECT_EQ(NodeText(*list->GetTree()), "show(target=x)");
    // A commands element without children still keeps its place in the list, with its active
    // object but no tree. Its 104 bytes are therefore the fixed part of a list record.
    EXPECT_FALSE(list->GetNext()->HasTree());
    EXPECT_EQ(list->GetNext()->GetByteSize(), 104u);

    const auto& env = static_cast<const EnvironmentBlockRecord&>(*BlocksOf(image, BlockKind::Environment)[0]);
    EXPECT_STREQ(env.GetObject().CStr(), "lamp");
    EXPECT_EQ(env.GetObject().Hash(), 0) << "stored without its hash";
    EXPECT_EQ(env.GetBlockInputs()[0], DecodeGuid("b"));
    EXPECT_EQ(NodeText(*env.GetFirstCommandList()->GetTree()), "hide(target=y)");

    const auto& autoAction = static_cast<const AutoActionBlockRecord&>(*BlocksOf(image, BlockKind::AutoAction)[0]);
    EXPECT_EQ(NodeText(*autoAction.GetTree()), "sleep(t=2)");
    EXPECT_EQ(autoAction.GetUnblockInputs()[0], DecodeGuid("q")) << "the guids follow the tree";

    const auto& sceneBlock = static_cast<const SceneBlockRecord&>(*BlocksOf(image, BlockKind::Scene)[0]);
    EXPECT_STREQ(sceneBlock.GetScene().CStr(), "cellar");
    EXPECT_EQ(sceneBlock.GetScene().Hash(), 0);
    EXPECT_EQ(sceneBlock.GetObject().Hash(), 0);
    EXPECT_EQ(sceneBlock.GetFlags(), 2);
    EXPECT_EQ(sceneBlock.GetPreOpenTree(), nullptr);
    // The last two bytes of the 312-byte fixed part hold this offset. With no pre-open tree, the
    // post-open tree follows the single 8-byte guid, at 320. The field is 16 bits wide, so a long
    // pre-open tree can push the offset out of range.
    EXPECT_EQ(sceneBlock.U16(310), 312u + 8u) << "the post-open tree starts after the guids";
    EXPECT_EQ(NodeText(*sceneBlock.GetPostOpenTree()), "hide(target=z)");

    const auto& minigame = static_cast<const MinigameBlockRecord&>(*BlocksOf(image, BlockKind::Minigame)[0]);
    EXPECT_STREQ(minigame.GetMinigame().CStr(), "Lock");
    EXPECT_EQ(minigame.GetMinigame().Hash(), 0);
    EXPECT_EQ(minigame.GetFlags(), 1u | 2u);
    ASSERT_EQ(minigame.GetArgumentCount(), 2u);
    EXPECT_STREQ(minigame.GetArgument(1).GetValue().CStr(), "v2");
    EXPECT_EQ(minigame.GetUnblockInputs()[0], DecodeGuid("m"));
    // Arguments come first, then guids, then the tree: 224 + 384 + 8 = 616. This offset is also a
    // 16-bit field, so the number of arguments limits where a tree can start.
    EXPECT_EQ(minigame.U16(212), 224u + 2 * 192u + 8u);
    EXPECT_EQ(NodeText(*minigame.GetTree()), "show(target=m)");

    const auto events = BlocksOf(image, BlockKind::SceneEvent);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_TRUE(static_cast<const SceneEventBlockRecord*>(events[0])->IsOpenEvent());
    // Only the event "open" counts as the open event here; "close" gives false, and without
    // commands its tree is null.
    EXPECT_FALSE(static_cast<const SceneEventBlockRecord*>(events[1])->IsOpenEvent());
    EXPECT_EQ(static_cast<const SceneEventBlockRecord*>(events[1])->GetTree(), nullptr);

    const auto& group = static_cast<const GroupBlockRecord&>(*BlocksOf(image, BlockKind::Group)[0]);
    // The columns of a group are joined into one list in document order, so x3 from the second
    // column has index 2 and the column borders are lost.
    ASSERT_EQ(group.GetMembers().size(), 3u);
    EXPECT_EQ(group.GetMembers()[2], DecodeGuid("x3"));
    const auto& cycle = static_cast<const CycleBlockRecord&>(*BlocksOf(image, BlockKind::Cycle)[0]);
    // A cycle keeps its loop blocks apart from the members taken from its columns.
    EXPECT_EQ(cycle.GetLoopInputs()[0], DecodeGuid("l"));
    EXPECT_EQ(cycle.GetMembers()[0], DecodeGuid("x4"));
    const auto& orBlock = static_cast<const OrBlockRecord&>(*BlocksOf(image, BlockKind::Or)[0]);
    EXPECT_EQ(orBlock.GetInputs().size(), 2u);
}

// The builder must refuse a value that does not fit its field instead of storing it cut short.
// Each refusal is paired with its reason text, so a failure for some other cause does not pass.
TEST(ScriptImage, BuilderRefusesCountsAndOffsetsBeyondTheirFields)
{
    std::vector<unsigned char> image;
    std::string why;

    // 65535 unblock inputs fit their 16-bit count; 65536 do not.
    auto inputs = [](int n) {
        std::string s = "<unblock_inputs>";
        for (int i = 0; i < n; ++i) s += "<i guid=\"1\"/>";
        return s + "</unblock_inputs>";
    };
    // The or block stands first in the document but last in kind order, so it is placed behind the
    // group and its 65535 guids. Its block offset therefore has to go far beyond 65535, which the
    // header must allow.
    const std::string fits =
        OneScriptXml("<or_block id=\"o\"/><group guid=\"1\" id=\"g\">" + inputs(65535) + "</group>");
    ASSERT_TRUE(BuildScriptImageFromXml(fits.data(), fits.size(), image, &why)) << why;
    const std::string many = OneScriptXml("<group guid=\"1\" id=\"g\">" + inputs(65536) + "</group>");
    EXPECT_FALSE(BuildScriptImageFromXml(many.data(), many.size(), image, &why));
    EXPECT_NE(why.find("16-bit count"), std::string::npos) << why;
    // The vector still held the image of the successful build, so this shows that a refusal clears
    // the output and leaves no stale image to be used.
    EXPECT_TRUE(image.empty());

    // A pre-open tree of 140 commands pushes the post-open tree past 65535 bytes.
    std::string pre = "<preopen_commands><sequence>";
    // Each command has two parameters and takes 492 bytes. The tree is 12 + 140 * 492 = 68892
    // bytes, so the post-open tree would start at 312 + 68892 = 69204.
    for (int i = 0; i < 140; ++i) pre += "<hide target=\"a\" fade=\"1\"/>";
    pre += "</sequence></preopen_commands>";
    const std::string far = OneScriptXml("<scene_block guid=\"1\" id=\"far\">" + pre +
                                         "<postopen_commands><hide target=\"b\"/></postopen_commands></scene_block>");
    EXPECT_FALSE(BuildScriptImageFromXml(far.data(), far.size(), image, &why));
    EXPECT_NE(why.find("post-open tree of block 'far'"), std::string::npos) << why;
    // Without a post-open tree the same pre-open tree is fine.
    const std::string near = OneScriptXml("<scene_block guid=\"1\" id=\"near\">" + pre + "</scene_block>");
    // The limit is on the stored offset of the second tree, not on the size of the first, so the
    // same tree is accepted when nothing follows it.
    EXPECT_TRUE(BuildScriptImageFromXml(near.data(), near.size(), image, &why)) << why;
    CheckedScriptLevels(image);

    std::string args = "<arguments>";
    // At 192 bytes each, 400 arguments take 76800, so the tree would start at 224 + 76800 = 77024.
    // The limit lies between 340 arguments, which end at 65504, and 341, which end at 65696.
    for (int i = 0; i < 400; ++i) args += "<a key=\"k\" value=\"v\"/>";
    args += "</arguments>";
    const std::string minigame = OneScriptXml("<minigame_block guid=\"1\" id=\"mg\">" + args +
                                              "<commands><sleep t=\"1\"/></commands></minigame_block>");
    EXPECT_FALSE(BuildScriptImageFromXml(minigame.data(), minigame.size(), image, &why));
    EXPECT_NE(why.find("command tree of block 'mg'"), std::string::npos) << why;
}

// Broken XML is not a refusal: BuildScripts expects the build to return true, and the result is a
// valid image with no levels. An oversized count, by contrast, returns false and leaves the image
// empty.
TEST(ScriptImage, MalformedXmlGivesTheMagicAlone)
{
    const std::string broken = "<?xml version=\"1.0\"?><quest><Structure><l id=\"x\">";
    const auto image = BuildScripts(broken);
    EXPECT_EQ(image.size(), 4u);
}

} // namespace
