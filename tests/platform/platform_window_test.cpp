// The headless windowing backend: geometry, the queue, default processing,
// and the Win32-style translation of injected input.
#include "platform/Signals.h"
#include "platform/Window.h"
#include "platform/WindowTesting.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace vx::platform;

// WS_CAPTION is the style that gives the window its frame; the geometry test shows that WS_SYSMENU
// without it adds none.
constexpr std::uint32_t kCaptioned = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

// Takes messages until the queue is empty. Tests use it both to read what an action produced and,
// with the result ignored, to throw away earlier messages so that later counts are exact.
std::vector<WindowMessage> Drain()
{
    std::vector<WindowMessage> out;
    WindowMessage m;
    while (PeekWindowMessage(m)) out.push_back(m);
    return out;
}

// The messages without the cursor queries that precede mouse messages.
std::vector<std::uint32_t> Kinds(const std::vector<WindowMessage>& list)
{
    std::vector<std::uint32_t> out;
    for (const WindowMessage& m : list)
        if (m.message != WM_SETCURSOR) out.push_back(m.message);
    return out;
}

struct HeadlessWindow : ::testing::Test {
    WindowId window = 0;
    void SetUp() override
    {
        ASSERT_TRUE(InitWindowing());
        RegisterWindowClass("TestClass");
        // The outer size is chosen for a round client area: 816 less 8 on either side is 800, and
        // 639 less 31 above and 8 below is 600.
        window = CreateWindow("TestClass", kCaptioned, 100, 50, 816, 639);
        ASSERT_NE(window, 0u);
        // Showing leaves messages in the queue. Tests that count messages drain them first, except
        // the one that checks these very messages.
        ShowWindow(window, SW_SHOW);
    }
};

TEST_F(HeadlessWindow, GeometryOfTheVirtualDesktop)
{
    Rect work;
    ASSERT_TRUE(GetWorkArea(work));
    EXPECT_EQ(work, (Rect{0, 0, 1920, 1040}));
    CDisplayMode desktop;
    ASSERT_TRUE(GetDesktopMode(desktop));
    // The third number is the depth: 1 goes with 32 bits and 0 with 16, as the display change test
    // shows.
    EXPECT_EQ(desktop, (CDisplayMode{1920, 1080, 1}));
    const std::vector<CDisplayMode> modes = EnumerateDisplayModes();
    ASSERT_FALSE(modes.empty());
    EXPECT_EQ(modes.front(), desktop);

    Rect r{0, 0, 800, 600};
    AdjustWindowRect(r, kCaptioned);
    // The rectangle given is the client area and grows outwards into the window's outer edges, so
    // left and top become negative.
    EXPECT_EQ(r, (Rect{-8, -31, 808, 608}));
    Rect popup{0, 0, 800, 600};
    AdjustWindowRect(popup, WS_POPUP | WS_SYSMENU);
    EXPECT_EQ(popup, (Rect{0, 0, 800, 600}));

    Rect client;
    ASSERT_TRUE(GetClientRect(window, client));
    EXPECT_EQ(client, (Rect{0, 0, 800, 600}));
    Point pt{10, 20};
    ASSERT_TRUE(ClientToScreen(window, pt));
    // The client area starts inside the frame: 100 + 8 + 10 = 118 across and 50 + 31 + 20 = 101
    // down.
    EXPECT_EQ(pt, (Point{118, 101}));
    ScreenToClient(window, pt);
    EXPECT_EQ(pt, (Point{10, 20}));
    EXPECT_NE(GetNativeWindow(window), nullptr);
}

