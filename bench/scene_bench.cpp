// A scene of 300 image objects on the real renderer and the null device.
//
// BM_Scene_UpdateDraw: CScene::Update and Draw of the 300 objects per frame
// ("us_per_frame"), against the floor of the same 300 pictures drawn directly
// with CRenderer::DrawFrame ("baseline_us_per_frame"); "ratio" = scene /
// direct.
// BM_Scene_Click/0 and /1: CScene::OnClick at a point that lies inside all 300
// objects on a transparent pixel, so every object runs its pixel test and the
// script set refuses each one ("us_per_click"); /0 through the textures'
// pixels (the first click reads the three textures back: "first_click_us"),
// /1 through the alpha masks. The baseline is the floor of the same 300 pixel
// lookups made directly on the textures ("baseline_us"); "ratio" = click /
// baseline.
//
// The texture manager is the process's and takes one texture table: the
// other benchmarks that build it end it when they close; should one still
// hold it, these skip with a note (run them with --benchmark_filter=BM_Scene).
#include "bench/NullRendererHost.h"
#include "core/pack/PackFileSystem.h"
#include "core/time/TimeSystem.h"
#include "graphics/D3DDevice.h"
#include "graphics/Renderer.h"
#include "graphics/texture/AlphaMaskWriter.h"
#include "graphics/texture/AlphaMasks.h"
#include "graphics/texture/TextureManager.h"
#include "graphics/texture/TextureTable.h"
#include "platform/NativeWindow.h"
#include "platform/d3d/NullDevice.h"
#include "scene/QuestLevel.h"
#include "scene/Scene.h"
#include "scene/SceneObject.h"
#include "scene/SceneScripts.h"
#include "scene/quest/QuestImage.h"
#include "tests/support/ImageFixtures.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace vx::graphics;
using Clock = std::chrono::steady_clock;

constexpr int kObjects = 300;
constexpr int kPictures = 3;
constexpr int kSide = 64;

using Host = vx::bench::NullRendererHost;

// Refuses every click (what a script set answers unless it takes one), so
// the scene offers the click to every object.
class RefusingScripts final : public ka::ISceneScripts {};

void WriteFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Object i: picture i % 3 at a spot of its own, 64 by 64, overlapping the
// centre (960, 540) with its transparent right half.
vx::misc::FloatVector Spot(int i) { return {960.0f - 16.0f + float(i % 10), 540.0f + float(i % 7) - 3.0f}; }

std::string QuestXml()
{
    std::string objects;
    for (int i = 0; i < kObjects; ++i) {
        const vx::misc::FloatVector p = Spot(i);
        objects += "<image id=\"o" + std::to_string(i) + "\" guid=\"" + std::to_string(i + 1) + "\" image_id=\"p" +
                   std::to_string(i % kPictures) + "\" color=\"#255 255 255 255\" offset=\"" + std::to_string(p.X) +
                   " " + std::to_string(p.Y) + "\" size=\"64 64\"/>";
    }
    return "<?xml version=\"1.0\"?><quest><Structure><level id=\"bench\"><scene id=\"s\" guid=\"1\" flags=\"1\" "
           "size=\"1920 1080\" work_area=\"0 0 1920 1080\"/></level></Structure><scene_content guid=\"1\"><objects>" +
           objects + "</objects></scene_content></quest>";
}

struct Bench {
    // Everything the scene made goes, so a later benchmark of the run builds
    // its own texture manager and device.
    ~Bench()
    {
        level.reset();
        CTextureManager::Instance().ReleaseAllSurfaces();
        renderer.reset();
        CTextureManager::Shutdown();
        host.CloseWindow();
        vx::core::CTimeSystem::Instance().SetClock({});
        std::error_code ec;
        if (!folder.empty()) std::filesystem::remove_all(folder, ec);
    }

    Host host;
    std::unique_ptr<CRenderer> renderer;
    CTextureDeclarationTable table;
    std::filesystem::path folder;
    double clockMs = 1000.0;
    std::vector<unsigned char> quest;
    std::vector<unsigned char> masks;
    std::unique_ptr<ka::CQuestLevel> level;
    RefusingScripts scripts;

