#include "sound/OpenAlPool.h"

#include "core/time/TimeSystem.h"
#include "platform/ThreadCpuTime.h"
#include "sound/SoundMessages.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <utility>

namespace vx::sound {

namespace {
// The name the error messages give for this file.
constexpr const char* kSource = ".\\sound\\openalpool";

std::atomic<ALCdevice*> g_Device{nullptr};
std::atomic<ALCcontext*> g_Context{nullptr};
std::atomic<CSoundSourcePool*> g_Pool{nullptr};
std::atomic<std::uint64_t> g_Underruns{0};
std::atomic<int> g_NextPoolSlots{kSoundSlotCount};

// What BeginOpeningOpenAL's thread opened. The thread writes device and
// context before it ends; the main thread reads them only after the join.
struct EarlyOpen {
    std::thread thread;
    bool begun = false;
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
};
EarlyOpen g_Early;

// True when an early open had begun: device and context are what it opened
// (either may be null). Later calls find nothing.
bool TakeEarlyOpen(ALCdevice*& device, ALCcontext*& context)
{
    if (!g_Early.begun) return false;
    if (g_Early.thread.joinable()) g_Early.thread.join();
    device = std::exchange(g_Early.device, nullptr);
    context = std::exchange(g_Early.context, nullptr);
    g_Early.begun = false;
    return true;
}

// An early open that no InitOpenAL took (the program ended before its audio
// started): closed, and its thread joined before the process ends.
void DiscardEarlyOpen()
{
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    if (!TakeEarlyOpen(device, context)) return;
    if (context) alcDestroyContext(context);
    if (device) alcCloseDevice(device);
}

} // namespace

bool CheckAlcError(const char* source, int line)
{
    ALCdevice* device = g_Device.load();
    const ALCenum error = alcGetError(device);
    if (error == ALC_NO_ERROR) return true;
    char text[512];
    std::snprintf(text, sizeof(text), "%s\nFile %s, line %i.", alcGetString(device, error), source, line);
    ShowSoundMessage("OpenAL ALC error", text);
    return false;
}

bool CheckAlError(const char* source, int line)
{
    const ALenum error = alGetError();
    if (error == AL_NO_ERROR) return true;
    char text[512];
    std::snprintf(text, sizeof(text), "%s\nFile %s, line %i.", alGetString(error), source, line);
    ShowSoundMessage("OpenAL error", text);
    return false;
}

bool IsOpenALReady() { return g_Context.load() != nullptr; }

void BeginOpeningOpenAL()
{
    if (g_Early.begun || g_Device.load()) return;
    static const bool s_ClosesAtExit = std::atexit(DiscardEarlyOpen) == 0;
    if (!s_ClosesAtExit) return;
    // Without a thread the first InitOpenAL opens the device itself.
    try {
        g_Early.thread = std::thread([] {
            g_Early.device = alcOpenDevice(nullptr);
            if (g_Early.device) g_Early.context = alcCreateContext(g_Early.device, nullptr);
        });
        g_Early.begun = true;
    } catch (...) {}
}

bool InitOpenAL(bool first)
{
    bool ready = false;
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    const bool early = first && TakeEarlyOpen(device, context);
    if (!early) device = alcOpenDevice(nullptr);
    if (!device) {
        ShowSoundMessage("Warning", "Cannot initialize audio subsystem.");
    } else {
        g_Device.store(device);
        // An early context's error, if any, waits in the device for this check.
        if (!early) context = alcCreateContext(device, nullptr);
        if (CheckAlcError(kSource, __LINE__) && context) {
            alcMakeContextCurrent(context);
            g_Context.store(context);
            const ALfloat orientation[6] = {0.0f, 0.0f, -1.0f, 0.0f, 1.0f, 0.0f};
            alListener3f(AL_POSITION, 0.0f, 0.0f, 0.0f);
            alListener3f(AL_VELOCITY, 0.0f, 0.0f, 0.0f);
            alListenerfv(AL_ORIENTATION, orientation);
            CheckAlError(kSource, __LINE__);
            ready = true;
        }
    }
    DeviceChangeNotifier& notifier = DeviceChangeNotifier::Instance();
    notifier.Watch(device);
    if (first) {
        CSoundSourcePool::Create();
        notifier.SetHandler(OnAudioDeviceChanged);
        notifier.Start();
    }
    return ready;
}

void ShutdownOpenAL(bool withPool)
{
    if (withPool) DiscardEarlyOpen();
    DeviceChangeNotifier& notifier = DeviceChangeNotifier::Instance();
    if (withPool) {
        notifier.Stop();
        notifier.SetHandler(nullptr);
        CSoundSourcePool::Destroy();
    }
    notifier.Watch(nullptr);
    if (ALCcontext* context = g_Context.exchange(nullptr)) {
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context);
    }
    // Closed, not just forgotten: a device left open keeps its mixer running
    // (and a wave file unfinished) for every change of device.
    if (ALCdevice* device = g_Device.exchange(nullptr)) alcCloseDevice(device);
}

