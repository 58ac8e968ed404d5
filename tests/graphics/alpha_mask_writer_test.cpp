// The generator of the alpha-mask table, round-tripped through the loader:
// opacity maps to runs, and a texture table with its pictures to masks.
#include "tests/graphics/alpha_mask_fixture.h"

#include "graphics/texture/Texture.h"
#include "graphics/texture/TextureTable.h"
#include "tests/support/ImageFixtures.h"

#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace vx::graphics;
using namespace vx::test;

using Map = std::vector<std::uint8_t>;

// Blobs: each pixel keeps its left neighbour's answer with high probability.
Map RandomMap(std::uint32_t width, std::uint32_t height, std::uint32_t seed)
{
    // The standard fixes the output of mt19937 for a given seed, so a failing map comes back the
    // same on the next run and on another platform.
    std::mt19937 random(seed);
    Map map(std::size_t(width) * height);
    // The map is walked as one sequence, so the first pixel of a row follows on from the last
    // pixel of the row above. A flip comes about once in nine pixels, which gives runs that are
    // short but rarely single.
    for (std::size_t i = 0; i < map.size(); ++i) {
        const bool flip = random() % 9 == 0;
        map[i] = i == 0 ? random() % 2 : static_cast<std::uint8_t>(map[i - 1] ^ (flip ? 1 : 0));
    }
    return map;
}

AlphaMaskRecord Record(const std::string& id, std::uint32_t width, std::uint32_t height, const Map& map)
{
    AlphaMaskRecord record;
    std::string error;
    // EXPECT and not ASSERT, because a fatal check cannot be used in a function that returns a
    // value. After a failure the caller goes on with whatever the record holds.
    EXPECT_TRUE(MakeAlphaMaskRecord(id, width, height, map.data(), record, &error)) << error;
    return record;
}

TEST_F(AlphaMaskTest, GeneratedMasksAnswerEveryPixel)
{
    struct Case {
        std::uint32_t width, height;
    };
    // A single pixel, single rows and single columns are the edge cases of the two scan orders;
    // 7x3 beside 3x7 would show up swapped width and height.
    const std::vector<Case> sizes = {{1, 1}, {7, 3}, {3, 7}, {64, 64}, {200, 1}, {1, 200}, {33, 17}};
    std::vector<Map> maps;
    std::vector<AlphaMaskRecord> records;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        // The maps are kept beside the records, because the loaded table is compared with them
        // pixel by pixel further down.
        maps.push_back(RandomMap(sizes[i].width, sizes[i].height, static_cast<std::uint32_t>(i + 1)));
        records.push_back(Record("map" + std::to_string(i), sizes[i].width, sizes[i].height, maps.back()));
    }
    ASSERT_TRUE(LoadBlock(BuildImage(records)));
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const std::string id = "map" + std::to_string(i);
        const AlphaMaskEntry* entry = table.Find(id.c_str());
        // Fatal, since the entry is dereferenced right below.
        ASSERT_NE(entry, nullptr) << id;
        EXPECT_EQ(entry->Width(), sizes[i].width);
        EXPECT_EQ(entry->Height(), sizes[i].height);
        // Wrong pixels are counted and checked once per map, so a broken 64x64 mask gives one
        // failure and not up to 4096.
        std::size_t wrong = 0;
        for (std::uint32_t y = 0; y < sizes[i].height; ++y)
            for (std::uint32_t x = 0; x < sizes[i].width; ++x)
                wrong += table.HitTest(id.c_str(), int(x), int(y)) != (maps[i][y * sizes[i].width + x] != 0);
        EXPECT_EQ(wrong, 0u) << id;
    }
}

