#pragma once
// The flasks' pictures: the wall, the pipes between the flasks, the glass
// of the four flasks, the water, a switch lever, the four screens the
// amounts are written on, the two lamps, the nitrogen balloon, and the
// puzzle hall's note with the amount the right flask must hold (the clue).
#include "PuzzlePictures.h"

#include <filesystem>

namespace demogen {

// The flasks' centres and sizes in the close-up, in the puzzle's order
// left, up, down, right.
struct FlaskPlace {
    int x, y, w, h;
};
inline constexpr FlaskPlace kFlaskPlaces[4] = {
    {272, 480, 200, 500}, {607, 560, 160, 220}, {616, 250, 120, 200}, {940, 480, 200, 500}};
// The switches between the flasks, in the puzzle's switch order.
inline constexpr int kFlaskSwitchX[5] = {444, 790, 612, 790, 444};
inline constexpr int kFlaskSwitchY[5] = {250, 250, 410, 600, 600};

template <class Canvas, class Rgba>
bool PaintFlaskPictures(const std::filesystem::path& out, int target)
{
    const Rgba pipe{0.45f, 0.45f, 0.5f, 1};
    {
        Canvas wall(1200, 900);
        PaintPanel(wall, Rgba{0.22f, 0.25f, 0.28f, 1}, Rgba{0.1f, 0.12f, 0.14f, 1}, 14);
        Canvas pipes(1200, 900);
        for (int i = 0; i < 5; ++i) {
            pipes.FillRect(kFlaskSwitchX[i] - 90, kFlaskSwitchY[i] - 8, 180, 16, pipe);
            pipes.Disc(static_cast<float>(kFlaskSwitchX[i]), static_cast<float>(kFlaskSwitchY[i]), 30, pipe);
        }
        Canvas glass(1200, 900), screens(1200, 900);
        const int numberX[4] = {272, 607, 616, 940}, numberY[4] = {103, 702, 60, 108};
        for (int f = 0; f < 4; ++f) {
            const FlaskPlace& p = kFlaskPlaces[f];
            const Rgba rim{0.8f, 0.9f, 0.95f, 0.9f};
            glass.FillRect(p.x - p.w / 2, p.y - p.h / 2, 4, p.h, rim);
            glass.FillRect(p.x + p.w / 2 - 4, p.y - p.h / 2, 4, p.h, rim);
            glass.FillRect(p.x - p.w / 2, p.y + p.h / 2 - 4, p.w, 4, rim);
            // The screen the amount is written on, from its top-left corner.
            screens.FillRect(numberX[f] - 10, numberY[f] - 6, 80, 56, Rgba{0.3f, 0.35f, 0.3f, 1});
            screens.FillRect(numberX[f] - 6, numberY[f] - 2, 72, 48, Rgba{0.7f, 0.85f, 0.7f, 1});
        }
        if (!wall.Save(out / "puzzles/kolbi_back.png") || !pipes.Save(out / "puzzles/kolbi_pipes.png") ||
            !glass.Save(out / "puzzles/kolbi_glass.png") || !screens.Save(out / "puzzles/kolbi_screens.png"))
            return false;
    }
    {
        Canvas water(16, 16), lever(120, 24), yes(60, 60), no(60, 60), balloon(160, 260);
        water.FillRect(0, 0, 16, 16, Rgba{0.2f, 0.5f, 0.95f, 0.8f});
        lever.FillRect(0, 0, 120, 24, Rgba{0.75f, 0.6f, 0.2f, 1});
        lever.FillRect(4, 4, 112, 16, Rgba{0.9f, 0.75f, 0.3f, 1});
        yes.Disc(30, 30, 20, Rgba{0.3f, 0.95f, 0.35f, 1}, 8);
        no.Disc(30, 30, 20, Rgba{0.95f, 0.25f, 0.2f, 1}, 8);
        balloon.Disc(80, 150, 70, Rgba{0.35f, 0.4f, 0.6f, 1});
        balloon.FillRect(65, 20, 30, 70, Rgba{0.3f, 0.3f, 0.35f, 1});
        if (!water.Save(out / "puzzles/kolbi_water.png") || !lever.Save(out / "puzzles/kolbi_switch.png") ||
            !yes.Save(out / "puzzles/kolbi_yes.png") || !no.Save(out / "puzzles/kolbi_no.png") ||
            !balloon.Save(out / "puzzles/kolbi_balloon.png"))
            return false;
    }
    {
        // The note: a right flask with the wanted level marked and its amount.
        Canvas note(240, 150);
        PaintPanel(note, Rgba{0.92f, 0.88f, 0.75f, 1}, Rgba{0.55f, 0.45f, 0.3f, 1}, 6);
        note.FillRect(30, 20, 4, 110, Rgba{0.3f, 0.35f, 0.5f, 1});
        note.FillRect(86, 20, 4, 110, Rgba{0.3f, 0.35f, 0.5f, 1});
        note.FillRect(30, 126, 60, 4, Rgba{0.3f, 0.35f, 0.5f, 1});
        const int level = 126 - 106 * target / 18;
        note.FillRect(34, level, 52, 126 - level, Rgba{0.2f, 0.5f, 0.95f, 0.8f});
        PaintDigit(note, target % 10, 140, 35, 60, 90, Rgba{0.15f, 0.1f, 0.05f, 1});
        if (!note.Save(out / "puzzles/kolbi_note.png")) return false;
    }
    return true;
}

} // namespace demogen
