// vx-stringwriter <strings.xml> <strings.bindump>: turns the XML source of the
// string table into its binary image.
#include "core/strings/BlockAllocator.h"
#include "core/text/StringTable.h"
#include "platform/FileSystem.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: vx-stringwriter <strings.xml> <strings.bindump>\n");
        return 2;
    }
    std::string xml;
    if (!vx::platform::ReadWholeFile(argv[1], xml)) {
        std::fprintf(stderr, "vx-stringwriter: cannot read %s\n", argv[1]);
        return 1;
    }

    std::vector<vx::core::StringTableText> texts;
    vx::misc::CBlockChain storage;
    if (!vx::core::ReadStringsXml(xml.data(), xml.size(), texts, storage)) {
        std::fprintf(stderr, "vx-stringwriter: %s is not a well-formed strings file\n", argv[1]);
        return 1;
    }
    const std::size_t count = texts.size();
    const std::vector<unsigned char> image =
        vx::core::BuildStringImage(std::move(texts), vx::core::kStringsBinaryMagic);
    if (image.empty() || !vx::platform::WriteFileAtomically(argv[2], image.data(), image.size())) {
        std::fprintf(stderr, "vx-stringwriter: cannot write %s\n", argv[2]);
        return 1;
    }
    std::printf("vx-stringwriter: %zu texts into %s\n", count, argv[2]);
    return 0;
}
