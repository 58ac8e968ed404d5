// Fuzzes the picture-header reader that sizes surfaces while the texture table
// is built from "resources.xml": the input is read through the pack as a PNG,
// a JPEG, a PVR and a packed PVR file. A size it gives is one a surface can
// have, and only a PVR path gives another format than 32-bit pixels.
#include "core/pack/PackFileSystem.h"
#include "graphics/imagelib/ImageLib.h"
#include "graphics/texture/TextureTable.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace {

namespace fs = std::filesystem;

void Check(bool ok)
{
    if (!ok) std::abort();
}

// A program folder of loose files for the pack, removed at exit.
struct Folder {
    fs::path path;
    Folder()
    {
        std::error_code ec;
        path = fs::temp_directory_path(ec) / ("vx_fuzz_headers_" + std::to_string(std::random_device()()));
        fs::create_directories(path, ec);
        vx::core::CPackFileSystem::Init(path.c_str(), "");
    }
    ~Folder()
    {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

const char* const kNames[] = {"picture.png", "picture.jpg", "picture.pvr", "picture.pvrlzo"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Folder folder;
    for (const char* name : kNames) {
        {
            std::ofstream out(folder.path / name, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        }
        std::uint32_t w = 0, h = 0;
        std::uint8_t format = 0;
        if (!vx::graphics::ReadSurfaceFileInfo(name, w, h, format)) continue;
        Check(w > 0 && h > 0 && w <= vx::misc::imagelib::kMaxImageDimension &&
              h <= vx::misc::imagelib::kMaxImageDimension);
        Check(std::strstr(name, ".pvr") ? format != 0 : format == 1);
    }
    return 0;
}
