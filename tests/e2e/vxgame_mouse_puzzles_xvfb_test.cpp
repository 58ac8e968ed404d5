// The release vxgame on an X server of the test's own, its puzzles played
// with the mouse as a player plays them: pointer motion, presses and releases
// injected through XTest (xdotool) in real time, at the screen points where the
// demo's pictures put things, and the rosary's beads found on screenshots by
// their colours. The bricks are slid along their rows by drags, the cake is
// decorated by its recipe card (each piece picked and set down, the rose from
// under the lid through the strip), and the beads are dragged along their
// strings to the rings of their colours; the coupled rings are turned by drags
// along their bands, planned from where the screenshots show their marks.
// Each solve is read in the game's log; every wait is for what the screen or
// the log shows, so a loaded machine only makes it slower.
#include "game/app/Version.h"
#include "tests/e2e/PuzzleHallReplay.h"
#include "tests/support/Screenshot.h"
#include "tests/support/XInput.h"
#include "tests/support/Xvfb.h"
#include "tools/demogen/RosaryPictures.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace hall = vx::test::puzzlehall;
using hall::Point;
using vx::platform::CChildProcess;
using vx::test::RgbImage;

constexpr const char* kTitle = "Lanterns of Vellmora";
constexpr const char* kUid = "xmouse01";

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

