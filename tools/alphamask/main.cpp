// vx-alphamask [--threshold N] [--ids <list file>] <content folder> <texturesalpha.bindump> [<image id>...]:
// makes the alpha-mask table from the alpha channels of the pictures. The
// texture table of the content folder ("properties/resources.bindump", else
// "properties/resources.xml"; a "game.pack" there, else loose files) maps each
// image id to its rectangle of a surface picture. Without ids (on the command
// line or one a line in the list file) every image gets a mask. A pixel counts
// as opaque when its alpha is above the threshold (0 by default).
#include "core/pack/PackFileSystem.h"
#include "graphics/texture/AlphaMaskWriter.h"
#include "graphics/texture/TextureTable.h"
#include "platform/FileSystem.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: vx-alphamask [--threshold N] [--ids <list file>] <content folder> "
                         "<texturesalpha.bindump> [<image id>...]\n");
    return 2;
}

bool ReadIdList(const char* path, std::vector<std::string>& ids)
{
    std::string text;
    if (!vx::platform::ReadWholeFile(path, text)) return false;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
        std::size_t first = line.find_first_not_of(" \t");
        if (first != std::string::npos && line[first] != '#') ids.push_back(line.substr(first));
        start = end + 1;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    std::uint8_t threshold = 0;
    std::vector<std::string> ids;
    std::vector<const char*> positional;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--threshold") == 0 && i + 1 < argc) {
            const char* text = argv[++i];
            unsigned value = 0;
            const auto end = text + std::strlen(text);
            const auto [ptr, ec] = std::from_chars(text, end, value);
            if (ec != std::errc() || ptr != end || value > 254) {
                std::fprintf(stderr, "vx-alphamask: the threshold must be 0 to 254\n");
                return 2;
            }
            threshold = static_cast<std::uint8_t>(value);
        } else if (std::strcmp(arg, "--ids") == 0 && i + 1 < argc) {
            if (!ReadIdList(argv[++i], ids)) {
                std::fprintf(stderr, "vx-alphamask: cannot read %s\n", argv[i]);
                return 1;
            }
        } else if (std::strncmp(arg, "--", 2) == 0) {
            return Usage();
        } else {
            positional.push_back(arg);
        }
    }
    if (positional.size() < 2) return Usage();
    for (std::size_t i = 2; i < positional.size(); ++i) ids.emplace_back(positional[i]);

    std::string folder = positional[0];
    if (folder.empty()) folder = ".";
    if (folder.back() != '/') folder += '/';
    vx::core::CPackFileSystem::Init(folder.c_str(), "");

    auto& textures = vx::graphics::CTextureDeclarationTable::Instance();
    textures.Load(vx::graphics::kTextureBinaryFile);
    const vx::graphics::TextureTableImage* table = textures.GetData();
    if (!table) {
        std::fprintf(stderr, "vx-alphamask: %s holds no readable texture table\n", folder.c_str());
        return 1;
    }

    std::vector<vx::graphics::AlphaMaskRecord> records;
    std::vector<std::string> warnings;
    vx::graphics::CollectAlphaMasks(*table, ids, threshold, records, warnings);
    for (const std::string& w : warnings) std::fprintf(stderr, "vx-alphamask: warning: %s\n", w.c_str());

    std::vector<unsigned char> image;
    std::string error;
    const std::size_t count = records.size();
    if (!vx::graphics::BuildAlphaMaskImage(std::move(records), image, &error)) {
        std::fprintf(stderr, "vx-alphamask: %s\n", error.c_str());
        return 1;
    }
    if (!vx::graphics::WriteAlphaMaskImage(positional[1], image)) {
        std::fprintf(stderr, "vx-alphamask: cannot write %s\n", positional[1]);
        return 1;
    }
    std::printf("vx-alphamask: %zu masks, %zu bytes into %s\n", count, image.size(), positional[1]);
    return 0;
}
