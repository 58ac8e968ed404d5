#pragma once
// The night-lights' pictures: the board's frame with the sixteen lamp
// sockets in the colours the solved board needs, the opaque tile body, a
// colour bar and a glow per colour and direction, a lit lamp per colour, and
// the Mart's wall with the lamps' fuse box and the plan of the solved board
// (the clue). The lamps' colours and the plan come from the board's search,
// which the puzzle's tests share.
#include "PuzzlePictures.h"
#include "game/minigames/NochnikiBoard.h"

#include <filesystem>
#include <string>

namespace demogen {

// Where the demo's close-up puts things: the top-left tile's circle and the
// distance from it to its side bars.
inline constexpr int kNightCircleX = 400, kNightCircleY = 250, kNightCircle = 112, kNightReach = 44;

inline int NightColumnX(int column) { return kNightCircleX + (487 * column) / 4; }
inline int NightRowY(int row) { return kNightCircleY + (243 * row) / 2; }

// Lamp n's centre, around the board against the clock from the top of the
// left edge.
inline void NightLampAt(int n, int& x, int& y)
{
    const int edge = n / 4, i = n % 4;
    const int left = NightColumnX(0) - 90, right = NightColumnX(3) + 90;
    const int top = NightRowY(0) - 90, bottom = NightRowY(3) + 90;
    if (edge == 0) x = left, y = NightRowY(i);
    if (edge == 1) x = NightColumnX(i), y = bottom;
    if (edge == 2) x = right, y = NightRowY(3 - i);
    if (edge == 3) x = NightColumnX(3 - i), y = top;
}

template <class Rgba>
Rgba NightColour(int colour, float a = 1)
{
    static const Rgba colours[game::nochniki::kColours] = {{0.25f, 0.8f, 0.3f, 1},
                                                           {0.85f, 0.35f, 0.8f, 1},
                                                           {0.9f, 0.2f, 0.2f, 1},
                                                           {0.95f, 0.85f, 0.2f, 1},
                                                           {0.25f, 0.45f, 0.95f, 1}};
    Rgba c = colours[colour];
    c.a = a;
    return c;
}

template <class Canvas, class Rgba>
bool PaintNightLightsPictures(const std::filesystem::path& out)
{
    using namespace game::nochniki;
    const std::array<int, kTiles> lamps = LampColours(NearestLitArrangement());
    const Colours solved = ColoursOf(NearestLitArrangement());
    {
        Canvas c(1200, 900);
        PaintPanel(c, Rgba{0.1f, 0.1f, 0.16f, 1}, Rgba{0.35f, 0.3f, 0.2f, 1}, 16);
        c.FillRect(NightColumnX(0) - 66, NightRowY(0) - 66, 365 + 132, 364 + 132, Rgba{0.05f, 0.05f, 0.08f, 1});
        for (int n = 0; n < kTiles; ++n) {
            int x = 0, y = 0;
            NightLampAt(n, x, y);
            c.Disc(static_cast<float>(x), static_cast<float>(y), 24, Rgba{0.3f, 0.3f, 0.3f, 1});
            c.Disc(static_cast<float>(x), static_cast<float>(y), 18, NightColour<Rgba>(lamps[n], 0.45f));
        }
        if (!c.Save(out / "puzzles/nochniki_back.png")) return false;
    }
    {
        Canvas body(kNightCircle, kNightCircle);
        PaintPanel(body, Rgba{0.3f, 0.27f, 0.24f, 1}, Rgba{0.15f, 0.12f, 0.1f, 1}, 4);
        body.Disc(kNightCircle / 2.0f, kNightCircle / 2.0f, 30, Rgba{0.45f, 0.4f, 0.35f, 1});
        if (!body.Save(out / "puzzles/nochniki_circle.png")) return false;
    }
    for (int k = 0; k < kColours; ++k) {
        const std::string letter(1, kColourLetters[k]);
        Canvas h(60, 14), v(14, 60), glowH(72, 24), glowV(24, 72), lamp(48, 48);
        h.FillRect(0, 0, 60, 14, NightColour<Rgba>(k));
        v.FillRect(0, 0, 14, 60, NightColour<Rgba>(k));
        glowH.FillRect(0, 0, 72, 24, NightColour<Rgba>(k, 0.5f));
        glowH.FillRect(6, 5, 60, 14, NightColour<Rgba>(k));
        glowV.FillRect(0, 0, 24, 72, NightColour<Rgba>(k, 0.5f));
        glowV.FillRect(5, 6, 14, 60, NightColour<Rgba>(k));
        lamp.Disc(24, 24, 14, NightColour<Rgba>(k), 9);
        if (!h.Save(out / ("puzzles/nochniki_side_h_" + letter + ".png")) ||
            !v.Save(out / ("puzzles/nochniki_side_v_" + letter + ".png")) ||
            !glowH.Save(out / ("puzzles/nochniki_glow_h_" + letter + ".png")) ||
            !glowV.Save(out / ("puzzles/nochniki_glow_v_" + letter + ".png")) ||
            !lamp.Save(out / ("puzzles/nochniki_lamp_" + letter + ".png")))
            return false;
    }
    {
        // The fuse box: its lever down and its lamp dark, an arrow up beside
        // the lever; thrown, the lever up and the lamp lit.
        Canvas wall(1200, 900), box(240, 300), on(240, 300), plan(320, 320);
        PaintPanel(wall, Rgba{0.32f, 0.3f, 0.26f, 1}, Rgba{0.16f, 0.15f, 0.12f, 1}, 12);
        for (Canvas* c : {&box, &on}) {
            PaintPanel(*c, Rgba{0.4f, 0.42f, 0.45f, 1}, Rgba{0.2f, 0.2f, 0.22f, 1}, 10);
            c->FillRect(100, 60, 40, 180, Rgba{0.15f, 0.15f, 0.15f, 1});
        }
        box.FillRect(90, 190, 60, 40, Rgba{0.8f, 0.2f, 0.15f, 1});
        box.Disc(120, 35, 12, Rgba{0.3f, 0.1f, 0.1f, 1});
        box.FillRect(183, 110, 14, 90, Rgba{0.95f, 0.85f, 0.3f, 1});
        box.Polygon({{170, 115}, {210, 115}, {190, 80}}, Rgba{0.95f, 0.85f, 0.3f, 1});
        on.FillRect(90, 70, 60, 40, Rgba{0.8f, 0.2f, 0.15f, 1});
        on.Disc(120, 35, 12, Rgba{0.5f, 1.0f, 0.4f, 1}, 8);
        // The plan: every tile of the solved board with its four colours.
        PaintPanel(plan, Rgba{0.9f, 0.87f, 0.78f, 1}, Rgba{0.5f, 0.45f, 0.35f, 1}, 8);
        for (int t = 0; t < kTiles; ++t) {
            const int x = 16 + 74 * (t % 4), y = 16 + 74 * (t / 4);
            plan.FillRect(x, y, 70, 70, Rgba{0.3f, 0.27f, 0.24f, 1});
            plan.FillRect(x + 20, y + 56, 30, 12, NightColour<Rgba>(solved[t][kDown]));
            plan.FillRect(x + 2, y + 20, 12, 30, NightColour<Rgba>(solved[t][kLeft]));
            plan.FillRect(x + 20, y + 2, 30, 12, NightColour<Rgba>(solved[t][kUp]));
            plan.FillRect(x + 56, y + 20, 12, 30, NightColour<Rgba>(solved[t][kRight]));
        }
        if (!wall.Save(out / "puzzles/mart_back.png") || !box.Save(out / "puzzles/nochniki_fuse_box.png") ||
            !on.Save(out / "puzzles/nochniki_fuse_box_on.png") || !plan.Save(out / "puzzles/nochniki_plan.png"))
            return false;
    }
    return true;
}

} // namespace demogen
