// The texture table: loading its binary image (used in place, so the time
// must not grow with the number of textures) and lookup by name (binary
// search, against a std::map of the same names as the baseline).
//
// Figures: TextureTableLoad/10000 over TextureTableLoad/1000 (about 1 when
// the load is O(1)); CopyImage/N is what a load that touched every byte would
// cost. TextureTableFind/N over StdMapFind/N for the lookup.
#include "core/pack/PackFileSystem.h"
#include "core/pack/PackWriter.h"
#include "graphics/texture/TextureTable.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace vx::graphics;

// Builds synthetic texture tables from generated XML, then times loading one from a pack, copying
// its bytes and finding names in it. MakeTable does the costly build once per size and keeps the
// result, so benchmarks of one size share one image and one sequence of names. Only the load goes
// through a pack on disk; the others work on the image in memory. FakeSize answers with the same
// dimensions for every sheet, none of which exists on disk.
bool FakeSize(const char*, std::uint32_t& width, std::uint32_t& height, std::uint8_t& format)
{
    width = 1024;
    height = 512;
    format = 1;
    return true;
}

// Names are distinct for i below 100003: that modulus is prime, so the products give different
// remainders, and no prefix ends in a digit. For i = 1 the name is "scene/room7919_hover"; for i =
// 3 it is "items/obj_23757", as multiples of 3 get no suffix.
std::string TextureName(int i)
{
    static const char* const kinds[] = {"button_", "scene/room", "hud.icon", "items/obj_", "font"};
    return std::string(kinds[i % 5]) + std::to_string(i * 7919 % 100003) + (i % 3 ? "_hover" : "");
}

struct Table {
    std::vector<unsigned char> image;
    std::vector<std::string> names; // in lookup order
};

const Table& MakeTable(int count)
{
    static std::map<int, Table> tables;
    Table& t = tables[count];
    // A filled image marks the table as built. References into a std::map survive later
    // insertions, so a table handed out earlier stays valid when another size is added.
    if (!t.image.empty()) return t;
    std::string xml = "<?xml version=\"1.0\"?><resources><surfaces>";
    // About ten images share a sheet: 1000 images are spread in turn over 101 sheets.
    const int surfaces = count / 10 + 1;
    for (int s = 0; s < surfaces; ++s) xml += "<surface path=\"atlas/sheet" + std::to_string(s) + ".png\"/>";
    xml += "</surfaces><group id=\"all\">";
    for (int i = 0; i < count; ++i) {
        xml += "<image id=\"" + TextureName(i) + "\" path=\"atlas/sheet" + std::to_string(i % surfaces) +
               ".png\" anim_type=\"loop\" cols=\"4\" rows=\"2\" frame_delay=\"80\"/>";
    }
    xml += "</group></resources>";
    if (!BuildTextureTableImage(xml.data(), xml.size(), t.image, FakeSize)) std::abort();
    std::uint32_t seed = 12345;
    for (int i = 0; i < count; ++i) {
        // The fixed seed gives the lookup benchmarks the same order in every run. The shift drops
        // the low bits, which repeat quickly in a generator modulo a power of two. Names may
        // recur, but each is in the table, so only hits are timed.
        seed = seed * 214013u + 2531011u;
        t.names.push_back(TextureName(static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(count))));
    }
    return t;
}

// A program folder whose "game.pack" holds the table image.
std::string MakeProgramFolder(int count)
{
    const Table& t = MakeTable(count);
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("vx_texture_table_bench_" + std::to_string(count));
    std::filesystem::create_directories(folder);
    std::vector<unsigned char> archive;
    if (!vx::core::BuildPack({{kTextureBinaryFile, std::string(t.image.begin(), t.image.end())}}, archive))
        std::abort();
    // The temporary stream closes at the end of this statement, so the pack is written out before
    // the folder is returned.
    std::ofstream(folder / "game.pack", std::ios::binary)
        .write(reinterpret_cast<const char*>(archive.data()), static_cast<std::streamsize>(archive.size()));
    return folder.string() + "/";
}

void TextureTableLoad(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const std::string folder = MakeProgramFolder(count);
    vx::core::CPackFileSystem::Init(folder.c_str(), "");
    CTextureDeclarationTable table;
    for (auto _ : state) {
        if (!table.LoadDefault()) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(table.GetData());
    }
    state.counters["bytes"] = static_cast<double>(table.Size());
    table.Release();
    std::filesystem::remove_all(folder);
}
BENCHMARK(TextureTableLoad)->Arg(1000)->Arg(10000);

void CopyImage(benchmark::State& state)
{
    const Table& t = MakeTable(static_cast<int>(state.range(0)));
    std::vector<unsigned char> copy(t.image.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), t.image.data(), t.image.size());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(CopyImage)->Arg(1000)->Arg(10000);

void TextureTableFind(benchmark::State& state)
{
    const Table& t = MakeTable(static_cast<int>(state.range(0)));
    TextureTableImage image;
    if (!image.Attach(t.image.data(), t.image.size())) std::abort();
    std::vector<TextureNameKey> keys(t.names.begin(), t.names.end());
    // Hashes are computed ahead of the loop, so they stay out of the timing; TextureTableFindText
    // passes plain text instead.
    for (auto& k : keys) k.ComputeHash();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(image.FindImageEntry(keys[i]));
        if (++i == keys.size()) i = 0;
    }
}
BENCHMARK(TextureTableFind)->Arg(1000)->Arg(10000);

void TextureTableFindText(benchmark::State& state)
{
    const Table& t = MakeTable(static_cast<int>(state.range(0)));
    TextureTableImage image;
    if (!image.Attach(t.image.data(), t.image.size())) std::abort();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(image.FindImageEntry(t.names[i].c_str()));
        if (++i == t.names.size()) i = 0;
    }
}
BENCHMARK(TextureTableFindText)->Arg(1000)->Arg(10000);

void StdMapFind(benchmark::State& state)
{
    const Table& t = MakeTable(static_cast<int>(state.range(0)));
    std::map<std::string, std::size_t> map;
    TextureTableImage image;
    if (!image.Attach(t.image.data(), t.image.size())) std::abort();
    // The baseline takes its ids from the table itself, so both sides search the same set of
    // names.
    for (std::uint32_t k = 0; k < image.ImageCount(); ++k) map.emplace(image.GetIndexEntry(k)->IdText(), k);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(map.find(t.names[i]));
        if (++i == t.names.size()) i = 0;
    }
}
BENCHMARK(StdMapFind)->Arg(1000)->Arg(10000);

} // namespace
