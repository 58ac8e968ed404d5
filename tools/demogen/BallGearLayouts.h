#pragma once
// Where the puzzle hall's ball ring lock, gear train and ball routing board
// put their pieces, and the moves that solve each one. The painter draws the
// close-ups and their clues from these, the demo's quest.xml places its
// objects at them, and the tests play the solutions on the demo.
#include <array>
#include <cmath>
#include <string_view>
#include <utility>

namespace demogen {

// ---- The ball ring lock ("security") ----
namespace ballring {

// The presses that solve the demo's lock: R right, L left, E edge, C center.
inline constexpr char kSolution[] = "RREERCCR";

inline constexpr int kRingPoints = 12;
inline constexpr int kBalls = kRingPoints + 8;
inline constexpr int kCentreX = 600, kCentreY = 420, kRadius = 190;
inline constexpr int kBallSize = 52;
// The arms in the lock's track order (left, right, up, down): the ring
// point each crosses and the step from one slot to the next outward.
inline constexpr int kJunction[4] = {11, 5, 2, 8};
inline constexpr int kStep[4][2] = {{-60, 0}, {60, 0}, {0, -55}, {0, 60}};
// The colour of each arm's quarter: red left, green right, yellow above,
// blue below.
inline constexpr char kArmColour[4] = {'r', 'g', 'y', 'b'};
// The buttons' centres in a column on the right, in the lock's order:
// reset, left, right, edge, center. The close-up's lowest band lies under
// the HUD's panel, so nothing there takes presses.
inline constexpr const char* kButtons[5] = {"reset", "left", "right", "edge", "center"};
inline constexpr int kButtonX = 1080, kButtonW = 160, kButtonH = 90;
inline constexpr int kButtonY[5] = {650, 170, 290, 410, 530};

// Ring point i: point 2 on top, 5 on the right, 8 below, 11 on the left.
inline std::pair<int, int> RingPoint(int i)
{
    const double angle = (-90.0 + 30.0 * (i - 2)) * 3.14159265358979323846 / 180.0;
    return {static_cast<int>(std::lround(kCentreX + kRadius * std::cos(angle))),
            static_cast<int>(std::lround(kCentreY + kRadius * std::sin(angle)))};
}

// Slot s (0 innermost, 2 the junction, 4 outermost) of an arm.
inline std::pair<int, int> ArmSlot(int arm, int slot)
{
    const auto [x, y] = RingPoint(kJunction[arm]);
    return {x + kStep[arm][0] * (slot - 2), y + kStep[arm][1] * (slot - 2)};
}

// Ball k's place at the start: ring balls 0 to 11, then two per arm, slot
// 0 first.
inline std::pair<int, int> BallPlace(int k)
{
    return k < kRingPoints ? RingPoint(k) : ArmSlot((k - kRingPoints) / 2, (k - kRingPoints) % 2);
}

namespace detail {

// What lies on each place: the 12 ring points, then five slots per arm
// (slot 2 stands for its junction on the ring); 0 for nothing.
struct Board {
    std::array<char, kRingPoints + 20> at{};
    int level = 0;

