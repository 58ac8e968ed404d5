// Faults of the texture table that are mended: grids of 0 columns or rows,
// explicit parts on a surface of undeclared size, and binary images whose
// counts or offsets do not fit the file.
#include "tests/graphics/texture_table_fixture.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace vx::graphics;
using vx::test::TextureTableTest;

using Floats = std::vector<float>;

// The layout test keeps columns and rows in one byte each, at 212 and 213 of a record. 256 has 0
// as its low byte, so it must give the same result as a written 0. All of these have to end as 1,
// since a cell is the surface size divided by the counts.
TEST_F(TextureTableTest, ZeroColumnsOrRowsCountAsOne)
{
    WritePng("s.png", 64, 32);
    ASSERT_TRUE(BuildXml(R"(<surfaces><surface path="s.png"/></surfaces><group id="g">
          <image id="none" path="s.png" anim_type="loop"/>
          <image id="zeros" path="s.png" anim_type="loop" cols="0" rows="0"/>
          <image id="rows" path="s.png" anim_type="loop" cols="0" rows="2"/>
          <image id="wrap" path="s.png" cols="256" rows="256"/>
        </group>)"));
    // Three ways to ask for no grid give one result: a single cell that covers the whole 64 x 32
    // surface.
    for (const char* id : {"none", "zeros", "wrap"}) {
        const TextureDeclaration* r = Record(id);
        ASSERT_NE(r, nullptr) << id;
        EXPECT_EQ(r->Width(), 64) << id;
        EXPECT_EQ(r->Height(), 32) << id;
        EXPECT_EQ(r->Columns(), 1) << id;
        EXPECT_EQ(r->Rows(), 1) << id;
        EXPECT_EQ(Parts(*r), (Floats{0, 0, 1, 1})) << id;
    }
    const TextureDeclaration* rows = Record("rows");
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(rows->Width(), 64);
    // 32 pixels over 2 rows give 16, while cols="0" leaves the full width. The second cell starts
    // at 16 / 32 = 0.5.
    EXPECT_EQ(rows->Height(), 16);
    EXPECT_EQ(Sequence(*rows), (std::vector<int>{0, 1}));
    EXPECT_EQ(Parts(*rows), (Floats{0, 0, 1, 0.5f, 0, 0.5f, 1, 1}));
}

// Parts are written in pixels but stored as fractions of the surface, so a surface without a
// declared size needs one from its file before anything can be divided.
TEST_F(TextureTableTest, ExplicitPartsOnUndeclaredSizeTakeTheFileSize)
{
    WritePng("sheet.png", 64, 32);
    ASSERT_TRUE(BuildXml(R"(<surfaces>
          <surface path="sheet.png"/><surface path="missing.png"/><surface path="half.png" width="40"/>
        </surfaces>
        <group id="g">
          <image id="sized" path="sheet.png"><part rect_x="16" rect_y="8" rect_w="32" rect_h="16"/></image>
          <image id="lost" path="missing.png"><part rect_x="0" rect_y="0" rect_w="8" rect_h="8"/></image>
          <image id="half" path="half.png"><part rect_x="0" rect_y="0" rect_w="8" rect_h="8"/></image>
          <image id="kept" path="sheet.png"/>
        </group>)"));
    const TextureDeclaration* sized = Record("sized");
    ASSERT_NE(sized, nullptr);
    // Left 16 / 64 and top 8 / 32 give 0.25; right (16 + 32) / 64 and bottom (8 + 16) / 32 give
    // 0.75.
    EXPECT_EQ(Parts(*sized), (Floats{0.25f, 0.25f, 0.75f, 0.75f}));
    // The size read from the file must also land in the surface record, not just serve the
    // division.
    const SurfaceDeclaration* sheet = table.GetData()->GetSurfaceAt(sized->SurfaceOffset());
    EXPECT_EQ(sheet->Width(), 64);
    EXPECT_EQ(sheet->Height(), 32);

    // No size anywhere: the image is refused with a line, the others stay.
    EXPECT_EQ(Record("lost"), nullptr);
    // One declared side is not enough: half.png has a width of 40 but no height, and the test
    // writes no such file to take it from.
    EXPECT_EQ(Record("half"), nullptr);
    EXPECT_TRUE(LogHas("[texman][3]: Cannot load surface dimensions: \"missing.png\"")) << LogText();
    EXPECT_TRUE(LogHas("Texture \"lost\" is left out: the size of its surface is unknown")) << LogText();
    EXPECT_TRUE(LogHas("Texture \"half\" is left out: the size of its surface is unknown")) << LogText();
    EXPECT_NE(Record("kept"), nullptr);
    // Every rectangle in the table is finite.
    const TextureTableImage* image = table.GetData();
    // A size of 0 would turn the part of "lost" into 0 / 0 = NaN on the left and 8 / 0 = infinity
    // on the right.
    for (std::uint32_t i = 0; i < image->ImageCount(); ++i) {
        const TextureDeclaration* r = image->GetImage(*image->GetIndexEntry(i));
        ASSERT_NE(r, nullptr);
        for (float f : Parts(*r)) EXPECT_TRUE(std::isfinite(f)) << r->IdText();
    }
}

// A valid image to damage: two surfaces, one group, three images.
class TextureTableBinaryFaultTest : public TextureTableTest {
protected:
    // The undamaged bytes. Tests damage a copy, so that each case starts from a valid image.
    std::vector<unsigned char> good;

    void SetUp() override
    {
        TextureTableTest::SetUp();
        WritePng("a.png", 32, 32);
        // a.png gets its size from the file just written, b.png from its attributes. Another
        // surface, group or image here would move the offsets that the tests below work out.
        ASSERT_TRUE(BuildXml(R"(<surfaces><surface path="a.png"/><surface path="b.png" width="8" height="8"/></surfaces>
            <group id="g">
              <image id="one" path="a.png" anim_type="loop" cols="2" rows="2"/>
              <image id="two" path="b.png"><part rect_x="0" rect_y="0" rect_w="4" rect_h="4"/></image>
              <image id="three" path="a.png"/>
            </group>)"));
        // Copied before Release, because after a build Data() points into memory owned by the
        // table.
        good.assign(table.GetData()->Data(), table.GetData()->Data() + table.GetData()->Size());
        table.Release();
        // With the XML gone, a successful LoadDefault has to come from the binary image.
        std::remove(folder.Utf8("properties/resources.xml").c_str());
    }

    // Uses memcpy since an offset in a byte vector need not be aligned for a 32-bit value. The
    // four bytes from `at` must lie inside the vector.
    static void Put32(std::vector<unsigned char>& bytes, std::size_t at, std::uint32_t v)
    {
        std::memcpy(&bytes[at], &v, 4);
    }
    static std::uint32_t Get32(const std::vector<unsigned char>& bytes, std::size_t at)
    {
        std::uint32_t v;
        std::memcpy(&v, &bytes[at], 4);
        return v;
    }
    // Loads the bytes as "properties/resources.bindump" through the pack.
    bool LoadBytes(const std::vector<unsigned char>& bytes)
    {
        // A loaded table can point straight into bytes handed out by the pack, so it lets go of
        // them before the file is replaced and the pack is set up again.
        table.Release();
        folder.WriteFile(kTextureBinaryFile, std::string(bytes.begin(), bytes.end()));
        OpenPack();
        return table.LoadDefault();
    }
    // Header 16, two surfaces of 136 and one group of 104: the index starts at 392. This holds
    // only for the XML in SetUp.
    std::size_t IndexStart() const { return 16 + 136 * 2 + 104; }
};

TEST_F(TextureTableBinaryFaultTest, CountsThatDoNotFitAreRefused)
{
    struct Case {
        const char* name;
        std::function<void(std::vector<unsigned char>&)> damage;
        const char* line;
    };
    // The counts sit at 4, 8 and 12. Sums in 32 bits could hide a bad one: 0xFFFFFFFF groups of
    // 104 bytes wrap to -104 and would put the index at 184, inside the file. In "records", six
    // entries end at 392 + 624 = 1016, but six records of at least 220 bytes need 1320 more. Byte
    // 3 is reported as the revision, so "magic", which breaks byte 0, still prints revision1.
    const Case cases[] = {
        {"surfaces", [](auto& b) { Put32(b, 4, 0x7FFFFFFF); }, "does not fit its"},
        {"groups", [](auto& b) { Put32(b, 8, 0xFFFFFFFF); }, "does not fit its"},
        {"images", [](auto& b) { Put32(b, 12, 0x01000000); }, "does not fit its"},
        // The index fits, but not a record per entry.
        {"records", [](auto& b) { Put32(b, 12, Get32(b, 12) + 3); }, "does not fit its"},
        {"truncated", [](auto& b) { b.resize(b.size() / 2); }, "does not fit its"},
        {"header", [](auto& b) { b.resize(10); }, "Textures bindump is truncated: 10 bytes"},
        {"word", [](auto& b) { b.resize(3); }, "Textures bindump is truncated: 3 bytes"},
        {"version", [](auto& b) { b[3] = 2; },
         "[texman][3]: Textures bindump is corrupted or has another version. Current revision: 1, bindump's revision2"},
        {"magic", [](auto& b) { b[0] = 'X'; }, "bindump's revision1"},
    };
    for (const Case& c : cases) {
        std::vector<unsigned char> bytes = good;
        c.damage(bytes);
        EXPECT_FALSE(LoadBytes(bytes)) << c.name;
        // A refused load must leave no data, no size and no ownership from any earlier state.
        EXPECT_EQ(table.GetData(), nullptr) << c.name;
        EXPECT_EQ(table.Size(), 0u) << c.name;
        EXPECT_FALSE(table.IsOwned()) << c.name;
        EXPECT_TRUE(LogHas(c.line)) << c.name << "\n" << LogText();
    }
    // The intact image still loads afterwards.
    EXPECT_TRUE(LoadBytes(good));
    EXPECT_NE(Record("three"), nullptr);
}

// The XML is there to fall back on, yet the load has to fail: quietly building from the text would
// hide the damaged binary.
TEST_F(TextureTableBinaryFaultTest, RefusedBinaryImageLeavesTheTableEmptyEvenWithXml)
{
    folder.WriteFile("properties/resources.xml", "<?xml version=\"1.0\"?><r><group id=\"g\"/></r>");
    std::vector<unsigned char> bytes = good;
    Put32(bytes, 12, 0x00FFFFFF);
    EXPECT_FALSE(LoadBytes(bytes));
    EXPECT_EQ(table.GetData(), nullptr);
}

TEST_F(TextureTableBinaryFaultTest, OffsetsInsideRecordsAreCheckedWhenResolved)
{
    // An index entry has a name of 96 bytes, then the record's offset at 96 and the group's offset
    // at 100.
    const std::size_t index = IndexStart();
    // Entries are sorted: one, three, two.
    const std::uint32_t recordOne = Get32(good, index + 96);
    const std::uint32_t size = static_cast<std::uint32_t>(good.size());
    using Bytes = std::vector<unsigned char>;
    struct Case {
        const char* name;
        std::function<void(Bytes&)> damage;
        const char* line;
    };
    // size - 8 leaves 8 bytes for a record that takes 220 before its parts. 0xFFFFFFF0 + 220 wraps
    // to 204 in 32 bits, so a plain sum would look valid. Bytes 218 and 219 make 65535 parts of 16
    // bytes each. Bytes 214 and 215 count frames and sequence entries, which have 32 slots each.
    // 0x00580058 sets the name's length to 88, equal to its capacity, which leaves no room for a
    // closing zero.
    const Case cases[] = {
        {"record past the end", [&](Bytes& b) { Put32(b, index + 96, size - 8); }, "outside the records"},
        {"record in the index", [&](Bytes& b) { Put32(b, index + 96, std::uint32_t(index)); }, "outside the records"},
        {"record unaligned", [&](Bytes& b) { Put32(b, index + 96, recordOne + 2); }, "outside the records"},
        {"record wraps", [&](Bytes& b) { Put32(b, index + 96, 0xFFFFFFF0u); }, "outside the records"},
        {"parts past the end", [&](Bytes& b) { b[recordOne + 218] = b[recordOne + 219] = 0xFF; }, "parts do not fit"},
        {"frames", [&](Bytes& b) { b[recordOne + 214] = 33; }, "more than 32 frames"},
        {"sequence", [&](Bytes& b) { b[recordOne + 215] = 40; }, "more than 32 frames"},
        {"name", [&](Bytes& b) { Put32(b, recordOne, 0x00580058u); }, "its id is damaged"},
    };
    for (const Case& c : cases) {
        Bytes bytes = good;
        c.damage(bytes);
        ASSERT_TRUE(LoadBytes(bytes)) << c.name; // the header fits: loaded in O(1)
        const TextureTableImage* image = table.GetData();
        const TextureIndexEntry* one = image->FindImageEntry("one");
        ASSERT_NE(one, nullptr) << c.name;
        EXPECT_EQ(image->GetImage(*one), nullptr) << c.name;
        EXPECT_TRUE(LogHas(c.line)) << c.name << "\n" << LogText();
        // Damage to one record must not affect its neighbours.
        EXPECT_NE(Record("two"), nullptr) << c.name;
    }

    // Group and surface offsets that name no record of their section.
    std::vector<unsigned char> bytes = good;
    // 20 lies four bytes into the surface at 16, and 288 is a real record but of the wrong kind.
    // GetImage still returns the image; the offsets are judged when each is looked up.
    Put32(bytes, recordOne + 204, 20);           // inside a surface record
    Put32(bytes, recordOne + 208, 16 + 136 * 2); // the group section
    ASSERT_TRUE(LoadBytes(bytes));
    const TextureTableImage* image = table.GetData();
    const TextureDeclaration* r = Record("one");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(image->GetGroupAt(r->GroupOffset()), nullptr);
    EXPECT_EQ(image->GetSurfaceAt(r->SurfaceOffset()), nullptr);
    EXPECT_EQ(image->GetSurfaceIndex(r->SurfaceOffset()), -1);
    EXPECT_TRUE(LogHas("offset 20 is not a group record"));
    EXPECT_TRUE(LogHas("offset 288 is not a surface record"));

    // A damaged name in the index stops the search instead of reading on.
    bytes = good;
    // Entry 1 is "three" itself, so the lookup has to compare with it. The low 16 bits hold the
    // length, and 256 exceeds the 88 bytes a name has.
    Put32(bytes, index + 104, 0x00080100u); // length 256 in the middle entry
    ASSERT_TRUE(LoadBytes(bytes));
    EXPECT_EQ(table.GetData()->FindImageEntry("three"), nullptr);
    EXPECT_TRUE(LogHas("the id of index entry 1 is damaged"));
}

TEST_F(TextureTableBinaryFaultTest, UnalignedBlockIsCopied)
{
    // Vector storage is aligned, so one byte further on is an odd address, unfit for the 32-bit
    // fields of the image.
    std::vector<unsigned char> shifted(good.size() + 1);
    std::memcpy(shifted.data() + 1, good.data(), good.size());
    ASSERT_TRUE(table.LoadFromMemory(shifted.data() + 1, good.size()));
    EXPECT_NE(static_cast<const void*>(table.GetData()->Data()), static_cast<const void*>(shifted.data() + 1));
    EXPECT_NE(Record("two"), nullptr);
    // Aligned caller memory is used in place.
    ASSERT_TRUE(table.LoadFromMemory(good.data(), good.size()));
    // The table now points into `good`, which has to stay alive and unchanged until the table is
    // released.
    EXPECT_EQ(table.GetData()->Data(), good.data());
    EXPECT_FALSE(table.IsOwned());
}

} // namespace
