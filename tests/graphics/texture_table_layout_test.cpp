// The texture table's image: its exact bytes, writer-to-loader round trips
// (loose file, archive, current folder) and lookup by name.
#include "core/pack/PackWriter.h"
#include "platform/FileSystem.h"
#include "tests/graphics/texture_table_fixture.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace vx::graphics;
using vx::test::TextureTableTest;

// The expected image, written field by field at the layout's offsets.
struct Expected {
    std::vector<unsigned char> bytes;
    // Bytes that no call below writes are expected to be 0, so gaps and the unused rest of a name
    // are compared too.
    explicit Expected(std::size_t size) : bytes(size, 0) {}
    void U8(std::size_t at, unsigned v) { bytes.at(at) = static_cast<unsigned char>(v); }
    // Writes the low byte first whatever the host's order is: 0x01584554 becomes 54 45 58 01.
    void U16(std::size_t at, unsigned v)
    {
        U8(at, v & 0xFF);
        U8(at + 1, (v >> 8) & 0xFF);
    }
    void U32(std::size_t at, std::uint32_t v)
    {
        U16(at, v & 0xFFFF);
        U16(at + 2, v >> 16);
    }
    // Takes the float's bits as they are, so 0.25f is stored as 0x3E800000. The fractions in this
    // test are exact in binary, which is what lets them be compared byte by byte.
    void F32(std::size_t at, float f)
    {
        std::uint32_t v;
        std::memcpy(&v, &f, 4);
        U32(at, v);
    }
    // Length, capacity and hash take 16 bits each, bytes 6 and 7 stay 0 and the text starts at 8.
    // A name thus fills 8 + capacity bytes: 96 for ids, 128 for paths. The hash comes from the
    // program's own function, so the test checks where it is stored, not how it is computed.
    void Name(std::size_t at, const std::string& s, unsigned capacity)
    {
        U16(at, static_cast<unsigned>(s.size()));
        U16(at + 2, capacity);
        U16(at + 4, vx::misc::CHashedString::HashOf(1, s.data(), s.size()));
        for (std::size_t i = 0; i < s.size(); ++i) U8(at + 8 + i, static_cast<unsigned char>(s[i]));
    }
    void Surface(std::size_t at, const std::string& path, unsigned w, unsigned h, unsigned format, unsigned flags)
    {
        Name(at, path, 120);
        U16(at + 128, w);
        U16(at + 130, h);
        U16(at + 132, format);
        U16(at + 134, flags);
    }
    // durations and sequence with their terminators; parts as l, t, r, b.
    void Image(std::size_t at, const std::string& id, unsigned mode, unsigned flags, unsigned w, unsigned h,
               const std::vector<int>& durations, const std::vector<int>& sequence, std::uint32_t group,
               std::uint32_t surface, unsigned cols, unsigned rows, int total, const std::vector<float>& parts)
    {
        // A record is 220 bytes plus 16 per part. Durations have 32 slots of two bytes from 108 to
        // 172, the sequence 32 single bytes from 172 to 204. The counts at 214 and 215 leave out
        // the terminators.
        Name(at, id, 88);
        U32(at + 96, mode);
        U32(at + 100, flags);
        U16(at + 104, w);
        U16(at + 106, h);
        for (std::size_t i = 0; i < durations.size(); ++i)
            U16(at + 108 + 2 * i, static_cast<unsigned>(durations[i]) & 0xFFFF);
        U16(at + 108 + 2 * durations.size(), 0xFFFF);
        for (std::size_t i = 0; i < sequence.size(); ++i) U8(at + 172 + i, sequence[i]);
        U8(at + 172 + sequence.size(), 255);
        U32(at + 204, group);
        U32(at + 208, surface);
        U8(at + 212, cols);
        U8(at + 213, rows);
        U8(at + 214, durations.size());
        U8(at + 215, sequence.size());
        U16(at + 216, static_cast<unsigned>(total) & 0xFFFF);
        U16(at + 218, parts.size() / 4);
        for (std::size_t i = 0; i < parts.size(); ++i) F32(at + 220 + 4 * i, parts[i]);
    }
};

