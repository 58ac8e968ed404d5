// Clips per frame and the clip table's lookup.
//
// BM_Clip_UpdateRender: a clip of 30 looping image tracks of 255 key points
// each, advanced 16 ms, updated and drawn into the null device every frame.
// "us_per_frame" is the clip's cost; the baseline is the floor of the same
// picture, the 30 textured quads drawn directly ("ratio_to_direct_draw").
// "allocs_per_frame" counts heap allocations in Update and Render after the
// first frame (the goal is 0).
//
// BM_ClipTable_Find: lookups in tables of 64 and of 4096 clips, used in place;
// "growth_64_to_4096" is the ratio of the two times (a halving search gives
// about 2, a scan 64), "ns_per_find_4096" the larger table's time.
#include "AllocationCount.h"
#include "AnimBenchScene.h"

#include "anim/Clip.h"
#include "anim/ClipTable.h"
#include "graphics/texture/TextureManager.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

using vx::bench::g_Allocations;
using vx::bench::g_CountAllocations;

namespace {

using namespace vx::graphics;
using namespace vx::misc::anim;
using vx::misc::Color;
using vx::misc::FloatQuad;

constexpr int kTracks = 30;
constexpr int kKeys = 255;

std::string ClipXml()
{
    std::string xml = "<?xml version=\"1.0\"?><Clip id=\"big\" w=\"1920\" h=\"1080\">";
    for (int t = 0; t < kTracks; ++t) {
        xml += "<image id=\"t" + std::to_string(t) + "\" vis=\"true\" at=\"1\" i_id=\"a\">";
        for (int k = 0; k < kKeys; ++k) {
            const int x = 100 + (k * 7 + t * 50) % 1700;
            const int y = 100 + (k * 3 + t * 29) % 900;
            xml += "<kp t=\"" + std::to_string(k * 40) + "\" p=\"" + std::to_string(x) + " " + std::to_string(y) +
                   "\" py=\"-32 -32 32 -32 32 32 -32 32\" a=\"" + std::to_string(k % 7 * 0.1) +
                   "\" c=\"-1\" itpl=\"true\"/>";
        }
        xml += "</image>";
    }
    return xml + "</Clip>";
}

struct Scene : AnimBenchScene {
    CClip clip;

    bool Open()
    {
        if (!AnimBenchScene::Open({{"properties/clips.xml", ClipXml()}})) return false;
        CClipTable::Instance().Load();
        if (!clip.Load("big", true)) return false;
        clip.SetPosition({960, 540});
        return true;
    }
    void Close()
    {
        clip.Clear();
        AnimBenchScene::Close();
    }
    void ClipFrame()
    {
        NextFrame();
        clip.Update();
        clip.Render(*renderer);
    }
    void DirectFrame(CTexture* texture)
    {
        const FloatQuad q(-32, -32, 64, 64);
        for (int t = 0; t < kTracks; ++t)
            renderer->DrawTextureQuad(texture, q + vx::misc::FloatVector(100.0f + t * 50, 300.0f),
                                      texture->GetFirstPartRect(), Color());
    }
};

void BM_Clip_UpdateRender(benchmark::State& s)
{
    Scene scene;
    if (!scene.Open()) {
        s.SkipWithError("no null device or clip");
        scene.Close();
        return;
    }
    CTexture* texture = CTextureManager::Instance().GetTexture("a");
    scene.ClipFrame(); // the first frame loads the surface
    scene.Present();
    using Clock = std::chrono::steady_clock;
    Clock::duration clipTime{}, directTime{};
    long allocations = 0;
    for (auto _ : s) {
        g_Allocations = 0;
        g_CountAllocations = true;
        const auto t0 = Clock::now();
        scene.ClipFrame();
        const auto t1 = Clock::now();
        g_CountAllocations = false;
        allocations += g_Allocations.load();
        scene.Present();
        const auto t2 = Clock::now();
        scene.DirectFrame(texture);
        const auto t3 = Clock::now();
        scene.Present();
        clipTime += t1 - t0;
        directTime += t3 - t2;
    }
    const double frames = double(s.iterations());
    s.counters["us_per_frame"] = std::chrono::duration<double, std::micro>(clipTime).count() / frames;
    s.counters["ratio_to_direct_draw"] =
        std::chrono::duration<double>(clipTime).count() / std::chrono::duration<double>(directTime).count();
    s.counters["allocs_per_frame"] = double(allocations) / frames;
    scene.Close();
}
BENCHMARK(BM_Clip_UpdateRender)->Unit(benchmark::kMicrosecond);

// A table of n clips "clip0000" ... and the names to look up.
void MakeTable(CClipTable& table, int n)
{
    std::string xml = "<?xml version=\"1.0\"?><All>";
    for (int i = 0; i < n; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "clip%04d", i);
        xml += std::string("<Clip id=\"") + name + "\"><image/></Clip>";
    }
    xml += "</All>";
    CClipRecordMap map;
    BuildClipRecords(xml.data(), xml.size(), map, "bench");
    std::uint32_t size = 0;
    const std::vector<std::uint32_t> image = map.MakeImage(size);
    table.LoadFromMemory(image.data(), size);
}

double TimeFinds(const CClipTable& table, int n, int rounds)
{
    std::vector<ClipName> keys;
    for (int i = 0; i < n; i += (n / 64 ? n / 64 : 1)) {
        char name[16];
        std::snprintf(name, sizeof name, "clip%04d", (i * 37) % n);
        keys.emplace_back(name);
        keys.back().ComputeHash();
    }
    const auto t0 = std::chrono::steady_clock::now();
    for (int r = 0; r < rounds; ++r)
        for (const ClipName& k : keys) benchmark::DoNotOptimize(table.Find(k));
    const auto t1 = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::nano>(t1 - t0).count() / (double(rounds) * keys.size());
}

void BM_ClipTable_Find(benchmark::State& s)
{
    CClipTable small, large;
    MakeTable(small, 64);
    MakeTable(large, 4096);
    double smallNs = 0.0, largeNs = 0.0;
    for (auto _ : s) {
        smallNs += TimeFinds(small, 64, 200);
        largeNs += TimeFinds(large, 4096, 200);
    }
    s.counters["ns_per_find_64"] = smallNs / double(s.iterations());
    s.counters["ns_per_find_4096"] = largeNs / double(s.iterations());
    s.counters["growth_64_to_4096"] = largeNs / smallNs;
}
BENCHMARK(BM_ClipTable_Find)->Unit(benchmark::kMillisecond);

} // namespace
