#pragma once
// The suitcase's pictures: the case's lid, the lid again with the lock's
// brass plate and a window cut per wheel (the strips show only through
// them), the shade inside the windows, the two digit strips the wheels
// scroll (a digit every 100 px), the open lock's windows, and the tag on
// the case: face down until it is turned over, then the combination.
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
        // Drawn over the strips, so it covers the whole close-up but the windows.
        Canvas c(1200, 900);
        PaintPanel(c, Rgba{0.42f, 0.26f, 0.16f, 1}, Rgba{0.25f, 0.15f, 0.08f, 1}, 24);
        const int plateX = (1200 - kSuitcasePlateW) / 2, plateY = (900 - kSuitcasePlateH) / 2;
        c.FillRect(plateX, plateY, kSuitcasePlateW, kSuitcasePlateH, Rgba{0.5f, 0.38f, 0.12f, 1});
        c.FillRect(plateX + 10, plateY + 10, kSuitcasePlateW - 20, kSuitcasePlateH - 20, brass);
        for (int w = 1; w <= 4; ++w) {
            const int left = plateX + SuitcaseWindowLeft(w), top = plateY + (kSuitcasePlateH - kSuitcaseWindowH) / 2;
            // A dark rim, then the hole itself: FillRect blends, so the hole is cut pixel by pixel.
            c.FillRect(left - 6, top - 6, kSuitcaseWindowW + 12, kSuitcaseWindowH + 12, Rgba{0.3f, 0.22f, 0.08f, 1});
            for (int y = top; y < top + kSuitcaseWindowH; ++y)
                for (int x = left; x < left + kSuitcaseWindowW; ++x) c.At(x, y) = clear;
        }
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
    // The lock counts the digit of the strip's cell at the close-up's top
    // edge; the plate's window lies four cells lower, so each cell shows the
    // digit four less than its place and the window shows the counted digit.
    for (int strip = 0; strip < 2; ++strip) {
        Canvas c(80, 500);
        c.FillRect(0, 0, 80, 500, Rgba{0.92f, 0.9f, 0.85f, 1});
        for (int i = 0; i < 5; ++i) PaintDigit(c, (5 * strip + i + 6) % 10, 20, 100 * i + 15, 40, 70, ink);
        if (!c.Save(out / (strip == 0 ? "scenes/06_lock_strip.png" : "scenes/06_lock_strip2.png"))) return false;
    }
    {
        Canvas c(400, 250);
        PaintPanel(c, Rgba{0.97f, 0.95f, 0.88f, 1}, Rgba{0.6f, 0.55f, 0.45f, 1}, 5);
        for (int i = 0, d = 1000; i < 4; ++i, d /= 10)
            PaintDigit(c, (combination / d) % 10, 50 + 80 * i, 60, 56, 120, ink);
        if (!c.Save(out / "puzzles/suitcase_tag.png")) return false;
    }
    {
        // The open lock's windows, the combination in them, for its close-up
        // once the puzzle that draws the strips is gone.
        Canvas c(kSuitcasePlateW, kSuitcasePlateH);
        for (int w = 1, d = 1000; w <= 4; ++w, d /= 10) {
            const int top = (kSuitcasePlateH - kSuitcaseWindowH) / 2;
            c.FillRect(SuitcaseWindowLeft(w), top, kSuitcaseWindowW, kSuitcaseWindowH, Rgba{0.92f, 0.9f, 0.85f, 1});
            PaintDigit(c, (combination / d) % 10, SuitcaseWindowLeft(w) + 20, top + 22, 40, 70, ink);
        }
        if (!c.Save(out / "puzzles/suitcase_open.png")) return false;
    }
    {
        // The tag face down: a plain card with its string hole and a
        // turned-up corner that asks for it to be turned over.
        Canvas c(400, 250);
        PaintPanel(c, Rgba{0.78f, 0.66f, 0.46f, 1}, Rgba{0.45f, 0.34f, 0.2f, 1}, 5);
        c.Disc(40, 125, 16, Rgba{0.45f, 0.34f, 0.2f, 1});
        c.Disc(40, 125, 9, Rgba{0.25f, 0.15f, 0.08f, 1});
        c.Polygon({{400, 170}, {400, 250}, {320, 250}}, Rgba{0.25f, 0.15f, 0.08f, 1});
        c.Polygon({{400, 170}, {320, 250}, {330, 180}}, Rgba{0.97f, 0.95f, 0.88f, 1});
        if (!c.Save(out / "puzzles/suitcase_tag_back.png")) return false;
    }
    return true;
}

} // namespace demogen
