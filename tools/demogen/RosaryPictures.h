#pragma once
// The rosary's pictures: the frame with its four strings, a bead, the glow
// of a done string, the light of the solved rosary, and the police
// station's wall with the rosary's case that opens the frame.
#include "PuzzlePictures.h"

#include <filesystem>

namespace demogen {

template <class Canvas, class Rgba>
bool PaintRosaryPictures(const std::filesystem::path& out)
{
    const Rgba cord{0.55f, 0.4f, 0.25f, 1};
    {
        Canvas c(1200, 900);
        PaintPanel(c, Rgba{0.2f, 0.15f, 0.22f, 1}, Rgba{0.5f, 0.4f, 0.2f, 1}, 16);
        c.FillRect(100, 97, 1000, 6, cord);
        c.FillRect(100, 797, 1000, 6, cord);
        c.FillRect(97, 180, 6, 650, cord);
        c.FillRect(1097, 180, 6, 650, cord);
        if (!c.Save(out / "puzzles/rosary_back.png")) return false;
    }
    {
        Canvas bead(60, 60), glow(16, 16), light(200, 200);
        bead.Disc(30, 30, 26, Rgba{0.85f, 0.8f, 0.95f, 1}, 2);
        glow.FillRect(0, 0, 16, 16, Rgba{1.0f, 0.9f, 0.5f, 0.8f});
        light.Disc(100, 100, 60, Rgba{1.0f, 0.95f, 0.7f, 0.7f}, 40);
        if (!bead.Save(out / "puzzles/rosary_bead.png") || !glow.Save(out / "puzzles/rosary_glow.png") ||
            !light.Save(out / "puzzles/rosary_light.png"))
            return false;
    }
    {
        Canvas wall(1200, 900), box(300, 200);
        PaintPanel(wall, Rgba{0.3f, 0.33f, 0.4f, 1}, Rgba{0.15f, 0.16f, 0.2f, 1}, 12);
        PaintPanel(box, Rgba{0.45f, 0.3f, 0.2f, 1}, Rgba{0.25f, 0.15f, 0.1f, 1}, 10);
        box.Disc(150, 100, 30, Rgba{0.85f, 0.8f, 0.95f, 1});
        if (!wall.Save(out / "puzzles/police_back.png") || !box.Save(out / "puzzles/rosary_case.png")) return false;
    }
    return true;
}

} // namespace demogen