class MousePlay : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!vx::test::CanCaptureScreen()) GTEST_SKIP() << "xwd is not available";
        if (!vx::test::CanInjectInput()) GTEST_SKIP() << "xdotool is not available";
        if (!x.Start(1920, 1080)) GTEST_SKIP() << "Xvfb is not available";
        // Normal difficulty, tutorials off, full screen.
        home.WriteProfile(kUid, "Player", 1, 2);
        ASSERT_TRUE(game.Start({vx::test::kGame, game::kDemoControlsOption},
                               home.Environment(vx::test::ChildOnDisplay(x.Display(), vx::test::kSuppressions))));
        ASSERT_TRUE(home.WaitForFirstFrame(game, 120000));
        vx::test::WindowGeometry window;
        ASSERT_TRUE(vx::test::WindowGeometryByTitle(x.Display(), kTitle, window));
        m_Left = window.x;
        m_Top = window.y;
        m_Scale = static_cast<double>(window.width) / 1920.0;
    }
    void TearDown() override
    {
        if (!game.IsRunning()) return;
        EXPECT_TRUE(game.Terminate());
        EXPECT_TRUE(game.Wait(30000));
    }

    // A design point of the game's 1920 by 1080 picture on the screen.
    int ScreenX(int x) const { return m_Left + static_cast<int>(std::lround(x * m_Scale)); }
    int ScreenY(int y) const { return m_Top + static_cast<int>(std::lround(y * m_Scale)); }
    void MoveTo(Point p) { ASSERT_TRUE(vx::test::MovePointer(x.Display(), ScreenX(p.x), ScreenY(p.y))); }
    // A click as a mouse makes it: there, a rest, the press, the release.
    void Click(Point p)
    {
        MoveTo(p);
        Pause(120);
        ASSERT_TRUE(vx::test::PressPointer(x.Display()));
        Pause(80);
        ASSERT_TRUE(vx::test::ReleasePointer(x.Display()));
        Pause(250);
    }
    void ClickIn(Point scene) { Click(hall::InCloseup(scene.x, scene.y)); }
    // The press at the first point, motions in steps to the last, the release there.
    void Drag(const std::vector<Point>& path)
    {
        MoveTo(path.front());
        Pause(150);
        ASSERT_TRUE(vx::test::PressPointer(x.Display()));
        Pause(150);
        for (std::size_t i = 1; i < path.size(); ++i) {
            MoveTo(path[i]);
            Pause(40);
        }
        Pause(150);
        ASSERT_TRUE(vx::test::ReleasePointer(x.Display()));
        Pause(300);
    }
    // A straight drag in the close-up, in eight steps.
    void DragIn(Point from, Point to)
    {
        std::vector<Point> path;
        for (int i = 0; i <= 8; ++i)
            path.push_back(hall::InCloseup(from.x + (to.x - from.x) * i / 8, from.y + (to.y - from.y) * i / 8));
        Drag(path);
    }

    RgbImage Shot()
    {
        RgbImage shot;
        std::string error;
        EXPECT_TRUE(vx::test::CaptureScreen(x.Display(), shot, error)) << error;
        return shot;
    }
    // The design point's colour on a screenshot.
    std::uint32_t At(const RgbImage& shot, int x, int y) const { return shot.At(ScreenX(x), ScreenY(y)); }
    // Watches the screen; when the wait fails, the screen is kept as
    // artefacts/mouse_puzzles.ppm in the build tree.
    bool Look(const std::function<bool(const RgbImage&)>& satisfied, int timeoutMs = 60000)
    {
        if (vx::test::WatchScreen(
                x.Display(), [&] { return game.IsRunning(); }, satisfied, timeoutMs))
            return true;
        KeepScreen();
        return false;
    }
    void KeepScreen()
    {
        std::filesystem::create_directories(VX_BINARY_DIR "/artefacts");
        if (FILE* f = std::fopen(VX_BINARY_DIR "/artefacts/mouse_puzzles.ppm", "wb")) {
            const std::string ppm = vx::test::EncodePpm(Shot());
            std::fwrite(ppm.data(), 1, ppm.size(), f);
            std::fclose(f);
        }
    }
    // A 1200 by 900 close-up is open while its red close button shows at its
    // frame's top right corner (centred on (1560, 72), its cross white).
    bool CloseupShown(const RgbImage& shot) const
    {
        for (const int x : {1552, 1568}) {
            const std::uint32_t c = At(shot, x, 72);
            if (((c >> 16) & 0xFF) < 110 || ((c >> 8) & 0xFF) > 80) return false;
        }
        return true;
    }
    void Open(Point door)
    {
        ASSERT_TRUE(Look([&](const RgbImage& s) { return !CloseupShown(s); })) << "a close-up is still open";
        Click(door);
        ASSERT_TRUE(Look([&](const RgbImage& s) { return CloseupShown(s); })) << "no close-up behind that door";
        Pause(1500); // its fade-in
    }
    // Beside the frame, once the close-up (or its finish) leaves it open.
    void Leave()
    {
        if (!CloseupShown(Shot())) return;
        Click(hall::kBesideCloseup);
        ASSERT_TRUE(Look([&](const RgbImage& s) { return !CloseupShown(s); })) << "the close-up stays";
        Pause(500);
    }
    void Solved(const char* type)
    {
        if (!home.WaitForLog(std::string("[game][1]: ") + type + ": solved", 90000)) KeepScreen();
        ASSERT_TRUE(home.WaitForLog(std::string("[game][1]: ") + type + ": solved", 1000))
            << type << " was not solved\n"
            << home.Log();
        // The finish effect runs for 4 s.
        Pause(5000);
    }

    // The engine's controls' "Play", then the hall's door to the puzzle hall,
    // whose lock door shows its light code note once the hall is on top.
    void ToPuzzleHall()
    {
        ASSERT_NO_FATAL_FAILURE(Click({260 + 752 + 150, 190 + 680 + 28}));
        ASSERT_TRUE(home.WaitForLog("game window: level", 60000)) << home.Log();
        Pause(2000);
        ASSERT_NO_FATAL_FAILURE(Click(hall::kPuzzleHallDoor));
        ASSERT_TRUE(Look([&](const RgbImage& s) {
            return vx::test::MeanBrightness(s, ScreenX(hall::kLockDoor.x - 100), ScreenY(hall::kLockDoor.y + 90), 200,
                                            60) > 140;
        })) << "the puzzle hall did not come; window at "
            << ScreenX(0) << "," << ScreenY(0) << " to " << ScreenX(1920) << "," << ScreenY(1080);
        Pause(1000);
    }

    vx::test::XvfbServer x;
    vx::test::GameHome home;
    CChildProcess game;

