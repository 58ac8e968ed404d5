#pragma once
// The mirrored suns: the board with both tracks' roads and the rings that
// mark the target pair (the top points beside the middle, CDragonMinigame's
// kTargetLeft and kTargetRight), a point, a sun, a final place and the reset
// button.
#include <filesystem>

namespace demogen {

template <class Canvas, class Rgba>
bool PaintDragonPictures(const std::filesystem::path& out)
{
    const Rgba road{0.75f, 0.6f, 0.3f, 1}, ring{1.0f, 0.85f, 0.3f, 1}, sky{0.12f, 0.1f, 0.25f, 1};
    {
        Canvas c(1200, 900);
        c.VerticalGradient(sky, Rgba{0.25f, 0.12f, 0.2f, 1});
        // Each track's rows and columns, 150 apart from its inner column.
        for (int track = 0; track < 2; ++track) {
            const int left = track == 0 ? 200 : 700;
            for (int i = 0; i < 3; ++i) {
                c.FillRect(left, 250 + 150 * i - 3, 300, 6, road);
                c.FillRect(left + 150 * i - 3, 250, 6, 300, road);
            }
        }
        for (int x : {500, 700}) {
            c.Disc(static_cast<float>(x), 250, 30, ring);
            c.Disc(static_cast<float>(x), 250, 26, sky);
        }
        if (!c.Save(out / "puzzles/dragon_back.png")) return false;
    }
    Canvas point(40, 40), sun(60, 60), nest(70, 70), reset(120, 60);
    point.Disc(20, 20, 14, Rgba{0.9f, 0.85f, 0.7f, 1});
    sun.Disc(30, 30, 18, Rgba{1.0f, 0.8f, 0.2f, 1}, 10);
    nest.Disc(35, 35, 32, Rgba{0.8f, 0.6f, 0.3f, 0.8f});
    nest.Disc(35, 35, 26, Rgba{0.2f, 0.12f, 0.2f, 1});
    reset.FillRect(0, 0, 120, 60, Rgba{0.4f, 0.25f, 0.15f, 1});
    reset.FillRect(6, 6, 108, 48, Rgba{0.75f, 0.55f, 0.3f, 1});
    reset.Disc(60, 30, 14, Rgba{0.4f, 0.25f, 0.15f, 1});
    return point.Save(out / "puzzles/dragon_point.png") && sun.Save(out / "puzzles/dragon_sun.png") &&
           nest.Save(out / "puzzles/dragon_nest.png") && reset.Save(out / "puzzles/dragon_reset.png");
}

} // namespace demogen
