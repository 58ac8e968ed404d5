#pragma once
// The pictures of the puzzle hall's turning puzzles: the ring of seven
// tokens (the ring with each slot's number beside it, the clue of where each
// token belongs, and the seven numbered tokens).
#include "PuzzlePictures.h"

#include <cmath>
#include <filesystem>
#include <string>

namespace demogen {

// Slot n of the token ring about (600, 450) at that radius, slot 1 at the top.
inline void LukSlotPoint(int n, float radius, float& x, float& y)
{
    const float a = 2.0f * 3.14159265f * static_cast<float>(n - 1) / 7.0f - 3.14159265f / 2.0f;
    x = 600.0f + radius * std::cos(a);
    y = 450.0f + radius * std::sin(a);
}

template <class Canvas, class Rgba>
bool PaintLukPictures(const std::filesystem::path& out)
{
    const Rgba ink{0.12f, 0.08f, 0.05f, 1}, brass{0.85f, 0.7f, 0.35f, 1};
    {
        Canvas c(1200, 900);
        PaintPanel(c, Rgba{0.22f, 0.2f, 0.26f, 1}, Rgba{0.45f, 0.35f, 0.2f, 1}, 14);
        // The ring, a bead every few degrees, each slot's socket and, inside the
        // ring, its number.
        for (int i = 0; i < 180; ++i) {
            const float a = 2.0f * 3.14159265f * static_cast<float>(i) / 180.0f;
            c.Disc(600.0f + 300.0f * std::cos(a), 450.0f + 300.0f * std::sin(a), 4, Rgba{0.6f, 0.5f, 0.3f, 1});
        }
        for (int n = 1; n <= 7; ++n) {
            float x, y;
            LukSlotPoint(n, 300.0f, x, y);
            c.Disc(x, y, 56, Rgba{0.1f, 0.09f, 0.12f, 1});
            LukSlotPoint(n, 195.0f, x, y);
            c.Disc(x, y, 30, Rgba{0.93f, 0.88f, 0.72f, 1});
            PaintDigit(c, n, static_cast<int>(x) - 12, static_cast<int>(y) - 22, 24, 44, ink);
        }
        if (!c.Save(out / "puzzles/luk_back.png")) return false;
    }
    for (int n = 1; n <= 7; ++n) {
        Canvas token(100, 100);
        token.Disc(50, 50, 46, brass);
        token.Disc(50, 50, 38, Rgba{0.95f, 0.9f, 0.75f, 1});
        PaintDigit(token, n, 36, 26, 28, 48, ink);
        if (!token.Save(out / ("puzzles/luk_token_" + std::to_string(n) + ".png"))) return false;
    }
    return true;
}

template <class Canvas, class Rgba>
bool PaintRingPuzzlePictures(const std::filesystem::path& out)
{
    return PaintLukPictures<Canvas, Rgba>(out);
}

} // namespace demogen
