#include "game/play/profiles/ProfileManager.h"

#include "core/files/Files.h"
#include "core/files/Path.h"
#include "core/files/WholeFile.h"
#include "core/log/Log.h"
#include "core/misc/Random.h"
#include "core/settings/SettingsGroup.h"
#include "core/text/Utf.h"
#include "core/xml/XmlWriter.h"
#include "frame/Application.h"
#include "gui/EditWidget.h"
#include "sound/AudioManager.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

namespace game {

namespace {

using vx::core::CLog;

constexpr const char* kChannel = "game";
constexpr const char16_t* kProfileExtension = u".prf";
constexpr const char16_t* kSaveExtension = u".save";
constexpr const char* kSoundGroup = "sound";
constexpr const char* kMusicGroup = "music";
constexpr int kMaxVolume = 100;
constexpr int kLastChoice = 2; // difficulty and tutorial mode run from 0 to 2
// Draws before CreateProfile gives up on finding a free uid; with 36^8 uids
// only a broken generator gets there.
constexpr int kUidDraws = 1000;

std::unique_ptr<CProfileManager> g_Instance;

std::string Narrow(std::u16string_view text) { return vx::core::Utf16ToUtf8(text); }

std::string Decimal(int value)
{
    char text[16];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    return ec == std::errc() ? std::string(text, end) : std::string("0");
}

// An integer attribute when present: false (value untouched) when absent, and
// with a log line when it is no number.
bool ReadNumber(const vx::core::CSettingsGroup& root, const char* key, const std::string& file, int& value)
{
    const vx::core::SettingsKey k(key);
    if (!root.HasValue(k)) return false;
    if (root.ReadInt(k, value)) return true;
    CLog::Instance().Write(kChannel, CLog::Warning, "profile \"%s\": %s \"%s\" is not a number, kept as %i",
                           file.c_str(), key, root.GetValue(k).c_str(), value);
    return false;
}

void ReadVolume(const vx::core::CSettingsGroup& root, const char* key, const std::string& file, std::uint16_t& out)
{
    int value = out;
    if (!ReadNumber(root, key, file, value)) return;
    const int clamped = std::clamp(value, 0, kMaxVolume);
    if (clamped != value)
        CLog::Instance().Write(kChannel, CLog::Warning, "profile \"%s\": %s %i brought to %i", file.c_str(), key, value,
                               clamped);
    out = static_cast<std::uint16_t>(clamped);
}

// Difficulty and tutorial mode: a value outside 0..2 reads as 0, so the
// player is asked again.
void ReadChoice(const vx::core::CSettingsGroup& root, const char* key, const std::string& file, std::uint16_t& out)
{
    int value = out;
    if (!ReadNumber(root, key, file, value)) return;
    if (value < 0 || value > kLastChoice) {
        CLog::Instance().Write(kChannel, CLog::Warning, "profile \"%s\": %s %i read as 0", file.c_str(), key, value);
        value = 0;
    }
    out = static_cast<std::uint16_t>(value);
}

// The store's files are well under a kilobyte; this leaves room for any hand
// edit. A larger file is no file the game wrote, and reading a zero-filled
// one of gigabytes would hold up the start for seconds.
constexpr std::uint64_t kMaxStoreFileSize = 64 << 10;

// The size of a file over kMaxStoreFileSize, or 0 when it is not over it.
std::uint64_t OversizedBytes(const char16_t* path)
{
    std::uint64_t size = 0;
    return path && vx::core::GetFileSizeW(path, size) && size > kMaxStoreFileSize ? size : 0;
}

// The root element of a player's XML file, or null when it does not parse.
vx::core::CSettingsGroupPtr LoadRoot(vx::core::CSettingsGroup& document, const char16_t* path)
{
    if (!document.LoadXml(path)) return {};
    return document.FindFirstChild();
}

// The files the store and the saved game write in the saves folder:
// "settings.xml", "<uid>.prf" and "<uid>.save".
bool IsStoreFileName(std::string_view name)
{
    if (name == "settings.xml") return true;
    for (const std::string_view extension : {std::string_view(".prf"), std::string_view(".save")})
        if (name.size() == kProfileUidLength + extension.size() && name.ends_with(extension))
            return IsValidProfileUid(name.substr(0, kProfileUidLength));
    return false;
}

// The volume brought into 0..100 and given to the audio group.
std::uint16_t ApplyVolume(const char* group, int volume)
{
    const int v = std::clamp(volume, 0, kMaxVolume);
    vx::sound::CAudioManager::Instance().SetGroupVolume(group, static_cast<float>(v));
    return static_cast<std::uint16_t>(v);
}

bool SaveDocument(const vx::core::CXmlWriter& writer, const std::u16string& path)
{
    return !path.empty() && writer.Save(path.c_str());
}

} // namespace

// ---- Names and uids ----

std::u16string ReplaceDollarSigns(std::u16string_view text)
{
    std::u16string out(text);
    std::replace(out.begin(), out.end(), u'$', u'S');
    return out;
}

std::u16string MakeProfileName(std::u16string_view text)
{
    std::u16string name = ReplaceDollarSigns(text);
    if (name.size() > kMaxProfileNameLength) {
        std::size_t cut = kMaxProfileNameLength;
        // A pair's first half alone would decode as a replacement character.
        if (name[cut - 1] >= 0xD800 && name[cut - 1] <= 0xDBFF) --cut;
        name.resize(cut);
    }
    return name;
}

bool IsValidProfileUid(std::string_view uid)
{
    if (uid.size() != kProfileUidLength) return false;
    return std::all_of(uid.begin(), uid.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'); });
}

std::string GenerateProfileUid(vx::core::CRandom& random)
{
    static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string uid(kProfileUidLength, '0');
    for (char& c : uid) c = kDigits[random.Next() % 36];
    return uid;
}

std::string GenerateProfileUid() { return GenerateProfileUid(vx::core::CRandom::Instance()); }

// ---- One profile ----

bool CProfile::LoadFromFile(const char16_t* path)
{
    CLog& log = CLog::Instance();
    const std::string file = Narrow(path ? path : u"");
    if (const std::uint64_t size = OversizedBytes(path))
        return log.Fail(
            kChannel, CLog::Warning,
            "Can't load profile \"%s\": %llu bytes, more than a profile ever holds; not read, left as it is",
            file.c_str(), static_cast<unsigned long long>(size));
    vx::core::CSettingsGroup document;
    const vx::core::CSettingsGroupPtr root = LoadRoot(document, path);
    if (!root)
        return log.Fail(kChannel, CLog::Warning, "Can't load profile \"%s\": not a readable XML document",
                        file.c_str());

    static const vx::core::SettingsKey kName("name"), kUid("uid"), kCursors("custom_cursors");
    // A hand-edited name passes the name editor's filter: a control
    // character would be written back as a reference XML does not allow.
    const std::u16string typed = ReplaceDollarSigns(root->ReadWString(kName));
    std::u16string raw;
    std::copy_if(typed.begin(), typed.end(), std::back_inserter(raw), &vx::gui::CEditWidget::TakesChar);
    if (raw.size() != typed.size())
        log.Write(kChannel, CLog::Warning, "profile \"%s\": %u characters the name editor refuses left out of the name",
                  file.c_str(), static_cast<unsigned>(typed.size() - raw.size()));
    std::u16string name = MakeProfileName(raw);
    // Nothing left of a name that was there: the player still gets a name
    // (and with it the saved game), below.
    if (name.empty() && typed.empty())
        return log.Fail(kChannel, CLog::Warning, "Can't load profile \"%s\": no name", file.c_str());
    if (raw != name)
        log.Write(kChannel, CLog::Warning, "profile \"%s\": name cut to %u characters", file.c_str(),
                  static_cast<unsigned>(kMaxProfileNameLength));

    const std::string& uid = root->GetValue(kUid);
    if (!IsValidProfileUid(uid))
        return log.Fail(kChannel, CLog::Warning,
                        "Can't load profile \"%s\": uid \"%s\" is not eight characters of 0-9 and a-z", file.c_str(),
                        uid.c_str());
    if (name.empty()) {
        // The uid is one the filter takes, fits the limit and is no other player's.
        name = vx::core::Utf8ToUtf16(uid);
        log.Write(kChannel, CLog::Warning,
                  "profile \"%s\": no character of the name is one the name editor takes, "
                  "loaded as \"%s\"",
                  file.c_str(), uid.c_str());
    }

    ProfileSettings settings;
    ReadVolume(*root, "sound_vol", file, settings.SoundVolume);
    ReadVolume(*root, "music_vol", file, settings.MusicVolume);
    ReadChoice(*root, "difficulty", file, settings.Difficulty);
    ReadChoice(*root, "tutorial", file, settings.TutorialMode);
    int flags = settings.Flags;
    if (ReadNumber(*root, "flags", file, flags)) settings.Flags = static_cast<std::uint16_t>(flags);
    if (root->HasValue(kCursors)) settings.CustomCursors = root->GetValueAs<bool>(kCursors) ? 1 : 0;

    m_Name = std::move(name);
    m_Uid = uid;
    m_Settings = settings;
    return true;
}

bool CProfile::SaveToFile(const char16_t* path) const
{
    vx::core::CXmlWriter writer;
    {
        vx::core::CXmlElementWriter e(writer, "Profile");
        e.WriteAttributeW("name", m_Name);
        e.WriteAttribute("uid", m_Uid);
        e.WriteAttribute("sound_vol", Decimal(m_Settings.SoundVolume));
        e.WriteAttribute("music_vol", Decimal(m_Settings.MusicVolume));
        e.WriteAttribute("custom_cursors", m_Settings.CustomCursors ? "true" : "false");
        e.WriteAttribute("difficulty", Decimal(m_Settings.Difficulty));
        e.WriteAttribute("flags", Decimal(m_Settings.Flags));
        e.WriteAttribute("tutorial", Decimal(m_Settings.TutorialMode));
    }
    return path && writer.Save(path);
}

// ---- The store ----

void CProfileManager::Create(std::u16string_view savesFolder)
{
    if (!g_Instance) g_Instance.reset(new CProfileManager(savesFolder));
}

CProfileManager* CProfileManager::Instance() { return g_Instance.get(); }

void CProfileManager::Shutdown() { g_Instance.reset(); }

CProfileManager::CProfileManager(std::u16string_view savesFolder) : m_SavesFolder(savesFolder)
{
    if (m_SavesFolder.empty() || vx::core::PathExists(m_SavesFolder.c_str())) return;
    if (!vx::core::CreateFolderPath(m_SavesFolder.c_str()))
        CLog::Instance().Write(kChannel, CLog::Warning, "Can't create the saves folder \"%s\"",
                               Narrow(m_SavesFolder).c_str());
}

std::u16string CProfileManager::BuildPath(std::u16string_view file) const
{
    // Without a folder nothing is kept: a bare name would land in the
    // program's folder.
    if (m_SavesFolder.empty()) return {};
    std::u16string path = m_SavesFolder;
    if (!path.empty() && !vx::core::IsPathSeparator(path.back())) path += u'/';
    path += file;
    if (path.size() > kMaxProfilePath) return {};
    return path;
}

bool CProfileManager::GetSaveFilePath(const CProfile* profile, char16_t* buffer, std::size_t size) const
{
    if (!profile || !buffer || size == 0) return false;
    const std::u16string path = BuildPath(vx::core::Utf8ToUtf16(profile->GetUid()) + kSaveExtension);
    if (path.empty() || path.size() + 1 > size) return false;
    std::copy(path.begin(), path.end(), buffer);
    buffer[path.size()] = 0;
    return true;
}

void CProfileManager::FreeAll()
{
    for (CProfile& slot : m_Slots) slot = CProfile();
    m_UsedCount = 0;
    m_Current = nullptr;
}

bool CProfileManager::IsUidTaken(std::string_view uid) const
{
    return std::any_of(std::begin(m_Slots), std::end(m_Slots),
                       [&](const CProfile& p) { return !p.m_Free && p.m_Uid == uid; });
}

bool CProfileManager::Owns(const CProfile* profile) const
{
    return profile && profile >= std::begin(m_Slots) && profile < std::end(m_Slots) && !profile->m_Free;
}

CProfile* CProfileManager::FirstUsed()
{
    for (CProfile& slot : m_Slots)
        if (!slot.m_Free) return &slot;
    return nullptr;
}

bool CProfileManager::LoadOneProfile(const std::u16string& path)
{
    CProfile* slot = nullptr;
    for (CProfile& s : m_Slots)
        if (s.m_Free) {
            slot = &s;
            break;
        }
    if (!slot) return false;
    CProfile loaded;
    if (!loaded.LoadFromFile(path.c_str())) return false;
    loaded.m_File = path;
    // Two files of one uid would share one saved game, and deleting either
    // would delete the other's. The one named by the uid is the profile
    // (the one Save writes); a copy beside it is left as it is.
    for (CProfile& taken : m_Slots) {
        if (taken.m_Free || taken.m_Uid != loaded.m_Uid) continue;
        if (!IsNamedByUid(loaded) || IsNamedByUid(taken))
            return CLog::Instance().Fail(kChannel, CLog::Warning,
                                         "Can't load profile \"%s\": uid \"%s\" is already taken", Narrow(path).c_str(),
                                         loaded.m_Uid.c_str());
        CLog::Instance().Write(kChannel, CLog::Warning,
                               "profile \"%s\" is left as it is: \"%s\" holds the same uid \"%s\"",
                               Narrow(taken.m_File).c_str(), Narrow(path).c_str(), loaded.m_Uid.c_str());
        taken = std::move(loaded);
        taken.m_Free = false;
        return true;
    }
    *slot = std::move(loaded);
    slot->m_Free = false;
    ++m_UsedCount;
    return true;
}

bool CProfileManager::IsNamedByUid(const CProfile& profile) const
{
    return !profile.m_File.empty() &&
           profile.m_File == BuildPath(vx::core::Utf8ToUtf16(profile.m_Uid) + kProfileExtension);
}

void CProfileManager::Load()
{
    // The sweep and the reads meet no saved game still being written.
    m_SaveWriter.Wait();
    FreeAll();
    // Atomic writes cut short by a kill or a crash leave their temporary file.
    if (const int removed = vx::core::RemoveStaleTemporaryFiles(m_SavesFolder.c_str(), &IsStoreFileName))
        CLog::Instance().Write(kChannel, CLog::Info, "removed %i temporary files of interrupted writes in \"%s\"",
                               removed, Narrow(m_SavesFolder).c_str());
    std::vector<std::u16string> files;
    const std::u16string pattern = BuildPath(std::u16string(u"*") + kProfileExtension);
    if (!pattern.empty()) vx::core::FindFiles(files, pattern.c_str());
    for (const std::u16string& file : files) {
        if (m_UsedCount == kMaxProfiles) {
            CLog::Instance().Write(kChannel, CLog::Warning, "Can't load profile: maximum number of profiles reached.");
            break;
        }
        LoadOneProfile(file);
    }
    LoadSettings();
}

void CProfileManager::LoadSettings()
{
    CLog& log = CLog::Instance();
    const std::u16string path = BuildPath(kSettingsFile);
    vx::core::CSettingsGroup document;
    vx::core::CSettingsGroupPtr root;
    if (!path.empty() && vx::core::FileExists(path)) {
        const std::uint64_t oversized = OversizedBytes(path.c_str());
        if (!oversized) root = LoadRoot(document, path.c_str());
        if (!root) {
            // Kept before the next Save writes a fresh one.
            std::u16string keptAs;
            const bool kept = vx::core::KeepBadFile(path.c_str(), &keptAs);
            const std::string why =
                oversized ? std::to_string(oversized) + " bytes, more than the game ever writes there: not read"
                          : "unreadable";
            log.Write(kChannel, CLog::Warning, "\"%s\" is %s%s%s", Narrow(path).c_str(), why.c_str(),
                      kept ? ", kept as " : " and could not be kept", kept ? Narrow(keptAs).c_str() : "");
        }
    }
    if (!root) {
        SetScreenMode(m_ScreenMode);
        return;
    }
    static const vx::core::SettingsKey kMode("screen_mode"), kCurrent("current_profile_uid");
    // An absent mode counts as 0: windowed.
    int mode = 0;
    if (root->HasValue(kMode) && !root->ReadInt(kMode, mode)) {
        log.Write(kChannel, CLog::Warning, "\"%s\": screen_mode \"%s\" is not a number, windowed", Narrow(path).c_str(),
                  root->GetValue(kMode).c_str());
        mode = 0;
    }
    SetScreenMode(mode);
    // Made current without applying its settings: the start-up selects it.
    const std::string& uid = root->GetValue(kCurrent);
    if (uid.size() != kProfileUidLength) return;
    for (CProfile& slot : m_Slots)
        if (!slot.m_Free && slot.m_Uid == uid) {
            m_Current = &slot;
            return;
        }
}

void CProfileManager::Save()
{
    // Without a saves folder nothing is kept (the start-up said so).
    if (m_UsedCount == 0 || m_SavesFolder.empty()) return;
    for (const CProfile& slot : m_Slots) {
        if (slot.m_Free) continue;
        const std::u16string path = BuildPath(vx::core::Utf8ToUtf16(slot.m_Uid) + kProfileExtension);
        if (path.empty()) {
            CLog::Instance().Write(kChannel, CLog::Warning, "profile %s: the path is too long, not saved",
                                   slot.m_Uid.c_str());
            continue;
        }
        slot.SaveToFile(path.c_str());
    }
    SaveSettings();
}

void CProfileManager::SaveSettings() const
{
    vx::core::CXmlWriter writer;
    {
        vx::core::CXmlElementWriter e(writer, "GameSettings");
        e.WriteAttribute("screen_mode", Decimal(m_ScreenMode));
        if (m_Current) e.WriteAttribute("current_profile_uid", m_Current->m_Uid);
    }
    if (!SaveDocument(writer, BuildPath(kSettingsFile)))
        CLog::Instance().Write(kChannel, CLog::Warning, "\"settings.xml\" was not saved in \"%s\"",
                               Narrow(m_SavesFolder).c_str());
}

CProfile* CProfileManager::CreateProfile(std::u16string_view name)
{
    if (m_UsedCount == kMaxProfiles) return nullptr;
    // The uid is checked against the files as they will stand.
    m_SaveWriter.Wait();
    const std::u16string cleaned = MakeProfileName(name);
    if (cleaned.empty()) return nullptr;
    CProfile* slot = nullptr;
    for (CProfile& s : m_Slots)
        if (s.m_Free) {
            slot = &s;
            break;
        }
    // A uid is new only when no profile has it and no file of it is left
    // over: an old saved game would otherwise become the new player's.
    for (int draw = 0; draw < kUidDraws; ++draw) {
        const std::string uid = GenerateProfileUid();
        const std::u16string wide = vx::core::Utf8ToUtf16(uid);
        const std::u16string prf = BuildPath(wide + kProfileExtension);
        const std::u16string save = BuildPath(wide + kSaveExtension);
        if (IsUidTaken(uid) || (!prf.empty() && vx::core::PathExists(prf.c_str())) ||
            (!save.empty() && vx::core::PathExists(save.c_str())))
            continue;
        *slot = CProfile();
        slot->m_Name = cleaned;
        slot->m_Uid = uid;
        slot->m_Free = false;
        ++m_UsedCount;
        return slot;
    }
    CLog::Instance().Write(kChannel, CLog::Warning, "Can't create a profile: no free uid");
    return nullptr;
}

void CProfileManager::DeleteProfile(CProfile* profile)
{
    if (m_UsedCount == 0 || !Owns(profile)) return;
    // A write still in flight would bring the deleted saved game back.
    m_SaveWriter.Wait();
    const std::u16string uid = vx::core::Utf8ToUtf16(profile->m_Uid);
    const bool wasCurrent = profile == m_Current;
    --m_UsedCount;
    std::vector<std::u16string> paths{BuildPath(uid + kProfileExtension), BuildPath(uid + kSaveExtension)};
    // Loaded from a file of another name: deleted there too, or it would
    // come back at the next start.
    paths.push_back(std::move(profile->m_File));
    const std::string deletedUid = profile->m_Uid;
    *profile = CProfile();
    for (const std::u16string& path : paths)
        if (!path.empty() && vx::core::PathExists(path.c_str())) vx::core::RemoveFile(path.c_str());
    RemoveCopies(deletedUid);
    if (wasCurrent) {
        m_Current = nullptr;
        SelectProfile(FirstUsed());
    }
}

void CProfileManager::RemoveCopies(const std::string& uid)
{
    // A copy is a profile file that holds the uid: the loader would take the
    // first one left as the player. Files of other uids, unreadable ones and
    // those too large to be read stay as they are.
    std::vector<std::u16string> files;
    const std::u16string pattern = BuildPath(std::u16string(u"*") + kProfileExtension);
    if (!pattern.empty()) vx::core::FindFiles(files, pattern.c_str());
    static const vx::core::SettingsKey kUid("uid");
    for (const std::u16string& file : files) {
        if (OversizedBytes(file.c_str())) continue;
        vx::core::CSettingsGroup document;
        const vx::core::CSettingsGroupPtr root = LoadRoot(document, file.c_str());
        if (!root || root->GetValue(kUid) != uid) continue;
        const bool removed = vx::core::RemoveFile(file.c_str());
        CLog::Instance().Write(kChannel, CLog::Warning, "profile \"%s\" is a copy of the deleted player %s: %s",
                               Narrow(file).c_str(), uid.c_str(), removed ? "deleted too" : "could not be deleted");
    }
}

void CProfileManager::SelectProfile(CProfile* profile)
{
    // The last player's saved game is on disk before another one plays.
    m_SaveWriter.Wait();
    if (!Owns(profile)) {
        m_Current = nullptr;
        return;
    }
    m_Current = profile;
    const ProfileSettings settings = profile->m_Settings;
    SetSoundVolume(settings.SoundVolume);
    SetMusicVolume(settings.MusicVolume);
    SetDifficulty(settings.Difficulty);
    SetCustomCursors(settings.CustomCursors != 0);
}

CProfile* CProfileManager::GetProfile(int n)
{
    if (n < 0) return nullptr;
    for (CProfile& slot : m_Slots)
        if (!slot.m_Free && n-- == 0) return &slot;
    return nullptr;
}

CProfile* CProfileManager::FindProfileByName(std::u16string_view name)
{
    for (CProfile& slot : m_Slots)
        if (!slot.m_Free && slot.m_Name == name) return &slot;
    return nullptr;
}

int CProfileManager::GetSoundVolume() const { return m_Current ? m_Current->m_Settings.SoundVolume : 0; }

void CProfileManager::SetSoundVolume(int volume)
{
    if (m_Current) m_Current->m_Settings.SoundVolume = ApplyVolume(kSoundGroup, volume);
}

int CProfileManager::GetMusicVolume() const { return m_Current ? m_Current->m_Settings.MusicVolume : 0; }

void CProfileManager::SetMusicVolume(int volume)
{
    if (m_Current) m_Current->m_Settings.MusicVolume = ApplyVolume(kMusicGroup, volume);
}

int CProfileManager::GetDifficulty() const { return m_Current ? m_Current->m_Settings.Difficulty : 1; }

void CProfileManager::SetDifficulty(int difficulty)
{
    if (m_Current) m_Current->m_Settings.Difficulty = static_cast<std::uint16_t>(difficulty);
}

int CProfileManager::GetTutorialMode() const { return m_Current ? m_Current->m_Settings.TutorialMode : 0; }

void CProfileManager::SetTutorialMode(int mode)
{
    if (m_Current) m_Current->m_Settings.TutorialMode = static_cast<std::uint16_t>(mode);
}

bool CProfileManager::GetCustomCursors() const { return m_Current ? m_Current->m_Settings.CustomCursors != 0 : true; }

void CProfileManager::SetCustomCursors(bool on)
{
    if (m_Current) m_Current->m_Settings.CustomCursors = on ? 1 : 0;
}

void CProfileManager::SetScreenMode(int mode)
{
    m_ScreenMode = mode;
    vx::core::CApplication* app = vx::core::CApplication::Instance();
    if (!app) return;
    if (mode == kFullscreenMode)
        app->SetScreenMode(true, true, 0, 0);
    else
        app->SetScreenMode(false, true, 1920, 1080);
}

} // namespace game
