#pragma once
// The diary and the tutorial: the open book of the level's "Diary" scene with
// its four page sketches (each of what its page tells), bookmark, turning arrows and closing button; the
// book button's book, glow and opened book on the bottom panel; the
// tutorial's pointing arrow and message window; the navigation arrow.
#include "PuzzlePictures.h"

#include <cmath>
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

// A pen stroke from one point to another.
template <class Canvas, class Rgba>
void SketchLine(Canvas& c, float x0, float y0, float x1, float y1, float width, Rgba colour)
{
    const float dx = x1 - x0, dy = y1 - y0, length = std::sqrt(dx * dx + dy * dy);
    if (length <= 0.0f) return;
    const float nx = -dy / length * width / 2.0f, ny = dx / length * width / 2.0f;
    c.Polygon({{x0 + nx, y0 + ny}, {x1 + nx, y1 + ny}, {x1 - nx, y1 - ny}, {x0 - nx, y0 - ny}}, colour);
}

// A lantern standing on (cx, bottom), lit or dark, with its ring on top.
template <class Canvas, class Rgba>
void SketchLantern(Canvas& c, float cx, float bottom, float size, Rgba ink, bool lit)
{
    const Rgba glass = lit ? Rgba{1.0f, 0.85f, 0.45f, 1} : Rgba{0.75f, 0.75f, 0.72f, 1};
    const float w = size * 0.55f, h = size * 0.7f, top = bottom - h;
    if (lit) c.Disc(cx, top + h / 2, size * 0.75f, Rgba{1.0f, 0.8f, 0.35f, 0.45f}, size * 0.4f);
    c.FillRect(int(cx - w / 2 - 4), int(top), int(w + 8), int(h), ink);
    c.FillRect(int(cx - w / 2 + 2), int(top + 6), int(w - 4), int(h - 12), glass);
    if (lit)
        c.Polygon({{cx, top + h * 0.25f}, {cx + w * 0.18f, top + h * 0.62f}, {cx - w * 0.18f, top + h * 0.62f}},
                  Rgba{0.95f, 0.45f, 0.1f, 1});
    c.Polygon({{cx - w / 2 - 8, top}, {cx + w / 2 + 8, top}, {cx, top - size * 0.25f}}, ink);
    c.Disc(cx, top - size * 0.32f, size * 0.09f, ink);
    c.Disc(cx, top - size * 0.32f, size * 0.045f, Rgba{0.98f, 0.95f, 0.85f, 1});
    c.FillRect(int(cx - w / 2 - 10), int(bottom - 6), int(w + 20), 8, ink);
}

// A door in its frame, shut or swung open on a lit room.
template <class Canvas, class Rgba>
void SketchDoor(Canvas& c, float x, float y, float w, float h, Rgba ink, bool open)
{
    const Rgba wood{0.55f, 0.35f, 0.2f, 1};
    c.FillRect(int(x - 6), int(y - 6), int(w + 12), int(h + 6), ink);
    if (open) {
        c.FillRect(int(x), int(y), int(w), int(h), Rgba{1.0f, 0.85f, 0.5f, 1});
        c.Polygon({{x, y}, {x + w * 0.45f, y + h * 0.08f}, {x + w * 0.45f, y + h * 0.95f}, {x, y + h}}, wood);
        SketchLine(c, x + w * 0.45f, y + h * 0.08f, x + w * 0.45f, y + h * 0.95f, 3, ink);
    } else {
        c.FillRect(int(x), int(y), int(w), int(h), wood);
        c.FillRect(int(x + w * 0.15f), int(y + h * 0.1f), int(w * 0.7f), int(h * 0.35f), Rgba{0.45f, 0.28f, 0.16f, 1});
        c.FillRect(int(x + w * 0.15f), int(y + h * 0.55f), int(w * 0.7f), int(h * 0.35f), Rgba{0.45f, 0.28f, 0.16f, 1});
        c.Disc(x + w * 0.82f, y + h * 0.52f, 5, Rgba{0.9f, 0.72f, 0.3f, 1});
    }
}

// The four pages' sketches, each what its page tells: the lantern left
// behind with steps running off, the door found open at the top of the
// stairs, a lantern burning in the cold under the moon and snow, and the
// lantern hung again on its hook by the door.
template <class Canvas, class Rgba>
void PaintDiarySketch(Canvas& c, int page, Rgba ink)
{
    const Rgba floor{0.8f, 0.72f, 0.58f, 1}, snow{0.55f, 0.65f, 0.8f, 1};
    switch (page) {
    case 0:
        c.FillRect(8, 230, 464, 62, floor);
        SketchLantern(c, 120, 240, 110, ink, false);
        for (int i = 0; i < 5; ++i) {
            const float fx = 210.0f + 52.0f * static_cast<float>(i), fy = (i % 2) ? 262.0f : 248.0f;
            c.Disc(fx, fy, 9, ink);
            c.Disc(fx + 12, fy - 2, 4, ink);
        }
        break;
    case 1:
        for (int i = 0; i < 5; ++i) c.FillRect(40 + 50 * i, 250 - 40 * i, 60, 40 * i + 42, Rgba{0.62f, 0.5f, 0.38f, 1});
        SketchDoor(c, 320, 50, 110, 200, ink, true);
        break;
    case 2:
        c.Disc(390, 70, 34, Rgba{0.9f, 0.88f, 0.7f, 1});
        for (int i = 0; i < 14; ++i) {
            const float fx = 30.0f + static_cast<float>((i * 97) % 420),
                        fy = 30.0f + static_cast<float>((i * 61) % 200);
            SketchLine(c, fx - 6, fy, fx + 6, fy, 2, snow);
            SketchLine(c, fx, fy - 6, fx, fy + 6, 2, snow);
        }
        c.FillRect(8, 250, 464, 42, Rgba{0.92f, 0.94f, 0.98f, 1});
        SketchLantern(c, 200, 262, 140, ink, true);
        break;
    default:
        SketchDoor(c, 250, 40, 130, 230, ink, false);
        SketchLine(c, 180, 90, 225, 90, 5, ink);
        SketchLine(c, 225, 90, 225, 110, 5, ink);
        SketchLantern(c, 180, 215, 100, ink, true);
        SketchLine(c, 180, 112, 180, 130, 3, ink);
        break;
    }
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
        // Each page's sketch of what its text tells.
        for (int page = 0; page < 4; ++page) {
            Canvas sketch(480, 300);
            PaintPanel(sketch, Rgba{0.98f, 0.95f, 0.85f, 1}, ink, 4);
            PaintDiarySketch(sketch, page, ink);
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
