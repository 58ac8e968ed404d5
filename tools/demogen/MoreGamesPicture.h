#pragma once
// The more-games picture that "pmg.xml" beside the program names: four game
// boxes on a dark panel, in the places the file's links cover (three web
// pages and one "file:" address that the game refuses to open).
// Written through the painter's own picture type (a size, FillRect and Save).
#include <filesystem>

namespace demogen {

template <class Canvas, class Rgba>
bool PaintMoreGamesPicture(const std::filesystem::path& out)
{
    constexpr int kWidth = 720, kHeight = 480;
    Canvas c(kWidth, kHeight);
    c.FillRect(0, 0, kWidth, kHeight, Rgba{0.85f, 0.7f, 0.4f, 1});
    c.FillRect(6, 6, kWidth - 12, kHeight - 12, Rgba{0.12f, 0.1f, 0.14f, 1});
    // Each box at (x, y, 300, 180) of the picture, as the links of pmg.xml place them 40, 38 further on.
    const struct {
        int x, y;
        Rgba colour;
    } boxes[] = {
        {40, 40, Rgba{0.75f, 0.3f, 0.25f, 1}},
        {380, 40, Rgba{0.3f, 0.6f, 0.35f, 1}},
        {40, 260, Rgba{0.3f, 0.4f, 0.75f, 1}},
        {380, 260, Rgba{0.45f, 0.45f, 0.45f, 1}},
    };
    for (const auto& b : boxes) {
        c.FillRect(b.x, b.y, 300, 180, Rgba{0.95f, 0.85f, 0.55f, 1});
        c.FillRect(b.x + 8, b.y + 8, 284, 164, b.colour);
        c.FillRect(b.x + 40, b.y + 120, 220, 20, Rgba{0.95f, 0.9f, 0.8f, 1});
    }
    return c.Save(out / "ui/more_games.png");
}

} // namespace demogen
