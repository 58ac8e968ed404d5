#pragma once
// The audio manager: the one entry point through which the program makes
// sound. It owns the sound types built from the sound table, the playing
// sounds keyed by handle, the named sound groups with their volumes, a
// registry of priorities, the master volume and the time group
// "AudioManager" on which every fade runs. Streaming is the source pool's.
//
// Handles count up from 1; 0 names no sound and is every start's failure
// value, and a start that fails after its type allowed it still spends its
// handle. In a start, -2 for balance, volume, priority, repeat or speed keeps
// the value declared for the sound type. Volumes are percent (0..100), balance
// -1..1, fade times and delays milliseconds of the "AudioManager" group.
// Unknown names and handles give false or 0 and change nothing.
//
// Main thread only. The manager is created by the first Instance call (which
// opens OpenAL) and lives until the process ends; Shutdown releases OpenAL
// early for an orderly exit and for tests.
#include "core/time/TimeSystem.h"
#include "sound/Sound.h"
#include "sound/SoundTable.h"

#include <cstdint>
#include <functional>
#include <map>
#include <utility>

namespace vx::sound {

class CAudioManager {
public:
    static CAudioManager& Instance();

    CAudioManager(const CAudioManager&) = delete;
    CAudioManager& operator=(const CAudioManager&) = delete;

    // Stops every sound at once, drops the sound types and closes OpenAL
    // with the pool. Afterwards nothing plays.
    void Shutdown();
    // Shuts the process's manager down and ends it; the next Instance makes
    // a fresh one (tests run whole in one process this way).
    static void Reset();
    // Starts opening the audio device on a thread of its own, for the first
    // Instance to take: the device's start passes beside other start-up work.
    static void OpenDeviceAhead();

    // ---- What the running program calls ----
    void SetLoadOnDemand(bool onDemand) { m_LoadOnDemand = onDemand; }
    bool GetLoadOnDemand() const { return m_LoadOnDemand; }
    // One sound type per record whose file exists; a later record of the same
    // id replaces an earlier one.
    void LoadSoundTypes(const CSoundDeclarationTable& table);
    std::int32_t PlaySound(const SoundName& id, float balance = kKeepValue, float volume = kKeepValue,
                           int priority = kKeepInt, int repeat = kKeepInt, float speed = kKeepValue);
    std::int32_t PlaySound(const char* id, float balance = kKeepValue, float volume = kKeepValue,
                           int priority = kKeepInt, int repeat = kKeepInt, float speed = kKeepValue);
    // Ramps the volume to 0 over the fade and stops the sound when it ends.
    bool StopSound(std::int32_t handle, float fade);
    void StopAll(float fade);
    // One counted pause (true) or resume (false).
    bool PauseSound(std::int32_t handle, bool pause);
    // Every playing sound (application deactivation and activation).
    void PauseAll(bool pause);
    // Now, or as a fade of `time` ms that starts after `delay` ms.
    bool SetSoundVolume(std::int32_t handle, float volume, float time = 0.0f, float delay = 0.0f);
    bool IsSoundAlive(std::int32_t handle) const { return m_Sounds.count(handle) != 0; }
    // Clamped to 0..100 and stored (the group is added when absent), then
    // every playing sound's volume is applied again.
    void SetGroupVolume(const SoundName& group, float volume);
    // 100 for a group never declared or set.
    float GetGroupVolume(const SoundName& group) const;
    float GetSoundVolume(std::int32_t handle) const;
    float GetSoundTypeVolume(std::int32_t handle) const;
    int GetSoundTypeRepeat(const SoundName& id) const;
    // Milliseconds; -1 until a sound of the type has been opened once.
    double GetSoundTypeLength(const SoundName& id) const;
    double GetSoundLength(std::int32_t handle) const;
    double GetSoundPosition(std::int32_t handle) const;
    // Seconds.
    bool SeekSound(std::int32_t handle, float seconds);
    // Once per frame: erases stopped sounds, updates the others, and writes
    // the sound statistics while "debug" is above 2.
    void Update();

