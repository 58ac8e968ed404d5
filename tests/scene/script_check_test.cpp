// Damaged script images: every section, block, list and tree is checked
// against the block, so a hostile image is refused with its fault, never
// walked out of bounds or for ever.
#include "tests/scene/data_image_fixture.h"
#include "tests/scene/script_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

using namespace ka;
using ka::test::BuildScripts;
using ka::test::OneScriptXml;

// Offsets in the image built from kScripts.
constexpr std::size_t kLevel = 4;
// Each offset is the one before plus the size of the record there, in the order the image stores
// them. A change to kScripts or to a record's size moves everything after it.
constexpr std::size_t kScene = kLevel + kScriptLevelRecordSize;
constexpr std::size_t kAction = kScene + kSceneScriptsHeaderSize; // 1 condition guid, correct tree, 1 list
// 312 bytes of block record, then 8 for the single condition guid.
constexpr std::size_t kTree = kAction + 312 + 8;                  // sequence of hide (1 parameter) and sleep
// A composite node has a head of 12 bytes, and its children follow directly.
constexpr std::size_t kHide = kTree + 12;
// Skips both children of the sequence. Each takes 300 bytes, although the sleep has no parameter.
constexpr std::size_t kList = kTree + 12 + 300 + 300;
// The list is a head of 104 bytes and one stop_video node of 300.
constexpr std::size_t kSceneBlock = kList + 104 + 300; // post-open tree only
const char* const kScripts =
    "<action_block guid=\"1\" id=\"a\"><condition_inputs><i guid=\"c\"/></condition_inputs>"
    "<correct_commands><sequence><hide target=\"door\"/><sleep/></sequence></correct_commands>"
    "<commands active_object=\"x/y\"><stop_video/></commands></action_block>"
    "<scene_block guid=\"2\" id=\"s\"><postopen_commands><show/></postopen_commands></scene_block>";

using ka::test::CopyImage;
using ka::test::Put16;
using ka::test::Put32;

// Runs the reader and the level check over the image. When it returns false, fault.what tells
// which rule was broken.
bool Accepted(const unsigned char* image, std::size_t size, data::ImageFault& fault)
{
    return ka::test::AcceptedBy(ReadScriptLevels, CheckScriptLevel, image, size, fault);
}

TEST(ScriptCheck, TheBuiltImageIsAcceptedAndEveryTruncationRefused)
{
    const auto image = BuildScripts(OneScriptXml(kScripts));
    // Ties the offsets above to the real layout: the last block is a 312 byte record and a show
    // node of 300. If a record changes size this fails first, before the damage cases write into
    // the wrong fields.
    ASSERT_EQ(image.size(), kSceneBlock + 312 + 300);
    data::ImageFault fault;
    ASSERT_TRUE(Accepted(image.data(), image.size(), fault)) << fault.what;
    for (std::size_t size = 0; size < image.size(); ++size) {
        SCOPED_TRACE(size);
        // The prefix gets a copy of its own, so that a read past its end does not quietly land in
        // the rest of the full image.
        const auto cut = CopyImage(image, size);
        // Four bytes are the magic with no level after it, which is a valid empty image. Any other
        // cut ends inside the magic or inside the level.
        EXPECT_EQ(Accepted(cut.bytes.get(), cut.size, fault), size == 4) << fault.what;
    }
}

