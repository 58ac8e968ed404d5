// vx-stringwriter [--warnings-as-errors] <strings.xml> <strings.bindump>: turns
// the XML source of the string table into its binary image. The source is
// checked strictly, and a second text of an id (which the table would hide)
// is an error.
#include "core/strings/BlockAllocator.h"
#include "core/text/StringTable.h"
#include "platform/FileSystem.h"
#include "tools/ContentTool.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    const bool warningsAsErrors = tools::TakeWarningsAsErrors(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: vx-stringwriter [%s] <strings.xml> <strings.bindump>\n", tools::kWarningsAsErrors);
        return 2;
    }
    // A failed run leaves no output behind, so the next build runs the tool again.
    vx::platform::RemoveFile(argv[2]);
    std::string xml;
    if (!vx::platform::ReadWholeFile(argv[1], xml)) {
        std::fprintf(stderr, "vx-stringwriter: cannot read %s\n", argv[1]);
        return 1;
    }
    if (!tools::CheckXmlSource("vx-stringwriter", argv[1], xml)) return 1;

    std::vector<vx::core::StringTableText> texts;
    vx::misc::CBlockChain storage;
    if (!vx::core::ReadStringsXml(xml.data(), xml.size(), texts, storage)) {
        std::fprintf(stderr, "vx-stringwriter: %s is not a well-formed strings file\n", argv[1]);
        return 1;
    }
    tools::CReport report("vx-stringwriter", argv[1], warningsAsErrors);
    std::vector<std::int32_t> ids;
    for (const auto& text : texts) ids.push_back(text.id);
    std::sort(ids.begin(), ids.end());
    for (auto twice = ids.begin(); (twice = std::adjacent_find(twice, ids.end())) != ids.end();) {
        const std::string id = std::to_string(*twice);
        report.Say(true, tools::LineOf(xml, "id", id, 1), "the id %s has more than one text", id.c_str());
        twice = std::upper_bound(twice, ids.end(), *twice);
    }
    if (!report.Passes(argv[2])) return 1;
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
