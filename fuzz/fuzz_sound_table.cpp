// Fuzzes the sound table. An input that starts with the table's magic is a
// binary image: every record is read through the checked reader. Anything else
// is a "sounds.xml" text: the image built from it must load and give back
// every record.
#include "sound/SoundTable.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {
void Check(bool ok)
{
    if (!ok) std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    vx::sound::CSoundDeclarationTable table;
    vx::sound::SoundDeclaration record;
    if (size >= 4 && std::memcmp(data, "SNDS", 4) == 0) {
        if (!table.LoadImage(data, size)) return 0;
        for (std::uint32_t i = 0; i < table.GetCount(); ++i) table.ReadRecord(i, record);
        return 0;
    }
    std::vector<unsigned char> image;
    if (!vx::sound::BuildSoundTableImage(reinterpret_cast<const char*>(data), size, image)) return 0;
    Check(table.LoadImage(image.data(), image.size()));
    for (std::uint32_t i = 0; i < table.GetCount(); ++i) Check(table.ReadRecord(i, record));
    return 0;
}
