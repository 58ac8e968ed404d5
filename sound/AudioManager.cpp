/*
 * Keeps the declared sound types and the sounds now playing, and works out how loud each of them
 * is. LoadSoundTypes fills the types by id; a start then builds a sound from its type and returns
 * a handle, by which the other calls find it. Stopping only marks or fades a sound: Update, called
 * per frame, removes it and gives up its slot and its place in the priority counts. A sound's gain
 * depends on its own volume, its group, the master volume and the sounds of higher priority, so a
 * change to the shared ones reapplies the gains. Sounds point at their types, so the types must
 * outlive them.
 */
#include "sound/AudioManager.h"

#include "core/files/Files.h"
#include "core/log/Log.h"
#include "platform/Platform.h"
#include "sound/OpenAlPool.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace vx::sound {

namespace {
constexpr std::uint32_t kStatisticsPeriodMs = 5000;

// NaN passes through both comparisons unchanged, so the volume setters test std::isfinite first.
float ClampVolume(float volume) { return std::min(std::max(volume, 0.0f), 100.0f); }

// The by-name and by-handle operations: false or 0 for an absent object.
template <typename Object, typename Action>
bool Apply(Object* object, Action&& action)
{
    if (!object) return false;
    action(*object);
    return true;
}
template <typename T, typename Object, typename Getter>
T Read(const Object* object, Getter&& getter)
{
    // An absent object reads as zero, which a caller cannot tell from a real zero such as a silent
    // sound's volume.
    return object ? static_cast<T>(getter(*object)) : T{};
}

// OpenAL Soft's mixer must stop before the library's own teardown at exit.
void CloseAudioAtExit() { ShutdownOpenAL(true); }

// Made by the first Instance call and deleted only by Reset. At process exit the registered
// handler closes OpenAL, but does not delete the manager.
CAudioManager* g_AudioManager = nullptr;
} // namespace

CAudioManager& CAudioManager::Instance()
{
    if (!g_AudioManager) g_AudioManager = new CAudioManager();
    return *g_AudioManager;
}

// Does nothing once the manager exists, since its constructor has already initialised OpenAL.
void CAudioManager::OpenDeviceAhead()
{
    if (!g_AudioManager) BeginOpeningOpenAL();
}

// References obtained from Instance dangle after this, and the next Instance call builds a manager
// without sound types. The pointer is cleared last, so an Instance call made during the teardown
// does not create a second manager.
void CAudioManager::Reset()
{
    if (!g_AudioManager) return;
    g_AudioManager->Shutdown();
    delete g_AudioManager;
    g_AudioManager = nullptr;
}

CAudioManager::CAudioManager()
{
    core::CTimeSystem& time = core::CTimeSystem::Instance();
    // Start walks from this group up to the root to learn how often the game is paused.
    m_TimeGroup = time.HandleOf(time.CreateGroup("AudioManager", time.GetRootGroup()));
    m_AudioReady = InitOpenAL(true);
    // The static registers the handler once per process, even if Reset and Instance build several
    // managers. Exit handlers run in reverse order, so registering after InitOpenAL puts this one
    // before any that the library registered while it was initialised.
    static const bool closesAtExit = std::atexit(CloseAudioAtExit) == 0;
    static_cast<void>(closesAtExit);
}

// The order matters: sounds go first, because they point into m_SoundTypes and hold slots that
// must be returned while OpenAL is still open. Group and master volumes are kept.
void CAudioManager::Shutdown()
{
    m_Sounds.clear();
    m_Priorities.clear();
    m_SoundTypes.clear();
    ShutdownOpenAL(true);
    m_AudioReady = false;
}

// A clock set in m_Ticks takes the place of the platform's.
std::uint32_t CAudioManager::Ticks() const { return m_Ticks ? m_Ticks() : platform::GetTickCountMs(); }

// ---- Lookups ----

