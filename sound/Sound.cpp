/*
 * Carries out the playing side of sounds: fades, limits per type and the repeat rule on top of a
 * pool slot. Play borrows a slot through the type, which counts the live sounds. Update, run once
 * per frame, asks the slot for its end, replays or stops, then steps the fades and hands on the
 * new gain. CSound's overrides change the base value first and then call ApplyGain, which also
 * checks for the end.
 */
#include "sound/Sound.h"

#include "core/pack/PackFileSystem.h"
#include "sound/AudioManager.h"
#include "sound/OpenAlPool.h"

#include <algorithm>
#include <cmath>

namespace vx::sound {

namespace {
core::CTimer* NewSoundTimer()
{
    core::CTimeGroup* group = CAudioManager::Instance().GetTimeGroup();
    return core::CTimeSystem::Instance().CreateTimer(group);
}

float Clamp(float value, float low, float high) { return std::min(std::max(value, low), high); }
} // namespace

// ---- SoundFade ----

SoundFade::SoundFade(float amount, float duration, float delay) : m_Timer(NewSoundTimer()), m_Amount(amount)
{
    m_Start = m_Last = Now() + delay;
    m_End = m_Start + std::max(duration, 0.0f);
}

float SoundFade::Now() const { return m_Timer ? static_cast<float>(m_Timer->Total) : 0.0f; }

void SoundFade::Pause(bool pause)
{
    if (m_Timer) m_Timer->Pause(pause);
}

float SoundFade::Step()
{
    const float now = Now();
    if (now < m_Start) {
        m_Last = now;
        return 0.0f;
    }
    if (m_End <= m_Start) {
        // No duration: the whole amount at once, and only once.
        m_Last = now;
        if (m_Applied) return 0.0f;
        m_Applied = true;
        return m_Amount;
    }
    // Clips the time since the last step to the ramp and returns its share. With an amount of -50
    // over 200 ms from 1000, a step from 1050 to 1100 gives -50 * 50 / 200 = -12.5. Once m_Last
    // has reached m_End, b is not above a and nothing more is added.
    const float b = now >= m_End ? m_End : now;
    const float a = m_Last >= m_Start ? m_Last : m_Start;
    m_Last = now;
    return b > a ? m_Amount * (b - a) / (m_End - m_Start) : 0.0f;
}

// ---- CBaseSound ----

void CBaseSound::ChangeVolume(float delta, float time, float delay)
{
    if (!std::isfinite(delta) || !std::isfinite(time) || !std::isfinite(delay)) return;
    if (time != 0.0f || delay != 0.0f)
        m_VolumeFades.emplace_back(delta, time, delay);
    else
        m_Volume = Clamp(m_Volume + delta, 0.0f, 100.0f);
}

void CBaseSound::SetVolume(float volume, float time, float delay)
{
    if (!std::isfinite(volume)) return;
    m_VolumeFades.clear();
    // The virtual call reaches CSound::ChangeVolume for a sound, so the gain follows too. A change
    // from 100 to 40 becomes a delta of -60.
    ChangeVolume(Clamp(volume, 0.0f, 100.0f) - m_Volume, time, delay);
}

void CBaseSound::SetPriority(int priority)
{
    if (priority == kKeepInt) return;
    m_Priority = priority < 0 ? 0 : priority;
}

void CBaseSound::SetRepeat(int repeat)
{
    if (repeat == kKeepInt) return;
    m_Repeat = repeat < 0 ? -1 : repeat;
}

void CBaseSound::SetBalance(float balance, float time, float delay)
{
    if (balance == kKeepValue || !std::isfinite(balance) || !std::isfinite(time) || !std::isfinite(delay)) return;
    const float target = Clamp(balance, -1.0f, 1.0f);
    if (time != 0.0f || delay != 0.0f)
        m_BalanceFade = SoundFade(target - m_Balance, time, delay);
    else
        m_Balance = target;
}

// ---- CSoundType ----

CSoundType::CSoundType() : m_TypeTimer(NewSoundTimer()) {}

bool CSoundType::Open(const char* fileName, int maxConcurrent, bool /*loadOnDemand*/)
{
    m_MaxConcurrent = maxConcurrent;
    if (!fileName || !*fileName || !core::CPackFileSystem::Instance().Exists(fileName)) return false;
    m_FileName = fileName;
    return true;
}

float CSoundType::TypeTime() const { return m_TypeTimer ? static_cast<float>(m_TypeTimer->Total) : 0.0f; }

bool CSoundType::CanStart() const
{
    // With a play delay of 250 and a last start at 1000, the next start is allowed from 1250; a
    // negative delay switches this test off.
    return IsBelowLimit() && (m_PlayDelay < 0.0f || !m_HasStarted || TypeTime() >= m_LastStart + m_PlayDelay);
}

CSoundSlot* CSoundType::AcquireSlot()
{
    CSoundSourcePool* pool = CSoundSourcePool::Instance();
    if (m_FileName.empty() || !pool) return nullptr;
    CSoundSlot* slot = pool->Acquire(m_FileName.c_str());
    // Seconds become milliseconds. A negative length is stored as 0, so it is not asked for again.
    if (slot && m_Length < 0.0) m_Length = std::max(slot->GetLength() * 1000.0, 0.0);
    return slot;
}

void CSoundType::OnStarted()
{
    ++m_LiveCount;
    m_LastStart = TypeTime();
    m_HasStarted = true;
}

void CSoundType::OnStopped()
{
    if (m_LiveCount > 0) --m_LiveCount;
}

// ---- CSound ----

CSound::CSound(CSoundType& type) : CBaseSound(type), m_Type(&type) {}

CSound::~CSound() { ReleaseSlot(); }

void CSound::ReleaseSlot()
{
    if (!m_Slot) return;
    // Once the pool is destroyed its slots are gone too, so the pointer is only dropped.
    if (CSoundSourcePool* pool = CSoundSourcePool::Instance()) pool->Release(m_Slot);
    m_Slot = nullptr;
}

bool CSound::Play(float balance, float volume, int priority, int repeat, float speed)
{
    // Given back first, so that a replay can take the same slot even when the others are busy.
    ReleaseSlot();
    m_Slot = m_Type->AcquireSlot();
    if (!m_Slot) return false;
    m_PauseCount = 1; // no end check while the start is configured
    // The base setters are named explicitly because the overrides would each call ApplyGain; the
    // one call below is enough.
    CBaseSound::SetBalance(balance, 0.0f, 0.0f);
    if (volume != kKeepValue && std::isfinite(volume)) m_Volume = Clamp(volume, 0.0f, 100.0f);
    CBaseSound::SetPriority(priority);
    CBaseSound::SetRepeat(repeat);
    m_Type->OnStarted();
    ApplyGain();
    m_Slot->SetLooping(m_Repeat == -1);
    m_Slot->Start();
    m_PauseCount = 0;
    return true;
}

void CSound::PauseFades(bool pause)
{
    for (SoundFade& fade : m_VolumeFades) fade.Pause(pause);
    m_BalanceFade.Pause(pause); // the stop fade runs on
}

void CSound::Pause()
{
    if (!m_Slot) return;
    // Paused sounds do not count as live, which frees a place under the type's limit.
    if (m_PauseCount == 0) m_Type->OnStopped();
    PauseFades(true);
    if (++m_PauseCount == 1) m_Slot->Pause();
}

void CSound::Resume()
{
    if (!m_Slot || m_PauseCount == 0) return;
    if (m_PauseCount == 1) {
        // Playing again is not a new start: only the limit on live sounds
        // applies, not the delay between starts.
        if (!m_Type->IsBelowLimit()) {
            // m_PauseCount is still 1 here, so Stop leaves the live count alone; Pause has lowered
            // it already.
            Stop(0.0f);
            return;
        }
        m_Type->OnResumed();
    }
    PauseFades(false);
    if (--m_PauseCount == 0) m_Slot->Resume();
}

void CSound::Stop(float fade)
{
    if (fade > 0.0f) {
        // The amount is 0 because only the end of this ramp matters: Update then calls Stop(0.0f).
        m_StopFade = SoundFade(0.0f, fade, 0.0f);
        return;
    }
    if (!m_Stopped && m_PauseCount == 0) m_Type->OnStopped();
    m_Stopped = true;
    m_Repeat = 0;
}

void CSound::EndCheck()
{
    if (m_PauseCount > 0) return;
    if (!m_Slot)
        Stop(0.0f);
    else if (m_Slot->IsStopped())
        RepeatRule();
}

void CSound::RepeatRule()
{
    if (m_Stopped) {
        Stop(0.0f);
        return;
    }
    if (m_Repeat == -1) return; // the slot loops by itself
    // A repeat of 3 plays three times: the first end leaves 2, the second 1, the third 0 and
    // stops. 0 and 1 both play once.
    if (--m_Repeat > 0) {
        m_Type->OnStopped();
        // Each value is kept, so the count just lowered is not overwritten.
        if (!Play(kKeepValue, kKeepValue, kKeepInt, kKeepInt, kKeepValue)) {
            // Counted down already: the sound just ends.
            m_Stopped = true;
            m_Repeat = 0;
        }
        return;
    }
    Stop(0.0f);
}

void CSound::Update()
{
    // CheckEnd must come first: it turns a played-out slot into a stopped one for EndCheck to see.
    if (m_Slot) m_Slot->CheckEnd();
    EndCheck();

    bool stepped = false;
    if (!m_VolumeFades.empty()) {
        float sum = 0.0f;
        for (SoundFade& fade : m_VolumeFades) sum += fade.Step();
        m_VolumeFades.erase(std::remove_if(m_VolumeFades.begin(), m_VolumeFades.end(),
                                           [](const SoundFade& fade) { return fade.IsFinished(); }),
                            m_VolumeFades.end());
        // Fades running together are summed before the clamp, so steps of +30 and -30 cancel out
        // even at volume 100.
        CBaseSound::ChangeVolume(sum, 0.0f, 0.0f);
        stepped = true;
    }
    if (!m_BalanceFade.IsIdle()) {
        const float step = m_BalanceFade.Step();
        CBaseSound::SetBalance(m_Balance + step, 0.0f, 0.0f);
        if (m_BalanceFade.IsFinished()) m_BalanceFade = SoundFade();
        stepped = true;
    }
    bool stoppedByFade = false;
    if (!m_StopFade.IsIdle()) {
        m_StopFade.Step();
        if (m_StopFade.IsFinished()) {
            m_StopFade = SoundFade();
            Stop(0.0f);
            stoppedByFade = true;
        }
    }
    if (stepped && !stoppedByFade) ApplyGain();
}

void CSound::ApplyGain()
{
    if (m_Slot) m_Slot->SetGain(CAudioManager::Instance().EffectiveGain(*this));
    EndCheck();
}

double CSound::GetPosition() const
{
    if (!m_Slot) return 0.0;
    double position = m_Slot->GetPosition() * 1000.0;
    const double length = m_Type->GetLength();
    // A looping slot counts on past the length: 7500 ms into a 3000 ms sound becomes 7500 - 2 *
    // 3000 = 1500.
    if (length > 0.0 && length < position) position -= length * std::trunc(position / length);
    return position;
}

void CSound::ChangeVolume(float delta, float time, float delay)
{
    CBaseSound::ChangeVolume(delta, time, delay);
    ApplyGain();
}

void CSound::SetPriority(int priority)
{
    CBaseSound::SetPriority(priority);
    ApplyGain();
}

void CSound::SetBalance(float balance, float time, float delay)
{
    CBaseSound::SetBalance(balance, time, delay);
    ApplyGain();
}

void CSound::SetSpeed(float speed)
{
    CBaseSound::SetSpeed(speed);
    ApplyGain();
}

} // namespace vx::sound