TEST_F(HeadlessWindow, ShowingReportsSizePlaceActivationAndPaint)
{
    // No drain comes first, since the messages under test are those that ShowWindow in SetUp left
    // behind. Their order is part of the check.
    EXPECT_EQ(Kinds(Drain()), (std::vector<std::uint32_t>{WM_SIZE, WM_MOVE, WM_ACTIVATEAPP, WM_PAINT}));
    EXPECT_TRUE(IsForegroundWindow(window));
    ShowWindow(window, SW_MINIMIZE);
    const auto list = Drain();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].message, WM_SIZE);
    EXPECT_EQ(list[0].wParam, SIZE_MINIMIZED);
    EXPECT_EQ(list[1].message, WM_ACTIVATEAPP);
    // A wParam of 0 means the application lost activation: minimizing its window also deactivates
    // it.
    EXPECT_EQ(list[1].wParam, 0u);
}

TEST_F(HeadlessWindow, DefaultProcessingOfCloseAndSystemCommands)
{
    Drain();
    WindowMessage m;
    m.window = window;
    m.message = WM_SYSCOMMAND;
    m.wParam = SC_MINIMIZE;
    // The command takes effect inside this call; the state is checked without pumping any message.
    DefaultWindowProc(m);
    EXPECT_TRUE(IsWindowMinimized(window));
    m.wParam = SC_RESTORE;
    DefaultWindowProc(m);
    EXPECT_FALSE(IsWindowMinimized(window));
    // Minimizing and restoring queue messages of their own, which would upset the counts of one
    // below.
    Drain();
    // Alt+F4 asks to close: a close command, then WM_CLOSE.
    m.message = WM_SYSKEYDOWN;
    m.wParam = VK_F4;
    DefaultWindowProc(m);
    auto list = Drain();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].message, WM_SYSCOMMAND);
    // Each step only posts the next one, and the test hands it back as a program's window
    // procedure would: the key gives WM_SYSCOMMAND, that gives WM_CLOSE, and only the default
    // handling of WM_CLOSE destroys the window. A program can therefore stop the closing at any
    // step.
    DefaultWindowProc(list[0]);
    list = Drain();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].message, WM_CLOSE);
    DefaultWindowProc(list[0]);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_FALSE(DestroyWindow(window)) << "a second destroy does nothing";
}

TEST_F(HeadlessWindow, DoubleClickNeedsTheSameButtonSoonAndNear)
{
    Drain();
    struct Press {
        int button, x, y;
        std::uint32_t time;
        std::uint32_t expected;
    };
    // Each press is judged against the row before it, so rows cannot be moved or retimed alone.
    // Both limits are inclusive: 500 ms and 2 px still pair, 501 ms (1600 to 2101) or 3 px (x 12
    // to 15) do not. The left press at 2400 is only 200 ms after the last left one, but the right
    // press between them breaks the pair.
    const Press presses[] = {
        {0, 10, 10, 1000, WM_LBUTTONDOWN}, {0, 12, 8, 1500, WM_LBUTTONDBLCLK}, // 500 ms and 2 px: a pair
        {0, 12, 8, 1600, WM_LBUTTONDOWN},                                      // the third press starts anew
        {0, 12, 8, 2101, WM_LBUTTONDOWN},                                      // 501 ms: too late
        {0, 15, 8, 2200, WM_LBUTTONDOWN},                                      // 3 px away
        {1, 15, 8, 2300, WM_RBUTTONDOWN},  {0, 15, 8, 2400, WM_LBUTTONDOWN},   // another button between
        {2, 15, 8, 2500, WM_MBUTTONDOWN},  {2, 15, 8, 2600, WM_MBUTTONDBLCLK},
    };
    for (const Press& p : presses) {
        headless::InjectMouseButton(p.button, true, p.x, p.y, p.time);
        headless::InjectMouseButton(p.button, false, p.x, p.y, p.time + 1);
        const auto kinds = Kinds(Drain());
        // Exactly a press and a release are expected: a button injected at a new place brings no
        // extra move message.
        ASSERT_EQ(kinds.size(), 2u);
        EXPECT_EQ(kinds[0], p.expected) << "press at " << p.time;
    }
}

