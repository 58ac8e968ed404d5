#pragma once
// The music player's named lists of tracks: background lists ("back") loop
// their first track, music lists ("music") play one random track per start,
// events lists ("events") play their tracks in turn after random pauses.
// Background lists also keep loop sounds that scripts attach to them.
//
// A list tells its listener (the music line, or a fade while the list fades
// out) when a track has ended. Volumes are 0..100: a track plays at the
// level the line gives times the list's own factor from the file.
#include "core/misc/ICallBack.h"
#include "game/play/music/MusicTrack.h"
#include "scene/SaveStream.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace vx::core {
class CRandom;
} // namespace vx::core

namespace game {

class CMusicPlayer;

class IPlayList : public ICallBack {
public:
    static constexpr float kFadeSeconds = 0.5f;

    IPlayList(const char* name, CMusicPlayer* owner, float volume);
    ~IPlayList() override;
    IPlayList(const IPlayList&) = delete;
    IPlayList& operator=(const IPlayList&) = delete;

    // argument: the track that ended.
    void OnCallBack(std::uintptr_t argument) override = 0;
    virtual void Start() = 0;
    virtual void Next() = 0;
    // The start of a fade-out: the listener hears of the end from now on,
    // the current track and the loop sounds fade to silence.
    virtual void Attach(ICallBack* listener);
    virtual void Update(float seconds);
    // A list that runs on by itself starts its next track that close to the
    // current one's end (the music line asks while it has no background).
    virtual void ChainBefore(int leadMs) {}

    // The line's level; the current track follows at once (0 s) or over
    // that many seconds. Loop sounds keep their own volume.
    void SetVolume(float level, float fadeSeconds);
    float GetVolume() const { return m_Level * m_Volume; }
    float GetLevel() const { return m_Level; }
    IMusicTrack* GetCurrentTrack() const;
    const ka::KeyString& GetName() const { return m_Name; }
    void SetListener(ICallBack* listener) { m_Listener = listener; }
    ICallBack* GetListener() const { return m_Listener; }
    bool IsPlaying() const { return m_IsPlaying; }
    std::size_t GetTrackCount() const { return m_Tracks.size(); }

    // loopSeconds other than 0 makes the track replay for that long.
    void AddTrack(const char* soundId, float loopSeconds);
    // Nothing when a loop sound of that id is there already.
    void AddLoopSound(const char* soundId, bool play, bool fadeIn);
    // The sound fades out through the player and is deleted when silent.
    void RemoveLoopSound(const char* soundId);
    void PauseLoopSounds();
    // Resumed and faded up to full volume.
    void ResumeLoopSounds();
    bool HasLoopSounds() const { return !m_LoopSounds.empty(); }
    std::size_t GetLoopSoundCount() const { return m_LoopSounds.size(); }
    const ka::KeyString& GetLoopSoundName(std::size_t index) const { return m_LoopSounds[index].id; }
    IMusicTrack* GetLoopSound(std::size_t index) const { return m_LoopSounds[index].player.get(); }
    // The count, then each id; GetLoopSoundsSaveBytes is exactly what it writes.
    void SaveLoopSounds(ka::CSaveWriter& writer) const;
    std::int32_t GetLoopSoundsSaveBytes() const;
    // Each id is started and paused at once: they sound when the list starts.
    void LoadLoopSounds(const std::vector<ka::KeyString>& ids);
    // The end of a fade-out: the current track is stopped without telling
    // anyone and the loop sounds are paused.
    void Silence();

protected:
    // current := index; plays it with this list as its listener, at the
    // list's volume over fadeSeconds.
    void PlayTrack(std::size_t index, float fadeSeconds);

    struct LoopSound {
        ka::KeyString id;
        std::unique_ptr<IMusicTrack> player;
    };

    bool m_IsPlaying = false;
    std::vector<std::unique_ptr<IMusicTrack>> m_Tracks;
    std::vector<LoopSound> m_LoopSounds;
    std::size_t m_Current = 0; // m_Tracks.size(): none
    CMusicPlayer* m_Owner = nullptr;
    ICallBack* m_Listener = nullptr;
    ka::KeyString m_Name;
    float m_Level = 1.0f;
    float m_Volume = 1.0f;
};

// "back": the first track over and over.
class CPlayList : public IPlayList {
public:
    using IPlayList::IPlayList;
    void OnCallBack(std::uintptr_t argument) override;
    void Start() override;
    void Next() override;

private:
    void LoopFirstTrack();
};

// "music": a random track per start; the first and the last are half as
// likely as each one between them.
class CMusicPlayList : public CPlayList {
public:
    using CPlayList::CPlayList;
    void OnCallBack(std::uintptr_t argument) override;
    void Start() override;
    void Next() override;
    // Within leadMs of the current track's end the next one starts, at full
    // volume, and the ending one finishes unheard by the list: no gap opens.
    void ChainBefore(int leadMs) override;
    // The index a start picks from the generator's next number.
    static std::size_t ChooseTrack(std::size_t count, vx::core::CRandom& random);
};

// "events": the next track after the last one's length plus 10 to 30 s.
class CEventPlayList : public IPlayList {
public:
    static constexpr float kMinPause = 10.0f;
    static constexpr float kMaxPause = 30.0f;

    CEventPlayList(const char* name, CMusicPlayer* owner, float volume);
    void OnCallBack(std::uintptr_t) override {}
    void Start() override { m_IsPlaying = true; }
    void Next() override {}
    void Update(float seconds) override;
    float GetNextTime() const { return m_NextTime; }
    float GetElapsed() const { return m_Elapsed; }

private:
    float m_NextTime = 0.0f;
    float m_Elapsed = 0.0f;
};

} // namespace game