TEST(ScriptCheck, HostileFieldsAreRefusedWithTheirFault)
{
    struct Case {
        const char* what;
        // Changes one field of a good image, so the refusal can be traced to that field.
        std::function<void(std::vector<unsigned char>&)> damage;
        const char* fault;
    };
    // Two worked cases: the hide node's 300 bytes are a head of 108 and one parameter of 192, so a
    // count of 2 would need 492 and cannot fit. For the keyword, the text starts 8 bytes into the
    // name and "hide" has four letters, so the byte at 8 + 8 + 4 is its terminator.
    const Case cases[] = {
        {"wrong magic", [](auto& i) { i[3] = 2; }, "magic"},
        {"level byte size 0", [](auto& i) { Put32(i, kLevel + 104, 0); }, "level byte size"},
        {"level block total", [](auto& i) { Put32(i, kLevel + 100, 7); }, "block total"},
        {"scene count too large", [](auto& i) { Put32(i, kLevel + 96, 1000); }, "scene section is cut off"},
        {"scene byte size 0", [](auto& i) { Put32(i, kScene + 76, 0); }, "scene section byte size"},
        {"kind offset moved", [](auto& i) { Put32(i, kScene + 16, 0); }, "block kind 1"},
        {"block count too large", [](auto& i) { Put32(i, kScene + 8, 3); }, ""},
        {"block byte size 0", [](auto& i) { Put32(i, kAction + 8, 0); }, "block byte size 0"},
        {"block byte size past its scene", [](auto& i) { Put32(i, kAction + 8, 0x7FFFFFF0u); }, "block byte size"},
        {"guid list too long", [](auto& i) { Put16(i, kAction + 304, 0xFFFF); }, "guids does not fit"},
        {"tree flag without a tree", [](auto& i) { Put16(i, kAction + 308, 3); }, ""},
        {"node byte size 0", [](auto& i) { Put32(i, kTree, 0); }, "composite node of 0 bytes"},
        {"node byte size past the block", [](auto& i) { Put32(i, kTree, 0xFFFFFF00u); }, "does not fit"},
        {"composite child count too large", [](auto& i) { Put32(i, kTree + 8, 100); }, "command node is cut off"},
        {"unknown node kind", [](auto& i) { Put32(i, kHide + 4, 7); }, "unknown kind 7"},
        {"parameter count beyond the node", [](auto& i) { Put32(i, kHide + 104, 2); }, "holds 2 parameters"},
        {"huge parameter count", [](auto& i) { Put32(i, kHide + 104, 0xFFFFFFFFu); }, "parameters"},
        {"keyword without terminator", [](auto& i) { i[kHide + 8 + 8 + 4] = 'x'; }, "command keyword"},
        {"parameter value capacity", [](auto& i) { Put16(i, kHide + 108 + 96 + 2, 200); }, "parameter value"},
        {"list tree mark 2", [](auto& i) { Put32(i, kList + 100, 2); }, "tree mark 2"},
        {"list byte size 0", [](auto& i) { Put32(i, kList + 96, 0); }, "command list of 0 bytes"},
        {"list count too large", [](auto& i) { Put16(i, kAction + 310, 9); }, "command list 1 is cut off"},
        {"post-open offset moved", [](auto& i) { Put16(i, kSceneBlock + 310, 400); }, "post-open tree offset 400"},
        {"block id without terminator", [](auto& i) { Put16(i, kSceneBlock + 12, 88); }, "block id"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh image for each case keeps the damages from adding up.
        auto image = BuildScripts(OneScriptXml(kScripts));
        c.damage(image);
        const auto block = CopyImage(image, image.size());
        data::ImageFault fault;
        EXPECT_FALSE(Accepted(block.bytes.get(), block.size, fault));
        // Matching the text shows that the intended check refused the image, and not another one
        // that happened to trip over the same damage.
        EXPECT_NE(fault.what.find(c.fault), std::string::npos) << fault.what;
    }
}

TEST(ScriptCheck, CommandTreesNestNoDeeperThanTheLimit)
{
    // Builds depth sequences inside each other around one sleep, so the tree has depth + 1 levels
    // in all.
    auto nested = [](int depth) {
        std::string s;
        for (int i = 0; i < depth; ++i) s += "<sequence>";
        s += "<sleep/>";
        for (int i = 0; i < depth; ++i) s += "</sequence>";
        return OneScriptXml("<auto_action_block guid=\"1\" id=\"deep\"><commands>" + s +
                            "</commands></auto_action_block>");
    };
    // With the sleep this is exactly kMaxCommandDepth levels, the deepest tree allowed. The
    // builder and the checker both have to take it.
    const auto image = BuildScripts(nested(kMaxCommandDepth - 1));
    data::ImageFault fault;
    EXPECT_TRUE(Accepted(image.data(), image.size(), fault)) << fault.what;

    std::vector<unsigned char> refused;
    std::string why;
    const std::string deeper = nested(kMaxCommandDepth);
    // One level more is refused while building, so the writer cannot produce an image that the
    // checker would turn down for its depth.
    EXPECT_FALSE(BuildScriptImageFromXml(deeper.data(), deeper.size(), refused, &why));
    EXPECT_NE(why.find("nest deeper"), std::string::npos) << why;
}

} // namespace
