// Sound streaming costs.
// - Vorbis decoding through the engine's decoder against libvorbisfile decoding
//   the same file alone, both into 8192-byte blocks as the slots ask for them.
//   "time_ratio" = engine / libvorbisfile over the same iterations, measured
//   alternately; at most 1.1 is the target.
// - The audio manager's update with 64 live sounds and 20 fades against a
//   16 ms frame (below).
// - The pool worker's refill pass with 64 busy slots against 64 libvorbisfile
//   decoders decoding what the pass refilled, in the same 8192-byte turns
//   (below).
#include "core/pack/PackFileSystem.h"
#include "core/time/TimeSystem.h"
#include "platform/ThreadCpuTime.h"
#include "sound/AudioManager.h"
#include "sound/OggVorbisDecoder.h"
#include "sound/OpenAlPool.h"
#include "tools/soundgen/SoundGenerator.h"

#include <benchmark/benchmark.h>
#include <vorbis/vorbisfile.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Ten seconds of a stereo sweep at 44100 Hz.
const std::vector<unsigned char>& MusicFile()
{
    static const std::vector<unsigned char> file = [] {
        const int rate = 44100;
        std::vector<float> samples(static_cast<std::size_t>(rate) * 10 * 2);
        for (std::size_t i = 0; i < samples.size() / 2; ++i) {
            const double t = static_cast<double>(i) / rate;
            samples[2 * i] = static_cast<float>(0.3 * std::sin(2 * 3.14159265 * (220 + 30 * t) * t));
            samples[2 * i + 1] = static_cast<float>(0.3 * std::sin(2 * 3.14159265 * (330 + 20 * t) * t));
        }
        return vx::tools::EncodeVorbis(samples, 2, rate, 0.4f);
    }();
    return file;
}

std::size_t EngineDecode(const std::vector<unsigned char>& file)
{
    vx::sound::COggVorbisDecoder decoder;
    if (!decoder.OpenMemory(file.data(), file.size())) return 0;
    unsigned char block[8192];
    std::size_t total = 0;
    while (const std::size_t got = decoder.Read(block, sizeof(block))) total += got;
    benchmark::DoNotOptimize(block);
    return total;
}

struct MemoryFile {
    const unsigned char* data;
    std::size_t size, pos;
};
std::size_t ReadMemory(void* out, std::size_t size, std::size_t count, void* source)
{
    auto* m = static_cast<MemoryFile*>(source);
    const std::size_t n = std::min(size * count, m->size - m->pos);
    std::memcpy(out, m->data + m->pos, n);
    m->pos += n;
    return size ? n / size : 0;
}

std::size_t VorbisfileDecode(const std::vector<unsigned char>& file)
{
    MemoryFile memory{file.data(), file.size(), 0};
    OggVorbis_File vf;
    const ov_callbacks callbacks{ReadMemory, nullptr, nullptr, nullptr};
    if (ov_open_callbacks(&memory, &vf, nullptr, 0, callbacks) != 0) return 0;
    char block[8192];
    std::size_t total = 0;
    int section = 0;
    for (;;) {
        const long got = ov_read(&vf, block, sizeof(block), 0, 2, 1, &section);
        if (got <= 0) break;
        total += static_cast<std::size_t>(got);
    }
    benchmark::DoNotOptimize(block);
    ov_clear(&vf);
    return total;
}

void BM_Sound_VorbisDecode_RatioToVorbisfile(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const auto& file = MusicFile();
    Clock::duration engine{}, alone{};
    bool same = true, libraryFirst = true;
    for (auto _ : state) {
        std::size_t a = 0, b = 0;
        for (int turn = 0; turn < 2; ++turn) {
            const auto t0 = Clock::now();
            if ((turn == 0) == libraryFirst) {
                b = VorbisfileDecode(file);
                alone += Clock::now() - t0;
            } else {
                a = EngineDecode(file);
                engine += Clock::now() - t0;
            }
        }
        libraryFirst = !libraryFirst;
        same = same && a == b && a == 44100u * 10 * 4;
    }
    state.counters["time_ratio"] =
        std::chrono::duration<double>(engine).count() / std::chrono::duration<double>(alone).count();
    if (!same) state.SkipWithError("the decoders gave different amounts of sound");
}
BENCHMARK(BM_Sound_VorbisDecode_RatioToVorbisfile)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The floor of a refill pass: 64 libvorbisfile decoders, one per slot,
// decoding 8192-byte blocks in the slots' order (each decoder one block per
// turn, as the worker visits the slots), in processor time of their thread.
// Their states interleave as the slots' do, so neither has the caches to
// itself. They run beside the worker while it is measured, in bursts a refill
// period apart and at the rate the null backend plays (64 x 44100 x 4 bytes a
// second): the two wake alike to caches that whatever ran meanwhile took, and
// see the same machine. (A floor decoded alone afterwards in one hot loop, on
// a busy machine, made the pass look 10 to 50 % dearer than it was.) A
// decoder at the end of the file starts again, as a looping slot.
struct VorbisfileFloor {
    std::atomic<bool> stop{false};
    std::uint64_t blocks = 0;
    long long ns = 0;
    bool ok = true;

