#pragma once
// The bottom panel's pictures: the strip the rock carries (its upper part the
// back strip, a band of chevrons pointing down with the stone's light in its
// middle; its lower part a wooden bar, the cells' row), the rock, the stone with its light, the side
// pieces; the inventory icon of the hidden-object room's ribbon. Written
// through the painter's own picture type (a size, Disc, Polygon, FillRect and
// Save).
#include <filesystem>

namespace demogen {

template <class Canvas, class Rgba>
bool PaintHudPictures(const std::filesystem::path& out)
{
    const Rgba wood{0.24f, 0.15f, 0.08f, 0.92f}, rim{0.85f, 0.68f, 0.35f, 1}, dark{0.12f, 0.08f, 0.05f, 1};
    // 1300 by 220: the cells' row sits in its lower 110 pixels, the back
    // strip (the 90 pixels about the stone, which the panel stands at
    // (960, 930)) above it, clear of the cells and the buttons.
    Canvas strip(1300, 220);
    const Rgba band{0.16f, 0.10f, 0.06f, 1}, chevron{0.95f, 0.8f, 0.45f, 1};
    strip.FillRect(0, 22, 1300, 88, band);
    strip.FillRect(0, 20, 1300, 2, rim);
    for (int x = 70; x < 1300; x += 130) {
        if (x > 560 && x < 740) continue; // the stone's light
        strip.Polygon(
            {{x - 22.0f, 48}, {x - 12.0f, 48}, {x + 0.0f, 64}, {x + 12.0f, 48}, {x + 22.0f, 48}, {x + 0.0f, 80}},
            chevron);
    }
    strip.FillRect(0, 110, 1300, 110, rim);
    strip.FillRect(3, 113, 1294, 104, wood);
    for (int cell = 0; cell < 11; ++cell) strip.FillRect(197 + 115 * cell, 117, 96, 96, dark);
    if (!strip.Save(out / "ui/panel_strip.png")) return false;

    Canvas rock(120, 60);
    rock.Polygon({{10, 50}, {30, 12}, {80, 6}, {112, 30}, {104, 54}}, {0.42f, 0.39f, 0.36f, 1});
    if (!rock.Save(out / "ui/panel_stone_rock.png")) return false;

    Canvas light(96, 96);
    light.Disc(48, 48, 16, {1.0f, 0.9f, 0.55f, 1}, 30);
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