// Surfaces and images are deliberately out of name order, so that sorting shows in the result.
// Only strip.png lacks a size, and "inner" is nested to give one group a parent.
const char* const kXml = R"(
<surfaces>
  <surface path="b.png" width="64" height="32"/>
  <surface path="a!nearest.png" width="128" height="64"/>
  <surface path="strip.png"/>
</surfaces>
<group id="outer" flags="textures load_on_demand">
  <image id="anim" path="strip.png" anim_type="pingpong" cols="4" rows="1" frame_delay="100, 50"/>
  <group id="inner">
    <image id="zeta" path="b.png">
      <part rect_x="0" rect_y="0" rect_w="32" rect_h="16"/>
      <part rect_x="32" rect_y="16" rect_w="32" rect_h="16"/>
    </image>
  </group>
  <image id="beta" path="a!nearest.png"><part rect_x="0" rect_y="0" rect_w="128" rect_h="64"/></image>
</group>)";

class TextureTableLayoutTest : public TextureTableTest {
protected:
    void SetUp() override
    {
        TextureTableTest::SetUp();
        // Has to exist before the build, which reads its size: 64 / 4 columns gives the 16 x 16
        // frames of "anim".
        WritePng("strip.png", 64, 16);
    }
};

TEST_F(TextureTableLayoutTest, ImageMatchesTheLayoutByteForByte)
{
    ASSERT_TRUE(BuildXml(kXml));
    EXPECT_TRUE(table.IsOwned());

    // Surfaces sorted by path at 16, 152, 288; groups in document order at
    // 424 and 528; the index at 632; records from 944 in index order.
    Expected e(1716);
    e.U32(0, 0x01584554);
    e.U32(4, 3);
    e.U32(8, 2);
    e.U32(12, 3);
    e.Surface(16, "a!nearest.png", 128, 64, 1, 0x10);
    e.Surface(152, "b.png", 64, 32, 1, 0);
    e.Surface(288, "strip.png", 64, 16, 1, 0); // sized from its file
    e.Name(424, "outer", 88);
    e.U32(424 + 96, 1);
    // The field at 100 is the offset of the parent group. 0 can stand for no parent, because the
    // header lies there.
    e.U32(424 + 100, 0);
    e.Name(528, "inner", 88);
    e.U32(528 + 96, 0);
    e.U32(528 + 100, 424);
    const struct {
        const char* id;
        std::uint32_t record, group;
    } index[] = {{"anim", 944, 424}, {"beta", 1228, 424}, {"zeta", 1464, 528}};
    for (std::size_t i = 0; i < 3; ++i) {
        e.Name(632 + 104 * i, index[i].id, 88);
        e.U32(632 + 104 * i + 96, index[i].record);
        e.U32(632 + 104 * i + 100, index[i].group);
    }
    // The two delays given are stretched over four frames by repeating the last. The sequence
    // turns round without showing either end twice, so one run lasts 100 + 5 * 50 = 350.
    e.Image(944, "anim", 3, 1, 16, 16, {100, 50, 50, 50}, {0, 1, 2, 3, 2, 1}, 424, 288, 4, 1, 350,
            {0, 0, 0.25f, 1, 0.25f, 0, 0.5f, 1, 0.5f, 0, 0.75f, 1, 0.75f, 0, 1, 1});
    e.Image(1228, "beta", 0, 1, 128, 64, {0}, {0}, 424, 16, 1, 1, 0, {0, 0, 1, 1});
    // The size is that of the first part, 32 x 16. Two parts still make one frame here, since
    // there is no animation. The image flags agree with the group's: 0 in "inner", 1 for the two
    // images in "outer".
    e.Image(1464, "zeta", 0, 0, 32, 16, {0}, {0}, 528, 152, 1, 1, 0, {0, 0, 0.5f, 0.5f, 0.5f, 0.5f, 1, 1});

    const TextureTableImage* image = table.GetData();
    ASSERT_NE(image, nullptr);
    // Sizes are compared first so that the loop cannot run past the expected bytes; it then stops
    // at the first difference and names its offset.
    ASSERT_EQ(image->Size(), e.bytes.size());
    const std::vector<unsigned char> actual(image->Data(), image->Data() + image->Size());
    for (std::size_t i = 0; i < actual.size(); ++i) ASSERT_EQ(actual[i], e.bytes[i]) << "byte " << i;
}

