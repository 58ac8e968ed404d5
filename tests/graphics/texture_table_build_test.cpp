// Building the texture table from its XML source: animation rules, sizes
// from files, groups, surfaces and the loading order.
#include "graphics/imagelib/PvrWriter.h"
#include "tests/graphics/texture_table_fixture.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace vx::graphics;
using vx::test::TextureTableTest;

using Ints = std::vector<int>;
using Floats = std::vector<float>;

// One row of the rules table: the attributes of an image and the record they must build. The
// sequence lists frames in playing order while the durations are listed by frame number, so the
// two may differ in length.
struct AnimCase {
    const char* attributes; // on the image, besides id and path
    std::uint32_t mode;
    Ints sequence;
    Ints durations;
    // The durations summed along the sequence, so a frame shown twice counts twice: a ping-pong 0
    // 1 2 3 2 1 with delays 100 50 50 50 gives 100 + 5 * 50 = 350.
    int total;
};

TEST_F(TextureTableTest, AnimationRules)
{
    WritePng("strip4.png", 64, 16);
    WritePng("strip2.png", 32, 16);
    // A ping-pong does not repeat its end frames, so n frames give 2n - 2 entries: 6 for four
    // frames, 2 for two. A short delay list repeats its last value and a long one is cut at the
    // frame count. Keywords ignore case and may be shortened from the end, as "p" and "b" show. An
    // empty anim_type plays once, while a missing one is static. Empty frame_map entries are
    // skipped, and the mapped total follows the map: 40 + 20 + 30 = 90.
    const AnimCase cases[] = {
        {R"(anim_type="pingpong" cols="4" rows="1")", kPlayPingPong, {0, 1, 2, 3, 2, 1}, {0, 0, 0, 0}, 0},
        {R"(anim_type="backward pingpong" cols="4" rows="1")",
         kPlayBackwardPingPong,
         {3, 2, 1, 0, 1, 2},
         {0, 0, 0, 0},
         0},
        {R"(anim_type="loop" cols="1" rows="2")", kPlayLoop, {0, 1}, {0, 0}, 0},
        {R"(anim_type="backward" cols="4")", kPlayBackwardLoop, {3, 2, 1, 0}, {0, 0, 0, 0}, 0},
        {R"(anim_type="PingPong" cols="4" frame_delay="100, 50")",
         kPlayPingPong,
         {0, 1, 2, 3, 2, 1},
         {100, 50, 50, 50},
         350},
        {R"(anim_type="loop" cols="4" frame_delay="100, 50")", kPlayLoop, {0, 1, 2, 3}, {100, 50, 50, 50}, 250},
        {R"(anim_type="" cols="4" frame_delay="10 20 30 40 50")", kPlayOnce, {0, 1, 2, 3}, {10, 20, 30, 40}, 100},
        {R"(anim_type="p" cols="2")", kPlayPingPong, {0, 1}, {0, 0}, 0}, // two frames: in order
        {R"(anim_type="backward p" cols="2")", kPlayBackwardPingPong, {0, 1}, {0, 0}, 0},
        {R"(anim_type="b" cols="2")", kPlayBackwardLoop, {1, 0}, {0, 0}, 0},
        {R"(anim_type="loop" cols="4" frame_map="3,1 ,, 2" frame_delay="10,20,30,40")",
         kPlayLoop,
         {3, 1, 2},
         {10, 20, 30, 40},
         90},
        {R"(anim_type="loops" cols="4")", kPlayStatic, {0}, {0}, 0}, // begins no keyword
        {R"(anim_type="loop")", kPlayLoop, {0}, {0}, 0},             // one frame: static
        {R"(cols="4" frame_delay="100")", kPlayStatic, {0}, {0}, 0},
    };
    for (const AnimCase& c : cases) {
        // Rows with two frames use the strip of two and all others the strip of four, so each
        // frame is 16 pixels wide when the strip is cut into columns.
        const bool two = std::string(c.attributes).find("cols=\"2\"") != std::string::npos ||
                         std::string(c.attributes).find("rows=\"2\"") != std::string::npos;
        ASSERT_TRUE(
            BuildXml(std::string(R"(<surfaces><surface path="strip4.png"/><surface path="strip2.png"/></surfaces>
            <group id="g"><image id="x" path=")") +
                     (two ? "strip2.png" : "strip4.png") + "\" " + c.attributes + "/></group>"))
            << c.attributes;
        // Each pass builds the table anew, so the record has to be looked up again; one kept from
        // the pass before would belong to the replaced table.
        const TextureDeclaration* r = Record("x");
        ASSERT_NE(r, nullptr) << c.attributes;
        EXPECT_EQ(r->PlayMode(), c.mode) << c.attributes;
        EXPECT_EQ(Sequence(*r), c.sequence) << c.attributes;
        EXPECT_EQ(Durations(*r), c.durations) << c.attributes;
        EXPECT_EQ(r->TotalTime(), c.total) << c.attributes;
        // The durations are checked as well as the sequence because a frame map can make the two
        // differ. The mapped row plays three frames but still keeps four rectangles, one for each
        // frame of the grid.
        const bool animated = c.sequence.size() > 1 || c.durations.size() > 1;
        EXPECT_EQ(r->PartCount(), animated ? c.durations.size() : 1u) << c.attributes;
    }
}

