#pragma once
// The HUD's menu button in its three states (normal, pressed, hovered): a
// wooden tab with three gold bars, in the bottom-left corner of the screen.
// Written through the painter's own picture type (a size, FillRect and Save).
#include <filesystem>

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

} // namespace demogen