void OnAudioDeviceChanged()
{
    CSoundSourcePool* pool = g_Pool.load();
    if (!pool) return;
    // Declared first so that its boxes come after every lock is released.
    CMessageDeferral deferral;
    pool->SuspendAll();
    ShutdownOpenAL(false);
    InitOpenAL(false);
    pool->ResumeAll();
}

// ---- CSoundSlot ----

CSoundSlot::CSoundSlot()
{
    m_Lock.Init();
    if (IsOpenALReady()) CreateObjects();
}

CSoundSlot::~CSoundSlot()
{
    Close();
    DeleteObjects();
}

void CSoundSlot::CreateObjects()
{
    if (m_HasObjects || !IsOpenALReady()) return;
    alGenSources(1, &m_Source);
    if (!CheckAlError(kSource, __LINE__)) return;
    alGenBuffers(kSoundBufferCount, m_Buffers);
    if (!CheckAlError(kSource, __LINE__)) {
        alDeleteSources(1, &m_Source);
        alGetError();
        return;
    }
    m_HasObjects = true;
    m_NextBuffer = -1;
    for (std::int32_t& bytes : m_BufferBytes) bytes = -1; // unknown until filled
    ApplyGain();
}

void CSoundSlot::DeleteObjects()
{
    if (!m_HasObjects) return;
    alSourceStop(m_Source);
    alDeleteSources(1, &m_Source);
    alDeleteBuffers(kSoundBufferCount, m_Buffers);
    CheckAlError(kSource, __LINE__);
    m_HasObjects = false;
    m_NextBuffer = -1;
}

bool CSoundSlot::Open(const char* fileName)
{
    mt::CCriticalSectionGuard guard(m_Lock);
    m_Busy.store(false);
    m_Decoder.Close();
    const bool opened = m_Decoder.Open(fileName);
    m_PlayedTime = 0.0;
    m_PlayedFrames = 0;
    m_State.store(Stopped);
    m_Busy.store(opened, std::memory_order_release);
    return opened;
}

void CSoundSlot::Close()
{
    mt::CCriticalSectionGuard guard(m_Lock);
    if (!IsBusy()) return;
    Stop();
    m_Busy.store(false);
    m_Decoder.Close();
    m_PlayedTime = 0.0;
    m_PlayedFrames = 0;
    m_Looping.store(false);
    m_Gain.store(1.0f);
    if (m_HasObjects) ApplyGain();
}

int CSoundSlot::BytesPerFrame() const { return 2 * m_Decoder.GetChannels(); }

std::size_t CSoundSlot::ReadStream(unsigned char* out, std::size_t count)
{
    if (!m_Decoder.IsOpen()) return 0;
    const bool looping = m_Looping.load();
    if (!looping && m_Decoder.AtEnd()) return 0;
    const std::size_t got = m_Decoder.Read(out, count);
    if (got > 0 || !looping || !m_Decoder.AtEnd()) return got;
    if (!m_Decoder.Rewind()) return 0;
    return m_Decoder.Read(out, count);
}

void CSoundSlot::Start()
{
    mt::CCriticalSectionGuard guard(m_Lock);
    if (m_State.load() != Stopped || !m_HasObjects || !IsBusy()) return;
    const ALenum format = m_Decoder.IsStereo() ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
    unsigned char data[kSoundChunkSize];
    int queued = 0;
    for (int i = 0; i < kSoundBufferCount; ++i) {
        const std::size_t got = ReadStream(data, sizeof(data));
        if (got == 0) break;
        alBufferData(m_Buffers[i], format, data, static_cast<ALsizei>(got), m_Decoder.GetRate());
        m_BufferBytes[i] = CheckAlError(kSource, __LINE__) ? static_cast<std::int32_t>(got) : -1;
        alSourceQueueBuffers(m_Source, 1, &m_Buffers[i]);
        CheckAlError(kSource, __LINE__);
        ++queued;
    }
    if (queued == 0) return; // nothing to play: the slot stays stopped
    m_NextBuffer = 0;
    alSourcePlay(m_Source);
    CheckAlError(kSource, __LINE__);
    m_State.store(Playing);
}

