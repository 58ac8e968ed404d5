#pragma once
// Three close-ups of the puzzle hall and the glass's clue:
// - the stained glass: the wall, the window's lead and stone ("front", drawn
//   over the panes), one pane picture per colour (m, y, r, g; transparent
//   cut corners, so a click between two panes finds neither), the four paint
//   pots and brushes, the sketch of a finished window for the hall, and
//   properties/glass_minigame.xml, written from which panes the picture lets
//   touch, each pair under both panes;
// - the search: a desk, keys, coins and a smudge;
// - the vines: a garden wall, seven coloured stems, a flower per colour,
//   its open form and a bud.
#include "GlassLayout.h"
#include "PuzzlePictures.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace demogen {

// The colours of the keys m, y, r, g.
template <class Rgba>
Rgba GlassColour(int colour)
{
    static const Rgba kColours[4] = {
        {0.78f, 0.2f, 0.68f, 0.9f}, {0.95f, 0.84f, 0.2f, 0.9f}, {0.85f, 0.16f, 0.14f, 0.9f}, {0.2f, 0.68f, 0.3f, 0.9f}};
    return kColours[colour];
}

inline constexpr const char* kGlassKeys[4] = {"m", "y", "r", "g"};

// Which panes touch, from the picture: a pane owns every pixel of its
// rectangle, and two panes touch where at least 10 pixels of one border the
// other's.
inline std::vector<std::vector<int>> GlassAdjacency()
{
    using namespace glass;
    const int w = 1200, h = 900;
    std::vector<int> owner(static_cast<std::size_t>(w) * h, 0);
    for (int n = 1; n <= kPaneCount; ++n)
        for (int y = PaneTop(n); y < PaneTop(n) + kPaneH; ++y)
            for (int x = PaneLeft(n); x < PaneLeft(n) + kPaneW; ++x) owner[static_cast<std::size_t>(y) * w + x] = n;
    std::vector<std::vector<int>> shared(kPaneCount + 1, std::vector<int>(kPaneCount + 1, 0));
    for (int y = 0; y + 1 < h; ++y)
        for (int x = 0; x + 1 < w; ++x) {
            const int a = owner[static_cast<std::size_t>(y) * w + x];
            for (const int b :
                 {owner[static_cast<std::size_t>(y) * w + x + 1], owner[static_cast<std::size_t>(y + 1) * w + x]})
                if (a && b && a != b) {
                    ++shared[a][b];
                    ++shared[b][a];
                }
        }
    std::vector<std::vector<int>> out(kPaneCount + 1);
    for (int a = 1; a <= kPaneCount; ++a)
        for (int b = 1; b <= kPaneCount; ++b)
            if (shared[a][b] >= 10) out[a].push_back(b);
    return out;
}

// The first four-colouring by backtracking in pane order, colours tried in
// key order: the finished window the hall's sketch shows.
inline bool ColourFrom(const std::vector<std::vector<int>>& adjacency, std::vector<int>& colour, int n)
{
    if (n > glass::kPaneCount) return true;
    for (int c = 0; c < 4; ++c) {
        bool clash = false;
        for (int m : adjacency[n]) clash = clash || colour[m] == c;
        if (clash) continue;
        colour[n] = c;
        if (ColourFrom(adjacency, colour, n + 1)) return true;
    }
    colour[n] = -1;
    return false;
}

inline bool WriteGlassAdjacency(const std::filesystem::path& path, const std::vector<std::vector<int>>& adjacency)
{
    std::filesystem::create_directories(path.parent_path());
    FILE* f = std::fopen(path.string().c_str(), "wb");
    if (!f) return false;
    std::fprintf(f,
                 "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!-- Written by vx-demogen from the window's panes. -->\n"
                 "<minigame id=\"glass\">\n");
    for (int a = 1; a <= glass::kPaneCount; ++a) {
        std::fprintf(f, "  <glass id=\"%d\">", a);
        for (int b : adjacency[a]) std::fprintf(f, "<connection id=\"%d\"/>", b);
        std::fprintf(f, "</glass>\n");
    }
    std::fprintf(f, "</minigame>\n");
    return std::fclose(f) == 0;
}

template <class Canvas, class Rgba>
void PaintPane(Canvas& c, int x0, int y0, int w, int h, Rgba colour)
{
    const float cut = w * 0.12f;
    const float l = static_cast<float>(x0), t = static_cast<float>(y0), r = l + w, b = t + h;
    c.Polygon({{l + cut, t},
               {r - cut, t},
               {r, t + cut},
               {r, b - cut},
               {r - cut, b},
               {l + cut, b},
               {l, b - cut},
               {l, t + cut}},
              colour);
    c.Polygon({{l + w * 0.2f, t + h * 0.15f}, {l + w * 0.35f, t + h * 0.15f}, {l + w * 0.2f, t + h * 0.5f}},
              Rgba{1, 1, 1, 0.35f});
}