TEST_F(TextureTableTest, GridFramesAreNumberedRowByRow)
{
    WritePng("grid.png", 64, 32);
    ASSERT_TRUE(BuildXml(R"(<surfaces><surface path="grid.png"/></surfaces>
        <group id="g"><image id="x" path="grid.png" anim_type="loop" cols="2" rows="2"/></group>)"));
    const TextureDeclaration* r = Record("x");
    ASSERT_NE(r, nullptr);
    // A frame is one cell of the grid: 64 / 2 = 32 wide and 32 / 2 = 16 high.
    EXPECT_EQ(r->Width(), 32);
    EXPECT_EQ(r->Height(), 16);
    EXPECT_EQ(r->Columns(), 2);
    EXPECT_EQ(r->Rows(), 2);
    // Four numbers a frame: left, top, right and bottom as fractions of the surface. Frame 1 is
    // the upper right cell (0.5, 0, 1, 0.5), and frame 2 starts the second row at (0, 0.5).
    EXPECT_EQ(Parts(*r), (Floats{0, 0, 0.5f, 0.5f, 0.5f, 0, 1, 0.5f, 0, 0.5f, 0.5f, 1, 0.5f, 0.5f, 1, 1}));
    // Unused duration and sequence slots after the terminators stay zero.
    EXPECT_EQ(r->Duration(4), -1);
    // The sequence ends with 255 because 0 is a valid frame number, just as the durations end with
    // -1 because 0 is a valid duration.
    EXPECT_EQ(r->SequenceEntry(4), 255);
    EXPECT_EQ(r->Duration(5), 0);
}

TEST_F(TextureTableTest, StaticImagesAndSizes)
{
    WritePng("wide.png", 90, 40);
    WritePng("strip.png", 64, 16);
    // The declared sizes differ from those of the files, so every number expected below shows
    // which of the two was used.
    ASSERT_TRUE(BuildXml(R"(<surfaces>
          <surface path="wide.png" width="7" height="7"/>
          <surface path="strip.png" width="500" height="500"/>
        </surfaces>
        <group id="g">
          <image id="grid" path="wide.png" cols="3" rows="2"/>
          <image id="parts" path="strip.png"><part rect_x="8" rect_y="4" rect_w="16" rect_h="8"/></image>
          <image id="after" path="wide.png" anim_type="loop" cols="2"/>
        </group>)"));
    // Static with a grid: one rectangle over the surface, a third and a half of it.
    const TextureDeclaration* grid = Record("grid");
    ASSERT_NE(grid, nullptr);
    // The grid still divides the size of a static image, 90 / 3 = 30 and 40 / 2 = 20, although its
    // rectangle covers the whole surface.
    EXPECT_EQ(grid->Width(), 30);
    EXPECT_EQ(grid->Height(), 20);
    EXPECT_EQ(Parts(*grid), (Floats{0, 0, 1, 1}));
    EXPECT_EQ(Sequence(*grid), Ints{0});
    EXPECT_EQ(Durations(*grid), Ints{0});
    // Explicit parts use the declared surface size and the first part's size.
    const TextureDeclaration* parts = Record("parts");
    ASSERT_NE(parts, nullptr);
    EXPECT_EQ(parts->Width(), 16);
    EXPECT_EQ(parts->Height(), 8);
    // The edges are left 8, top 4, right 8 + 16 = 24 and bottom 4 + 8 = 12, each over 500 and not
    // over the file's 64 by 16. The comparison is exact, so the division is done in double and
    // then rounded to float.
    EXPECT_EQ(Parts(*parts), (Floats{float(8 / 500.0), float(4 / 500.0), float(24 / 500.0), float(12 / 500.0)}));
    // The image after one with parts takes its size from its own file.
    const TextureDeclaration* after = Record("after");
    ASSERT_NE(after, nullptr);
    // 90 / 2 = 45; without a rows attribute there is one row, so the full height of 40 stays. A
    // size carried over from the image with parts would give 16 by 8.
    EXPECT_EQ(after->Width(), 45);
    EXPECT_EQ(after->Height(), 40);
    EXPECT_EQ(after->PartCount(), 2);

    // An image sized from its file replaces the surface's declared size.
    const TextureTableImage* image = table.GetData();
    const SurfaceDeclaration* wide = image->GetSurfaceAt(grid->SurfaceOffset());
    ASSERT_NE(wide, nullptr);
    EXPECT_STREQ(wide->PathText(), "wide.png");
    EXPECT_EQ(wide->Width(), 90);
    EXPECT_EQ(wide->Height(), 40);
    const SurfaceDeclaration* strip = image->GetSurfaceAt(parts->SurfaceOffset());
    // The only image on this surface has explicit parts, so the file's width of 64 never replaces
    // the declared one.
    EXPECT_EQ(strip->Width(), 500);
}

TEST_F(TextureTableTest, SurfacesFromPvrAndJpegFiles)
{
    std::vector<std::uint8_t> pvr;
    // One flat colour is enough, since only sizes, formats and flags are checked here and no pixel
    // is read back.
    const std::vector<std::uint32_t> pixels(32 * 8, 0xFF336699u);
    ASSERT_TRUE(vx::misc::imagelib::EncodePvr(pixels.data(), 32, 8, vx::misc::imagelib::kPvrTypeRGB565, pvr));
    // The "!nearest" in the file name is what sets kSurfaceNearest on the surface; no attribute in
    // the XML asks for it.
    folder.WriteFile("t!nearest.pvr", std::string(pvr.begin(), pvr.end()));
    std::vector<std::uint8_t> packed;
    ASSERT_TRUE(vx::misc::imagelib::PackPvrLzo(pvr.data(), pvr.size(), packed));
    folder.WriteFile("t.pvrlzo", std::string(packed.begin(), packed.end()));
    const std::vector<std::uint8_t> samples(20 * 10 * 3, 100);
    const auto jpeg = vx::test::EncodeJpeg(20, 10, 3, samples.data());
    // The upper-case extension checks that the file type is recognised whatever the case of its
    // letters.
    folder.WriteFile("photo.JPG", std::string(jpeg.begin(), jpeg.end()));

    ASSERT_TRUE(BuildXml(R"(<surfaces>
          <surface path="t!nearest.pvr"/><surface path="t.pvrlzo" width="32" height="8"/><surface path="photo.JPG"/>
        </surfaces>
        <group id="g">
          <image id="pvr" path="t!nearest.pvr"/>
          <image id="lzo" path="t.pvrlzo"><part rect_x="0" rect_y="0" rect_w="16" rect_h="8"/></image>
          <image id="jpg" path="photo.JPG"/>
        </group>)"));
    const TextureTableImage* image = table.GetData();
    const SurfaceDeclaration* pvrSurface = image->GetSurfaceAt(Record("pvr")->SurfaceOffset());
    EXPECT_EQ(pvrSurface->Width(), 32);
    EXPECT_EQ(pvrSurface->Height(), 8);
    // The file was encoded as RGB565, which the surface record keeps as 5; the packed copy must
    // give the same value.
    EXPECT_EQ(pvrSurface->Format(), 5);
    EXPECT_EQ(pvrSurface->Flags(), kSurfaceNearest);
    // The declared surface takes its format from the packed file's header.
    EXPECT_EQ(image->GetSurfaceAt(Record("lzo")->SurfaceOffset())->Format(), 5);
    const SurfaceDeclaration* jpgSurface = image->GetSurfaceAt(Record("jpg")->SurfaceOffset());
    EXPECT_EQ(jpgSurface->Width(), 20);
    EXPECT_EQ(jpgSurface->Height(), 10);
    EXPECT_EQ(jpgSurface->Format(), 1);
}

TEST_F(TextureTableTest, GroupsDuplicatesAndPaths)
{
    // The two widths, 8 and 16, tell below which file an image was sized from.
    WritePng("pics/a.png", 8, 8);
    WritePng("b.png", 16, 4);
    // In a raw string the backslash of "pics\a.png" is a plain character and no escape, so the XML
    // really holds it. The images name the same file with a slash and must still find the surface.
    ASSERT_TRUE(BuildXml(R"(<surfaces><surface path="pics\a.png"/><surface path="b.png"/></surfaces>
        <group id="top" flags="load_on_demand">
          <group id="nested" flags="whatever">
            <image id="dup" path="pics/a.png"/>
          </group>
          <image id="dup" path="b.png"/>
          <image id="lazy" path="b.png"/>
        </group>
        <unknown id="ignored"><image id="plain" path="b.png"/></unknown>
        <group id="plain group"><image id="Nested" path="pics/a.png"><image id="inner" path="b.png"/></image></group>)"));
    const TextureTableImage* image = table.GetData();
    // The groups are "top", "nested" and "plain group". The unknown element is not counted, but
    // the image inside it is still read.
    ASSERT_EQ(image->GroupCount(), 3u);
    EXPECT_STREQ(image->GetGroup(0)->IdText(), "top");
    EXPECT_EQ(image->GetGroup(0)->Flags(), kTextureLoadOnDemand);
    // Offset 0 stands for no parent; a real parent is found by passing the offset to GetGroupAt.
    EXPECT_EQ(image->GetGroup(0)->ParentOffset(), 0u);
    EXPECT_EQ(image->GetGroupAt(image->GetGroup(1)->ParentOffset()), image->GetGroup(0));
    // An unknown flag word adds nothing, and the load_on_demand of the enclosing group is not
    // inherited.
    EXPECT_EQ(image->GetGroup(1)->Flags(), 0u);

    // The later "dup" replaces the earlier one, once.
    ASSERT_EQ(image->ImageCount(), 4u); // dup, lazy, plain, Nested
    const TextureDeclaration* dup = Record("dup");
    ASSERT_NE(dup, nullptr);
    // Width 16 comes from "b.png", so the later image won. Its group and flags are those of "top",
    // where it stands, and not those of the nested group of the earlier one.
    EXPECT_EQ(dup->Width(), 16);
    EXPECT_EQ(dup->Flags(), kTextureLoadOnDemand);
    EXPECT_EQ(image->GetGroupAt(dup->GroupOffset()), image->GetGroup(0));
    // Outside every group: no group, no flags. A nested image is ignored.
    const TextureDeclaration* plain = Record("plain");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GroupOffset(), 0u);
    EXPECT_EQ(image->GetGroupAt(0), nullptr);
    EXPECT_EQ(Record("inner"), nullptr);
    // "\" in a path reads as "/".
    EXPECT_STREQ(image->GetSurfaceAt(Record("Nested")->SurfaceOffset())->PathText(), "pics/a.png");
    EXPECT_EQ(Record("Nested")->Width(), 8);
}

TEST_F(TextureTableTest, LoadingOrderAndItsLogLines)
{
    // No binary image: the XML source is built.
    WritePng("a.png", 4, 4);
    folder.WriteFile(
        "properties/resources.xml",
        R"(<?xml version="1.0"?><r><surfaces><surface path="a.png"/></surfaces><group id="g"><image id="i" path="a.png"/></group></r>)");
    ASSERT_TRUE(table.LoadDefault());
    // A table built from XML lives in memory of its own, unlike a binary image that is used in
    // place inside an archive.
    EXPECT_TRUE(table.IsOwned());
    EXPECT_NE(Record("i"), nullptr);

    // An image file whose size cannot be read is logged and declared 0 by 0.
    ASSERT_TRUE(BuildXml(R"(<surfaces><surface path="gone.png" width="9" height="9"/></surfaces>
        <group id="g"><image id="i" path="gone.png"/><image id="j" path="gone.png" anim_type="loop" cols="2"/></group>)"));
    EXPECT_NE(LogText().find("[texman][3]: Cannot load surface dimensions: \"gone.png\"\n"), std::string::npos)
        << LogText();
    const TextureDeclaration* i = Record("i");
    ASSERT_NE(i, nullptr);
    // The 9 by 9 declared for the surface does not stand in for the missing file: the image and
    // the surface both end up with a width of 0.
    EXPECT_EQ(i->Width(), 0);
    EXPECT_EQ(table.GetData()->GetSurface(0)->Width(), 0);
    // Frames of a surface of unknown size are still finite: equal cells.
    EXPECT_EQ(Parts(*Record("j")), (Floats{0, 0, 0.5f, 1, 0.5f, 0, 1, 1}));

    // Neither file: an empty table, false, and a line naming the XML source.
    std::remove(folder.Utf8("properties/resources.xml").c_str());
    // The pack is set up again once the XML file is gone, so the next LoadDefault looks at the
    // folder as it is now.
    OpenPack();
    EXPECT_FALSE(table.LoadDefault());
    // The table built earlier in this test must not linger after a failed load; the malformed
    // source below is held to the same rule.
    EXPECT_EQ(table.GetData(), nullptr);
    EXPECT_TRUE(LogHas("Cannot read textures description \"properties/resources.xml\"")) << LogText();

    // Malformed XML: refused, empty.
    EXPECT_FALSE(BuildXml(R"(<surfaces><surface path="a.png")"));
    EXPECT_EQ(table.GetData(), nullptr);
    EXPECT_TRUE(LogHas("Textures description \"properties/resources.xml\" is malformed")) << LogText();
}

TEST_F(TextureTableTest, BoundsOfTheFormat)
{
    WritePng("s.png", 64, 16);
    std::string manyParts;
    // 520 parts are 8 more than a record keeps.
    for (int i = 0; i < 520; ++i) manyParts += R"(<part rect_x="0" rect_y="0" rect_w="1" rect_h="1"/>)";
    // The build as a whole must succeed: an image beyond a bound is cut or left out alone. For
    // "slow" the plain sum would be 4 * 30000 = 120000, far beyond the 32767 a signed 16-bit value
    // can hold.
    ASSERT_TRUE(BuildXml(R"(<surfaces><surface path="s.png"/></surfaces><group id="g">
          <image id="huge" path="s.png" anim_type="loop" cols="11" rows="3"/>
          <image id="long" path="s.png" anim_type="pingpong" cols="20"/>
          <image id="slow" path="s.png" anim_type="loop" cols="4" frame_delay="30000"/>
          <image id="many" path="s.png">)" +
                         manyParts + R"(</image>
          <image id="nowhere" path="undeclared.png"/>
          <image id="ok" path="s.png"/>
        </group>)"));
    // More than 32 frames: left out with a line; the others are built.
    EXPECT_EQ(Record("huge"), nullptr);
    EXPECT_TRUE(LogHas("Texture \"huge\" is left out: 33 frames, at most 32")) << LogText();
    // A ping-pong over 20 frames needs 38 entries: cut at 32.
    ASSERT_NE(Record("long"), nullptr);
    // 2 * 20 - 2 = 38 entries would be needed. Only the sequence is shortened; the 20 frames are
    // within the limit of 32, so the image itself is kept.
    EXPECT_EQ(Record("long")->SequenceLength(), 32);
    EXPECT_TRUE(LogHas("Texture \"long\": the frame sequence is cut at 32 entries"));
    // The total time saturates instead of wrapping negative.
    EXPECT_EQ(Record("slow")->TotalTime(), 32767);
    // Surplus parts are dropped and the image stays, whereas the 33 grid frames of "huge" cost it
    // its record.
    EXPECT_EQ(Record("many")->PartCount(), 512);
    // A path that names no declared surface: no surface record.
    const TextureDeclaration* nowhere = Record("nowhere");
    ASSERT_NE(nowhere, nullptr);
    // Offset 0 means no surface, and the lookups must accept it: GetSurfaceAt answers null and
    // GetSurfaceIndex -1, so an image without a surface can be handled like any other.
    EXPECT_EQ(nowhere->SurfaceOffset(), 0u);
    EXPECT_EQ(table.GetData()->GetSurfaceAt(0), nullptr);
    EXPECT_EQ(table.GetData()->GetSurfaceIndex(0), -1);
    EXPECT_TRUE(LogHas("Texture \"nowhere\": no surface is declared with path \"undeclared.png\""));
    // This image comes last in the source, so finding it shows that none of the problems before it
    // stopped the build.
    EXPECT_NE(Record("ok"), nullptr);
}

} // namespace