    // ---- Offered, not used by the running game ----
    std::int32_t PlaySoundInGroup(const SoundName& id, const SoundName& group, float balance = kKeepValue,
                                  float volume = kKeepValue, int priority = kKeepInt, int repeat = kKeepInt,
                                  float speed = kKeepValue);
    bool StopSoundsOfType(const SoundName& id, float fade);
    // Each sound of the group runs its own stop: it keeps its volume.
    void StopGroup(const SoundName& group, float fade);
    void PauseGroup(const SoundName& group, bool pause);
    bool ChangeSoundVolume(std::int32_t handle, float delta, float time = 0.0f, float delay = 0.0f);
    bool SetTypeVolume(const SoundName& id, float volume, float time = 0.0f, float delay = 0.0f);
    bool ChangeTypeVolume(const SoundName& id, float delta, float time = 0.0f, float delay = 0.0f);
    bool SetTypePriority(const SoundName& id, int priority);
    bool SetTypeRepeat(const SoundName& id, int repeat);
    bool SetTypeBalance(const SoundName& id, float balance, float time = 0.0f, float delay = 0.0f);
    bool SetTypeSpeed(const SoundName& id, float speed);
    bool SetTypePlayDelay(const SoundName& id, float delay);
    bool SetSoundPriority(std::int32_t handle, int priority);
    bool SetSoundRepeat(std::int32_t handle, int repeat);
    bool SetSoundBalance(std::int32_t handle, float balance, float time = 0.0f, float delay = 0.0f);
    bool SetSoundSpeed(std::int32_t handle, float speed);
    float GetTypeVolume(const SoundName& id) const;
    int GetTypePriority(const SoundName& id) const;
    int GetSoundPriority(std::int32_t handle) const;
    int GetSoundRepeat(std::int32_t handle) const;
    float GetTypeBalance(const SoundName& id) const;
    float GetSoundBalance(std::int32_t handle) const;
    float GetTypeSpeed(const SoundName& id) const;
    float GetSoundSpeed(std::int32_t handle) const;
    bool HasSoundType(const SoundName& id) const { return FindType(id) != nullptr; }
    int GetPlayingSoundCount() const { return static_cast<int>(m_Sounds.size()); }
    bool IsAudioReady() const { return m_AudioReady; }
    float GetMasterVolume() const { return m_MasterVolume; }
    void SetMasterVolume(float volume);
    // The id under which a sound type object is stored; null when not found.
    const SoundId* GetSoundTypeId(const CSoundType* type) const;
    void SetPriorityDucking(int priority, float amount);
    void PrepareSoundTypes() {}

    // ---- Engine use ----
    // The frame passes the "debug" setting; above 2 the statistics are written.
    void SetDebugLevel(int level) { m_DebugLevel = level; }
    core::CTimeGroup* GetTimeGroup() const { return m_TimeGroup.Get(); }
    // The gain a sound's source gets, in whole percent / 100.
    float EffectiveGain(const CSound& sound) const;
    // Tests replace the tick source of the statistics; empty restores the system's.
    void SetTickSource(std::function<std::uint32_t()> ticks) { m_Ticks = std::move(ticks); }

private:
    CAudioManager();

    CSoundType* FindType(const SoundName& id);
    const CSoundType* FindType(const SoundName& id) const;
    CSound* FindSound(std::int32_t handle);
    const CSound* FindSound(std::int32_t handle) const;
    std::int32_t Start(const SoundName& id, const SoundId* group, float balance, float volume, int priority, int repeat,
                       float speed);
    void AddPriorityUser(int priority);
    void RemovePriorityUser(int priority);
    void ApplyGainsBelow(int priority);
    void ApplyAllGains();
    void WriteStatistics();
    std::uint32_t Ticks() const;

    bool m_AudioReady = false;
    float m_MasterVolume = 100.0f;
    core::CTimeGroupHandle m_TimeGroup;
    std::map<std::int32_t, CSound> m_Sounds;
    std::map<int, std::pair<int, float>> m_Priorities; // priority: {active count, ducking percent}
    std::map<SoundId, float> m_Groups;
    std::int32_t m_LastHandle = 0;
    std::map<SoundId, CSoundType> m_SoundTypes;
    bool m_LoadOnDemand = true;

    int m_DebugLevel = 0;
    bool m_StatisticsStarted = false;
    std::uint32_t m_StatisticsTick = 0;
    char m_StatisticsLetter = 'A';
    std::function<std::uint32_t()> m_Ticks;
};

} // namespace vx::sound