TEST_F(TextureTableLayoutTest, WriterAndLoaderRoundTrip)
{
    ASSERT_TRUE(BuildXml(kXml));
    const TextureTableImage* built = table.GetData();
    // A copy, since the loads below replace the memory `built` points to.
    const std::vector<unsigned char> original(built->Data(), built->Data() + built->Size());

    // The writer's file, loaded in place from a loose file of the program folder.
    ASSERT_TRUE(table.SaveBinary(folder.Utf8(kTextureBinaryFile).c_str()));
    EXPECT_EQ(vx::test::ReadFileBytes(folder.Path() / kTextureBinaryFile),
              std::string(original.begin(), original.end()));
    std::remove(folder.Utf8("properties/resources.xml").c_str()); // the binary image alone must do
    OpenPack();
    ASSERT_TRUE(table.LoadDefault());
    // The bytes belong to the pack, not to the table, and that is why the save that follows is
    // refused.
    EXPECT_FALSE(table.IsOwned());
    EXPECT_FALSE(table.SaveBinary(folder.Utf8("again.bindump").c_str())) << "only a built image is written";
    const TextureTableImage* loaded = table.GetData();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(std::vector<unsigned char>(loaded->Data(), loaded->Data() + loaded->Size()), original);
    for (const char* id : {"anim", "beta", "zeta"}) {
        const TextureIndexEntry* entry = loaded->FindImageEntry(id);
        ASSERT_NE(entry, nullptr) << id;
        const TextureDeclaration* record = loaded->GetImage(*entry);
        ASSERT_NE(record, nullptr) << id;
        EXPECT_STREQ(record->IdText(), id);
        EXPECT_NE(loaded->GetSurfaceAt(record->SurfaceOffset()), nullptr) << id;
        // The record and its index entry each store the group's offset, and both must lead to the
        // same group.
        EXPECT_EQ(loaded->GetGroupAt(record->GroupOffset()), loaded->GetGroupAt(entry->GroupOffset()));
    }
    // "anim" uses strip.png, third in path order and so index 2, also third in the XML.
    EXPECT_EQ(loaded->GetSurfaceIndex(loaded->GetImage(*loaded->FindImageEntry("anim"))->SurfaceOffset()), 2);

    // Inside "game.pack": used in place, pointing into the archive.
    table.Release();
    {
        std::vector<unsigned char> archive;
        ASSERT_TRUE(vx::core::BuildPack(
            {{"properties/resources.bindump", std::string(original.begin(), original.end())}}, archive));
        folder.WriteFile("game.pack", std::string(archive.begin(), archive.end()));
        // The loose file is removed so that only the archive can supply the image.
        std::remove(folder.Utf8(kTextureBinaryFile).c_str());
    }
    auto& packed = OpenPack();
    ASSERT_TRUE(packed.IsPackOpen());
    ASSERT_TRUE(table.LoadDefault());
    std::uint32_t size = 0;
    // A second read of the same entry returns the same address if nothing was copied. It needs its
    // own Release.
    const void* inArchive = packed.Read(kTextureBinaryFile, &size);
    EXPECT_EQ(static_cast<const void*>(table.GetData()->Data()), inArchive);
    packed.Release(inArchive);
    EXPECT_EQ(std::vector<unsigned char>(table.GetData()->Data(), table.GetData()->Data() + size), original);
}

