#pragma once
// The only place that talks to OpenAL: the default output device, 64 streaming
// slots (one source and four queued 8192-byte buffers each, fed from an Ogg
// Vorbis decoder) and the worker thread that refills every busy slot every
// 20 ms.
//
// Threads and locks. The main thread opens, starts, pauses, resumes, stops,
// seeks, releases and asks for positions and ends, each under the slot's own
// lock only. The worker and the device-change handler take the pool lock and
// then slot locks, in array order. Setting the gain takes the slot lock too,
// so it reaches the source even while a refill holds the slot; the slot also
// keeps it for a source made after a device change. Reading the length and
// finding a free slot take no lock: the length is measured when the file
// opens, and the busy flag is atomic. Message boxes raised under the pool's
// locks are shown once the locks are released (SoundMessages.h).
#include "core/mt/CriticalSection.h"
#include "core/mt/Thread.h"
#include "platform/AudioDeviceNotifier.h"
#include "sound/OggVorbisDecoder.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace vx::sound {

using platform::DeviceChangeNotifier;

inline constexpr int kSoundSlotCount = 64;
inline constexpr int kSoundBufferCount = 4;
inline constexpr std::size_t kSoundChunkSize = 8192;
inline constexpr std::uint32_t kSoundRefillPeriodMs = 20;

// Opens the default device with a context and the listener. With first, it
// also creates the pool and starts the device-change notifier with
// OnAudioDeviceChanged as its handler, whether or not a device opened. False
// when no device or context could be had ("Cannot initialize audio
// subsystem." for a missing device).
bool InitOpenAL(bool first);
// Starts opening the default device and its context on a thread of its own:
// OpenAL Soft takes 10 to 20 ms for them (its backend and mixer start), which
// then pass beside the program's other start-up work. The first InitOpenAL
// waits for the thread and takes what it opened, so every message and every
// later step comes where it came without it; what no InitOpenAL took is
// closed by ShutdownOpenAL or at exit. Nothing while one is under way or a
// device is open.
void BeginOpeningOpenAL();
// With pool, stops the notifier and destroys the pool (its worker is joined
// first). Then the context is released and the device closed.
void ShutdownOpenAL(bool withPool);
// True when the last ALC / AL call reported no error; otherwise the error is
// shown ("OpenAL ALC error" / "OpenAL error") with the source name and line.
bool CheckAlcError(const char* source, int line);
bool CheckAlError(const char* source, int line);
// A context is open: slots can be had.
bool IsOpenALReady();
// Moves every slot to the current default device (the notifier's handler;
// tests call it directly): all slots give up their OpenAL objects, OpenAL is
// opened again, and slots that were playing go on where they would be now,
// those that were paused go on paused at their place.
void OnAudioDeviceChanged();

class CSoundSlot {
public:
    enum State : std::int32_t { Playing = 0, Paused = 1, Stopped = 2 };

    CSoundSlot();
    ~CSoundSlot();
    CSoundSlot(const CSoundSlot&) = delete;
    CSoundSlot& operator=(const CSoundSlot&) = delete;

    // Closes the decoder and opens the file; the played time starts at 0.
    bool Open(const char* fileName);
    bool IsBusy() const { return m_Busy.load(std::memory_order_acquire); }
    // From Stopped only: queues up to four buffers and plays.
    void Start();
    void Pause();
    void Resume();
    // Stops the source, unqueues every buffer and clears the played time.
    void Stop();
    bool IsStopped() const { return m_State.load() == Stopped; }
    std::int32_t GetState() const { return m_State.load(); }
    // A slot that does not loop becomes Stopped once its source has played
    // everything and the stream is at its end.
    void CheckEnd();
    // The refill (worker thread); nothing while paused.
    void Update();
    void SetLooping(bool looping) { m_Looping.store(looping); }
    bool IsLooping() const { return m_Looping.load(); }
    void SetGain(float gain);
    float GetGain() const { return m_Gain.load(); }
    // Seconds played since the last start or seek target, including the
    // buffer now sounding.
    double GetPosition();
    // Stops, positions the stream (at the start when it cannot seek) and starts.
    void Seek(double seconds);
    double GetLength() const { return m_Decoder.GetLength(); }

