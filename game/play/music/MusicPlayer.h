#pragma once
// The music player of a running game: the sound bed of every scene on one
// line (a background list named after the main scene, a music list now and
// then), an events list named after the scene + "_events", and the loop
// sounds that scripts attach to background lists. Lists are declared in
// "properties/music.xml". The game window creates the player when a game
// starts (or a level changes without one) and destroys it on the way back to
// the main menu; the application updates it once a frame; its state is a
// block of the saved game.
#include "core/misc/ICallBack.h"
#include "game/play/music/MusicFades.h"
#include "game/play/music/MusicLine.h"
#include "game/play/music/PlayList.h"
#include "scene/SaveStream.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace vx::core {
class CSettingsGroup;
} // namespace vx::core

namespace game {

class CMusicPlayer final : public ICallBack {
public:
    static constexpr std::int32_t kSaveSize = 128;
    static constexpr const char* kFileName = "properties/music.xml";
    static constexpr const char* kDefaultMusic = "gameplay_music_horror";

    // Reads "properties/music.xml" and makes the player the instance
    // (nothing when one exists).
    static void Create();
    // The same from the text of such a file.
    static void CreateFromText(std::string_view xml);
    // The line goes first, then the player's own fades end, then the lists.
    // Nothing when there is none.
    static void Destroy();
    // Null while no music player exists.
    static CMusicPlayer* Instance();

    // The lists are the children of the document's root element.
    explicit CMusicPlayer(const vx::core::CSettingsGroup& document);
    ~CMusicPlayer() override;
    CMusicPlayer(const CMusicPlayer&) = delete;
    CMusicPlayer& operator=(const CMusicPlayer&) = delete;

    void OnCallBack(std::uintptr_t) override {}

    // Empty clears the line's slot; a name no list has is ignored.
    void SetMusic(const char* name);
    void SetBack(const char* name);
    // A known name starts that events list at once; any other name fades
    // the current one out.
    void SetEvents(const char* name);
    // Attaches a loop sound to a background list (add) or fades it out.
    void SetLoopSound(bool add, const char* list, const char* sound, bool play, bool fadeIn);
    // true fades everything out (a cut-scene, the way to the menu); false
    // only clears the mark.
    void SetStopped(bool stopped);
    bool IsStopped() const { return m_Stopped; }
    // The last music list given while the line ran; kept over a stop.
    std::string GetMusicName() const;
    // Starts the line, or once its fades have ended.
    void RestartMusic();
    // seconds: the game's frame time.
    void Update(float seconds);

    // What the saved game's header reserves for the block.
    std::int32_t GetSaveSize() const { return kSaveSize; }
    // The exact number of bytes Save writes now; it can exceed the reserved
    // size (each list with loop sounds adds to it), so the image is sized
    // from this.
    std::int32_t GetSaveBytes() const;
    // The music name, then the background lists' loop sounds.
    void Save(ka::CSaveWriter& writer) const;
    // False, with nothing changed, when the block is damaged (a count beyond
    // it); nothing is read outside the reader.
    bool Load(ka::CSaveReader& reader);

    IPlayList* FindMusicList(const char* name) const;
    IPlayList* FindBackList(const char* name) const;
    IPlayList* FindEventsList(const char* name) const;
    void AddFade(std::unique_ptr<IFadeMusic> fade);
    // The running fade of the current events list, or null.
    CFadeMusic* FindEventsFade() const { return FindMusicFade(m_Fades, m_Events); }

    // ---- The state, as tests read it ----
    CMusicLine* GetLine() const { return m_Line.get(); }
    IPlayList* GetEvents() const { return m_Events; }
    bool HasFades() const { return !m_Fades.empty(); }
    bool IsRestartPending() const { return m_RestartPending; }
    // The names of the background list the line holds or fades over to,
    // and of the events list; empty without one.
    std::string GetBackName() const;
    std::string GetEventsName() const;

private:
    using ListTable = std::map<std::string, std::unique_ptr<IPlayList>>;

    void LoadDeclarations(const vx::core::CSettingsGroup& document);

    ListTable m_MusicLists;
    ListTable m_BackLists;
    ListTable m_EventLists;
    IPlayList* m_Events = nullptr;
    std::unique_ptr<CMusicLine> m_Line;
    MusicFades m_Fades;
    bool m_Stopped = false;
    bool m_RestartPending = false;
};

} // namespace game
