// Pack lookups on a 20,000-entry archive against a std::unordered_map of the
// same names, in the same run. "pack_per_map" = pack time / map time over the
// same shuffled names, so a value of 2 or less meets the bound. The pack runs
// as the program does: a language is known and its override run (200
// entries) is searched before the whole table. Misses fall through to two
// loose-file probes on the disk and are reported on their own.
#include "core/pack/PackFileSystem.h"
#include "core/pack/PackWriter.h"
#include "platform/FileSystem.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

constexpr int kEntries = 20000;
constexpr int kOverrides = 200;

struct PackSet {
    std::filesystem::path folder;
    std::vector<std::string> hits;   // shuffled
    std::vector<std::string> misses; // shuffled, not in the archive nor on the disk
    std::unordered_map<std::string, std::pair<const void*, std::uint32_t>> map;

    PackSet()
    {
        std::error_code ec;
        folder = std::filesystem::temp_directory_path(ec) / ("vx_pack_bench_" + std::to_string(std::random_device()()));
        std::filesystem::create_directories(folder, ec);
        std::vector<vx::core::PackFile> files;
        char name[96];
        for (int i = 0; i < kEntries - kOverrides; ++i) {
            std::snprintf(name, sizeof name, "graphics/level_%02d/objects/object_%05d.png", i % 40, i);
            files.push_back({name, std::string(8, static_cast<char>('a' + i % 26))});
            hits.push_back(name);
            std::snprintf(name, sizeof name, "graphics/level_%02d/objects/object_%05d.jpg", i % 40, i);
            misses.push_back(name);
        }
        for (int i = 0; i < kOverrides; ++i) {
            std::snprintf(name, sizeof name, "!langs/de/graphics/level_%02d/objects/object_%05d.png", i % 40, i);
            files.push_back({name, "override"});
        }
        std::vector<unsigned char> image;
        vx::core::BuildPack(std::move(files), image);
        vx::platform::WriteFileAtomically((folder / "game.pack").string(), image.data(), image.size());
        vx::core::CPackFileSystem::Init(folder.string().c_str(), "de");

        std::mt19937 random(12345);
        std::shuffle(hits.begin(), hits.end(), random);
        std::shuffle(misses.begin(), misses.end(), random);
        for (std::size_t i = 0; i < hits.size(); ++i) map.emplace(hits[i], std::make_pair(&hits[i], 8u));
    }
    ~PackSet()
    {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

PackSet& Set()
{
    static PackSet set;
    return set;
}

std::size_t MapPass(const PackSet& s, const std::vector<std::string>& names)
{
    std::size_t found = 0;
    for (const std::string& name : names) {
        auto it = s.map.find(name);
        if (it != s.map.end()) found += it->second.second;
    }
    return found;
}

std::size_t ReadPass(const std::vector<std::string>& names)
{
    auto& pack = vx::core::CPackFileSystem::Instance();
    std::size_t found = 0;
    for (const std::string& name : names) {
        std::uint32_t size = 0;
        const void* data = pack.Read(name.c_str(), &size);
        if (data) {
            found += size;
            pack.Release(data);
        }
    }
    return found;
}

std::size_t ExistsPass(const std::vector<std::string>& names)
{
    auto& pack = vx::core::CPackFileSystem::Instance();
    std::size_t found = 0;
    for (const std::string& name : names) found += pack.Exists(name.c_str()) ? 8u : 0u;
    return found;
}

// FindEntry's halving search over the whole table, which Read and Exists
// replace with the index built at set-up; shown for comparison.
std::size_t HalvingPass(const std::vector<std::string>& names)
{
    auto& pack = vx::core::CPackFileSystem::Instance();
    const vx::core::SPackEntry* first = pack.Entries();
    const vx::core::SPackEntry* end = first + pack.EntryCount();
    std::size_t found = 0;
    for (const std::string& name : names) {
        if (const auto* e = vx::core::CPackFileSystem::FindEntry(name.c_str(), first, end)) found += e->Size();
    }
    return found;
}

void BM_Pack_UnorderedMapHit(benchmark::State& state)
{
    PackSet& s = Set();
    for (auto _ : state) benchmark::DoNotOptimize(MapPass(s, s.hits));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * s.hits.size()));
}
BENCHMARK(BM_Pack_UnorderedMapHit)->Unit(benchmark::kMicrosecond);

