// A real window on an X server of the test's own: SDL backend, title,
// full screen and back.
#include "tests/frame/FrameTestSupport.h"
#include "tests/support/Xvfb.h"

#include "core/text/Utf.h"
#include "platform/Platform.h"
#include "platform/Process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using namespace vx;
namespace p = vx::platform;

// Lets the X server and SDL settle the window for a moment.
void Settle(test::TestApplication& app)
{
    for (int i = 0; i < 20; ++i) {
        app.Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

constexpr const char* kChild = "VX_XVFB_WINDOW_CHILD";

TEST(XvfbWindow, OpensWithItsTitleAndTogglesFullScreen)
{
    // The test runs again in a child on a display of its own, with SDL.
    if (p::GetEnvironment(kChild).empty()) {
        test::XvfbServer x;
        if (!x.Start(2560, 1440)) GTEST_SKIP() << "Xvfb is not available";
        EXPECT_TRUE(test::RunTestOnDisplay(x.Display(), "XvfbWindow.OpensWithItsTitleAndTogglesFullScreen",
                                           VX_SOURCE_DIR "/tests/lsan.supp", kChild));
        return;
    }
    ASSERT_EQ(p::ActiveBackend(), p::Backend::Sdl);

    test::FrameEnvironment env;
    env.WriteGameXml("product=\"Garden\" version=\"102\"");
    env.UsePack();
    test::TestApplication app;
    ASSERT_TRUE(app.Init());
    app.GetRenderer().SetSourceSize(1920, 1080);
    ASSERT_TRUE(app.SetScreenMode(false, true, 1920, 1080));
    Settle(app);
    const p::WindowId w = app.Platform().GetWindowHandle();
    ASSERT_NE(w, 0u);
    EXPECT_EQ(core::Utf16ToUtf8(p::GetWindowTitle(w)), "Garden 1.2");
    EXPECT_TRUE(p::IsWindowVisible(w));
    p::Rect client, outer;
    p::GetClientRect(w, client);
    p::GetWindowRect(w, outer);
    EXPECT_EQ(client, (p::Rect{0, 0, 1920, 1080}));
    // Without a window manager there is no frame: centred in 2560x1440.
    EXPECT_EQ(outer.left, 320);
    EXPECT_EQ(outer.top, 180);

    ASSERT_TRUE(app.SetScreenMode(true, true, 0, 0));
    Settle(app);
    EXPECT_TRUE(p::IsWindowFullscreen(w));
    EXPECT_TRUE(app.GetRenderer().IsFullscreen());
    EXPECT_EQ(app.GetRenderer().GetWidth(), 2560);
    p::GetClientRect(w, client);
    EXPECT_EQ(client, (p::Rect{0, 0, 2560, 1440}));

    ASSERT_TRUE(app.SetScreenMode(false, true, 1920, 1080));
    Settle(app);
    EXPECT_FALSE(p::IsWindowFullscreen(w));
    p::GetClientRect(w, client);
    p::GetWindowRect(w, outer);
    EXPECT_EQ(client, (p::Rect{0, 0, 1920, 1080}));
    EXPECT_EQ(outer.left, 320);
    EXPECT_EQ(outer.top, 180);
    app.Shutdown();
    p::ShutdownWindowing();
}

} // namespace
