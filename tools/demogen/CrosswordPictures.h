#pragma once
// The crossword of the coupe: the board with its empty word cells, every
// word's board picture (its cells leaning with the board, transparent
// around them, so the place's pixel hit test follows the cells), the spare
// pieces beside the board, the finished picture and the crossing clips'
// rings. The cell geometry is the puzzle's own: column c, row r centred at
// (225 + 25 c + 12.5 + t (25 r + 12.5), 305 + 25 r + 12.5 - t (25 c + 12.5) - r)
// with t = tan 0.172.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace demogen {

struct CrosswordWord {
    const char* name;
    const char* text;
    int column, row;
    bool across;
};

// The demo's words; v1 is the decoy that fits v5's place.
inline constexpr CrosswordWord kCrosswordWords[] = {
    {"g3", "TRAIN", 4, 2, true},  {"v13", "TICKET", 4, 2, false}, {"g7", "STEAM", 2, 6, true},
    {"v5", "NIGHT", 8, 2, false}, {"g9", "GATE", 8, 4, true},     {"v1", "NORTH", 14, 9, false},
};

// 5 by 7 letters, a row per byte, the top bit of five the left pixel.
inline const std::uint8_t* CrosswordGlyph(char c)
{
    static const std::uint8_t kGlyphs[][7] = {
        {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}, // A
        {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}, // C
        {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}, // E
        {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}, // G
        {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}, // H
        {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}, // I
        {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}, // K
        {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}, // M
        {0x11, 0x19, 0x15, 0x13, 0x11, 0x11, 0x11}, // N
        {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}, // O
        {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}, // R
        {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}, // S
        {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}, // T
    };
    static const char kLetters[] = "ACEGHIKMNORST";
    for (int i = 0; kLetters[i]; ++i)
        if (kLetters[i] == c) return kGlyphs[i];
    return nullptr;
}

// The letter with its centre at (cx, cy), two pixels a dot.
template <class Canvas, class Rgba>
void PaintCrosswordLetter(Canvas& c, char letter, int cx, int cy, Rgba ink)
{
    const std::uint8_t* glyph = CrosswordGlyph(letter);
    if (!glyph) return;
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 5; ++x)
            if (glyph[y] & (0x10 >> x)) c.FillRect(cx - 5 + 2 * x, cy - 7 + 2 * y, 2, 2, ink);
}

inline std::pair<float, float> CrosswordCellCentre(int column, int row)
{
    const float t = std::tan(0.172f);
    return {225.0f + 25.0f * column + 12.5f + t * (25.0f * row + 12.5f),
            305.0f + 25.0f * row + 12.5f - t * (25.0f * column + 12.5f) - static_cast<float>(row)};
}

// The cell's four corners: a column step across, a row step down.
inline std::vector<std::pair<float, float>> CrosswordCellCorners(int column, int row, float inset = 0.0f)
{
    const float t = std::tan(0.172f);
    const auto [x, y] = CrosswordCellCentre(column, row);
    const float ux = 12.5f - inset, uy = -12.5f * t * (12.5f - inset) / 12.5f;
    const float vx = 12.5f * t * (12.0f - inset) / 12.0f, vy = 12.0f - inset;
    return {
        {x - ux - vx, y - uy - vy}, {x + ux - vx, y + uy - vy}, {x + ux + vx, y + uy + vy}, {x - ux + vx, y - uy + vy}};
}

struct CrosswordBox {
    int left, top, width, height;
};

// A word's picture on the board: the bounding box of its cells, one pixel
// more all round, of even sizes so that its centre is a whole point.
inline CrosswordBox CrosswordWordBox(const CrosswordWord& w)
{
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    const int length = static_cast<int>(std::string(w.text).size());
    for (int k = 0; k < length; ++k)
        for (const auto& [x, y] : CrosswordCellCorners(w.column + (w.across ? k : 0), w.row + (w.across ? 0 : k))) {
            x0 = std::min(x0, x);
            y0 = std::min(y0, y);
            x1 = std::max(x1, x);
            y1 = std::max(y1, y);
        }
    CrosswordBox box{static_cast<int>(std::floor(x0)) - 1, static_cast<int>(std::floor(y0)) - 1, 0, 0};
    box.width = static_cast<int>(std::ceil(x1)) + 1 - box.left;
    box.height = static_cast<int>(std::ceil(y1)) + 1 - box.top;
    box.width += box.width % 2;
    box.height += box.height % 2;
    return box;
}

