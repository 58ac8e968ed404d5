// The quest image built from quest.xml: its layout, record sizes and values.
#include "core/log/Log.h"
#include "scene/data/Guid.h"
#include "tests/scene/quest_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using namespace ka;
using ka::test::BuildFromXml;
using ka::test::CheckedLevels;
using ka::test::FirstObject;
using ka::test::GroupChildren;
using ka::test::LevelAt;
using ka::test::OneSceneXml;
using ka::test::QuestXml;
using ka::test::SceneObjects;

// An ID text is read as a little-endian number in base 64, so its first character lands in the
// lowest six bits. The cases fix the digit order: '0' is 1, '1' is 2, 'A' is 11, 'z' is 62 and '+'
// is 63. Zero is left for text without digits and for characters outside the set.
TEST(QuestGuid, DigitsAreSixBitsLeastSignificantFirst)
{
    struct Case {
        const char* text;
        std::uint64_t guid;
        const char* why;
    };
    // "01" gives 1 + (2 << 6) = 129. In "1/!-" the three unknown characters contribute 0, so only
    // the 2 from '1' remains. In the last case the ten '0' digits set bits 0, 6, 12 up to 54, and
    // the eleventh digit starts at bit 60, where 63 keeps only its low four bits, 0xF.
    const Case cases[] = {
        {"", 0, "no digits"},
        {"1", 2, "'1' is the digit 2"},
        {"01", 129, "'0' is 1, then '1' (2) shifted by 6"},
        {"+", 63, "'+' is the largest digit"},
        {"1/!-", 2, "characters outside the digit set count 0"},
        {"Az", 11 | (std::uint64_t(62) << 6), "'A' 11, 'z' 62"},
        // Only the low 4 bits of the eleventh digit fit into 64 bits.
        {"0000000000+", 0x0041041041041041ull | (std::uint64_t(0xF) << 60), "eleventh digit masked"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(DecodeGuid(c.text), c.guid) << c.text;
    }
    // A twelfth character and beyond add nothing.
    EXPECT_EQ(DecodeGuid("abcdefghijkl"), DecodeGuid("abcdefghijk"));
    // With '+' in every place all six bits of each digit are set, so the 64 bits fill up and the
    // surplus characters must not wrap round or disturb them.
    EXPECT_EQ(DecodeGuid("+++++++++++++++++++++++"), ~std::uint64_t(0));
}

// Checks how levels and scenes are laid end to end, and which XML elements become scenes. The
// level elements are named "first" and "second", so a level is recognised by its place under
// Structure and not by its tag.
TEST(QuestImage, MagicLevelsAndSceneOrderWithGroups)
{
    // A group of three scenes and one direct scene give four scenes, in
    // document order; other children of the level are ignored.
    const std::string xml = QuestXml(
        "<first id=\"one\"><group><scene id=\"a\" guid=\"1\"/><x id=\"b\" guid=\"2\"/><scene id=\"c\" guid=\"3\"/>"
        "</group><note id=\"ignored\"/><scene id=\"d\" guid=\"4\" flags=\"1\" size=\"0x10 20\" "
        "work_area=\"1 2 3\"/></first><second id=\"two\"/>",
        "");
    const auto image = BuildFromXml(xml);
    ASSERT_GE(image.size(), 4u);
    EXPECT_EQ(std::memcmp(image.data(), "\x51\x53\x54\x02", 4), 0);
    const auto levels = CheckedLevels(image);
    ASSERT_EQ(levels.size(), 2u);

    const LevelRecord& level = LevelAt(image, levels[0]);
    EXPECT_TRUE(level.GetId() == "one");
    ASSERT_EQ(level.GetSceneCount(), 4u);
    // A level's byte size takes in its own 104-byte record and all its scenes: 104 + 4 * 144 =
    // 680. The second level therefore starts at 4 + 680 = 684, and the image ends at 684 + 104 =
    // 788.
    EXPECT_EQ(level.GetByteSize(), 104u + 4 * 144u);
    EXPECT_EQ(levels[1], 4u + level.GetByteSize());
    EXPECT_EQ(LevelAt(image, levels[1]).GetByteSize(), 104u);
    EXPECT_EQ(image.size(), 4u + level.GetByteSize() + 104u);

    const char* ids[] = {"a", "b", "c", "d"};
    const SceneRecord* scene = level.GetFirstScene();
    // GetNext steps by the scene's stored byte size, so this walk also proves that each size leads
    // to the next record. After the last scene the pointer is stepped once more but not read.
    for (std::size_t i = 0; i < 4; ++i, scene = scene->GetNext()) {
        SCOPED_TRACE(ids[i]);
        EXPECT_TRUE(scene->GetId() == ids[i]);
        EXPECT_EQ(scene->GetGuid(), i + 2); // '1'..'4' are the digits 2..5
        EXPECT_EQ(scene->GetByteSize(), 144u);
        EXPECT_EQ(scene->GetObjectCount(), 0u);
    }
    scene = level.GetFirstScene()->GetNext()->GetNext()->GetNext();
    EXPECT_EQ(scene->GetFlags(), 1u);
    // "%i": hexadecimal after 0x; numbers that are missing stay 0.
    EXPECT_EQ(scene->GetSize().X, 16);
    EXPECT_EQ(scene->GetSize().Y, 20);
    EXPECT_EQ(scene->GetWorkArea(2), 3);
    EXPECT_EQ(scene->GetWorkArea(3), 0);
}

// Builds one object of each kind in a single scene and compares every record's bytes with the sum
// of its parts: a 216-byte record, the hint area and the payload of its kind.
TEST(QuestImage, RecordSizesOfEveryKind)
{
    // Odd elements are placed on purpose. The "skip" element inside the area must not count as a
    // point, and the "unknown" object must still get a record, of type Other and without payload,
    // so that later records keep their place.
    const auto image = BuildFromXml(
        OneSceneXml("<image id=\"i\" hint=\"four\"/><clip id=\"c\"/><video id=\"v\"/>"
                    "<area id=\"a\"><point offset=\"1 2\"/><skip/><point offset=\"3 4\"/><point offset=\"5 6\"/></area>"
                    "<group id=\"g\"><image id=\"g1\"/><area id=\"g2\"/></group><unknown id=\"u\"/>"));
    CheckedLevels(image);
    const SceneRecord& scene = *LevelAt(image, 4).GetFirstScene();
    ASSERT_EQ(scene.GetObjectCount(), 6u);

    struct Expect {
        const char* id;
        ObjectRecordType type;
        std::size_t bytes;
    };
    // The image adds 8 bytes because the four letters of "four" need a terminator and then
    // padding. The group adds its own 8-byte head and the whole records of its children: 344 for
    // the image without a hint and 240 for the area without points.
    const Expect expected[] = {
        {"i", ObjectRecordType::Image, 216 + 8 + 128},
        {"c", ObjectRecordType::Clip, 216 + 128},
        {"v", ObjectRecordType::Video, 216 + 228},
        {"a", ObjectRecordType::Area, 216 + 24 + 3 * 8},
        {"g", ObjectRecordType::Group, 216 + 8 + (216 + 128) + (216 + 24)},
        {"u", ObjectRecordType::Other, 216},
    };
    const auto objects = SceneObjects(scene);
    ASSERT_EQ(objects.size(), 6u);
    // Starts at the scene record's own 144 bytes. With the six objects (352, 344, 444, 264, 808
    // and 216) the sum is 2572, which must equal the scene's stored byte size.
    std::size_t total = 144;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const Expect& e = expected[i];
        SCOPED_TRACE(e.id);
        EXPECT_EQ(objects[i].Id(), e.id);
        EXPECT_EQ(objects[i]->Type(), e.type);
        EXPECT_EQ(objects[i].size, e.bytes);
        const auto at = reinterpret_cast<const unsigned char*>(objects[i].record) - image.data();
        EXPECT_EQ(at % 4, 0) << "records stay 4-aligned";
        total += e.bytes;
    }
    EXPECT_EQ(scene.GetByteSize(), total);

    // The group's byte size counts from the start of its payload, so it includes the 8-byte head
    // but not the 216-byte object record: 8 + 344 + 240 = 592. GroupChildren relies on this when
    // it subtracts the head to get the bytes left for children.
    const GroupObjectData group{objects[4]->Payload()};
    EXPECT_EQ(group.ChildCount(), 2u);
    EXPECT_EQ(group.ByteSize(), 8u + 344u + 240u);
    const auto children = GroupChildren(*objects[4].record);
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[1].Id(), "g2");

    const AreaObjectData area{objects[3]->Payload()};
    ASSERT_EQ(area.PointCount(), 3u);
    EXPECT_EQ(area.Point(2).X, 5.0f);
    EXPECT_EQ(area.Point(1).Y, 4.0f);
}