CSoundType* CAudioManager::FindType(const SoundName& id)
{
    // The empty name stands for no type; LoadSoundTypes does not store one under it either.
    if (id.IsEmpty()) return nullptr;
    auto it = m_SoundTypes.find(id);
    return it == m_SoundTypes.end() ? nullptr : &it->second;
}

const CSoundType* CAudioManager::FindType(const SoundName& id) const
{
    // Shares the lookup with the other overload, which changes nothing.
    return const_cast<CAudioManager*>(this)->FindType(id);
}

CSound* CAudioManager::FindSound(std::int32_t handle)
{
    auto it = m_Sounds.find(handle);
    return it == m_Sounds.end() ? nullptr : &it->second;
}

const CSound* CAudioManager::FindSound(std::int32_t handle) const
{
    return const_cast<CAudioManager*>(this)->FindSound(handle);
}

// ---- Loading ----

void CAudioManager::LoadSoundTypes(const CSoundDeclarationTable& table)
{
    SoundDeclaration record;
    for (std::uint32_t i = 0; i < table.GetCount(); ++i) {
        // An unreadable or nameless record is skipped and the rest of the table still loads.
        if (!table.ReadRecord(i, record) || record.id.IsEmpty()) continue;
        CSoundType type;
        if (!type.Open(record.fileName.CStr(), record.maxConcurrent, m_LoadOnDemand || (record.flags & 1u))) {
            // Every start of the sound fails quietly later on: the file is named once here.
            core::CLog::Instance().Write("sound", core::CLog::Warning, "sound \"%s\": file \"%s\" not found",
                                         record.id.CStr(), record.fileName.CStr());
            continue;
        }
        // emplace leaves an existing entry alone, so a group volume set before this table was
        // loaded survives; a new group starts at 100.
        m_Groups.emplace(record.groupTemplate, 100.0f);
        type.SetGroup(record.groupTemplate);
        // The two zeros are time and delay: the declared value holds at once, without a fade.
        type.SetBalance(record.balance, 0.0f, 0.0f);
        type.SetVolume(record.volume, 0.0f, 0.0f);
        type.SetPriority(record.priority);
        type.SetRepeat(record.repeat);
        type.SetPlayDelay(record.playDelay);
        type.SetSpeed(record.speed);
        // A repeated id overwrites the stored type in place, so the type pointers of sounds
        // already playing stay valid.
        m_SoundTypes.insert_or_assign(record.id, type);
    }
}

// ---- Starting and stopping ----

std::int32_t CAudioManager::PlaySound(const SoundName& id, float balance, float volume, int priority, int repeat,
                                      float speed)
{
    // A null group leaves the sound in the group it has from its type.
    return Start(id, nullptr, balance, volume, priority, repeat, speed);
}

std::int32_t CAudioManager::PlaySound(const char* id, float balance, float volume, int priority, int repeat,
                                      float speed)
{
    return id ? Start(SoundId(id), nullptr, balance, volume, priority, repeat, speed) : 0;
}

std::int32_t CAudioManager::PlaySoundInGroup(const SoundName& id, const SoundName& group, float balance, float volume,
                                             int priority, int repeat, float speed)
{
    return Start(id, &group, balance, volume, priority, repeat, speed);
}

