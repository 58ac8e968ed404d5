#pragma once
// The padlock close-up's pictures: the wall behind it, the lock's body and
// raised shackle, the tongue, the wire loop, the lever's glow, and the note
// in the puzzle hall that tells the flip order as a row of arrows.
#include "PuzzlePictures.h"

#include <filesystem>
#include <string_view>

namespace demogen {

// An arrow pointing left or right, centred at (cx, cy).
template <class Canvas, class Rgba>
void PaintSideArrow(Canvas& c, float cx, float cy, bool right, Rgba ink)
{
    const float d = right ? 1.0f : -1.0f;
    c.Polygon({{cx + 40 * d, cy}, {cx, cy - 30}, {cx, cy + 30}}, ink);
    c.FillRect(static_cast<int>(cx - (right ? 40 : 0)), static_cast<int>(cy - 10), 40, 20, ink);
}

// order: one 'L' or 'R' per flip.
template <class Canvas, class Rgba>
bool PaintPadlockPictures(const std::filesystem::path& out, std::string_view order)
{
    const Rgba ink{0.1f, 0.1f, 0.12f, 1}, brass{0.78f, 0.62f, 0.25f, 1}, steel{0.6f, 0.62f, 0.66f, 1};
    {
        Canvas c(1200, 900);
        PaintPanel(c, Rgba{0.32f, 0.28f, 0.25f, 1}, Rgba{0.15f, 0.12f, 0.1f, 1}, 16);
        // The lock's body and the levers' seats.
        c.FillRect(420, 380, 360, 300, brass);
        c.FillRect(440, 400, 320, 260, Rgba{0.68f, 0.52f, 0.2f, 1});
        c.Disc(250, 650, 70, steel);
        c.Disc(950, 650, 70, steel);
        if (!c.Save(out / "puzzles/padlock_back.png")) return false;
    }
    {
        Canvas c(240, 260);
        c.FillRect(0, 0, 40, 260, steel);
        c.FillRect(200, 0, 40, 260, steel);
        c.FillRect(0, 0, 240, 40, steel);
        if (!c.Save(out / "puzzles/padlock_shackle.png")) return false;
    }
    {
        Canvas c(120, 24);
        c.FillRect(0, 0, 120, 24, steel);
        c.Polygon({{0, 12}, {16, 0}, {16, 24}}, ink);
        if (!c.Save(out / "puzzles/padlock_tongue.png")) return false;
    }
    {
        Canvas c(140, 40);
        c.FillRect(0, 14, 140, 12, Rgba{0.85f, 0.85f, 0.9f, 1});
        c.Disc(130, 20, 10, Rgba{0.85f, 0.85f, 0.9f, 1});
        if (!c.Save(out / "puzzles/padlock_wire.png")) return false;
    }
    {
        Canvas c(160, 160);
        c.Disc(80, 80, 75, Rgba{1.0f, 0.9f, 0.5f, 0.6f}, 20);
        if (!c.Save(out / "puzzles/padlock_lever_lit.png")) return false;
    }
    {
        Canvas c(480, 120);
        PaintPanel(c, Rgba{0.97f, 0.95f, 0.88f, 1}, Rgba{0.6f, 0.55f, 0.45f, 1}, 5);
        for (std::size_t i = 0; i < order.size(); ++i)
            PaintSideArrow(c, 50.0f + 76.0f * static_cast<float>(i), 60.0f, order[i] == 'R', ink);
        if (!c.Save(out / "puzzles/padlock_note.png")) return false;
    }
    return true;
}

} // namespace demogen
