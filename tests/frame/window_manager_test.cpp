// Window messages into widget input: design-space mapping, the two phases,
// capture, the wheel, double clicks, keys and the main-window switch.
#include "tests/frame/FrameTestSupport.h"

#include "frame/InputReplay.h"
#include "graphics/cursor/CursorManager.h"
#include "platform/WindowTesting.h"

#include <gtest/gtest.h>

namespace {

using namespace vx;
using core::CWindowManager;
namespace p = vx::platform;
using Strings = std::vector<std::string>;

// Feeds window messages to the window manager and compares the strings that a recording window
// writes down for each input event. Most tests call HandleMessage directly, which skips the queue;
// those about double clicks and keys inject input and Pump it through. Coordinates reach the
// widget as (client - viewport origin) / scale, so a test that changes the viewport changes every
// expected point. The window manager belongs to the application, while the fakes own the log that
// the windows write to, so the fakes are declared first and outlive both.
struct WindowManagerTest : ::testing::Test {
    test::FrameEnvironment env;
    test::FakeServices fakes;
    std::unique_ptr<test::TestApplication> app;
    boost::intrusive_ptr<test::RecordingWindow> window;
    CWindowManager* wm = nullptr;

    void SetUp() override
    {
        env.WriteGameXml("product=\"Garden\"");
        env.UsePack();
        app = std::make_unique<test::TestApplication>();
        fakes.InstallInto(*app);
        ASSERT_TRUE(app->Init());
        ASSERT_TRUE(app->SetScreenMode(false, true, 1280, 720));
        wm = app->GetWindowManager();
        window = boost::intrusive_ptr<test::RecordingWindow>(new test::RecordingWindow(fakes.log));
        app->SetMainWindow(window);
        // SetMainWindow only makes the window pending; Update puts it in place. Pump then drains
        // the messages left from opening the window, and the recorded input is cleared so that
        // each test starts empty.
        wm->Update();
        app->Pump();
        window->input.clear();
        // Origin 0,0 and scale 1 make design points equal client points, so tests that keep this
        // viewport can read coordinates straight off.
        wm->SetViewport({0.0f, 0.0f, 1280.0f, 720.0f}, {1.0f, 1.0f});
    }

