#pragma once
// The shared body of the two data writers (vx-questwriter, vx-scriptwriter):
// check the quest XML strictly, build an image from it, check its level
// chain, write it atomically. The game's reader is lenient with a damaged
// file; the tools are not, so nothing the game would misread gets built.
// What the builders pass by is printed with its line: a warning (a misspelt
// attribute) or an error (an input naming no block, a name the data does not
// declare). An error, or a warning with "--warnings-as-errors", fails the run
// and no image is written, so the build stops and runs the tool again.
#include "core/settings/SettingsGroup.h"
#include "platform/FileSystem.h"
#include "scene/data/BuildWarnings.h"
#include "scene/data/ImageCheck.h"
#include "tools/ContentTool.h"

#include <cstdio>
#include <string>
#include <vector>

namespace tools {

using BuildImage = bool (*)(const vx::core::CSettingsGroup& container, std::vector<unsigned char>& image,
                            std::string* why);
using ReadLevels = bool (*)(const unsigned char* image, std::size_t size, std::vector<std::uint32_t>& levels,
                            ka::data::ImageFault& fault);
// What a tool checks besides the image: the content files that name the
// quest's scenes and objects, beside quest.xml (at questPath).
using CheckFiles = void (*)(const vx::core::CSettingsGroup& container, const std::string& questPath, CReport& report);

namespace detail {
inline CReport* g_Report = nullptr;
inline void PrintWarning(std::uint32_t line, bool error, const std::string& text)
{
    g_Report->Say(error, line, "%s", text.c_str());
}
} // namespace detail

// argv as TakeWarningsAsErrors left it.
inline int WriteDataImage(int argc, char** argv, bool warningsAsErrors, const char* tool, const char* output,
                          BuildImage build, ReadLevels read, CheckFiles checkFiles = nullptr)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s [%s] <quest.xml> <%s>\n", tool, kWarningsAsErrors, output);
        return 2;
    }
    // A failed run leaves no output behind, so the next build runs the tool again.
    vx::platform::RemoveFile(argv[2]);
    std::string xml;
    if (!vx::platform::ReadWholeFile(argv[1], xml)) {
        std::fprintf(stderr, "%s: cannot read %s\n", tool, argv[1]);
        return 1;
    }
    if (!CheckXmlSource(tool, argv[1], xml)) return 1;
    vx::core::CSettingsGroup document;
    if (!document.ParseXmlText(xml.data(), xml.size())) {
        std::fprintf(stderr, "%s: %s is not well-formed XML\n", tool, argv[1]);
        return 1;
    }
    CReport report(tool, argv[1], warningsAsErrors);
    detail::g_Report = &report;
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
    if (checkFiles) checkFiles(document, argv[1], report);
    if (!report.Passes(argv[2])) return 1;
    if (!vx::platform::WriteFileAtomically(argv[2], image.data(), image.size())) {
        std::fprintf(stderr, "%s: cannot write %s\n", tool, argv[2]);
        return 1;
    }
    std::printf("%s: %zu levels, %zu bytes into %s (%zu warnings)\n", tool, levels.size(), image.size(), argv[2],
                report.Warnings());
    return 0;
}

} // namespace tools
