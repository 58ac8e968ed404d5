#pragma once
// The puzzle hall's pictures: the note that tells the lock's code, and the
// three close-ups of the first puzzles: the code wheel lock (a panel and the
// ten digits of each wheel, one size per wheel), the sliding bricks (the
// field, stones, their shadows, the two magic stones lit and unlit and their
// light) and the notice board (the cork and three numbered papers). Digits
// are drawn as seven bars. Written through the painter's own picture type
// (a size, FillRect, Disc, Polygon and Save).
#include <filesystem>
#include <string>

namespace demogen {

// The bars of each digit: top, upper right, lower right, bottom, lower left,
// upper left, middle.
inline constexpr unsigned char kSevenBars[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};

template <class Canvas, class Rgba>
void PaintDigit(Canvas& c, int digit, int x, int y, int w, int h, Rgba ink)
{
    const int t = w / 5 > 2 ? w / 5 : 2;
    const int half = h / 2;
    const unsigned char bars = kSevenBars[digit % 10];
    if (bars & 0x01) c.FillRect(x, y, w, t, ink);
    if (bars & 0x02) c.FillRect(x + w - t, y, t, half, ink);
    if (bars & 0x04) c.FillRect(x + w - t, y + half, t, h - half, ink);
    if (bars & 0x08) c.FillRect(x, y + h - t, w, t, ink);
    if (bars & 0x10) c.FillRect(x, y + half, t, h - half, ink);
    if (bars & 0x20) c.FillRect(x, y, t, half, ink);
    if (bars & 0x40) c.FillRect(x, y + half - t / 2, w, t, ink);
}

template <class Canvas, class Rgba>
void PaintPanel(Canvas& c, Rgba face, Rgba rim, int border)
{
    c.FillRect(0, 0, c.Width(), c.Height(), rim);
    c.FillRect(border, border, c.Width() - 2 * border, c.Height() - 2 * border, face);
}

template <class Canvas, class Rgba>
bool PaintPuzzlePictures(const std::filesystem::path& out, int code)
{
    const Rgba gold{0.9f, 0.75f, 0.4f, 1}, dark{0.12f, 0.08f, 0.06f, 1}, ink{0.15f, 0.1f, 0.1f, 1};

    // The note in the hall: the lock's four digits.
    {
        Canvas c(300, 150);
        PaintPanel(c, Rgba{0.93f, 0.88f, 0.72f, 1}, Rgba{0.6f, 0.5f, 0.3f, 1}, 4);
        for (int i = 0, d = 1000; i < 4; ++i, d /= 10) PaintDigit(c, (code / d) % 10, 30 + 64 * i, 30, 48, 90, ink);
        if (!c.Save(out / "puzzles/code_note.png")) return false;
    }

    // The lock: a panel with a window per wheel and its two arrows.
    {
        Canvas c(1200, 900);
        PaintPanel(c, Rgba{0.25f, 0.16f, 0.1f, 1}, gold, 12);
        for (int w = 1; w <= 4; ++w) {
            const float x = 100.0f + 200.0f * w;
            c.FillRect(static_cast<int>(x) - 70, 360, 140, 180, dark);
            c.Polygon({{x - 40, 365}, {x + 40, 365}, {x, 305}}, gold);
            c.Polygon({{x - 40, 535}, {x + 40, 535}, {x, 595}}, gold);
        }
        if (!c.Save(out / "puzzles/bardachek_back.png")) return false;
        for (int w = 1; w <= 4; ++w)
            for (int d = 0; d <= 9; ++d) {
                Canvas digit(100 + 4 * (w - 1), 140);
                PaintPanel(digit, Rgba{0.95f, 0.92f, 0.85f, 1}, dark, 3);
                PaintDigit(digit, d, 25, 20, digit.Width() - 50, 100, ink);
                if (!digit.Save(out / ("puzzles/digit_" + std::to_string(w) + "_" + std::to_string(d) + ".png")))
                    return false;
            }
    }

    // The bricks: stones are drawn at their objects' sizes from small pictures.
    {
        Canvas field(1200, 900);
        PaintPanel(field, Rgba{0.35f, 0.33f, 0.3f, 1}, Rgba{0.2f, 0.18f, 0.16f, 1}, 10);
        if (!field.Save(out / "puzzles/bricks_back.png")) return false;
        const struct {
            const char* name;
            Rgba face, rim;
        } stones[] = {
            {"puzzles/brick.png", {0.62f, 0.45f, 0.32f, 1}, {0.35f, 0.24f, 0.16f, 1}},
            {"puzzles/brick_shadow.png", {0, 0, 0, 0.45f}, {0, 0, 0, 0.45f}},
            {"puzzles/magic_brick.png", {0.55f, 0.75f, 1.0f, 1}, {0.85f, 0.95f, 1.0f, 1}},
            {"puzzles/magic_brick_lit.png", {0.7f, 0.8f, 1.0f, 1}, gold},
            {"puzzles/pillar.png", {0.25f, 0.23f, 0.22f, 1}, {0.12f, 0.1f, 0.1f, 1}},
        };
        for (const auto& s : stones) {
            Canvas c(64, 32);
            PaintPanel(c, s.face, s.rim, 3);
            if (!c.Save(out / s.name)) return false;
        }
        // Each magic brick's place, lying and standing, outlined in its glow.
        for (const bool lying : {true, false}) {
            Canvas mark(lying ? 200 : 100, lying ? 100 : 200);
            mark.FillRect(0, 0, mark.Width(), mark.Height(), Rgba{0.55f, 0.75f, 1.0f, 0.3f});
            for (int i = 0; i < 6; ++i) {
                mark.FillRect(i, i, mark.Width() - 2 * i, 1, Rgba{0.85f, 0.95f, 1.0f, 1});
                mark.FillRect(i, mark.Height() - 1 - i, mark.Width() - 2 * i, 1, Rgba{0.85f, 0.95f, 1.0f, 1});
                mark.FillRect(i, i + 1, 1, mark.Height() - 2 * i - 2, Rgba{0.85f, 0.95f, 1.0f, 1});
                mark.FillRect(mark.Width() - 1 - i, i + 1, 1, mark.Height() - 2 * i - 2, Rgba{0.85f, 0.95f, 1.0f, 1});
            }
            mark.Disc(mark.Width() / 2.0f, mark.Height() / 2.0f, 14, Rgba{0.85f, 0.95f, 1.0f, 0.8f}, 10);
            if (!mark.Save(out / (lying ? "puzzles/brick_mark_h.png" : "puzzles/brick_mark_v.png"))) return false;
        }
        Canvas light(128, 128);
        light.Disc(64, 64, 30, Rgba{1.0f, 0.95f, 0.7f, 0.5f}, 30);
        if (!light.Save(out / "puzzles/brick_light.png")) return false;
    }

    // The board and its papers, each with its number.
    {
        Canvas board(1200, 900);
        PaintPanel(board, Rgba{0.6f, 0.42f, 0.25f, 1}, Rgba{0.3f, 0.2f, 0.1f, 1}, 16);
        if (!board.Save(out / "puzzles/doska_back.png")) return false;
        for (int n = 1; n <= 3; ++n) {
            Canvas paper(160, 200);
            PaintPanel(paper, Rgba{0.96f, 0.94f, 0.86f, 1}, Rgba{0.75f, 0.7f, 0.6f, 1}, 4);
            paper.Disc(80, 14, 7, Rgba{0.8f, 0.1f, 0.1f, 1});
            PaintDigit(paper, n, 50, 50, 60, 110, ink);
            if (!paper.Save(out / ("puzzles/paper_" + std::to_string(n) + ".png"))) return false;
        }
    }
    return true;
}

} // namespace demogen