    void Run()
    {
        struct Decoder {
            MemoryFile memory;
            OggVorbis_File vf;
        };
        const auto& file = MusicFile();
        std::vector<std::unique_ptr<Decoder>> decoders;
        const ov_callbacks callbacks{ReadMemory, nullptr, nullptr, nullptr};
        for (int i = 0; i < vx::sound::kSoundSlotCount && ok; ++i) {
            decoders.push_back(std::make_unique<Decoder>());
            decoders.back()->memory = {file.data(), file.size(), 0};
            ok = ov_open_callbacks(&decoders.back()->memory, &decoders.back()->vf, nullptr, 0, callbacks) == 0;
            if (!ok) decoders.pop_back();
        }
        constexpr double kBlocksPerPeriod = 44100.0 * 4 * vx::sound::kSoundSlotCount * vx::sound::kSoundRefillPeriodMs /
                                            1000.0 / vx::sound::kSoundChunkSize;
        char block[vx::sound::kSoundChunkSize];
        int section = 0;
        double due = 0.0;
        while (ok && !stop.load()) {
            due += kBlocksPerPeriod;
            const long long c0 = vx::platform::GetThreadCpuNs();
            for (; ok && static_cast<double>(blocks) + 1.0 <= due; ++blocks) {
                Decoder& d = *decoders[blocks % decoders.size()];
                std::size_t filled = 0;
                while (filled < sizeof(block) && ok) {
                    const long got =
                        ov_read(&d.vf, block + filled, static_cast<int>(sizeof(block) - filled), 0, 2, 1, &section);
                    if (got > 0) {
                        filled += static_cast<std::size_t>(got);
                        continue;
                    }
                    // The end of the file (or a damaged page): on from the
                    // start, through the same callbacks, which cannot seek.
                    ov_clear(&d.vf);
                    d.memory.pos = 0;
                    ok = ov_open_callbacks(&d.memory, &d.vf, nullptr, 0, callbacks) == 0;
                }
                benchmark::DoNotOptimize(block);
            }
            ns += vx::platform::GetThreadCpuNs() - c0;
            std::this_thread::sleep_for(std::chrono::milliseconds(vx::sound::kSoundRefillPeriodMs));
        }
        for (auto& d : decoders) ov_clear(&d->vf);
    }
};

// The pool worker's refill passes with 64 busy slots on OpenAL Soft's null
// backend, every slot streaming stereo music at 44100 Hz.
// "cpu_pass_ms" is one pass in processor time of the worker (a busy machine
// does not inflate it), "pass_ms" the same in wall time and "period_ratio"
// that over the 20 ms period.
// The floor is decoding what the passes refilled: the null backend plays in
// real time, so over the measured time the slots took exactly the sound it
// played, 64 x 44100 x 4 bytes a second, in 8192-byte blocks; 64 libvorbisfile
// decoders decode at that rate beside the passes, and their time per block
// times the blocks refilled per pass is "floor_pass_ms". "floor_ratio" = the
// pass / the floor, at most 1.15 is the target: the pool's own work (locks,
// OpenAL queues, timing) adds at most 15 % to the decoding.
void BM_Sound_RefillPass64Slots_RatioToPeriod(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const auto folder = std::filesystem::temp_directory_path() / "vx_sound_bench";
    std::filesystem::create_directories(folder);
    vx::tools::WriteBytes((folder / "music.ogg").string(), MusicFile());
    vx::core::CPackFileSystem::Init(folder.string().c_str(), "");
    // The pool runs on OpenAL of its own here: an audio manager left by an
    // earlier benchmark (the frame loop's application) must not keep a device
    // that this one closes under it.
    vx::sound::CAudioManager::Reset();
    if (!vx::sound::InitOpenAL(true)) {
        state.SkipWithError("no OpenAL device");
        return;
    }
    auto* pool = vx::sound::CSoundSourcePool::Instance();
    for (int i = 0; i < vx::sound::kSoundSlotCount; ++i) {
        vx::sound::CSoundSlot* slot = pool->Acquire("music.ogg");
        if (!slot) break;
        slot->SetLooping(true);
        slot->Start();
    }
    const int busy = pool->CountBusy();
    std::this_thread::sleep_for(std::chrono::milliseconds(200)); // past the first full queues
    VorbisfileFloor floor;
    std::thread floorThread([&floor] { floor.Run(); });
    const auto before = pool->GetRefillStatistics();
    const auto t0 = Clock::now();
    for (auto _ : state) std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const auto after = pool->GetRefillStatistics();
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    floor.stop = true;
    floorThread.join();
    vx::sound::ShutdownOpenAL(true);
    std::filesystem::remove_all(folder);

    const double passes = static_cast<double>(after.passes - before.passes);
    const double playedBytes = 44100.0 * 4 * seconds * busy;
    const auto turns = static_cast<std::uint64_t>(playedBytes / vx::sound::kSoundChunkSize + 0.5);
    // The floor's processor time for as many blocks as the passes refilled.
    const double floorMs = floor.ok && floor.blocks
                               ? static_cast<double>(floor.ns) / 1e6 * static_cast<double>(turns) / floor.blocks
                               : 0.0;
    const double meanMs = passes > 0 ? (after.nanoseconds - before.nanoseconds) / passes / 1e6 : 0.0;
    const double cpuMs = passes > 0 ? (after.cpuNanoseconds - before.cpuNanoseconds) / passes / 1e6 : 0.0;
    const double floorPassMs = passes > 0 ? floorMs / passes : 0.0;
    state.counters["busy_slots"] = busy;
    state.counters["pass_ms"] = meanMs;
    state.counters["period_ratio"] = meanMs / vx::sound::kSoundRefillPeriodMs;
    state.counters["cpu_pass_ms"] = cpuMs;
    state.counters["blocks_per_pass"] = passes > 0 ? static_cast<double>(turns) / passes : 0.0;
    state.counters["floor_pass_ms"] = floorPassMs;
    state.counters["floor_ratio"] = floorPassMs > 0 ? cpuMs / floorPassMs : 0.0;
    if (busy != vx::sound::kSoundSlotCount) state.SkipWithError("not every slot could be had");
    if (floorMs <= 0) state.SkipWithError("libvorbisfile did not decode the music");
}
BENCHMARK(BM_Sound_RefillPass64Slots_RatioToPeriod)->Unit(benchmark::kMillisecond)->Iterations(8);

