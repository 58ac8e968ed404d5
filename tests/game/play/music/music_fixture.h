#pragma once
// The music player's tests run its lists on recording tracks: every track the
// lists make is a FakeTrack that keeps what it was told (plays, stops, pauses,
// its last volume and fade) and ends when the test says so, on its next
// Update. The declarations are the fixture's own music.xml text.
#include "core/misc/Random.h"
#include "core/settings/SettingsGroup.h"
#include "game/play/music/MusicPlayer.h"
#include "game/play/music/MusicTrack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace game::test {

class FakeTrack final : public IMusicTrack {
public:
    explicit FakeTrack(const ka::KeyString& soundId) : id(soundId.CStr()) { Registry().push_back(this); }
    ~FakeTrack() override
    {
        Deleted().emplace_back(id, stops);
        auto& all = Registry();
        all.erase(std::remove(all.begin(), all.end(), this), all.end());
    }

    static std::vector<FakeTrack*>& Registry()
    {
        static std::vector<FakeTrack*> tracks;
        return tracks;
    }
    // Each deleted track's id with the stops it had, in order.
    static std::vector<std::pair<std::string, int>>& Deleted()
    {
        static std::vector<std::pair<std::string, int>> deleted;
        return deleted;
    }
    static std::unique_ptr<IMusicTrack> Make(const ka::KeyString& soundId)
    {
        return std::make_unique<FakeTrack>(soundId);
    }

    bool Play() override
    {
        ++plays;
        volumesSincePlay.clear();
        started = sounding = true;
        paused = false;
        ending = false;
        return true;
    }
    void Stop() override
    {
        ++stops;
        sounding = false;
    }
    void Pause() override { paused = true; }
    void Resume() override { paused = false; }
    void SetLoop(bool loop, float milliseconds) override
    {
        looping = loop;
        loopMs = milliseconds;
    }
    // As the sound player: nothing is kept before the sound has started.
    void SetVolume(float v, float seconds) override
    {
        if (!started) return;
        volume = v;
        fade = seconds;
        volumesSincePlay.emplace_back(v, seconds);
    }
    int GetLength() const override { return lengthMs; }
    int GetPosition() const override { return positionMs; }
    bool IsPlaying() const override { return sounding; }
    void Update() override
    {
        if (!ending || !sounding) return;
        ending = false;
        if (looping && loopMs <= 0.0f) return; // endless: replays
        sounding = false;
        if (listener) listener->OnCallBack(reinterpret_cast<std::uintptr_t>(this));
    }
    void SetCallBack(ICallBack* l) override { listener = l; }

    // The sound reaches its end; the next Update reports it.
    void End() { ending = true; }

    std::string id;
    int plays = 0;
    int stops = 0;
    bool started = false;
    bool sounding = false;
    bool paused = false;
    bool ending = false;
    bool looping = false;
    float loopMs = 0.0f;
    float volume = -1.0f; // never set
    float fade = 0.0f;
    // Each volume and fade given since the last Play.
    std::vector<std::pair<float, float>> volumesSincePlay;
    int lengthMs = 3000;
    int positionMs = 0;
    ICallBack* listener = nullptr;
};

// Two background lists of one scene each (hall at "vol" 0.5, with a second
// track that never plays), a third for retargeting, events lists of the hall
// (at "vol" 40) and of the porch, the game's music list of three tracks and a
// second music list, a list of an unknown type and a list without tracks.
inline const char* kMusicXml = R"(<?xml version="1.0" encoding="utf-8"?>
<music>
  <list type="back" name="hall" vol="0.5"><track name="hall_a"/><track name="hall_b"/></list>
  <list type="back" name="porch"><track name="porch_a"/><track name="porch_b"/></list>
  <list type="back" name="cellar"><track name="cellar_a"/></list>
  <list type="events" name="hall_events" vol="40"><e name="ev_1"/><e name="ev_2"/></list>
  <list type="events" name="porch_events"><e name="ev_3"/></list>
  <list type="music" name="gameplay_music_horror"><t name="m_1"/><t name="m_2"/><t name="m_3"/></list>
  <list type="music" name="calm"><t name="c_1"/></list>
  <list type="Back" name="odd"><t name="odd_1"/></list>
  <list type="back" name="silent"/>
</music>
)";

class MusicTest : public testing::Test {
protected:
    void SetUp() override
    {
        SetMusicTrackMaker(&FakeTrack::Make);
        vx::core::CRandom::Instance().Seed(1);
        Make(kMusicXml);
    }
    void TearDown() override
    {
        CMusicPlayer::Destroy();
        SetMusicTrackMaker(nullptr);
    }

    void Make(const char* xml)
    {
        CMusicPlayer::Destroy();
        CMusicPlayer::CreateFromText(xml);
    }

    CMusicPlayer& Music() { return *CMusicPlayer::Instance(); }

    // The live track of that sound, or null.
    static FakeTrack* Track(const std::string& id)
    {
        for (FakeTrack* t : FakeTrack::Registry())
            if (t->id == id) return t;
        return nullptr;
    }
    static int Plays(const std::string& id)
    {
        const FakeTrack* t = Track(id);
        return t ? t->plays : 0;
    }

    // Frames of `step` seconds for `seconds` in all.
    void Run(float seconds, float step = 0.05f)
    {
        const long frames = std::lround(seconds / step);
        for (long i = 0; i < frames; ++i) Music().Update(step);
    }

    // The game's start in a scene: its lists, then the restart.
    void EnterScene(const std::string& scene)
    {
        Music().SetBack(scene.c_str());
        Music().SetEvents((scene + "_events").c_str());
        Music().SetStopped(false);
        Music().RestartMusic();
    }
    void StartGame(const std::string& scene)
    {
        Music().SetMusic(CMusicPlayer::kDefaultMusic);
        EnterScene(scene);
    }
    // What a cut-scene's end does.
    void Resume(const std::string& scene)
    {
        Music().SetMusic(Music().GetMusicName().c_str());
        EnterScene(scene);
    }
};

} // namespace game::test
