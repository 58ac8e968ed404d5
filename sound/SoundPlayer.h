#pragma once
// The small object through which the game's own code plays one declared sound
// by name: it starts the sound through the audio manager, can keep replaying it
// for a number of plays or a length of time, applies a volume with a fade, and
// tells a listener when it is done. CSoundPlayerSuppressor silences every
// player while it exists (the game restores saved states inside one).
#include "core/misc/ICallBack.h"
#include "sound/SoundTable.h"

#include <cstdint>

namespace vx::sound {

class TSoundPlayer {
public:
    explicit TSoundPlayer(const SoundName& soundName);
    virtual ~TSoundPlayer() = default;

    // False (and nothing starts) while a suppressor exists. A sound still
    // playing from an earlier Play goes on.
    bool Play();
    // Stops the sound at once; no replays follow and the listener is not told.
    void Stop();
    void Pause();
    void Resume();
    // false: play once; true with value <= 0: endlessly (the sound loops in
    // its source, without a gap); true with a positive value: replays for
    // that many milliseconds.
    void SetLoop(bool loop, float value);
    // Only while a sound was started: applied to it and kept for later plays.
    void SetVolume(float volume, float fadeTime);
    void FadeVolumeSeconds(float seconds, float volume) { SetVolume(volume, seconds * 1000.0f); }
    // The sound's length in whole ms; 0 without one.
    int GetLength() const;
    // Whole ms into the current play; 0 without a sound.
    int GetPosition() const;
    bool IsPlaying() const;
    // To be called on every update of the owner: replays, then the listener.
    void Update();
    void SetCallBack(game::ICallBack* listener) { m_Listener = listener; }

    int GetPlaysLeft() const { return m_PlaysLeft; }
    std::int32_t GetHandle() const { return m_Handle; }

private:
    // A new sound of the declaration, looping in its source when endless.
    std::int32_t Start();

    game::ICallBack* m_Listener = nullptr;
    SoundId m_SoundName;
    std::int32_t m_Loop = 1;
    std::int32_t m_PlaysLeft = 0;
    std::int32_t m_Handle = 0;
    float m_Volume = 100.0f;
    float m_FadeTime = 0.0f;
};

// While one exists, TSoundPlayer::Play does nothing. Not counted: the first
// guard to end lets players play again.
class CSoundPlayerSuppressor {
public:
    CSoundPlayerSuppressor();
    ~CSoundPlayerSuppressor();
    CSoundPlayerSuppressor(const CSoundPlayerSuppressor&) = delete;
    CSoundPlayerSuppressor& operator=(const CSoundPlayerSuppressor&) = delete;

    static bool IsActive();
};

} // namespace vx::sound