    void Handle(std::uint32_t message, int x, int y, std::uint32_t wParam = 0)
    {
        wm->HandleMessage(0, message, wParam, p::MakeLParam(x, y));
    }
};

TEST_F(WindowManagerTest, ClientPointsMapIntoTheDesignSpace)
{
    // With this viewport, client 580,320 becomes (580 - 100) / 0.5 = 960 and (320 - 50) / 0.5 =
    // 540.
    wm->SetViewport({100.0f, 50.0f, 960.0f, 540.0f}, {0.5f, 0.5f});
    Handle(p::WM_LBUTTONDOWN, 580, 320);
    Handle(p::WM_LBUTTONUP, 580, 320);
    // A press on the bar above the picture keeps its place; a move there is
    // clamped to the picture's edge.
    Handle(p::WM_LBUTTONDOWN, 100, 30);
    Handle(p::WM_MOUSEMOVE, 100, 30);
    // Client 100,30 lies 20 pixels above the picture: (30 - 50) / 0.5 = -40 for the press, while
    // the move is clamped to 0. The cursor manager is given the clamped point.
    EXPECT_EQ(window->input, (Strings{"down0 960,540 0", "up0 960,540 0", "down0 0,-40 0", "move 0,0 0"}));
    EXPECT_EQ(window->phase1, 4) << "every pointer event reaches phase 1 too";
    EXPECT_EQ(app->GetCursorManager().GetMousePosition(), misc::IntVector(0, 0));
    EXPECT_EQ(wm->DesignToWindow({960, 540}), misc::IntVector(580, 320));
}

TEST_F(WindowManagerTest, DivisionsByTheScaleTruncateAsInDouble)
{
    // As a float, 2/3 is slightly too large, so 640 divided by it in double is about 959.99997 and
    // truncates to 959. A float division would round to 960 first, so changing the type shifts the
    // point by one.
    wm->SetViewport({0.0f, 0.0f, 1280.0f, 720.0f}, {2.0f / 3.0f, 2.0f / 3.0f});
    Handle(p::WM_LBUTTONDOWN, 640, 0);
    ASSERT_EQ(window->input.size(), 1u);
    EXPECT_EQ(window->input[0], "down0 959,0 0");
}

TEST_F(WindowManagerTest, InFullScreenThePointerIsKeptOnThePicture)
{
    ASSERT_TRUE(app->SetScreenMode(true, true, 0, 0));
    wm->SetViewport({160.0f, 0.0f, 960.0f, 720.0f}, {0.5f, 0.5f});
    while (p::PendingMessageCount()) app->Pump();
    // The picture starts at x = 160, so client x = 20 is on the left bar. The pointer is put on
    // the nearest picture point, 160,100, and the window hears nothing until the move from there
    // arrives as (160 - 160) / 0.5 = 0 and 100 / 0.5 = 200.
    Handle(p::WM_MOUSEMOVE, 20, 100);
    EXPECT_TRUE(window->input.empty()) << "no move for the bar";
    p::Point cursor;
    p::GetCursorPos(cursor);
    p::Point expected{160, 100};
    p::ClientToScreen(app->Platform().GetWindowHandle(), expected);
    EXPECT_EQ(cursor, expected);
    // The system answers with a move onto the picture.
    app->Pump();
    EXPECT_EQ(window->input, Strings{"move 0,200 0"});
}

TEST_F(WindowManagerTest, CaptureHoldsUntilEveryButtonIsUp)
{
    Handle(p::WM_LBUTTONDOWN, 10, 10);
    EXPECT_TRUE(wm->IsMouseCaptured());
    EXPECT_EQ(p::GetCapture(), app->Platform().GetWindowHandle());
    // The press count goes 1, 2, 1, 0 over these four messages, and capture ends only when it is
    // back at 0, not at the first release.
    Handle(p::WM_RBUTTONDOWN, 10, 10);
    Handle(p::WM_LBUTTONUP, 10, 10);
    EXPECT_TRUE(wm->IsMouseCaptured());
    EXPECT_EQ(wm->GetPressCount(), 1);
    Handle(p::WM_RBUTTONUP, 10, 10);
    EXPECT_FALSE(wm->IsMouseCaptured());
    EXPECT_EQ(p::GetCapture(), 0u);
    // A release whose press came from outside drives the count below zero.
    Handle(p::WM_LBUTTONUP, 10, 10);
    EXPECT_EQ(wm->GetPressCount(), -1);
    // Releasing the capture also resets the count. Left at -1, it would make the next press count
    // as 0.
    wm->ReleaseMouseCapture();
    EXPECT_EQ(wm->GetPressCount(), 0);
}

TEST_F(WindowManagerTest, WheelCountsWholeNotches)
{
    const auto wheel = [&](int delta) {
        p::Point screen{30, 40};
        p::ClientToScreen(app->Platform().GetWindowHandle(), screen);
        // Wheel messages carry screen coordinates, unlike the other mouse messages, hence the
        // conversion above. The cast keeps the bits of a negative delta in the high word of
        // wParam.
        wm->HandleMessage(0, p::WM_MOUSEWHEEL, p::MakeWParam(0, static_cast<std::uint16_t>(delta)),
                          p::MakeLParam(screen.x, screen.y));
    };
    wheel(120);
    wheel(-240);
    wheel(60);
    // The delta is divided by 120 and truncated: 120 gives 1, -240 gives -2, and the half notch of
    // 60 still arrives, as a wheel event of 0.
    EXPECT_EQ(window->input, (Strings{"wheel1 30,40 0", "wheel-2 30,40 0", "wheel0 30,40 0"}));
}

TEST_F(WindowManagerTest, DoubleClicksPerButtonFromInjectedInput)
{
    struct Case {
        int button;
        Strings expected;
    };
    // The second press differs by button: the left one becomes a double click, the right one a
    // plain press again, and the middle one is dropped, so only its release is seen.
    const Case cases[] = {
        {0, {"down0 5,5 0", "up0 5,5 0", "dbl 5,5 0", "up0 5,5 0"}},
        {1, {"down1 5,5 0", "up1 5,5 0", "down1 5,5 0", "up1 5,5 0"}},
        {2, {"down2 5,5 0", "up2 5,5 0", "up2 5,5 0"}},
    };
    std::uint32_t t = 1000;
    for (const Case& c : cases) {
        window->input.clear();
        // Five seconds between cases keep one button's clicks from pairing with the previous ones;
        // within a case the second press follows the first by 100 ms.
        t += 5000;
        p::headless::InjectMouseButton(c.button, true, 5, 5, t);
        p::headless::InjectMouseButton(c.button, false, 5, 5, t + 50);
        p::headless::InjectMouseButton(c.button, true, 5, 5, t + 100);
        p::headless::InjectMouseButton(c.button, false, 5, 5, t + 150);
        app->Pump();
        EXPECT_EQ(window->input, c.expected) << "button " << c.button;
    }
}

TEST_F(WindowManagerTest, KeysCarryCodesAndModifiers)
{
    p::headless::InjectKey(p::VK_SHIFT, true);
    p::headless::InjectKey('A', true);
    p::headless::InjectText(u"A");
    p::headless::InjectKey('A', false);
    p::headless::InjectKey(p::VK_SHIFT, false);
    p::headless::InjectKey(p::VK_F1 + 4, true);
    p::headless::InjectKey(p::VK_OEM_1, true);
    app->Pump();
    // Shift has no key code of its own and reports 0, but its modifier is already set on its own
    // press and already gone on its own release. F5 is 10015 + 4 = 10019, and a key without a code
    // still sends an event with 0.
    EXPECT_EQ(window->input, (Strings{"keydown 0 1", "keydown 65 1", "char 65 1", "keyup 65 1", "keyup 0 0",
                                      "keydown 10019 0", "keydown 0 0"}));
    EXPECT_EQ(window->phase1, 0) << "keys reach phase 0 only";
}

TEST(KeyCodes, TableOfVirtualKeys)
{
    const std::pair<int, int> table[] = {
        {'0', 48},
        {'9', 57},
        {'A', 65},
        {'Z', 90},
        {p::VK_LEFT, 10000},
        {p::VK_RIGHT, 10001},
        {p::VK_UP, 10002},
        {p::VK_DOWN, 10003},
        {p::VK_HOME, 10004},
        {p::VK_END, 10005},
        {p::VK_PRIOR, 10006},
        {p::VK_NEXT, 10007},
        {p::VK_INSERT, 10008},
        {p::VK_DELETE, 10009},
        {p::VK_SPACE, 10010},
        {p::VK_BACK, 10011},
        {p::VK_RETURN, 10012},
        {p::VK_TAB, 10013},
        {p::VK_ESCAPE, 10014},
        {p::VK_F1, 10015},
        {p::VK_F12, 10026},
        {p::VK_OEM_2, 10027},
        {p::VK_OEM_MINUS, 10029},
        {p::VK_OEM_PLUS, 10030},
        {p::VK_OEM_1, 0},
        {p::VK_F1 + 12, 0},
        {'a', 0},
        {p::VK_SHIFT, 0},
        {0, 0},
        {-5, 0},
        {100000, 0},
    };
    // Keys outside the table, including negative and very large values, must give 0 instead of
    // reading out of range. Lower-case 'a' is 0 because virtual key codes for letters are the
    // capitals; that number belongs to a keypad key.
    for (const auto& [vk, code] : table) EXPECT_EQ(CWindowManager::VirtualKeyToKeyCode(vk), code) << vk;
}

TEST_F(WindowManagerTest, ReplayingIgnoresRealInput)
{
    core::CInputPlayer& player = core::CInputPlayer::Instance();
    const std::vector<core::InputRecord> records{{5000, 2, 0, 0}};
    const std::vector<unsigned char> bytes = core::EncodeInputRecords(records);
    ASSERT_TRUE(player.LoadFromMemory(bytes.data(), bytes.size()));
    player.Start(0);
    Handle(p::WM_LBUTTONDOWN, 10, 10);
    Handle(p::WM_MOUSEMOVE, 10, 10);
    wm->HandleMessage(0, p::WM_KEYDOWN, 'A', 0);
    EXPECT_TRUE(window->input.empty());
    // Ignored presses must not be counted either, or the capture count would be off once the
    // replay stops.
    EXPECT_EQ(wm->GetPressCount(), 0);
    // The player is a single shared instance, so it has to be stopped here, or real input would
    // stay ignored in later tests too.
    player.Stop();
    Handle(p::WM_LBUTTONDOWN, 10, 10);
    EXPECT_EQ(window->input.size(), 1u);
}

TEST_F(WindowManagerTest, DisabledWindowIsLeftAloneHiddenOneIsNot)
{
    fakes.log.Clear();
    window->SetFlags(gui::CBaseWidget::kDisabled);
    wm->Update();
    wm->Draw(app->GetRenderer());
    Handle(p::WM_LBUTTONDOWN, 10, 10);
    wm->HandleMessage(0, p::WM_KEYDOWN, 'A', 0);
    EXPECT_TRUE(fakes.log.calls.empty());
    EXPECT_TRUE(window->input.empty());
    // SetFlags replaces the earlier flags, so the window is no longer disabled here, only hidden.
    // It is then updated, drawn and given the press like a visible one.
    window->SetFlags(gui::CBaseWidget::kHidden);
    wm->Update();
    wm->Draw(app->GetRenderer());
    Handle(p::WM_LBUTTONDOWN, 10, 10);
    EXPECT_EQ(fakes.log.calls, (Strings{"window.update", "window.render"}));
    EXPECT_EQ(window->input.size(), 1u);
}

TEST_F(WindowManagerTest, PendingWindowTakesOverAtTheNextUpdate)
{
    fakes.log.Clear();
    auto second = boost::intrusive_ptr<test::RecordingWindow>(new test::RecordingWindow(fakes.log));
    auto third = boost::intrusive_ptr<test::RecordingWindow>(new test::RecordingWindow(fakes.log));
    app->SetMainWindow(second);
    app->SetMainWindow(third); // replaces the pending one, which never shows
    Handle(p::WM_LBUTTONDOWN, 10, 10);
    EXPECT_EQ(window->input.size(), 1u) << "input goes to the old window until the switch";
    wm->Update();
    // The old window is hidden before the new one is shown, and the new one gets its update in the
    // same call. All three windows share this log, so a single show proves that the second never
    // appeared.
    EXPECT_EQ(fakes.log.calls, (Strings{"window.hide", "window.show", "window.update"}));
    EXPECT_EQ(app->GetMainWindow(), third);
    EXPECT_TRUE(second->input.empty());
    // A window that marks itself removed is dropped; nothing is drawn then.
    third->SetFlags(gui::CBaseWidget::kRemoved);
    wm->Update();
    EXPECT_EQ(app->GetMainWindow(), nullptr);
    fakes.log.Clear();
    wm->Draw(app->GetRenderer());
    EXPECT_TRUE(fakes.log.calls.empty());
}

TEST_F(WindowManagerTest, PhaseOneIsSkippedWhenPhaseZeroDisablesTheWindow)
{
    struct Disabling : test::RecordingWindow {
        using RecordingWindow::RecordingWindow;
        // Records the phase 0 press before it sets the flag, so the test can tell one delivered
        // phase from none. The flag has to be looked at again between the phases for phase 1 to be
        // left out.
        bool OnMouseDown(const misc::IntVector& pt, int b, int m, bool phase) override
        {
            RecordingWindow::OnMouseDown(pt, b, m, phase);
            SetFlags(kDisabled);
            return false;
        }
    };
    auto w = boost::intrusive_ptr<Disabling>(new Disabling(fakes.log));
    app->SetMainWindow(w);
    wm->Update();
    Handle(p::WM_LBUTTONDOWN, 10, 10);
    EXPECT_EQ(w->input.size(), 1u);
    EXPECT_EQ(w->phase1, 0);
}

TEST_F(WindowManagerTest, ListenersSeePointerInputFirst)
{
    struct Listener : core::IInputListener {
        Strings seen;
        void OnPress(const Points& pts, std::uint32_t) override { seen.push_back("press " + std::to_string(pts[0].X)); }
        void OnMove(const Points&, std::uint32_t) override { seen.push_back("move"); }
        void OnRelease(const Points&, std::uint32_t) override { seen.push_back("release"); }
        void OnUpdate() override { seen.push_back("update"); }
        void Reset() override
        {
            seen.push_back("reset");
            m_State = 0;
        }
        void Finish() { m_State = 4; }
    };
    auto l = std::make_shared<Listener>();
    wm->GetListeners().Add(l);
    wm->GetListeners().Add(l);
    // Adding the same listener twice keeps one entry; otherwise each press below would be reported
    // twice.
    EXPECT_EQ(wm->GetListeners().Items().size(), 1u);
    wm->SetViewport({100.0f, 0.0f, 960.0f, 540.0f}, {0.5f, 0.5f});
    Handle(p::WM_LBUTTONDOWN, 150, 10);
    // State 4 marks the listener as finished: the next Update calls Reset, which puts the state
    // back to 0, and no "update" is recorded.
    l->Finish();
    wm->Update();
    Handle(p::WM_MOUSEMOVE, 150, 10);
    Handle(p::WM_LBUTTONDOWN, 150, 10);
    // Listeners get client points back from the design point.
    EXPECT_EQ(l->seen, (Strings{"press 150", "reset", "press 150"}));
    wm->GetListeners().RemoveAll(l);
    EXPECT_FALSE(wm->GetListeners().Contains(l));
}

} // namespace
