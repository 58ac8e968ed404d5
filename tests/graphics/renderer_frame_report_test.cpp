// The frame count the renderer reports while it runs, for frame benchmarks
// that pair it with the process's CPU time.
#include "renderer_fixture.h"

#include <gtest/gtest.h>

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

} // namespace
