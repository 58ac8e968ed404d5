/*
 * Plays one named sound through the audio manager and replays it. Play starts a sound and works
 * out how many plays are due; Update, polled by the owner, starts the next one when the current
 * has ended and finally tells the listener. m_PlaysLeft holds the state: -1 endless, 0 done,
 * otherwise the plays left including the current one.
 */
#include "sound/SoundPlayer.h"

#include "sound/AudioManager.h"

#include <cmath>

namespace vx::sound {

namespace {
bool g_Suppressed = false;
} // namespace

CSoundPlayerSuppressor::CSoundPlayerSuppressor() { g_Suppressed = true; }
CSoundPlayerSuppressor::~CSoundPlayerSuppressor() { g_Suppressed = false; }
bool CSoundPlayerSuppressor::IsActive() { return g_Suppressed; }

TSoundPlayer::TSoundPlayer(const SoundName& soundName) : m_SoundName(soundName) {}

bool TSoundPlayer::Play()
{
    if (g_Suppressed) return false;
    m_Handle = Start();
    if (m_Loop == -1) {
        m_PlaysLeft = -1;
    } else if (m_Loop == 0) {
        m_PlaysLeft = 1;
    } else {
        // A sound that did not start has no length: it counts as its one play.
        const int length = GetLength();
        // A loop time of 5000 ms and a length of 2000 give 2.5 + 1 = 3.5, cut to 3 plays.
        m_PlaysLeft =
            length > 0 ? static_cast<std::int32_t>(std::trunc(static_cast<double>(m_Loop) / length + 1.0)) : 1;
    }
    SetVolume(m_Volume, m_FadeTime);
    return true;
}

std::int32_t TSoundPlayer::Start()
{
    // Endless: the source loops by itself, so no gap opens between two plays.
    const int repeat = m_Loop == -1 ? -1 : kKeepInt;
    return CAudioManager::Instance().PlaySound(m_SoundName, kKeepValue, kKeepValue, kKeepInt, repeat);
}

void TSoundPlayer::Stop()
{
    if (m_Handle) CAudioManager::Instance().StopSound(m_Handle, 0.0f);
    // Update returns at once on 0, so neither a replay nor the callback follows.
    m_PlaysLeft = 0;
}

void TSoundPlayer::Pause()
{
    if (m_Handle) CAudioManager::Instance().PauseSound(m_Handle, true);
}

void TSoundPlayer::Resume()
{
    if (m_Handle) CAudioManager::Instance().PauseSound(m_Handle, false);
}

void TSoundPlayer::SetLoop(bool loop, float value)
{
    // The negated test also sends NaN to the endless case, and the cap keeps the cast within the
    // 32-bit range, beyond which it is undefined.
    if (!loop)
        m_Loop = 0;
    else if (!(value > 0.0f))
        m_Loop = -1;
    else
        m_Loop = value < 2147483647.0f ? static_cast<std::int32_t>(value) : 2147483647;
}

void TSoundPlayer::SetVolume(float volume, float fadeTime)
{
    if (!m_Handle) return;
    CAudioManager::Instance().SetSoundVolume(m_Handle, volume, fadeTime, 0.0f);
    m_Volume = volume;
    m_FadeTime = fadeTime;
}

int TSoundPlayer::GetLength() const
{
    return m_Handle ? static_cast<int>(CAudioManager::Instance().GetSoundLength(m_Handle)) : 0;
}

int TSoundPlayer::GetPosition() const
{
    return m_Handle ? static_cast<int>(CAudioManager::Instance().GetSoundPosition(m_Handle)) : 0;
}

bool TSoundPlayer::IsPlaying() const
{
    if (!m_Handle) return false;
    const CAudioManager& audio = CAudioManager::Instance();
    return audio.GetSoundLength(m_Handle) > audio.GetSoundPosition(m_Handle);
}

void TSoundPlayer::Update()
{
    if (IsPlaying() || m_PlaysLeft == 0) return;
    // With 3 plays due, the first two ends each start another; the third reaches 0 and calls the
    // listener, once.
    if (m_PlaysLeft != -1) --m_PlaysLeft;
    if (m_PlaysLeft != 0)
        m_Handle = Start();
    else if (m_Listener)
        m_Listener->OnCallBack(reinterpret_cast<std::uintptr_t>(this));
}

} // namespace vx::sound
