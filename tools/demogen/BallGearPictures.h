#pragma once
// The pictures of the puzzle hall's ball ring lock: its plate with the four
// coloured quarters, the ring's groove and the arms' slots, the plaque of
// the presses that open it, a ball (tinted by its object), the buttons with
// their symbols and light, and an arm's rail; and of the gear train: a gear
// of each size (tinted by its object, and black for its shadow), an axle,
// and the board with its tray and the sketch of the gears it wants; and of
// the ball routing board: its tracks, the balls, their selected look, dots
// in the colours they want, start spots, the lights and the reset button.
#include "BallGearLayouts.h"
#include "PuzzlePictures.h"

#include <filesystem>
#include <string>

namespace demogen {

// A button's symbol centred at (x, y) in a box of size s: a triangle for
// "left" and "right", two pointing out for "edge" and in for "center", a
// ring of dots for "reset".
template <class Canvas, class Rgba>
void PaintBallRingSymbol(Canvas& c, char button, float x, float y, float s, Rgba ink)
{
    const float h = s / 2;
    const auto triangle = [&](float cx, float dir) {
        c.Polygon({{cx - dir * h / 2, y - h / 2}, {cx - dir * h / 2, y + h / 2}, {cx + dir * h / 2, y}}, ink);
    };
    switch (button) {
    case 'L': triangle(x, -1); break;
    case 'R': triangle(x, 1); break;
    case 'E':
        triangle(x - h * 0.6f, -1);
        triangle(x + h * 0.6f, 1);
        break;
    case 'C':
        triangle(x - h * 0.6f, 1);
        triangle(x + h * 0.6f, -1);
        break;
    default:
        for (int i = 0; i < 10; ++i) {
            const float a = 0.5f + 5.5f * static_cast<float>(i) / 9.0f;
            c.Disc(x + h * 0.7f * std::cos(a), y + h * 0.7f * std::sin(a), s / 14, ink);
        }
    }
}

template <class Canvas, class Rgba>
bool PaintBallRingPictures(const std::filesystem::path& out)
{
    using namespace ballring;
    const Rgba ink{0.95f, 0.9f, 0.75f, 1}, dark{0.1f, 0.09f, 0.08f, 1}, groove{0.05f, 0.05f, 0.05f, 0.8f};
    const Rgba quarters[4] = {
        {0.6f, 0.2f, 0.18f, 0.45f}, {0.2f, 0.5f, 0.25f, 0.45f}, {0.65f, 0.58f, 0.2f, 0.45f}, {0.2f, 0.3f, 0.6f, 0.45f}};
    constexpr char kSymbols[5] = {'X', 'L', 'R', 'E', 'C'};

    // The plate: the quarters meet at the ring's centre along the diagonals.
    {
        Canvas c(1200, 900);
        PaintPanel(c, Rgba{0.22f, 0.2f, 0.19f, 1}, Rgba{0.5f, 0.42f, 0.3f, 1}, 12);
        const float cx = kCentreX, cy = kCentreY;
        c.Polygon({{cx, cy}, {cx - 420, 0}, {cx + 420, 0}}, quarters[2]);
        c.Polygon({{cx, cy}, {cx + 420, 0}, {1200, 0}, {1200, 900}, {cx + 480, 900}}, quarters[1]);
        c.Polygon({{cx, cy}, {cx + 480, 900}, {cx - 480, 900}}, quarters[3]);
        c.Polygon({{cx, cy}, {cx - 480, 900}, {0, 900}, {0, 0}, {cx - 420, 0}}, quarters[0]);
        for (int i = 0; i < kRingPoints; ++i) {
            const auto [x, y] = RingPoint(i);
            c.Disc(static_cast<float>(x), static_cast<float>(y), kBallSize / 2 + 4, groove);
        }
        for (int arm = 0; arm < 4; ++arm)
            for (int s : {0, 1, 3, 4}) {
                const auto [x, y] = ArmSlot(arm, s);
                c.Disc(static_cast<float>(x), static_cast<float>(y), kBallSize / 2 + 4, groove);
            }
        // The plaque of the presses, top left.
        const int count = static_cast<int>(sizeof kSolution) - 1;
        c.FillRect(24, 24, 56 * count + 24, 84, Rgba{0.5f, 0.42f, 0.3f, 1});
        c.FillRect(30, 30, 56 * count + 12, 72, dark);
        for (int p = 0; p < count; ++p) PaintBallRingSymbol(c, kSolution[p], 64.0f + 56.0f * p, 66, 44, ink);
        if (!c.Save(out / "puzzles/ballring_back.png")) return false;
    }
    {
        Canvas ball(64, 64);
        ball.Disc(32, 32, 30, Rgba{0.75f, 0.75f, 0.75f, 1});
        ball.Disc(26, 26, 16, Rgba{1, 1, 1, 0.8f});
        if (!ball.Save(out / "puzzles/ballring_ball.png")) return false;
    }
    {
        Canvas panel(kButtonW, kButtonH), lit(kButtonW, kButtonH);
        PaintPanel(panel, Rgba{0.3f, 0.27f, 0.24f, 1}, Rgba{0.5f, 0.42f, 0.3f, 1}, 6);
        PaintPanel(lit, Rgba{1.0f, 0.9f, 0.5f, 0.25f}, Rgba{1.0f, 0.85f, 0.35f, 1}, 8);
        if (!panel.Save(out / "puzzles/ballring_button.png") || !lit.Save(out / "puzzles/ballring_button_lit.png"))
            return false;
        for (int b = 0; b < 5; ++b) {
            Canvas symbol(kButtonW, kButtonH);
            PaintBallRingSymbol(symbol, kSymbols[b], kButtonW / 2.0f, kButtonH / 2.0f, 60, ink);
            if (!symbol.Save(out / ("puzzles/ballring_symbol_" + std::string(kButtons[b]) + ".png"))) return false;
        }
    }
    {
        Canvas rail(64, 16);
        PaintPanel(rail, Rgba{0.55f, 0.5f, 0.45f, 1}, Rgba{0.25f, 0.22f, 0.2f, 1}, 3);
        if (!rail.Save(out / "puzzles/ballring_rail.png")) return false;
    }
    return true;
}

// A gear of n teeth filling a square picture, light grey so that its object
// tints it.
template <class Canvas, class Rgba>
void PaintGear(Canvas& c, int teeth, Rgba face, Rgba hub)
{
    const float r = c.Width() / 2.0f, depth = r * 0.14f, body = r - depth;
    c.Disc(r, r, body, face);
    for (int t = 0; t < teeth; ++t) {
        const float a = 6.2831853f * static_cast<float>(t) / static_cast<float>(teeth);
        const float w = 3.14159265f / static_cast<float>(teeth) * 0.55f;
        const auto at = [&](float radius, float angle) {
            return std::pair<float, float>{r + radius * std::cos(angle), r + radius * std::sin(angle)};
        };
        c.Polygon({at(body - 2, a - w), at(r - 1, a - w * 0.7f), at(r - 1, a + w * 0.7f), at(body - 2, a + w)}, face);
    }
    c.Disc(r, r, body * 0.3f, hub);
    // A spoke mark, so the turning shows.
    c.FillRect(static_cast<int>(r - body * 0.08f), static_cast<int>(r - body * 0.85f),
               static_cast<int>(body * 0.16f) + 1, static_cast<int>(body * 0.55f), hub);
}

template <class Canvas, class Rgba>
bool PaintGearTrainPictures(const std::filesystem::path& out)
{
    using namespace geartrain;
    const Rgba face{0.85f, 0.85f, 0.85f, 1}, hub{0.35f, 0.35f, 0.35f, 1};
    for (int size : {80, 100, 120, 140, 180}) {
        Canvas gear(size, size);
        PaintGear(gear, size / 8, face, hub);
        if (!gear.Save(out / ("puzzles/gear_" + std::to_string(size) + ".png"))) return false;
    }
    // The targets' gear: a dark band round its hub and a glow at its rim
    // mark it apart from the loose gears of its size.
    {
        Canvas gear(kTargetSize, kTargetSize);
        const float r = kTargetSize / 2.0f;
        gear.Disc(r, r, r - 2, Rgba{1.0f, 1.0f, 1.0f, 0.5f}, 2);
        PaintGear(gear, kTargetSize / 8, face, hub);
        gear.Disc(r, r, r * 0.62f, Rgba{0.2f, 0.12f, 0.05f, 1});
        gear.Disc(r, r, r * 0.48f, face);
        gear.Disc(r, r, r * 0.26f, hub);
        if (!gear.Save(out / "puzzles/gear_target.png")) return false;
    }
    {
        Canvas axle(32, 32);
        axle.Disc(16, 16, 14, Rgba{0.15f, 0.13f, 0.12f, 1});
        axle.Disc(13, 13, 5, Rgba{0.6f, 0.58f, 0.55f, 1});
        if (!axle.Save(out / "puzzles/gear_axle.png")) return false;
    }
    // The board with the tray, and the chalk sketch of the loose gears the
    // train wants on its free axles: a ring of dots of each gear's size and
    // colour round its axle.
    {
        Canvas c(1200, 900);
        PaintPanel(c, Rgba{0.2f, 0.24f, 0.22f, 1}, Rgba{0.45f, 0.35f, 0.22f, 1}, 12);
        c.FillRect(kTrayX, kTrayY, kTrayW, kTrayH, Rgba{0.42f, 0.3f, 0.18f, 1});
        c.FillRect(kTrayX + 10, kTrayY + 10, kTrayW - 20, kTrayH - 20, Rgba{0.3f, 0.2f, 0.12f, 1});
        for (const Placement& p : kPlan) {
            const Gear& g = FindGear(p.gear);
            const std::string name = g.name;
            const char colour = name[name.size() - 2];
            const Rgba chalk = colour == 'g'   ? Rgba{0.6f, 0.95f, 0.6f, 0.8f}
                               : colour == 'r' ? Rgba{1.0f, 0.6f, 0.55f, 0.8f}
                                               : Rgba{1.0f, 0.95f, 0.6f, 0.8f};
            const float x = static_cast<float>(kAxles[p.axle - 1][0]), y = static_cast<float>(kAxles[p.axle - 1][1]);
            const float radius = g.size / 2.0f;
            for (int i = 0; i < 48; ++i) {
                const float a = 6.2831853f * static_cast<float>(i) / 48.0f;
                c.Disc(x + radius * std::cos(a), y + radius * std::sin(a), 3, chalk);
            }
        }
        // A light on the board round each target gear.
        for (const Gear& g : kGears)
            if (IsTarget(g))
                c.Disc(static_cast<float>(g.x), static_cast<float>(g.y), g.size / 2.0f + 4,
                       Rgba{1.0f, 0.95f, 0.6f, 0.5f}, 12);
        if (!c.Save(out / "puzzles/geartrain_back.png")) return false;
    }
    return true;
}

// A thick straight stroke from (x0, y0) to (x1, y1).
template <class Canvas, class Rgba>
void PaintStroke(Canvas& c, float x0, float y0, float x1, float y1, float width, Rgba ink)
{
    const float dx = x1 - x0, dy = y1 - y0, length = std::hypot(dx, dy);
    if (length <= 0) return;
    const float nx = -dy / length * width / 2, ny = dx / length * width / 2;
    c.Polygon({{x0 + nx, y0 + ny}, {x1 + nx, y1 + ny}, {x1 - nx, y1 - ny}, {x0 - nx, y0 - ny}}, ink);
}

template <class Canvas, class Rgba>
bool PaintBallRoutingPictures(const std::filesystem::path& out)
{
    using namespace ballrouting;
    const Rgba red{0.85f, 0.2f, 0.15f, 1}, yellow{0.95f, 0.8f, 0.2f, 1};
    // The board: the tracks of every path, a socket at each point.
    {
        Canvas c(1200, 900);
        PaintPanel(c, Rgba{0.18f, 0.2f, 0.26f, 1}, Rgba{0.4f, 0.35f, 0.3f, 1}, 12);
        const Rgba track{0.55f, 0.52f, 0.48f, 1};
        for (const auto& path : kPaths)
            for (int i = 0; i + 1 < 3 && path[i + 1]; ++i) {
                const Point &a = FindPoint(path[i]), &b = FindPoint(path[i + 1]);
                PaintStroke(c, static_cast<float>(a.x), static_cast<float>(a.y), static_cast<float>(b.x),
                            static_cast<float>(b.y), 14, track);
            }
        for (const Point& p : kPoints)
            c.Disc(static_cast<float>(p.x), static_cast<float>(p.y), 20, Rgba{0.3f, 0.28f, 0.26f, 1});
        if (!c.Save(out / "puzzles/truck_back.png")) return false;
    }
    const struct {
        const char* name;
        int size;
        Rgba colour;
        float radius, hole;
    } discs[] = {
        {"truck_ball_red", kBallSize, red, kBallSize / 2.0f - 2, 0},
        {"truck_ball_yellow", kBallSize, yellow, kBallSize / 2.0f - 2, 0},
        {"truck_dot_red", kDotSize, red, kDotSize / 2.0f - 2, 0.7f},
        {"truck_dot_yellow", kDotSize, yellow, kDotSize / 2.0f - 2, 0.7f},
        {"truck_start", kDotSize, Rgba{0.6f, 0.6f, 0.65f, 1}, kDotSize / 2.0f - 2, 0.7f},
        {"truck_shadow", kBallSize + 8, Rgba{0, 0, 0, 0.4f}, kBallSize / 2.0f + 2, 0},
        {"truck_white_light", kDotSize + 16, Rgba{1, 1, 0.9f, 0.35f}, kDotSize / 2.0f, 0},
        {"truck_red_light", kDotSize + 16, Rgba{1, 0.2f, 0.15f, 0.35f}, kDotSize / 2.0f, 0},
    };
    for (const auto& d : discs) {
        Canvas c(d.size, d.size);
        const float r = d.size / 2.0f;
        if (d.hole > 0) {
            // A spot: a rim of its colour round a dimmer face, opaque all
            // over, since the puzzle tests balls and presses on its pixels.
            c.Disc(r, r, d.radius, d.colour);
            c.Disc(r, r, d.radius * d.hole, Rgba{d.colour.r * 0.5f, d.colour.g * 0.5f, d.colour.b * 0.5f, 1});
        } else {
            const bool light = std::string(d.name).find("light") != std::string::npos;
            c.Disc(r, r, d.radius, d.colour, light ? 8.0f : 0.0f);
            if (std::string(d.name).find("ball") != std::string::npos)
                c.Disc(r - d.radius * 0.3f, r - d.radius * 0.3f, d.radius * 0.35f, Rgba{1, 1, 1, 0.6f});
        }
        if (!c.Save(out / ("puzzles/" + std::string(d.name) + ".png"))) return false;
    }
    {
        Canvas look(kBallSize + 12, kBallSize + 12);
        const float r = look.Width() / 2.0f;
        for (int i = 0; i < 64; ++i) {
            const float a = 6.2831853f * static_cast<float>(i) / 64.0f;
            look.Disc(r + (r - 4) * std::cos(a), r + (r - 4) * std::sin(a), 3, Rgba{1, 1, 1, 0.9f});
        }
        if (!look.Save(out / "puzzles/truck_ball_look.png")) return false;
    }
    {
        Canvas button(kResetW, kResetH), lit(kResetW, kResetH);
        PaintPanel(button, Rgba{0.3f, 0.27f, 0.24f, 1}, Rgba{0.5f, 0.42f, 0.3f, 1}, 6);
        PaintBallRingSymbol(button, 'X', kResetW / 2.0f, kResetH / 2.0f, 60, Rgba{0.95f, 0.9f, 0.75f, 1});
        PaintPanel(lit, Rgba{1.0f, 0.9f, 0.5f, 0.25f}, Rgba{1.0f, 0.85f, 0.35f, 1}, 8);
        if (!button.Save(out / "puzzles/truck_reset.png") || !lit.Save(out / "puzzles/truck_reset_lit.png"))
            return false;
    }
    return true;
}

template <class Canvas, class Rgba>
bool PaintBallGearPictures(const std::filesystem::path& out)
{
    return PaintBallRingPictures<Canvas, Rgba>(out) && PaintGearTrainPictures<Canvas, Rgba>(out) &&
           PaintBallRoutingPictures<Canvas, Rgba>(out);
}

} // namespace demogen
