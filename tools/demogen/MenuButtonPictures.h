#pragma once
// The HUD's menu button in its three states (normal, pressed, hovered): a
// wooden tab with three gold bars, in the bottom-left corner of the screen;
// the main menu's four buttons, planks as tilted as their labels. Written
// through the painter's own picture type (a size, FillRect, Polygon and Save).
#include <cmath>
#include <filesystem>
#include <utility>
#include <vector>

namespace demogen {

template <class Canvas, class Rgba>
bool PaintMenuButtonPictures(const std::filesystem::path& out)
{
    const struct {
        const char* name;
        float light;
    } states[] = {
        {"ui/menu_button_off.png", 0.0f},
        {"ui/menu_button_on.png", -0.08f},
        {"ui/menu_button_over.png", 0.12f},
    };
    constexpr int kWidth = 120, kHeight = 84;
    for (const auto& s : states) {
        Canvas c(kWidth, kHeight);
        c.FillRect(0, 0, kWidth, kHeight, Rgba{0.9f, 0.75f, 0.4f, 1});
        c.FillRect(4, 4, kWidth - 8, kHeight - 8, Rgba{0.32f + s.light, 0.2f + s.light, 0.11f + s.light, 1});
        for (int bar = 0; bar < 3; ++bar) c.FillRect(30, 20 + bar * 18, 60, 8, Rgba{0.95f, 0.8f, 0.45f, 1});
        if (!c.Save(out / s.name)) return false;
    }
    return true;
}

// The main menu tilts each label about its box's top left corner
// ("properties/gui.xml" places the boxes). Each button is a plank of its
// own size about the tilted label's middle, turned as far: the picture is
// the plank's bounding box, transparent around it, so the button's alpha
// test takes the plank alone, in four states side by side (normal, over,
// pressed, disabled). The buttons' boxes in "properties/gui.xml" are these
// bounding boxes: Play (810, 367, 303, 82), Options (811, 483, 306, 94),
// Authors (815, 575, 308, 129), Quit (828, 651, 299, 190).
template <class Canvas, class Rgba>
bool PaintMainMenuPlanks(const std::filesystem::path& out)
{
    const struct {
        const char* name;
        float labelX, labelY, labelW, labelH, angle, plankW, plankH;
    } planks[] = {
        {"ui/menu_play.png", 760, 366, 400, 96, -0.03f, 300, 72},
        {"ui/menu_options.png", 761, 510, 400, 80, -0.1f, 300, 64},
        {"ui/menu_authors.png", 765, 644, 400, 80, -0.22f, 300, 64},
        {"ui/menu_quit.png", 780, 797, 400, 80, -0.45f, 300, 64},
    };
    const Rgba rim{0.9f, 0.75f, 0.4f, 1};
    const Rgba fills[4] = {
        {0.30f, 0.18f, 0.12f, 1}, {0.45f, 0.30f, 0.18f, 1}, {0.20f, 0.10f, 0.06f, 1}, {0.25f, 0.25f, 0.25f, 1}};
    for (const auto& p : planks) {
        const float c = std::cos(p.angle), s = std::sin(p.angle);
        const float cx = p.labelX + p.labelW / 2 * c - p.labelH / 2 * s;
        const float cy = p.labelY + p.labelW / 2 * s + p.labelH / 2 * c;
        // The plank's corners, inset by the rim's width for its fill.
        const auto corners = [&](float inset) {
            std::vector<std::pair<float, float>> at;
            const float hw = p.plankW / 2 - inset, hh = p.plankH / 2 - inset;
            for (const auto& [x, y] : {std::pair{-hw, -hh}, std::pair{hw, -hh}, std::pair{hw, hh}, std::pair{-hw, hh}})
                at.push_back({cx + x * c - y * s, cy + x * s + y * c});
            return at;
        };
        const std::vector<std::pair<float, float>> outer = corners(0), inner = corners(3);
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (const auto& [x, y] : outer)
            x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        const int left = static_cast<int>(std::floor(x0)), top = static_cast<int>(std::floor(y0));
        const int w = static_cast<int>(std::ceil(x1)) - left, h = static_cast<int>(std::ceil(y1)) - top;
        Canvas picture(4 * w, h);
        for (int state = 0; state < 4; ++state) {
            const auto placed = [&](const std::vector<std::pair<float, float>>& at) {
                std::vector<std::pair<float, float>> moved;
                for (const auto& [x, y] : at)
                    moved.push_back(
                        {x - static_cast<float>(left) + static_cast<float>(state * w), y - static_cast<float>(top)});
                return moved;
            };
            picture.Polygon(placed(outer), rim);
            picture.Polygon(placed(inner), fills[state]);
        }
        if (!picture.Save(out / p.name)) return false;
    }
    return true;
}

} // namespace demogen
