// Pixel hit tests of clickable pictures: 400 masks of 160 x 120 pixels with an
// ellipse and a few holes each, hit-tested at points spread over them. The
// baseline is the plainest form of the same answer: a binary search of sorted
// std::string ids, then one scan of that picture's run words in a vector.
// "ratio" = table time / baseline time over the same points (at most 1.5 is
// the goal); "hits_per_us" is the table's throughput.
#include "graphics/texture/AlphaMaskWriter.h"
#include "graphics/texture/AlphaMasks.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace vx::graphics;

constexpr int kMasks = 400;
constexpr std::uint32_t kWidth = 160, kHeight = 120;
constexpr int kPoints = 4096;

struct Point {
    std::string id;
    std::int32_t x, y;
};

// The table under test and the baseline, both built from the same records, with the points asked
// of each. Open must succeed before either hit count is taken.
struct Masks {
    // The table is loaded from a pointer into this buffer. Declared before the table, it is
    // destroyed after it.
    std::vector<unsigned char> image;
    CAlphaMaskTable table;
    // The baseline's data: ids in table order with each one's run words.
    std::vector<std::string> ids;
    // Each word holds a run's length in the kAlphaRunMaxLength bits and whether the run is opaque
    // in kAlphaRunOpaque.
    std::vector<std::vector<std::uint16_t>> runs;
    std::vector<std::uint8_t> orders;
    std::vector<Point> points;

    bool Open()
    {
        std::vector<AlphaMaskRecord> records;
        std::vector<std::uint8_t> opaque(kWidth * kHeight);
        for (int m = 0; m < kMasks; ++m) {
            // The radii reach at most 79 and 59 around the centre (80, 60), so the ellipse stays
            // inside the 160 x 120 picture.
            const float rx = 40.0f + static_cast<float>(m % 40), ry = 30.0f + static_cast<float>(m % 30);
            for (std::uint32_t y = 0; y < kHeight; ++y)
                for (std::uint32_t x = 0; x < kWidth; ++x) {
                    const float dx = (static_cast<float>(x) - 80.0f) / rx, dy = (static_cast<float>(y) - 60.0f) / ry;
                    // Holes are whole 16 x 16 cells along every seventh diagonal; m shifts them,
                    // so neighbouring masks differ.
                    const bool hole = (x / 16 + y / 16 + static_cast<std::uint32_t>(m)) % 7 == 0;
                    opaque[y * kWidth + x] = dx * dx + dy * dy < 1.0f && !hole ? 1 : 0;
                }
            AlphaMaskRecord r;
            // 7919 shares no factor with 100000, so the 400 ids are distinct, and the remainder
            // wraps (m = 13 gives 2947), so they do not come in ascending order.
            if (!MakeAlphaMaskRecord("scene/objects/item_" + std::to_string(m * 7919 % 100000), kWidth, kHeight,
                                     opaque.data(), r))
                return false;
            records.push_back(std::move(r));
        }
        // A sorted copy, because the binary search in PlainHits needs string order and the records
        // themselves are moved into the image builder below.
        std::vector<AlphaMaskRecord> sorted = records;
        std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
        for (const auto& r : sorted) {
            ids.push_back(r.id);
            runs.push_back(r.runs);
            orders.push_back(r.scanOrder);
        }
        if (!BuildAlphaMaskImage(std::move(records), image) || !table.LoadFromMemory(image.data(), image.size()))
            return false;
        // The fixed seed gives the same points on every run. Ids come from the list and
        // coordinates stay inside the picture, so no lookup is for an unknown id or an outside
        // pixel.
        std::mt19937 random(7);
        for (int i = 0; i < kPoints; ++i)
            points.push_back({ids[random() % ids.size()], static_cast<std::int32_t>(random() % kWidth),
                              static_cast<std::int32_t>(random() % kHeight)});
        return true;
    }

    int TableHits() const
    {
        int hits = 0;
        for (const Point& p : points) hits += table.HitTest(p.id.c_str(), p.x, p.y) ? 1 : 0;
        return hits;
    }

    int PlainHits() const
    {
        int hits = 0;
        for (const Point& p : points) {
            const auto found = std::lower_bound(ids.begin(), ids.end(), p.id);
            if (found == ids.end() || *found != p.id) continue;
            const std::size_t i = static_cast<std::size_t>(found - ids.begin());
            // The pixel's position in the order the runs were scanned: (3, 2) is 3 + 2 * 160 = 323
            // by rows and 2 + 3 * 120 = 362 otherwise.
            const std::uint64_t index = orders[i] == kAlphaScanRows ? std::uint64_t(p.x) + std::uint64_t(p.y) * kWidth
                                                                    : std::uint64_t(p.y) + std::uint64_t(p.x) * kHeight;
            std::uint64_t end = 0;
            for (const std::uint16_t word : runs[i]) {
                end += word & kAlphaRunMaxLength;
                // end is the position just past this run, so the first run to exceed index
                // contains the pixel. With ends at 300 and 350, index 323 falls in the second run.
                if (end > index) {
                    hits += (word & kAlphaRunOpaque) != 0 ? 1 : 0;
                    break;
                }
            }
        }
        return hits;
    }
};

void BM_AlphaMask_HitTestRatioToPlainSearch(benchmark::State& s)
{
    Masks masks;
    if (!masks.Open()) return s.SkipWithError("the masks could not be built");
    // A ratio means little unless both sides do the same work, so their hit totals must agree
    // before anything is timed.
    if (masks.TableHits() != masks.PlainHits()) return s.SkipWithError("the two answers differ");
    using Clock = std::chrono::steady_clock;
    Clock::duration table{}, plain{};
    // Both sides run in every iteration, so a change in machine speed during the run affects both
    // sums; t1 closes one span and opens the next.
    for (auto _ : s) {
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(masks.PlainHits());
        const auto t1 = Clock::now();
        benchmark::DoNotOptimize(masks.TableHits());
        const auto t2 = Clock::now();
        plain += t1 - t0;
        table += t2 - t1;
    }
    const double tableSeconds = std::chrono::duration<double>(table).count();
    s.counters["ratio"] = tableSeconds / std::chrono::duration<double>(plain).count();
    s.counters["meets_1_5x"] = s.counters["ratio"] <= 1.5 ? 1.0 : 0.0;
    // Counts points tested, whether opaque or not: 4096 points in 512 microseconds would give 8.
    s.counters["hits_per_us"] =
        static_cast<double>(kPoints) * static_cast<double>(s.iterations()) / (tableSeconds * 1e6);
}
BENCHMARK(BM_AlphaMask_HitTestRatioToPlainSearch)->Unit(benchmark::kMicrosecond);

} // namespace
