// Video decoding and colour conversion.
//  - YUV to BGRA of a 1920x1080 frame: "ms_per_frame" of the converter and
//    "time_ratio" to the plain loop over the integer tables that define the
//    conversion, in the same run (at most 0.35 is the target);
//    "sse2_time_ratio" the same for the SSE2 path.
//  - WebM 1280x720: the stream decoding and converting every frame against
//    libvpx decoding the same frames (read straight from the file's bytes)
//    plus the same conversion loop; "time_ratio" at most 1.15 is the target.
//  - WebM 1920x1080 played with the thread pool: "main_ms_per_frame" is the
//    time Update takes on the main thread per video frame, against the same
//    video decoding on the main thread ("time_ratio"), and against its floor,
//    the upload of one 1080p picture into the null device alone
//    ("upload_ms"): "upload_ratio" at most 1.2 is the target, and
//    "main_max_ms", the longest Update once playing, at most 8 ms.
#include "core/mt/ThreadPool.h"
#include "core/pack/PackFileSystem.h"
#include "core/time/TimeSystem.h"
#include "graphics/D3DDevice.h"
#include "graphics/texture/TextureManager.h"
#include "platform/NativeWindow.h"
#include "platform/d3d/NullDevice.h"
#include "tools/videogen/VideoGen.h"
#include "video/WebMReader.h"
#include "video/WebMVideo.h"
#include "video/WebMVideoStream.h"
#include "video/Yuv.h"
#include "video/YuvInternal.h"

#include <benchmark/benchmark.h>
#include <vpx/vp8dx.h>
#include <vpx/vpx_decoder.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace vx::graphics;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// ---- YUV ----

struct Planes {
    int width, height;
    std::vector<std::uint8_t> y, u, v;
};

Planes MakePlanes(int width, int height)
{
    Planes p{width, height, {}, {}, {}};
    p.y.resize(std::size_t(width) * height);
    p.u.resize(std::size_t(width / 2) * (height / 2));
    p.v.resize(p.u.size());
    std::uint32_t seed = 12345;
    auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<std::uint8_t>(seed >> 16);
    };
    for (auto& b : p.y) b = next();
    for (auto& b : p.u) b = next();
    for (auto& b : p.v) b = next();
    return p;
}

// The converter's best path (AVX2 or SSE2, chosen at run time) against the
// plain loop over the integer tables, and the SSE2 path alone beside it.
constexpr double kBestBound = 0.35;
constexpr double kSse2Bound = 0.6;

void BM_Video_Yuv1080_RatioToTablesLoop(benchmark::State& state)
{
    namespace yuv = vx::graphics::yuv;
    const Planes p = MakePlanes(1920, 1080);
    std::vector<std::uint8_t> out(std::size_t(1920) * 1080 * 4, 0xFF);
    auto convert = [&](yuv::Path path) {
        yuv::Convert(path, out.data(), p.width, p.height, p.width, p.width / 2, p.width / 2, p.y.data(), p.u.data(),
                     p.v.data(), 0, nullptr);
        benchmark::DoNotOptimize(out.data());
    };
    Clock::duration best{}, sse2{}, tables{};
    int turn = 0;
    for (auto _ : state) {
        // The order turns every iteration, so no path always follows another.
        for (int k = 0; k < 3; ++k) {
            const int which = (turn + k) % 3;
            const auto t0 = Clock::now();
            if (which == 0) {
                convert(yuv::Path::Tables);
                tables += Clock::now() - t0;
            } else if (which == 1) {
                ConvertYuvToRgb(out.data(), p.width, p.height, p.width, p.width / 2, p.width / 2, p.y.data(),
                                p.u.data(), p.v.data());
                benchmark::DoNotOptimize(out.data());
                best += Clock::now() - t0;
            } else {
                convert(yuv::Path::Sse2);
                sse2 += Clock::now() - t0;
            }
        }
        ++turn;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["ms_per_frame"] = Seconds(best) * 1000.0 / n;
    state.counters["tables_ms_per_frame"] = Seconds(tables) * 1000.0 / n;
    const double ratio = Seconds(best) / Seconds(tables);
    const double sse2Ratio = Seconds(sse2) / Seconds(tables);
    state.counters["time_ratio"] = ratio;
    state.counters["sse2_time_ratio"] = sse2Ratio;
    state.counters["avx2"] = yuv::BestPath() == yuv::Path::Avx2 ? 1.0 : 0.0;
    // Each path against its own bound: the SSE2 row runs right after the
    // AVX2 one here, so a dirty upper state left by it shows on Intel cores.
    if (ratio > kBestBound || sse2Ratio > kSse2Bound)
        state.SkipWithError("a conversion path missed its bound (best <= 0.35, SSE2 <= 0.6 of the tables loop)");
}
BENCHMARK(BM_Video_Yuv1080_RatioToTablesLoop)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// ---- WebM 720p ----

vx::tools::VideoSpec Spec(int width, int height, int frames)
{
    vx::tools::VideoSpec spec;
    spec.width = width;
    spec.height = height;
    spec.frames = frames;
    spec.keyInterval = 15;
    spec.lumaStart = 30;
    spec.lumaStep = 5;
    spec.gradient = true;
    return spec;
}

const std::vector<std::uint8_t>& File720()
{
    static const std::vector<std::uint8_t> file = vx::tools::MakeWebM(Spec(1280, 720, 30));
    return file;
}

// The stream on the file, every frame decoded and converted.
std::uint64_t EngineRun(const std::vector<std::uint8_t>& file, std::vector<std::uint32_t>& pixels)
{
    auto reader = std::make_unique<VXMkvReader>();
    reader->OpenMemory(file.data(), static_cast<std::int64_t>(file.size()));
    CWebMVideoStream stream;
    if (!stream.Open(std::move(reader))) return 0;
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < stream.GetBlocks().size(); ++i) {
        stream.DecodeNext();
        ConvertStreamPicture(stream, pixels.data());
        sum += pixels[i * 997 % pixels.size()];
    }
    return sum;
}