    static int Place(int arm, int slot) { return slot == 2 ? kJunction[arm] : kRingPoints + arm * 5 + slot; }
    void Turn(int step)
    {
        std::array<char, kRingPoints> ring{};
        for (int i = 0; i < kRingPoints; ++i)
            ring[static_cast<std::size_t>((i + step + kRingPoints) % kRingPoints)] = at[static_cast<std::size_t>(i)];
        for (int i = 0; i < kRingPoints; ++i) at[static_cast<std::size_t>(i)] = ring[static_cast<std::size_t>(i)];
    }
    void Slide(int step)
    {
        if (step > 0 ? level >= 2 : level <= 0) return;
        level += step;
        for (int arm = 0; arm < 4; ++arm) {
            std::array<char, 5> slots{};
            for (int s = 0; s < 5; ++s)
                if (s + step >= 0 && s + step < 5)
                    slots[static_cast<std::size_t>(s + step)] = at[static_cast<std::size_t>(Place(arm, s))];
            for (int s = 0; s < 5; ++s)
                at[static_cast<std::size_t>(Place(arm, s))] = slots[static_cast<std::size_t>(s)];
        }
    }
    // A press, or with undo its opposite.
    void Press(char button, bool undo)
    {
        const int sign = undo ? -1 : 1;
        if (button == 'R' || button == 'L') Turn(sign * (button == 'R' ? 1 : -1));
        if (button == 'E' || button == 'C') Slide(sign * (button == 'E' ? 1 : -1));
    }
};

} // namespace detail

// The colour of the quarter ring point i lies in.
inline char QuarterOfRingPoint(int i)
{
    // Points 10, 11 and 0 lie left, 1 to 3 above, 4 to 6 right, 7 to 9 below.
    static constexpr char kQuarters[kRingPoints] = {'r', 'y', 'y', 'y', 'g', 'g', 'g', 'b', 'b', 'b', 'r', 'r'};
    return kQuarters[i];
}

// The balls' colours in scene order: every ball in its own quarter, then the
// solution undone from its last press back to its first.
inline std::array<char, kBalls> ScrambledColours()
{
    detail::Board board;
    for (int i = 0; i < kRingPoints; ++i) board.at[static_cast<std::size_t>(i)] = QuarterOfRingPoint(i);
    for (int arm = 0; arm < 4; ++arm)
        for (int s = 0; s < 2; ++s) board.at[static_cast<std::size_t>(detail::Board::Place(arm, s))] = kArmColour[arm];
    for (int p = static_cast<int>(sizeof kSolution) - 2; p >= 0; --p) board.Press(kSolution[p], true);
    std::array<char, kBalls> colours{};
    for (int k = 0; k < kBalls; ++k)
        colours[static_cast<std::size_t>(k)] =
            k < kRingPoints
                ? board.at[static_cast<std::size_t>(k)]
                : board
                      .at[static_cast<std::size_t>(detail::Board::Place((k - kRingPoints) / 2, (k - kRingPoints) % 2))];
    return colours;
}

} // namespace ballring

// ---- The gear train ("six") ----
namespace geartrain {

struct Gear {
    const char* name;
    int x, y, size;
};
// The driver r1 on axle 1 and the four targets on the axles 2, 3, 5 and 6,
// then the tray's loose gears: g1 and r2 chain the driver to the targets,
// y5 turns nothing and g2 is too big for either free axle.
inline constexpr Gear kGears[] = {
    {"shesternya_r1", 200, 450, 120},  {"shesternya_y1", 320, 340, 100}, {"shesternya_y2", 320, 560, 100},
    {"shesternya_y3", 540, 450, 100},  {"shesternya_y4", 440, 550, 100}, {"shesternya_g1", 820, 260, 140},
    {"shesternya_r2", 1040, 260, 120}, {"shesternya_y5", 830, 600, 80},  {"shesternya_g2", 1020, 590, 180},
};
// The axles 1 to 7; 4 and 7 stand free.
inline constexpr int kAxles[7][2] = {{200, 450}, {320, 340}, {320, 560}, {320, 450},
                                     {540, 450}, {440, 550}, {440, 450}};
inline constexpr int kAxleSize = 30;
// The targets, the gears that stand on the axles 2, 3, 5 and 6 from the
// start, are drawn marked; they are all of this size.
inline constexpr int kTargetSize = 100;
inline bool IsTarget(const Gear& g)
{
    for (int axle : {2, 3, 5, 6})
        if (g.x == kAxles[axle - 1][0] && g.y == kAxles[axle - 1][1]) return true;
    return false;
}
// The tray, "put_area".
inline constexpr int kTrayX = 700, kTrayY = 120, kTrayW = 460, kTrayH = 620;
inline constexpr int kShadowOffset = 6;

struct Placement {
    const char* gear;
    int axle;
};
// The loose gears that chain the demo's driver to its four targets, and
// their axles; the close-up's chalk sketch shows them.
inline constexpr Placement kPlan[] = {{"shesternya_g1", 4}, {"shesternya_r2", 7}};

// The gear of that name; the driver for a name the layout lacks.
inline const Gear& FindGear(const char* name)
{
    for (const Gear& g : kGears)
        if (std::string_view(g.name) == name) return g;
    return kGears[0];
}

} // namespace geartrain

// ---- The ball routing board ("truck") ----
namespace ballrouting {

struct Point {
    const char* name;
    int x, y;
};
// The track points; point8 lies on the way from point5 down to point7.
inline constexpr Point kPoints[] = {{"point1", 250, 150}, {"point2", 600, 150}, {"point3", 950, 150},
                                    {"point4", 250, 420}, {"point5", 600, 420}, {"point6", 950, 420},
                                    {"point7", 600, 700}, {"point8", 600, 560}};
inline constexpr int kPointSize = 40;
// The paths of "properties/truck_minigame.xml" in their order: two squares
// side by side (point1 to point5 and point2 to point6) and the way down.
inline constexpr const char* kPaths[][3] = {{"point1", "point2", nullptr}, {"point2", "point3", nullptr},
                                            {"point1", "point4", nullptr}, {"point2", "point5", nullptr},
                                            {"point3", "point6", nullptr}, {"point4", "point5", nullptr},
                                            {"point5", "point6", nullptr}, {"point5", "point8", "point7"}};

struct Item {
    const char* name;
    const char* point;
};
// Red stands below yellow, which blocks its only way up; each dot is
// painted in the colour of the ball it wants.
inline constexpr Item kBalls[] = {{"bball_red1", "point7"}, {"bball_yellow1", "point5"}};
inline constexpr Item kDots[] = {{"dot_red1", "point1"}, {"dot_yellow1", "point3"}};
inline constexpr Item kStarts[] = {{"start_red1", "point7"}, {"start_yellow1", "point5"}};
inline constexpr int kBallSize = 56, kDotSize = 64;
inline constexpr int kResetX = 1080, kResetY = 700, kResetW = 160, kResetH = 90;

// The presses that solve the demo's board, each on a point: yellow up and
// over to its dot out of red's way, then red up to its own.
inline constexpr const char* kPresses[] = {"point5", "point3", "point7", "point1"};

// The point of that name; the first for a name the layout lacks.
inline const Point& FindPoint(const char* name)
{
    for (const Point& p : kPoints)
        if (std::string_view(p.name) == name) return p;
    return kPoints[0];
}

} // namespace ballrouting

} // namespace demogen