// The audio manager's per-frame update with 64 live sounds, 20 of them fading:
// "frame_ratio" = one update / a 16 ms frame; at most 0.02 is the target.
void BM_Sound_AudioManagerUpdate64Sounds_RatioToFrame(benchmark::State& state)
{
    const auto folder = std::filesystem::temp_directory_path() / "vx_audio_bench";
    std::filesystem::create_directories(folder);
    vx::tools::ToneSpec spec;
    spec.seconds = 2.0;
    vx::tools::WriteBytes((folder / "tone.ogg").string(), vx::tools::EncodeTone(spec));
    vx::core::CPackFileSystem::Init(folder.string().c_str(), "");
    const std::string xml = R"(<?xml version="1.0"?><sounds><sound id="tone" file="tone.ogg" group_template="sound"
        volume="80" repeat="-1" max_concurrent_sound_play="-1" concurrent_sound_play_delay="-1"/></sounds>)";
    std::vector<unsigned char> image;
    vx::sound::BuildSoundTableImage(xml.data(), xml.size(), image);
    vx::sound::CSoundDeclarationTable table;
    table.LoadImage(image.data(), image.size());
    vx::sound::CAudioManager::Reset(); // a fresh manager opens OpenAL on the null backend
    vx::sound::CAudioManager& audio = vx::sound::CAudioManager::Instance();
    audio.LoadSoundTypes(table);
    int live = 0;
    for (int i = 0; i < vx::sound::kSoundSlotCount; ++i) {
        const std::int32_t handle = audio.PlaySound("tone");
        if (!handle) break;
        ++live;
        // Fades long enough to run through the whole measurement.
        if (i < 20) audio.SetSoundVolume(handle, (i % 2) ? 10.0f : 90.0f, 600000.0f, 0.0f);
    }
    vx::core::CTimeSystem& time = vx::core::CTimeSystem::Instance();
    using Clock = std::chrono::steady_clock;
    Clock::duration spent{};
    std::int64_t updates = 0;
    for (auto _ : state) {
        time.Update();
        const auto t0 = Clock::now();
        audio.Update();
        spent += Clock::now() - t0;
        ++updates;
        std::this_thread::sleep_for(std::chrono::milliseconds(1)); // let the fades move on
    }
    vx::sound::CAudioManager::Reset();
    std::filesystem::remove_all(folder);
    const double meanMs = std::chrono::duration<double, std::milli>(spent).count() / static_cast<double>(updates);
    state.counters["live_sounds"] = live;
    state.counters["update_ms"] = meanMs;
    state.counters["frame_ratio"] = meanMs / 16.0;
    if (live != vx::sound::kSoundSlotCount) state.SkipWithError("not every sound could start");
}
BENCHMARK(BM_Sound_AudioManagerUpdate64Sounds_RatioToFrame)->Unit(benchmark::kMicrosecond)->Iterations(2000);

} // namespace
