/*
 * Times fades and runs the end action of each once, when its time passes the duration or Finish is
 * called. RunMusicFades drives them; a fade that ends during a call stays in the vector, marked
 * done, until a later call erases it. CFadeMusic keeps the address of the place, so the place must
 * outlive it.
 */
#include "game/play/music/MusicFades.h"

#include "game/play/music/PlayList.h"

namespace game {

// ---- IFadeMusic ----

void IFadeMusic::Update(float seconds)
{
    if (m_Done) return;
    m_Time += seconds;
    // Strictly greater: at exactly 0.5 s the fade still runs.
    if (m_Time > m_Duration) Finish();
}

void IFadeMusic::Finish()
{
    if (m_Done) return;
    // Set before the end action, so a nested Finish does nothing.
    m_Done = true;
    OnDone();
}

void RunMusicFades(MusicFades& fades, float seconds)
{
    for (std::size_t i = 0; i < fades.size(); ++i) {
        if (fades[i]->IsDone()) {
            fades.erase(fades.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
        fades[i]->Update(seconds);
    }
}

CFadeMusic* FindMusicFade(const MusicFades& fades, IPlayList* const& slot)
{
    for (const std::unique_ptr<IFadeMusic>& fade : fades) {
        CFadeMusic* music = fade->AsMusicFade();
        // A finished fade has handed its place on already.
        if (music && !music->IsDone() && music->GetSlot() == &slot && music->GetFaded() == slot) return music;
    }
    return nullptr;
}

// ---- CFadeMusic ----

CFadeMusic::CFadeMusic(IPlayList*& slot, IPlayList* target, const IPlayList* startGate)
    : m_Slot(&slot),
      m_Faded(slot),
      m_Target(target),
      m_SavedListener(slot ? slot->GetListener() : nullptr),
      m_StartGate(startGate)
{
    // The old listener was read in the initializers, before Attach; OnDone passes it to the
    // target.
    if (m_Faded) m_Faded->Attach(this);
}

void CFadeMusic::Update(float seconds)
{
    // The list in the place is updated by the place's owner.
    if (m_Faded && m_Faded != *m_Slot) m_Faded->Update(seconds);
    // The checks keep one list from being updated twice in a frame.
    if (m_Target && m_Target != m_Faded && m_Target != *m_Slot) m_Target->Update(seconds);
    IFadeMusic::Update(seconds);
}

void CFadeMusic::OnDone()
{
    if (m_Faded) m_Faded->Silence();
    // The events place may have been given another list directly; it stays.
    if (*m_Slot != m_Faded) return;
    if (m_Target && m_Faded) m_Target->SetVolume(m_Faded->GetLevel(), 0.0f);
    *m_Slot = m_Target;
    if (!m_Target) return;
    m_Target->SetListener(m_SavedListener);
    if (!m_StartGate || m_StartGate->IsPlaying()) m_Target->Start();
}

// ---- CFadeLoop ----

CFadeLoop::CFadeLoop(std::unique_ptr<IMusicTrack> sound) : m_Sound(std::move(sound))
{
    // The sound must not be null here.
    m_Sound->SetCallBack(nullptr);
    m_Sound->SetVolume(0.0f, kDuration);
}

void CFadeLoop::Update(float seconds)
{
    // Null once the end action has run and the fade waits to be erased.
    if (m_Sound) m_Sound->Update();
    IFadeMusic::Update(seconds);
}

void CFadeLoop::OnDone()
{
    m_Sound->Stop();
    m_Sound.reset();
}

} // namespace game