    // The device change (pool lock held): Suspend takes the slot lock and keeps
    // it, notes what the slot was doing and deletes its OpenAL objects;
    // ResumeAfterDeviceChange makes new ones, lets it go on and releases the lock.
    // Both read the time system's clock for the slot itself.
    void Suspend();
    void ResumeAfterDeviceChange();

    // Pool use: closes the stream of a busy slot (under the slot lock).
    void Close();
    void CreateObjects();
    void DeleteObjects();
    bool HasObjects() const { return m_HasObjects; }
    unsigned GetSourceName() const { return m_Source; }
    const COggVorbisDecoder& Decoder() const { return m_Decoder; }

private:
    std::size_t ReadStream(unsigned char* out, std::size_t count);
    int BytesPerFrame() const;
    void ApplyGain();

    COggVorbisDecoder m_Decoder{kSoundChunkSize};
    unsigned m_Buffers[kSoundBufferCount] = {};
    std::int32_t m_BufferBytes[kSoundBufferCount] = {}; // what each buffer was last given
    std::int32_t m_NextBuffer = -1;                     // the oldest queued buffer, -1 when none is
    unsigned m_Source = 0;
    bool m_HasObjects = false;
    std::atomic<std::int32_t> m_State{Stopped};
    std::atomic<bool> m_Looping{false};
    std::atomic<bool> m_Busy{false};
    std::atomic<float> m_Gain{1.0f};
    double m_PlayedTime = 0.0;       // seconds: where the last start or seek began
    std::int64_t m_PlayedFrames = 0; // frames of the buffers played and unqueued since
    bool m_WasPlaying = false;
    bool m_WasPaused = false;
    double m_SavedTime = 0.0;
    double m_SavedClock = 0.0;
    mt::CCriticalSection m_Lock;
};

class CSoundSourcePool {
public:
    // Creates the pool unless it exists; Instance is null before that.
    static void Create();
    static CSoundSourcePool* Instance();
    // Stops the worker (joining it), every slot, and frees the pool.
    static void Destroy();
    // Test-only: the next pool made uses only its first count slots (1 to 64).
    // A device change holds the pool lock and every slot lock at once, and
    // ThreadSanitizer's deadlock detector follows at most 64 held locks: on a
    // smaller pool it can check their order.
    static void UseFewerSlotsInNextPool(int count);

    // The first free slot, opened on the file; null without a context, when
    // the file cannot be opened, or when all 64 are busy (with the message).
    CSoundSlot* Acquire(const char* fileName);
    void Release(CSoundSlot* slot);

    void UpdateAll();
    void SuspendAll();
    void ResumeAll();
    int CountBusy() const;
    CSoundSlot& Slot(int index) { return m_Slots[index]; }

    // Refill passes so far and the time they took together, on the clock and
    // in processor time of the worker (benchmarks), and the times a playing
    // source had run dry before its refill, in this process (tests tell a
    // starved machine's gap from the stream's own).
    struct RefillStatistics {
        std::uint64_t passes = 0;
        std::uint64_t nanoseconds = 0;
        std::uint64_t cpuNanoseconds = 0;
        std::uint64_t underruns = 0;
    };
    RefillStatistics GetRefillStatistics() const;

private:
    CSoundSourcePool();
    ~CSoundSourcePool();
    static void WorkerMain(void* pool);
    std::span<CSoundSlot> InUse() { return {m_Slots, static_cast<std::size_t>(m_SlotCount)}; }
    std::span<const CSoundSlot> InUse() const { return {m_Slots, static_cast<std::size_t>(m_SlotCount)}; }

    CSoundSlot m_Slots[kSoundSlotCount];
    int m_SlotCount = kSoundSlotCount; // the slots in use, the first of the array
    mt::CCriticalSection m_Lock;
    mt::CThread m_Worker;
    std::atomic<bool> m_Stop{false};
    std::atomic<std::uint64_t> m_Passes{0};
    std::atomic<std::uint64_t> m_PassNanoseconds{0};
    std::atomic<std::uint64_t> m_PassCpuNanoseconds{0};
};

} // namespace vx::sound
