// The SDL backend's window on an X server of the test's own, with input
// injected the way remote desktops and test tools inject it (XTest) and the
// window resized from outside, as a window manager or the player would.
#include "platform/NativeWindow.h"
#include "platform/Platform.h"
#include "platform/Window.h"
#include "tests/support/XInput.h"
#include "tests/support/Xvfb.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace {

using namespace vx::platform;

constexpr const char* kChild = "VX_XVFB_SDL_WINDOW_CHILD";
constexpr const char* kTitle = "vx injected input";

// Runs the test again in a child on a display of its own, with SDL.
void RunOnOwnDisplay(const char* test)
{
    if (!vx::test::CanInjectInput()) GTEST_SKIP() << "xdotool is not available";
    vx::test::XvfbServer x;
    if (!x.Start(1280, 720)) GTEST_SKIP() << "Xvfb is not available";
    EXPECT_TRUE(vx::test::RunTestOnDisplay(x.Display(), test, VX_SOURCE_DIR "/tests/lsan.supp", kChild));
}

// Takes messages until one is what the test waits for; false after the timeout.
bool PumpUntil(const std::function<bool(const WindowMessage&)>& wanted, int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        WindowMessage m;
        while (PeekWindowMessage(m))
            if (wanted(m)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// A borderless window at (200, 100), shown, with its first events taken.
struct ShownWindow {
    WindowId id = 0;
    bool Open(int width, int height)
    {
        if (!InitWindowing() || !RegisterWindowClass("XvfbTest")) return false;
        id = CreateWindow("XvfbTest", WS_POPUP, 200, 100, width, height);
        if (!id) return false;
        SetWindowTitle(id, u"vx injected input");
        ShowWindow(id, SW_SHOW);
        PumpUntil([](const WindowMessage&) { return false; }, 300);
        return true;
    }
    ~ShownWindow()
    {
        UnregisterWindowClass("XvfbTest");
        ShutdownWindowing();
    }
};

TEST(SdlWindowOnDisplay, InjectedMotionMovesThePointerPosition)
{
    if (GetEnvironment(kChild).empty())
        return RunOnOwnDisplay("SdlWindowOnDisplay.InjectedMotionMovesThePointerPosition");
    ASSERT_EQ(ActiveBackend(), Backend::Sdl);
    ShownWindow window;
    ASSERT_TRUE(window.Open(640, 360));
    const std::string display = GetEnvironment("DISPLAY");
    // The drawn cursor stands where GetCursorPos says: it must follow motion
    // alone, without a button press in between.
    const Point points[] = {{20, 30}, {320, 180}, {600, 340}, {5, 350}, {320, 180}};
    for (const Point& client : points) {
        SCOPED_TRACE(testing::Message() << "client " << client.x << "," << client.y);
        Point screen = client;
        ASSERT_TRUE(ClientToScreen(window.id, screen));
        ASSERT_TRUE(vx::test::MovePointer(display, screen.x, screen.y));
        const std::int32_t at = MakeLParam(client.x, client.y);
        EXPECT_TRUE(
            PumpUntil([&](const WindowMessage& m) { return m.message == WM_MOUSEMOVE && m.lParam == at; }, 5000))
            << "the move reaches the window";
        Point pointer;
        ASSERT_TRUE(GetCursorPos(pointer));
        EXPECT_EQ(pointer.x, screen.x);
        EXPECT_EQ(pointer.y, screen.y);
    }
}

TEST(SdlWindowOnDisplay, AResizeFromOutsideReachesTheWindowAndItsSurface)
{
    if (GetEnvironment(kChild).empty())
        return RunOnOwnDisplay("SdlWindowOnDisplay.AResizeFromOutsideReachesTheWindowAndItsSurface");
    ShownWindow window;
    ASSERT_TRUE(window.Open(640, 360));
    SetWindowMaximumSize(window.id, 640, 360);
    ASSERT_TRUE(vx::test::ResizeWindowByTitle(GetEnvironment("DISPLAY"), kTitle, 480, 360));
    const std::int32_t size = MakeLParam(480, 360);
    EXPECT_TRUE(PumpUntil([&](const WindowMessage& m) { return m.message == WM_SIZE && m.lParam == size; }, 5000));
    Rect client;
    ASSERT_TRUE(GetClientRect(window.id, client));
    EXPECT_EQ(client, (Rect{0, 0, 480, 360}));
    int w = 0, h = 0;
    ASSERT_TRUE(GetNativeWindowClientSize(GetNativeWindow(window.id), &w, &h));
    EXPECT_EQ(w, 480) << "the device draws into the resized surface";
    EXPECT_EQ(h, 360);
}

TEST(SdlWindowOnDisplay, FullScreenCoversTheDisplayWhateverSizeTheWindowHad)
{
    if (GetEnvironment(kChild).empty())
        return RunOnOwnDisplay("SdlWindowOnDisplay.FullScreenCoversTheDisplayWhateverSizeTheWindowHad");
    const std::string display = GetEnvironment("DISPLAY");
    // No window manager acts on the request here: the X server's own idea of
    // the window must be the display, as SDL's is.
    struct Case {
        const char* name;
        int outsideWidth, outsideHeight; // 0: not resized from outside
    };
    const Case cases[] = {{"at its own size, the maximum pinned to it", 0, 0},
                          {"resized from outside", 1000, 700},
                          {"resized from outside past its maximum", 1200, 300}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShownWindow window;
        ASSERT_TRUE(window.Open(640, 360));
        SetWindowMaximumSize(window.id, 640, 360);
        if (c.outsideWidth) {
            ASSERT_TRUE(vx::test::ResizeWindowByTitle(display, kTitle, c.outsideWidth, c.outsideHeight));
            const std::int32_t size = MakeLParam(c.outsideWidth, c.outsideHeight);
            ASSERT_TRUE(
                PumpUntil([&](const WindowMessage& m) { return m.message == WM_SIZE && m.lParam == size; }, 5000));
        }
        ASSERT_TRUE(SetWindowFullscreen(window.id, true, 1280, 720));
        PumpUntil([](const WindowMessage&) { return false; }, 300);
        vx::test::WindowGeometry real;
        ASSERT_TRUE(vx::test::WindowGeometryByTitle(display, kTitle, real));
        EXPECT_EQ(real.x, 0);
        EXPECT_EQ(real.y, 0);
        EXPECT_EQ(real.width, 1280);
        EXPECT_EQ(real.height, 720);
        Rect client;
        ASSERT_TRUE(GetClientRect(window.id, client));
        EXPECT_EQ(client, (Rect{0, 0, 1280, 720}));
    }
}

} // namespace
