// The profile store on real files in a folder of its own: loading, the
// current profile's settings and their fallbacks, creating and deleting
// profiles, the files it writes, and every kind of damaged or hostile file a
// player's folder can hold.
#include "core/misc/Random.h"
#include "core/text/Utf.h"
#include "game/play/profiles/ProfileManager.h"
#include "sound/AudioManager.h"
#include "tests/core/settings_log_capture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using game::CProfile;
using game::CProfileManager;

// The complete log line, because log.Count gets it whole, while the other messages are looked for
// by a fragment through CountContaining. One test expects it once and another expects it not at
// all, so both depend on this exact wording.
constexpr const char* kMaxReached = "[game][2]: Can't load profile: maximum number of profiles reached.";
// The shared generator and the private one in FirstDraw start from this same value. That is how
// tests know in advance which uid the store will draw first.
constexpr std::uint32_t kSeed = 12345;

// The attributes go in as they are, without escaping, so a caller writes "&amp;" itself. The
// written files are compared byte for byte with this layout, which is why the expected strings end
// in a space before the closing slash.
std::string ProfileXml(const std::string& attributes)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Profile " + attributes + "/>\n";
}

// Builds the smallest file that loads: name and uid, then whatever the case under test adds. The
// space after the uid belongs here, so callers pass further attributes without a leading one.
// Neither value is checked, which lets the damaged cases pass an empty name or a uid with a slash.
std::string Profile(const std::string& name, const std::string& uid, const std::string& more = {})
{
    return ProfileXml("name=\"" + name + "\" uid=\"" + uid + "\" " + more);
}

std::string SettingsXml(const std::string& attributes)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<GameSettings " + attributes + "/>\n";
}

// Asks the audio manager itself, not the store. A volume seen here has really been applied,
// whereas the store's getters only show what the current profile holds.
float GroupVolume(const char* group) { return vx::sound::CAudioManager::Instance().GetGroupVolume(group); }

// Each test gets a fresh fixture object, and with it an empty folder and an empty log. The store
// is a singleton outside the fixture, so it has to be created and shut down explicitly.
class ProfileStore : public ::testing::Test {
protected:
    // CreateProfile takes its uids from the shared generator. Without seeding it here they would
    // depend on how many draws earlier tests made, and the uid FirstDraw predicts would not come
    // up.
    void SetUp() override { vx::core::CRandom::Instance().Seed(kSeed); }
    // Runs even when an ASSERT ends a test early, so no store leaks into the next test. Tests that
    // shut the store down themselves reach this a second time, so Shutdown has to accept that no
    // store is left.
    void TearDown() override { CProfileManager::Shutdown(); }

    // Without a file name this gives the folder with a trailing slash, and that is the form
    // Store() passes on. Folders without a separator at the end are tried in the path test further
    // down.
    std::string Saves(const std::string& file = {}) const { return dir.Utf8("saves/" + file); }
    void Write(const std::string& file, const std::string& content) const { dir.WriteFile("saves/" + file, content); }
    std::string Read(const std::string& file) const { return vx::test::ReadFileBytes(Saves(file)); }
    bool Exists(const std::string& file) const { return fs::exists(Saves(file)); }
    // Every file of the folder with its bytes.
    std::map<std::string, std::string> Snapshot() const
    {
        // Keyed by name, so comparing two snapshots reveals a file that was added, removed,
        // renamed or changed by a single byte.
        std::map<std::string, std::string> files;
        for (const std::string& name : dir.List("saves")) files[name] = Read(name);
        return files;
    }

    // Creates the singleton without reading any file. The reference is good until Shutdown; a test
    // that goes on after that has to fetch a new one.
    CProfileManager& Store()
    {
        CProfileManager::Create(vx::core::Utf8ToUtf16(Saves()));
        return *CProfileManager::Instance();
    }
    // Stands for one start of the game: files must be written before this call to be seen.
    // Shutdown followed by a second call plays the next start on the same folder.
    CProfileManager& Loaded()
    {
        CProfileManager& store = Store();
        store.Load();
        return store;
    }
    std::vector<std::string> Uids(CProfileManager& store) const
    {
        std::vector<std::string> uids;
        for (int i = 0; i < store.GetProfileCount(); ++i) uids.push_back(store.GetProfile(i)->GetUid());
        return uids;
    }

    vx::test::TempDir dir;
    // Captures from before SetUp until the test ends, so messages from creating the store are
    // included. Counts add up over the whole test, which is why looped tests note the count before
    // a case and expect one more after it.
    vx::test::LogCapture log;
};

// ---- Names and uids ----

