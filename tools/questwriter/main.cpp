// vx-questwriter <quest.xml> <quest.bindump>: turns the quest XML into the
// binary quest image that the game uses in place.
#include "platform/FileSystem.h"
#include "scene/quest/QuestImage.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: vx-questwriter <quest.xml> <quest.bindump>\n");
        return 2;
    }
    std::string xml;
    if (!vx::platform::ReadWholeFile(argv[1], xml)) {
        std::fprintf(stderr, "vx-questwriter: cannot read %s\n", argv[1]);
        return 1;
    }
    vx::core::CSettingsGroup document;
    if (!document.ParseXmlText(xml.data(), xml.size())) {
        std::fprintf(stderr, "vx-questwriter: %s is not well-formed XML\n", argv[1]);
        return 1;
    }
    std::vector<unsigned char> image;
    std::string why;
    if (!ka::BuildQuestImage(document, image, &why)) {
        std::fprintf(stderr, "vx-questwriter: %s\n", why.c_str());
        return 1;
    }
    std::vector<std::uint32_t> levels;
    ka::QuestImageFault fault;
    if (!ka::ReadQuestLevels(image.data(), image.size(), levels, fault)) {
        std::fprintf(stderr, "vx-questwriter: built a bad image: %s\n", fault.what.c_str());
        return 1;
    }
    if (!vx::platform::WriteFileAtomically(argv[2], image.data(), image.size())) {
        std::fprintf(stderr, "vx-questwriter: cannot write %s\n", argv[2]);
        return 1;
    }
    std::printf("vx-questwriter: %zu levels, %zu bytes into %s\n", levels.size(), image.size(), argv[2]);
    return 0;
}
