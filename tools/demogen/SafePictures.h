#pragma once
// The chemist's pictures for the safe: the shop's back wall, the
// prescription that tells the safe's code, the safe's keypad panel with its
// key labels, and the keys' frames (dim and lit, open in the middle so the
// labels show through).
#include "PuzzlePictures.h"

#include <filesystem>

namespace demogen {

// Where the keypad's keys stand in the safe's close-up (centres): digits 1
// to 5 on the top row, 6 to 9 and 0 on the second, clear and backspace below.
inline constexpr int kSafeKeyW = 160, kSafeKeyH = 120;
inline int SafeKeyX(int digit) { return 200 + 200 * ((digit + 9) % 10 % 5); }
inline int SafeKeyY(int digit) { return (digit + 9) % 10 < 5 ? 300 : 480; }
inline constexpr int kSafeClearX = 400, kSafeBackX = 800, kSafeLowY = 660;

template <class Canvas, class Rgba>
void PaintFrame(Canvas& c, int border, Rgba ink)
{
    c.FillRect(0, 0, c.Width(), border, ink);
    c.FillRect(0, c.Height() - border, c.Width(), border, ink);
    c.FillRect(0, 0, border, c.Height(), ink);
    c.FillRect(c.Width() - border, 0, border, c.Height(), ink);
}

template <class Canvas, class Rgba>
bool PaintSafePictures(const std::filesystem::path& out, int code)
{
    const Rgba ink{0.1f, 0.1f, 0.12f, 1}, steel{0.55f, 0.58f, 0.6f, 1}, rim{0.25f, 0.27f, 0.3f, 1};

    // The shop: shelves of jars.
    {
        Canvas c(1200, 900);
        PaintPanel(c, Rgba{0.45f, 0.52f, 0.45f, 1}, Rgba{0.2f, 0.25f, 0.2f, 1}, 12);
        for (int shelf = 0; shelf < 3; ++shelf) {
            c.FillRect(40, 180 + 260 * shelf, 1120, 16, Rgba{0.35f, 0.22f, 0.12f, 1});
            for (int jar = 0; jar < 9; ++jar)
                c.Disc(100.0f + 125.0f * jar, 140.0f + 260.0f * shelf, 30, Rgba{0.7f, 0.85f, 0.9f, 0.8f});
        }
        if (!c.Save(out / "puzzles/apteka_back.png")) return false;
    }
    // The prescription: the code's four digits, leading zero and all.
    {
        Canvas c(400, 250);
        PaintPanel(c, Rgba{0.97f, 0.95f, 0.88f, 1}, Rgba{0.6f, 0.55f, 0.45f, 1}, 5);
        for (int i = 0, d = 1000; i < 4; ++i, d /= 10) PaintDigit(c, (code / d) % 10, 50 + 80 * i, 60, 56, 120, ink);
        if (!c.Save(out / "puzzles/apteka_recipe.png")) return false;
    }
    // The keypad: each key's label on the panel, a bar for clear and an
    // arrow for backspace.
    {
        Canvas c(1200, 900);
        PaintPanel(c, steel, rim, 20);
        for (int d = 0; d <= 9; ++d) PaintDigit(c, d, SafeKeyX(d) - 25, SafeKeyY(d) - 40, 50, 80, ink);
        c.FillRect(kSafeClearX - 40, kSafeLowY - 8, 80, 16, Rgba{0.7f, 0.15f, 0.1f, 1});
        const float bx = static_cast<float>(kSafeBackX), by = static_cast<float>(kSafeLowY);
        c.Polygon({{bx - 45, by}, {bx + 5, by - 35}, {bx + 5, by + 35}}, ink);
        c.FillRect(kSafeBackX, kSafeLowY - 10, 45, 20, ink);
        if (!c.Save(out / "puzzles/safe_back.png")) return false;
    }
    {
        Canvas dim(kSafeKeyW, kSafeKeyH), lit(kSafeKeyW, kSafeKeyH);
        PaintFrame(dim, 10, rim);
        PaintFrame(lit, 14, Rgba{1.0f, 0.85f, 0.35f, 1});
        if (!dim.Save(out / "puzzles/safe_key.png") || !lit.Save(out / "puzzles/safe_key_lit.png")) return false;
    }
    return true;
}

} // namespace demogen
