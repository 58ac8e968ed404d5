#include "game/play/music/MusicLine.h"

#include <algorithm>
#include <cmath>

namespace game {

CMusicLine::CMusicLine(CMusicPlayer* owner) : IPlayList("line", owner, 1.0f) {}

CMusicLine::~CMusicLine() = default;

ka::KeyString CMusicLine::GetMusicListName() const { return m_Music ? m_Music->GetName() : ka::KeyString(); }

void CMusicLine::SetMusicList(IPlayList* list)
{
    if (list)
        m_MusicName = list->GetName();
    else if (m_IsPlaying)
        m_MusicName.Clear();
    SetSlot(m_Music, list);
}

void CMusicLine::SetBackList(IPlayList* list) { SetSlot(m_Back, list); }

void CMusicLine::SetSlot(IPlayList*& slot, IPlayList* list)
{
    // A switch while the slot fades out only changes what comes after the
    // fade, so the last list given is the one that plays.
    if (CFadeMusic* fade = FindFade(slot)) {
        fade->SetTarget(list);
        return;
    }
    if (!slot || slot == list) {
        const bool isNew = slot != list;
        slot = list;
        if (!list) return;
        if (isNew) list->SetVolume(kLevel, 0.0f);
        list->SetListener(this);
        return;
    }
    m_Fades.push_back(std::make_unique<CFadeMusic>(slot, list, this));
}

void CMusicLine::Stop()
{
    m_IsPlaying = false;
    SetBackList(nullptr);
    SetMusicList(nullptr);
}

void CMusicLine::ArmBackTimer()
{
    m_BackTimerOn = true;
    m_BackTime = 0;
}

void CMusicLine::Start()
{
    // A line without lists does not run: the lists given to it later would
    // never start (a new game restarts the music before its first scene
    // names the background).
    if (m_IsPlaying || (!m_Back && !m_Music)) return;
    m_IsPlaying = true;
    // A list that is already playing is not started a second time.
    if (m_Back && !FindFade(m_Back)) {
        if (!m_BackTimerOn) ArmBackTimer();
        if (!m_Back->IsPlaying()) m_Back->Start();
    } else if (m_Music && !m_Music->IsPlaying()) {
        m_Music->Start();
    }
}

void CMusicLine::OnCallBack(std::uintptr_t argument)
{
    if (!m_IsPlaying) return;
    IPlayList* list = reinterpret_cast<IPlayList*>(argument);
    if (!list) return;
    if (list == m_Back) {
        m_Back->Next();
    } else if (list == m_Music) {
        if (m_Back) {
            ArmBackTimer();
            m_Back->SetVolume(kLevel, kFadeSeconds);
            // Under the music it went on at a low level: it rises, not restarts.
            if (!m_Back->IsPlaying()) m_Back->Start();
        } else {
            m_Music->Start();
        }
    }
}

void CMusicLine::Update(float seconds)
{
    if (m_IsPlaying) {
        const float ms = std::clamp(seconds * 1000.0f, 0.0f, static_cast<float>(kMaxFrameMs));
        m_BackTime += static_cast<std::int32_t>(std::lround(ms));
        if (m_BackTime > kBackTimeMs && m_BackTimerOn) {
            m_BackTimerOn = false;
            m_BackTime = 0;
            if (m_Music) {
                if (m_Back) m_Back->SetVolume(kUnderMusicLevel, kFadeSeconds);
                if (!m_Music->IsPlaying()) m_Music->Start();
            }
        }
    }
    if (m_IsPlaying && !m_Back && m_Music && !FindFade(m_Music)) m_Music->ChainBefore(kChainLeadMs);
    if (m_Music) m_Music->Update(seconds);
    if (m_Back) m_Back->Update(seconds);
    RunMusicFades(m_Fades, seconds);
}

} // namespace game