private:
    int m_Left = 0, m_Top = 0;
    double m_Scale = 1.0;
};

// The beads of a string, found on a screenshot along its cord: runs of a
// bead's colour at least 30 units long (a home ring of that colour crosses
// the cord in 7), away from the heap at the string's low end. The centre of
// each such run.
std::vector<int> BeadsAlong(const RgbImage& shot, const hall::RosaryString& s,
                            const std::function<std::uint32_t(const RgbImage&, int, int)>& at)
{
    const auto beadColoured = [](std::uint32_t c) {
        for (const auto& rgb : demogen::kRosaryColours) {
            const int dr = static_cast<int>((c >> 16) & 0xFF) - rgb[0], dg = static_cast<int>((c >> 8) & 0xFF) - rgb[1],
                      db = static_cast<int>(c & 0xFF) - rgb[2];
            if (std::abs(dr) < 45 && std::abs(dg) < 45 && std::abs(db) < 45) return true;
        }
        return false;
    };
    std::vector<int> centres;
    int runStart = -1;
    for (int along = s.low - 30; along <= s.high + 31; ++along) {
        const Point p = hall::InCloseup(s.sideways ? along : s.line, s.sideways ? s.line : along);
        const bool bead = along <= s.high + 30 && beadColoured(at(shot, p.x, p.y));
        if (bead && runStart < 0) runStart = along;
        if (!bead && runStart >= 0) {
            const int centre = (runStart + along - 1) / 2;
            if (along - runStart >= 30 && centre > s.low + 30) centres.push_back(centre);
            runStart = -1;
        }
    }
    return centres;
}

