/*
 * Runs the track lists of the music player, one class per way of choosing the next track. Starting
 * a background or music list leads to PlayTrack, which makes the list the track's listener; Update
 * drives the current track, and its end comes back through OnCallBack and goes on to the list's
 * own listener. Attach begins a fade-out by pointing the track straight at another listener, and
 * Silence finishes it. m_IsPlaying decides whether end notices and new events still count.
 */
#include "game/play/music/PlayList.h"

#include "core/misc/Random.h"
#include "game/play/RandomFloat.h"
#include "game/play/music/MusicFades.h"
#include "game/play/music/MusicPlayer.h"

#include <algorithm>

namespace game {

namespace {
constexpr float kFullVolume = 100.0f;
} // namespace

// ---- IPlayList ----

IPlayList::IPlayList(const char* name, CMusicPlayer* owner, float volume)
    : m_Owner(owner), m_Name(name ? name : ""), m_Volume(volume)
{}

IPlayList::~IPlayList() = default;

IMusicTrack* IPlayList::GetCurrentTrack() const
{
    return m_Current < m_Tracks.size() ? m_Tracks[m_Current].get() : nullptr;
}

void IPlayList::Attach(ICallBack* listener)
{
    m_Listener = listener;
    if (IMusicTrack* track = GetCurrentTrack()) {
        track->SetCallBack(listener);
        track->SetVolume(0.0f, kFadeSeconds);
    }
    for (LoopSound& loop : m_LoopSounds) loop.player->SetVolume(0.0f, kFadeSeconds);
    // From here the list's own OnCallBack would swallow the end of the track, which is why the
    // listener was set on the track itself above.
    m_IsPlaying = false;
}

void IPlayList::Update(float)
{
    if (IMusicTrack* track = GetCurrentTrack()) track->Update();
    for (LoopSound& loop : m_LoopSounds) loop.player->Update();
}

void IPlayList::SetVolume(float level, float fadeSeconds)
{
    // Kept even without a current track: PlayTrack reads it at the next start.
    m_Level = level;
    if (IMusicTrack* track = GetCurrentTrack()) track->SetVolume(GetVolume(), fadeSeconds);
}

void IPlayList::AddTrack(const char* soundId, float loopSeconds)
{
    std::unique_ptr<IMusicTrack> track = MakeMusicTrack(ka::KeyString(soundId ? soundId : ""));
    track->SetCallBack(this);
    // The sound player counts loops in milliseconds.
    if (loopSeconds != 0.0f) track->SetLoop(true, loopSeconds * 1000.0f);
    m_Tracks.push_back(std::move(track));
    // No track is current until PlayTrack picks one. An events list relies on this to begin with
    // track 0.
    m_Current = m_Tracks.size();
}

void IPlayList::AddLoopSound(const char* soundId, bool play, bool fadeIn)
{
    const ka::KeyString id(soundId ? soundId : "");
    for (const LoopSound& loop : m_LoopSounds)
        if (loop.id == id) return;
    std::unique_ptr<IMusicTrack> player = MakeMusicTrack(id);
    player->SetLoop(true, 0.0f);
    // A volume only holds once the sound has started.
    if (play) player->Play();
    if (fadeIn) {
        player->SetVolume(0.0f, 0.0f);
        player->SetVolume(kFullVolume, kFadeSeconds);
    } else {
        player->SetVolume(kFullVolume, 0.0f);
    }
    player->SetCallBack(this);
    m_LoopSounds.push_back({id, std::move(player)});
}

void IPlayList::RemoveLoopSound(const char* soundId)
{
    const ka::KeyString id(soundId ? soundId : "");
    const auto it =
        std::find_if(m_LoopSounds.begin(), m_LoopSounds.end(), [&](const LoopSound& loop) { return loop.id == id; });
    if (it == m_LoopSounds.end()) return;
    // Taken out before the erase, which would destroy the player with its entry; the fade then
    // owns it.
    std::unique_ptr<IMusicTrack> player = std::move(it->player);
    m_LoopSounds.erase(it);
    if (m_Owner)
        m_Owner->AddFade(std::make_unique<CFadeLoop>(std::move(player)));
    else
        player->Stop();
}

void IPlayList::PauseLoopSounds()
{
    for (LoopSound& loop : m_LoopSounds) loop.player->Pause();
}

void IPlayList::ResumeLoopSounds()
{
    for (LoopSound& loop : m_LoopSounds) {
        loop.player->Resume();
        // Attach took the volume to 0, so after a fade-out resuming alone would stay silent.
        loop.player->SetVolume(kFullVolume, kFadeSeconds);
    }
}

void IPlayList::SaveLoopSounds(ka::CSaveWriter& writer) const
{
    writer.WriteInt32(static_cast<std::int32_t>(m_LoopSounds.size()));
    for (const LoopSound& loop : m_LoopSounds) writer.WriteName(loop.id);
}

std::int32_t IPlayList::GetLoopSoundsSaveBytes() const
{
    // Must match SaveLoopSounds: 4 bytes for the count, then kSavedNameSize per id.
    return 4 + static_cast<std::int32_t>(m_LoopSounds.size() * ka::kSavedNameSize);
}

void IPlayList::LoadLoopSounds(const std::vector<ka::KeyString>& ids)
{
    for (const ka::KeyString& id : ids) AddLoopSound(id.CStr(), true, false);
    PauseLoopSounds();
}

void IPlayList::Silence()
{
    if (IMusicTrack* track = GetCurrentTrack()) {
        track->SetCallBack(nullptr);
        track->Stop();
    }
    PauseLoopSounds();
}

void IPlayList::PlayTrack(std::size_t index, float fadeSeconds)
{
    m_IsPlaying = true;
    m_Current = index;
    IMusicTrack& track = *m_Tracks[index];
    // Attach, Silence and ChainBefore may have pointed the track elsewhere, so each start claims
    // it again.
    track.SetCallBack(this);
    // A track still sounding from an earlier start would go on beside the new one.
    if (track.IsPlaying()) track.Stop();
    track.Play();
    // A fade brings the track in from silence, not from its declared volume.
    if (fadeSeconds > 0.0f) track.SetVolume(0.0f, 0.0f);
    track.SetVolume(GetVolume(), fadeSeconds);
}

// ---- CPlayList ----

void CPlayList::OnCallBack(std::uintptr_t)
{
    if (!m_IsPlaying) return;
    // Cleared before the listener hears of it: if the listener starts the list again from the
    // call, clearing afterwards would undo that.
    m_IsPlaying = false;
    if (m_Listener) m_Listener->OnCallBack(reinterpret_cast<std::uintptr_t>(static_cast<IPlayList*>(this)));
}

void CPlayList::Start()
{
    ResumeLoopSounds();
    if (m_Tracks.empty()) return;
    LoopFirstTrack();
    PlayTrack(0, kFadeSeconds);
}

void CPlayList::Next()
{
    if (m_Tracks.empty()) return;
    LoopFirstTrack();
    PlayTrack(0, 0.0f);
}

void CPlayList::LoopFirstTrack()
{
    // The list only ever replays its first track: looping it in its source
    // leaves no gap where the track would end and start again.
    m_Tracks.front()->SetLoop(true, 0.0f);
}

// ---- CMusicPlayList ----

std::size_t CMusicPlayList::ChooseTrack(std::size_t count, vx::core::CRandom& random)
{
    if (count == 0) return 0;
    // Adding 0.5 and cutting the fraction rounds to the nearest index. With 4 tracks the draw runs
    // from 0 to 3: 1.7 becomes 2.2 and picks 2, while index 0 gets only draws below 0.5.
    const float draw = RandomFloat(random, 0.0f, static_cast<float>(count - 1)) + 0.5f;
    return std::min(static_cast<std::size_t>(draw), count - 1);
}

void CMusicPlayList::OnCallBack(std::uintptr_t)
{
    if (!m_IsPlaying) return;
    if (IMusicTrack* track = GetCurrentTrack()) track->Stop();
    m_IsPlaying = false;
    if (m_Listener) m_Listener->OnCallBack(reinterpret_cast<std::uintptr_t>(static_cast<IPlayList*>(this)));
}

void CMusicPlayList::Start()
{
    ResumeLoopSounds();
    Next();
}

void CMusicPlayList::Next()
{
    if (m_Tracks.empty()) return;
    PlayTrack(ChooseTrack(m_Tracks.size(), vx::core::CRandom::Instance()), kFadeSeconds);
}

void CMusicPlayList::ChainBefore(int leadMs)
{
    IMusicTrack* track = GetCurrentTrack();
    if (!m_IsPlaying || !track || !track->IsPlaying()) return;
    const int length = track->GetLength();
    // With leadMs 200 and a length of 60000, position 59700 leaves 300 and waits; 59900 leaves 100
    // and chains.
    if (length <= 0 || length - track->GetPosition() > leadMs) return;
    // The ending sound plays out on its own; a pick of the same track starts
    // a second sound of it beside the first.
    track->SetCallBack(nullptr);
    m_Current = ChooseTrack(m_Tracks.size(), vx::core::CRandom::Instance());
    IMusicTrack& next = *m_Tracks[m_Current];
    next.SetCallBack(this);
    // PlayTrack would not do here: it stops a track that still sounds, cutting off the ending when
    // the same one is picked.
    next.Play();
    next.SetVolume(GetVolume(), 0.0f);
}

// ---- CEventPlayList ----

CEventPlayList::CEventPlayList(const char* name, CMusicPlayer* owner, float volume)
    : IPlayList(name, owner, volume), m_NextTime(RandomFloat(kMinPause, kMaxPause))
{
    // The pauses count from construction, without a call to Start.
    m_IsPlaying = true;
}

void CEventPlayList::Update(float seconds)
{
    if (m_Tracks.empty()) return;
    m_Elapsed += seconds;
    if (IMusicTrack* track = GetCurrentTrack()) track->Update();
    // A list that fades out starts no new event.
    if (m_NextTime > m_Elapsed || !m_IsPlaying) return;
    // With 3 tracks m_Current starts at 3, so the order is 0, 1, 2, 0.
    const std::size_t next = m_Current + 1 < m_Tracks.size() ? m_Current + 1 : 0;
    PlayTrack(next, 0.0f);
    // Worked out after PlayTrack, as the length is 0 before a start. At 25 s elapsed, a 4000 ms
    // track and a 12 s pause give 41 s.
    m_NextTime =
        m_Elapsed + static_cast<float>(m_Tracks[next]->GetLength()) / 1000.0f + RandomFloat(kMinPause, kMaxPause);
}

} // namespace game
