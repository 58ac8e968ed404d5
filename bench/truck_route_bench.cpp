// The ball routing board's route search, as a press on a ball runs it: every
// simple chain of paths from the ball's point to the spots of its colour,
// then the routes a ball blocks left out.
//
// BM_TruckRoutes_Demo: red's press on the demo's network once yellow has
// moved to its dot (point7 to point1, one ball in the way elsewhere),
// "press_us", against a breadth-first search of the same network from the
// same point, which finds the nearest free way to every point
// ("baseline_us"); "ratio" = press / breadth-first. A frame has 16 ms.
// BM_TruckRoutes_Dense: the same on a network of 36 paths, a grid of 7 by 3
// points with four spurs to the spots, with 10 balls on it; "frame_ratio" =
// press / 16 ms, the frame the press must fit in.
// BM_TruckRoutes_100KB: a network whose file is about 100 KB (a grid of 5 by
// 5 points whose joins run through 156 points each; the search stops at
// its limit of chains), one ball out of the way: "peak_mib", the most
// memory the press holds at once beyond the network, against the budget of
// 64 MiB ("memory_ratio" = peak / 64 MiB), and "file_kb".
#include "AllocationCount.h"
#include "game/minigames/TruckMinigame.h"
#include "tools/demogen/BallGearLayouts.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Paths = std::vector<std::unique_ptr<game::TruckPath>>;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

void Join(Paths& paths, std::vector<std::string> points)
{
    auto path = std::make_unique<game::TruckPath>();
    path->m_Id = static_cast<int>(paths.size());
    path->m_Points = std::move(points);
    paths.push_back(std::move(path));
}

struct Network {
    Paths paths;
    std::string from;
    std::vector<std::string> spots;
    std::set<std::string> balls;
};

Network Demo()
{
    namespace board = demogen::ballrouting;
    Network n;
    for (const auto& path : board::kPaths) {
        std::vector<std::string> points;
        for (const char* p : path)
            if (p) points.emplace_back(p);
        Join(n.paths, points);
    }
    n.from = "point7";
    n.spots = {"point1"};
    n.balls = {"point3"};
    return n;
}

Network Dense()
{
    Network n;
    const auto name = [](int x, int y) { return std::to_string(x) + "." + std::to_string(y); };
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 7; ++x) {
            if (x + 1 < 7) Join(n.paths, {name(x, y), name(x + 1, y)});
            if (y + 1 < 3) Join(n.paths, {name(x, y), name(x, y + 1)});
        }
    // Four spurs through a point on the way to a spot each.
    for (int s = 0; s < 4; ++s) Join(n.paths, {name(2 * s, 2), "via" + std::to_string(s), "spot" + std::to_string(s)});
    n.from = name(0, 0);
    n.spots = {"spot0", "spot1", "spot2", "spot3"};
    for (const char* b : {"1.1", "3.0", "5.2", "6.1", "2.0", "4.1", "0.2", "6.0", "3.2", "via3"}) n.balls.insert(b);
    return n;
}

// A grid of w by h corners whose joins each run through `via` points, with
// the file's size in bytes as the game reads it.
Network LongJoins(int w, int h, int via, std::size_t& fileBytes)
{
    Network n;
    const auto name = [](int x, int y) { return std::to_string(x) + "." + std::to_string(y); };
    const auto join = [&](const std::string& a, const std::string& b) {
        std::vector<std::string> points{a};
        for (int i = 0; i < via; ++i) points.push_back("e" + std::to_string(n.paths.size()) + "_" + std::to_string(i));
        points.push_back(b);
        Join(n.paths, points);
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (x + 1 < w) join(name(x, y), name(x + 1, y));
            if (y + 1 < h) join(name(x, y), name(x, y + 1));
        }
    std::string file = "<?xml version=\"1.0\"?>\n<minigame id=\"truck\">";
    for (const auto& path : n.paths) {
        file += "<path id=\"" + std::to_string(path->m_Id) + "\" direction=\"d\" reverse=\"r\">";
        for (const std::string& p : path->m_Points) file += "<p id=\"" + p + "\"/>";
        file += "</path>\n";
    }
    file += "</minigame>\n";
    fileBytes = file.size();
    n.from = name(0, 0);
    n.spots = {name(w - 1, h - 1), name(1, 1)};
    n.balls = {name(w - 1, 0)};
    return n;
}