void CSoundSlot::Pause()
{
    mt::CCriticalSectionGuard guard(m_Lock);
    if (m_State.load() != Playing) return;
    if (m_HasObjects) {
        alSourcePause(m_Source);
        CheckAlError(kSource, __LINE__);
    }
    m_State.store(Paused);
}

void CSoundSlot::Resume()
{
    mt::CCriticalSectionGuard guard(m_Lock);
    if (m_State.load() != Paused) return;
    m_State.store(Playing);
    if (!m_HasObjects) return;
    ALint state = 0;
    alGetSourcei(m_Source, AL_SOURCE_STATE, &state);
    alGetError();
    if (state == AL_STOPPED && m_NextBuffer >= 0) {
        // It ran dry before the pause took: playing that queue again would
        // repeat it, so the refill counts it as played, queues what follows
        // and starts the source.
        Update();
        return;
    }
    alSourcePlay(m_Source);
    CheckAlError(kSource, __LINE__);
}

void CSoundSlot::Stop()
{
    mt::CCriticalSectionGuard guard(m_Lock);
    m_State.store(Stopped);
    if (m_HasObjects) {
        alSourceStop(m_Source);
        CheckAlError(kSource, __LINE__);
        ALint processed = 0;
        alGetSourcei(m_Source, AL_BUFFERS_PROCESSED, &processed);
        CheckAlError(kSource, __LINE__);
        // A stopped source has played its whole queue; unqueued oldest first.
        for (ALint i = 0; i < processed; ++i) {
            ALuint buffer = 0;
            alSourceUnqueueBuffers(m_Source, 1, &buffer);
            CheckAlError(kSource, __LINE__);
        }
    }
    m_NextBuffer = -1;
    m_PlayedTime = 0.0;
    m_PlayedFrames = 0;
}

void CSoundSlot::CheckEnd()
{
    if (m_Looping.load()) return;
    mt::CCriticalSectionGuard guard(m_Lock);
    if (!m_HasObjects || m_State.load() == Stopped) return;
    ALint state = 0;
    alGetSourcei(m_Source, AL_SOURCE_STATE, &state);
    CheckAlError(kSource, __LINE__);
    if (state == AL_STOPPED && m_Decoder.AtEnd()) m_State.store(Stopped);
}

void CSoundSlot::Update()
{
    mt::CCriticalSectionGuard guard(m_Lock);
    if (!m_HasObjects || m_NextBuffer < 0 || !IsBusy()) return;
    // A paused source plays nothing, so there is nothing to refill. One that
    // ran dry just before the pause reports its whole queue processed, and
    // refilling it would count data never heard as played at every pass: the
    // stream would run on while paused.
    if (m_State.load() == Paused) return;
    ALint processed = 0;
    alGetSourcei(m_Source, AL_BUFFERS_PROCESSED, &processed);
    CheckAlError(kSource, __LINE__);
    if (processed <= 0) return;

    const ALenum format = m_Decoder.IsStereo() ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
    unsigned char data[kSoundChunkSize];
    bool requeued = false;
    for (ALint i = 0; i < processed; ++i) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(m_Source, 1, &buffer);
        if (!CheckAlError(kSource, __LINE__)) break;
        // The size it was given spares asking OpenAL for it.
        int index = 0;
        while (index < kSoundBufferCount && m_Buffers[index] != buffer) ++index;
        ALint size = index < kSoundBufferCount ? m_BufferBytes[index] : -1;
        if (size < 0) {
            alGetBufferi(buffer, AL_SIZE, &size);
            CheckAlError(kSource, __LINE__);
        }
        if (size > 0) m_PlayedFrames += size / BytesPerFrame();
        const std::size_t got = ReadStream(data, sizeof(data));
        if (got > 0) {
            alBufferData(buffer, format, data, static_cast<ALsizei>(got), m_Decoder.GetRate());
            const bool filled = CheckAlError(kSource, __LINE__);
            if (index < kSoundBufferCount) m_BufferBytes[index] = filled ? static_cast<std::int32_t>(got) : -1;
            alSourceQueueBuffers(m_Source, 1, &buffer);
            CheckAlError(kSource, __LINE__);
            requeued = true;
        } else if (m_Looping.load()) {
            m_State.store(Stopped); // the stream could not start over
            return;
        }
        m_NextBuffer = (m_NextBuffer + 1) % kSoundBufferCount;
    }
    if (requeued && m_State.load() == Playing) {
        ALint state = 0;
        alGetSourcei(m_Source, AL_SOURCE_STATE, &state);
        if (state == AL_STOPPED) { // it ran dry before this pass
            alSourcePlay(m_Source);
            g_Underruns.fetch_add(1);
        }
        CheckAlError(kSource, __LINE__);
    }
}

