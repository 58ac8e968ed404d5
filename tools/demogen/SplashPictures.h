#pragma once
// The splash's logo pictures (JPEG), painted into the demo's data folder.
#include <filesystem>

namespace demogen {

bool PaintSplashPictures(const std::filesystem::path& out);

} // namespace demogen
