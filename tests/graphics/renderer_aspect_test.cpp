// The fit of the design space into the back buffer: scale, letter-box offset,
// viewport, and what the renderer hands the window manager and the render
// state.
#include "graphics/RendererInternal.h"
#include "renderer_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using vx::graphics::AspectFit;
using vx::graphics::ComputeAspect;

struct AspectCase {
    int ws, hs, w, h;
    bool keep;
    float kx, ky, ox, oy;
};

TEST(RendererAspect, TableOfFits)
{
    const AspectCase cases[] = {
        {1920, 1080, 1920, 1080, true, 1.0f, 1.0f, 0.0f, 0.0f},
        // The picture is 1024 / 1.7777778 = 575.99999 rows, kept as 575.
        {1920, 1080, 1024, 768, true, 1024.0f / 1920.0f, 575.0f / 1080.0f, 0.0f, 96.5f},
        // Aspects within 0.001: stretched, no bars.
        {1920, 1080, 1366, 768, true, 1366.0f / 1920.0f, 768.0f / 1080.0f, 0.0f, 0.0f},
        {1920, 1080, 2560, 1080, true, 1.0f, 1.0f, 320.0f, 0.0f},
        {1920, 1080, 1024, 768, false, 1024.0f / 1920.0f, 768.0f / 1080.0f, 0.0f, 0.0f},
        {1920, 1080, 2560, 1080, false, 2560.0f / 1920.0f, 1.0f, 0.0f, 0.0f},
        {0, 0, 1024, 768, true, 1.0f, 1.0f, 0.0f, 0.0f},
        {1920, 1080, 0, 768, true, 1.0f, 1.0f, 0.0f, 0.0f},
        {1920, 1080, 1024, 0, true, 1.0f, 1.0f, 0.0f, 0.0f},
        // One zero or negative side would divide by zero: no fit either.
        {1920, 0, 1024, 768, true, 1.0f, 1.0f, 0.0f, 0.0f},
        {-1920, 1080, 1024, 768, true, 1.0f, 1.0f, 0.0f, 0.0f},
    };
    for (const AspectCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ws << "x" << c.hs << " into " << c.w << "x" << c.h << " keep " << c.keep);
        const AspectFit fit = ComputeAspect(c.ws, c.hs, c.w, c.h, c.keep);
        EXPECT_FLOAT_EQ(fit.K.X, c.kx);
        EXPECT_FLOAT_EQ(fit.K.Y, c.ky);
        EXPECT_FLOAT_EQ(fit.Offset.X, c.ox);
        EXPECT_FLOAT_EQ(fit.Offset.Y, c.oy);
    }
    // The Part's rounded figures for the two uneven cases.
    const AspectFit small = ComputeAspect(1920, 1080, 1024, 768, true);
    EXPECT_NEAR(small.K.X, 0.53333f, 1e-5f);
    EXPECT_NEAR(small.K.Y, 0.53241f, 1e-5f);
    const AspectFit wide = ComputeAspect(1920, 1080, 1366, 768, true);
    EXPECT_NEAR(wide.K.X, 0.71146f, 1e-5f);
    EXPECT_NEAR(wide.K.Y, 0.71111f, 1e-5f);
}

class RendererViewportTest : public vx::test::RendererTest {};

TEST_F(RendererViewportTest, TheModeSetsViewportScreenMatrixAndWindowManagerViewport)
{
    vx::platform::SetVirtualWindowClientSize(m_Window, 1024, 768);
    renderer->SetSourceSize(1920, 1080);
    ASSERT_TRUE(renderer->SetMode(false, true, 1024, 768));
    EXPECT_EQ(renderer->GetWidth(), 1024);
    EXPECT_EQ(renderer->GetHeight(), 768);
    const vx::misc::FloatRect v = renderer->GetViewportRect();
    EXPECT_FLOAT_EQ(v.X, 0.0f);
    EXPECT_FLOAT_EQ(v.Y, 96.5f);
    EXPECT_FLOAT_EQ(v.Width, 1024.0f);
    EXPECT_FLOAT_EQ(v.Height, 575.0f);
    EXPECT_EQ(host.viewport, v);
    EXPECT_EQ(host.scale, renderer->GetAspectK());
    // The design corner (1920, 1080) lands on the viewport's far corner.
    vx::misc::FloatVector p(1920.0f, 1080.0f);
    p *= vx::graphics::CRendererInternal::GetRenderState(*renderer).GetScreenMatrix();
    EXPECT_NEAR(p.X, 1024.0f, 1e-3f);
    EXPECT_NEAR(p.Y, 96.5f + 575.0f, 1e-3f);

    // Switching the aspect off fills the back buffer.
    renderer->SetKeepAspect(false);
    EXPECT_EQ(renderer->GetViewportRect(), vx::misc::FloatRect(0, 0, 1024, 768));
    EXPECT_EQ(host.viewport, renderer->GetViewportRect());
}