void CSoundSlot::SetGain(float gain)
{
    // Waits for a refill or a device change that holds the slot, as every
    // other main-thread call does: a gain that skipped a busy slot would never
    // reach the source. A device change puts the stored gain on its new source.
    mt::CCriticalSectionGuard guard(m_Lock);
    m_Gain.store(gain);
    if (m_HasObjects) ApplyGain();
}

void CSoundSlot::ApplyGain()
{
    alSourcef(m_Source, AL_GAIN, m_Gain.load());
    CheckAlError(kSource, __LINE__);
}

double CSoundSlot::GetPosition()
{
    mt::CCriticalSectionGuard guard(m_Lock);
    const int rate = m_Decoder.GetRate();
    if (rate <= 0) return m_PlayedTime;
    if (!m_HasObjects || m_NextBuffer < 0) return m_PlayedTime + static_cast<double>(m_PlayedFrames) / rate;
    // Counted in whole frames, so that what a refill moves from the source's
    // offset to the played frames leaves the sum exactly as it was.
    std::int64_t frames = m_PlayedFrames;
    // The offset first: a source that runs dry between the two reads reports
    // an offset of 0, and the state read after it tells so.
    ALint offset = 0;
    alGetSourcei(m_Source, AL_SAMPLE_OFFSET, &offset);
    const bool offsetRead = alGetError() == AL_NO_ERROR;
    ALint state = 0;
    alGetSourcei(m_Source, AL_SOURCE_STATE, &state);
    if (state == AL_STOPPED) {
        // Played to the end of its queue: every queued buffer counts whole.
        ALint queued = 0;
        alGetSourcei(m_Source, AL_BUFFERS_QUEUED, &queued);
        for (ALint i = 0; i < queued && i < kSoundBufferCount; ++i) {
            ALint size = 0;
            alGetBufferi(m_Buffers[(m_NextBuffer + i) % kSoundBufferCount], AL_SIZE, &size);
            frames += size / BytesPerFrame();
        }
    } else if (offsetRead && offset > 0) {
        frames += offset;
    }
    alGetError();
    return m_PlayedTime + static_cast<double>(frames) / rate;
}

void CSoundSlot::Seek(double seconds)
{
    mt::CCriticalSectionGuard guard(m_Lock);
    Stop();
    if (m_Decoder.Seek(seconds)) {
        m_PlayedTime = seconds;
        m_PlayedFrames = 0;
    } else {
        m_PlayedTime = 0.0;
        m_PlayedFrames = 0;
        m_Decoder.Rewind();
    }
    Start();
}

void CSoundSlot::Suspend()
{
    m_Lock.Lock(); // kept until ResumeAfterDeviceChange
    const std::int32_t state = m_State.load();
    if (!IsBusy() || state == Stopped) {
        m_WasPlaying = false;
    } else if (m_HasObjects) {
        ALint sourceState = 0;
        alGetSourcei(m_Source, AL_SOURCE_STATE, &sourceState);
        alGetError();
        const bool finished = !m_Looping.load() && state == Playing && sourceState == AL_STOPPED && m_Decoder.AtEnd();
        m_WasPlaying = !finished;
        m_WasPaused = state == Paused;
        double position = GetPosition();
        const double length = m_Decoder.GetLength();
        if (m_Looping.load() && length > 0.0) position = std::fmod(position, length);
        m_SavedTime = position;
        // Each slot's own clock, read with its position: suspending and seeking
        // the slots before it takes a while that a single reading would miss.
        m_SavedClock = core::CTimeSystem::Instance().GetClockTimePrecise();
        Stop();
    } else {
        // No objects but not stopped: it lost its device at an earlier change
        // and keeps the time it noted then.
        m_WasPaused = state == Paused;
    }
    DeleteObjects();
}