// The common path of the play calls. Returns the new handle, or 0 when the type is unknown,
// refuses another start or the sound cannot play.
std::int32_t CAudioManager::Start(const SoundName& id, const SoundId* group, float balance, float volume, int priority,
                                  int repeat, float speed)
{
    CSoundType* type = FindType(id);
    if (!type || !type->CanStart()) return 0;
    // Counted up before Play, so a failed start uses up a number: if 8 fails to play, the next
    // sound gets 9.
    const std::int32_t handle = ++m_LastHandle;
    auto [it, inserted] =
        m_Sounds.emplace(std::piecewise_construct, std::forward_as_tuple(handle), std::forward_as_tuple(*type));
    CSound& sound = it->second;
    // EffectiveGain reads the group, so it must be in place before the sound plays.
    if (group) sound.SetGroup(*group);
    // A failed sound leaves before it is entered in the priority counts, so there is nothing to
    // take back.
    if (!sound.Play(balance, volume, priority, repeat, speed)) {
        m_Sounds.erase(it);
        return 0;
    }
    // A sound started while the game is paused starts paused, once for every
    // pause level above it, and plays with the matching resume.
    int levels = 0;
    // If this group is paused once and its parent twice, the sound is paused 3 times and plays
    // only after 3 resumes.
    for (const core::CTimeGroup* g = m_TimeGroup.Get(); g; g = g->GetParent()) levels += g->GetPauseCount();
    for (int i = 0; i < levels; ++i) sound.Pause();
    // Counted after Play, which is given the priority argument. Update takes the count back when
    // it removes the sound.
    AddPriorityUser(sound.GetPriority());
    return handle;
}

bool CAudioManager::StopSound(std::int32_t handle, float fade)
{
    CSound* sound = FindSound(handle);
    if (!sound) return false;
    // Written as a negated comparison so that NaN becomes 0 along with negative fades.
    if (!(fade > 0.0f)) fade = 0.0f;
    // The volume runs down to 0 over the same time after which the sound stops. The sound stays in
    // m_Sounds until Update finds it stopped, which is why the loops below can call this while
    // they walk the map.
    sound->SetVolume(0.0f, fade, 0.0f);
    sound->Stop(fade);
    return true;
}

void CAudioManager::StopAll(float fade)
{
    for (auto& [handle, sound] : m_Sounds) StopSound(handle, fade);
}

// True when the type exists, even if none of its sounds is playing. Sounds are matched by the
// address of their stored type.
bool CAudioManager::StopSoundsOfType(const SoundName& id, float fade)
{
    const CSoundType* type = FindType(id);
    if (!type) return false;
    for (auto& [handle, sound] : m_Sounds)
        if (sound.GetType() == type) StopSound(handle, fade);
    return true;
}

void CAudioManager::StopGroup(const SoundName& group, float fade)
{
    for (auto& [handle, sound] : m_Sounds)
        if (sound.GetGroup() == group) sound.Stop(fade > 0.0f ? fade : 0.0f);
}

bool CAudioManager::PauseSound(std::int32_t handle, bool pause)
{
    CSound* sound = FindSound(handle);
    if (!sound) return false;
    // Pauses nest: a sound paused twice needs two resumes. No check is made here for the state it
    // is already in.
    if (pause)
        sound->Pause();
    else
        sound->Resume();
    return true;
}

void CAudioManager::PauseAll(bool pause)
{
    for (auto& [handle, sound] : m_Sounds) PauseSound(handle, pause);
}

void CAudioManager::PauseGroup(const SoundName& group, bool pause)
{
    for (auto& [handle, sound] : m_Sounds) {
        // Sounds already in the wanted state are skipped, so repeating the call adds no further
        // pause level, unlike PauseAll.
        if (!(sound.GetGroup() == group) || sound.IsPaused() == pause) continue;
        if (pause)
            sound.Pause();
        else
            sound.Resume();
    }
}

bool CAudioManager::SeekSound(std::int32_t handle, float seconds)
{
    CSound* sound = FindSound(handle);
    if (!sound || !std::isfinite(seconds)) return false;
    // A sound without a slot has nothing to move, yet the call still answers true.
    if (CSoundSlot* slot = sound->GetSlot()) slot->Seek(seconds);
    return true;
}

// ---- Volumes ----

bool CAudioManager::SetSoundVolume(std::int32_t handle, float volume, float time, float delay)
{
    CSound* sound = FindSound(handle);
    if (!sound) return false;
    sound->SetVolume(volume, time, delay);
    // Passes the gain on within this call instead of leaving it to a later one.
    sound->ApplyGain();
    return true;
}

