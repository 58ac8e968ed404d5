#pragma once
// The suitcase's pictures: the case's lid, the lock's brass plate with a
// window per wheel, the shade inside the windows, the two digit strips the
// wheels scroll (0 to 4 and 5 to 9, a digit every 100 px), and the tag on
// the case that tells the combination.
#include "PuzzlePictures.h"

#include <filesystem>

namespace demogen {

// The lock's windows on the plate (900 by 300, centred in the close-up):
// one per wheel, 80 by 100, at x 300, 500, 700, 900 of the close-up.
inline constexpr int kSuitcaseWindowW = 80, kSuitcaseWindowH = 100, kSuitcasePlateW = 900, kSuitcasePlateH = 300;
inline int SuitcaseWindowLeft(int wheel) { return 200 * wheel + 100 - 150 - kSuitcaseWindowW / 2; }

template <class Canvas, class Rgba>
bool PaintSuitcasePictures(const std::filesystem::path& out, int combination)
{
    const Rgba ink{0.1f, 0.1f, 0.12f, 1}, brass{0.78f, 0.62f, 0.25f, 1}, clear{0, 0, 0, 0};
    {
        Canvas c(1200, 900);
        PaintPanel(c, Rgba{0.42f, 0.26f, 0.16f, 1}, Rgba{0.25f, 0.15f, 0.08f, 1}, 24);
        if (!c.Save(out / "puzzles/suitcase_back.png")) return false;
    }
    {
        Canvas c(kSuitcasePlateW, kSuitcasePlateH);
        PaintPanel(c, brass, Rgba{0.5f, 0.38f, 0.12f, 1}, 10);
        for (int w = 1; w <= 4; ++w)
            c.FillRect(SuitcaseWindowLeft(w), (kSuitcasePlateH - kSuitcaseWindowH) / 2, kSuitcaseWindowW,
                       kSuitcaseWindowH, clear);
        if (!c.Save(out / "puzzles/suitcase_castle.png")) return false;
    }
    {
        Canvas c(kSuitcasePlateW, kSuitcasePlateH);
        for (int w = 1; w <= 4; ++w) {
            const int top = (kSuitcasePlateH - kSuitcaseWindowH) / 2;
            c.FillRect(SuitcaseWindowLeft(w), top, kSuitcaseWindowW, 15, Rgba{0, 0, 0, 0.4f});
            c.FillRect(SuitcaseWindowLeft(w), top + kSuitcaseWindowH - 15, kSuitcaseWindowW, 15, Rgba{0, 0, 0, 0.4f});
        }
        if (!c.Save(out / "puzzles/suitcase_shadow.png")) return false;
    }
    for (int strip = 0; strip < 2; ++strip) {
        Canvas c(80, 500);
        c.FillRect(0, 0, 80, 500, Rgba{0.92f, 0.9f, 0.85f, 1});
        for (int i = 0; i < 5; ++i) PaintDigit(c, 5 * strip + i, 20, 100 * i + 15, 40, 70, ink);
        if (!c.Save(out / (strip == 0 ? "scenes/06_lock_strip.png" : "scenes/06_lock_strip2.png"))) return false;
    }
    {
        Canvas c(400, 250);
        PaintPanel(c, Rgba{0.97f, 0.95f, 0.88f, 1}, Rgba{0.6f, 0.55f, 0.45f, 1}, 5);
        for (int i = 0, d = 1000; i < 4; ++i, d /= 10)
            PaintDigit(c, (combination / d) % 10, 50 + 80 * i, 60, 56, 120, ink);
        if (!c.Save(out / "puzzles/suitcase_tag.png")) return false;
    }
    return true;
}

} // namespace demogen