void CSoundSlot::ResumeAfterDeviceChange()
{
    CreateObjects();
    if (m_WasPlaying && IsBusy()) {
        const double clockMs = core::CTimeSystem::Instance().GetClockTimePrecise();
        const double elapsed = m_WasPaused ? 0.0 : (clockMs - m_SavedClock) / 1000.0;
        double target = m_SavedTime + (elapsed > 0.0 ? elapsed : 0.0);
        const double length = m_Decoder.GetLength();
        if (m_Looping.load() && length > 0.0) target = std::fmod(target, length);
        if (!m_HasObjects) {
            // No device: silent, but neither ended nor forgotten.
            m_State.store(m_WasPaused ? Paused : Playing);
        } else if (!m_Looping.load() && length > 0.0 && target >= length) {
            m_State.store(Stopped); // it would have ended meanwhile
            m_WasPlaying = false;
        } else {
            m_State.store(Stopped);
            Seek(target);
            if (m_WasPaused) Pause();
            m_WasPlaying = false;
            m_SavedTime = 0.0;
        }
        if (m_HasObjects) m_SavedClock = clockMs;
    }
    m_Lock.Unlock();
}

// ---- CSoundSourcePool ----

void CSoundSourcePool::Create()
{
    if (g_Pool.load()) return;
    g_Pool.store(new CSoundSourcePool());
}

CSoundSourcePool* CSoundSourcePool::Instance() { return g_Pool.load(); }

CSoundSourcePool::RefillStatistics CSoundSourcePool::GetRefillStatistics() const
{
    return {m_Passes.load(), m_PassNanoseconds.load(), m_PassCpuNanoseconds.load(), g_Underruns.load()};
}

void CSoundSourcePool::Destroy() { delete g_Pool.exchange(nullptr); }

void CSoundSourcePool::UseFewerSlotsInNextPool(int count)
{
    g_NextPoolSlots.store(std::clamp(count, 1, kSoundSlotCount));
}

CSoundSourcePool::CSoundSourcePool() : m_SlotCount(g_NextPoolSlots.exchange(kSoundSlotCount))
{
    // Slots out of use hold no OpenAL objects, which a device change would leave stale.
    for (CSoundSlot& slot : std::span(m_Slots).subspan(m_SlotCount)) slot.DeleteObjects();
    m_Lock.Init();
    m_Stop.store(false);
    // Runs even without a device, so that one found by a later device change
    // is served.
    m_Worker.Start(WorkerMain, this);
}

CSoundSourcePool::~CSoundSourcePool()
{
    m_Stop.store(true);
    m_Worker.Join();
    for (CSoundSlot& slot : m_Slots) slot.Stop();
}

void CSoundSourcePool::WorkerMain(void* argument)
{
    auto* pool = static_cast<CSoundSourcePool*>(argument);
    while (!pool->m_Stop.load()) {
        pool->UpdateAll();
        mt::SleepMs(kSoundRefillPeriodMs);
    }
}

CSoundSlot* CSoundSourcePool::Acquire(const char* fileName)
{
    if (!IsOpenALReady()) return nullptr;
    for (CSoundSlot& slot : InUse()) {
        if (slot.IsBusy()) continue;
        return slot.Open(fileName) ? &slot : nullptr;
    }
    char text[160];
    std::snprintf(text, sizeof(text), "Total number of concurrently playing sounds exceeded allowed maximum (%i).",
                  kSoundSlotCount);
    ShowSoundMessage("Error", text);
    return nullptr;
}

void CSoundSourcePool::Release(CSoundSlot* slot)
{
    if (slot) slot->Close();
}

void CSoundSourcePool::UpdateAll()
{
    CMessageDeferral deferral;
    mt::CCriticalSectionGuard guard(m_Lock);
    const auto start = std::chrono::steady_clock::now();
    const long long cpuStart = platform::GetThreadCpuNs();
    for (CSoundSlot& slot : InUse())
        if (slot.IsBusy()) slot.Update();
    const auto spent = std::chrono::steady_clock::now() - start;
    m_PassNanoseconds.fetch_add(static_cast<std::uint64_t>(std::chrono::nanoseconds(spent).count()));
    m_PassCpuNanoseconds.fetch_add(static_cast<std::uint64_t>(platform::GetThreadCpuNs() - cpuStart));
    m_Passes.fetch_add(1);
}

void CSoundSourcePool::SuspendAll()
{
    m_Lock.Lock(); // kept until ResumeAll
    for (CSoundSlot& slot : InUse()) slot.Suspend();
}

void CSoundSourcePool::ResumeAll()
{
    for (CSoundSlot& slot : InUse()) slot.ResumeAfterDeviceChange();
    m_Lock.Unlock();
}

int CSoundSourcePool::CountBusy() const
{
    int busy = 0;
    for (const CSoundSlot& slot : InUse())
        if (slot.IsBusy()) ++busy;
    return busy;
}

} // namespace vx::sound
