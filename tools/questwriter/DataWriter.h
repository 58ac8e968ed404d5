#pragma once
// The shared body of the two data writers (vx-questwriter, vx-scriptwriter):
// check the quest XML strictly, build an image from it, check its level
// chain, write it atomically. The game's reader is lenient with a damaged
// file; the tools are not, so nothing the game would misread gets built.
// What the builders pass by (a misspelt attribute, a name the data does not
// declare) is printed as a warning with its line.
#include "core/settings/SettingsGroup.h"
#include "core/xml/XmlStrictCheck.h"
#include "platform/FileSystem.h"
#include "scene/data/BuildWarnings.h"
#include "scene/data/ImageCheck.h"

#include <cstdio>
#include <string>
#include <vector>

namespace tools {

using BuildImage = bool (*)(const vx::core::CSettingsGroup& container, std::vector<unsigned char>& image,
                            std::string* why);
using ReadLevels = bool (*)(const unsigned char* image, std::size_t size, std::vector<std::uint32_t>& levels,
                            ka::data::ImageFault& fault);

namespace detail {
inline const char* g_Tool = "";
inline const char* g_Input = "";
inline void PrintWarning(std::uint32_t line, const std::string& text)
{
    std::fprintf(stderr, "%s: %s:%u: warning: %s\n", g_Tool, g_Input, line, text.c_str());
}
} // namespace detail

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
    vx::core::XmlProblem problem;
    if (!vx::core::CheckXmlStrictly(xml.data(), xml.size(), problem)) {
        std::fprintf(stderr, "%s: %s:%u: %s\n", tool, argv[1], problem.line, problem.what.c_str());
        return 1;
    }
    vx::core::CSettingsGroup document;
    if (!document.ParseXmlText(xml.data(), xml.size())) {
        std::fprintf(stderr, "%s: %s is not well-formed XML\n", tool, argv[1]);
        return 1;
    }
    detail::g_Tool = tool;
    detail::g_Input = argv[1];
    ka::data::SetWarningSink(detail::PrintWarning);
    std::vector<unsigned char> image;
    std::string why;
    const bool built = build(document, image, &why);
    ka::data::SetWarningSink(nullptr);
    if (!built) {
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
    std::printf("%s: %zu levels, %zu bytes into %s (%zu warnings)\n", tool, levels.size(), image.size(), argv[2],
                ka::data::GetWarningCount());
    return 0;
}

} // namespace tools
