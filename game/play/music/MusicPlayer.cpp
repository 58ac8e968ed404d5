/*
 * Holds the single music player. It builds background, music and event lists from a settings
 * document, plays the first two through the line and an event list in a place of its own, and
 * saves the music name and the loop sounds. A request names a list, which is looked up in the
 * table of its type; changes that need a fade finish over later Update calls. The tables own the
 * lists, while the line, the events place and the fades hold plain pointers to them, so the lists
 * must be destroyed last.
 */
#include "game/play/music/MusicPlayer.h"

#include "core/log/Log.h"
#include "core/settings/SettingsGroup.h"

#include <vector>

namespace game {

namespace {

constexpr const char* kChannel = "game";
// A saved name is counted with this fixed size whatever its length, so block sizes follow from the
// number of names alone.
constexpr std::int32_t kNameBytes = static_cast<std::int32_t>(ka::kSavedNameSize);
constexpr std::int32_t kCountBytes = 4;

std::unique_ptr<CMusicPlayer> g_Instance;

// A null name becomes an empty one, since a std::string must not be built from null.
std::string Text(const char* name) { return name ? name : ""; }

IPlayList* Find(const std::map<std::string, std::unique_ptr<IPlayList>>& table, const char* name)
{
    const auto it = table.find(Text(name));
    return it == table.end() ? nullptr : it->second.get();
}

// The block as read, before any of it is applied.
struct SavedMusic {
    ka::KeyString music;
    struct List {
        ka::KeyString name;
        std::vector<ka::KeyString> sounds;
    };
    std::vector<List> lists;
};

// A count that the rest of the block cannot hold is damage.
bool ReadCount(ka::CSaveReader& reader, std::int32_t entryBytes, std::int32_t& count)
{
    // entryBytes is the smallest size of one entry. With 70 bytes left and 20 per entry, 70 / 20
    // allows at most 3. Dividing the rest, rather than multiplying the count, cannot overflow on a
    // huge count.
    count = reader.ReadInt32();
    return !reader.Failed() && count >= 0 && count <= reader.GetRemaining() / entryBytes;
}

// Reads the music name, the number of lists, then for each list its name, its number of sounds and
// their names. Save must write the same order. On false, saved may be partly filled and must not
// be used.
bool ReadBlock(ka::CSaveReader& reader, SavedMusic& saved)
{
    saved.music = reader.ReadName();
    std::int32_t lists = 0;
    // A list without sounds still takes a name and a count, which makes that the smallest entry.
    if (!ReadCount(reader, kNameBytes + kCountBytes, lists)) return false;
    for (std::int32_t i = 0; i < lists; ++i) {
        SavedMusic::List list;
        list.name = reader.ReadName();
        std::int32_t sounds = 0;
        if (!ReadCount(reader, kNameBytes, sounds)) return false;
        for (std::int32_t j = 0; j < sounds; ++j) list.sounds.push_back(reader.ReadName());
        if (reader.Failed()) return false;
        saved.lists.push_back(std::move(list));
    }
    return !reader.Failed();
}

} // namespace

// A missing or malformed file is logged by the loader; none of it is used,
// so every lookup fails and the line stays silent.
void CMusicPlayer::Create()
{
    // The first creation stays until Destroy; another call before that changes nothing.
    if (g_Instance) return;
    vx::core::CSettingsGroup document;
    const bool loaded = document.LoadXml(kFileName);
    g_Instance = std::make_unique<CMusicPlayer>(loaded ? document : *vx::core::CSettingsGroup::EmptyGroup());
}

void CMusicPlayer::CreateFromText(std::string_view xml)
{
    if (g_Instance) return;
    vx::core::CSettingsGroup document;
    const bool loaded = document.ParseXmlText(xml);
    g_Instance = std::make_unique<CMusicPlayer>(loaded ? document : *vx::core::CSettingsGroup::EmptyGroup());
}

void CMusicPlayer::Destroy() { g_Instance.reset(); }

CMusicPlayer* CMusicPlayer::Instance() { return g_Instance.get(); }

CMusicPlayer::CMusicPlayer(const vx::core::CSettingsGroup& document)
{
    // The lists receive this pointer while the player is still being built, when Instance() still
    // returns null.
    LoadDeclarations(document);
    m_Line = std::make_unique<CMusicLine>(this);
}

CMusicPlayer::~CMusicPlayer()
{
    // The line's fades work on lists and end with it, without their end
    // action; the player's own fades end properly while the lists still exist.
    m_Line.reset();
    for (std::unique_ptr<IFadeMusic>& fade : m_Fades) fade->Finish();
    m_Fades.clear();
    // Cleared only after the fades have finished, because the end action of an events fade writes
    // its target into this place.
    m_Events = nullptr;
    m_MusicLists.clear();
    m_BackLists.clear();
    m_EventLists.clear();
}

void CMusicPlayer::LoadDeclarations(const vx::core::CSettingsGroup& document)
{
    using vx::core::SettingsKey;
    // The first child is the root element; each of its children declares one list, and the
    // children of that are its tracks.
    const vx::core::CSettingsGroupPtr root = document.FindFirstChild();
    if (!root) return;
    for (const vx::core::CSettingsGroupPtr& element : root->GetChildren()) {
        const std::string& type = element->GetValue(SettingsKey("type"));
        const std::string& name = element->GetValue(SettingsKey("name"));
        const std::string& volumeText = element->GetValue(SettingsKey("vol"));
        float volume = 1.0f;
        if (!volumeText.empty() && !vx::core::CSettingsGroup::ParseFloatValue(volumeText, volume)) {
            vx::core::CLog::Instance().Write(kChannel, vx::core::CLog::Warning,
                                             "%s: list '%s' has the volume '%s', 1 is taken", kFileName, name.c_str(),
                                             volumeText.c_str());
            // Set again, so the result does not depend on what the failed parse left in the
            // variable.
            volume = 1.0f;
        }
        std::unique_ptr<IPlayList> list;
        ListTable* table = nullptr;
        if (type == "back") {
            list = std::make_unique<CPlayList>(name.c_str(), this, volume);
            table = &m_BackLists;
        } else if (type == "music") {
            list = std::make_unique<CMusicPlayList>(name.c_str(), this, volume);
            table = &m_MusicLists;
        } else if (type == "events") {
            list = std::make_unique<CEventPlayList>(name.c_str(), this, volume);
            table = &m_EventLists;
        } else {
            vx::core::CLog::Instance().Write(kChannel, vx::core::CLog::Warning,
                                             "%s: list '%s' has the unknown type '%s' and is left out", kFileName,
                                             name.c_str(), type.c_str());
            continue;
        }
        for (const vx::core::CSettingsGroupPtr& track : element->GetChildren())
            list->AddTrack(track->GetValue(SettingsKey("name")).c_str(), 0.0f);
        // The first declaration of a name wins within its type. The same name may appear once in
        // each of the three tables.
        if (!table->emplace(name, std::move(list)).second)
            vx::core::CLog::Instance().Write(kChannel, vx::core::CLog::Warning, "%s: a second %s list '%s' is left out",
                                             kFileName, type.c_str(), name.c_str());
    }
}

IPlayList* CMusicPlayer::FindMusicList(const char* name) const { return Find(m_MusicLists, name); }
IPlayList* CMusicPlayer::FindBackList(const char* name) const { return Find(m_BackLists, name); }
IPlayList* CMusicPlayer::FindEventsList(const char* name) const { return Find(m_EventLists, name); }

void CMusicPlayer::AddFade(std::unique_ptr<IFadeMusic> fade) { m_Fades.push_back(std::move(fade)); }

// An empty or null name clears the music slot; an unknown name leaves the current music as it is.
void CMusicPlayer::SetMusic(const char* name)
{
    if (Text(name).empty())
        m_Line->SetMusicList(nullptr);
    else if (IPlayList* list = FindMusicList(name))
        m_Line->SetMusicList(list);
}

void CMusicPlayer::SetBack(const char* name)
{
    if (Text(name).empty())
        m_Line->SetBackList(nullptr);
    else if (IPlayList* list = FindBackList(name))
        m_Line->SetBackList(list);
}

// Unlike SetMusic and SetBack, an unknown name has the same effect as an empty one: the current
// events list fades out.
void CMusicPlayer::SetEvents(const char* name)
{
    // A found list takes the place and starts at once, without waiting for a fade.
    if (IPlayList* list = FindEventsList(name)) {
        // A list set while the place fades out is what the place keeps.
        if (CFadeMusic* fade = FindEventsFade()) fade->SetTarget(list);
        // If this is another list than the fading one, the fade's end finds the place changed and
        // leaves it alone. If it is the same list, the end silences it and, as it is now the
        // target, starts it again.
        m_Events = list;
        list->Start();
        return;
    }
    if (!m_Events) return;
    // A fade already running only loses its target, so the place ends up empty and no second fade
    // is made for the same list.
    if (CFadeMusic* fade = FindEventsFade())
        fade->SetTarget(nullptr);
    else
        AddFade(std::make_unique<CFadeMusic>(m_Events, nullptr, nullptr));
}

// Works on any declared background list, whether or not it is the one playing. Removal ignores
// play and fadeIn.
void CMusicPlayer::SetLoopSound(bool add, const char* list, const char* sound, bool play, bool fadeIn)
{
    IPlayList* back = FindBackList(list);
    if (!back) return;
    if (add)
        back->AddLoopSound(sound, play, fadeIn);
    else
        back->RemoveLoopSound(sound);
}

void CMusicPlayer::SetStopped(bool stopped)
{
    if (stopped) {
        // Stop marks the line as not playing before it clears the music slot, which is why the
        // line keeps the last music name for Save and GetMusicName.
        m_Line->Stop();
        SetEvents("");
    }
    // While set, a pending restart waits in Update. Clearing it starts nothing by itself.
    m_Stopped = stopped;
}

std::string CMusicPlayer::GetMusicName() const { return m_Line->GetLastMusicName().CStr(); }

std::string CMusicPlayer::GetBackName() const
{
    // During a fade this is the list that follows, not the one still heard; GetEventsName reports
    // the list in the place even while it fades.
    const IPlayList* back = m_Line->GetComingBackList();
    return back ? back->GetName().CStr() : "";
}

std::string CMusicPlayer::GetEventsName() const { return m_Events ? m_Events->GetName().CStr() : ""; }

void CMusicPlayer::RestartMusic()
{
    // During a fade a slot still holds the old list, so the start is put off and Update tries
    // again.
    if (m_Line->HasFades()) {
        m_RestartPending = true;
        return;
    }
    m_RestartPending = false;
    m_Line->Start();
}

void CMusicPlayer::Update(float seconds)
{
    // Also waits for the player's own fades. RestartMusic then checks the line's fades and sets
    // the flag again if any are left, so the attempt repeats on later frames.
    if (m_RestartPending && m_Fades.empty() && !m_Stopped) {
        m_RestartPending = false;
        RestartMusic();
    }
    if (m_Events) m_Events->Update(seconds);
    m_Line->Update(seconds);
    // Runs after the events list was updated above; a fade skips the list that is in its place, so
    // that list moves once per frame.
    RunMusicFades(m_Fades, seconds);
}

// Must agree with what Save writes: the music name and the list count, then a name and the sound
// data for each background list that has loop sounds.
std::int32_t CMusicPlayer::GetSaveBytes() const
{
    std::int32_t bytes = kNameBytes + kCountBytes;
    for (const auto& [name, list] : m_BackLists)
        if (list->HasLoopSounds()) bytes += kNameBytes + list->GetLoopSoundsSaveBytes();
    return bytes;
}

void CMusicPlayer::Save(ka::CSaveWriter& writer) const
{
    // Once stopped, the music slot fades to empty, so the name the line remembers is saved
    // instead.
    writer.WriteName(m_Stopped ? m_Line->GetLastMusicName() : m_Line->GetMusicListName());
    std::int32_t lists = 0;
    // The count comes before the entries, so the lists are walked twice with the same condition.
    // If two of three lists have loop sounds, 2 is written, followed by two entries.
    for (const auto& [name, list] : m_BackLists)
        if (list->HasLoopSounds()) ++lists;
    writer.WriteInt32(lists);
    for (const auto& [name, list] : m_BackLists) {
        if (!list->HasLoopSounds()) continue;
        writer.WriteName(list->GetName());
        list->SaveLoopSounds(writer);
    }
}

bool CMusicPlayer::Load(ka::CSaveReader& reader)
{
    SavedMusic saved;
    // The whole block is read before anything is applied, so a damaged one leaves the player
    // unchanged.
    if (!ReadBlock(reader, saved)) {
        vx::core::CLog::Instance().Write(kChannel, vx::core::CLog::Warning,
                                         "music player: the saved music block is damaged");
        return false;
    }
    // An empty saved name selects the default music. Background lists the block does not name are
    // not touched here.
    SetMusic(saved.music.IsEmpty() ? kDefaultMusic : saved.music.CStr());
    // The sounds of a list this game does not declare are dropped.
    for (const SavedMusic::List& list : saved.lists)
        if (IPlayList* back = FindBackList(list.name.CStr())) back->LoadLoopSounds(list.sounds);
    return true;
}

} // namespace game