// A hint that is not empty takes its length rounded down to a multiple of four, plus four. That
// leaves at least one zero byte after the text, so it can be read as a C string.
TEST(QuestImage, HintAreaIsPaddedToTheNextMultipleOfFour)
{
    struct Case {
        std::string hint;
        std::uint16_t stored;
    };
    // Lengths 3, 4, 5 and 8 give 4, 8, 8 and 12. Exact multiples of four are the edge: "four"
    // needs a whole extra word for its terminator. An empty hint takes no area at all.
    const Case cases[] = {{"", 0}, {"abc", 4}, {"four", 8}, {"fiver", 8}, {"eight ch", 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hint);
        const auto image = BuildFromXml(OneSceneXml("<image id=\"i\" hint=\"" + c.hint + "\"/>"));
        CheckedLevels(image);
        const auto objects = SceneObjects(*LevelAt(image, 4).GetFirstScene());
        ASSERT_EQ(objects.size(), 1u);
        EXPECT_EQ(objects[0]->HintLength(), c.stored);
        // An object without a hint may return null here, which EXPECT_STREQ would not treat as
        // equal to an empty string, so null is mapped to "" first.
        EXPECT_STREQ(objects[0]->Hint() ? objects[0]->Hint() : "", c.hint.c_str());
        EXPECT_EQ(objects[0].size, 216u + c.stored + 128u);
    }
}

