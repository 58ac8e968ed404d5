// Fuzzes the picture-header reader that sizes surfaces while the texture table
// is built from "resources.xml": the input is read through the pack as a PNG,
// a JPEG, a PVR and a packed PVR file. A size it gives is one a surface can
// have, and only a PVR path gives another format than 32-bit pixels.
#include "core/pack/PackFileSystem.h"
#include "graphics/imagelib/ImageLib.h"
#include "graphics/texture/TextureTable.h"
#include "scratch_folder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

void Check(bool ok)
{
    if (!ok) std::abort();
}

// A program folder of loose files for the pack.
struct Folder {
    fuzz::CScratchFolder scratch{"vx_fuzz_headers_"};
    const fs::path& path = scratch.Path();
    Folder() { vx::core::CPackFileSystem::Init(path.c_str(), ""); }
};

const char* const kNames[] = {"picture.png", "picture.jpg", "picture.pvr", "picture.pvrlzo"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Folder folder;
    for (const char* name : kNames) {
        {
            // A new file rather than a truncated one: truncating a written
            // file makes the file system flush it, which costs milliseconds.
            std::error_code ec;
            fs::remove(folder.path / name, ec);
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
