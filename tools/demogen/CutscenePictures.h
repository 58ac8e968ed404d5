#pragma once
// The cut-scene player's pictures: the strip under the video that the
// subtitles are read on, the skip button behind its label, and the line a
// subtitle clip shows while a remark is spoken. Written through the
// painter's own picture type (a size, FillRect and Save).
#include <filesystem>

namespace demogen {

template <class Canvas, class Rgba>
bool PaintCutscenePictures(const std::filesystem::path& out)
{
    const Rgba gold{0.9f, 0.75f, 0.4f, 1};
    // The strip spans the screen below y 1012: dark, a gold line on top.
    Canvas strip(1920, 68);
    strip.FillRect(0, 0, 1920, 68, Rgba{0.04f, 0.03f, 0.03f, 0.8f});
    strip.FillRect(0, 0, 1920, 3, gold);
    if (!strip.Save(out / "ui/video_sub.png")) return false;
    // The button is centred on the label, a little wider and taller.
    Canvas button(150, 52);
    button.FillRect(0, 0, 150, 52, gold);
    button.FillRect(3, 3, 144, 46, Rgba{0.3f, 0.18f, 0.08f, 0.95f});
    if (!button.Save(out / "ui/video_button.png")) return false;
    Canvas line(900, 36);
    line.FillRect(0, 0, 900, 36, Rgba{0.95f, 0.92f, 0.85f, 0.9f});
    line.FillRect(0, 32, 900, 4, gold);
    return line.Save(out / "ui/video_subtitle.png");
}

} // namespace demogen
