/*
 * Adapts the sound player to the IMusicTrack face and holds the function that makes tracks.
 * MakeMusicTrack calls whatever g_Maker points at, at first the maker of CSoundTrack, so a
 * replacement affects just the tracks made after it is set.
 */
#include "game/play/music/MusicTrack.h"

#include "sound/SoundPlayer.h"

namespace game {

namespace {

class CSoundTrack final : public IMusicTrack {
public:
    explicit CSoundTrack(const ka::KeyString& soundId) : m_Player(vx::sound::SoundName(soundId.CStr())) {}

    bool Play() override { return m_Player.Play(); }
    void Stop() override { m_Player.Stop(); }
    void Pause() override { m_Player.Pause(); }
    void Resume() override { m_Player.Resume(); }
    void SetLoop(bool loop, float milliseconds) override { m_Player.SetLoop(loop, milliseconds); }
    // The arguments change places: FadeVolumeSeconds takes the duration first. Both are floats, so
    // a mix-up would compile without a word.
    void SetVolume(float volume, float seconds) override { m_Player.FadeVolumeSeconds(seconds, volume); }
    int GetLength() const override { return m_Player.GetLength(); }
    int GetPosition() const override { return m_Player.GetPosition(); }
    bool IsPlaying() const override { return m_Player.IsPlaying(); }
    void Update() override { m_Player.Update(); }
    void SetCallBack(ICallBack* listener) override { m_Player.SetCallBack(listener); }

private:
    vx::sound::TSoundPlayer m_Player;
};

std::unique_ptr<IMusicTrack> MakeSoundTrack(const ka::KeyString& soundId)
{
    return std::make_unique<CSoundTrack>(soundId);
}

MusicTrackMaker g_Maker = &MakeSoundTrack;

} // namespace

std::unique_ptr<IMusicTrack> MakeMusicTrack(const ka::KeyString& soundId) { return g_Maker(soundId); }

// Null selects the default, which keeps g_Maker callable.
void SetMusicTrackMaker(MusicTrackMaker maker) { g_Maker = maker ? maker : &MakeSoundTrack; }

} // namespace game