bool CAudioManager::ChangeSoundVolume(std::int32_t handle, float delta, float time, float delay)
{
    return Apply(FindSound(handle), [&](CSound& sound) { sound.ChangeVolume(delta, time, delay); });
}

void CAudioManager::SetGroupVolume(const SoundName& group, float volume)
{
    // Because the empty name is refused, sounds without a group stay at the default of 100.
    if (group.IsEmpty() || !std::isfinite(volume)) return;
    // Creates the entry if needed, so a group can be given its volume before any type names it.
    m_Groups[group] = ClampVolume(volume);
    ApplyAllGains();
}

float CAudioManager::GetGroupVolume(const SoundName& group) const
{
    // Looked up with find, as operator[] would add an entry and cannot be used in a const method.
    auto it = m_Groups.find(group);
    return it == m_Groups.end() ? 100.0f : it->second;
}

void CAudioManager::SetMasterVolume(float volume)
{
    if (!std::isfinite(volume)) return;
    m_MasterVolume = ClampVolume(volume);
    ApplyAllGains();
}

// Gives a gain from 0 to 1. Own volume 80 with ducking of -50 becomes 80 - 40 = 40; a group volume
// of 50 makes it 20, and a master volume of 100 leaves 20, so the result is 0.2.
float CAudioManager::EffectiveGain(const CSound& sound) const
{
    float ducking = 0.0f;
    // upper_bound starts at strictly higher priorities: a sound is ducked neither by itself nor by
    // its equals. Amounts of several priorities in use add up, and the clamp below catches a sum
    // under -100.
    for (auto it = m_Priorities.upper_bound(sound.GetPriority()); it != m_Priorities.end(); ++it)
        if (it->second.first != 0) ducking += it->second.second;
    const float own = sound.GetVolume();
    float volume = own + ducking * own / 100.0f;
    volume = volume * GetGroupVolume(sound.GetGroup()) / 100.0f;
    volume = volume * m_MasterVolume / 100.0f;
    // Cut to whole percent, not rounded: 16.5 gives 0.16.
    const int percent = static_cast<int>(ClampVolume(volume));
    return static_cast<float>(percent) / 100.0f;
}

void CAudioManager::ApplyAllGains()
{
    for (auto& [handle, sound] : m_Sounds) sound.ApplyGain();
}

// Only lower priorities can change, because EffectiveGain looks at strictly higher ones.
void CAudioManager::ApplyGainsBelow(int priority)
{
    for (auto& [handle, sound] : m_Sounds)
        if (sound.GetPriority() < priority) sound.ApplyGain();
}

// ---- Priorities ----

void CAudioManager::AddPriorityUser(int priority)
{
    // A new entry has no ducking amount yet, so no gain changes. For an existing one the gains
    // change only when its first user arrives, going from 0 to 1, and the amount is not 0.
    auto [it, inserted] = m_Priorities.emplace(priority, std::make_pair(1, 0.0f));
    if (inserted) return;
    if (++it->second.first == 1 && it->second.second != 0.0f) ApplyGainsBelow(priority);
}

void CAudioManager::RemovePriorityUser(int priority)
{
    auto it = m_Priorities.find(priority);
    // Keeps the count from going below zero.
    if (it == m_Priorities.end() || it->second.first == 0) return;
    // The entry stays in the map at count 0, so its ducking amount is still there when the next
    // sound of this priority starts.
    if (--it->second.first == 0 && it->second.second != 0.0f) ApplyGainsBelow(priority);
}

void CAudioManager::SetPriorityDucking(int priority, float amount)
{
    if (!std::isfinite(amount)) return;
    auto it = m_Priorities.find(priority);
    if (it == m_Priorities.end()) {
        // No entry already means no ducking.
        if (amount == 0.0f) return;
        // Stored with no users: the amount takes effect when AddPriorityUser brings the count to
        // 1.
        m_Priorities.emplace(priority, std::make_pair(0, amount));
    } else {
        if (it->second.second == amount) return;
        it->second.second = amount;
    }
    ApplyGainsBelow(priority);
}

