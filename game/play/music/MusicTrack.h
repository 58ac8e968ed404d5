#pragma once
// One sound of the music player: a track of a play list or a loop sound. The
// play lists reach the sound player only through this face, so tests can put
// a recording track in its place (SetMusicTrackMaker) and run the lists'
// timing without an audio device.
#include "core/misc/ICallBack.h"
#include "scene/SaveStream.h"

#include <memory>

namespace game {

class IMusicTrack {
public:
    virtual ~IMusicTrack() = default;

    // False when nothing started (sounds suppressed).
    virtual bool Play() = 0;
    // At once, without telling the listener.
    virtual void Stop() = 0;
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    // loop false: once; true with milliseconds <= 0: endlessly; else replays
    // for that many milliseconds.
    virtual void SetLoop(bool loop, float milliseconds) = 0;
    // 0..100, reached over `seconds` (0: at once). Only a started sound
    // takes it.
    virtual void SetVolume(float volume, float seconds) = 0;
    // In whole milliseconds; 0 before it has started.
    virtual int GetLength() const = 0;
    // Milliseconds into the play; 0 before it has started.
    virtual int GetPosition() const = 0;
    virtual bool IsPlaying() const = 0;
    // Replays, then tells the listener once the last play has ended.
    virtual void Update() = 0;
    virtual void SetCallBack(ICallBack* listener) = 0;
};

using MusicTrackMaker = std::unique_ptr<IMusicTrack> (*)(const ka::KeyString& soundId);

// A track of the declared sound, made by the installed maker.
std::unique_ptr<IMusicTrack> MakeMusicTrack(const ka::KeyString& soundId);
// Null puts the sound player's tracks back.
void SetMusicTrackMaker(MusicTrackMaker maker);

} // namespace game