// Pairs a fully described object with a bare one of the same kind, so that both the parsing of
// each attribute and the value it takes when absent are pinned.
TEST(QuestImage, ObjectValuesAndDefaults)
{
    // Two colour forms are used: '#' followed by four decimal channels, and a plain number, where
    // -1 becomes the 32-bit value with all bits set. "True" with a capital is there to be read as
    // false.
    const auto image = BuildFromXml(OneSceneXml(
        "<image id=\"door\" object_flags=\"65573\" guid=\"A\" ctype=\"custom\" image_id=\"door_img\" "
        "color=\"#200 10 20 30\" offset=\"100.5 200\" size=\"50 60\" angle=\"0.25\" flip_h=\"true\" flip_v=\"True\"/>"
        "<image id=\"plain\"/>"
        "<clip id=\"c\" clip_id=\"fire\" use_alpha=\"true\" color=\"-1\"/><clip id=\"still\" animation_flags=\"2\"/>"
        "<video id=\"v\" video_id=\"intro.webm\" alpha_video_id=\"intro_a.webm\" animation_flags=\"3\"/>"
        "<video id=\"quiet\"/>"));
    CheckedLevels(image);
    const auto objects = SceneObjects(*LevelAt(image, 4).GetFirstScene());
    ASSERT_EQ(objects.size(), 6u);

    EXPECT_EQ(objects[0]->ObjectFlags(), 65573u);
    EXPECT_EQ(objects[0]->Guid(), 11u);
    EXPECT_STREQ(objects[0]->CType().CStr(), "custom");
    const ImageObjectData door{objects[0]->Payload()};
    EXPECT_STREQ(door.ImageName().CStr(), "door_img");
    EXPECT_EQ(door.Color(), vx::misc::Color(200, 10, 20, 30));
    EXPECT_EQ(door.Position().X, 100.5f);
    EXPECT_EQ(door.Size().Y, 60.0f);
    EXPECT_EQ(door.Angle(), 0.25f);
    EXPECT_TRUE(door.FlipH());
    EXPECT_FALSE(door.FlipV()) << "booleans are true only for the exact text";

    EXPECT_EQ(ImageObjectData{objects[1]->Payload()}.Color(), vx::misc::Color(0, 0, 0, 0))
        << "no colour: all channels 0";

    // The default differs by kind: without animation_flags a clip plays, while a video neither
    // plays nor loops. The value 2 stops the clip "still", and 3 makes the video both play and
    // loop.
    const ClipObjectData clip{objects[2]->Payload()};
    EXPECT_STREQ(clip.ClipName().CStr(), "fire");
    EXPECT_TRUE(clip.UseAlpha());
    EXPECT_TRUE(clip.Animation()) << "a clip without animation_flags plays";
    EXPECT_EQ(clip.Color(), vx::misc::Color(0xFFFFFFFFu));
    EXPECT_FALSE(ClipObjectData{objects[3]->Payload()}.Animation());

    const VideoObjectData video{objects[4]->Payload()};
    EXPECT_STREQ(video.VideoName().CStr(), "intro.webm");
    EXPECT_STREQ(video.AlphaVideoName().CStr(), "intro_a.webm");
    EXPECT_NE(video.VideoName().Hash(), 0) << "names carry their hash";
    EXPECT_EQ(video.AlphaVideoName().Hash(), 0) << "the alpha name alone keeps hash 0";
    EXPECT_TRUE(video.Play());
    EXPECT_TRUE(video.Loop());
    const VideoObjectData quiet{objects[5]->Payload()};
    EXPECT_FALSE(quiet.Play()) << "a video without animation_flags does not play";
    EXPECT_FALSE(quiet.Loop());
}

