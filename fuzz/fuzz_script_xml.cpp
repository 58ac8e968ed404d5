// Fuzzes the script XML builder: whatever the text, the build either refuses
// it or gives an image that passes every check and walks in full.
#include "script_walk.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<unsigned char> image;
    if (!ka::BuildScriptImageFromXml(reinterpret_cast<const char*>(data), size, image)) return 0;
    std::uint64_t sum = 0;
    if (!fuzz::WalkScriptImage(image.data(), image.size(), sum)) std::abort();
    return 0;
}
