#pragma once
// The pictures of the puzzle hall's ball ring lock: its plate with the four
// coloured quarters, the ring's groove and the arms' slots, the plaque of
// the presses that open it, a ball (tinted by its object), the buttons with
// their symbols and light, and an arm's rail.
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

template <class Canvas, class Rgba>
bool PaintBallGearPictures(const std::filesystem::path& out)
{
    return PaintBallRingPictures<Canvas, Rgba>(out);
}

} // namespace demogen
