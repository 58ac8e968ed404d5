// Fuzzes the checks of the script image: any input is taken as an image (in an
// aligned block of exactly its size) and every level section that passes is
// walked in full through the record accessors.
#include "exact_block.h"
#include "script_walk.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const fuzz::CExactBlock block(data, size);
    std::uint64_t sum = 0;
    fuzz::WalkScriptImage(block.Bytes(), size, sum);
    volatile std::uint64_t sink = sum;
    (void)sink;
    return 0;
}
