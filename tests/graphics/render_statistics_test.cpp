// The particle workload statistics and their report.
#include "graphics/RenderStatistics.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using vx::graphics::CRenderStatistics;

TEST(RenderStatistics, AveragesOverTheLast32Frames)
{
    CRenderStatistics& s = CRenderStatistics::Instance();
    s.Reset();
    for (int i = 0; i < 32; ++i) {
        s.BeginFrame();
        s.AddFillRate("sparks", 10.0f * 10.0f, 1);
        s.AddSourcePixels("sparks", 4.0f, 3);
    }
    EXPECT_FLOAT_EQ(s.GetAverageFillRate(), 100.0f);
    EXPECT_FLOAT_EQ(s.GetAverageSourcePixels(), 12.0f);
    s.BeginFrame(); // a frame without particles
    EXPECT_FLOAT_EQ(s.GetAverageFillRate(), 96.875f);
    // Long after, the window holds nothing any more.
    for (int i = 0; i < 32; ++i) s.BeginFrame();
    EXPECT_FLOAT_EQ(s.GetAverageFillRate(), 0.0f);
}

TEST(RenderStatistics, TheReportGoesIntoTheGivenFolderAsANewFileSortedByAverage)
{
    vx::test::TempDir dir;
    CRenderStatistics& s = CRenderStatistics::Instance();
    s.Reset();
    s.BeginFrame();
    // Interleaved names: the cached entry must follow the name.
    s.AddFillRate("smoke", 64.0f, 2);
    s.AddFillRate("fire", 32.0f, 1);
    s.AddFillRate("smoke", 64.0f, 2);
    s.AddFillRate("dust", 3200.0f, 1);
    s.AddSourcePixels("fire", 320.0f, 1);

    std::string path;
    ASSERT_TRUE(s.WriteReport(dir.Wide(), &path));
    EXPECT_EQ(path, dir.Utf8("vx_particles_workload_stat.txt"));
    const std::string text = vx::test::ReadFileBytes(path);
    auto line = [](const std::string& name, const char* value) {
        return std::string(30 - name.size(), ' ') + name + " - " + value + "\n";
    };
    EXPECT_EQ(text, "==== Fillrate statistics ===\n" + line("fire", "1") + line("smoke", "8") + line("dust", "100") +
                        "\n==== Source pixels usage statistics ===\n" + line("fire", "10"));

    // The name is taken by something else (here a link to a file that must not
    // be written through): the report takes the next free name.
    const std::filesystem::path victim = dir.WriteFile("victim.txt", "keep me");
    std::filesystem::remove(path);
    std::filesystem::create_symlink(victim, path);
    std::string second;
    ASSERT_TRUE(s.WriteReport(dir.Wide(), &second));
    EXPECT_EQ(second, dir.Utf8("vx_particles_workload_stat_2.txt"));
    EXPECT_EQ(vx::test::ReadFileBytes(victim), "keep me");

    // No folder, or one that cannot be written: no report, and nothing else.
    EXPECT_FALSE(s.WriteReport(u""));
    EXPECT_FALSE(s.WriteReport(dir.Wide("missing")));
}

} // namespace