    ka::CScene* Open()
    {
        if (CTextureManager::Instance().IsBuilt()) return nullptr;
        folder = std::filesystem::temp_directory_path() /
                 ("vx_scene_bench_" + std::to_string(Clock::now().time_since_epoch().count()));
        std::vector<std::uint32_t> half(kSide * kSide);
        std::vector<std::uint8_t> opaque(kSide * kSide);
        for (int i = 0; i < kSide * kSide; ++i) {
            half[std::size_t(i)] = (i % kSide) < kSide / 2 ? 0xFF4080C0u : 0u;
            opaque[std::size_t(i)] = (i % kSide) < kSide / 2;
        }
        std::string resources = "<?xml version=\"1.0\"?><resources><surfaces>";
        std::string images;
        std::vector<AlphaMaskRecord> maskRecords;
        for (int k = 0; k < kPictures; ++k) {
            const std::string name = "pics/p" + std::to_string(k) + ".png";
            const auto png = vx::test::EncodeArgbPng(kSide, kSide, half);
            WriteFile(folder / name, std::string(png.begin(), png.end()));
            resources += "<surface path=\"" + name + "\"/>";
            images += "<image id=\"p" + std::to_string(k) + "\" path=\"" + name + "\"/>";
            AlphaMaskRecord m;
            m.id = "p" + std::to_string(k);
            m.width = m.height = kSide;
            m.runs = EncodeAlphaRuns(opaque.data(), kSide, kSide, kAlphaScanRows);
            maskRecords.push_back(std::move(m));
        }
        WriteFile(folder / "properties/resources.xml",
                  resources + "</surfaces><group id=\"g\">" + images + "</group></resources>");
        if (!BuildAlphaMaskImage(std::move(maskRecords), masks, nullptr)) return nullptr;
        vx::core::CPackFileSystem::Init(folder.string().c_str(), "");
        vx::core::CTimeSystem::Instance().SetClock([this] { return clockMs; });

        renderer = host.OpenRenderer();
        if (!renderer || !renderer->BeginFrame()) return nullptr;
        vx::platform::d3d::NullBackend::Instance().Device()->SetRecording(false, false);
        if (!table.BuildFromXml(kTextureXmlFile)) return nullptr;
        CTextureManager::Instance().BuildTextureInformation(table);

        const std::string xml = QuestXml();
        std::vector<std::uint32_t> levels;
        ka::QuestImageFault fault;
        if (!ka::BuildQuestImageFromXml(xml.data(), xml.size(), quest) ||
            !ka::ReadQuestLevels(quest.data(), quest.size(), levels, fault) || levels.empty() ||
            !ka::CheckQuestLevel(quest.data(), quest.size(), levels[0], fault))
            return nullptr;
        level = std::make_unique<ka::CQuestLevel>();
        level->Build(reinterpret_cast<const ka::LevelRecord*>(quest.data() + levels[0]), nullptr);
        ka::CScene* scene = level->GetStartScene();
        if (!scene || scene->GetObjectCount() != kObjects) return nullptr;
        scene->SetScripts(&scripts);
        return scene;
    }
    void Present()
    {
        renderer->EndFrame();
        renderer->BeginFrame();
    }
};

// The scene of one benchmark run, made by its setup and ended by its
// teardown.
struct Shared {
    Bench bench;
    ka::CScene* scene = nullptr;
    bool drawn = false;
};
std::unique_ptr<Shared> g_Shared;
void OpenShared(const benchmark::State&)
{
    g_Shared = std::make_unique<Shared>();
    g_Shared->scene = g_Shared->bench.Open();
}
void CloseShared(const benchmark::State&) { g_Shared.reset(); }
Shared& GetShared() { return *g_Shared; }

double Micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

// The measured and the baseline time per iteration, and their ratio.
void Report(benchmark::State& s, const char* name, Clock::duration measured, const char* baselineName,
            Clock::duration baseline)
{
    const double n = double(s.iterations());
    s.counters[name] = Micros(measured) / n;
    s.counters[baselineName] = Micros(baseline) / n;
    s.counters["ratio"] = Micros(measured) / Micros(baseline);
}

