// Damaged quest images: every record is checked against the block, so a
// hostile image is refused with its fault, never walked out of bounds or for ever.
#include "tests/scene/data_image_fixture.h"
#include "tests/scene/quest_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

using namespace ka;
using ka::test::BuildFromXml;
using ka::test::OneSceneXml;

// Offsets in the image built from kObjects.
constexpr std::size_t kLevel = 4;
// Each offset is the previous one plus that record's size; the level itself starts after the
// 4-byte magic. Changing kObjects shifts everything behind the change.
constexpr std::size_t kScene = kLevel + kLevelRecordSize;
constexpr std::size_t kGroup = kScene + kSceneRecordSize; // group "g", hint "tip"
// The payload follows the 216-byte header and the hint, where "tip" and its terminator fill
// exactly 4 bytes.
constexpr std::size_t kGroupPayload = kGroup + 216 + 4;
constexpr std::size_t kChild = kGroupPayload + kGroupPayloadSize; // image "g1"
// The image child has no hint, so its 128-byte payload directly follows its header.
constexpr std::size_t kArea = kChild + 216 + 128;                 // area "a", 2 points
const char* const kObjects = "<group id=\"g\" hint=\"tip\"><image id=\"g1\" image_id=\"pic\"/></group>"
                             "<area id=\"a\"><point offset=\"1 1\"/><point offset=\"2 2\"/></area>";

using ka::test::CopyImage;
using ka::test::Put16;
using ka::test::Put32;

bool Accepted(const unsigned char* image, std::size_t size, QuestImageFault& fault)
{
    return ka::test::AcceptedBy(ReadQuestLevels, CheckQuestLevel, image, size, fault);
}

TEST(QuestCheck, TheBuiltImageIsAcceptedAndEveryTruncationRefused)
{
    const auto image = BuildFromXml(OneSceneXml(kObjects));
    // Header, area payload and two points of 8 bytes. This pins the layout, so the offsets above
    // are known to fit before they are relied on.
    ASSERT_EQ(image.size(), kArea + 216 + 24 + 16);
    QuestImageFault fault;
    ASSERT_TRUE(Accepted(image.data(), image.size(), fault)) << fault.what;
    // Tries every prefix, the empty one included, up to one byte short of the whole image. Each is
    // copied into a block of its own, so the bytes cut off do not follow it in memory.
    for (std::size_t size = 0; size < image.size(); ++size) {
        SCOPED_TRACE(size);
        const auto cut = CopyImage(image, size);
        // Only the end of a level record chain is a valid end; the 4-byte magic
        // alone is a valid empty quest.
        EXPECT_EQ(Accepted(cut.bytes.get(), cut.size, fault), size == 4) << fault.what;
    }
}

TEST(QuestCheck, HostileFieldsAreRefusedWithTheirFault)
{
    // damage edits a fresh image in place; fault is a part of the expected message, not the whole
    // of it.
    struct Case {
        const char* what;
        std::function<void(std::vector<unsigned char>&)> damage;
        const char* fault;
    };
    // A level keeps its scene count at +96 and its byte size at +100, a scene its object count at
    // +132 and its byte size at +136. Ids begin with a 16-bit length and a 16-bit capacity; a
    // length of 88 equals the capacity and leaves no room for the terminator. A fault inside a
    // group is reported as object record 0, the outermost object. The scene has objects 0 and 1,
    // so a count of 1000000 already fails at record 2.
    const Case cases[] = {
        {"wrong magic", [](auto& i) { i[3] = 3; }, "magic"},
        {"level byte size 0", [](auto& i) { Put32(i, kLevel + 100, 0); }, "level byte size"},
        {"level byte size past the end", [](auto& i) { Put32(i, kLevel + 100, 1u << 30); }, "level byte size"},
        {"scene count too large", [](auto& i) { Put32(i, kLevel + 96, 0xFFFFFFFFu); }, "scene record is cut"},
        {"scene count too small", [](auto& i) { Put32(i, kLevel + 96, 0); }, "its 0 scenes"},
        {"scene byte size 0", [](auto& i) { Put32(i, kScene + 136, 0); }, "scene byte size"},
        {"object count too large", [](auto& i) { Put32(i, kScene + 132, 1000000); }, "object record 2 of"},
        {"group byte size 0", [](auto& i) { Put32(i, kGroupPayload, 0); }, "object record 0"},
        {"group points outside the block", [](auto& i) { Put32(i, kGroupPayload, 0x7FFFFFF0u); }, "object record 0"},
        {"group child count too large", [](auto& i) { Put32(i, kGroupPayload + 4, 2); }, "object record 0"},
        {"area point count huge", [](auto& i) { Put32(i, kArea + 216 + 20, 0x40000000u); }, "object record 1"},
        {"hint not a multiple of 4", [](auto& i) { Put16(i, kGroup + 208, 6); }, "object record 0"},
        {"hint past the block", [](auto& i) { Put16(i, kGroup + 208, 0xFFFC); }, "object record 0"},
        {"hint without terminator", [](auto& i) { i[kGroup + 216 + 3] = 'x'; }, "object record 0"},
        {"unknown record type", [](auto& i) { Put16(i, kChild + 210, 9); }, "object record 0"},
        {"scene id without terminator", [](auto& i) { i[kScene + 8 + 1] = 'x'; }, "scene id"},
        {"level id length at capacity", [](auto& i) { Put16(i, kLevel, 88); }, "level id"},
        {"scene id capacity changed", [](auto& i) { Put16(i, kScene + 2, 90); }, "scene id"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Built anew for each case, so one damage cannot hide behind another.
        auto image = BuildFromXml(OneSceneXml(kObjects));
        c.damage(image);
        const auto block = CopyImage(image, image.size());
        QuestImageFault fault;
        EXPECT_FALSE(Accepted(block.bytes.get(), block.size, fault));
        EXPECT_NE(fault.what.find(c.fault), std::string::npos) << fault.what;
    }
}

TEST(QuestCheck, GroupsNestNoDeeperThanTheLimit)
{
    std::string nested;
    // Exactly kMaxGroupDepth groups around one image, the deepest nesting that still passes.
    for (int i = 0; i < kMaxGroupDepth; ++i) nested += "<group id=\"g\">";
    nested += "<image id=\"deep\"/>";
    for (int i = 0; i < kMaxGroupDepth; ++i) nested += "</group>";
    const auto image = BuildFromXml(OneSceneXml(nested));
    QuestImageFault fault;
    ASSERT_TRUE(Accepted(image.data(), image.size(), fault)) << fault.what;

    std::vector<unsigned char> refused;
    std::string why;
    const std::string deeper = OneSceneXml("<group id=\"outer\">" + nested + "</group>");
    // One more group is turned down while the image is being built from XML, so the limit holds on
    // the writing side as well as in the check.
    EXPECT_FALSE(BuildQuestImageFromXml(deeper.data(), deeper.size(), refused, &why));
    EXPECT_NE(why.find("nests deeper"), std::string::npos) << why;
}

} // namespace