TEST_F(MousePlay, TheBricksTheCakeAndTheBeadsAreSolvedWithTheMouse)
{
    ASSERT_NO_FATAL_FAILURE(ToPuzzleHall());

    // The bricks: the upright brick up out of the row, the row's brick along,
    // the lying brick right, the column's brick down.
    ASSERT_NO_FATAL_FAILURE(Open(hall::kBricksDoor));
    ASSERT_NO_FATAL_FAILURE(DragIn({450, 450}, {450, 200}));
    ASSERT_NO_FATAL_FAILURE(DragIn({200, 450}, {700, 450}));
    ASSERT_NO_FATAL_FAILURE(DragIn({1025, 450}, {1225, 450}));
    ASSERT_NO_FATAL_FAILURE(DragIn({1000, 250}, {1000, 650}));
    ASSERT_NO_FATAL_FAILURE(Solved("blocks"));
    ASSERT_NO_FATAL_FAILURE(Leave());

    // The cake by its recipe card: candles on the top tier, flowers and the
    // pink butterfly on the bottom one, the rest in the middle; the lid
    // lifted, the rose under it into the strip and from there onto its stand.
    ASSERT_NO_FATAL_FAILURE(Open(hall::kCakeDoor));
    namespace cake = demogen::cake;
    for (int i = 0; i < 18; ++i) {
        const cake::Box& tier = i < 5 ? cake::kTopTier : (i < 9 || i == 17) ? cake::kBottomTier : cake::kMiddleTier;
        const cake::Spot from = cake::DecorationSpot(i), to = tier.Centre();
        ASSERT_NO_FATAL_FAILURE(ClickIn({from.x, from.y}));
        ASSERT_NO_FATAL_FAILURE(ClickIn({to.x, to.y}));
    }
    ASSERT_NO_FATAL_FAILURE(ClickIn({cake::kLid.x, cake::kLid.y}));
    Pause(1000);
    ASSERT_NO_FATAL_FAILURE(ClickIn({cake::kLid.x, cake::kLid.y}));
    Pause(1500);
    // The strip's first cell while a close-up is open: from (510, 991), 90 by 90.
    ASSERT_NO_FATAL_FAILURE(Click({510 + 45, 991 + 45}));
    ASSERT_NO_FATAL_FAILURE(ClickIn({cake::kRoseStand.Centre().x, cake::kRoseStand.Centre().y}));
    ASSERT_NO_FATAL_FAILURE(Solved("cake"));
    ASSERT_NO_FATAL_FAILURE(Leave());

    // The police station's case frees the beads.
    ASSERT_NO_FATAL_FAILURE(Open(hall::kPoliceDoor));
    ASSERT_NO_FATAL_FAILURE(ClickIn(hall::kRosaryCase));
    Pause(500);
    ASSERT_NO_FATAL_FAILURE(Leave());
    ASSERT_NO_FATAL_FAILURE(Open(hall::kRosaryDoor));
    // String by string: every bead the screenshot shows is dragged to the
    // string's low end, where they gather in a heap (a press takes the first
    // bead of the string under it, so the heap gives them up in order); then
    // the heap's beads each to the next ring, which has its colour.
    const auto colourAt = [this](const RgbImage& shot, int x, int y) { return At(shot, x, y); };
    // The beads once they lie still: a dropped bead slides to the heap, and
    // a loaded machine draws its way late; two looks 150 ms apart show the
    // same colours all along the cord, the heap's end too.
    const auto settled = [&](const hall::RosaryString& s) {
        const auto cord = [&](const RgbImage& shot) {
            std::vector<std::uint32_t> colours;
            for (int along = s.low - 30; along <= s.high + 31; ++along) {
                const Point p = hall::InCloseup(s.sideways ? along : s.line, s.sideways ? s.line : along);
                colours.push_back(At(shot, p.x, p.y));
            }
            return colours;
        };
        RgbImage shot = Shot();
        for (int look = 0; look < 40; ++look) {
            Pause(150);
            RgbImage next = Shot();
            const bool still = cord(next) == cord(shot);
            shot = std::move(next);
            if (still) break;
        }
        return BeadsAlong(shot, s, colourAt);
    };
    for (const hall::RosaryString& s : hall::kRosaryStrings) {
        const auto on = [&s](int along) { return s.sideways ? Point{along, s.line} : Point{s.line, along}; };
        std::vector<int> beads = settled(s);
        for (int round = 0; !beads.empty() && round < 16; ++round) {
            ASSERT_NO_FATAL_FAILURE(DragIn(on(beads.front()), on(s.low - 30)));
            beads = settled(s);
        }
        EXPECT_TRUE(beads.empty()) << "beads stay off the heap of the string at " << s.line;
        for (const int home : s.homes) {
            ASSERT_NO_FATAL_FAILURE(DragIn(on(s.low), on(home)));
            settled(s);
        }
    }
    ASSERT_NO_FATAL_FAILURE(Solved("rosary"));
    ASSERT_NO_FATAL_FAILURE(Leave());

    const std::string end = home.Log();
    EXPECT_EQ(end.find("is not registered"), std::string::npos) << end;
}

// Where a ring's golden mark (across its band, at the ring's angle 0) is on
// a screenshot: the mean direction, from the rings' centre, of the mark's
// colour on the circle of that radius; false when the mark is not there.
bool MarkAngle(const RgbImage& shot, int radius, double& angle,
               const std::function<std::uint32_t(const RgbImage&, int, int)>& at)
{
    double sx = 0.0, sy = 0.0;
    int found = 0;
    for (int i = 0; i < 3600; ++i) {
        const double a = 2.0 * 3.14159265358979 * i / 3600.0;
        const Point p = hall::InCloseup(hall::kRingsCentre.x + static_cast<int>(std::lround(radius * std::cos(a))),
                                        hall::kRingsCentre.y + static_cast<int>(std::lround(radius * std::sin(a))));
        const std::uint32_t c = at(shot, p.x, p.y);
        const int r = static_cast<int>((c >> 16) & 0xFF), g = static_cast<int>((c >> 8) & 0xFF),
                  b = static_cast<int>(c & 0xFF);
        if (r > 210 && g > 170 && g < 245 && b < 140) {
            sx += std::cos(a), sy += std::sin(a);
            ++found;
        }
    }
    angle = std::atan2(sy, sx);
    return found >= 3;
}