// libvpx alone on the same frames, and the same conversion.
std::uint64_t LibraryRun(const std::vector<std::uint8_t>& file, const std::vector<WebMBlock>& blocks,
                         std::vector<std::uint32_t>& pixels)
{
    vpx_codec_ctx_t codec;
    if (vpx_codec_dec_init(&codec, vpx_codec_vp8_dx(), nullptr, 0) != VPX_CODEC_OK) return 0;
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        vpx_codec_decode(&codec, file.data() + blocks[i].framePosition, static_cast<unsigned>(blocks[i].frameSize),
                         nullptr, 1);
        vpx_codec_iter_t iter = nullptr;
        if (const vpx_image_t* image = vpx_codec_get_frame(&codec, &iter))
            ConvertYuvToRgb(reinterpret_cast<std::uint8_t*>(pixels.data()), *image);
        sum += pixels[i * 997 % pixels.size()];
    }
    vpx_codec_destroy(&codec);
    return sum;
}

void BM_Video_WebM720_RatioToLibvpx(benchmark::State& state)
{
    const auto& file = File720();
    std::vector<WebMBlock> blocks;
    {
        auto reader = std::make_unique<VXMkvReader>();
        reader->OpenMemory(file.data(), static_cast<std::int64_t>(file.size()));
        CWebMVideoStream stream;
        if (!stream.Open(std::move(reader))) {
            state.SkipWithError("the test video did not open");
            return;
        }
        blocks = stream.GetBlocks();
    }
    std::vector<std::uint32_t> a(std::size_t(1280) * 720, 0xFFFFFFFFu), b(a.size(), 0xFFFFFFFFu);
    Clock::duration engine{}, library{};
    bool same = true, libraryFirst = true;
    for (auto _ : state) {
        std::uint64_t x = 0, y = 0;
        for (int turn = 0; turn < 2; ++turn) {
            const auto t0 = Clock::now();
            if ((turn == 0) == libraryFirst) {
                y = LibraryRun(file, blocks, b);
                library += Clock::now() - t0;
            } else {
                x = EngineRun(file, a);
                engine += Clock::now() - t0;
            }
        }
        libraryFirst = !libraryFirst;
        same = same && x == y && a == b;
    }
    state.counters["time_ratio"] = Seconds(engine) / Seconds(library);
    state.counters["ms_per_frame"] = Seconds(engine) * 1000.0 / static_cast<double>(state.iterations() * blocks.size());
    if (!same) state.SkipWithError("the stream and libvpx gave different pictures");
}
BENCHMARK(BM_Video_WebM720_RatioToLibvpx)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// ---- WebM 1080p on the thread pool ----

