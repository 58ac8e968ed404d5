#pragma once
// The shared body of the two data writers (vx-questwriter, vx-scriptwriter):
// parse the quest XML, build an image from it, check its level chain, write
// it atomically.
#include "core/settings/SettingsGroup.h"
#include "platform/FileSystem.h"
#include "scene/data/ImageCheck.h"

#include <cstdio>
#include <string>
#include <vector>

namespace tools {

using BuildImage = bool (*)(const vx::core::CSettingsGroup& container, std::vector<unsigned char>& image,
                            std::string* why);
using ReadLevels = bool (*)(const unsigned char* image, std::size_t size, std::vector<std::uint32_t>& levels,
                            ka::data::ImageFault& fault);

inline int WriteDataImage(int argc, char** argv, const char* tool, const char* output, BuildImage build,
                          ReadLevels read)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <quest.xml> <%s>\n", tool, output);
        return 2;
    }
    std::string xml;
    if (!vx::platform::ReadWholeFile(argv[1], xml)) {
        std::fprintf(stderr, "%s: cannot read %s\n", tool, argv[1]);
        return 1;
    }
    vx::core::CSettingsGroup document;
    if (!document.ParseXmlText(xml.data(), xml.size())) {
        std::fprintf(stderr, "%s: %s is not well-formed XML\n", tool, argv[1]);
        return 1;
    }
    std::vector<unsigned char> image;
    std::string why;
    if (!build(document, image, &why)) {
        std::fprintf(stderr, "%s: %s\n", tool, why.c_str());
        return 1;
    }
    std::vector<std::uint32_t> levels;
    ka::data::ImageFault fault;
    if (!read(image.data(), image.size(), levels, fault)) {
        std::fprintf(stderr, "%s: built a bad image: %s\n", tool, fault.what.c_str());
        return 1;
    }
    if (!vx::platform::WriteFileAtomically(argv[2], image.data(), image.size())) {
        std::fprintf(stderr, "%s: cannot write %s\n", tool, argv[2]);
        return 1;
    }
    std::printf("%s: %zu levels, %zu bytes into %s\n", tool, levels.size(), image.size(), argv[2]);
    return 0;
}

} // namespace tools
