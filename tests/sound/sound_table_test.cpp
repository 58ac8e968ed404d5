/*
 * Tests the path of sound declarations from XML text through a binary image to records read back
 * from a table. Build makes the image, LoadImage takes its bytes and Records collects what
 * ReadRecord accepts. The tests share one XML sample of four sounds, and the offsets used to
 * damage an image rely on its order and on an 8-byte header followed by 352-byte records. The
 * file-based test also covers which source Load picks and what stays in the table when neither
 * source exists.
 */
#include "sound/SoundTable.h"
#include "tests/sound/SoundTestSupport.h"

#include <filesystem>

namespace {

using vx::sound::CSoundDeclarationTable;
using vx::sound::SoundDeclaration;

// A record that ReadRecord refuses is skipped, so the result can be shorter than GetCount and
// later records move down. Callers therefore assert the size before they index into it.
std::vector<SoundDeclaration> Records(const CSoundDeclarationTable& table)
{
    std::vector<SoundDeclaration> out;
    for (std::uint32_t i = 0; i < table.GetCount(); ++i) {
        SoundDeclaration r;
        if (table.ReadRecord(i, r)) out.push_back(r);
    }
    return out;
}

// Uses EXPECT because ASSERT needs a function that returns void. After a failed build the test
// goes on with whatever the image holds.
std::vector<unsigned char> Build(const std::string& xml)
{
    std::vector<unsigned char> image;
    EXPECT_TRUE(vx::sound::BuildSoundTableImage(xml.data(), xml.size(), image));
    return image;
}

// Tag and attribute names differ in case on purpose, and the inner group sits between two sounds
// of the outer one, so flags must be restored when it closes.
constexpr const char* kXml = R"(<?xml version="1.0"?>
<Sounds>
  <sound id="outside" file="Sounds\Door.OGG" group_template="sound" volume="75" balance="-0.5"
         priority="3" repeat="-1" max_concurrent_sound_play="2" concurrent_sound_play_delay="300" speed="1.5"
         flags="load_on_demand"/>
  <SOUND_GROUP flags="load_on_demand,x">
    <Sound ID="inside" FILE="a.ogg"/>
    <sound_group flags="streamed">
      <sound id="nested" file="b.ogg"/>
    </sound_group>
    <sound id="after_nested" file="c.ogg"/>
  </SOUND_GROUP>
</Sounds>)";

TEST(SoundTable, XmlRecordsKeepTheirOrderFieldsAndGroupFlags)
{
    const auto image = Build(kXml);
    CSoundDeclarationTable table;
    ASSERT_TRUE(table.LoadImage(image.data(), image.size()));
    const auto records = Records(table);
    ASSERT_EQ(records.size(), 4u);

    const SoundDeclaration& r = records[0];
    EXPECT_STREQ(r.id.CStr(), "outside");
    // The source says "Sounds\Door.OGG": letters are lowered and the backslash becomes a slash.
    EXPECT_STREQ(r.fileName.CStr(), "sounds/door.ogg");
    EXPECT_STREQ(r.groupTemplate.CStr(), "sound");
    EXPECT_EQ(r.volume, 75.0f);
    EXPECT_EQ(r.balance, -0.5f);
    EXPECT_EQ(r.priority, 3);
    EXPECT_EQ(r.repeat, -1);
    EXPECT_EQ(r.maxConcurrent, 2);
    EXPECT_EQ(r.playDelay, 300.0f);
    EXPECT_EQ(r.speed, 1.5f);

    struct Case {
        const char* id;
        // Flags come from the nearest group. "outside" gets 0 despite its own flags attribute,
        // "nested" gets 0 because its group replaces the outer flags, and "after_nested" gets the
        // outer group's 1 again.
        std::uint32_t flags;
    } cases[] = {{"outside", 0}, {"inside", 1}, {"nested", 0}, {"after_nested", 1}};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(cases[i].id);
        EXPECT_STREQ(records[i].id.CStr(), cases[i].id);
        EXPECT_EQ(records[i].flags, cases[i].flags);
    }
}

