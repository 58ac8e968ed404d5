// The string table from its binary image inside the pack. Load uses the
// image in place, so its cost does not grow with the number of texts:
// "load_20000_per_load_1000" stays near 1. Lookups are halving searches:
// "lookup_20000_per_lookup_1000" stays near log(20000)/log(1000) (about 1.4),
// far below the 20 of a linear scan, and "lookup_per_lower_bound" compares a
// lookup with std::lower_bound over a plain sorted array of the same ids.
#include "core/pack/PackFileSystem.h"
#include "core/pack/PackWriter.h"
#include "core/text/StringTable.h"
#include "platform/FileSystem.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

struct TableFolder {
    std::filesystem::path folder;
    std::vector<std::int32_t> ids; // shuffled
    std::vector<std::int32_t> sortedIds;

    explicit TableFolder(int count)
    {
        std::error_code ec;
        folder = std::filesystem::temp_directory_path(ec) /
                 ("vx_strings_bench_" + std::to_string(count) + "_" + std::to_string(std::random_device()()));
        std::filesystem::create_directories(folder, ec);
        std::vector<std::u16string> storage;
        storage.reserve(static_cast<std::size_t>(count));
        std::vector<vx::core::StringTableText> texts;
        for (int i = 0; i < count; ++i) {
            const std::string t = "Text number " + std::to_string(i) + " of the game";
            storage.emplace_back(t.begin(), t.end());
            texts.push_back({i * 3 + 1, storage.back()});
            ids.push_back(i * 3 + 1);
        }
        sortedIds = ids;
        const std::vector<unsigned char> image =
            vx::core::BuildStringImage(std::move(texts), vx::core::kStringsBinaryMagic);
        std::vector<unsigned char> pack;
        vx::core::BuildPack({{"properties/strings.bindump", std::string(image.begin(), image.end())}}, pack);
        vx::platform::WriteFileAtomically((folder / "game.pack").string(), pack.data(), pack.size());
        std::mt19937 random(777);
        std::shuffle(ids.begin(), ids.end(), random);
        ids.resize(1000); // the same number of lookups for every size
    }
    ~TableFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    void Use() const { vx::core::CPackFileSystem::Init(folder.string().c_str(), ""); }
};

const TableFolder& Small()
{
    static TableFolder f(1000);
    return f;
}
const TableFolder& Large()
{
    static TableFolder f(20000);
    return f;
}

std::size_t LookupPass(const TableFolder& f)
{
    auto& table = vx::core::CStringTable::Instance();
    std::size_t sum = 0;
    // The text's address only: reading the text would time a cache miss on
    // it, which the lower_bound floor does not have.
    for (std::int32_t id : f.ids) sum += reinterpret_cast<std::uintptr_t>(table.GetString(id));
    return sum;
}

std::size_t LowerBoundPass(const TableFolder& f)
{
    std::size_t sum = 0;
    for (std::int32_t id : f.ids) {
        auto it = std::lower_bound(f.sortedIds.begin(), f.sortedIds.end(), id);
        sum += static_cast<std::size_t>(it - f.sortedIds.begin());
    }
    return sum;
}

void BM_StringTable_Load(benchmark::State& state)
{
    const TableFolder& f = state.range(0) == 1000 ? Small() : Large();
    f.Use();
    auto& table = vx::core::CStringTable::Instance();
    for (auto _ : state) {
        table.Load();
        benchmark::DoNotOptimize(table.Count());
    }
    state.counters["texts"] = static_cast<double>(table.Count());
}
BENCHMARK(BM_StringTable_Load)->Arg(1000)->Arg(20000)->Unit(benchmark::kNanosecond);

void BM_StringTable_Lookup(benchmark::State& state)
{
    const TableFolder& f = state.range(0) == 1000 ? Small() : Large();
    f.Use();
    vx::core::CStringTable::Instance().Load();
    for (auto _ : state) benchmark::DoNotOptimize(LookupPass(f));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * f.ids.size()));
}
BENCHMARK(BM_StringTable_Lookup)->Arg(1000)->Arg(20000)->Unit(benchmark::kMicrosecond);

// Both sizes alternately in every iteration; the pack set-up between them is
// not timed.
void BM_StringTable_Ratios(benchmark::State& state)
{
    const TableFolder& small = Small();
    const TableFolder& large = Large();
    auto& table = vx::core::CStringTable::Instance();
    using Clock = std::chrono::steady_clock;
    Clock::duration loadSmall{}, loadLarge{}, lookSmall{}, lookLarge{}, lowerBound{};
    constexpr int kLoads = 200;
    bool ok = true;
    for (auto _ : state) {
        small.Use();
        auto t0 = Clock::now();
        for (int i = 0; i < kLoads; ++i) table.Load();
        auto t1 = Clock::now();
        benchmark::DoNotOptimize(LookupPass(small));
        auto t2 = Clock::now();
        loadSmall += t1 - t0;
        lookSmall += t2 - t1;
        ok = ok && table.Count() == 1000 && !table.OwnsImage();

        large.Use();
        t0 = Clock::now();
        for (int i = 0; i < kLoads; ++i) table.Load();
        t1 = Clock::now();
        benchmark::DoNotOptimize(LookupPass(large));
        t2 = Clock::now();
        benchmark::DoNotOptimize(LowerBoundPass(large));
        const auto t3 = Clock::now();
        loadLarge += t1 - t0;
        lookLarge += t2 - t1;
        lowerBound += t3 - t2;
        ok = ok && table.Count() == 20000 && !table.OwnsImage();
    }
    auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
    state.counters["load_20000_per_load_1000"] = seconds(loadLarge) / seconds(loadSmall);
    state.counters["lookup_20000_per_lookup_1000"] = seconds(lookLarge) / seconds(lookSmall);
    state.counters["log_ratio"] = std::log(20000.0) / std::log(1000.0);
    state.counters["lookup_per_lower_bound"] = seconds(lookLarge) / seconds(lowerBound);
    if (!ok) state.SkipWithError("a table was not used in place");
}
BENCHMARK(BM_StringTable_Ratios)->Unit(benchmark::kMillisecond);

} // namespace