struct Player {
    vx::platform::NativeWindow* window = nullptr;
    std::filesystem::path folder;
    double clockMs = 0;

    bool Open()
    {
        vx::platform::d3d::SetDeviceBackend(vx::platform::d3d::DeviceBackend::Null);
        window = vx::platform::CreateVirtualWindow(1920, 1080);
        if (!CD3DDevice::Instance().CreateOrReset(window, 0, 0, false)) return false;
        folder = std::filesystem::temp_directory_path() / ("vx_video_bench_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        const auto bytes = vx::tools::MakeWebM(Spec(1920, 1080, 40));
        std::ofstream(folder / "v.webm", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        vx::core::CPackFileSystem::Init(folder.string().c_str(), "");
        vx::core::CTimeSystem::Instance().SetClock([this] { return clockMs; });
        return true;
    }
    void Close()
    {
        CTextureManager::Instance().ReleaseAllSurfaces();
        CD3DDevice::Instance().Release(false);
        vx::platform::DestroyNativeWindow(window);
        vx::core::CTimeSystem::Instance().SetClock({});
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    // The main thread's time in Update per video frame over the whole video,
    // updated at 60 frames a second with a frame's length of sleep between
    // updates (the worker runs meanwhile, as it would while the game draws).
    // maxMs: the longest single Update once the video plays (after its
    // first frame, which Open decoded).
    double MainMsPerFrame(double* maxMs = nullptr)
    {
        CWebMOpaqueVideo video;
        if (!video.Open("v.webm")) return -1;
        Clock::duration main{}, longest{};
        while (video.GetTime() + 16 < video.GetDuration()) {
            clockMs += 16;
            vx::core::CTimeSystem::Instance().Update();
            const auto t0 = Clock::now();
            video.Update();
            const auto spent = Clock::now() - t0;
            main += spent;
            longest = std::max(longest, spent);
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
        if (maxMs) *maxMs = Seconds(longest) * 1000.0;
        return Seconds(main) * 1000.0 / static_cast<double>(video.GetDuration() / 40);
    }
    // The floor of the main thread's share: one upload of a 1080p picture
    // into a video surface alone, as the player does it. Each picture is
    // written by another thread first, as a worker converts the player's,
    // and a frame's length of sleep goes before each upload, so the upload
    // finds the caches as the player's does.
    double UploadMs()
    {
        CSurface* surface = CTextureManager::Instance().CreateSurface(1920, 1080);
        if (!surface) return -1;
        std::vector<std::uint32_t> pixels(std::size_t(1920) * 1080, 0xFF808080u);
        Clock::duration spent{};
        constexpr int kUploads = 20;
        for (int i = 0; i < kUploads; ++i) {
            std::thread([&pixels, i] {
                std::fill(pixels.begin(), pixels.end(), 0xFF000000u | (i * 0x010101u));
            }).join();
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
            const auto t0 = Clock::now();
            surface->Upload(pixels.data(), 1920, 1080);
            spent += Clock::now() - t0;
        }
        CTextureManager::Instance().RemoveUnusedSurfaces();
        return Seconds(spent) * 1000.0 / kUploads;
    }
};

void BM_Video_WebM1080_MainThreadShareWithPool(benchmark::State& state)
{
    Player player;
    if (!player.Open()) {
        state.SkipWithError("no null device");
        return;
    }
    // Sums over the iterations: the floor and the play alternate, so a
    // change in the machine's load reaches both.
    double alone = 0, pooled = 0, upload = 0, longest = 0;
    for (auto _ : state) {
        upload += player.UploadMs();
        alone += player.MainMsPerFrame();
        vx::mt::CThreadPool::Create();
        vx::mt::CThreadPool::Instance()->Start();
        double runLongest = 0;
        pooled += player.MainMsPerFrame(&runLongest);
        longest = std::max(longest, runLongest);
        vx::mt::CThreadPool::Destroy();
    }
    player.Close();
    const double n = static_cast<double>(state.iterations());
    state.counters["main_ms_per_frame"] = pooled / n;
    state.counters["main_max_ms"] = longest;
    state.counters["without_pool_ms_per_frame"] = alone / n;
    state.counters["time_ratio"] = pooled / alone;
    state.counters["upload_ms"] = upload / n;
    state.counters["upload_ratio"] = upload > 0 ? pooled / upload : 0.0;
}
BENCHMARK(BM_Video_WebM1080_MainThreadShareWithPool)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