TEST_F(AlphaMaskTest, GeneratorPicksTheShorterScanOrder)
{
    const std::uint32_t n = 8;
    // Stripes one pixel wide are the extreme case. Read by rows, the vertical ones change at every
    // pixel and need 64 runs; read by columns, each column is one run and 8 are enough. The
    // horizontal ones are the mirror case.
    Map vertical(n * n), horizontal(n * n), solid(n * n, 1), clear(n * n, 0);
    for (std::uint32_t y = 0; y < n; ++y)
        for (std::uint32_t x = 0; x < n; ++x) {
            vertical[y * n + x] = x % 2;
            horizontal[y * n + x] = y % 2;
        }
    const AlphaMaskRecord v = Record("v", n, n, vertical);
    const AlphaMaskRecord h = Record("h", n, n, horizontal);
    EXPECT_EQ(v.scanOrder, kAlphaScanColumns);
    EXPECT_EQ(v.runs.size(), n);
    EXPECT_EQ(h.scanOrder, kAlphaScanRows);
    EXPECT_EQ(h.runs.size(), n);
    const AlphaMaskRecord s = Record("s", n, n, solid);
    const AlphaMaskRecord c = Record("c", n, n, clear);
    // A picture without pixels is no error: it becomes a uniform mask that is not opaque.
    const AlphaMaskRecord e = Record("e", 0, 5, {});
    EXPECT_TRUE(s.uniform && s.uniformOpaque && s.runs.empty());
    EXPECT_TRUE(c.uniform && !c.uniformOpaque && c.runs.empty());
    EXPECT_TRUE(e.uniform && !e.uniformOpaque);

    // The records are not in the order of their ids, and the loader refuses entries out of order,
    // so the builder has to sort them for the load below to succeed.
    const Bytes image = BuildImage({v, h, s, c, e});
    // Uniform entries add no run data.
    EXPECT_EQ(image.size(), kAlphaMaskHeaderSize + 5 * kAlphaMaskEntrySize + 2 * 2 * n);
    ASSERT_TRUE(LoadBlock(image));
    // The top left corner of 4 by 2 pixels is enough to tell the stripes apart: "v" changes along
    // x and "h" along y.
    EXPECT_EQ(Answers("v", 4, 2), "0101|0101");
    EXPECT_EQ(Answers("h", 4, 2), "0000|1111");
    EXPECT_EQ(table.Find("v")->ScanOrder(), kAlphaScanColumns);
    EXPECT_TRUE(table.Find("s")->IsUniform());
}

TEST_F(AlphaMaskTest, LongRunsAreSplit)
{
    const std::uint32_t width = 40000;
    // 39999 opaque pixels in one row, then a clear one. A run is a 16-bit number whose length
    // stops at 32767, so the opaque stretch becomes 32767 + 7232. Two neighbouring runs may thus
    // have the same answer, and a reader must not take it for granted that runs alternate.
    Map map(width, 1);
    map[width - 1] = 0;
    EXPECT_EQ(EncodeAlphaRuns(map.data(), width, 1, kAlphaScanRows),
              (std::vector<std::uint16_t>{O(32767), O(static_cast<std::uint16_t>(width - 1 - 32767)), T(1)}));
    ASSERT_TRUE(LoadBlock(BuildImage({Record("wide", width, 1, map)})));
    // Pixel 32766 is the last of the first run, 32767 and 32768 open the second, and 39998 is the
    // last opaque one. An error of one at the seam or at the end would show here.
    for (int x : {0, 32766, 32767, 32768, 39998}) EXPECT_TRUE(table.HitTest("wide", x, 0)) << x;
    EXPECT_FALSE(table.HitTest("wide", 39999, 0));
}

TEST_F(AlphaMaskTest, GeneratorRefusesWhatTheFileCannotHold)
{
    AlphaMaskRecord record;
    std::string error;
    // The width is refused before any pixel is read, as the null map shows. The error names the
    // image, so that the culprit can be found among many.
    EXPECT_FALSE(MakeAlphaMaskRecord("big", 65536, 1, nullptr, record, &error));
    EXPECT_NE(error.find("big"), std::string::npos);

    Bytes image;
    // The ids alone make a duplicate, although size and opacity differ. The output stays empty
    // after the refusal.
    EXPECT_FALSE(BuildAlphaMaskImage({Uniform("twice", 1, 1, true), Uniform("twice", 2, 2, false)}, image, &error));
    EXPECT_NE(error.find("twice"), std::string::npos);
    EXPECT_TRUE(image.empty());
    // The id field takes 87 characters and their terminator, the same limit that the loader
    // checks.
    EXPECT_FALSE(BuildAlphaMaskImage({Uniform(std::string(88, 'x'), 1, 1, true)}, image, &error));
    EXPECT_TRUE(BuildAlphaMaskImage({Uniform(std::string(87, 'x'), 1, 1, true)}, image, &error)) << error;
    // The writer refuses 3 bytes as well, which would be shorter than the header.
    EXPECT_FALSE(WriteAlphaMaskImage(folder.Utf8("none.bindump"), Bytes(3)));
}