void BM_Pack_ReadHit(benchmark::State& state)
{
    PackSet& s = Set();
    for (auto _ : state) benchmark::DoNotOptimize(ReadPass(s.hits));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * s.hits.size()));
}
BENCHMARK(BM_Pack_ReadHit)->Unit(benchmark::kMicrosecond);

void BM_Pack_ExistsHit(benchmark::State& state)
{
    PackSet& s = Set();
    for (auto _ : state) benchmark::DoNotOptimize(ExistsPass(s.hits));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * s.hits.size()));
}
BENCHMARK(BM_Pack_ExistsHit)->Unit(benchmark::kMicrosecond);

// The three passes on the same names in every iteration, in an order that
// turns each time, so no pass always finds the names warmed by the one before.
void BM_Pack_HitRatioToUnorderedMap(benchmark::State& state)
{
    PackSet& s = Set();
    using Clock = std::chrono::steady_clock;
    Clock::duration times[4] = {};
    std::size_t totals[4] = {};
    bool agree = true;
    int turn = 0;
    for (auto _ : state) {
        for (int k = 0; k < 4; ++k) {
            const int pass = (turn + k) % 4;
            const auto t0 = Clock::now();
            switch (pass) {
            case 0: totals[0] = MapPass(s, s.hits); break;
            case 1: totals[1] = ReadPass(s.hits); break;
            case 2: totals[2] = ExistsPass(s.hits); break;
            default: totals[3] = HalvingPass(s.hits); break;
            }
            times[pass] += Clock::now() - t0;
        }
        ++turn;
        // 200 names read their 8-byte override: the same total.
        agree = agree && totals[0] == totals[1] && totals[0] == totals[2] && totals[0] == totals[3];
    }
    const double m = std::chrono::duration<double>(times[0]).count();
    state.counters["read_pack_per_map"] = std::chrono::duration<double>(times[1]).count() / m;
    state.counters["exists_pack_per_map"] = std::chrono::duration<double>(times[2]).count() / m;
    state.counters["halving_per_map"] = std::chrono::duration<double>(times[3]).count() / m;
    state.counters["entries"] = kEntries;
    if (!agree) state.SkipWithError("the pack and the map disagree on the hits");
}
BENCHMARK(BM_Pack_HitRatioToUnorderedMap)->Unit(benchmark::kMillisecond);

// Misses: each looks in the override run and the table, then probes two
// loose files on the disk.
void BM_Pack_MissRatioToUnorderedMap(benchmark::State& state)
{
    PackSet& s = Set();
    const std::vector<std::string> misses(s.misses.begin(), s.misses.begin() + 2000);
    using Clock = std::chrono::steady_clock;
    Clock::duration map{}, read{}, exists{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(MapPass(s, misses));
        const auto t1 = Clock::now();
        benchmark::DoNotOptimize(ReadPass(misses));
        const auto t2 = Clock::now();
        benchmark::DoNotOptimize(ExistsPass(misses));
        const auto t3 = Clock::now();
        map += t1 - t0;
        read += t2 - t1;
        exists += t3 - t2;
    }
    const double m = std::chrono::duration<double>(map).count();
    const double n = static_cast<double>(state.iterations()) * static_cast<double>(misses.size());
    state.counters["read_miss_pack_per_map"] = std::chrono::duration<double>(read).count() / m;
    state.counters["exists_miss_pack_per_map"] = std::chrono::duration<double>(exists).count() / m;
    state.counters["read_miss_ns"] = std::chrono::duration<double, std::nano>(read).count() / n;
    state.counters["map_miss_ns"] = std::chrono::duration<double, std::nano>(map).count() / n;
}
BENCHMARK(BM_Pack_MissRatioToUnorderedMap)->Unit(benchmark::kMillisecond);

} // namespace
