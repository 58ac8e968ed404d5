// vx-texturetable [--warnings-as-errors] <resources.xml> <resources.bindump>
// [<content folder>]: turns the XML source of the texture table into its
// binary image. Image files are looked up in the content folder (a "game.pack"
// there, else loose files); by default the folder above the one holding the
// XML. A picture file that is missing or an image of no declared surface is an
// error: nothing is written.
#include "core/pack/PackFileSystem.h"
#include "graphics/texture/TextureTable.h"
#include "platform/FileSystem.h"
#include "tools/ContentTool.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string ParentFolder(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return std::string();
    return path.substr(0, slash);
}

} // namespace

int main(int argc, char** argv)
{
    const bool warningsAsErrors = tools::TakeWarningsAsErrors(argc, argv);
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: vx-texturetable [%s] <resources.xml> <resources.bindump> [<content folder>]\n",
                     tools::kWarningsAsErrors);
        return 2;
    }
    const std::string xmlPath = argv[1];
    std::string folder = argc == 4 ? std::string(argv[3]) : ParentFolder(ParentFolder(xmlPath));
    if (folder.empty()) folder = ".";
    if (folder.back() != '/') folder += '/';

    // A failed run leaves no output behind, so the next build runs the tool again.
    vx::platform::RemoveFile(argv[2]);
    std::string xml;
    if (!vx::platform::ReadWholeFile(xmlPath, xml)) {
        std::fprintf(stderr, "vx-texturetable: cannot read %s\n", argv[1]);
        return 1;
    }
    if (!tools::CheckXmlSource("vx-texturetable", argv[1], xml)) return 1;

    vx::core::CPackFileSystem::Init(folder.c_str(), "");
    std::vector<unsigned char> image;
    const bool built =
        vx::graphics::BuildTextureTableImage(xml.data(), xml.size(), image, vx::graphics::ReadSurfaceFileInfo, argv[1]);
    if (!built) {
        std::fprintf(stderr, "vx-texturetable: %s is not a well-formed textures description\n", argv[1]);
        return 1;
    }
    vx::graphics::TextureTableImage table;
    if (!table.Attach(image.data(), image.size())) return 1;
    tools::CReport report("vx-texturetable", argv[1], warningsAsErrors);
    const vx::core::CPackFileSystem& files = vx::core::CPackFileSystem::Instance();
    for (std::uint32_t i = 0; i < table.SurfaceCount(); ++i) {
        const vx::graphics::SurfaceDeclaration* surface = table.GetSurface(i);
        const unsigned line = tools::LineOf(xml, "path", surface->PathText());
        if (!files.Exists(surface->PathText()))
            report.Say(true, line, "the picture file \"%s\" of a surface is missing", surface->PathText());
        // Surfaces whose size neither the XML nor the file gave would draw nothing.
        else if (surface->Width() == 0 || surface->Height() == 0)
            report.Say(false, line, "no size for surface \"%s\"", surface->PathText());
    }
    // An image whose path is among no <surface> of <surfaces> draws nothing.
    for (std::uint32_t i = 0; i < table.ImageCount(); ++i) {
        const vx::graphics::TextureIndexEntry* entry = table.GetIndexEntry(i);
        const vx::graphics::TextureDeclaration* image = entry ? table.GetImage(*entry) : nullptr;
        if (image && !table.GetSurfaceAt(image->SurfaceOffset()))
            report.Say(true, tools::LineOf(xml, "id", image->IdText()), "image \"%s\" names no declared surface",
                       image->IdText());
    }
    if (!report.Passes(argv[2])) return 1;
    if (!vx::graphics::WriteTextureTableImage(argv[2], image.data(), image.size())) {
        std::fprintf(stderr, "vx-texturetable: cannot write %s\n", argv[2]);
        return 1;
    }
    std::printf("vx-texturetable: %u surfaces, %u groups, %u images into %s\n", table.SurfaceCount(),
                table.GroupCount(), table.ImageCount(), argv[2]);
    return 0;
}