TEST_F(TextureTableLayoutTest, SaveBinaryWritesIntoTheCurrentFolder)
{
    ASSERT_TRUE(BuildXml(kXml));
    const std::string previous = vx::platform::CurrentFolder();
    ASSERT_TRUE(vx::platform::SetCurrentFolder(folder.Utf8()));
    const bool saved = table.SaveBinary();
    // The current folder belongs to the whole process, so it is put back before the assertion,
    // which would leave the test early if the save failed.
    vx::platform::SetCurrentFolder(previous);
    ASSERT_TRUE(saved);
    const std::string file = vx::test::ReadFileBytes(folder.Path() / "properties/resources.bindump");
    EXPECT_EQ(file, std::string(reinterpret_cast<const char*>(table.GetData()->Data()), table.GetData()->Size()));
    // Missing folders are not created; the save reports failure.
    EXPECT_FALSE(table.SaveBinary(folder.Utf8("no/such/folder/x.bindump").c_str()));
}

TEST_F(TextureTableTest, FindImageEntryByName)
{
    WritePng("a.png", 8, 8);
    ASSERT_TRUE(BuildXml(R"(<surfaces><surface path="a.png"/></surfaces>
        <group id="g"><image id="only" path="a.png"/></group>)"));
    const TextureTableImage* image = table.GetData();
    ASSERT_NE(image->FindImageEntry("only"), nullptr);
    EXPECT_EQ(image->IndexOf(image->FindImageEntry("only")), 0);
    // Near misses: the empty name, a prefix, a trailing space, another case, and names that sort
    // after and before the only entry.
    for (const char* other : {"", "onl", "only ", "Only", "zzz", "a"})
        EXPECT_EQ(image->FindImageEntry(other), nullptr) << other;
    // 200 characters are more than the 88 bytes of an id, so the name cannot be stored at all and
    // must simply not be found.
    EXPECT_EQ(image->FindImageEntry(std::string(200, 'o').c_str()), nullptr);
    EXPECT_EQ(image->FindImageEntry(static_cast<const char*>(nullptr)), nullptr);

    // Surfaces and groups but no image: an empty index finds nothing.
    ASSERT_TRUE(BuildXml(R"(<surfaces><surface path="a.png"/></surfaces><group id="g"/>)"));
    EXPECT_EQ(table.GetData()->ImageCount(), 0u);
    EXPECT_EQ(table.GetData()->GetImageIndex(), nullptr);
    EXPECT_EQ(table.GetData()->FindImageEntry("only"), nullptr);
}

TEST_F(TextureTableTest, IndexIsSortedByUnsignedBytesAndEveryNameIsFound)
{
    // Names with bytes above 0x7F and common prefixes: a signed comparison or a
    // length-first order would lose some of them.
    std::vector<std::string> ids;
    // 7919 shares no factor with 1000, so the 300 numbers differ. Repeats come from the cut to one
    // byte at multiples of 7: 34 times "t" and 9 times the byte E2.
    for (int i = 0; i < 300; ++i) {
        std::string id = "t" + std::to_string((i * 7919) % 1000);
        if (i % 3 == 0) id += "\xC3\xA9";
        if (i % 5 == 0) id = "\xE2\x82\xAC" + id;
        if (i % 7 == 0) id.resize(1);
        ids.push_back(id);
    }
    std::string body = R"(<surfaces><surface path="s.png" width="10" height="10"/></surfaces><group id="g">)";
    for (const auto& id : ids)
        body += "<image id=\"" + id +
                "\" path=\"s.png\"><part rect_x=\"0\" rect_y=\"0\" rect_w=\"5\" rect_h=\"5\"/></image>";
    ASSERT_TRUE(BuildXml(body + "</group>"));
    // std::string compares its characters as unsigned bytes and puts a prefix before the longer
    // name, which makes this the reference order. A repeated id counts once, leaving 259 of the
    // 300.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());

    const TextureTableImage* image = table.GetData();
    ASSERT_EQ(image->ImageCount(), ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) {
        EXPECT_EQ(image->GetIndexEntry(i)->IdText(), ids[i]);
        // Compares addresses, so each lookup has to end at that very entry and not merely at some
        // match.
        EXPECT_EQ(image->FindImageEntry(ids[i].c_str()), image->GetIndexEntry(i)) << i;
    }
}

} // namespace
