// The application's cursor manager: the frame's calls reach the engine's
// manager, and the manager's system cursors reach the platform layer.
#include "tests/frame/FrameTestSupport.h"

#include "core/frame/CursorService.h"
#include "graphics/cursor/CursorManager.h"
#include "graphics/texture/TextureManager.h"

#include <gtest/gtest.h>

namespace {

using namespace vx;
namespace p = vx::platform;

struct CursorServiceTest : ::testing::Test {
    test::FrameEnvironment env;
    std::unique_ptr<test::TestApplication> app;
    std::unique_ptr<graphics::CCursorManager> manager;
    std::unique_ptr<core::CCursorService> service;

    void SetUp() override
    {
        env.WriteGameXml("product=\"Garden\"");
        env.UsePack();
        app = std::make_unique<test::TestApplication>();
        manager = std::make_unique<graphics::CCursorManager>(graphics::CTextureManager::Instance());
        service = std::make_unique<core::CCursorService>(*app, *manager);
        service->Install();
        ASSERT_TRUE(app->Init());
        ASSERT_TRUE(app->SetScreenMode(false, true, 1280, 720));
        app->Pump();
    }
};

TEST_F(CursorServiceTest, TheFrameDrivesTheManagerAndTheSystemCursorFollows)
{
    EXPECT_EQ(app->GetServices().cursors, service.get());
    EXPECT_EQ(manager->GetHost(), service.get());

    manager->SetCursor(graphics::kCursorHand);
    app->Send(p::WM_SETCURSOR, 0, p::MakeLParam(p::HTCLIENT, p::WM_MOUSEMOVE));
    EXPECT_EQ(p::GetSystemCursor(), p::IDC_HAND) << "WM_SETCURSOR applies it at once";
    EXPECT_EQ(app->Platform().GetCursor().Id, p::IDC_HAND);
    EXPECT_TRUE(p::IsSystemCursorVisible());

    // A move through the window manager: back to the arrow, position in design units.
    p::headless::InjectMouseMove(640, 360);
    app->Pump();
    EXPECT_EQ(manager->GetCursor(), graphics::kCursorPointer);
    EXPECT_EQ(p::GetSystemCursor(), p::IDC_ARROW);
    // 640 / (2/3) truncates to 959, as the window manager divides.
    EXPECT_EQ(manager->GetMousePosition(), misc::IntVector(959, 539));

    // The stand-in renderer has no software cursor to draw: nothing happens.
    manager->SetMode(1);
    app->FrameRender();
    EXPECT_TRUE(service->IsApplicationActive());
    EXPECT_FALSE(service->IsFullscreen());
    misc::IntVector client;
    ASSERT_TRUE(service->GetCursorClientPosition(client));
    EXPECT_EQ(client, misc::IntVector(640, 360));
}

TEST_F(CursorServiceTest, AServiceThatGoesLeavesNothingBehind)
{
    service.reset();
    EXPECT_EQ(app->GetServices().cursors, nullptr);
    EXPECT_EQ(manager->GetHost(), nullptr);
    manager->SetCursor(graphics::kCursorText);
    manager->Update(); // no host: nothing reaches the system
    EXPECT_EQ(p::GetSystemCursor(), p::IDC_ARROW);
    app->FrameUpdate();
    app->FrameRender();
}

} // namespace
