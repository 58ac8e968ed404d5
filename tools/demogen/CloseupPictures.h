#pragma once
// The close-ups' frames, one for each size that has a picture of its own, and
// the three pictures of their close button. A frame is a wooden border around
// a transparent middle: the close-up shows through it, 48 pixels in from the
// left and right, 40 from the top and 30 from the bottom, so the frame of a
// close-up 900 pixels high ends above the bottom panel and a puzzle's title
// line. Written through the painter's own picture type (a size, FillRect,
// Disc, Polygon and Save).
#include <filesystem>
#include <vector>

namespace demogen {

template <class Canvas, class Rgba>
bool PaintCloseupPictures(const std::filesystem::path& out)
{
    const struct {
        const char* name;
        int width, height;
    } frames[] = {
        {"screens/closeup.png", 1200, 900},
        {"screens/closeup_800x600.png", 800, 600},
        {"screens/closeup_800x800.png", 800, 800},
    };
    const Rgba wood{0.32f, 0.2f, 0.11f, 1}, rim{0.9f, 0.75f, 0.4f, 1};
    for (const auto& f : frames) {
        const int w = f.width + 96, h = f.height + 70;
        Canvas c(w, h);
        c.FillRect(0, 0, w, 40, wood);
        c.FillRect(0, h - 30, w, 30, wood);
        c.FillRect(0, 40, 48, h - 70, wood);
        c.FillRect(w - 48, 40, 48, h - 70, wood);
        // A gold line along the inner edge, where the close-up begins.
        c.FillRect(44, 36, w - 88, 4, rim);
        c.FillRect(44, h - 30, w - 88, 4, rim);
        c.FillRect(44, 40, 4, h - 70, rim);
        c.FillRect(w - 48, 40, 4, h - 70, rim);
        if (!c.Save(out / f.name)) return false;
    }

    // A round button with a cross: normal, hovered (lighter), pressed (darker).
    const struct {
        const char* name;
        Rgba face;
    } buttons[] = {
        {"windows/miniframe_button_closed_normal.png", {0.55f, 0.16f, 0.1f, 1}},
        {"windows/miniframe_button_closed_on.png", {0.8f, 0.3f, 0.18f, 1}},
        {"windows/miniframe_button_closed_press.png", {0.35f, 0.08f, 0.05f, 1}},
    };
    for (const auto& b : buttons) {
        Canvas c(56, 56);
        c.Disc(28, 28, 26, rim);
        c.Disc(28, 28, 22, b.face);
        const Rgba cross{1, 0.95f, 0.85f, 1};
        c.Polygon({{17, 20}, {20, 17}, {39, 36}, {36, 39}}, cross);
        c.Polygon({{36, 17}, {39, 20}, {20, 39}, {17, 36}}, cross);
        if (!c.Save(out / b.name)) return false;
    }
    return true;
}

} // namespace demogen
