#pragma once
// Sound types and sounds. A sound type is one declared sound (a record of the
// sound table) with its default parameters and its concurrency rules; a sound
// is one playing instance of a type, owned by the audio manager under a
// handle. Both share CBaseSound: the playing parameters and the fades.
//
// Fades are linear ramps measured on timers of the audio manager's time group
// "AudioManager", so pausing that group (or the whole time system) pauses
// them. A sound borrows one slot of the source pool from its start until it is
// destroyed, sets the slot's gain from its effective volume, and turns the end
// of the stream into a repeat or a stop. Main thread only.
#include "core/time/TimeSystem.h"
#include "sound/SoundTable.h"

#include <string>
#include <vector>

namespace vx::sound {

class CSoundSlot;
class CSoundType;

// The value of a start argument that keeps the type's own.
inline constexpr float kKeepValue = -2.0f;
inline constexpr int kKeepInt = -2;

// A linear ramp that adds `amount` over `duration` ms once `delay` ms have
// passed on its own timer. A ramp of no duration adds the whole amount at
// once when its delay has passed.
class SoundFade {
public:
    SoundFade() : SoundFade(0.0f, 0.0f, -1000.0f) {} // idle
    SoundFade(float amount, float duration, float delay);

    bool IsIdle() const { return m_End == m_Start && m_Amount == 0.0f; }
    bool IsFinished() const { return m_Last >= m_End && (m_End > m_Start || m_Applied); }
    // The part of the amount due since the last step.
    float Step();
    void Pause(bool pause);

private:
    float Now() const;

    core::CTimerPtr m_Timer;
    float m_Start = 0.0f;
    float m_End = 0.0f;
    float m_Last = 0.0f;
    float m_Amount = 0.0f;
    bool m_Applied = false; // a ramp of no duration has added its amount
};

class CBaseSound {
public:
    CBaseSound() = default;
    CBaseSound(const CBaseSound&) = default;
    CBaseSound& operator=(const CBaseSound&) = default;
    virtual ~CBaseSound() = default;

    // With a time or a delay, a fade of delta is added; else at once, clamped to 0..100.
    virtual void ChangeVolume(float delta, float time, float delay);
    // Drops the volume fades, then changes to the clamped volume.
    virtual void SetVolume(float volume, float time, float delay);
    // -2 keeps; a negative value becomes 0.
    virtual void SetPriority(int priority);
    // -2 keeps; a negative value becomes -1 (endless).
    virtual void SetRepeat(int repeat);
    // -2 keeps; clamped to -1..1; with a time or delay as a fade.
    virtual void SetBalance(float balance, float time, float delay);
    // Kept for the declaration; it has no audible effect.
    virtual void SetSpeed(float speed) {}

    bool IsStopped() const { return m_Stopped; }
    int GetPriority() const { return m_Priority; }
    int GetRepeat() const { return m_Repeat; }
    float GetVolume() const { return m_Volume; }
    float GetBalance() const { return m_Balance; }
    const SoundId& GetGroup() const { return m_Group; }
    void SetGroup(const SoundId& group) { m_Group = group; }

protected:
    bool m_Stopped = false;
    int m_Priority = 0;
    int m_Repeat = 1;
    float m_Volume = 100.0f;
    float m_Balance = 0.0f;
    std::vector<SoundFade> m_VolumeFades;
    SoundFade m_BalanceFade;
    SoundFade m_StopFade;
    SoundId m_Group;
};

class CSoundType : public CBaseSound {
public:
    CSoundType();

    // Keeps the limit, and the file when it exists through the pack file
    // system; false otherwise. Every sound streams from its file when it
    // starts, so the load-on-demand flag changes nothing.
    bool Open(const char* fileName, int maxConcurrent, bool loadOnDemand);
    // Below the concurrency limit, and the play delay has passed since the
    // last start (the first start is never held back).
    bool CanStart() const;
    bool IsBelowLimit() const { return m_MaxConcurrent < 0 || m_LiveCount < m_MaxConcurrent; }
    // A slot opened on the file; the type's length is learnt from the first one.
    CSoundSlot* AcquireSlot();
    // A sound of the type starts (a new start: the delay counts from now), is
    // resumed (live again, not a new start) or stops or pauses.
    void OnStarted();
    void OnResumed() { ++m_LiveCount; }
    void OnStopped();

    void SetPlayDelay(float delay) { m_PlayDelay = delay; }
    float GetPlayDelay() const { return m_PlayDelay; }
    const std::string& GetFileName() const { return m_FileName; }
    // Milliseconds; -1 until a sound of the type has been opened.
    double GetLength() const { return m_Length; }
    int GetLiveCount() const { return m_LiveCount; }
    int GetMaxConcurrent() const { return m_MaxConcurrent; }

private:
    float TypeTime() const;

    std::string m_FileName;
    double m_Length = -1.0;
    int m_LiveCount = 0;
    int m_MaxConcurrent = -1;
    float m_LastStart = 0.0f;
    bool m_HasStarted = false;
    float m_PlayDelay = -1.0f;
    core::CTimerPtr m_TypeTimer;
};

class CSound : public CBaseSound {
public:
    // A copy of the type's parameters; it plays once Play succeeds.
    explicit CSound(CSoundType& type);
    ~CSound() override;
    CSound(const CSound&) = delete;
    CSound& operator=(const CSound&) = delete;

    // Opens a fresh slot and starts it; -2 keeps each value. False when no
    // slot could be had.
    bool Play(float balance, float volume, int priority, int repeat, float speed);
    // Counted: only the first pause pauses the slot, only the last resume
    // resumes it. A sound whose type is at its concurrency limit when it
    // would play again stops instead.
    void Pause();
    void Resume();
    // 0: stopped now (the manager erases it on its next update); above 0:
    // stops when that many ms have passed, keeping its volume.
    void Stop(float fade);
    // End of stream, repeats and fades; once per frame.
    void Update();
    // Gives the slot the effective volume, then checks for the end.
    void ApplyGain();
    // Milliseconds into the current play.
    double GetPosition() const;

    void ChangeVolume(float delta, float time, float delay) override;
    void SetPriority(int priority) override;
    void SetBalance(float balance, float time, float delay) override;
    void SetSpeed(float speed) override;

    bool IsPaused() const { return m_PauseCount > 0; }
    CSoundType* GetType() const { return m_Type; }
    CSoundSlot* GetSlot() const { return m_Slot; }

private:
    void EndCheck();
    void RepeatRule();
    void ReleaseSlot();
    void PauseFades(bool pause);

    CSoundType* m_Type;
    CSoundSlot* m_Slot = nullptr;
    int m_PauseCount = 0;
};

} // namespace vx::sound