TEST_F(HeadlessWindow, MouseMessagesCarryButtonsAndModifiers)
{
    Drain();
    headless::InjectKey(VK_SHIFT, true);
    // Button 1 is the right one. The x of -3 lies left of the client area, to check that
    // coordinates keep their sign when packed into 16 bits.
    headless::InjectMouseButton(1, true, -3, 70);
    headless::InjectMouseMove(-3, 71);
    headless::InjectMouseWheel(-240);
    auto list = Drain();
    std::vector<WindowMessage> mouse;
    // The range leaves out the Shift key's own message and the cursor queries.
    for (const auto& m : list)
        if (m.message >= WM_MOUSEMOVE && m.message <= WM_MOUSEWHEEL) mouse.push_back(m);
    ASSERT_EQ(mouse.size(), 3u);
    // The button being pressed is already counted in its own message, next to the held Shift.
    EXPECT_EQ(mouse[0].wParam, MK_RBUTTON | MK_SHIFT);
    EXPECT_EQ(LParamX(mouse[0].lParam), -3);
    EXPECT_EQ(LParamY(mouse[0].lParam), 70);
    EXPECT_EQ(mouse[1].message, WM_MOUSEMOVE);
    // The wheel message shares its wParam: the signed distance is in the high word, the buttons
    // and modifiers in the low word.
    EXPECT_EQ(static_cast<std::int16_t>(HiWord(mouse[2].wParam)), -240);
    EXPECT_EQ(LoWord(mouse[2].wParam), MK_RBUTTON | MK_SHIFT);
    // The wheel was injected without a position, so it takes the last pointer place, client (-3,
    // 71). On the screen that is 100 + 8 - 3 = 105 and 50 + 31 + 71 = 152.
    Point screen{-3, 71};
    ClientToScreen(window, screen);
    EXPECT_EQ(LParamX(mouse[2].lParam), screen.x) << "the wheel's point is on the screen";
}

TEST_F(HeadlessWindow, KeysBecomeKeyAndCharacterMessages)
{
    Drain();
    struct Step {
        int vk;
        bool down;
    };
    // Plays the steps and returns the resulting pairs of message and wParam. Key state lives in
    // the backend and carries over from one call to the next, so a modifier left down changes what
    // later calls return.
    const auto messages = [&](std::initializer_list<Step> steps) {
        for (const Step& s : steps) headless::InjectKey(s.vk, s.down);
        std::vector<std::pair<std::uint32_t, std::uint32_t>> out;
        for (const auto& m : Drain()) out.push_back({m.message, m.wParam});
        return out;
    };
    using Pairs = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
    // Alt alone makes system keys; with Ctrl (AltGr) they are plain keys.
    EXPECT_EQ(messages({{VK_MENU, true}, {'X', true}, {'X', false}, {VK_MENU, false}}),
              (Pairs{{WM_SYSKEYDOWN, VK_MENU}, {WM_SYSKEYDOWN, 'X'}, {WM_SYSKEYUP, 'X'}, {WM_SYSKEYUP, VK_MENU}}));
    // Ctrl goes down first, so even the Alt press itself arrives as a plain WM_KEYDOWN.
    EXPECT_EQ(messages({{VK_CONTROL, true}, {VK_MENU, true}, {'P', true}}),
              (Pairs{{WM_KEYDOWN, VK_CONTROL}, {WM_KEYDOWN, VK_MENU}, {WM_KEYDOWN, 'P'}}));
    EXPECT_TRUE(IsKeyDown(VK_CONTROL) && IsKeyDown(VK_MENU) && IsKeyDown('P'));
    // Called only to let the keys go; with Ctrl and Alt still held the cases below would give
    // other messages.
    messages({{'P', false}, {VK_MENU, false}, {VK_CONTROL, false}});
    EXPECT_FALSE(IsKeyDown(VK_CONTROL));
    // F10 is a system key; Enter, Escape and Ctrl+C type characters.
    EXPECT_EQ(messages({{VK_F10, true}}), (Pairs{{WM_SYSKEYDOWN, VK_F10}}));
    // The character follows directly after its own key, before the next key's message.
    EXPECT_EQ(messages({{VK_RETURN, true}, {VK_ESCAPE, true}}),
              (Pairs{{WM_KEYDOWN, VK_RETURN}, {WM_CHAR, 13}, {WM_KEYDOWN, VK_ESCAPE}, {WM_CHAR, 27}}));
    // Ctrl with a letter types the letter's place in the alphabet, so C gives 3.
    EXPECT_EQ(messages({{VK_CONTROL, true}, {'C', true}, {VK_CONTROL, false}}),
              (Pairs{{WM_KEYDOWN, VK_CONTROL}, {WM_KEYDOWN, 'C'}, {WM_CHAR, 3}, {WM_KEYUP, VK_CONTROL}}));
    // Either Shift holds VK_SHIFT.
    messages({{VK_LSHIFT, true}, {VK_RSHIFT, true}, {VK_LSHIFT, false}});
    // The left Shift is up again, but the right one still holds the common key.
    EXPECT_TRUE(IsKeyDown(VK_SHIFT));
    messages({{VK_RSHIFT, false}});
    EXPECT_FALSE(IsKeyDown(VK_SHIFT));
    // Injected text makes character messages without key messages. The first character lies beyond
    // 16 bits and takes two of them, so two characters give three messages.
    headless::InjectText(u"\U0001F600a");
    const auto chars = Drain();
    ASSERT_EQ(chars.size(), 3u);
    EXPECT_EQ(chars[0].wParam, 0xD83Du);
    EXPECT_EQ(chars[1].wParam, 0xDE00u);
    EXPECT_EQ(chars[2].wParam, static_cast<std::uint32_t>('a'));
}

