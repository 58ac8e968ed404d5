#pragma once
// The audio manager as clip objects use it: the calls of the sound points
// and of muting, under the audio manager's own names. The audio manager is
// not part of the engine yet; until it is, the stand-in installed by default
// is honest about it: it starts no sound (PlaySound gives 0, as the manager
// does when no sound can be had) and knows no sound type. Tests install a
// recording implementation.
#include "core/strings/HashedString.h"

namespace vx::misc::anim {

class IClipAudio {
public:
    virtual ~IClipAudio() = default;
    // A new handle, or 0. -2 keeps the sound type's value.
    virtual int PlaySound(const CHashedString& id, float balance, float volume, int priority, int repeat,
                          float speed) = 0;
    virtual bool StopSound(int handle, float fade) = 0;
    virtual bool PauseSound(int handle, bool pause) = 0;
    virtual bool SeekSound(int handle, float seconds) = 0;
    virtual bool SetSoundVolume(int handle, float volume, float time, float delay) = 0;
    virtual bool IsSoundAlive(int handle) = 0;
    // The declared volume of the handle's sound type.
    virtual float GetSoundTypeVolume(int handle) = 0;
    // The declared repeat count of a type (-1: endless).
    virtual int GetSoundTypeRepeat(const CHashedString& id) = 0;
    // Milliseconds; -1 until a sound of the type has been opened once.
    virtual float GetSoundTypeLength(const CHashedString& id) = 0;
    virtual float GetSoundLength(int handle) = 0;
};

// The implementation clip objects call; never null.
IClipAudio& GetClipAudio();
// Installs an implementation (null: back to the stand-in). The caller keeps it
// alive while it is installed.
void SetClipAudio(IClipAudio* audio);

} // namespace vx::misc::anim
