#pragma once
// The players' profiles and the game-wide settings. Up to ten profiles, each
// with a name, a random uid and its own settings; one of them is current and
// its volumes go to the audio manager's groups "sound" and "music". The store
// lives in the saves folder: "<uid>.prf" per profile (root "Profile"),
// "settings.xml" (root "GameSettings": the screen mode and the current
// profile's uid) and each profile's saved game "<uid>.save".
//
// Every file of the folder is player data and outside input: files are
// replaced atomically by the XML writer, an unreadable "settings.xml" is kept
// as ".bad" before the next Save replaces it, and a profile file that does
// not load (not XML, no name, a uid that is not a plain eight-character name
// or one already taken) is skipped with a log line and left on disk as it is.
// A file far larger than the store ever writes is not read at all (a
// "settings.xml" of that kind is kept as ".bad" too). A name of nothing but
// characters the name editor refuses loads as the uid.
// Uids become file names, so only eight characters of 0-9 and a-z are taken.
//
// Each saved game is written by the store's writer, on a thread of its own:
// every store call that reads or removes the folder's files waits for it
// first (the start-up's sweep of temporaries, creating, selecting and deleting
// a profile).
//
// One instance, made by Create at start-up; main thread only.
#include "game/play/profiles/SaveFileWriter.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vx::core {
class CRandom;
} // namespace vx::core

namespace game {

inline constexpr std::size_t kMaxProfiles = 10;
inline constexpr std::size_t kProfileUidLength = 8;
// In UTF-16 units, as the profile editor's edit field counts them.
inline constexpr std::size_t kMaxProfileNameLength = 10;
// Longest path the store builds, in characters.
inline constexpr std::size_t kMaxProfilePath = 255;

// Difficulty: 0 not chosen yet, 1 normal, 2 hard. Tutorial mode: 0 not asked
// yet, 1 on, 2 off.
struct ProfileSettings {
    std::uint16_t SoundVolume = 70;
    std::uint16_t MusicVolume = 70;
    std::uint8_t CustomCursors = 1;
    std::uint16_t Difficulty = 0;
    std::uint16_t TutorialMode = 0;
    // Bit 1 is cleared when the player starts a game from the main menu.
    std::uint16_t Flags = 0;
};

// Every "$" becomes "S": labels read "$" as the start of a string-table reference.
std::u16string ReplaceDollarSigns(std::u16string_view text);
// A name as the store keeps it: ReplaceDollarSigns, cut to
// kMaxProfileNameLength units (never inside a surrogate pair).
std::u16string MakeProfileName(std::u16string_view text);
// Exactly kProfileUidLength characters of 0-9 and a-z.
bool IsValidProfileUid(std::string_view uid);
// Eight characters, each a draw of 0 to 35 taken as 0-9 or a-z.
std::string GenerateProfileUid(vx::core::CRandom& random);
std::string GenerateProfileUid();

class CProfile {
public:
    const std::u16string& GetName() const { return m_Name; }
    // Through MakeProfileName.
    void SetName(std::u16string_view name) { m_Name = MakeProfileName(name); }
    const std::string& GetUid() const { return m_Uid; }
    const ProfileSettings& GetSettings() const { return m_Settings; }
    ProfileSettings& GetSettings() { return m_Settings; }

    void ClearFlags(std::uint16_t bits) { m_Settings.Flags = static_cast<std::uint16_t>(m_Settings.Flags & ~bits); }
    bool HasFlag(std::uint16_t bits) const { return (m_Settings.Flags & bits) != 0; }
    void SetFlags(std::uint16_t bits) { m_Settings.Flags = static_cast<std::uint16_t>(m_Settings.Flags | bits); }

    // Reads a profile file: its root element's attributes, whatever its name.
    // False, with a log line, when the file does not parse, has no name or
    // its uid is not valid; values out of range are brought into range.
    bool LoadFromFile(const char16_t* path);
    // The eight attributes; false when the file could not be written.
    bool SaveToFile(const char16_t* path) const;

private:
    friend class CProfileManager;