TEST(QuestImage, ObjectsComeFromTheFirstSceneContentOfTheGuid)
{
    // The content for "T" comes first, so taking the first scene_content regardless of guid would
    // give "other". The later duplicate for "S" holds two images, so replacing or merging would
    // change the count from 1.
    const auto image = BuildFromXml(QuestXml(
        "<l id=\"L\"><scene id=\"s\" guid=\"S\"/><scene id=\"bare\" guid=\"none\"/></l>",
        "<scene_content guid=\"T\"><objects><image id=\"other\"/></objects></scene_content>"
        "<scene_content guid=\"S\"><objects><image id=\"mine\"/></objects></scene_content>"
        "<scene_content guid=\"S\"><objects><image id=\"second\"/><image id=\"x\"/></objects></scene_content>"));
    CheckedLevels(image);
    const SceneRecord& scene = *LevelAt(image, 4).GetFirstScene();
    ASSERT_EQ(scene.GetObjectCount(), 1u);
    EXPECT_STREQ(scene.GetFirstObject()->Id().CStr(), "mine");
    EXPECT_EQ(scene.GetNext()->GetObjectCount(), 0u) << "a scene without scene_content has no objects";
}

TEST(QuestImage, BuilderRefusesDataTheImageCannotHold)
{
    // The hint length is 16 bits: 65531 characters still fit (65532 bytes),
    // 65532 would need 65536.
    std::vector<unsigned char> image;
    std::string why;
    const std::string fits = OneSceneXml("<image id=\"i\" hint=\"" + std::string(65531, 'h') + "\"/>");
    ASSERT_TRUE(BuildQuestImageFromXml(fits.data(), fits.size(), image, &why)) << why;
    EXPECT_EQ(FirstObject(image).HintLength(), 65532u);

    const std::string tooLong = OneSceneXml("<image id=\"i\" hint=\"" + std::string(65532, 'h') + "\"/>");
    // The image vector still holds the result of the successful build above, so finding it empty
    // afterwards shows that a refused build clears its output instead of leaving old data.
    EXPECT_FALSE(BuildQuestImageFromXml(tooLong.data(), tooLong.size(), image, &why));
    EXPECT_TRUE(image.empty());
    EXPECT_NE(why.find("16-bit length"), std::string::npos) << why;

    // Malformed XML is an empty document: the magic alone.
    const std::string broken = "<?xml version=\"1.0\"?><quest><Structure><l id=\"x\">";
    // Unlike the hint that is too long, this counts as success, and the reason argument may be
    // left out. The image shrinks to its 4-byte magic, with no trace of the level that was opened
    // but not closed.
    ASSERT_TRUE(BuildQuestImageFromXml(broken.data(), broken.size(), image));
    EXPECT_EQ(image.size(), 4u);
}

} // namespace
