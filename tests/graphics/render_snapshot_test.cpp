// The frame snapshot through the renderer on the null device: what one
// recorded frame writes into the user folder.
#include "graphics/RendererInternal.h"
#include "renderer_fixture.h"

#include "graphics/RenderSnapshot.h"
#include "graphics/texture/TextureManager.h"
#include "tests/support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ctime>
#include <sstream>

namespace {

using vx::graphics::CSurface;
using vx::graphics::CTexture;
using vx::graphics::CTextureManager;
using vx::graphics::RenderSnapshot;
using vx::misc::Color;
using vx::misc::FloatRect;

// Records frames on the null device and checks the text file that each one leaves in the user
// folder. The fixture gives the renderer a temporary folder and a clock stopped at one local time,
// so the file name is known beforehand. A snapshot is requested first, recording begins with
// BeginFrame, and EndFrame writes the file. This helper converts calendar values to the base
// mktime expects (years from 1900, months from 0) and lets the library settle daylight saving
// time, so the results hold in any time zone.
std::time_t LocalTime(int year, int month, int day, int hour, int minute, int second)
{
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

TEST(RenderSnapshotName, IsTheLocalTimeWithUnderscores)
{
    // Single-digit days and times are padded with a zero, not a space, so the stamp has a fixed
    // width and no gaps.
    EXPECT_EQ(RenderSnapshot::TimeStamp(LocalTime(1980, 1, 2, 2, 3, 55)), "Wed_Jan_02_02_03_55_1980");
    EXPECT_EQ(RenderSnapshot::TimeStamp(LocalTime(2026, 12, 19, 23, 59, 1)), "Sat_Dec_19_23_59_01_2026");
}

class RenderSnapshotTest : public vx::test::RendererTest {
protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        host.userFolder = dir.Wide();
        vx::graphics::CRendererInternal::GetSnapshot(*renderer).SetClock(
            [] { return LocalTime(1980, 1, 2, 2, 3, 55); });
        ASSERT_TRUE(renderer->SetMode(false, true, 800, 600));
    }
    void TearDown() override
    {
        // The textures go before the base fixture shuts the renderer down. As members they would
        // otherwise live until the fixture is destroyed, which is after TearDown.
        a.reset();
        b.reset();
        RendererTest::TearDown();
    }
    std::unique_ptr<CTexture> Texture(int w, int h)
    {
        auto t = std::make_unique<CTexture>();
        // The texture comes from a bare surface and not from a file, which is why the filename
        // column in the snapshot stays empty.
        t->CreateFromSurface(CTextureManager::Instance().CreateSurface(w, h));
        return t;
    }
    std::vector<std::string> Lines(const std::string& text)
    {
        std::vector<std::string> lines;
        std::istringstream in(text);
        // A newline at the end of the text adds no empty last line, so lines.back() is the last
        // line written.
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        return lines;
    }

    vx::test::TempDir dir;
    std::unique_ptr<CTexture> a, b;
};

TEST_F(RenderSnapshotTest, OneRecordedFrameWithTwoSurfacesDrawnAlternately)
{
    a = Texture(16, 16);
    b = Texture(32, 8);
    vx::graphics::CRendererInternal::GetVertexBatcher(*renderer).RequestSnapshot();
    ASSERT_TRUE(renderer->BeginFrame());
    // Returning to A after B forces a texture change for each quad, so nothing can be batched.
    // Each quad covers 10 x 10 pixels and uses its whole texture, which gives 3 * 100 = 300 pixels
    // and 3 * 256 = 768 texels, as both textures have 256.
    renderer->DrawTextureRect(a.get(), FloatRect(0, 0, 10, 10), {0, 0, 1, 1}, Color());
    renderer->DrawTextureRect(b.get(), FloatRect(20, 0, 10, 10), {0, 0, 1, 1}, Color());
    renderer->DrawTextureRect(a.get(), FloatRect(40, 0, 10, 10), {0, 0, 1, 1}, Color());
    ASSERT_TRUE(renderer->EndFrame());

    const std::string file = dir.Utf8("render_snapshot_at_Wed_Jan_02_02_03_55_1980");
    EXPECT_EQ(vx::graphics::CRendererInternal::GetSnapshot(*renderer).LastFile(), file);
    const auto lines = Lines(vx::test::ReadFileBytes(file));
    ASSERT_GT(lines.size(), 30u);
    EXPECT_EQ(lines[0], "General statistics:");
    // Each surface counts once however often it is drawn: 16 * 16 * 4 + 32 * 8 * 4 = 2048.
    EXPECT_EQ(lines[1], "Total video memory used to draw this frame: 2048 bytes");
    // Two null textures at the begin of scene, then A, B, A.
    EXPECT_EQ(lines[2], "Total texture state changes occurs: 5");
    EXPECT_EQ(lines[3], "Total texture blend state changes occurs: 1");
    EXPECT_EQ(lines[4], "Total triangles drawn: 6");
    // The second null texture and A again.
    EXPECT_EQ(lines[5], "Total sub-optimal texture changes (non-batching): 2");
    EXPECT_EQ(lines[6], "Total pixels rasterized: 300");
    EXPECT_EQ(lines[7], "Total texels fetched: 768");
    EXPECT_EQ(lines[9], "Used surfaces list:");
    EXPECT_EQ(lines[19], "  #,   sx,   sy,    vmem, tc,     vp,     pr,     tf,      bf, bf/vmem, filename");
    EXPECT_EQ(lines[20], "  1,    0,    0,       0,  2,      0,      0,      0,       0,    0.00, zero texture");
    // A is drawn twice: 2 * 6 = 12 vertices, 200 pixels and 512 texels. At four bytes each that is
    // 2048 bytes fetched, twice the 1024 the surface occupies, hence 2.00.
    EXPECT_EQ(lines[21], "  2,   16,   16,    1024,  2,     12,    200,    512,    2048,    2.00, ");
    EXPECT_EQ(lines[22], "  3,   32,    8,    1024,  1,      6,    100,    256,    1024,    1.00, ");
    EXPECT_EQ(lines[23], "");
    EXPECT_EQ(lines[24], "Render log:");
    EXPECT_EQ(lines[25], "texture change: #1(0x0): zero texture");
    EXPECT_EQ(lines[26], "texture change: #1(0x0): zero texture");
    EXPECT_EQ(lines[27], "blend mode change: BlendNormal");
    EXPECT_EQ(lines[28], "texture change: #2(16x16): ");
    EXPECT_EQ(lines[29], "push a TriangleList with 6 vertices:");
    // The quad was drawn at 0, 0 but is logged at -0.5, the half-pixel shift that lines texels up
    // with pixels in Direct3D 9.
    EXPECT_THAT(lines[30],
                testing::MatchesRegex(R"(    >x= +-0\.5 y= +-0\.5 u=0\.00 v=0\.00 a=255 r=255 g=255 b=255)"));
    EXPECT_EQ(lines[31].substr(0, 7), "     x=");
    // The ">" marks the first vertex of each triangle, so it returns on the fourth vertex line.
    EXPECT_EQ(lines[33].substr(0, 7), "    >x=");
    EXPECT_EQ(lines.back(), "End of render log.");

    // Only the requested frame is recorded.
    EXPECT_FALSE(vx::graphics::CRendererInternal::GetSnapshot(*renderer).IsRecording());
    ASSERT_TRUE(renderer->BeginFrame());
    EXPECT_FALSE(vx::graphics::CRendererInternal::GetSnapshot(*renderer).IsRecording());
    renderer->EndFrame();
}

TEST_F(RenderSnapshotTest, AFileThatCannotBeMadeDropsTheRecordWithALogLine)
{
    // This subfolder is never created, so the file cannot be opened. The folder is changed after
    // SetUp and still takes effect.
    host.userFolder = dir.Wide("missing");
    vx::graphics::CRendererInternal::GetVertexBatcher(*renderer).RequestSnapshot();
    ASSERT_TRUE(renderer->BeginFrame());
    // Recording starts as usual, because the folder matters only once EndFrame writes the file.
    // The frame itself must still end successfully.
    EXPECT_TRUE(vx::graphics::CRendererInternal::GetSnapshot(*renderer).IsRecording());
    renderer->FillQuad(vx::misc::FloatQuad(0, 0, 10, 10), Color());
    ASSERT_TRUE(renderer->EndFrame());
    EXPECT_FALSE(vx::graphics::CRendererInternal::GetSnapshot(*renderer).IsRecording());
    EXPECT_EQ(m_Log.Count("render snapshot: cannot create a file in the user folder"), 1);
    // Two snapshots in the same second do not overwrite each other.
    host.userFolder = dir.Wide();
    // The clock stands still, so both frames get the same stamp and the second file needs the "_2"
    // suffix. A frame that draws nothing still produces a file.
    for (int i = 0; i < 2; ++i) {
        vx::graphics::CRendererInternal::GetVertexBatcher(*renderer).RequestSnapshot();
        ASSERT_TRUE(renderer->BeginFrame());
        ASSERT_TRUE(renderer->EndFrame());
    }
    // Comparing the whole folder also shows that the failed snapshot was dropped and not written
    // later.
    EXPECT_EQ(dir.List(), (std::vector<std::string>{"render_snapshot_at_Wed_Jan_02_02_03_55_1980",
                                                    "render_snapshot_at_Wed_Jan_02_02_03_55_1980_2"}));
}

} // namespace
