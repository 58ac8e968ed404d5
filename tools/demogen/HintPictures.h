#pragma once
// The hint button's pictures: the button "hint" in its three states (a
// lantern on a round plate), the glow its colour clip lays over it, the lamp
// that lights above it when it is ready, the badges of the hint and skip
// panels, and the marker ring the hint puts on its target. Written through the
// painter's own picture type (a size, Disc, Polygon, FillRect and Save).
#include <filesystem>

namespace demogen {

template <class Canvas, class Rgba>
bool PaintHintPictures(const std::filesystem::path& out)
{
    const Rgba rim{0.9f, 0.75f, 0.4f, 1}, glass{1.0f, 0.85f, 0.45f, 1}, dark{0.18f, 0.11f, 0.06f, 1};
    const struct {
        const char* name;
        Rgba plate;
    } states[] = {
        {"ui/hint_off.png", {0.32f, 0.2f, 0.11f, 1}},
        {"ui/hint_over.png", {0.45f, 0.3f, 0.16f, 1}},
        {"ui/hint_on.png", {0.22f, 0.13f, 0.07f, 1}},
    };
    for (const auto& s : states) {
        Canvas c(140, 100);
        c.Disc(70, 50, 48, rim);
        c.Disc(70, 50, 44, s.plate);
        // The lantern: a cap, a glass and a foot.
        c.Polygon({{58, 22}, {82, 22}, {76, 30}, {64, 30}}, dark);
        c.FillRect(60, 30, 20, 36, glass);
        c.FillRect(56, 66, 28, 6, dark);
        if (!c.Save(out / s.name)) return false;
    }

    Canvas glow(140, 100);
    glow.Disc(70, 48, 20, {1.0f, 0.9f, 0.5f, 0.5f}, 18);
    if (!glow.Save(out / "ui/hint_glow.png")) return false;

    Canvas lamp(64, 64);
    lamp.Disc(32, 32, 10, {1.0f, 0.95f, 0.7f, 1}, 20);
    if (!lamp.Save(out / "ui/hint_lamp.png")) return false;

    Canvas ring(64, 64);
    ring.Disc(32, 32, 30, {1.0f, 0.85f, 0.3f, 1});
    ring.Disc(32, 32, 24, {1.0f, 0.85f, 0.3f, 0.15f});
    if (!ring.Save(out / "ui/hint_marker.png")) return false;

    // The panels' badges: a lit dot beside the hint; a double arrow on the
    // skip's plate, drawn over the button, so the skip shows what it is
    // while its plate is drained and refills.
    Canvas hint(40, 40);
    hint.Disc(20, 20, 18, rim);
    hint.Disc(20, 20, 8, glass);
    if (!hint.Save(out / "ui/hint_badge.png")) return false;
    Canvas skip(80, 80);
    skip.Disc(40, 40, 38, rim);
    skip.Disc(40, 40, 34, dark);
    skip.Polygon({{18, 20}, {40, 40}, {18, 60}}, glass);
    skip.Polygon({{40, 20}, {62, 40}, {40, 60}}, glass);
    return skip.Save(out / "ui/skip_badge.png");
}

} // namespace demogen