TEST(ProfileNames, DollarsBecomeSAndNamesAreCutToTenUnits)
{
    struct Case {
        const char* why;
        std::u16string in;
        std::u16string out;
    };
    // The limit counts UTF-16 units. Nine letters and an emoji make 9 + 2 = 11 units, and a plain
    // cut at ten would keep half of the pair, so nine letters remain. Eight letters and the emoji
    // make exactly ten and stay whole.
    const Case cases[] = {
        {"a dollar would start a string reference in a label", u"a$b$", u"aSbS"},
        {"ten letters stay", u"abcdefghij", u"abcdefghij"},
        {"eleven are cut", u"abcdefghijk", u"abcdefghij"},
        {"two-byte letters count once each", u"\u00e4\u00f6\u00fc\u00e4\u00f6\u00fc\u00e4\u00f6\u00fc\u00e4\u00f6",
         u"\u00e4\u00f6\u00fc\u00e4\u00f6\u00fc\u00e4\u00f6\u00fc\u00e4"},
        {"a pair is not split at the cut", u"abcdefghi\U0001F600", u"abcdefghi"},
        {"a pair inside the limit stays", u"abcdefgh\U0001F600", u"abcdefgh\U0001F600"},
        {"the dollar rule first, then the cut", u"$$$$$$$$$$$$", u"SSSSSSSSSS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(game::MakeProfileName(c.in), c.out);
    }
    // One S for each dollar, so the length does not change: the pair at the end gives two.
    EXPECT_EQ(game::ReplaceDollarSigns(u"$1 and $$"), u"S1 and SS");
}

TEST(ProfileUids, OnlyEightCharactersOfDigitsAndLowerCaseLetters)
{
    struct Case {
        const char* uid;
        bool valid;
    };
    // The uid becomes part of file names such as "abcd0189.prf" and "abcd0189.save". Slashes and
    // dots are refused because a uid like "../../ab" would otherwise lead out of the saves folder,
    // although it has the right length of eight.
    const Case cases[] = {
        {"abcd0189", true},  {"zzzzzzzz", true},  {"abcd018", false},  {"abcd01899", false}, {"../../ab", false},
        {"ab/cdefg", false}, {"ABCDEFGH", false}, {"abc.defg", false}, {"abc defg", false},  {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uid);
        EXPECT_EQ(game::IsValidProfileUid(c.uid), c.valid);
    }
    // Two separate generators with one seed: equal results show that the uid depends on nothing
    // but the generator passed in.
    vx::core::CRandom a(kSeed), b(kSeed);
    const std::string uid = game::GenerateProfileUid(a);
    EXPECT_TRUE(game::IsValidProfileUid(uid)) << uid;
    EXPECT_EQ(game::GenerateProfileUid(b), uid) << "the same seed gives the same uid";
}

// ---- Loading ----

TEST_F(ProfileStore, NoFilesMeansFullScreenAndNoProfile)
{
    CProfileManager& store = Loaded();
    EXPECT_EQ(store.GetProfileCount(), 0);
    EXPECT_EQ(store.GetCurrentProfile(), nullptr);
    EXPECT_EQ(store.GetScreenMode(), CProfileManager::kFullscreenMode);
    // Not even settings.xml is written, although a screen mode is known at this point.
    store.Save();
    EXPECT_TRUE(dir.List("saves").empty()) << "nothing is saved while no profile exists";
}

TEST_F(ProfileStore, ElevenFilesLoadTheFirstTenByNameAndSayWhyOnce)
{
    for (int i = 0; i <= 10; ++i) {
        // The padding makes name order equal number order, "p09" before "p10", and brings each uid
        // to exactly eight characters: "uid000" and "07" give "uid00007". Unpadded, files 0 to 9
        // would be refused for their uid.
        const std::string n = (i < 10 ? "0" : "") + std::to_string(i);
        Write("p" + n + ".prf", Profile("player" + n, "uid000" + n));
    }
    CProfileManager& store = Loaded();
    ASSERT_EQ(store.GetProfileCount(), 10);
    // Slots follow the order of the file names, so slot 7 must hold "uid00007".
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(store.GetProfile(i)->GetUid(), "uid000" + std::string("0") + std::to_string(i));
    // Indexes past either end give null, so callers can probe without checking the count first.
    EXPECT_EQ(store.GetProfile(10), nullptr);
    EXPECT_EQ(store.GetProfile(-1), nullptr);
    EXPECT_EQ(log.Count(kMaxReached), 1u);
    // The file over the limit is only passed over and stays in the folder.
    EXPECT_TRUE(Exists("p10.prf"));
    EXPECT_EQ(store.CreateProfile(u"eleventh"), nullptr) << "ten profiles are the most";
}

TEST_F(ProfileStore, AFileThatDoesNotLoadLeavesItsSlotToTheNext)
{
    for (int i = 0; i <= 10; ++i) {
        const std::string n = (i < 10 ? "0" : "") + std::to_string(i);
        // One of the eleven files is unreadable, so exactly ten can load. "p10.prf" moves up into
        // slot 9, and the limit message must not appear because no loadable file was turned away.
        Write("p" + n + ".prf", i == 3 ? std::string("not xml") : Profile("player" + n, "uid000" + n));
    }
    CProfileManager& store = Loaded();
    EXPECT_EQ(store.GetProfileCount(), 10);
    EXPECT_EQ(store.GetProfile(9)->GetUid(), "uid00010");
    EXPECT_EQ(log.Count(kMaxReached), 0u);
}

// One damaged or hostile profile file beside a good one: the good one always
// loads, and no file of the folder is changed or deleted.
struct BadProfileCase {
    const char* why;
    std::string content;
    // When false, the store must hold the good profile alone, and name and values are not looked
    // at.
    bool loads;
    std::u16string name; // when it loads
    std::string values;  // "sound music cursors difficulty tutorial flags", when it loads
    const char* logs;    // text of the log line it gets; null: none
};

TEST_F(ProfileStore, DamagedAndHostileFilesGetTheirRuleAndTouchNothing)
{
    // Two rules meet in the numbers. A missing or unreadable volume takes its default, so "abc"
    // gives 70, while a number out of range moves to the nearer end: 150 gives 100 and -40 gives
    // 0. Difficulty is different: 3 and 7 become 0, not the nearest valid 2. Where a case breaks
    // two values, only one of the two log lines is looked for.
    const BadProfileCase cases[] = {
        {"not XML", "name=x uid=abcdefgh", false, {}, {}, "not a readable XML document"},
        {"an empty document", "<?xml version=\"1.0\"?>\n", false, {}, {}, "not a readable XML document"},
        {"an empty file", "", false, {}, {}, "not a readable XML document"},
        {"a truncated element",
         "<?xml version=\"1.0\"?>\n<Profile name=\"a\" uid=\"abcdefgh\"",
         false,
         {},
         {},
         "not a readable XML document"},
        {"an empty name", Profile("", "abcdefgh"), false, {}, {}, "no name"},
        {"no name at all", ProfileXml("uid=\"abcdefgh\""), false, {}, {}, "no name"},
        {"a 16-byte name is cut, not refused", Profile("abcdefghijklmnop", "abcdefgh"), true, u"abcdefghij",
         "70 70 1 0 0 0", "name cut to 10 characters"},
        {"eight two-byte letters are eight characters",
         Profile("\xc3\xa4\xc3\xb6\xc3\xbc\xc3\xa4\xc3\xb6\xc3\xbc\xc3\xa4\xc3\xb6", "abcdefgh"), true,
         u"\u00e4\u00f6\u00fc\u00e4\u00f6\u00fc\u00e4\u00f6", "70 70 1 0 0 0", nullptr},
        {"a dollar comes back as S", Profile("Jo$h", "abcdefgh"), true, u"JoSh", "70 70 1 0 0 0", nullptr},
        {"a 7-character uid", Profile("seven", "abcdefg"), false, {}, {}, "is not eight characters"},
        {"a uid with a slash", Profile("slash", "ab/cdefg"), false, {}, {}, "is not eight characters"},
        {"a uid leading out of the folder", Profile("escape", "../../ab"), false, {}, {}, "is not eight characters"},
        {"an upper-case uid", Profile("upper", "ABCDEFGH"), false, {}, {}, "is not eight characters"},
        {"the good profile's uid", Profile("twin", "goodgood"), false, {}, {}, "is already taken"},
        {"volumes below range", Profile("low", "abcdefgh", "sound_vol=\"-1\" music_vol=\"-40\""), true, u"low",
         "0 0 1 0 0 0", "sound_vol -1 brought to 0"},
        {"volumes above range", Profile("high", "abcdefgh", "sound_vol=\"150\" music_vol=\"65536\""), true, u"high",
         "100 100 1 0 0 0", "music_vol 65536 brought to 100"},
        {"a volume that is no number", Profile("abc", "abcdefgh", "sound_vol=\"abc\" music_vol=\"20\""), true, u"abc",
         "70 20 1 0 0 0", "sound_vol \"abc\" is not a number"},
        {"difficulty 7 asks again", Profile("seven", "abcdefgh", "difficulty=\"7\""), true, u"seven", "70 70 1 0 0 0",
         "difficulty 7 read as 0"},
        {"difficulty 3 is neither normal nor hard", Profile("three", "abcdefgh", "difficulty=\"3\" tutorial=\"-1\""),
         true, u"three", "70 70 1 0 0 0", "difficulty 3 read as 0"},
        {"values in range stay",
         Profile("fine", "abcdefgh",
                 "sound_vol=\"5\" music_vol=\"95\" custom_cursors=\"false\" difficulty=\"2\" tutorial=\"1\" "
                 "flags=\"3\""),
         true, u"fine", "5 95 0 2 1 3", nullptr},
    };
    for (const BadProfileCase& c : cases) {
        SCOPED_TRACE(c.why);
        // The folder lasts for the whole test, so each case clears it first. A file left by the
        // case before would add a profile or take a uid.
        for (const std::string& name : dir.List("saves")) fs::remove(Saves(name));
        // "a_good" sorts before "b_case", so it loads first, gets slot 0 and holds its uid by the
        // time the twin case asks for the same one. The volume 33 differs from the default 70,
        // which proves that the value came from this file.
        Write("a_good.prf", Profile("good", "goodgood", "sound_vol=\"33\""));
        Write("b_case.prf", c.content);
        // Taken before the store exists, so the comparison at the end covers both creating it and
        // loading.
        const auto before = Snapshot();
        const std::size_t logged = c.logs ? log.CountContaining(c.logs) : 0;

        CProfileManager& store = Loaded();
        ASSERT_GE(store.GetProfileCount(), 1);
        EXPECT_EQ(store.GetProfile(0)->GetUid(), "goodgood");
        EXPECT_EQ(store.GetProfile(0)->GetSettings().SoundVolume, 33);
        // An ASSERT, because the block below dereferences slot 1 and that would be null if the
        // case had not loaded.
        ASSERT_EQ(store.GetProfileCount(), c.loads ? 2 : 1);
        if (c.loads) {
            const CProfile& p = *store.GetProfile(1);
            EXPECT_EQ(p.GetName(), c.name);
            const game::ProfileSettings& s = p.GetSettings();
            // All six values are joined into one string, so a failure shows them side by side in
            // the order that the case table uses.
            EXPECT_EQ(std::to_string(s.SoundVolume) + " " + std::to_string(s.MusicVolume) + " " +
                          std::to_string(s.CustomCursors) + " " + std::to_string(s.Difficulty) + " " +
                          std::to_string(s.TutorialMode) + " " + std::to_string(s.Flags),
                      c.values);
        }
        if (c.logs) {
            EXPECT_EQ(log.CountContaining(c.logs), logged + 1);
        }
        // Loading corrects values in memory only. A clamped volume or a shortened name is not
        // written back, and a refused file is neither renamed nor removed.
        EXPECT_EQ(Snapshot(), before);
        CProfileManager::Shutdown();
    }
}

TEST_F(ProfileStore, TwoFilesOfOneUidNeverShareASavedGame)
{
    // Neither file is named after the uid, so name order decides and "a.prf" wins.
    Write("a.prf", Profile("first", "sameuid0"));
    Write("b.prf", Profile("second", "sameuid0"));
    // The saved game's name comes from the uid alone. With both profiles loaded, each would read
    // and overwrite this one file.
    Write("sameuid0.save", "the first player's game");
    CProfileManager& store = Loaded();
    ASSERT_EQ(store.GetProfileCount(), 1);
    EXPECT_EQ(store.GetProfile(0)->GetName(), u"first");
    EXPECT_EQ(log.CountContaining("uid \"sameuid0\" is already taken"), 1u);
    EXPECT_TRUE(Exists("b.prf")) << "the skipped file stays on disk";
    EXPECT_EQ(Read("sameuid0.save"), "the first player's game");
}

// A stale copy of a profile sorts before the real one: the file named by
// the uid wins, and the copy is left as it is.
TEST_F(ProfileStore, TheFileNamedByItsUidWinsOverACopy)
{
    const std::string copy = Profile("Ada", "5zy4hsui", "difficulty=\"0\" music_vol=\"10\"");
    // A space sorts before a dot, so the copy comes ahead of "5zy4hsui.prf" in name order. Taking
    // the first file found would therefore pick the stale values.
    Write("5zy4hsui - Copy.prf", copy);
    Write("5zy4hsui.prf", Profile("Ada", "5zy4hsui", "difficulty=\"2\" music_vol=\"90\""));
    CProfileManager& store = Loaded();
    ASSERT_EQ(store.GetProfileCount(), 1);
    // The getters below answer for the current profile, and without a settings.xml nothing is
    // selected after loading.
    store.SelectProfile(store.GetProfile(0));
    EXPECT_EQ(store.GetDifficulty(), 2);
    EXPECT_EQ(store.GetMusicVolume(), 90);
    EXPECT_EQ(log.CountContaining("holds the same uid \"5zy4hsui\""), 1u);
    // Saving is where a wrong choice would do harm: profiles are written under their uid, so the
    // copy's difficulty 0 would replace the 2 in the real file.
    store.Save();
    EXPECT_NE(Read("5zy4hsui.prf").find("difficulty=\"2\""), std::string::npos) << "the real values stay";
    EXPECT_EQ(Read("5zy4hsui - Copy.prf"), copy) << "the copy is untouched";
}

// Copies of a profile file beside it (a file manager's "<uid> - Copy.prf", a
// backup) hold its uid: deleting the player deletes them too, or the next
// start would bring the player back from one of them.
TEST_F(ProfileStore, ADeletedPlayerStaysDeletedWhateverCopiesOfItsFileLieBeside)
{
    Write("5zy4hsui.prf", Profile("Ada", "5zy4hsui", "difficulty=\"2\""));
    Write("5zy4hsui - Copy.prf", Profile("Ada", "5zy4hsui", "difficulty=\"0\" music_vol=\"10\""));
    // Neither the file name nor the player's name matches here. The uid inside the file is what
    // makes it a copy.
    Write("backup.prf", Profile("Old Ada", "5zy4hsui"));
    Write("5zy4hsui.save", "Ada's game");
    // Not copies: another player, and files that never load as a player.
    const std::map<std::string, std::string> others = {
        {"bobbobbo.prf", Profile("Bob", "bobbobbo")},
        {"bobbobbo - Copy.prf", Profile("Bob", "bobbobbo")},
        {"5zy4hsui - notes.prf", "not xml"},
        {"5zy4hsui.txt", Profile("Ada", "5zy4hsui")},
    };
    // Each of these misses one condition for removal: Bob's files hold another uid, the notes
    // start with Ada's uid but are not XML, and the text file holds her uid under another
    // extension.
    for (const auto& [name, content] : others) Write(name, content);
    CProfileManager& store = Loaded();
    ASSERT_EQ(store.GetProfileCount(), 2);
    // Finds Ada by uid, so the test does not depend on which slot the loader gives her when
    // several files hold her profile.
    CProfile* ada = store.GetProfile(0)->GetUid() == "5zy4hsui" ? store.GetProfile(0) : store.GetProfile(1);
    ASSERT_EQ(ada->GetUid(), "5zy4hsui");
    store.DeleteProfile(ada);
    // Two, for "5zy4hsui - Copy.prf" and "backup.prf". The player's own file is deleted as well
    // but is not reported as a copy.
    EXPECT_EQ(log.CountContaining("is a copy of the deleted player 5zy4hsui: deleted too"), 2u);
    // Comparing the whole folder also shows that deleting writes nothing new, such as a
    // settings.xml, and that Bob's copy is left alone.
    std::map<std::string, std::string> left = Snapshot();
    EXPECT_EQ(left, others) << "the copies and the saved game went, nothing else";
    CProfileManager::Shutdown();

    CProfileManager& again = Loaded();
    // Bob's two files hold one uid, so they count as one profile here.
    ASSERT_EQ(again.GetProfileCount(), 1) << "Ada does not come back";
    EXPECT_EQ(again.GetProfile(0)->GetUid(), "bobbobbo");
}

TEST_F(ProfileStore, AProfileFromAFileOfAnotherNameIsDeletedThereToo)
{
    Write("renamed.prf", Profile("Ada", "abcdefgh"));
    CProfileManager& store = Loaded();
    ASSERT_EQ(store.GetProfileCount(), 1);
    // Saving goes by the uid, not by the name the profile was read from, so this creates
    // "abcdefgh.prf". Deleting must then leave neither name behind, since either file would load
    // again.
    store.Save();
    ASSERT_TRUE(Exists("abcdefgh.prf"));
    store.DeleteProfile(store.GetProfile(0));
    EXPECT_FALSE(Exists("renamed.prf"));
    EXPECT_FALSE(Exists("abcdefgh.prf"));
    CProfileManager::Shutdown();
    EXPECT_EQ(Loaded().GetProfileCount(), 0) << "it does not come back";
}

// Control characters are dropped from the name, and only a name with nothing left is replaced. The
// first literal is split into pieces because a hex escape takes in every hex digit after it:
// "\x1Bd" would be read as one larger number and not as an escape followed by the letter d.
TEST_F(ProfileStore, ALoadedNamePassesTheNameEditorsFilter)
{
    // Control characters typed into the file by hand.
    Write("abcdefgh.prf", Profile("A\x1B"
                                  "d\x07"
                                  "a",
                                  "abcdefgh"));
    // Both characters are refused, which leaves an empty name. Treating that like a missing name
    // would lock the player out of the saved game written next.
    Write("bcdefghi.prf", Profile("\x1B\x07", "bcdefghi"));
    Write("bcdefghi.save", "the second player's game");
    CProfileManager& store = Loaded();
    ASSERT_EQ(store.GetProfileCount(), 2) << "a name of nothing but refused characters still loads";
    EXPECT_EQ(store.GetProfile(0)->GetName(), u"Ada");
    // One line for each of the two files, whether something of the name was left or not.
    EXPECT_EQ(log.CountContaining("characters the name editor refuses left out of the name"), 2u);
    // The uid stands in: a name the filter takes, so the player and the
    // saved game stay reachable.
    CProfile* second = store.GetProfile(1);
    EXPECT_EQ(second->GetName(), u"bcdefghi");
    EXPECT_EQ(log.CountContaining("no character of the name is one the name editor takes, loaded as \"bcdefghi\""), 1u);
    // The path must be built from the uid, which the changed name does not affect. Reading the
    // file through it proves that the saved game can still be reached.
    char16_t path[300] = {};
    ASSERT_TRUE(store.GetSaveFilePath(second, path, 300));
    EXPECT_EQ(vx::test::ReadFileBytes(vx::core::Utf16ToUtf8(path)), "the second player's game");
    store.Save();
    // XML 1.0 forbids these control characters even as numeric references, so a file that
    // contained one would not be well formed.
    EXPECT_EQ(Read("abcdefgh.prf").find("&#x"), std::string::npos) << "well-formed XML again";
    EXPECT_NE(Read("bcdefghi.prf").find("name=\"bcdefghi\""), std::string::npos);
}

// Only the game's own temporaries go: a player's file that happens to end
// the same way stays.
TEST_F(ProfileStore, AtStartTheTemporaryFilesOfInterruptedWritesGo)
{
    Write("abcdefgh.prf", Profile("Ada", "abcdefgh"));
    // What these share is the full pattern: a valid uid with ".save" or ".prf", or "settings.xml",
    // then ".tmp", a number, a dash and a number. The last one belongs to no profile in the folder
    // and still goes, so the pattern alone decides.
    const std::vector<std::string> ours = {"abcdefgh.save.tmp999999999-4", "abcdefgh.prf.tmp999999999-0",
                                           "settings.xml.tmp999999999-7", "zzzzzzzz.save.tmp999999998-1"};
    // Each name breaks the pattern in one place: no uid at the front, upper-case letters, ".sav"
    // for ".save", seven characters for eight, or an extra ".bad". A looser match on ".tmp" and
    // digits would delete them.
    const std::vector<std::string> theirs = {"notes.txt.tmp999999999-12",    "holiday.tmp999999998-2",
                                             "ABCDEFGH.save.tmp999999999-4", "abcdefgh.sav.tmp999999999-4",
                                             "abcdefg.prf.tmp999999999-4",   "settings.xml.bad.tmp999999999-1"};
    for (const std::string& name : ours) Write(name, "half a write");
    for (const std::string& name : theirs) Write(name, "the player's own");
    Loaded();
    for (const std::string& name : ours) EXPECT_FALSE(Exists(name)) << name;
    for (const std::string& name : theirs) EXPECT_EQ(Read(name), "the player's own") << name;
    // One summary line with the total, not one line for each file.
    EXPECT_EQ(log.CountContaining("removed 4 temporary files of interrupted writes"), 1u);
}

// A file far larger than the store ever writes is refused by its size, not
// read (a zero-filled one of 4 GiB took seconds), and is kept.
TEST_F(ProfileStore, FilesLargerThanTheStoreEverWritesAreNotReadAndKept)
{
    // Blanks after the root element are legal XML, so this file would load if it were read. Only
    // its size, 65536 bytes and more, can be the reason for refusing it.
    const std::string padded = Profile("Ada", "abcdefgh") + std::string(64 << 10, ' ');
    const std::string paddedSettings = SettingsXml("screen_mode=\"0\"") + std::string(64 << 10, ' ');
    struct Case {
        const char* why;
        std::string file;
        std::uint64_t zeros; // a sparse file of that size when not 0
        std::string content;
        // A refused profile stays under its own name, because nothing is saved under the uid of a
        // profile that did not load. The settings file has to move to another name, because the
        // next save writes a new settings.xml.
        const char* keptAs;
    };
    // 4ull << 30 is 4294967296, one more than 32 bits can hold. A size cut down to 32 bits would
    // come out as 0 and pass the limit. The suffix is needed because the shift would overflow a
    // plain int.
    const Case cases[] = {
        {"a profile padded past the limit", "abcdefgh.prf", 0, padded, "abcdefgh.prf"},
        {"a zero-filled profile of 4 GiB", "abcdefgh.prf", 4ull << 30, {}, "abcdefgh.prf"},
        {"settings padded past the limit", "settings.xml", 0, paddedSettings, "settings.xml.bad"},
        {"zero-filled settings of 4 GiB", "settings.xml", 4ull << 30, {}, "settings.xml.bad"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        for (const std::string& name : dir.List("saves")) fs::remove(Saves(name));
        Write("goodgood.prf", Profile("good", "goodgood"));
        if (c.zeros) {
            Write(c.file, "");
            // Growing a file this way fills it with zeros without the test having to write them.
            fs::resize_file(Saves(c.file), c.zeros);
        } else {
            Write(c.file, c.content);
        }
        const std::size_t refused = log.CountContaining("more than");
        CProfileManager& store = Loaded();
        EXPECT_EQ(log.CountContaining("more than"), refused + 1);
        ASSERT_EQ(store.GetProfileCount(), 1);
        EXPECT_EQ(store.GetProfile(0)->GetUid(), "goodgood");
        // The padded settings ask for mode 0, so full screen shows that their content was not
        // used.
        EXPECT_EQ(store.GetScreenMode(), CProfileManager::kFullscreenMode) << "the settings were not read";
        store.SelectProfile(store.GetProfile(0));
        // A profile is selected and saved because the save is the step that could overwrite a
        // refused file.
        store.Save();
        ASSERT_TRUE(Exists(c.keptAs)) << "kept, and the save did not replace it";
        // For the huge files the size is compared and not the content, which would mean reading 4
        // GiB into memory.
        if (c.zeros)
            EXPECT_EQ(fs::file_size(Saves(c.keptAs)), c.zeros);
        else
            EXPECT_EQ(Read(c.keptAs), c.content);
        CProfileManager::Shutdown();
    }
    // These two messages carry the exact byte count, so each matches just one of the four cases
    // although the log covers them all.
    EXPECT_EQ(log.CountContaining("abcdefgh.prf\": 4294967296 bytes, more than a profile ever holds"), 1u);
    EXPECT_EQ(log.CountContaining("settings.xml\" is 4294967296 bytes, more than the game ever writes there"), 1u);
}

// Does not use the fixture, because the store here must have no folder at all.
TEST(ProfileStoreWithoutFolder, WritesNothingAnywhere)
{
    vx::test::TempDir dir;
    const std::string previous = fs::current_path().string();
    // A store that joined its empty folder with a file name would get a relative or root path.
    // Making the temporary folder current lets the check at the end see files written to a
    // relative one.
    fs::current_path(dir.Path());
    {
        vx::test::LogCapture log;
        CProfileManager::Create(u"");
        CProfileManager& store = *CProfileManager::Instance();
        store.Load();
        CProfile* p = store.CreateProfile(u"nomad");
        ASSERT_NE(p, nullptr);
        store.SelectProfile(p);
        store.Save();
        char16_t path[64] = {};
        // Without a folder there is no path to give. The call says so instead of returning a bare
        // file name.
        EXPECT_FALSE(store.GetSaveFilePath(p, path, 64));
        CProfileManager::Shutdown();
    }
    EXPECT_TRUE(dir.List().empty()) << "nothing in the current (program) folder";
    // The current folder belongs to the whole process, so later tests would otherwise run inside
    // this test's temporary folder.
    fs::current_path(previous);
}

// "settings.xml" beside two profiles.
struct SettingsCase {
    const char* why;
    // Only the attributes; the test wraps them with SettingsXml, so each of these files is
    // well-formed XML.
    const char* content; // null: no file
    int mode;
    const char* current; // uid of the current profile; null: none
    bool keptAsBad;
};

TEST_F(ProfileStore, SettingsFileGivesTheScreenModeAndTheCurrentProfile)
{
    // A missing file and a missing value differ: no file means full screen (1), while a file
    // without a usable mode means windowed (0). Any number is kept as read, as the 2 shows. A uid
    // that matches no loaded profile leaves no current one. None of these files is set aside as
    // ".bad", since that is for files that cannot be read and not for odd values.
    const SettingsCase cases[] = {
        {"no file: full screen", nullptr, 1, nullptr, false},
        {"both values", "screen_mode=\"0\" current_profile_uid=\"second00\"", 0, "second00", false},
        {"full screen", "screen_mode=\"1\" current_profile_uid=\"first000\"", 1, "first000", false},
        {"another number is windowed", "screen_mode=\"2\"", 2, nullptr, false},
        {"an absent mode means windowed", "current_profile_uid=\"first000\"", 0, "first000", false},
        {"a mode that is no number means windowed", "screen_mode=\"full\"", 0, nullptr, false},
        {"a uid of no profile", "screen_mode=\"1\" current_profile_uid=\"nobody00\"", 1, nullptr, false},
        {"a uid of seven characters", "screen_mode=\"1\" current_profile_uid=\"first00\"", 1, nullptr, false},
        {"a uid leading out of the folder", "current_profile_uid=\"../first000\"", 0, nullptr, false},
    };
    for (const SettingsCase& c : cases) {
        SCOPED_TRACE(c.why);
        for (const std::string& name : dir.List("saves")) fs::remove(Saves(name));
        Write("first000.prf", Profile("first", "first000"));
        Write("second00.prf", Profile("second", "second00"));
        if (c.content) Write("settings.xml", SettingsXml(c.content));
        CProfileManager& store = Loaded();
        EXPECT_EQ(store.GetScreenMode(), c.mode);
        // Asserted before use, because the uid is read through the pointer.
        if (c.current) {
            ASSERT_NE(store.GetCurrentProfile(), nullptr);
            EXPECT_EQ(store.GetCurrentProfile()->GetUid(), c.current);
        } else {
            EXPECT_EQ(store.GetCurrentProfile(), nullptr);
        }
        EXPECT_EQ(Exists("settings.xml.bad"), c.keptAsBad);
        CProfileManager::Shutdown();
    }
}

TEST_F(ProfileStore, AnUnreadableSettingsFileIsKeptBeforeTheNextSave)
{
    // Three ways to be unreadable: text that is no XML, an empty file, and an element cut off in
    // the middle. The last contains a valid looking mode 0, which must not be picked up.
    const char* const damaged[] = {"not xml at all", "", "<?xml version=\"1.0\"?>\n<GameSettings screen_mode=\"0\""};
    for (const char* content : damaged) {
        SCOPED_TRACE(content);
        for (const std::string& name : dir.List("saves")) fs::remove(Saves(name));
        Write("first000.prf", Profile("first", "first000"));
        Write("settings.xml", content);
        const std::size_t kept = log.CountContaining("settings.xml\" is unreadable, kept as");
        CProfileManager& store = Loaded();
        EXPECT_EQ(store.GetScreenMode(), 1) << "the mode of a fresh store";
        EXPECT_EQ(store.GetCurrentProfile(), nullptr);
        ASSERT_TRUE(Exists("settings.xml.bad"));
        EXPECT_EQ(Read("settings.xml.bad"), content);
        EXPECT_EQ(log.CountContaining("settings.xml\" is unreadable, kept as"), kept + 1);
        // Selecting first makes the save write a uid into settings.xml, so the new content can be
        // told from the damaged one.
        store.SelectProfile(store.GetProfile(0));
        store.Save();
        EXPECT_EQ(Read("settings.xml.bad"), content) << "the kept file survives the save";
        // The new file starts from the defaults of a fresh store, with nothing taken over from the
        // damaged one.
        EXPECT_EQ(Read("settings.xml"), SettingsXml("screen_mode=\"1\" current_profile_uid=\"first000\" "));
        CProfileManager::Shutdown();
        for (const std::string& name : dir.List("saves"))
            if (name.starts_with("settings.xml.bad")) fs::remove(Saves(name));
    }
}

// ---- The current profile's settings ----

TEST_F(ProfileStore, WithoutACurrentProfileTheFallbacksHoldAndSettersDoNothing)
{
    CProfileManager& store = Loaded();
    ASSERT_NE(store.CreateProfile(u"someone"), nullptr);
    ASSERT_EQ(store.GetCurrentProfile(), nullptr) << "creating does not select";
    // The values set here differ from both the fallbacks and a new profile's defaults, so a setter
    // that reached either would show up below. The one exception is the cursors, whose fallback
    // and default are both true.
    store.SetSoundVolume(50);
    store.SetMusicVolume(50);
    store.SetDifficulty(2);
    store.SetTutorialMode(2);
    store.SetCustomCursors(false);
    // The fallbacks are not a new profile's defaults: difficulty reads 1 here and 0 in the
    // profile, and the volumes read 0 here and 70 there.
    EXPECT_EQ(store.GetDifficulty(), 1);
    EXPECT_TRUE(store.GetCustomCursors());
    EXPECT_EQ(store.GetSoundVolume(), 0);
    EXPECT_EQ(store.GetMusicVolume(), 0);
    EXPECT_EQ(store.GetTutorialMode(), 0);
    // Read from the profile directly to show that the setters did not reach the only profile that
    // exists.
    const game::ProfileSettings& s = store.GetProfile(0)->GetSettings();
    EXPECT_EQ(s.SoundVolume, 70);
    EXPECT_EQ(s.Difficulty, 0);
    EXPECT_EQ(s.CustomCursors, 1);
}

TEST_F(ProfileStore, VolumesAreCappedAtAHundredAndGoToTheirGroups)
{
    CProfileManager& store = Loaded();
    store.SelectProfile(store.CreateProfile(u"loud"));
    store.SetMusicVolume(40);
    // The cap is applied before the value goes anywhere: the getter, the stored setting and the
    // audio group all show 100, not 150. The music group keeps its 40, so each setter touches its
    // own group.
    store.SetSoundVolume(150);
    EXPECT_EQ(store.GetSoundVolume(), 100);
    EXPECT_EQ(store.GetCurrentProfile()->GetSettings().SoundVolume, 100);
    EXPECT_FLOAT_EQ(GroupVolume("sound"), 100.0f);
    EXPECT_FLOAT_EQ(GroupVolume("music"), 40.0f);
    store.SetMusicVolume(-5);
    EXPECT_EQ(store.GetMusicVolume(), 0);
    EXPECT_FLOAT_EQ(GroupVolume("music"), 0.0f);
    store.SetDifficulty(2);
    store.SetTutorialMode(1);
    store.SetCustomCursors(false);
    EXPECT_EQ(store.GetDifficulty(), 2);
    EXPECT_EQ(store.GetTutorialMode(), 1);
    EXPECT_FALSE(store.GetCustomCursors());
}

TEST_F(ProfileStore, SelectingAppliesTheProfilesVolumes)
{
    Write("a.prf", Profile("a", "aaaaaaaa", "sound_vol=\"10\" music_vol=\"20\""));
    Write("b.prf", Profile("b", "bbbbbbbb", "sound_vol=\"30\" music_vol=\"40\""));
    Write("settings.xml", SettingsXml("current_profile_uid=\"bbbbbbbb\""));
    CProfileManager& store = Loaded();
    ASSERT_EQ(store.GetCurrentProfile(), store.GetProfile(1));
    EXPECT_FLOAT_EQ(GroupVolume("sound"), 100.0f) << "Load makes it current without applying";
    // Selecting the profile that is already current must still apply its volumes. A shortcut for
    // "no change" would leave the loaded player's volumes unheard.
    store.SelectProfile(store.GetCurrentProfile());
    EXPECT_FLOAT_EQ(GroupVolume("sound"), 30.0f);
    EXPECT_FLOAT_EQ(GroupVolume("music"), 40.0f);
    store.SelectProfile(nullptr);
    EXPECT_EQ(store.GetCurrentProfile(), nullptr);
    // Lookup by name searches the whole store and needs no current profile.
    EXPECT_EQ(store.FindProfileByName(u"a"), store.GetProfile(0));
    EXPECT_EQ(store.FindProfileByName(u"c"), nullptr);
}

// ---- Creating and deleting ----

TEST_F(ProfileStore, DeletingTheCurrentOfThreeSelectsTheFirstRemaining)
{
    // Every volume is used once across the three profiles, so a group volume tells whose settings
    // were applied.
    Write("a.prf", Profile("a", "aaaaaaaa", "sound_vol=\"11\" music_vol=\"12\""));
    Write("b.prf", Profile("b", "bbbbbbbb", "sound_vol=\"21\" music_vol=\"22\""));
    Write("c.prf", Profile("c", "cccccccc", "sound_vol=\"31\" music_vol=\"32\""));
    CProfileManager& store = Loaded();
    store.Save(); // the files under their uids
    Write("aaaaaaaa.save", "a's game");
    Write("bbbbbbbb.save", "b's game");
    store.SelectProfile(store.GetProfile(0));
    store.DeleteProfile(store.GetProfile(0));
    ASSERT_EQ(store.GetProfileCount(), 2);
    ASSERT_NE(store.GetCurrentProfile(), nullptr);
    EXPECT_EQ(store.GetCurrentProfile()->GetUid(), "bbbbbbbb");
    // Deleting goes the whole way of selecting the next profile: its volumes reach the audio
    // groups as well, here 21 and 22.
    EXPECT_FLOAT_EQ(GroupVolume("sound"), 21.0f);
    EXPECT_FLOAT_EQ(GroupVolume("music"), 22.0f);
    EXPECT_FALSE(Exists("aaaaaaaa.prf"));
    EXPECT_FALSE(Exists("aaaaaaaa.save"));
    EXPECT_TRUE(Exists("bbbbbbbb.prf"));
    EXPECT_EQ(Read("bbbbbbbb.save"), "b's game");

    // Deleting one that is not current keeps the current one.
    store.DeleteProfile(store.GetProfile(1));
    // After the first deletion the list closed up, so slot 1 was "cccccccc" and slot 0 stayed
    // current.
    EXPECT_EQ(store.GetCurrentProfile()->GetUid(), "bbbbbbbb");
    EXPECT_TRUE(Exists("bbbbbbbb.save"));
    store.DeleteProfile(store.GetCurrentProfile());
    EXPECT_EQ(store.GetProfileCount(), 0);
    EXPECT_EQ(store.GetCurrentProfile(), nullptr);
    EXPECT_FALSE(Exists("bbbbbbbb.save"));
    store.DeleteProfile(nullptr); // nothing left: nothing happens
}

// The uid the store's first draw gives with the test's seed.
std::string FirstDraw()
{
    // A generator of its own, so predicting the uid does not use up a draw of the shared one.
    vx::core::CRandom random(kSeed);
    return game::GenerateProfileUid(random);
}

TEST_F(ProfileStore, ANewProfileNeverTakesAUidThatIsInUse)
{
    const std::string first = FirstDraw();
    struct Case {
        const char* why;
        std::string file;
        std::string content;
    };
    // A uid is taken if a loaded profile has it, or if a ".prf" or a ".save" of that name lies in
    // the folder. The last matters most for the player: a new profile with that uid would start
    // with somebody else's saved game.
    const Case cases[] = {
        {"a loaded profile has it under another file name", "other.prf", Profile("other", first)},
        {"a profile file is left over", first + ".prf", "not xml"},
        {"a saved game is left over", first + ".save", "an old game"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        for (const std::string& name : dir.List("saves")) fs::remove(Saves(name));
        Write(c.file, c.content);
        // SetUp seeds only once per test, and the case before has already used up draws. Without a
        // new seed here the store would not come across the taken uid at all.
        vx::core::CRandom::Instance().Seed(kSeed);
        CProfileManager& store = Loaded();
        const CProfile* created = store.CreateProfile(u"new");
        ASSERT_NE(created, nullptr);
        EXPECT_NE(created->GetUid(), first);
        EXPECT_TRUE(game::IsValidProfileUid(created->GetUid()));
        // The file in the way is left as it was; the new profile moves on to another uid.
        EXPECT_EQ(Read(c.file), c.content);
        CProfileManager::Shutdown();
    }
    // Without anything in the way the first draw is taken.
    for (const std::string& name : dir.List("saves")) fs::remove(Saves(name));
    vx::core::CRandom::Instance().Seed(kSeed);
    // This confirms the prediction. If FirstDraw did not match the store's real first draw, the
    // checks for a different uid above would pass without testing anything.
    EXPECT_EQ(Loaded().CreateProfile(u"new")->GetUid(), first);
}

TEST_F(ProfileStore, CreatedNamesFollowTheLoadersRulesAndSurviveTheNextStart)
{
    CProfileManager& store = Loaded();
    // The loader refuses a file without a name, so creating such a profile would lose it at the
    // next start.
    EXPECT_EQ(store.CreateProfile(u""), nullptr) << "an empty name would not load again";
    // Eight two-byte letters: sixteen bytes of UTF-8.
    const std::u16string eight = u"\u00e4\u00f6\u00fc\u00e4\u00f6\u00fc\u00e4\u00f6";
    CProfile* a = store.CreateProfile(eight);
    // Dollars first, then the cut: "Mo$$ and more" becomes "MoSS and more" and then the ten
    // characters "MoSS and m". SetName follows the same two steps below.
    CProfile* b = store.CreateProfile(u"Mo$$ and more");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(b->GetName(), u"MoSS and m");
    b->SetName(u"Re$named longer");
    EXPECT_EQ(b->GetName(), u"ReSnamed l");
    // This pointer was taken before the second profile was created, so creating another must not
    // move or invalidate the earlier ones.
    store.SelectProfile(a);
    store.Save();
    CProfileManager::Shutdown();

    CProfileManager& again = Loaded();
    ASSERT_EQ(again.GetProfileCount(), 2);
    // Looked up by name because the uids are drawn at random and the order after a restart is not
    // the order of creation.
    EXPECT_NE(again.FindProfileByName(u"ReSnamed l"), nullptr);
    // Sixteen bytes but eight characters: a limit that counted bytes anywhere between saving and
    // loading would shorten the name, and it would not be found.
    ASSERT_NE(again.FindProfileByName(eight), nullptr);
    EXPECT_EQ(again.GetCurrentProfile(), again.FindProfileByName(eight));
}

// ---- Written files ----

TEST_F(ProfileStore, WrittenFilesHoldExactlyTheirAttributes)
{
    CProfileManager& store = Loaded();
    CProfile* p = store.CreateProfile(u"A&B");
    ASSERT_NE(p, nullptr);
    const std::string uid = p->GetUid();
    store.Save();
    // Compared as a whole, so the order of the attributes, the escaped ampersand and the defaults
    // of a new profile are all fixed by this string.
    EXPECT_EQ(Read(uid + ".prf"), ProfileXml("name=\"A&amp;B\" uid=\"" + uid +
                                             "\" sound_vol=\"70\" music_vol=\"70\" custom_cursors=\"true\" "
                                             "difficulty=\"0\" flags=\"0\" tutorial=\"0\" "));
    // With no profile selected the uid attribute is left out, not written empty.
    EXPECT_EQ(Read("settings.xml"), SettingsXml("screen_mode=\"1\" "));

    store.SelectProfile(p);
    store.SetCustomCursors(false);
    store.SetSoundVolume(5);
    store.SetDifficulty(2);
    store.SetTutorialMode(1);
    // Flags are bits: 6 is 4 + 2, and clearing 2 leaves the 4 that the file must show.
    p->SetFlags(6);
    p->ClearFlags(2);
    EXPECT_TRUE(p->HasFlag(4));
    EXPECT_FALSE(p->HasFlag(2));
    store.SetScreenMode(0);
    store.Save();
    EXPECT_EQ(Read(uid + ".prf"), ProfileXml("name=\"A&amp;B\" uid=\"" + uid +
                                             "\" sound_vol=\"5\" music_vol=\"70\" custom_cursors=\"false\" "
                                             "difficulty=\"2\" flags=\"4\" tutorial=\"1\" "));
    EXPECT_EQ(Read("settings.xml"), SettingsXml("screen_mode=\"0\" current_profile_uid=\"" + uid + "\" "));
}

TEST_F(ProfileStore, PathsTakeOneSeparatorAndStopAt255Characters)
{
    const std::u16string base = dir.Wide("s");
    // Known in advance from the seed: eight characters of uid and five of ".save", 13 in all.
    const std::u16string file = vx::core::Utf8ToUtf16(FirstDraw()) + u".save";
    // A folder whose saved-game path has that many characters.
    const auto folderFor = [&](std::size_t total) {
        // Takes off the base, the two slashes and the file name, and fills the rest with letters.
        // With a base of 50 characters, 255 leaves 255 - 50 - 2 - 13 = 190, and 50 + 1 + 190 + 1 +
        // 13 is 255 again. The base must be short enough for this, because the subtraction is
        // unsigned and would wrap.
        return base + u"/" + std::u16string(total - base.size() - 2 - file.size(), u'f');
    };
    struct Case {
        const char* why;
        std::u16string folder;
        std::u16string path; // empty: none is built
    };
    const Case cases[] = {
        {"a separator is put in", base, base + u"/" + file},
        {"a folder ending in / keeps its own", base + u"/", base + u"/" + file},
        {"a folder ending in \\ keeps its own", base + u"\\", base + u"\\" + file},
        {"255 characters are built", folderFor(255), folderFor(255) + u"/" + file},
        {"256 characters are not", folderFor(256), u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Seeded for each case, since every expected path contains the first uid drawn. Nothing is
        // saved in this test, so no file from one case can take that uid from the next.
        vx::core::CRandom::Instance().Seed(kSeed);
        CProfileManager::Create(c.folder);
        CProfileManager& store = *CProfileManager::Instance();
        const CProfile* p = store.CreateProfile(u"p");
        ASSERT_NE(p, nullptr);
        // The old text makes a failed call visible: it must return false and leave the caller's
        // buffer alone, not cut the path short or empty the buffer.
        char16_t buffer[300] = u"unchanged";
        EXPECT_EQ(store.GetSaveFilePath(p, buffer, 300), !c.path.empty());
        EXPECT_EQ(std::u16string(buffer), c.path.empty() ? u"unchanged" : c.path);
        if (!c.path.empty()) {
            char16_t small[300] = u"unchanged";
            // A size equal to the path's length leaves no place for the closing zero, so a path of
            // 255 characters needs a buffer of at least 256.
            EXPECT_FALSE(store.GetSaveFilePath(p, small, c.path.size())) << "no room for the terminator";
            EXPECT_EQ(std::u16string(small), u"unchanged");
        }
        CProfileManager::Shutdown();
    }
}

TEST_F(ProfileStore, AFolderThatCannotBeMadeOrWrittenIsReportedAndPlayGoesOn)
{
    dir.WriteFile("blocker", "a file where the folder should be");
    // "blocker" is a file, so no folder can be made inside it. Creating the store must report that
    // and still succeed.
    CProfileManager::Create(vx::core::Utf8ToUtf16(dir.Utf8("blocker/saves")));
    CProfileManager& store = *CProfileManager::Instance();
    EXPECT_EQ(log.CountContaining("Can't create the saves folder"), 1u);
    store.Load();
    CProfile* p = store.CreateProfile(u"homeless");
    ASSERT_NE(p, nullptr);
    store.SelectProfile(p);
    store.SetSoundVolume(20);
    store.Save();
    // The setting lives in memory, so play continues with it although neither file could be
    // written.
    EXPECT_EQ(store.GetSoundVolume(), 20);
    EXPECT_EQ(log.CountContaining("Cannot open file to save"), 2u) << "the profile and settings.xml";
    EXPECT_EQ(log.CountContaining("\"settings.xml\" was not saved"), 1u);
    // Failing to make the folder must not replace or empty the file that stands in its place.
    EXPECT_EQ(vx::test::ReadFileBytes(dir.Path() / "blocker"), "a file where the folder should be");
}

} // namespace