TEST_F(HeadlessWindow, MovingThePointerOverTheWindowMakesAMove)
{
    Drain();
    Point screen{300, 300};
    ASSERT_TRUE(SetCursorPos(screen));
    auto kinds = Kinds(Drain());
    EXPECT_EQ(kinds, std::vector<std::uint32_t>{WM_MOUSEMOVE});
    // This point is above the window, whose top edge is at y = 50, so no move is reported.
    SetCursorPos({5000, 10});
    EXPECT_TRUE(Drain().empty());
    // A clipped pointer stays inside the clip.
    const Rect clip{200, 200, 400, 400};
    ClipCursor(&clip);
    SetCursorPos({5000, 10});
    Point now;
    GetCursorPos(now);
    // The right and bottom edges of the clip are exclusive: x goes from 5000 to 399, the last
    // column inside, and y from 10 to 200.
    EXPECT_EQ(now, (Point{399, 200}));
    // Null lifts the clip, which would otherwise go on confining the pointer.
    ClipCursor(nullptr);
}

TEST_F(HeadlessWindow, FullScreenNeedsAKnownMode)
{
    // Only a listed mode is accepted, and 1234 by 567 is not in the list.
    EXPECT_FALSE(SetWindowFullscreen(window, true, 1234, 567));
    EXPECT_TRUE(SetWindowFullscreen(window, true, 1280, 720));
    Rect client;
    GetClientRect(window, client);
    EXPECT_EQ(client.right, 1280);
    EXPECT_TRUE(IsWindowFullscreen(window));
    // Leaving full screen needs no mode, so a size of 0 by 0 is accepted here.
    EXPECT_TRUE(SetWindowFullscreen(window, false, 0, 0));
}

