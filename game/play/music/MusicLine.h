#pragma once
// The music line: the place of the current background list and of the
// current music list. The background plays over and over; every two minutes
// of game time a music track starts over it while the background drops to
// 20; when the track ends the background comes back to 100. A list given to
// a slot that holds another one fades the old one out first; the new one
// starts when the old one is silent.
#include "game/play/music/MusicFades.h"
#include "game/play/music/PlayList.h"

namespace game {

class CMusicLine final : public IPlayList {
public:
    static constexpr std::int32_t kBackTimeMs = 120000;
    static constexpr float kLevel = 100.0f;
    static constexpr float kUnderMusicLevel = 20.0f;
    // The most one frame moves the background timer.
    static constexpr std::int32_t kMaxFrameMs = 100;
    // Without a background the music list runs on by itself: its next track
    // starts this long before the current one ends, a few frames early, so
    // the end is never noticed after it has passed.
    static constexpr int kChainLeadMs = 80;

    explicit CMusicLine(CMusicPlayer* owner);
    // The fades go with the line, without their end action.
    ~CMusicLine() override;

    // argument: the list whose track ended.
    void OnCallBack(std::uintptr_t argument) override;
    void Start() override;
    void Next() override {}
    void Update(float seconds) override;

    void SetMusicList(IPlayList* list);
    void SetBackList(IPlayList* list);
    // Both slots fade out; the music's name stays for a later resume.
    void Stop();

    IPlayList* GetMusicList() const { return m_Music; }
    IPlayList* GetBackList() const { return m_Back; }
    // The list the slot holds, or while it fades out the one that follows.
    IPlayList* GetComingMusicList() const { return Coming(m_Music); }
    IPlayList* GetComingBackList() const { return Coming(m_Back); }
    ka::KeyString GetMusicListName() const;
    const ka::KeyString& GetLastMusicName() const { return m_MusicName; }
    bool HasFades() const { return !m_Fades.empty(); }
    // The running fade of that slot's list, or null.
    CFadeMusic* FindFade(IPlayList* const& slot) const { return FindMusicFade(m_Fades, slot); }
    std::int32_t GetBackTime() const { return m_BackTime; }
    bool IsBackTimerOn() const { return m_BackTimerOn; }

private:
    IPlayList* Coming(IPlayList* const& slot) const
    {
        const CFadeMusic* fade = FindFade(slot);
        return fade ? fade->GetTarget() : slot;
    }
    void SetSlot(IPlayList*& slot, IPlayList* list);
    void ArmBackTimer();

    IPlayList* m_Music = nullptr;
    IPlayList* m_Back = nullptr;
    MusicFades m_Fades;
    ka::KeyString m_MusicName;
    std::int32_t m_BackTime = 0;
    bool m_BackTimerOn = false;
};

} // namespace game