// The word's cells drawn into the canvas whose top-left is (ox, oy) on the
// board; letters too unless empty.
template <class Canvas, class Rgba>
void PaintCrosswordCells(Canvas& c, const CrosswordWord& w, float ox, float oy, bool letters)
{
    const Rgba edge{0.25f, 0.2f, 0.15f, 1}, paper{0.95f, 0.92f, 0.82f, 1}, ink{0.15f, 0.12f, 0.1f, 1};
    const int length = static_cast<int>(std::string(w.text).size());
    for (int k = 0; k < length; ++k) {
        const int column = w.column + (w.across ? k : 0), row = w.row + (w.across ? 0 : k);
        std::vector<std::pair<float, float>> outer = CrosswordCellCorners(column, row);
        std::vector<std::pair<float, float>> inner = CrosswordCellCorners(column, row, 1.5f);
        for (auto* corners : {&outer, &inner})
            for (auto& [x, y] : *corners) {
                x -= ox;
                y -= oy;
            }
        c.Polygon(outer, edge);
        c.Polygon(inner, paper);
        if (!letters) continue;
        const auto [x, y] = CrosswordCellCentre(column, row);
        PaintCrosswordLetter(c, w.text[k], static_cast<int>(std::lround(x - ox)), static_cast<int>(std::lround(y - oy)),
                             ink);
    }
}

template <class Canvas, class Rgba>
bool PaintCrosswordPictures(const std::filesystem::path& out)
{
    const Rgba wood{0.35f, 0.22f, 0.14f, 1}, rim{0.2f, 0.12f, 0.08f, 1};
    {
        Canvas board(1200, 900), done(1200, 900);
        for (Canvas* c : {&board, &done}) {
            c->VerticalGradient(wood, rim);
            c->FillRect(200, 250, 620, 520, Rgba{0.5f, 0.4f, 0.3f, 1});
        }
        for (const CrosswordWord& w : kCrosswordWords) {
            PaintCrosswordCells<Canvas, Rgba>(board, w, 0, 0, false);
            PaintCrosswordCells<Canvas, Rgba>(done, w, 0, 0, true);
        }
        if (!board.Save(out / "puzzles/cross_board.png") || !done.Save(out / "puzzles/cross_puzzle.png")) return false;
    }
    for (const CrosswordWord& w : kCrosswordWords) {
        const CrosswordBox box = CrosswordWordBox(w);
        Canvas place(box.width, box.height);
        PaintCrosswordCells<Canvas, Rgba>(place, w, static_cast<float>(box.left), static_cast<float>(box.top), true);
        const int length = static_cast<int>(std::string(w.text).size());
        Canvas spare(w.across ? 26 * length + 4 : 30, w.across ? 30 : 26 * length + 4);
        spare.FillRect(0, 0, spare.Width(), spare.Height(), Rgba{0.25f, 0.2f, 0.15f, 1});
        for (int k = 0; k < length; ++k) {
            const int x = w.across ? 2 + 26 * k : 2, y = w.across ? 2 : 2 + 26 * k;
            spare.FillRect(x + 1, y + 1, 24, 24, Rgba{0.95f, 0.92f, 0.82f, 1});
            PaintCrosswordLetter(spare, w.text[k], x + 13, y + 13, Rgba{0.15f, 0.12f, 0.1f, 1});
        }
        const std::string name = w.name;
        if (!place.Save(out / ("puzzles/cross_" + name + "ready.png")) ||
            !spare.Save(out / ("puzzles/cross_" + name + ".png")))
            return false;
    }
    Canvas right(24, 24), wrong(24, 24);
    right.Disc(12, 12, 10, Rgba{0.3f, 0.9f, 0.3f, 0.8f});
    right.Disc(12, 12, 6, Rgba{0.85f, 1.0f, 0.85f, 0.9f});
    wrong.Disc(12, 12, 10, Rgba{0.95f, 0.2f, 0.15f, 0.8f});
    return right.Save(out / "puzzles/cross_right.png") && wrong.Save(out / "puzzles/cross_wrong.png");
}

} // namespace demogen