bool CAudioManager::SetSoundPriority(std::int32_t handle, int priority)
{
    CSound* sound = FindSound(handle);
    if (!sound) return false;
    // Must run while the sound still has its old priority; otherwise the old entry would keep a
    // user that never leaves and go on ducking others.
    RemovePriorityUser(sound->GetPriority());
    sound->SetPriority(priority);
    AddPriorityUser(sound->GetPriority());
    return true;
}

// ---- Per-frame update ----

void CAudioManager::Update()
{
    for (auto it = m_Sounds.begin(); it != m_Sounds.end();) {
        if (it->second.IsStopped()) {
            // Read from the sound before erase destroys it. Until this runs, a stopped sound still
            // ducks those below it.
            RemovePriorityUser(it->second.GetPriority());
            // erase returns the next position, so the loop moves on without touching the removed
            // element.
            it = m_Sounds.erase(it); // returns the slot
        } else {
            it->second.Update();
            ++it;
        }
    }
    if (m_DebugLevel > 2) WriteStatistics();
}

void CAudioManager::WriteStatistics()
{
    const std::uint32_t now = Ticks();
    // The first call only notes the time; the first file follows more than 5 seconds later.
    if (!m_StatisticsStarted) {
        m_StatisticsStarted = true;
        m_StatisticsTick = now;
        return;
    }
    // Unsigned subtraction stays right when the tick counter wraps: from 4294966296 to 4500 it
    // gives 5500. Exactly 5000 still waits.
    if (now - m_StatisticsTick <= kStatisticsPeriodMs) return;
    m_StatisticsTick = now;
    // 52 letters give 52 file names; after that the oldest file is overwritten. The letter moves
    // on even if the file cannot be opened.
    const char name[] = {'s', 'o', 'u', 'n', 'd', '_', 's', 't', 'a', 't', '_', m_StatisticsLetter, 0};
    // Letters only: after "Z" come the small letters, after "z" "A" again.
    m_StatisticsLetter = m_StatisticsLetter == 'Z' ? 'a' : m_StatisticsLetter == 'z' ? 'A' : m_StatisticsLetter + 1;
    std::FILE* file = core::OpenFileA(name, "wt");
    if (!file) return;
    for (const auto& [id, type] : m_SoundTypes) {
        int playing = 0;
        // Counts what is in m_Sounds, so paused and fading sounds are included. Types without any
        // are left out of the file.
        for (const auto& [handle, sound] : m_Sounds)
            if (sound.GetType() == &type) ++playing;
        if (playing > 0) std::fprintf(file, "%20s %i\n", id.CStr(), playing);
    }
    std::fclose(file);
}

// ---- Type setters and getters ----

bool CAudioManager::SetTypeVolume(const SoundName& id, float volume, float time, float delay)
{
    // In this and the similar setters false means only that the id or handle is unknown.
    return Apply(FindType(id), [&](CSoundType& type) { type.SetVolume(volume, time, delay); });
}

bool CAudioManager::ChangeTypeVolume(const SoundName& id, float delta, float time, float delay)
{
    return Apply(FindType(id), [&](CSoundType& type) { type.ChangeVolume(delta, time, delay); });
}

bool CAudioManager::SetTypePriority(const SoundName& id, int priority)
{
    return Apply(FindType(id), [&](CSoundType& type) { type.SetPriority(priority); });
}

bool CAudioManager::SetTypeRepeat(const SoundName& id, int repeat)
{
    return Apply(FindType(id), [&](CSoundType& type) { type.SetRepeat(repeat); });
}

bool CAudioManager::SetTypeBalance(const SoundName& id, float balance, float time, float delay)
{
    return Apply(FindType(id), [&](CSoundType& type) { type.SetBalance(balance, time, delay); });
}

bool CAudioManager::SetTypeSpeed(const SoundName& id, float speed)
{
    return Apply(FindType(id), [&](CSoundType& type) { type.SetSpeed(speed); });
}