    std::u16string m_Name;
    std::string m_Uid;
    ProfileSettings m_Settings;
    bool m_Free = true;
    // The file it was loaded from; empty for a profile made in this run.
    std::u16string m_File;
};

class CProfileManager {
public:
    static constexpr const char16_t* kSettingsFile = u"settings.xml";
    static constexpr int kFullscreenMode = 1;

    // Makes the one instance for that folder (later calls do nothing) and
    // creates the folder when it does not exist.
    static void Create(std::u16string_view savesFolder);
    // Null before Create.
    static CProfileManager* Instance();
    // Ends the instance, so the next Create makes a fresh one (tests).
    static void Shutdown();

    ~CProfileManager() = default;
    CProfileManager(const CProfileManager&) = delete;
    CProfileManager& operator=(const CProfileManager&) = delete;

    // The profiles of the folder and "settings.xml"; applies the screen mode.
    void Load();
    // Every profile and "settings.xml"; nothing when no profile exists.
    void Save();

    // A new profile with default settings in the first free slot; nothing is
    // written and the current profile stays. Null when ten exist or the name
    // is empty.
    CProfile* CreateProfile(std::u16string_view name);
    // Frees the profile's slot and deletes its profile file and saved game,
    // and every other profile file of its uid (a copy would bring the player
    // back at the next start); when it was current, the first remaining
    // profile becomes current.
    void DeleteProfile(CProfile* profile);
    // Null: no profile current. Otherwise the profile's volumes, difficulty
    // and cursor choice are applied again through their setters.
    void SelectProfile(CProfile* profile);

    CProfile* GetCurrentProfile() const { return m_Current; }
    int GetProfileCount() const { return static_cast<int>(m_UsedCount); }
    // The n-th used profile in slot order; null out of range.
    CProfile* GetProfile(int n);
    CProfile* FindProfileByName(std::u16string_view name);

    // The current profile's settings. Without one: volumes 0, difficulty 1,
    // tutorial 0, custom cursors on; the setters then do nothing.
    int GetSoundVolume() const;
    void SetSoundVolume(int volume);
    int GetMusicVolume() const;
    void SetMusicVolume(int volume);
    int GetDifficulty() const;
    void SetDifficulty(int difficulty);
    int GetTutorialMode() const;
    void SetTutorialMode(int mode);
    bool GetCustomCursors() const;
    void SetCustomCursors(bool on);

    int GetScreenMode() const { return m_ScreenMode; }
    // Stores the mode and switches the application at once: 1 full screen,
    // anything else a 1920 by 1080 window.
    void SetScreenMode(int mode);

    // The saves folder, the separator, the uid and ".save" into buffer; false
    // when it does not fit in size characters (terminator included) or is
    // longer than kMaxProfilePath.
    bool GetSaveFilePath(const CProfile* profile, char16_t* buffer, std::size_t size) const;
    const std::u16string& GetSavesFolder() const { return m_SavesFolder; }
    // The writer of the folder's saved games.
    CSaveFileWriter& GetSaveWriter() { return m_SaveWriter; }

    // The folder joined with a file name ("/" unless the folder ends in "/"
    // or "\"); empty when longer than kMaxProfilePath.
    std::u16string BuildPath(std::u16string_view file) const;

private:
    explicit CProfileManager(std::u16string_view savesFolder);

    bool IsUidTaken(std::string_view uid) const;
    // Loaded from "<uid>.prf" in the saves folder.
    bool IsNamedByUid(const CProfile& profile) const;
    bool LoadOneProfile(const std::u16string& path);
    // Deletes, with a log line each, the profile files that hold the uid.
    void RemoveCopies(const std::string& uid);
    void LoadSettings();
    void SaveSettings() const;
    void FreeAll();
    CProfile* FirstUsed();
    bool Owns(const CProfile* profile) const;

    std::u16string m_SavesFolder;
    int m_ScreenMode = kFullscreenMode;
    CProfile m_Slots[kMaxProfiles];
    std::size_t m_UsedCount = 0;
    CProfile* m_Current = nullptr;
    // Last: it ends first, with its writes on disk.
    CSaveFileWriter m_SaveWriter;
};

} // namespace game
