/*
 * Keeps the one IClipAudio implementation that GetClipAudio hands out. It starts as a silent
 * object whose calls do nothing and report failure, and SetClipAudio swaps it, so callers need no
 * null check.
 */
#include "anim/ClipAudio.h"

namespace vx::misc::anim {

namespace {

// No audio manager yet: nothing plays, nothing is known.
class CSilentClipAudio final : public IClipAudio {
public:
    int PlaySound(const CHashedString&, float, float, int, int, float) override { return 0; }
    bool StopSound(int, float) override { return false; }
    bool PauseSound(int, bool) override { return false; }
    bool SeekSound(int, float) override { return false; }
    bool SetSoundVolume(int, float, float, float) override { return false; }
    bool IsSoundAlive(int) override { return false; }
    float GetSoundTypeVolume(int) override { return 0.0f; }
    int GetSoundTypeRepeat(const CHashedString&) override { return 0; }
    // The interface's value for a length not known yet, where 0 would claim an empty sound.
    float GetSoundTypeLength(const CHashedString&) override { return -1.0f; }
    float GetSoundLength(int) override { return 0.0f; }
};

// Static, so falling back to it needs no allocation.
CSilentClipAudio g_Silent;
IClipAudio* g_Audio = &g_Silent;

} // namespace

IClipAudio& GetClipAudio() { return *g_Audio; }

void SetClipAudio(IClipAudio* audio) { g_Audio = audio ? audio : &g_Silent; }

} // namespace vx::misc::anim
