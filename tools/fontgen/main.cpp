// vx-fontgen <font.ttf> <pixel size> <output base> [<ranges>...] [--cache]
#include "tools/fontgen/FontGenerator.h"

int main(int argc, char** argv) { return vx::tools::fontgen::RunFontGenerator(argc, argv); }
