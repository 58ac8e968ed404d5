// Fuzzes the alpha-mask table. An input that starts with the table's magic is
// a table: it is loaded from a block of exactly its size (and from an odd
// address), and when it loads, every entry is found by its id and hit-tested
// at its corners, just outside them and at pixels spread over it. Anything
// else is an opacity map (width, height, then one byte per pixel): it is
// written as a table, which must load and answer every pixel as the map says.
#include "graphics/texture/AlphaMaskWriter.h"
#include "graphics/texture/AlphaMasks.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace vx::graphics;

void Check(bool ok)
{
    if (!ok) std::abort();
}

void Walk(const CAlphaMaskTable& table)
{
    volatile std::uint32_t sink = 0;
    for (std::uint32_t i = 0; i < table.EntryCount(); ++i) {
        const AlphaMaskEntry* entry = table.GetEntry(i);
        Check(entry != nullptr);
        const AlphaMaskEntry* found = table.Find(entry->IdText());
        Check(found != nullptr && std::strcmp(found->IdText(), entry->IdText()) == 0);
        const std::int32_t w = entry->Width();
        const std::int32_t h = entry->Height();
        for (auto [x, y] :
             {std::pair{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}, {w, 0}, {0, h}, {-1, 0}, {w / 2, h / 2}})
            sink = sink + table.HitTest(entry->IdText(), x, y);
        for (std::int32_t k = 0; k < 64 && w > 0 && h > 0; ++k)
            sink = sink + table.HitTestEntry(*entry, (k * 7919) % w, (k * 104729) % h);
    }
    for (const char* key : {"", "a", "zzzz", "\xFF\xFF"}) sink = sink + table.HitTest(key, 0, 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size >= 4 && std::memcmp(data, "APH\x01", 4) == 0) {
        std::unique_ptr<std::uint8_t[]> block(new std::uint8_t[size]);
        std::memcpy(block.get(), data, size);
        CAlphaMaskTable table;
        if (table.LoadFromMemory(block.get(), size)) {
            Walk(table);
        } else {
            Check(!table.IsLoaded() && table.EntryCount() == 0 && !table.HitTest("a", 0, 0));
        }
        std::unique_ptr<std::uint8_t[]> shifted(new std::uint8_t[size + 1]);
        std::memcpy(shifted.get() + 1, data, size);
        if (table.LoadFromMemory(shifted.get() + 1, size)) Walk(table);
        return 0;
    }

    if (size < 2) return 0;
    const std::uint32_t width = data[0] % 80;
    const std::uint32_t height = data[1] % 80;
    std::vector<std::uint8_t> map(std::size_t(width) * height, 0);
    // Bytes of the input as pixels (repeated when the input is short): odd is opaque.
    for (std::size_t i = 0; i < map.size() && size > 2; ++i) map[i] = data[2 + i % (size - 2)] & 1;
    AlphaMaskRecord record;
    Check(MakeAlphaMaskRecord("map", width, height, map.data(), record));
    AlphaMaskRecord neighbour;
    neighbour.id = "mapz";
    neighbour.width = 1;
    neighbour.height = 1;
    neighbour.uniform = true;
    neighbour.uniformOpaque = true;
    std::vector<unsigned char> image;
    Check(BuildAlphaMaskImage({record, neighbour}, image));
    CAlphaMaskTable table;
    Check(table.LoadFromMemory(image.data(), image.size()));
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x)
            Check(table.HitTest("map", int(x), int(y)) == (map[y * width + x] != 0));
    Check(!table.HitTest("map", int(width), 0) && !table.HitTest("map", 0, int(height)));
    Check(table.HitTest("mapz", 0, 0));
    return 0;
}