double Wrapped(double a)
{
    while (a > 3.14159265358979) a -= 2.0 * 3.14159265358979;
    while (a <= -3.14159265358979) a += 2.0 * 3.14159265358979;
    return a;
}

TEST_F(MousePlay, TheCoupledRingsAreTurnedIntoLineByDrags)
{
    ASSERT_NO_FATAL_FAILURE(ToPuzzleHall());
    ASSERT_NO_FATAL_FAILURE(Open(hall::kMicroDoor));
    const auto colourAt = [this](const RgbImage& shot, int x, int y) { return At(shot, x, y); };
    // The radius in the middle of each ring's band.
    constexpr int kRadius[3] = {hall::kRing1Radius, 200, hall::kRing3Radius};
    const auto marks = [&](std::array<double, 3>& a) {
        const RgbImage shot = Shot();
        for (int i = 0; i < 3; ++i)
            if (!MarkAngle(shot, kRadius[i], a[static_cast<std::size_t>(i)], colourAt)) return false;
        return true;
    };
    // A drag along the ring's band from its mark by the turn, in steps of a
    // quarter radian or less, as the screen turns (y downwards).
    const auto turn = [&](int ring, double from, double by) {
        const int steps = static_cast<int>(std::ceil(std::fabs(by) / 0.25)) + 1;
        std::vector<Point> path;
        for (int i = 0; i <= steps; ++i) {
            const double a = from + by * i / steps;
            path.push_back(
                hall::InCloseup(hall::kRingsCentre.x + static_cast<int>(std::lround(kRadius[ring] * std::cos(a))),
                                hall::kRingsCentre.y + static_cast<int>(std::lround(kRadius[ring] * std::sin(a)))));
        }
        Drag(path);
    };
    // The outer ring turns the inner one against itself, the inner ring the
    // middle one against itself: with d1 and d3 the outer and inner marks
    // from the middle one, the outer ring by x and the inner by y bring both
    // to 0 for y = -(d1 + d3) / 3, x = -d1 - y; each drag is planned from
    // the marks the screen shows after the last one, until they are in line.
    std::array<double, 3> a{};
    bool inLine = false;
    for (int round = 0; round < 4 && !inLine; ++round) {
        ASSERT_TRUE(marks(a)) << "the rings' marks are not on the screen";
        double d1 = Wrapped(a[0] - a[1]), d3 = Wrapped(a[2] - a[1]);
        const double y = -(d1 + d3) / 3.0;
        ASSERT_NO_FATAL_FAILURE(turn(0, a[0], -d1 - y));
        Pause(300);
        ASSERT_TRUE(marks(a)) << "the rings' marks are not on the screen";
        d1 = Wrapped(a[0] - a[1]), d3 = Wrapped(a[2] - a[1]);
        // What the inner ring can still do for both: (d1 + y)^2 + (d3 + 2 y)^2 at its least.
        ASSERT_NO_FATAL_FAILURE(turn(2, a[2], -(d1 + 2.0 * d3) / 5.0));
        Pause(300);
        if (!marks(a)) break; // the finish effect may cover them
        inLine = std::fabs(Wrapped(a[0] - a[1])) < 0.01 && std::fabs(Wrapped(a[2] - a[1])) < 0.01;
    }
    ASSERT_NO_FATAL_FAILURE(Solved("micro"));
    ASSERT_NO_FATAL_FAILURE(Leave());
}

} // namespace
