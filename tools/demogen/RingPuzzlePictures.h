#pragma once
// The pictures of the puzzle hall's turning and trading puzzles: the ring of
// seven tokens (the ring with each slot's number inside it, the clue of where
// each token belongs, and the seven numbered tokens) and the mermaid stones
// (the sea, a holder per colour pair whose two sockets are rimmed in the
// colours it wants, the six stones and the two glows of the finish) and the
// three coupled rings (three rings, each with the mark at its angle 0 where
// the marks of rings in line meet, the pink sample sharp and blurred twice,
// and the table with its tubes).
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
bool PaintMermaidPictures(const std::filesystem::path& out)
{
    struct Colour {
        char letter;
        Rgba rgba;
    };
    const Colour colours[] = {{'p', Rgba{1.0f, 0.5f, 0.7f, 1}}, {'b', Rgba{0.3f, 0.5f, 1.0f, 1}},
                              {'y', Rgba{1.0f, 0.9f, 0.3f, 1}}, {'w', Rgba{0.96f, 0.96f, 0.96f, 1}},
                              {'g', Rgba{0.3f, 0.8f, 0.4f, 1}}, {'o', Rgba{1.0f, 0.6f, 0.2f, 1}}};
    const auto colour = [&](char letter) {
        for (const Colour& c : colours)
            if (c.letter == letter) return c.rgba;
        return Rgba{0, 0, 0, 1};
    };
    {
        Canvas sea(1200, 900);
        sea.VerticalGradient(Rgba{0.1f, 0.3f, 0.45f, 1}, Rgba{0.02f, 0.1f, 0.2f, 1});
        if (!sea.Save(out / "puzzles/mermaid_back.png")) return false;
    }
    for (const char* pair : {"pb", "yw", "go"}) {
        Canvas holder(240, 420);
        PaintPanel(holder, Rgba{0.55f, 0.6f, 0.65f, 1}, Rgba{0.3f, 0.35f, 0.4f, 1}, 10);
        for (int i = 0; i < 2; ++i) {
            holder.Disc(120, 90.0f + 240.0f * static_cast<float>(i), 60, colour(pair[i]));
            holder.Disc(120, 90.0f + 240.0f * static_cast<float>(i), 48, Rgba{0.12f, 0.14f, 0.18f, 1});
        }
        if (!holder.Save(out / (std::string("puzzles/mermaid_holder_") + pair + ".png"))) return false;
    }
    for (const Colour& c : colours) {
        Canvas stone(90, 90);
        stone.Disc(45, 45, 40, c.rgba);
        stone.Disc(35, 33, 10, Rgba{1, 1, 1, 0.6f});
        if (!stone.Save(out / (std::string("puzzles/mermaid_stone_") + c.letter + ".png"))) return false;
    }
    for (int i = 1; i <= 2; ++i) {
        Canvas glow(120, 120);
        glow.Disc(60, 60, 44, i == 1 ? Rgba{0.7f, 1.0f, 1.0f, 0.7f} : Rgba{1.0f, 0.9f, 0.5f, 0.7f}, 14);
        if (!glow.Save(out / ("puzzles/mermaid_final_" + std::to_string(i) + ".png"))) return false;
    }
    return true;
}

// A ring of that size: transparent outside and inside its band (the ring's
// own hit test is its pixels), a golden mark across the band at angle 0.
template <class Canvas, class Rgba>
bool PaintMicroRing(const std::filesystem::path& file, int size, float inner, Rgba band)
{
    Canvas ring(size, size);
    const float c = static_cast<float>(size) / 2.0f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float d = std::hypot(static_cast<float>(x) + 0.5f - c, static_cast<float>(y) + 0.5f - c);
            if (d <= c - 1.0f && d >= inner) ring.Blend(x, y, band, 1);
        }
    ring.FillRect(static_cast<int>(c + inner), static_cast<int>(c) - 6, static_cast<int>(c - inner) - 1, 12,
                  Rgba{1.0f, 0.85f, 0.3f, 1});
    return ring.Save(file);
}

template <class Canvas, class Rgba>
bool PaintMicroPictures(const std::filesystem::path& out)
{
    {
        Canvas c(1200, 900);
        PaintPanel(c, Rgba{0.16f, 0.16f, 0.2f, 1}, Rgba{0.35f, 0.3f, 0.25f, 1}, 14);
        if (!c.Save(out / "puzzles/micro_back.png")) return false;
    }
    if (!PaintMicroRing<Canvas, Rgba>(out / "puzzles/micro_ring1.png", 700, 250, Rgba{0.45f, 0.42f, 0.5f, 1}) ||
        !PaintMicroRing<Canvas, Rgba>(out / "puzzles/micro_ring2.png", 500, 150, Rgba{0.55f, 0.5f, 0.45f, 1}) ||
        !PaintMicroRing<Canvas, Rgba>(out / "puzzles/micro_ring3.png", 300, 0, Rgba{0.4f, 0.5f, 0.55f, 1}))
        return false;
    // The sample: a pink flower; its blurred pictures cover it with soft
    // petals that fade as the rings come into line.
    const Rgba pink{1.0f, 0.55f, 0.75f, 1};
    {
        Canvas sample(200, 200), blur(200, 200), blur1(200, 200);
        sample.FillRect(0, 0, 200, 200, Rgba{0.95f, 0.95f, 0.9f, 1});
        for (int i = 0; i < 6; ++i) {
            const float a = 2.0f * 3.14159265f * static_cast<float>(i) / 6.0f;
            sample.Disc(100.0f + 45.0f * std::cos(a), 100.0f + 45.0f * std::sin(a), 30, pink);
        }
        sample.Disc(100, 100, 22, Rgba{1.0f, 0.85f, 0.3f, 1});
        blur.FillRect(0, 0, 200, 200, Rgba{0.95f, 0.9f, 0.92f, 0.85f});
        blur.Disc(100, 100, 60, Rgba{1.0f, 0.6f, 0.78f, 0.8f}, 30);
        blur1.FillRect(0, 0, 200, 200, Rgba{0.92f, 0.85f, 0.9f, 1});
        blur1.Disc(100, 100, 40, Rgba{1.0f, 0.7f, 0.82f, 0.6f}, 50);
        if (!sample.Save(out / "puzzles/micro_sample.png") || !blur.Save(out / "puzzles/micro_sample_blur.png") ||
            !blur1.Save(out / "puzzles/micro_sample_blur1.png"))
            return false;
    }
    {
        Canvas table(1200, 900), tube(80, 300);
        PaintPanel(table, Rgba{0.4f, 0.28f, 0.18f, 1}, Rgba{0.25f, 0.16f, 0.1f, 1}, 16);
        tube.FillRect(10, 0, 60, 300, Rgba{1, 1, 1, 0.85f});
        tube.Disc(40, 270, 30, Rgba{1, 1, 1, 1});
        if (!table.Save(out / "puzzles/table_back.png") || !tube.Save(out / "puzzles/table_tube.png")) return false;
    }
    return true;
}

template <class Canvas, class Rgba>
bool PaintRingPuzzlePictures(const std::filesystem::path& out)
{
    return PaintLukPictures<Canvas, Rgba>(out) && PaintMermaidPictures<Canvas, Rgba>(out) &&
           PaintMicroPictures<Canvas, Rgba>(out);
}

} // namespace demogen
