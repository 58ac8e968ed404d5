// The main window's platform layer: the window procedure's own reactions, the
// single-instance guard and the termination path.
#include "tests/frame/FrameTestSupport.h"

#include "platform/WindowTesting.h"
#include "platform/d3d/NullDevice.h"

#include "core/text/Utf.h"

#include <gtest/gtest.h>

#include <csignal>

namespace {

using namespace vx;
namespace p = vx::platform;

// Each test starts a headless TestApplication on a prepared game XML, drives it with injected,
// posted or sent messages, and then reads the result back from the platform calls, the renderer or
// the log. The fixture writes company and product before any Init, because the instance guard
// depends on the product and the log folder on both names. SetScreenMode opens the window and Pump
// delivers what is queued, so tests about the window call both before they look at it. The last
// test needs no application and calls the core functions directly.
struct SystemIntegration : ::testing::Test {
    test::FrameEnvironment env;
    void SetUp() override
    {
        env.WriteGameXml("company=\"Acme\" product=\"Garden\"");
        env.UsePack();
    }
    std::string Log() { return test::ReadLogFile(env.UserFolder("Acme", "Garden") + "/log.vxlog"); }
};

TEST_F(SystemIntegration, SecondCopyFailsInitAndWakesTheFirst)
{
    test::TestApplication first;
    ASSERT_TRUE(first.Init());
    ASSERT_TRUE(first.SetScreenMode(false, true, 1280, 720));
    first.Pump();
    const p::WindowId w = first.Platform().GetWindowHandle();
    // Minimising first gives the wake-up something to undo; the two assertions below make sure the
    // later checks cannot pass by default.
    p::headless::InjectMinimize();
    first.Pump();
    ASSERT_TRUE(p::IsWindowMinimized(w));
    ASSERT_FALSE(p::IsForegroundWindow(w));

    // The same product in another platform object: the lock is taken.
    core::CStandaloneApplicationWindows second(false);
    EXPECT_FALSE(second.CheckSingleInstance());
    // Both copies must arrive at the same message number, or the first would not recognise what
    // the second sends.
    EXPECT_EQ(second.GetNotifyMessage(), first.Platform().GetNotifyMessage());
    EXPECT_GE(first.Platform().GetNotifyMessage(), p::kFirstRegisteredMessage);

    // The first copy's loop sees the knock, restores its window and comes forward.
    first.Platform().PollInstanceWakeUp();
    first.Pump();
    EXPECT_FALSE(p::IsWindowMinimized(w));
    EXPECT_TRUE(p::IsForegroundWindow(w));
    EXPECT_NE(Log().find("another instance started"), std::string::npos);
}

TEST_F(SystemIntegration, EmptyProductHasNoGuard)
{
    // This replaces the XML from SetUp and has to come before Init, which reads the product.
    env.WriteGameXml("company=\"Acme\"");
    env.UsePack();
    test::TestApplication app;
    ASSERT_TRUE(app.Init());
    core::CStandaloneApplicationWindows other(false);
    // The first application is still running, yet the check passes: without a product no lock is
    // taken and the notify message stays 0.
    EXPECT_TRUE(other.CheckSingleInstance());
    EXPECT_EQ(other.GetNotifyMessage(), 0u);
}

TEST_F(SystemIntegration, GuardIsReleasedAtShutdown)
{
    {
        test::TestApplication app;
        ASSERT_TRUE(app.Init());
        app.Shutdown();
    }
    // The inner block has ended, so the application is both shut down and destroyed. While a copy
    // runs, the same check returns false.
    core::CStandaloneApplicationWindows next(false);
    EXPECT_TRUE(next.CheckSingleInstance());
}

TEST_F(SystemIntegration, WindowProcedureAnswersItsOwnMessages)
{
    // Declared before the application so that it is destroyed after it; the application uses these
    // services until its end.
    test::FakeServices fakes;
    test::TestApplication app;
    fakes.InstallInto(app);
    ASSERT_TRUE(app.Init());
    ASSERT_TRUE(app.SetScreenMode(false, true, 1280, 720));
    app.Pump();
    // Startup and the first frames log calls of their own, which would spoil the check for an
    // empty log below.
    fakes.log.Clear();
    const int presents = vx::platform::d3d::NullBackend::Instance().Device()->PresentCount();
    // Alt and F10 open no window menu, and the application never hears of it.
    EXPECT_EQ(app.Send(p::WM_SYSCOMMAND, p::SC_KEYMENU), 0);
    EXPECT_EQ(app.Send(p::WM_ERASEBKGND), 1);
    EXPECT_EQ(app.Send(p::WM_GETMINMAXINFO), 1);
    EXPECT_TRUE(fakes.log.calls.empty());
    // Paint draws a frame; a setting change re-applies the window mode.
    app.Send(p::WM_PAINT);
    EXPECT_EQ(vx::platform::d3d::NullBackend::Instance().Device()->PresentCount(), presents + 1);
    EXPECT_FALSE(app.GetRenderer().IsReapplyPending());
    // The message only marks the mode for re-applying, which is why the flag is checked as false
    // just before and true just after.
    EXPECT_EQ(app.Send(p::WM_SETTINGCHANGE), 1);
    EXPECT_TRUE(app.GetRenderer().IsReapplyPending());
    // Every message sent above must leave the nesting depth balanced, including those answered
    // early.
    EXPECT_EQ(app.Platform().GetEventDepth(), 0);
}

TEST_F(SystemIntegration, MaximisingCannotEnlargeTheWindow)
{
    test::TestApplication app;
    ASSERT_TRUE(app.Init());
    ASSERT_TRUE(app.SetScreenMode(false, true, 1280, 720));
    app.Pump();
    const p::WindowId w = app.Platform().GetWindowHandle();
    p::Rect before, after;
    p::GetWindowRect(w, before);
    p::ShowWindow(w, p::SW_MAXIMIZE);
    app.Pump(); // SIZE_MAXIMIZED is answered with a restore
    // A direct request for 4000 by 4000 must fail as well, so the limit does not rest on the
    // restore alone.
    p::SetWindowPos(w, p::HWND_TOP, 0, 0, 4000, 4000, p::SWP_NOMOVE);
    p::GetWindowRect(w, after);
    EXPECT_EQ(after.Width(), before.Width());
    EXPECT_EQ(after.Height(), before.Height());
    EXPECT_FALSE(app.IsMinimised());
}

TEST_F(SystemIntegration, ClosingTheWindowEndsTheLoop)
{
    test::TestApplication app;
    ASSERT_TRUE(app.Init());
    ASSERT_TRUE(app.SetScreenMode(false, true, 1280, 720));
    // Posted rather than sent, so the close waits in the queue until Run starts its loop.
    p::PostWindowMessage(app.Platform().GetWindowHandle(), p::WM_SYSCOMMAND, p::SC_CLOSE, 0);
    app.Run();
    EXPECT_EQ(app.hooks.back(), "quit");
}

TEST_F(SystemIntegration, TerminationBeforeTheWindowExistsStillQuits)
{
    test::TestApplication app;
    ASSERT_TRUE(app.Init());
    // The handler runs before raise returns, so the request to quit is already there when Run
    // begins. No SetScreenMode was called, and "quit" must be the only hook.
    std::raise(SIGINT);
    app.Run();
    EXPECT_EQ(app.hooks, std::vector<std::string>{"quit"});
}

TEST_F(SystemIntegration, CursorDescriptionAndVisibility)
{
    test::TestApplication app;
    ASSERT_TRUE(app.Init());
    core::CCursorDescription hand;
    hand.Id = p::IDC_HAND;
    app.Platform().SetCursor(hand, false);
    EXPECT_EQ(app.Platform().GetCursor(), hand);
    EXPECT_EQ(p::GetSystemCursor(), p::IDC_ARROW) << "stored, not shown yet";
    app.Platform().ShowCursor(true);
    EXPECT_EQ(p::GetSystemCursor(), p::IDC_HAND);
    app.Platform().ShowCursor(false);
    EXPECT_FALSE(p::IsSystemCursorVisible());
    EXPECT_FALSE(app.Platform().IsCursorShown());
}

TEST_F(SystemIntegration, CursorClipFollowsTheDesignRectangle)
{
    test::TestApplication app;
    ASSERT_TRUE(app.Init());
    app.GetRenderer().SetSourceSize(1920, 1080);
    ASSERT_TRUE(app.SetScreenMode(false, true, 960, 540));
    // The clip is given in design units: 1920x1080 shown in a 960x540 client area halves it, and
    // the client origin then moves it to screen coordinates.
    app.SetCursorClip(true, 0, 0, 1920, 1080);
    p::Rect clip;
    ASSERT_TRUE(p::GetCursorClip(clip));
    p::Point origin{0, 0};
    p::ClientToScreen(app.Platform().GetWindowHandle(), origin);
    EXPECT_EQ(clip, (p::Rect{origin.x, origin.y, origin.x + 960, origin.y + 540}));
    app.SetCursorClip(false, 0, 0, 0, 0);
    EXPECT_FALSE(p::GetCursorClip(clip));
}

TEST(SystemIntegrationFunctions, ClipboardAndVersion)
{
    // Starts non-empty to show that a failed read clears the output instead of leaving the old
    // text.
    std::u16string text = u"stale";
    EXPECT_FALSE(core::GetClipboardText(text));
    EXPECT_TRUE(text.empty());
    ASSERT_TRUE(core::SetClipboardText(u"abc"));
    EXPECT_TRUE(core::GetClipboardText(text));
    EXPECT_EQ(text, u"abc");
    p::headless::SetClipboardNonText();
    EXPECT_FALSE(core::GetClipboardText(text));
    EXPECT_TRUE(text.empty());
    int major = -1, minor = -1;
    core::GetOSVersion(major, minor);
    EXPECT_GT(major, 0);
    EXPECT_TRUE(core::IsOSVersionAtLeast(major, minor));
    EXPECT_FALSE(core::IsOSVersionAtLeast(major + 1, 0));
}

} // namespace
