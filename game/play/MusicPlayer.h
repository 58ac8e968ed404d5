#pragma once
// The music player of the play lists. It exists while a game runs: the game
// window creates it when a game starts (or a level changes without one) and
// destroys it on the way back to the main menu; the application updates it
// once a frame. Stand-in: it keeps the music's name and plays nothing.
#include "scene/SaveStream.h"

#include <cstdint>
#include <string>

namespace game {

class CMusicPlayer {
public:
    static constexpr std::int32_t kSaveSize = 128;

    // Makes the player the instance (nothing when one exists).
    static void Create();
    // Nothing when there is none.
    static void Destroy();
    // Null while no music player exists.
    static CMusicPlayer* Instance();

    void SetMusic(const char* name);
    const std::string& GetMusicName() const { return m_MusicName; }
    // The background and event lines follow the main scene.
    void SetBack(const char* name) { m_BackName = name ? name : ""; }
    void SetEvents(const char* name) { m_EventsName = name ? name : ""; }
    const std::string& GetBackName() const { return m_BackName; }
    const std::string& GetEventsName() const { return m_EventsName; }
    void RestartMusic();
    void SetStopped(bool stopped) { m_Stopped = stopped; }
    bool IsStopped() const { return m_Stopped; }
    // seconds: the game's frame time.
    void Update(float seconds);
    // What the saved game's header reserves for the block.
    std::int32_t GetSaveSize() const { return kSaveSize; }
    // The exact number of bytes Save writes now; it can exceed the reserved
    // size (each list with loop sounds adds to it), so the image is sized
    // from this.
    std::int32_t GetSaveBytes() const;
    // The music block: the music name, then the background lists' loop
    // sounds. Load returns false when the block is damaged (a count beyond
    // it); nothing is read outside the reader.
    void Save(ka::CSaveWriter& writer) const;
    bool Load(ka::CSaveReader& reader);
    // Attaches a loop sound to a background list (add) or fades it out.
    void SetLoopSound(bool add, const char* list, const char* sound, bool play, bool fadeIn);

private:
    std::string m_MusicName;
    std::string m_BackName;
    std::string m_EventsName;
    bool m_Stopped = false;
};

} // namespace game