TEST_F(RendererViewportTest, AWindowedModeTakesTheClientSize)
{
    vx::platform::SetVirtualWindowClientSize(m_Window, 1752, 986);
    ASSERT_TRUE(renderer->SetMode(false, true, 1920, 1080));
    EXPECT_EQ(renderer->GetWidth(), 1752);
    EXPECT_EQ(renderer->GetHeight(), 986);
    // Full screen keeps the requested size and passes it to the device.
    ASSERT_TRUE(renderer->SetMode(true, true, 1280, 720));
    EXPECT_EQ(renderer->GetWidth(), 1280);
    EXPECT_EQ(Null()->RequestedParameters().BackBufferWidth, 1280u);
    EXPECT_EQ(Null()->RequestedParameters().BackBufferHeight, 720u);
}

// A window manager or the player resizes the window after the mode was set:
// the next frame's back buffer, viewport and pointer mapping take the new
// client size, so the picture keeps its aspect instead of being stretched.
TEST_F(RendererViewportTest, TheBackBufferFollowsAResizedWindow)
{
    vx::platform::SetVirtualWindowClientSize(m_Window, 1920, 1080);
    renderer->SetSourceSize(1920, 1080);
    ASSERT_TRUE(renderer->SetMode(false, true, 1920, 1080));
    struct Resize {
        int w, h;
        vx::misc::FloatRect viewport;
    };
    const Resize cases[] = {
        {1024, 768, {0.0f, 96.5f, 1024.0f, 575.0f}},    // bars above and below
        {2560, 1080, {320.0f, 0.0f, 1920.0f, 1080.0f}}, // bars left and right
        {1280, 720, {0.0f, 0.0f, 1280.0f, 720.0f}},     // the same aspect: no bars
        {1920, 1080, {0.0f, 0.0f, 1920.0f, 1080.0f}},
    };
    for (const Resize& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        vx::platform::SetVirtualWindowClientSize(m_Window, c.w, c.h);
        const int resets = Null()->ResetCount();
        ASSERT_TRUE(renderer->BeginFrame());
        renderer->EndFrame();
        EXPECT_EQ(renderer->GetWidth(), c.w);
        EXPECT_EQ(renderer->GetHeight(), c.h);
        EXPECT_EQ(Null()->PresentParameters().BackBufferWidth, static_cast<unsigned>(c.w));
        EXPECT_EQ(Null()->PresentParameters().BackBufferHeight, static_cast<unsigned>(c.h));
        EXPECT_EQ(renderer->GetViewportRect(), c.viewport);
        EXPECT_EQ(host.viewport, c.viewport) << "the window manager maps pointer positions with it";
        EXPECT_EQ(Null()->ResetCount(), resets + 1);
        // Frames at the same size do not make the device again.
        ASSERT_TRUE(renderer->BeginFrame());
        renderer->EndFrame();
        EXPECT_EQ(Null()->ResetCount(), resets + 1);
    }

    // A minimised window (no client area) keeps the last back buffer.
    vx::platform::SetVirtualWindowClientSize(m_Window, 0, 0);
    ASSERT_TRUE(renderer->BeginFrame());
    renderer->EndFrame();
    EXPECT_EQ(renderer->GetWidth(), 1920);
    // Full screen keeps the display mode's size whatever the window says.
    ASSERT_TRUE(renderer->SetMode(true, true, 1280, 720));
    vx::platform::SetVirtualWindowClientSize(m_Window, 1024, 768);
    ASSERT_TRUE(renderer->BeginFrame());
    renderer->EndFrame();
    EXPECT_EQ(renderer->GetWidth(), 1280);
    EXPECT_EQ(Null()->RequestedParameters().BackBufferWidth, 1280u);
}

} // namespace
