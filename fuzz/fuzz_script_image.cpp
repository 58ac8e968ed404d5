// Fuzzes the checks of the script image: any input is taken as an image (in a
// 4-aligned block of exactly its size) and every level section that passes is
// walked in full through the record accessors.
#include "script_walk.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto block = std::make_unique<std::uint32_t[]>(size / 4 + 1);
    auto* bytes = reinterpret_cast<unsigned char*>(block.get());
    if (size) std::memcpy(bytes, data, size);
    std::uint64_t sum = 0;
    fuzz::WalkScriptImage(bytes, size, sum);
    volatile std::uint64_t sink = sum;
    (void)sink;
    return 0;
}
