// vx-pvrlzo: converts a PNG picture into a PVR texture container, packed with
// LZO when the output name ends in ".pvrlzo".
//
//   vx-pvrlzo [--type 8888|4444|1555|565] [--best] input.png output.pvrlzo|output.pvr
#include "graphics/imagelib/PvrWriter.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace vx::misc::imagelib;

int Usage()
{
    std::fprintf(stderr, "usage: vx-pvrlzo [--type 8888|4444|1555|565] [--best] input.png output(.pvrlzo|.pvr)\n");
    return 2;
}

// The size test comes first because the subtraction is unsigned and would wrap for a text shorter
// than the ending.
bool EndsWith(std::string_view text, std::string_view end)
{
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

} // namespace

int main(int argc, char** argv)
{
    std::uint8_t type = kPvrTypeARGB8888;
    bool best = false;
    std::vector<std::string_view> files;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--best") {
            best = true;
        } else if (arg == "--type" && i + 1 < argc) {
            // Reached only when a value follows. A "--type" that is the last argument falls
            // through to the '-' branch below and ends in the usage message.
            const std::string_view t = argv[++i];
            if (t == "8888")
                type = kPvrTypeARGB8888;
            else if (t == "4444")
                type = kPvrTypeARGB4444;
            else if (t == "1555")
                type = kPvrTypeARGB1555;
            else if (t == "565")
                type = kPvrTypeRGB565;
            else
                return Usage();
        } else if (!arg.empty() && arg[0] == '-') {
            return Usage();
        } else {
            // The views point into argv, which outlives them, so nothing is copied here.
            files.push_back(arg);
        }
    }
    if (files.size() != 2) return Usage();
    const std::string input(files[0]), output(files[1]);
    // The two endings exclude each other: "a.pvrlzo" does not end in ".pvr", so a name selects
    // exactly one format.
    const bool pack = EndsWith(output, ".pvrlzo");
    if (!pack && !EndsWith(output, ".pvr")) {
        std::fprintf(stderr, "vx-pvrlzo: the output must end in .pvrlzo or .pvr: %s\n", output.c_str());
        return 2;
    }

    std::ifstream in(input, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "vx-pvrlzo: cannot read %s\n", input.c_str());
        return 1;
    }
    const std::vector<char> png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The converter takes a 32-bit size, so a larger file is refused before the cast below could
    // cut its length.
    if (png.size() > UINT32_MAX) {
        std::fprintf(stderr, "vx-pvrlzo: %s is too large\n", input.c_str());
        return 1;
    }
    std::vector<std::uint8_t> file;
    if (!ConvertPngToPvr(png.data(), static_cast<std::uint32_t>(png.size()), type, pack, file, best)) {
        std::fprintf(stderr, "vx-pvrlzo: %s is not a PNG picture that can be converted\n", input.c_str());
        return 1;
    }

    // Opened only after the conversion succeeded, since "wb" empties an existing file: bad input
    // leaves an earlier output as it was.
    std::FILE* out = std::fopen(output.c_str(), "wb");
    if (!out) {
        std::fprintf(stderr, "vx-pvrlzo: cannot create %s\n", output.c_str());
        return 1;
    }
    const bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
    // Closing flushes buffered bytes, so a full disk may show only here. fclose stands first in
    // the condition so that it runs after a short write too; the partial file is then removed.
    if (std::fclose(out) != 0 || !written) {
        std::fprintf(stderr, "vx-pvrlzo: cannot write %s\n", output.c_str());
        std::remove(output.c_str());
        return 1;
    }
    return 0;
}