// The press: the search with the points the balls stand on not free; the
// routes left.
std::size_t Press(const Network& n)
{
    game::TruckRouteSearch search(n.paths);
    search.Run(n.from, n.spots, [&](const std::string& p) { return n.balls.count(p) == 0; });
    return search.GetRouteCount();
}

// The floor: breadth-first from the ball's point over the free points.
std::size_t BreadthFirst(const Network& n)
{
    std::map<std::string, std::vector<std::string>> next;
    for (const auto& path : n.paths)
        for (std::size_t i = 0; i + 1 < path->m_Points.size(); ++i) {
            next[path->m_Points[i]].push_back(path->m_Points[i + 1]);
            next[path->m_Points[i + 1]].push_back(path->m_Points[i]);
        }
    std::map<std::string, int> distance{{n.from, 0}};
    std::deque<std::string> queue{n.from};
    while (!queue.empty()) {
        const std::string at = queue.front();
        queue.pop_front();
        for (const std::string& to : next[at])
            if (!n.balls.count(to) && distance.emplace(to, distance[at] + 1).second) queue.push_back(to);
    }
    return distance.size();
}

void Run(benchmark::State& state, const Network& n)
{
    Clock::duration pressTime{}, floorTime{};
    std::size_t found = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        found += Press(n);
        const auto t1 = Clock::now();
        found += BreadthFirst(n);
        floorTime += Clock::now() - t1;
        pressTime += t1 - t0;
    }
    benchmark::DoNotOptimize(found);
    game::TruckRouteSearch search(n.paths);
    search.Run(n.from, n.spots);
    const double iterations = static_cast<double>(state.iterations());
    state.counters["paths"] = static_cast<double>(n.paths.size());
    state.counters["chains"] = search.GetExploredChains();
    state.counters["press_us"] = 1e6 * Seconds(pressTime) / iterations;
    state.counters["baseline_us"] = 1e6 * Seconds(floorTime) / iterations;
    state.counters["ratio"] = Seconds(pressTime) / Seconds(floorTime);
    state.counters["frame_ratio"] = 1e3 * Seconds(pressTime) / iterations / 16.0;
}

void BM_TruckRoutes_Demo(benchmark::State& state) { Run(state, Demo()); }
BENCHMARK(BM_TruckRoutes_Demo)->Unit(benchmark::kMicrosecond);

void BM_TruckRoutes_Dense(benchmark::State& state) { Run(state, Dense()); }
BENCHMARK(BM_TruckRoutes_Dense)->Unit(benchmark::kMillisecond);

void BM_TruckRoutes_100KB(benchmark::State& state)
{
    std::size_t fileBytes = 0;
    const Network n = LongJoins(5, 5, 156, fileBytes);
    long long peak = 0;
    std::size_t found = 0;
    for (auto _ : state) {
        vx::bench::ResetPeakBytes();
        vx::bench::g_TrackBytes.store(true);
        found += Press(n);
        vx::bench::g_TrackBytes.store(false);
        peak = std::max(peak, vx::bench::g_PeakBytes.load());
    }
    benchmark::DoNotOptimize(found);
    constexpr double kMiB = 1024.0 * 1024.0;
    state.counters["file_kb"] = static_cast<double>(fileBytes) / 1024.0;
    state.counters["peak_mib"] = static_cast<double>(peak) / kMiB;
    state.counters["memory_ratio"] = static_cast<double>(peak) / (64.0 * kMiB);
}
BENCHMARK(BM_TruckRoutes_100KB)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
