#pragma once
// The music player's fades, each 0.5 s long. CFadeMusic fades the list in a
// place (a slot of the line, or the player's events place) out and hands the
// place to its target when the old list has gone silent; CFadeLoop fades a
// removed loop sound out and deletes it.
#include "core/misc/ICallBack.h"
#include "game/play/music/MusicTrack.h"

#include <memory>
#include <vector>

namespace game {

class CFadeMusic;
class IPlayList;

class IFadeMusic : public ICallBack {
public:
    static constexpr float kDuration = 0.5f;

    void OnCallBack(std::uintptr_t) override {}
    // The end action runs in the update that first passes the duration.
    virtual void Update(float seconds);
    virtual void OnDone() = 0;
    virtual CFadeMusic* AsMusicFade() { return nullptr; }

    bool IsDone() const { return m_Done; }
    float GetTime() const { return m_Time; }
    // Runs the end action now unless it ran.
    void Finish();

protected:
    float m_Duration = kDuration;
    float m_Time = 0.0f;
    bool m_Done = false;
};

using MusicFades = std::vector<std::unique_ptr<IFadeMusic>>;

// Once per frame: the fades before the first finished one are updated, and
// that finished one is deleted.
void RunMusicFades(MusicFades& fades, float seconds);
// The running fade of the list that is in this place now, or null.
CFadeMusic* FindMusicFade(const MusicFades& fades, IPlayList* const& slot);

class CFadeMusic final : public IFadeMusic {
public:
    // startGate: the target starts only while this list plays (the line, so
    // a stopped line starts nothing); null starts it always.
    CFadeMusic(IPlayList*& slot, IPlayList* target, const IPlayList* startGate);

    void Update(float seconds) override;
    void OnDone() override;
    CFadeMusic* AsMusicFade() override { return this; }

    IPlayList* const* GetSlot() const { return m_Slot; }
    IPlayList* GetFaded() const { return m_Faded; }
    IPlayList* GetTarget() const { return m_Target; }
    void SetTarget(IPlayList* target) { m_Target = target; }

private:
    IPlayList** m_Slot;
    IPlayList* m_Faded;
    IPlayList* m_Target;
    ICallBack* m_SavedListener;
    const IPlayList* m_StartGate;
};

class CFadeLoop final : public IFadeMusic {
public:
    explicit CFadeLoop(std::unique_ptr<IMusicTrack> sound);

    void Update(float seconds) override;
    void OnDone() override;
    const IMusicTrack* GetSound() const { return m_Sound.get(); }

private:
    std::unique_ptr<IMusicTrack> m_Sound;
};

} // namespace game