bool CAudioManager::SetTypePlayDelay(const SoundName& id, float delay)
{
    CSoundType* type = FindType(id);
    // False for an unknown type and for a delay that is not finite; the old delay then stays.
    if (!type || !std::isfinite(delay)) return false;
    type->SetPlayDelay(delay);
    return true;
}

bool CAudioManager::SetSoundRepeat(std::int32_t handle, int repeat)
{
    return Apply(FindSound(handle), [&](CSound& sound) { sound.SetRepeat(repeat); });
}

bool CAudioManager::SetSoundBalance(std::int32_t handle, float balance, float time, float delay)
{
    return Apply(FindSound(handle), [&](CSound& sound) { sound.SetBalance(balance, time, delay); });
}

bool CAudioManager::SetSoundSpeed(std::int32_t handle, float speed)
{
    return Apply(FindSound(handle), [&](CSound& sound) { sound.SetSpeed(speed); });
}

float CAudioManager::GetSoundVolume(std::int32_t handle) const
{
    return Read<float>(FindSound(handle), [](const CSound& sound) { return sound.GetVolume(); });
}

float CAudioManager::GetSoundTypeVolume(std::int32_t handle) const
{
    // The volume of the type the sound was made from, not the sound's own.
    return Read<float>(FindSound(handle), [](const CSound& sound) { return sound.GetType()->GetVolume(); });
}

int CAudioManager::GetSoundTypeRepeat(const SoundName& id) const
{
    return Read<int>(FindType(id), [](const CSoundType& type) { return type.GetRepeat(); });
}

double CAudioManager::GetSoundTypeLength(const SoundName& id) const
{
    return Read<double>(FindType(id), [](const CSoundType& type) { return type.GetLength(); });
}

double CAudioManager::GetSoundLength(std::int32_t handle) const
{
    return Read<double>(FindSound(handle), [](const CSound& sound) { return sound.GetType()->GetLength(); });
}

double CAudioManager::GetSoundPosition(std::int32_t handle) const
{
    return Read<double>(FindSound(handle), [](const CSound& sound) { return sound.GetPosition(); });
}

float CAudioManager::GetTypeVolume(const SoundName& id) const
{
    return Read<float>(FindType(id), [](const CSoundType& type) { return type.GetVolume(); });
}

int CAudioManager::GetTypePriority(const SoundName& id) const
{
    return Read<int>(FindType(id), [](const CSoundType& type) { return type.GetPriority(); });
}

int CAudioManager::GetSoundPriority(std::int32_t handle) const
{
    return Read<int>(FindSound(handle), [](const CSound& sound) { return sound.GetPriority(); });
}

int CAudioManager::GetSoundRepeat(std::int32_t handle) const
{
    return Read<int>(FindSound(handle), [](const CSound& sound) { return sound.GetRepeat(); });
}

float CAudioManager::GetTypeBalance(const SoundName& id) const
{
    return Read<float>(FindType(id), [](const CSoundType& type) { return type.GetBalance(); });
}

float CAudioManager::GetSoundBalance(std::int32_t handle) const
{
    return Read<float>(FindSound(handle), [](const CSound& sound) { return sound.GetBalance(); });
}

float CAudioManager::GetTypeSpeed(const SoundName& id) const { return FindType(id) ? 1.0f : 0.0f; }

float CAudioManager::GetSoundSpeed(std::int32_t handle) const { return FindSound(handle) ? 1.0f : 0.0f; }

const SoundId* CAudioManager::GetSoundTypeId(const CSoundType* type) const
{
    // A linear search by address, since the map is ordered for lookup by id. The returned pointer
    // refers to the key in the map and ends with it, at the latest in Shutdown; null means the
    // type is not one of the stored ones.
    for (const auto& [id, stored] : m_SoundTypes)
        if (&stored == type) return &id;
    return nullptr;
}

} // namespace vx::sound
