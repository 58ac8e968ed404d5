// The frame count the renderer reports while it runs, for frame benchmarks
// that pair it with the process's CPU time.
#include "renderer_fixture.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

class RendererFrameReportTest : public vx::test::RendererTest {
protected:
    void Present(int frames)
    {
        for (int i = 0; i < frames; ++i) {
            ASSERT_TRUE(renderer->BeginFrame());
            ASSERT_TRUE(renderer->EndFrame());
        }
    }
};

TEST_F(RendererFrameReportTest, EveryNthFrameIsCountedAndTheCountStartsAgainAfterAFullRelease)
{
    ASSERT_TRUE(renderer->SetMode(false, true, 800, 600));
    Present(3);
    EXPECT_EQ(m_Log.Count("frames presented"), 0) << "no reports unless asked";
    renderer->SetFrameReportInterval(2);
    Present(4);
    EXPECT_EQ(m_Log.Count("4 frames presented"), 1);
    EXPECT_EQ(m_Log.Count("6 frames presented"), 1);
    EXPECT_EQ(m_Log.Count("frames presented"), 2);
    renderer->ReleaseDeviceResources(false); // logs the total, 7
    ASSERT_TRUE(renderer->SetMode(false, true, 800, 600));
    Present(2);
    EXPECT_EQ(m_Log.Count("2 frames presented"), 1);
    renderer->SetFrameReportInterval(0);
    Present(2);
    EXPECT_EQ(m_Log.Count("frames presented"), 4);
}

// Each count comes with the waits between the presents since the last one:
// the first present after the reports were asked for only starts the clock.
TEST_F(RendererFrameReportTest, EachCountListsTheFrameTimesSinceTheLastCount)
{
    ASSERT_TRUE(renderer->SetMode(false, true, 800, 600));
    Present(3);
    renderer->SetFrameReportInterval(2);
    Present(5); // counts at 4 (the clock's start: no times), 6 and 8
    std::vector<std::size_t> counts;
    for (const std::string& line : m_Log.Lines()) {
        const std::size_t at = line.find("frame times (ms): ");
        if (at == std::string::npos) continue;
        std::istringstream values(line.substr(at + 18));
        std::size_t n = 0;
        for (double ms = 0.0; values >> ms; ++n) EXPECT_TRUE(ms >= 0.0 && ms < 60000.0) << line;
        counts.push_back(n);
    }
    EXPECT_EQ(counts, (std::vector<std::size_t>{2, 2}));
    renderer->SetFrameReportInterval(0);
    Present(2);
    EXPECT_EQ(m_Log.Count("frame times"), 2) << "nothing is timed once the reports are off";
}

} // namespace