TEST_F(AlphaMaskTest, OpacityFollowsTheAlphaThreshold)
{
    // The top byte is the alpha: 0, 1, 127, 128, 255 and 255. The colours below it are mixed on
    // purpose, with white under alpha 0 and black under alpha 1, so an answer taken from a colour
    // byte would be wrong.
    const std::vector<std::uint32_t> pixels = {0x00FFFFFFu, 0x01000000u, 0x7F123456u,
                                               0x80000000u, 0xFF000000u, 0xFFFFFFFFu};
    // The last two pixels of a 3-wide picture of two rows, from column 1.
    EXPECT_EQ(OpacityOfPixels(pixels.data(), 3, 1, 0, 2, 2), (Map{1, 1, 1, 1}));
    // A pixel is opaque when its alpha is greater than the threshold, not equal to it. With the
    // default, alpha 1 counts as opaque; with 127 below, alpha 127 does not and 128 does.
    EXPECT_EQ(OpacityOfPixels(pixels.data(), 6, 0, 0, 6, 1), (Map{0, 1, 1, 1, 1, 1}));
    EXPECT_EQ(OpacityOfPixels(pixels.data(), 6, 0, 0, 6, 1, 127), (Map{0, 0, 0, 1, 1, 1}));
}

// The pictures' alpha through the texture table: whole surfaces, explicit
// parts and the first frame of a grid, written to the file and read back
// through the pack as the program reads it.
class AlphaMaskFromTexturesTest : public AlphaMaskTest {
protected:
    static constexpr std::uint32_t kWidth = 8;
    static constexpr std::uint32_t kHeight = 4;

    static std::uint8_t Alpha(std::uint32_t x, std::uint32_t y)
    {
        // Both the picture and the expected answers are taken from this table, so a change here
        // keeps them in step. It is indexed by row first, and the callers must keep x below 8 and
        // y below 4.
        static const std::uint8_t rows[kHeight][kWidth] = {
            {0, 0, 1, 255, 0, 200, 200, 0},
            {0, 90, 90, 0, 0, 0, 40, 0},
            {255, 255, 0, 0, 128, 0, 0, 255},
            {0, 127, 0, 0, 255, 255, 255, 255},
        };
        return rows[y][x];
    }

    void SetUp() override
    {
        // The base goes first, because the files below are written to its folder.
        AlphaMaskTest::SetUp();
        PngSpec spec;
        spec.width = kWidth;
        spec.height = kHeight;
        spec.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
        std::vector<std::uint8_t> rows;
        // Four bytes for each pixel, row by row, with the alpha last.
        for (std::uint32_t y = 0; y < kHeight; ++y)
            for (std::uint32_t x = 0; x < kWidth; ++x) rows.insert(rows.end(), {0x10, 0x20, 0x30, Alpha(x, y)});
        const auto png = EncodePng(spec, rows);
        folder.WriteFile("pics/atlas.png", std::string(png.begin(), png.end()));
        folder.WriteFile("pics/gone.png", std::string(png.begin(), png.end()));
        const std::vector<std::uint8_t> grey(4 * 2, 0x80);
        const auto jpeg = EncodeJpeg(4, 2, 1, grey.data());
        folder.WriteFile("pics/photo.jpg", std::string(jpeg.begin(), jpeg.end()));
        // "part" covers columns 4 to 6 of rows 1 and 2. "anim" is a grid of two columns and one
        // row, so its first frame is the left 4x4 half of the picture.
        folder.WriteFile(kTextureXmlFile, R"(<?xml version="1.0"?>
<resources>
  <surfaces>
    <surface path="pics/atlas.png"/><surface path="pics/photo.jpg"/><surface path="pics/gone.png"/>
  </surfaces>
  <group id="g">
    <image id="whole" path="pics/atlas.png"/>
    <image id="part" path="pics/atlas.png"><part rect_x="4" rect_y="1" rect_w="3" rect_h="2"/></image>
    <image id="anim" path="pics/atlas.png" cols="2" rows="1" anim_type="loop"/>
    <image id="photo" path="pics/photo.jpg"/>
    <image id="gone" path="pics/gone.png"/>
  </group>
</resources>
)");
        vx::core::CPackFileSystem::Init(folder.Utf8().c_str(), "");
        // A fatal failure in SetUp makes the test framework skip the test body, so no test runs on
        // a half-built table.
        ASSERT_TRUE(textures.BuildFromXml(kTextureXmlFile));
        // Declared while the file was there, missing when the masks are made.
        std::filesystem::remove(folder.Path() / "pics/gone.png");
    }
    void TearDown() override
    {
        // The reverse of SetUp: the texture table goes before the base that it was built on.
        textures.Release();
        AlphaMaskTest::TearDown();
    }

