// Writes a Windows cursor file from PNG pictures.
//   vx-cursorwriter cur <out.cur> --hot X,Y [--bmp] <picture.png>...
//       one directory entry per picture; the hot spot is the first picture's,
//       scaled to the size of each further one
//   vx-cursorwriter ani <out.ani> --hot X,Y [--bmp] [--rate J] [--rates J,...] [--seq I,...] <frame.png>...
//       one frame per picture, each a one-entry .cur; rates in jiffies of 1/60 s
#include "tools/cursorwriter/CursorWriter.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace vx::tools::cursorwriter;

bool ParseList(const char* text, std::vector<std::uint32_t>& out)
{
    out.clear();
    const char* p = text;
    const char* end = text + std::strlen(text);
    while (p < end) {
        std::uint32_t v = 0;
        const auto r = std::from_chars(p, end, v);
        if (r.ec != std::errc()) return false;
        out.push_back(v);
        p = r.ptr;
        if (p < end && *p++ != ',') return false;
    }
    return !out.empty();
}

int Usage()
{
    std::fprintf(stderr, "usage: vx-cursorwriter cur|ani <output> --hot X,Y [--bmp] [--rate J] [--rates J,...] "
                         "[--seq I,...] <picture.png>...\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4) return Usage();
    const std::string kind = argv[1];
    const std::string output = argv[2];
    if (kind != "cur" && kind != "ani") return Usage();
    std::vector<std::uint32_t> hot{0, 0};
    bool bmp = false;
    AniOptions options;
    std::vector<Picture> pictures;
    for (int i = 3; i < argc; ++i) {
        const std::string arg = argv[i];
        std::vector<std::uint32_t> list;
        const bool valued = arg == "--hot" || arg == "--rate" || arg == "--rates" || arg == "--seq";
        if (valued && (i + 1 >= argc || !ParseList(argv[i + 1], list))) return Usage();
        if (arg == "--hot") {
            if (list.size() != 2) return Usage();
            hot = list;
        } else if (arg == "--rate") {
            options.displayRate = list[0];
        } else if (arg == "--rates") {
            options.rates = list;
        } else if (arg == "--seq") {
            options.sequence = list;
        } else if (arg == "--bmp") {
            bmp = true;
        } else {
            Picture p;
            std::string error;
            if (!ReadPngFile(arg, p, error)) {
                std::fprintf(stderr, "vx-cursorwriter: %s\n", error.c_str());
                return 1;
            }
            pictures.push_back(std::move(p));
        }
        if (valued) ++i;
    }
    if (pictures.empty()) return Usage();
    auto entryOf = [&](const Picture& p) {
        Entry e;
        e.picture = p;
        e.hotX = static_cast<int>(hot[0] * p.width / pictures[0].width);
        e.hotY = static_cast<int>(hot[1] * p.height / pictures[0].height);
        e.png = !bmp;
        return e;
    };
    Bytes bytes;
    if (kind == "cur") {
        std::vector<Entry> entries;
        for (const Picture& p : pictures) entries.push_back(entryOf(p));
        bytes = WriteCur(entries);
    } else {
        std::vector<Bytes> frames;
        for (const Picture& p : pictures) frames.push_back(WriteCur({entryOf(p)}));
        bytes = WriteAni(frames, options);
    }
    if (!WriteFileBytes(output, bytes)) {
        std::fprintf(stderr, "vx-cursorwriter: cannot write %s\n", output.c_str());
        return 1;
    }
    return 0;
}
