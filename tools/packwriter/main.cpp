// vx-packwriter <folder> <out.pack>: packs every file under folder into a
// "game.pack" image.
#include "core/pack/PackWriter.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: vx-packwriter <folder> <out.pack>\n");
        return 2;
    }
    std::string error;
    std::size_t count = 0;
    if (!vx::core::WritePackFromFolder(argv[1], argv[2], &error, &count)) {
        std::fprintf(stderr, "vx-packwriter: %s\n", error.c_str());
        return 1;
    }
    std::printf("vx-packwriter: %zu files into %s\n", count, argv[2]);
    return 0;
}