TEST(SoundTable, EdgesOfTheXmlSource)
{
    const auto empty = Build("<?xml version=\"1.0\"?><Sounds><sound_group flags=\"x\"/></Sounds>");
    // A group without sounds adds no record, which leaves the header alone: four magic bytes and a
    // four-byte count.
    ASSERT_EQ(empty.size(), 8u);
    EXPECT_EQ(std::string(empty.begin(), empty.begin() + 4), "SNDS");
    EXPECT_EQ(vx::sound::CheckSoundTableImage(empty.data(), empty.size()), 0);

    // Values longer than a field are cut to it; numbers that do not read keep
    // their defaults.
    const std::string longId(300, 'q');
    const auto image = Build("<?xml version=\"1.0\"?><s><sound id=\"" + longId + "\" file=\"" + std::string(500, 'F') +
                             "\" volume=\"loud\" repeat=\"2x\"/></s>");
    CSoundDeclarationTable table;
    ASSERT_TRUE(table.LoadImage(image.data(), image.size()));
    const auto records = Records(table);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].id.Length(), 87u);
    EXPECT_EQ(records[0].fileName.ToView(), std::string(119, 'f'));
    EXPECT_EQ(records[0].volume, 100.0f);
    // "2x" is rejected whole, not read as 2.
    EXPECT_EQ(records[0].repeat, 1);

    std::vector<unsigned char> out;
    const std::string broken = "<?xml version=\"1.0\"?><s><sound id=\"a\"";
    EXPECT_FALSE(vx::sound::BuildSoundTableImage(broken.data(), broken.size(), out));
}

TEST(SoundTable, LoadPrefersAValidBinaryImageAndFallsBackToXml)
{
    vx::test::SoundFolder folder;
    folder.WriteFile("properties/sounds.xml", kXml);
    CSoundDeclarationTable table;
    ASSERT_TRUE(table.Load());
    EXPECT_EQ(table.GetCount(), 4u);

    // The writer puts the XML's image where the loader looks for it.
    std::filesystem::current_path(folder.Path());
    ASSERT_TRUE(table.WriteBinary());
    auto image = Build(kXml);
    EXPECT_EQ(vx::test::ReadFileBytes(folder.Path() / "properties/sounds.bindump"),
              std::string(image.begin(), image.end()));
    // From here the count tells the sources apart: 4 means the binary image, 1 the XML.
    folder.WriteFile("properties/sounds.xml", "<?xml version=\"1.0\"?><s><sound id=\"only\"/></s>");
    ASSERT_TRUE(table.Load());
    EXPECT_EQ(table.GetCount(), 4u); // from the binary image
    EXPECT_FALSE(table.WriteBinary());

    // A binary image that does not hold what its header says counts as missing.
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
    } cases[] = {{"bad magic", image}, {"count beyond the data", image}, {"short", {'S', 'N', 'D'}}};
    cases[0].bytes[0] = 'X';
    // The count's low byte goes from 4 to 5. Five records would need 8 + 5 * 352 = 1768 bytes, but
    // the image has 1416.
    cases[1].bytes[4] = 5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        folder.WriteBytes("properties/sounds.bindump", c.bytes);
        ASSERT_TRUE(table.Load());
        ASSERT_EQ(table.GetCount(), 1u);
        EXPECT_STREQ(Records(table)[0].id.CStr(), "only");
    }
    std::filesystem::remove(folder.Path() / "properties/sounds.bindump");
    std::filesystem::remove(folder.Path() / "properties/sounds.xml");
    EXPECT_FALSE(table.Load());
    // A failed load also drops the record left by the load before it.
    EXPECT_EQ(table.GetCount(), 0u);
}

TEST(SoundTable, ADamagedRecordIsRefusedAlone)
{
    auto image = Build(kXml);
    struct Case {
        const char* name;
        // Text fields start with an 8-byte header, length first and capacity at byte 2. Record 1
        // has no group template, so its terminator is the first text byte, at 224 + 8.
        std::size_t offset; // inside record 1
        unsigned char value;
    } cases[] = {{"file length past its capacity", 0, 200},
                 {"id capacity changed", 128 + 2, 7},
                 {"group terminator missing", 224 + 8, 'x'},
                 {"volume not a number", 324 + 3, 0x7F}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto damaged = image;
        // Skips the header and record 0, so record 1 starts at byte 360.
        const std::size_t at = 8 + 352 + c.offset;
        damaged[at] = c.value;
        if (c.offset == 324 + 3) damaged[at - 1] = 0xC0; // 0x7FC0.... is a NaN
        CSoundDeclarationTable table;
        // Loading still succeeds, since the header and size agree; field damage shows only when
        // that record is read.
        ASSERT_TRUE(table.LoadImage(damaged.data(), damaged.size()));
        SoundDeclaration r;
        EXPECT_TRUE(table.ReadRecord(0, r));
        EXPECT_FALSE(table.ReadRecord(1, r));
        EXPECT_TRUE(table.ReadRecord(2, r));
        EXPECT_FALSE(table.ReadRecord(4, r)); // past the count
    }
}

} // namespace