// The shared scene, or null with the reason given to the benchmark.
ka::CScene* SceneOrSkip(benchmark::State& s, Shared& shared)
{
    if (!shared.scene) s.SkipWithError("the texture manager was built before, or no null device");
    return shared.scene;
}

void Pictures(CTexture* (&pictures)[kPictures])
{
    for (int k = 0; k < kPictures; ++k)
        pictures[k] = CTextureManager::Instance().GetTexture(("p" + std::to_string(k)).c_str());
}

void BM_Scene_UpdateDraw(benchmark::State& s)
{
    Shared& shared = GetShared();
    Bench& b = shared.bench;
    ka::CScene* scene = SceneOrSkip(s, shared);
    if (!scene) return;
    CTexture* pictures[kPictures];
    Pictures(pictures);
    scene->Draw(*b.renderer); // the first frame loads the surfaces
    b.Present();
    shared.drawn = true;
    Clock::duration sceneTime{}, directTime{};
    for (auto _ : s) {
        b.clockMs += 16.0;
        vx::core::CTimeSystem::Instance().Update();
        const auto t0 = Clock::now();
        scene->Update();
        scene->Draw(*b.renderer);
        const auto t1 = Clock::now();
        b.Present();
        const auto t2 = Clock::now();
        for (int i = kObjects - 1; i >= 0; --i) {
            const vx::misc::FloatVector p = Spot(i);
            b.renderer->DrawFrame(pictures[i % kPictures], {p.X - 32.0f, p.Y - 32.0f, 64.0f, 64.0f}, -1,
                                  vx::misc::Color());
        }
        const auto t3 = Clock::now();
        b.Present();
        sceneTime += t1 - t0;
        directTime += t3 - t2;
    }
    Report(s, "us_per_frame", sceneTime, "baseline_us_per_frame", directTime);
}
BENCHMARK(BM_Scene_UpdateDraw)->Setup(OpenShared)->Teardown(CloseShared)->Unit(benchmark::kMicrosecond);

void BM_Scene_Click(benchmark::State& s)
{
    const bool withMasks = s.range(0) != 0;
    Shared& shared = GetShared();
    Bench& b = shared.bench;
    ka::CScene* scene = SceneOrSkip(s, shared);
    if (!scene) return;
    if (!shared.drawn) { // the surfaces are on the device before the first click
        scene->Draw(*b.renderer);
        b.Present();
        shared.drawn = true;
    }
    if (withMasks && !CAlphaMaskTable::Instance().LoadFromMemory(b.masks.data(), b.masks.size())) {
        s.SkipWithError("alpha masks refused");
        return;
    }
    const vx::misc::IntVector point(960 + 20, 540); // every object's transparent right half
    const ka::KeyString empty;
    const auto f0 = Clock::now();
    const bool taken = scene->OnClick(point, empty);
    const auto f1 = Clock::now();
    if (taken) {
        s.SkipWithError("a transparent pixel took the click");
        return;
    }
    CTexture* pictures[kPictures];
    Pictures(pictures);
    Clock::duration clickTime{}, baseTime{};
    for (auto _ : s) {
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(scene->OnClick(point, empty));
        const auto t1 = Clock::now();
        int hits = 0;
        for (int i = 0; i < kObjects; ++i) {
            const vx::misc::FloatVector p = Spot(i);
            const int x = point.X - int(p.X) + 32;
            const int y = point.Y - int(p.Y) + 32;
            if (withMasks)
                hits += CAlphaMaskTable::Instance().HitTestTexture(pictures[i % kPictures], x, y);
            else if (const std::uint32_t* px = pictures[i % kPictures]->GetPixelAddress(x, y))
                hits += (*px >> 24) != 0;
        }
        const auto t2 = Clock::now();
        benchmark::DoNotOptimize(hits);
        clickTime += t1 - t0;
        baseTime += t2 - t1;
    }
    Report(s, "us_per_click", clickTime, "baseline_us", baseTime);
    s.counters["first_click_us"] = Micros(f1 - f0);
    CAlphaMaskTable::Instance().Release();
}
BENCHMARK(BM_Scene_Click)->Arg(0)->Arg(1)->Setup(OpenShared)->Teardown(CloseShared)->Unit(benchmark::kMicrosecond);

} // namespace
