// The application drives the process's cursor manager and is its host: the
// manager's system cursors reach the platform layer, and the software cursor
// is drawn through the renderer.
#include "tests/frame/FrameTestSupport.h"

#include "graphics/cursor/CursorManager.h"
#include "platform/WindowTesting.h"
#include "platform/d3d/NullDevice.h"

#include <gtest/gtest.h>

namespace {

using namespace vx;
namespace p = vx::platform;

struct CursorHostTest : ::testing::Test {
    test::FrameEnvironment env;
    std::unique_ptr<test::TestApplication> app;

    void SetUp() override
    {
        env.WriteGameXml("product=\"Garden\"");
        env.UsePack();
        app = std::make_unique<test::TestApplication>();
        app->GetRenderer().SetSourceSize(1920, 1080);
        ASSERT_TRUE(app->Init());
        ASSERT_TRUE(app->SetScreenMode(false, true, 1280, 720));
        app->Pump();
    }
};

TEST_F(CursorHostTest, TheFrameDrivesTheManagerAndTheSystemCursorFollows)
{
    graphics::CCursorManager& manager = app->GetCursorManager();
    ASSERT_EQ(&manager, &graphics::CCursorManager::Instance());
    ASSERT_NE(manager.GetHost(), nullptr);

    manager.SetCursor(graphics::kCursorHand);
    app->Send(p::WM_SETCURSOR, 0, p::MakeLParam(p::HTCLIENT, p::WM_MOUSEMOVE));
    EXPECT_EQ(p::GetSystemCursor(), p::IDC_HAND) << "WM_SETCURSOR applies it at once";
    EXPECT_EQ(app->Platform().GetCursor().Id, p::IDC_HAND);
    EXPECT_TRUE(p::IsSystemCursorVisible());

    // A move through the window manager: back to the arrow, position in design units.
    p::headless::InjectMouseMove(640, 360);
    app->Pump();
    EXPECT_EQ(manager.GetCursor(), graphics::kCursorPointer);
    EXPECT_EQ(p::GetSystemCursor(), p::IDC_ARROW);
    // 640 / (2/3) truncates to 959, as the window manager divides.
    EXPECT_EQ(manager.GetMousePosition(), misc::IntVector(959, 539));
    misc::IntVector client;
    ASSERT_TRUE(manager.GetHost()->GetCursorClientPosition(client));
    EXPECT_EQ(client, misc::IntVector(640, 360));
    EXPECT_TRUE(manager.GetHost()->IsApplicationActive());
    EXPECT_FALSE(manager.GetHost()->IsFullscreen());
}

TEST_F(CursorHostTest, AGoneApplicationLeavesNothingBehind)
{
    graphics::CCursorManager& manager = app->GetCursorManager();
    app.reset();
    EXPECT_EQ(manager.GetHost(), nullptr);
    manager.SetCursor(graphics::kCursorText);
    manager.Update(); // no host: nothing reaches the system
    EXPECT_NE(p::GetSystemCursor(), p::IDC_IBEAM);
}

} // namespace