template <class Canvas, class Rgba>
bool PaintGlassPictures(const std::filesystem::path& out)
{
    using namespace glass;
    const std::vector<std::vector<int>> adjacency = GlassAdjacency();
    if (!WriteGlassAdjacency(out / "properties/glass_minigame.xml", adjacency)) return false;
    const Rgba lead{0.12f, 0.12f, 0.14f, 1}, stone{0.55f, 0.52f, 0.47f, 1}, clear{0, 0, 0, 0};
    {
        Canvas c(1200, 900);
        c.VerticalGradient(Rgba{0.3f, 0.27f, 0.3f, 1}, Rgba{0.18f, 0.15f, 0.16f, 1});
        c.FillRect(kPotX - 80, 80, 160, 720, Rgba{0.35f, 0.24f, 0.16f, 1});
        if (!c.Save(out / "puzzles/glass_back.png")) return false;
    }
    {
        // Stone round the window, lead between the panes, clear where they show.
        Canvas c(1200, 900);
        c.FillRect(kLeft - 20, kTop - 20, kColumns * kPaneW + kPaneW / 2 + 40, 4 * kPaneH + 40, stone);
        for (int n = 1; n <= kPaneCount; ++n) c.FillRect(PaneLeft(n), PaneTop(n), kPaneW, kPaneH, lead);
        for (int n = 1; n <= kPaneCount; ++n)
            for (int y = PaneTop(n) + 4; y < PaneTop(n) + kPaneH - 4; ++y)
                for (int x = PaneLeft(n) + 4; x < PaneLeft(n) + kPaneW - 4; ++x) c.At(x, y) = clear;
        if (!c.Save(out / "puzzles/glass_front.png")) return false;
    }
    for (int colour = 0; colour < 4; ++colour) {
        const std::string key = kGlassKeys[colour];
        Canvas pane(kPaneW, kPaneH);
        PaintPane(pane, 0, 0, kPaneW, kPaneH, GlassColour<Rgba>(colour));
        if (!pane.Save(out / ("puzzles/glass_pane_" + key + ".png"))) return false;
        Rgba solid = GlassColour<Rgba>(colour);
        solid.a = 1;
        Canvas pot(120, 100);
        pot.Polygon({{10, 20}, {110, 20}, {95, 100}, {25, 100}}, Rgba{0.4f, 0.3f, 0.22f, 1});
        pot.FillRect(14, 20, 92, 16, solid);
        if (!pot.Save(out / ("puzzles/glass_pot_" + key + ".png"))) return false;
        Canvas brush(48, 80);
        brush.FillRect(20, 0, 8, 56, Rgba{0.55f, 0.38f, 0.2f, 1});
        brush.Polygon({{14, 54}, {34, 54}, {30, 80}, {18, 80}}, solid);
        if (!brush.Save(out / ("puzzles/glass_brush_" + key + ".png"))) return false;
    }
    {
        // The hall's clue: the window a fifth of its size, finished.
        std::vector<int> colour(kPaneCount + 1, -1);
        if (!ColourFrom(adjacency, colour, 1)) return false;
        Canvas c(220, 170);
        PaintPanel(c, Rgba{0.97f, 0.95f, 0.88f, 1}, Rgba{0.6f, 0.55f, 0.45f, 1}, 4);
        for (int n = 1; n <= kPaneCount; ++n) {
            Rgba solid = GlassColour<Rgba>(colour[n]);
            solid.a = 1;
            c.FillRect(10 + (PaneLeft(n) - kLeft) / 5, 12 + (PaneTop(n) - kTop) / 5, kPaneW / 5 - 2, kPaneH / 5 - 2,
                       solid);
        }
        if (!c.Save(out / "puzzles/glass_sketch.png")) return false;
    }
    return true;
}