TEST_F(HeadlessWindow, ModesComeLargestFirstDeeperFirstWithoutDuplicates)
{
    // The list belongs to the backend and not to the window, so it is kept here and put back at
    // the end for whatever runs next.
    const std::vector<CDisplayMode> listed = EnumerateDisplayModes();
    // Seven modes go in and five come out: the second 1024x768 at depth 1 and the second 800x600
    // at depth 0 are dropped. The two depths of 800x600 are different modes and both stay, the
    // deeper one first.
    headless::SetDisplayModes(
        {{800, 600, 0}, {1024, 768, 1}, {800, 600, 1}, {1024, 768, 1}, {1024, 600, 0}, {640, 480, 1}, {800, 600, 0}});
    EXPECT_EQ(EnumerateDisplayModes(),
              (std::vector<CDisplayMode>{{1024, 768, 1}, {1024, 600, 0}, {800, 600, 1}, {800, 600, 0}, {640, 480, 1}}));
    headless::SetDisplayModes(listed);
}

TEST_F(HeadlessWindow, DisplayChangeCarriesTheDepthAndSize)
{
    struct Case {
        CDisplayMode mode;
        std::uint32_t wParam;
    };
    // The mode's depth number is turned into bits per pixel for wParam, 1 into 32 and 0 into 16,
    // while lParam packs the width and height.
    for (const Case& c : {Case{{1600, 900, 1}, 32}, Case{{1024, 768, 0}, 16}}) {
        Drain();
        headless::InjectDisplayChange(c.mode);
        std::vector<WindowMessage> changes;
        for (const WindowMessage& m : Drain())
            if (m.message == WM_DISPLAYCHANGE) changes.push_back(m);
        ASSERT_EQ(changes.size(), 1u);
        EXPECT_EQ(changes[0].window, window);
        EXPECT_EQ(changes[0].wParam, c.wParam);
        EXPECT_EQ(changes[0].lParam, MakeLParam(c.mode.Width, c.mode.Height));
        CDisplayMode desktop;
        // The injected change also becomes the current desktop mode, not just a message about one.
        ASSERT_TRUE(GetDesktopMode(desktop));
        EXPECT_EQ(desktop, c.mode);
    }
    // Puts back the desktop that the geometry test expects.
    headless::SetDesktopMode({1920, 1080, 1});
}

TEST(PlatformMessages, RegisteredNamesAndTermination)
{
    const std::uint32_t a = RegisterWindowMessage(u"NotifyGarden");
    EXPECT_GE(a, kFirstRegisteredMessage);
    // The same name gives the same number each time, which is how separate callers agree on a
    // message. An empty name gets 0, the sign of failure.
    EXPECT_EQ(RegisterWindowMessage(u"NotifyGarden"), a);
    EXPECT_NE(RegisterWindowMessage(u"NotifyOther"), a);
    EXPECT_EQ(RegisterWindowMessage(u""), 0u);

    RegisterWindowClass("C");
    // This window is not shown, so it adds no messages of its own and the count of one below is
    // exact.
    const WindowId w = CreateWindow("C", WS_POPUP, 0, 0, 10, 10);
    EXPECT_EQ(CreateWindow("Unregistered", WS_POPUP, 0, 0, 10, 10), 0u);
    InstallTerminationHandler();
    // raise returns only after the handler has run, so the request is already waiting when Drain
    // pumps the queue and turns it into WM_ENDSESSION.
    std::raise(SIGTERM);
    const auto list = Drain();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].window, w);
    EXPECT_EQ(list[0].message, WM_ENDSESSION);
    EXPECT_EQ(static_cast<std::uint32_t>(list[0].lParam), ENDSESSION_CLOSEAPP);
    EXPECT_TRUE(Drain().empty()) << "one request, one message";
}

TEST(PlatformMessagesDeathTest, RemovedTerminationHandlerGivesTheSignalBack)
{
    // The block runs in a child process, because success means dying from the signal. With the
    // handler removed, SIGTERM has its default effect again; if the signal were still caught, the
    // child would reach exit(0) and the check for death by SIGTERM would fail.
    EXPECT_EXIT(
        {
            InstallTerminationHandler();
            RemoveTerminationHandler();
            std::raise(SIGTERM);
            std::exit(0);
        },
        ::testing::KilledBySignal(SIGTERM), "");
}

} // namespace
