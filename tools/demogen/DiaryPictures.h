#pragma once
// The diary and the tutorial: the open book of the level's "Diary" scene with
// its four page sketches, bookmark, turning arrows and closing button; the
// book button's book, glow and opened book on the bottom panel; the
// tutorial's pointing arrow and message window; the navigation arrow.
#include "PuzzlePictures.h"

#include <filesystem>
#include <utility>
#include <vector>

namespace demogen {

// An arrow pointing right, centred in the canvas, of the given length and thickness.
template <class Canvas, class Rgba>
void PaintRightArrow(Canvas& c, float length, float thickness, Rgba colour)
{
    const float cx = c.Width() / 2.0f, cy = c.Height() / 2.0f, half = length / 2.0f, head = thickness * 1.6f;
    c.Polygon({{cx - half, cy - thickness / 2},
               {cx + half - head, cy - thickness / 2},
               {cx + half - head, cy - head},
               {cx + half, cy},
               {cx + half - head, cy + head},
               {cx + half - head, cy + thickness / 2},
               {cx - half, cy + thickness / 2}},
              colour);
}

template <class Canvas, class Rgba>
bool PaintDiaryPictures(const std::filesystem::path& out)
{
    const Rgba paper{0.95f, 0.9f, 0.76f, 1}, leather{0.36f, 0.2f, 0.12f, 1}, ink{0.25f, 0.18f, 0.12f, 1},
        gold{0.9f, 0.72f, 0.3f, 1}, white{1, 1, 1, 1};
    {
        // The open book, 1400 by 860: two pages on a leather cover, the spine in the middle.
        Canvas book(1400, 860);
        book.FillRect(0, 0, 1400, 860, leather);
        book.FillRect(40, 30, 650, 800, paper);
        book.FillRect(710, 30, 650, 800, paper);
        book.FillRect(690, 30, 20, 800, Rgba{0.7f, 0.62f, 0.5f, 1});
        if (!book.Save(out / "diary/book.png")) return false;
    }
    {
        // Each page's sketch, in a colour of its own so a screenshot tells them apart.
        const Rgba tints[] = {
            {0.85f, 0.55f, 0.2f, 1}, {0.3f, 0.5f, 0.75f, 1}, {0.4f, 0.65f, 0.35f, 1}, {0.6f, 0.35f, 0.6f, 1}};
        for (int page = 0; page < 4; ++page) {
            Canvas sketch(480, 300);
            PaintPanel(sketch, Rgba{0.98f, 0.95f, 0.85f, 1}, ink, 4);
            sketch.Disc(240, 150, 60 + 15 * page, tints[page]);
            if (!sketch.Save(out / ("diary/page" + std::to_string(page + 1) + ".png"))) return false;
        }
    }
    {
        Canvas bookmark(60, 180), left(100, 70), right(100, 70), button(80, 80);
        bookmark.Polygon({{0, 0}, {60, 0}, {60, 180}, {30, 150}, {0, 180}}, Rgba{0.75f, 0.1f, 0.15f, 1});
        PaintRightArrow(right, 90, 24, ink);
        left.Polygon({{5, 35}, {43, 0}, {43, 23}, {95, 23}, {95, 47}, {43, 47}, {43, 70}}, ink);
        button.Disc(40, 40, 36, leather);
        button.Polygon({{22, 16},
                        {40, 34},
                        {58, 16},
                        {64, 22},
                        {46, 40},
                        {64, 58},
                        {58, 64},
                        {40, 46},
                        {22, 64},
                        {16, 58},
                        {34, 40},
                        {16, 22}},
                       gold);
        if (!bookmark.Save(out / "diary/bookmark.png") || !left.Save(out / "diary/arrow_left.png") ||
            !right.Save(out / "diary/arrow_right.png") || !button.Save(out / "diary/close.png"))
            return false;
    }
    {
        // The book button: the closed book, its glow and the opened book, 103 by 133.
        Canvas book(103, 133), glow(103, 133), opened(103, 133);
        book.FillRect(12, 10, 80, 112, leather);
        book.FillRect(18, 16, 68, 100, Rgba{0.5f, 0.3f, 0.16f, 1});
        book.FillRect(46, 40, 12, 50, gold);
        glow.Disc(51.5f, 66.5f, 30, Rgba{1.0f, 0.9f, 0.5f, 0.7f}, 20);
        opened.FillRect(4, 30, 95, 70, leather);
        opened.FillRect(8, 34, 42, 62, paper);
        opened.FillRect(53, 34, 42, 62, paper);
        if (!book.Save(out / "ui/panel_book.png") || !glow.Save(out / "ui/book_glow.png") ||
            !opened.Save(out / "ui/book_open.png"))
            return false;
    }
    {
        // The tutorial's arrow (it points right; each arrow turns it) and its message window.
        Canvas arrow(196, 196), message(520, 360);
        PaintRightArrow(arrow, 180, 48, Rgba{1.0f, 0.85f, 0.3f, 1});
        PaintRightArrow(arrow, 160, 28, white);
        PaintPanel(message, Rgba{0.18f, 0.13f, 0.1f, 0.92f}, gold, 8);
        message.FillRect(180, 20, 160, 50, Rgba{0.35f, 0.22f, 0.12f, 1});
        if (!arrow.Save(out / "ui/tutor_arrow.png") || !message.Save(out / "windows/tutor_message.png")) return false;
    }
    {
        // The navigation arrow between scenes, pointing right before it is turned.
        Canvas nav(96, 96);
        PaintRightArrow(nav, 84, 22, Rgba{0.95f, 0.95f, 0.85f, 0.9f});
        if (!nav.Save(out / "ui/navigation_arrow.png")) return false;
    }
    return true;
}

} // namespace demogen