    // Every pixel of an image against the picture's alpha at its corner.
    void ExpectImage(const char* id, std::uint32_t left, std::uint32_t top, std::uint32_t width, std::uint32_t height,
                     std::uint8_t threshold)
    {
        const AlphaMaskEntry* entry = table.Find(id);
        // This leaves the helper only; the calling test goes on with its next image.
        ASSERT_NE(entry, nullptr) << id;
        EXPECT_EQ(entry->Width(), width) << id;
        EXPECT_EQ(entry->Height(), height) << id;
        // The mask's own coordinates start at 0, and the corner moves them into the picture. For
        // "part" at corner (4, 1), pixel (0, 1) is picture pixel (4, 2) with alpha 128, opaque at
        // both thresholds.
        for (std::uint32_t y = 0; y < height; ++y)
            for (std::uint32_t x = 0; x < width; ++x)
                EXPECT_EQ(table.HitTest(id, int(x), int(y)), Alpha(left + x, top + y) > threshold)
                    << id << " " << x << "," << y;
    }

    CTextureDeclarationTable textures;
};

TEST_F(AlphaMaskFromTexturesTest, MasksOfTheTextureTableRoundTrip)
{
    // The two thresholds give different masks: "part" answers 001|100 at 0 and 000|100 at 127,
    // because the 40 in its upper row falls away.
    for (std::uint8_t threshold : {std::uint8_t(0), std::uint8_t(127)}) {
        std::vector<AlphaMaskRecord> records;
        std::vector<std::string> warnings;
        // The empty list of names asks for the whole table. The result is false as soon as one
        // image is left out, yet the other four records are there and usable.
        EXPECT_FALSE(CollectAlphaMasks(*textures.GetData(), {}, threshold, records, warnings));
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_EQ(warnings[0], "\"gone\" is left out: \"pics/gone.png\": the file is missing");
        ASSERT_EQ(records.size(), 4u);

        Bytes image;
        std::string error;
        ASSERT_TRUE(BuildAlphaMaskImage(records, image, &error)) << error;
        ASSERT_TRUE(WriteAlphaMaskImage(folder.Utf8(kAlphaMaskFile), image));
        vx::core::CPackFileSystem::Init(folder.Utf8().c_str(), "");
        ASSERT_TRUE(table.Load());
        ExpectImage("whole", 0, 0, 8, 4, threshold);
        ExpectImage("part", 4, 1, 3, 2, threshold);
        ExpectImage("anim", 0, 0, 4, 4, threshold);
        // A JPEG has no alpha: opaque all over, without runs.
        ASSERT_NE(table.Find("photo"), nullptr);
        EXPECT_TRUE(table.Find("photo")->IsUniform());
        EXPECT_EQ(Answers("photo", 4, 2), "1111|1111");
        EXPECT_EQ(table.Find("gone"), nullptr);
        // By the image record, as a texture handle asks.
        const TextureTableImage* texImage = textures.GetData();
        const TextureDeclaration* part = texImage->GetImage(*texImage->FindImageEntry("part"));
        // "gone" still has its record in the texture table, but no mask was made for it, so a
        // valid record may find nothing and must answer false.
        const TextureDeclaration* gone = texImage->GetImage(*texImage->FindImageEntry("gone"));
        for (std::uint32_t y = 0; y < 2; ++y)
            for (std::uint32_t x = 0; x < 3; ++x)
                EXPECT_EQ(table.HitTestImage(part, int(x), int(y)), table.HitTest("part", int(x), int(y)));
        EXPECT_TRUE(table.HitTestImage(part, 0, 1));
        EXPECT_FALSE(table.HitTestImage(gone, 0, 0));
        EXPECT_FALSE(table.HitTestImage(nullptr, 0, 0));
        // And by a texture handle of that record.
        CTexture handle;
        handle.SetRecord(part);
        EXPECT_TRUE(table.HitTestTexture(&handle, 0, 1));
        EXPECT_EQ(table.HitTestTexture(&handle, 2, 0), table.HitTest("part", 2, 0));
        EXPECT_FALSE(table.HitTestTexture(nullptr, 0, 1));
        // The second threshold starts with an empty table, so masks of the first cannot pass for
        // its own.
        table.Release();
    }
}

TEST_F(AlphaMaskFromTexturesTest, OnlyTheNamedImages)
{
    std::vector<AlphaMaskRecord> records;
    std::vector<std::string> warnings;
    // A name given twice yields one record, and an unknown one costs a warning and the result. The
    // missing picture of "gone" is not mentioned, since nobody asked for it.
    EXPECT_FALSE(CollectAlphaMasks(*textures.GetData(), {"part", "nope", "part"}, 0, records, warnings));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].id, "part");
    EXPECT_EQ(warnings, (std::vector<std::string>{"\"nope\" is left out: the texture table has no such image"}));

    // Emptied so that the checks below count the second call alone.
    records.clear();
    warnings.clear();
    EXPECT_TRUE(CollectAlphaMasks(*textures.GetData(), {"whole", "anim"}, 0, records, warnings));
    EXPECT_EQ(records.size(), 2u);
    EXPECT_TRUE(warnings.empty());
}

} // namespace
