#pragma once
// The bottom panel's pictures: the strip the rock carries (a wooden bar, the
// cells' row), the rock, the stone's light, the side pieces; the inventory
// icon of the hidden-object room's ribbon. Written through the painter's own
// picture type (a size, Disc, Polygon, FillRect and Save).
#include <filesystem>

namespace demogen {

template <class Canvas, class Rgba>
bool PaintHudPictures(const std::filesystem::path& out)
{
    const Rgba wood{0.24f, 0.15f, 0.08f, 0.92f}, rim{0.85f, 0.68f, 0.35f, 1}, dark{0.12f, 0.08f, 0.05f, 1};
    // 1300 by 84, the panel's lowest 84 pixels: a close-up's frame ends
    // above it. The cells' boxes stand where the inventory puts its cells
    // (115 pixels apart from 200 in). Its left 180 pixels stay clear: the
    // rock, drawn before the strip, lies there with the stone's light on it.
    Canvas strip(1300, 84);
    strip.FillRect(180, 0, 1120, 84, rim);
    strip.FillRect(183, 3, 1114, 81, wood);
    for (int cell = 0; cell < 11; ++cell) strip.FillRect(197 + 115 * cell, 6, 96, 78, dark);
    if (!strip.Save(out / "ui/panel_strip.png")) return false;

    Canvas rock(120, 60);
    rock.Polygon({{10, 50}, {30, 12}, {80, 6}, {112, 30}, {104, 54}}, {0.42f, 0.39f, 0.36f, 1});
    if (!rock.Save(out / "ui/panel_stone_rock.png")) return false;

    Canvas light(80, 80);
    light.Disc(40, 40, 14, {1.0f, 0.9f, 0.55f, 1}, 24);
    if (!light.Save(out / "ui/panel_light.png")) return false;

    // The side pieces frame the corners' buttons (the menu, the hint), which
    // the panel draws under them: open in the middle.
    Canvas side(120, 140);
    side.FillRect(0, 0, 120, 140, rim);
    side.FillRect(4, 4, 112, 132, wood);
    for (int y = 14; y < 126; ++y)
        for (int x = 10; x < 110; ++x) side.At(x, y) = Rgba{0, 0, 0, 0};
    if (!side.Save(out / "ui/panel_side.png")) return false;

    Canvas ribbon(64, 64);
    ribbon.Polygon({{14, 8}, {50, 8}, {44, 56}, {32, 44}, {20, 56}}, {0.8f, 0.2f, 0.25f, 1});
    return ribbon.Save(out / "icons/hog_ribbon.png");
}

} // namespace demogen