template <class Canvas, class Rgba>
bool PaintSearchPictures(const std::filesystem::path& out)
{
    const Rgba brass{0.8f, 0.65f, 0.25f, 1};
    {
        Canvas c(1200, 900);
        c.VerticalGradient(Rgba{0.45f, 0.3f, 0.18f, 1}, Rgba{0.3f, 0.19f, 0.1f, 1});
        for (int y = 60; y < 900; y += 120) c.FillRect(0, y, 1200, 3, Rgba{0.25f, 0.15f, 0.08f, 1});
        if (!c.Save(out / "puzzles/search_back.png")) return false;
    }
    {
        Canvas c(90, 40);
        c.Disc(18, 20, 16, brass);
        c.Disc(18, 20, 7, Rgba{0, 0, 0, 0});
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 90; ++x)
                if (std::hypot(x + 0.5f - 18, y + 0.5f - 20) < 7) c.At(x, y) = Rgba{0, 0, 0, 0};
        c.FillRect(32, 16, 56, 8, brass);
        c.FillRect(70, 24, 6, 10, brass);
        c.FillRect(80, 24, 6, 12, brass);
        if (!c.Save(out / "puzzles/search_key.png")) return false;
    }
    {
        Canvas c(56, 56);
        c.Disc(28, 28, 26, Rgba{0.75f, 0.6f, 0.2f, 1});
        c.Disc(28, 28, 20, Rgba{0.92f, 0.78f, 0.3f, 1});
        if (!c.Save(out / "puzzles/search_coin.png")) return false;
    }
    {
        Canvas c(160, 80);
        c.Disc(80, 40, 36, Rgba{0.1f, 0.08f, 0.06f, 0.5f}, 12);
        if (!c.Save(out / "puzzles/search_smudge.png")) return false;
    }
    return true;
}

// The vines' letters in the puzzle's order and their colours.
inline constexpr const char* kVineLetters[7] = {"g", "o", "k", "v", "p", "b", "y"};

template <class Rgba>
Rgba VineColour(int i)
{
    static const Rgba kColours[7] = {{0.2f, 0.6f, 0.2f, 1},   {0.9f, 0.55f, 0.15f, 1}, {0.55f, 0.3f, 0.15f, 1},
                                     {0.55f, 0.25f, 0.7f, 1}, {0.9f, 0.45f, 0.6f, 1},  {0.2f, 0.4f, 0.85f, 1},
                                     {0.9f, 0.85f, 0.2f, 1}};
    return kColours[i];
}

template <class Canvas, class Rgba>
bool PaintVinesPictures(const std::filesystem::path& out)
{
    {
        Canvas c(1200, 900);
        c.VerticalGradient(Rgba{0.55f, 0.5f, 0.42f, 1}, Rgba{0.38f, 0.34f, 0.28f, 1});
        for (int y = 0; y < 900; y += 60)
            for (int x = (y / 60) % 2 * 50; x < 1200; x += 100) c.FillRect(x, y, 96, 56, Rgba{0.5f, 0.45f, 0.38f, 1});
        if (!c.Save(out / "puzzles/vines_back.png")) return false;
    }
    for (int i = 0; i < 7; ++i) {
        // A stem winding down the wall, with a leaf every 120 px.
        Canvas c(200, 760);
        Rgba stem = VineColour<Rgba>(i);
        stem.r *= 0.6f;
        stem.g *= 0.6f;
        stem.b *= 0.6f;
        for (int y = 0; y < 760; y += 2) c.Disc(100 + 40 * std::sin(y / 120.0f), static_cast<float>(y), 6, stem);
        for (int y = 60; y < 760; y += 120) {
            const float x = 100 + 40 * std::sin(y / 120.0f);
            c.Polygon({{x, static_cast<float>(y)}, {x + 40, y - 20.0f}, {x + 30, y + 10.0f}},
                      Rgba{0.25f, 0.5f, 0.2f, 1});
        }
        if (!c.Save(out / (std::string("puzzles/vine_") + kVineLetters[i] + ".png"))) return false;
        Canvas flower(70, 70);
        for (int p = 0; p < 5; ++p) {
            const float a = p * 2 * 3.14159f / 5;
            flower.Disc(35 + 16 * std::cos(a), 35 + 16 * std::sin(a), 14, VineColour<Rgba>(i));
        }
        flower.Disc(35, 35, 9, Rgba{0.95f, 0.85f, 0.3f, 1});
        if (!flower.Save(out / (std::string("puzzles/vines_flower_") + kVineLetters[i] + ".png"))) return false;
    }
    {
        Canvas c(70, 70);
        c.Disc(35, 35, 14, Rgba{0.35f, 0.55f, 0.25f, 1});
        c.Disc(35, 35, 8, Rgba{0.95f, 0.85f, 0.3f, 1});
        if (!c.Save(out / "puzzles/vines_open.png")) return false;
    }
    {
        Canvas c(30, 30);
        c.Disc(15, 15, 12, Rgba{0.3f, 0.6f, 0.25f, 1});
        if (!c.Save(out / "puzzles/vines_bud.png")) return false;
    }
    return true;
}

template <class Canvas, class Rgba>
bool PaintWindowSearchVinesPictures(const std::filesystem::path& out)
{
    return PaintGlassPictures<Canvas, Rgba>(out) && PaintSearchPictures<Canvas, Rgba>(out) &&
           PaintVinesPictures<Canvas, Rgba>(out);
}

} // namespace demogen
