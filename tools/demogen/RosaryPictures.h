#pragma once
// The rosary's pictures: the frame with its four strings and the beads'
// homes on them, a bead, the glow of a done string, the light of the solved
// rosary, and the police station's wall with the rosary's case, shut and
// open, whose opening frees the frame.
#include "PuzzlePictures.h"

#include <filesystem>
#include <utility>

namespace demogen {

// Where a string's beads sit once home, along the string.
inline constexpr int kRosaryHomes[] = {250, 420, 590, 760};
// Bead n of every string and its home ring share the n-th colour, so a player
// sees which bead goes where; quest.xml tints each white bead with it.
inline constexpr int kRosaryColours[4][3] = {{230, 90, 80}, {110, 200, 110}, {110, 150, 240}, {240, 210, 90}};

template <class Canvas, class Rgba>
bool PaintRosaryPictures(const std::filesystem::path& out)
{
    const Rgba cord{0.55f, 0.4f, 0.25f, 1};
    {
        Canvas c(1200, 900);
        PaintPanel(c, Rgba{0.2f, 0.15f, 0.22f, 1}, Rgba{0.5f, 0.4f, 0.2f, 1}, 16);
        // A ring at each bead's home on its string, in that bead's colour.
        for (int n = 0; n < 4; ++n) {
            const int home = kRosaryHomes[n];
            const Rgba rim{kRosaryColours[n][0] / 255.0f, kRosaryColours[n][1] / 255.0f, kRosaryColours[n][2] / 255.0f,
                           1};
            for (const auto& [x, y] :
                 {std::pair{home, 100}, std::pair{home, 800}, std::pair{100, home}, std::pair{1100, home}}) {
                c.Disc(static_cast<float>(x), static_cast<float>(y), 36, rim);
                c.Disc(static_cast<float>(x), static_cast<float>(y), 29, Rgba{0.2f, 0.15f, 0.22f, 1});
            }
        }
        c.FillRect(100, 97, 1000, 6, cord);
        c.FillRect(100, 797, 1000, 6, cord);
        c.FillRect(97, 180, 6, 650, cord);
        c.FillRect(1097, 180, 6, 650, cord);
        if (!c.Save(out / "puzzles/rosary_back.png")) return false;
    }
    {
        Canvas bead(60, 60), glow(16, 16), light(200, 200);
        bead.Disc(30, 30, 26, Rgba{1.0f, 1.0f, 1.0f, 1}, 2);
        glow.FillRect(0, 0, 16, 16, Rgba{1.0f, 0.9f, 0.5f, 0.8f});
        light.Disc(100, 100, 60, Rgba{1.0f, 0.95f, 0.7f, 0.7f}, 40);
        if (!bead.Save(out / "puzzles/rosary_bead.png") || !glow.Save(out / "puzzles/rosary_glow.png") ||
            !light.Save(out / "puzzles/rosary_light.png"))
            return false;
    }
    {
        // The case shut: the rosary's frame on its lid and a brass clasp at
        // its front; open: the lid up, the clasp undone, the case empty.
        Canvas wall(1200, 900), box(300, 200), open(300, 200);
        PaintPanel(wall, Rgba{0.3f, 0.33f, 0.4f, 1}, Rgba{0.15f, 0.16f, 0.2f, 1}, 12);
        PaintPanel(box, Rgba{0.45f, 0.3f, 0.2f, 1}, Rgba{0.25f, 0.15f, 0.1f, 1}, 10);
        box.FillRect(60, 40, 180, 3, cord);
        box.FillRect(60, 140, 180, 3, cord);
        box.FillRect(60, 40, 3, 103, cord);
        box.FillRect(237, 40, 3, 103, cord);
        for (int i = 0; i < 4; ++i) {
            const float along = 85.0f + 43.0f * static_cast<float>(i);
            box.Disc(along, 41, 7, Rgba{0.85f, 0.8f, 0.95f, 1});
            box.Disc(along, 141, 7, Rgba{0.85f, 0.8f, 0.95f, 1});
        }
        box.FillRect(130, 172, 40, 28, Rgba{0.9f, 0.75f, 0.35f, 1});
        box.Disc(150, 186, 5, Rgba{0.25f, 0.15f, 0.1f, 1});
        PaintPanel(open, Rgba{0.12f, 0.07f, 0.05f, 1}, Rgba{0.25f, 0.15f, 0.1f, 1}, 10);
        open.FillRect(0, 0, 300, 40, Rgba{0.45f, 0.3f, 0.2f, 1});
        open.FillRect(0, 36, 300, 4, Rgba{0.25f, 0.15f, 0.1f, 1});
        open.FillRect(130, 40, 40, 14, Rgba{0.9f, 0.75f, 0.35f, 1});
        if (!wall.Save(out / "puzzles/police_back.png") || !box.Save(out / "puzzles/rosary_case.png") ||
            !open.Save(out / "puzzles/rosary_case_open.png"))
            return false;
    }
    return true;
}

} // namespace demogen
