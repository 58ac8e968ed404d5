// The saved game on the real game window, level and file system, with a HUD
// and a tutorial whose blocks the test chooses: the header and block order,
// the sizing when blocks outgrow their declared sizes, the load checks on
// edited files (an unusable one is kept as ".bad" and the next Play starts
// afresh), the moments that build or write nothing, the atomic write under
// injected failures (off the main thread, waited for by every reader of the
// saves, its failure told on the main thread), and the same state always
// giving the same file.
#include "core/text/Utf.h"
#include "game/play/dialogs/GenericDialog.h"
#include "game/play/dialogs/WindowFader.h"
#include "game/play/hud/Hud.h"
#include "game/play/minigame/MinigameManager.h"
#include "game/play/music/MusicPlayer.h"
#include "game/play/music/PlayList.h"
#include "game/play/saves/SavedGame.h"
#include "game/play/story/TutorManager.h"
#include "game/play/views/MySceneView.h"
#include "game/play/views/ViewManager.h"
#include "game/play/window/GameWindow.h"
#include "gui/WidgetFactory.h"
#include "platform/FileSystemTesting.h"
#include "tests/game/play/play_fixture.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <thread>

namespace game::test {
namespace {

// A block of counted bytes that reads back exactly what it wrote.
struct PadBlock {
    // What the next Save writes; a test changes it to make one image differ from another.
    std::vector<std::uint8_t> bytes;
    // What the last Load read, kept apart so that a test can clear it and tell a real load from
    // old contents.
    std::vector<std::uint8_t> loaded;
    void Save(ka::CSaveWriter& writer) const
    {
        // A count of four bytes goes before the data, so 5 bytes take 9 in the file.
        writer.WriteBytes(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    }
    bool Load(ka::CSaveReader& reader)
    {
        // A count larger than what is left in the data makes the reader fail; Load passes that on,
        // and the whole saved game is then refused.
        loaded = reader.ReadBytes();
        bytes = loaded; // so the resumed game saves what it loaded
        return !reader.Failed();
    }
};

// Refers to the fixture's block instead of owning one: the test can change the bytes while the
// window runs and read them after the window is gone.
class PadHud final : public CHud {
public:
    explicit PadHud(PadBlock& block) : m_Block(block) {}
    void Save(ka::CSaveWriter& writer) const override { m_Block.Save(writer); }
    bool Load(ka::CSaveReader& reader, ka::CQuestLevel&) override { return m_Block.Load(reader); }

private:
    PadBlock& m_Block;
};

// The same for the tutorial, with a block of its own, so a mix-up of the two blocks in the file
// would show.
class PadTutor final : public CTutorManager {
public:
    explicit PadTutor(PadBlock& block) : m_Block(block) {}
    void Save(ka::CSaveWriter& writer) const override { m_Block.Save(writer); }
    bool Load(ka::CSaveReader& reader) override { return m_Block.Load(reader); }

private:
    PadBlock& m_Block;
};

using Bytes = std::vector<std::uint8_t>;

// Reads four bytes, lowest first: 80 00 00 00 in hex is 128. The top byte is widened to unsigned
// before its shift, because a byte of 0x80 or more moved up by 24 does not fit a signed int.
std::int32_t At(const Bytes& b, std::size_t offset)
{
    return static_cast<std::int32_t>(b[offset] | (b[offset + 1] << 8) | (b[offset + 2] << 16) |
                                     (static_cast<std::uint32_t>(b[offset + 3]) << 24));
}

// The reverse of At: 2336 is 0x920 and is stored as 20 09 00 00. Going through unsigned makes -1
// come out as four bytes of FF.
void Put(Bytes& b, std::size_t offset, std::int32_t value)
{
    for (int i = 0; i < 4; ++i) b[offset + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> (8 * i));
}

std::string NameAt(const Bytes& b, std::size_t offset)
{
    ka::CSaveReader reader(b.data() + offset, ka::kSavedNameSize);
    return reader.ReadName().CStr();
}

// The record is made by the game's own writer, so an edited name is well formed and the load can
// refuse it just for naming something that does not exist.
void PutName(Bytes& b, std::size_t offset, const char* name)
{
    ka::CSaveWriter writer;
    writer.Allocate(ka::kSavedNameSize);
    writer.WriteName(ka::KeyString(name));
    std::copy(writer.GetData(), writer.GetData() + ka::kSavedNameSize, b.begin() + static_cast<long>(offset));
}

Bytes Filled(std::size_t n, std::uint8_t value) { return Bytes(n, value); }

class SavedGameTest : public PlayTest {
protected:
    void SetUp() override
    {
        PlayTest::SetUp();
        ka::CCommandRegistry::Instance().Register("wait", ka::test::Make<ka::test::WaitCommand>);
        UseDifficulty(1);
        std::filesystem::create_directories(env.Folder().Path() / "saves");
        // The level has three scenes. A click on the bell in the hall runs a wait command, which
        // is how a test makes the level busy; the nook is the scene opened over the hall.
        LoadQuest(PlayLevelXml({{"hall", "H", ImageXml("bell", 100, 100, 50, 50) + AreaXml("spot", 600, 600, 100, 100),
                                 "<action_block guid=\"b\" id=\"b\" object=\"bell\"><correct_commands><wait v=\"30\"/>"
                                 "</correct_commands></action_block>" +
                                     ExitXml("x1", "spot", "nook"),
                                 1},
                                {"nook", "C", ImageXml("shelf", 100, 100, 50, 50), "", 2, "800 600"},
                                {"cellar", "K", "", "", 0}}));
        // Different lengths and fill values, both far below the declared 2337 and 256 bytes, so by
        // default no block outgrows its size.
        hud.bytes = Filled(5, 0xA1);
        tutor.bytes = Filled(7, 0xB2);
        // The back list named after the hall is the one the loop sounds are added to and counted
        // in.
        env.WriteFile("properties/music.xml", "<?xml version=\"1.0\"?>\n<music><list type=\"back\" name=\"hall\">"
                                              "<t name=\"hall_a\"/></list><list type=\"music\" "
                                              "name=\"gameplay_music_horror\"><t name=\"m_1\"/></list></music>\n");
    }
    void TearDown() override
    {
        // The fault is global to the process: a test that stops at a failed ASSERT would otherwise
        // leave it on for the tests after it.
        vx::platform::SetAtomicWriteFault(vx::platform::AtomicWriteFault::None);
        window.reset();
        CMusicPlayer::Destroy();
        CProfileManager::Shutdown();
        PlayTest::TearDown();
    }

    // A new game window (the old one goes first) with the pads as its HUD and tutorial.
    void MakeWindow()
    {
        // The order matters: the old window must be gone before the music player it uses is
        // destroyed.
        window.reset();
        CMusicPlayer::Destroy();
        CGameWindow::Parts parts;
        parts.Hud = std::make_unique<PadHud>(hud);
        parts.Tutor = std::make_unique<PadTutor>(tutor);
        // The window takes ownership of the pads, but the blocks they refer to stay in the fixture
        // and carry over to the next window.
        window = new CGameWindow(std::move(parts));
    }
    // Play: resumes the saved game or starts the first level.
    bool Play()
    {
        MakeWindow();
        // A new owner for each Play, so that a dialog left over from an earlier one cannot be
        // mistaken for this one's.
        owner = new vx::gui::CBaseWindow("menu");
        return window->Init(owner.get());
    }
    void Frame(int ms = 16)
    {
        // The clock moves first, so that Update sees the time that has passed.
        env.Step(ms);
        window->Update();
    }
    bool SaveNow()
    {
        // SaveState refuses while the level is busy. Nothing is written then, though an earlier
        // image may still be waiting.
        if (!window->SaveState()) return false;
        WriteNow();
        return true;
    }
    // The ready image written, on disk (or its failure told) on return.
    void WriteNow()
    {
        // WriteSaveFile hands the image to the writer's thread. FinishSaveWrites waits for it and
        // reports a failure on this thread, so dialogs and log lines can be checked right after
        // the call.
        window->WriteSaveFile();
        window->FinishSaveWrites();
    }

    // Frames of play until the autosave falls due and hands its image over.
    void Autosave()
    {
        // The countdown falls from frame to frame, so a rise means it was set anew and the
        // autosave has just gone off. The limit is 400 frames of 100 ms, 40 seconds of game time.
        // The write may still be running on return, which the tests of slow and failing writes
        // rely on.
        for (int i = 0; i < 400; ++i) {
            const std::int32_t before = window->GetAutosaveCountdown();
            Frame(100);
            if (window->GetAutosaveCountdown() > before) return;
        }
        ADD_FAILURE() << "no autosave fell due";
    }
    Bytes Image() const
    {
        // A copy, because the next SaveState builds its image in the same writer.
        const ka::CSaveWriter& image = window->GetSaveImage();
        return Bytes(image.GetData(), image.GetData() + image.GetSize());
    }

    std::filesystem::path SavePath() const
    {
        return std::filesystem::path(vx::core::Utf16ToUtf8(CSavedGame::CurrentSavePath()));
    }
    bool SaveExists() const { return std::filesystem::exists(SavePath()); }
    static Bytes Read(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static void Write(const std::filesystem::path& path, const Bytes& bytes)
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    Bytes ReadSave() const { return Read(SavePath()); }
    std::filesystem::path BadPath(int n = 1) const
    {
        // The first one has no number: ".bad", then ".bad2".
        return SavePath().string() + ".bad" + (n > 1 ? std::to_string(n) : std::string());
    }
    // Names in the saves folder other than the profile's saved game and its
    // first two ".bad" files.
    std::vector<std::string> Strays() const
    {
        std::vector<std::string> out;
        for (const auto& entry : std::filesystem::directory_iterator(SavePath().parent_path())) {
            const std::string name = entry.path().filename().string();
            // What is left would be a temporary file or a third kept one, neither of which a test
            // expects.
            if (entry.path() != SavePath() && entry.path() != BadPath() && entry.path() != BadPath(2))
                out.push_back(name);
        }
        return out;
    }
    std::string MainScene() const
    {
        const ka::CScene* scene = window->GetViewManager().GetMainView()->GetScene();
        return scene ? scene->GetName().CStr() : "none";
    }
    // A good saved game on disk, made by a first game.
    Bytes GoodSave()
    {
        // EXPECT and not ASSERT, since ASSERT returns without a value and cannot stand in a
        // function that returns one. Play resumes a save already on disk, so a test that wants a
        // fresh game must remove it first.
        EXPECT_TRUE(Play());
        EXPECT_TRUE(SaveNow());
        return ReadSave();
    }

    // Declared before the window, so they are destroyed after it and the pads' references stay
    // valid.
    PadBlock hud, tutor;
    boost::intrusive_ptr<CGameWindow> window;
    boost::intrusive_ptr<vx::gui::CBaseWindow> owner;
};

TEST_F(SavedGameTest, TheFileHoldsTheHeaderAndThenTheBlocksInTheirOrder)
{
    ASSERT_TRUE(Play());
    ASSERT_TRUE(SaveNow());
    const Bytes file = ReadSave();
    const std::int32_t level = window->GetLevel()->GetStateSize();
    // With the default pads no block outgrows its size, so everything but the level comes to the
    // fixed 10617 bytes.
    EXPECT_EQ(file.size(), static_cast<std::size_t>(10617 + level));
    EXPECT_EQ(static_cast<std::int32_t>(file.size()), window->GetSaveSize());
    EXPECT_EQ(NameAt(file, 0), "L");
    EXPECT_EQ(NameAt(file, 96), "hall");
    // Five sizes of four bytes each from 192 on, behind two name records of 96, which makes a
    // header of 212. The music's size stands last here although its block comes before the
    // tutorial's.
    const std::int32_t sizes[] = {level, 2337, 7684, 256, 128}; // level, HUD, minigames, tutorial, music
    for (int i = 0; i < 5; ++i) EXPECT_EQ(At(file, 192 + 4 * i), sizes[i]) << i;
    // Nothing stale behind the names' terminators.
    for (const std::size_t field : {0u, 96u}) {
        // The text starts 8 bytes into its record. For "L" at 0 the end is 0 + 8 + 1 = 9, so bytes
        // 9 to 95 must be zero, the terminator among them.
        const std::size_t end = field + 8 + NameAt(file, field).size();
        for (std::size_t i = end; i < field + 96; ++i) ASSERT_EQ(file[i], 0) << "byte " << i;
    }

    // The blocks from 212: level, HUD, minigames, music, tutorial.
    std::vector<Bytes> expected;
    // Saves one part into a scratch buffer and keeps the bytes up to the write position, which is
    // what the part really wrote and not its declared size.
    const auto block = [&](const auto& save) {
        ka::CSaveWriter w;
        w.Allocate(1 << 16);
        save(w);
        expected.emplace_back(w.GetData(), w.GetData() + w.GetPosition());
    };
    block([&](ka::CSaveWriter& w) { window->GetLevel()->SaveState(w); });
    block([&](ka::CSaveWriter& w) { hud.Save(w); });
    block([&](ka::CSaveWriter& w) { window->GetMinigameManager().Save(w); });
    block([&](ka::CSaveWriter& w) { CMusicPlayer::Instance()->Save(w); });
    block([&](ka::CSaveWriter& w) { tutor.Save(w); });
    // The level's size is exact, unlike the other blocks' sizes, which are room that may stay
    // unused.
    ASSERT_EQ(expected[0].size(), static_cast<std::size_t>(level));
    // The blocks follow each other without gaps, whatever their declared sizes: the HUD pad starts
    // at 212 + level and takes 9 bytes, so the minigames start at 221 + level.
    std::size_t at = 212;
    for (const Bytes& b : expected) {
        SCOPED_TRACE(at);
        ASSERT_LE(at + b.size(), file.size());
        EXPECT_EQ(Bytes(file.begin() + static_cast<long>(at), file.begin() + static_cast<long>(at + b.size())), b);
        at += b.size();
    }
    // All the unused room gathers at the end of the file; the number of zeros there must equal the
    // number of bytes left.
    EXPECT_EQ(std::count(file.begin() + static_cast<long>(at), file.end(), 0), static_cast<long>(file.size() - at))
        << "zeros after the last block";
}

TEST_F(SavedGameTest, BlocksThatOutgrowTheirSizesGrowTheMusicSizeAndLoadBack)
{
    // Bytes over a block's own size count even where another block leaves
    // room unused (the minigames write far less than theirs).
    struct Case {
        const char* why;
        // How many bytes each pad writes beyond its declared size, its four-byte count included.
        std::size_t hudOver, tutorOver;
        int loops;
    };
    const Case cases[] = {
        {"a HUD three bytes over its size, as a full inventory writes", 3, 0, 0},
        {"a tutorial over its size", 0, 100, 0},
        {"loop sounds saved with the music", 0, 0, 12},
        {"all at once", 3, 100, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Without this, Play would resume the game saved by the case before, and that load would
        // replace the pads' bytes.
        std::filesystem::remove(SavePath());
        // The 4 is the count written before the data. With 3 over, 2336 bytes and the count make
        // 2340, three more than 2337.
        hud.bytes = Filled(2337 - 4 + c.hudOver, 0xA1);
        tutor.bytes = Filled(256 - 4 + c.tutorOver, 0xB2);
        ASSERT_TRUE(Play());
        // Each loop sound has its own name, so all twelve are saved as separate entries.
        for (int i = 0; i < c.loops; ++i)
            CMusicPlayer::Instance()->SetLoopSound(true, "hall", ("loop_" + std::to_string(i)).c_str(), false, false);
        const std::int32_t musicBytes = CMusicPlayer::Instance()->GetSaveBytes();
        // Guards the case itself: the loop sounds must really push the music past its 128 bytes,
        // and without them it must stay within.
        ASSERT_EQ(musicBytes > 128, c.loops > 0);
        const std::int32_t musicOver = std::max(0, musicBytes - 128);
        ASSERT_TRUE(SaveNow());
        const Bytes file = ReadSave();
        const std::int32_t level = window->GetLevel()->GetStateSize();
        const std::int32_t music = At(file, 208);
        // Every block's excess is added to the music's size, the one size allowed to vary. With
        // all at once that is 128 + 3 + 100 = 231, plus what the loop sounds need over 128.
        EXPECT_EQ(music, 128 + static_cast<std::int32_t>(c.hudOver + c.tutorOver) + musicOver);
        EXPECT_EQ(At(file, 196), 2337) << "the HUD keeps its size";
        EXPECT_EQ(At(file, 204), 256) << "so does the tutorial";
        EXPECT_EQ(file.size(), static_cast<std::size_t>(212 + level + 2337 + 7684 + 256 + music));

        const Bytes hudWrote = hud.bytes, tutorWrote = tutor.bytes;
        // Emptied after taking copies, so that the bytes compared below can have come just from
        // the file.
        hud = {};
        tutor = {};
        ASSERT_TRUE(Play()) << "it loads back";
        EXPECT_EQ(hud.loaded, hudWrote);
        EXPECT_EQ(tutor.loaded, tutorWrote);
        // The music player was destroyed and made again by Play, so this count too comes from the
        // saved game.
        EXPECT_EQ(CMusicPlayer::Instance()->FindBackList("hall")->GetLoopSoundCount(),
                  static_cast<std::size_t>(c.loops));
    }
}

// Where the music block starts: its name's record, the first after the level's block.
std::size_t MusicBlock(const Bytes& b, std::int32_t level)
{
    // Looks for the name by its bytes in memory, which works because the saved record holds the
    // same bytes as the KeyString object.
    const ka::KeyString name(CMusicPlayer::kDefaultMusic);
    const auto* record = reinterpret_cast<const std::uint8_t*>(&name);
    // The search starts behind the level's block, so an equal name within the level's state cannot
    // match.
    const auto at = std::search(b.begin() + 212 + level, b.end(), record, record + sizeof name);
    EXPECT_NE(at, b.end());
    return static_cast<std::size_t>(at - b.begin());
}

TEST_F(SavedGameTest, EditedFilesAreCheckedAndAnUnusableOneIsKeptAsBad)
{
    const Bytes good = GoodSave();
    const std::int32_t level = window->GetLevel()->GetStateSize();
    struct Case {
        const char* why;
        // Works on a fresh copy of the good file, so the edits do not add up from case to case.
        std::function<void(Bytes&)> edit;
        bool loads;
    };
    // Most size edits come in pairs that keep the total: 2336 + 129 equals 2337 + 128, so the
    // file's length still fits and the HUD's own size must be what is refused. A music size of 129
    // with one more byte loads, since that size may grow. The list count lies 96 bytes into the
    // music block, right behind the name record.
    const Case cases[] = {
        {"as written", [](Bytes&) {}, true},
        {"one byte longer", [](Bytes& b) { b.push_back(0); }, false},
        {"one byte shorter", [](Bytes& b) { b.pop_back(); }, false},
        {"HUD size 2336", [](Bytes& b) { Put(b, 196, 2336), Put(b, 208, 129); }, false},
        {"minigame size 7685", [](Bytes& b) { Put(b, 200, 7685), Put(b, 208, 127); }, false},
        {"tutorial size 255", [](Bytes& b) { Put(b, 204, 255), Put(b, 208, 129); }, false},
        {"music size 129 and one byte more", [](Bytes& b) { Put(b, 208, 129), b.push_back(0); }, true},
        {"level size one more", [&](Bytes& b) { Put(b, 192, level + 1), Put(b, 208, 127); }, false},
        {"level size one less", [&](Bytes& b) { Put(b, 192, level - 1), Put(b, 208, 129); }, false},
        {"a scene the level lacks", [](Bytes& b) { PutName(b, 96, "nowhere"); }, false},
        {"a level the quest lacks", [](Bytes& b) { PutName(b, 0, "M"); }, false},
        {"a huge count in the HUD block", [&](Bytes& b) { Put(b, 212 + static_cast<std::size_t>(level), 0x7FFFFFFF); },
         false},
        {"a list count beyond the music block", [&](Bytes& b) { Put(b, MusicBlock(b, level) + 96, 1000); }, false},
        {"a negative size", [](Bytes& b) { Put(b, 208, -1); }, false},
        {"a header cut short", [](Bytes& b) { b.resize(150); }, false},
        {"an empty file", [](Bytes& b) { b.clear(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Bytes edited = good;
        c.edit(edited);
        Write(SavePath(), edited);
        // The first ".bad" name is taken and the second is free, so the refused file has to go to
        // ".bad2" without touching the older one.
        std::filesystem::remove(BadPath(2));
        Write(BadPath(), Bytes{'o', 'l', 'd'});
        // Cleared so that the check after a successful load cannot pass on bytes from an earlier
        // case.
        hud.loaded.clear();
        const bool played = Play();
        EXPECT_EQ(played, c.loads);
        if (c.loads) {
            EXPECT_EQ(window->GetLevel()->GetName().CStr(), std::string("L"));
            EXPECT_EQ(MainScene(), "hall");
            EXPECT_EQ(hud.loaded, Filled(5, 0xA1));
            // The remaining checks concern a refused file; one that loaded leaves no dialog and
            // nothing kept aside.
            continue;
        }
        // Some of the edits are found out after the level has been read, so a half-loaded level
        // must be dropped as well.
        EXPECT_EQ(window->GetLevel(), nullptr) << "nothing of the level survives";
        const auto* fader = dynamic_cast<CWindowFader*>(owner->GetModalWindow().get());
        ASSERT_NE(fader, nullptr);
        const auto* dialog = dynamic_cast<CGenericDialog*>(fader->GetDialog().get());
        ASSERT_NE(dialog, nullptr);
        // The player has nothing to choose here, just an OK to give.
        EXPECT_EQ(dialog->GetMode(), CGenericDialog::kOk);
        EXPECT_EQ(dialog->GetMessageId(), 395);
        EXPECT_EQ(dialog->GetTitleId(), 394);
        EXPECT_FALSE(SaveExists());
        // Kept byte for byte as it was found, even when it is empty.
        EXPECT_EQ(Read(BadPath(2)), edited) << "kept beside the older one";
        EXPECT_EQ(Read(BadPath()), (Bytes{'o', 'l', 'd'})) << "the older one stays";
        EXPECT_TRUE(Strays().empty());
        // A kept file is not taken for a save, so a refused one stops a single Play and no more.
        ASSERT_TRUE(Play()) << "the next Play starts the first level";
        EXPECT_EQ(MainScene(), "hall");
    }
}

TEST_F(SavedGameTest, MomentsThatWriteNothing)
{
    // Right after a level start.
    ASSERT_TRUE(Play());
    // No image has been built yet, so the write has nothing to hand over and no file appears.
    WriteNow();
    EXPECT_FALSE(SaveExists());

    // After a load, until the next rebuild.
    ASSERT_TRUE(SaveNow());
    ASSERT_TRUE(Play());
    const Bytes marker{'m', 'a', 'r', 'k'};
    // The marker stands in for the file on disk: any write would replace it, which shows that
    // loading a game does not by itself make an image ready.
    Write(SavePath(), marker);
    WriteNow();
    EXPECT_EQ(ReadSave(), marker);
    // SaveState builds an image from the resumed game, and from then on writes go through again.
    ASSERT_TRUE(SaveNow());
    EXPECT_NE(ReadSave(), marker);

    // In editor mode.
    std::filesystem::remove(SavePath());
    MakeWindow();
    ASSERT_TRUE(window->InitFromEditor("L", "hall"));
    // True means here that nothing went wrong, not that an image exists; the next check tells the
    // two apart.
    EXPECT_TRUE(window->SaveState());
    EXPECT_FALSE(window->IsSaveImageReady());
    WriteNow();
    EXPECT_FALSE(SaveExists());
}

TEST_F(SavedGameTest, ARebuildWhileTheLevelIsBusyKeepsTheLastImage)
{
    ASSERT_TRUE(Play());
    Frame();
    ASSERT_TRUE(window->SaveState());
    // A reference to the window's own writer, so the later comparison sees what the refused
    // rebuild left in it.
    const ka::CSaveWriter& image = window->GetSaveImage();
    const Bytes before(image.GetData(), image.GetData() + image.GetSize());
    // The point lies on the bell, whose action block runs the wait command; the frame after the
    // click lets it start and the level turns busy.
    ASSERT_TRUE(window->GetViewManager().OnClick({100, 100}, ka::KeyString()));
    Frame();
    ASSERT_TRUE(window->GetLevel()->IsBusy());
    // Changed so that an image rebuilt in spite of the busy level would differ from the one
    // before.
    hud.bytes = Filled(9, 0xC3);
    EXPECT_FALSE(window->SaveState());
    EXPECT_EQ(Bytes(image.GetData(), image.GetData() + image.GetSize()), before);
    // The image built before the click is still ready and has not been written yet, so this write
    // puts it on disk.
    WriteNow();
    EXPECT_EQ(ReadSave(), before) << "the next write stores the last image";
}

TEST_F(SavedGameTest, EndGameDeletesTheFileAndNothingWritesItAgain)
{
    GoodSave();
    ASSERT_TRUE(SaveExists());
    // Deletes the save and marks the game as over. After that SaveState reports success without
    // building anything, so the following write cannot bring the file back.
    window->EndGame();
    EXPECT_FALSE(SaveExists());
    EXPECT_TRUE(window->SaveState()) << "game over: nothing to build";
    WriteNow();
    EXPECT_FALSE(SaveExists());
}

TEST_F(SavedGameTest, AFailingWriteKeepsThePreviousFileByteForByte)
{
    using vx::platform::AtomicWriteFault;
    const Bytes good = GoodSave();
    for (const AtomicWriteFault fault :
         {AtomicWriteFault::ShortWrite, AtomicWriteFault::Sync, AtomicWriteFault::Rename}) {
        SCOPED_TRACE(static_cast<int>(fault));
        // 40 bytes where the good save has 5, filled with the fault's own number, so a write that
        // got through would change the file.
        hud.bytes = Filled(40, static_cast<std::uint8_t>(fault));
        ASSERT_TRUE(window->SaveState());
        // The log keeps the lines of the earlier rounds, so each round compares with the count
        // before its own write.
        const int logged = env.CountLog("cannot be written: the previous one is kept");
        vx::platform::SetAtomicWriteFault(fault);
        WriteNow();
        // Switched off before the checks, so that a failing one does not leave the next steps with
        // a broken disk.
        vx::platform::SetAtomicWriteFault(AtomicWriteFault::None);
        EXPECT_EQ(ReadSave(), good);
        EXPECT_TRUE(Strays().empty()) << "no temporary file is left";
        EXPECT_EQ(env.CountLog("cannot be written: the previous one is kept"), logged + 1);
    }
    // No SaveState comes before this: the image whose write failed is still ready and can be
    // written again.
    WriteNow();
    EXPECT_NE(ReadSave(), good) << "the next write goes through";
}

// The player learns once per run that progress is not being saved; the log
// has every failed write.
TEST_F(SavedGameTest, AFullDiskIsToldOnceOverTheGameAndLogged)
{
    using vx::platform::AtomicWriteFault;
    const Bytes good = GoodSave();
    // Gives null when no modal window is up or when it holds something else, so it serves for both
    // the presence and the absence of the message.
    const auto dialog = [this]() -> const CGenericDialog* {
        const auto* fader = dynamic_cast<CWindowFader*>(window->GetModalWindow().get());
        return fader ? dynamic_cast<const CGenericDialog*>(fader->GetDialog().get()) : nullptr;
    };
    EXPECT_EQ(dialog(), nullptr);
    vx::platform::SetAtomicWriteFault(AtomicWriteFault::NoSpace);
    // An image already written stays ready, so the same one can be written again without a
    // rebuild. The dialog is up on return because the failure is reported while waiting.
    WriteNow();
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(dialog()->GetMessageId(), 401);
    EXPECT_EQ(dialog()->GetTitleId(), 400);
    // Closed so that a second message would show up in the check after the next three failures.
    window->CloseModal();
    for (int i = 0; i < 3; ++i) WriteNow();
    vx::platform::SetAtomicWriteFault(AtomicWriteFault::None);
    EXPECT_EQ(window->GetModalWindow(), nullptr) << "once per run";
    // One failure told with a dialog and three just logged make four lines.
    EXPECT_EQ(env.CountLog("cannot be written (the disk is full): the previous one is kept"), 4);
    EXPECT_EQ(ReadSave(), good);
}

// Met first by the save on the way back to the menu: the closing game window
// would take the message with it, so the menu shows it, and it is still
// told only once.
TEST_F(SavedGameTest, AFullDiskMetOnTheWayBackToTheMenuIsToldOverTheMenu)
{
    using vx::platform::AtomicWriteFault;
    // Holds its own references, so the menus can still be examined after the game has handed them
    // on.
    std::vector<boost::intrusive_ptr<vx::gui::CBaseWindow>> menus;
    SetMainMenuMaker([&](bool, bool) {
        menus.emplace_back(new vx::gui::CBaseWindow("menu"));
        return vx::gui::WindowPtr(menus.back());
    });
    // Looks at the window it is given, because here the question is which window carries the
    // message.
    const auto told = [](const vx::gui::CBaseWindow& over) {
        const auto* fader = dynamic_cast<CWindowFader*>(over.GetModalWindow().get());
        const auto* dialog = fader ? dynamic_cast<const CGenericDialog*>(fader->GetDialog().get()) : nullptr;
        return dialog && dialog->GetTitleId() == 400 && dialog->GetMessageId() == 401;
    };
    const Bytes good = GoodSave();
    vx::platform::SetAtomicWriteFault(AtomicWriteFault::NoSpace);
    // Saves on its way out and waits for the write, so the failure is known by the time the menu
    // is there to show it.
    window->ReturnToMainMenu(false, false);
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_TRUE(told(*menus[0])) << "over the menu the player sees";
    EXPECT_EQ(window->GetModalWindow(), nullptr) << "not over the window that goes";
    menus[0]->CloseModal();

    // The next game's failing saves, on the way back and during play: told already.
    ASSERT_TRUE(Play());
    WriteNow();
    EXPECT_EQ(window->GetModalWindow(), nullptr) << "once per run";
    window->ReturnToMainMenu(false, false);
    ASSERT_EQ(menus.size(), 2u);
    EXPECT_EQ(menus[1]->GetModalWindow(), nullptr);
    vx::platform::SetAtomicWriteFault(AtomicWriteFault::None);
    EXPECT_EQ(ReadSave(), good);
    // The maker refers to a local vector, so it must be removed before the test ends.
    SetMainMenuMaker({});
}

// The autosave's file is written off the frame, slowly here: whatever reads or
// removes the saves right after it finds the file as that write leaves it.
TEST_F(SavedGameTest, EveryReaderOfTheSavesWaitsForTheAutosaveBeforeIt)
{
    using vx::platform::AtomicWriteFault;
    struct Case {
        const char* reader;
        // Runs the reader; the image the file must hold at once after it, or
        // none when the file must be gone for good.
        std::function<std::optional<Bytes>(const Bytes& image)> read;
    };
    // Filled in anew for each case; the readers capture it by reference and so use the store that
    // is current when they run.
    CProfileManager* store = nullptr;
    const Case cases[] = {
        {"the next Play's load",
         [&](const Bytes& image) -> std::optional<Bytes> {
             // The pad is emptied first, so that what it holds after Play was read from the
             // autosave's file.
             const Bytes wrote = hud.bytes;
             hud = {};
             EXPECT_TRUE(Play());
             EXPECT_EQ(hud.loaded, wrote) << "the autosave's image resumed";
             return image;
         }},
        {"the quit",
         [&](const Bytes&) -> std::optional<Bytes> {
             // Leaving builds a new image after the autosave's one, so the expected bytes are
             // taken after the call and not before.
             window->SaveOnLeaving();
             return Image(); // rebuilt as it leaves
         }},
        {"the way back to the menu",
         [&](const Bytes& image) -> std::optional<Bytes> {
             window->ReturnToMainMenu(false, false);
             return image;
         }},
        {"the end of the game",
         [&](const Bytes&) -> std::optional<Bytes> {
             window->EndGame();
             return std::nullopt;
         }},
        {"deleting the profile",
         [&](const Bytes&) -> std::optional<Bytes> {
             store->DeleteProfile(store->GetCurrentProfile());
             return std::nullopt;
         }},
        {"selecting another profile",
         [&](const Bytes& image) -> std::optional<Bytes> {
             // The image is expected in the first profile's file, although the current profile is
             // another one by then.
             store->SelectProfile(store->CreateProfile(u"other"));
             return image;
         }},
        {"the store's start-up sweep and load",
         [&](const Bytes& image) -> std::optional<Bytes> {
             store->Load();
             return image;
         }},
    };
    // Raised before each use, so the cases write 0x41, 0x42 and so on, and a file left by another
    // case cannot pass for this one's.
    std::uint8_t fill = 0x40;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reader);
        // Window, music player and store go in this order, and the store is set up again, because
        // some readers delete or change the profile.
        window.reset();
        CMusicPlayer::Destroy();
        CProfileManager::Shutdown();
        UseDifficulty(1);
        store = CProfileManager::Instance();
        ASSERT_TRUE(Play());
        // Taken before the reader runs, as the current save path follows the selected profile.
        const std::filesystem::path save = SavePath();
        hud.bytes = Filled(11, ++fill);
        ASSERT_TRUE(window->SaveState());
        const Bytes image = Image();
        // Set before the autosave, so that its write is still under way when the reader starts.
        vx::platform::SetAtomicWriteFault(AtomicWriteFault::Slow);
        Autosave();
        const std::optional<Bytes> expected = c.read(image);
        // Compared before any wait of the test's own: if the reader had not waited, the file would
        // still be the old one or missing here.
        if (expected)
            EXPECT_EQ(Read(save), *expected);
        else
            EXPECT_FALSE(std::filesystem::exists(save));
        vx::platform::SetAtomicWriteFault(AtomicWriteFault::None);
        // Lets a write that the reader overlooked finish now. If the save had been deleted, such a
        // write would bring the file back, and the next check would see it.
        CSavedGame::WaitForWrites();
        EXPECT_EQ(std::filesystem::exists(save), expected.has_value()) << "and nothing lands after it";
        for (const auto& entry : std::filesystem::directory_iterator(save.parent_path()))
            EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
    }
}

// A write that fails off the main thread is told there, by the frames that
// follow it: once per run, with every failure in the log.
TEST_F(SavedGameTest, AFullDiskMetByTheAutosaveIsToldInAFollowingFrameOnce)
{
    using vx::platform::AtomicWriteFault;
    // A dialog the frames keep up (one without its template closes itself).
    vx::gui::RegisterStandardWidgets();
    // The template needs the buttons and labels listed here for the dialog to be usable and stay
    // open across frames.
    env.WriteFile(
        "properties/gui.xml",
        std::string("<?xml version=\"1.0\"?>\n<GUI><window id=\"") + CGenericDialog::kTitledTemplate +
            "\" width=\"600\" height=\"400\"><button_widget id=\"yes_button\" abs_pos=\"true\"/>"
            "<button_widget id=\"ok_button\" abs_pos=\"true\"/><label_widget id=\"title_label\" abs_pos=\"true\"/>"
            "<label_widget id=\"message_label\" abs_pos=\"true\"/></window></GUI>\n");
    env.WriteFile("properties/guitemplates.xml", "<?xml version=\"1.0\"?>\n<GUITemplates/>\n");
    const Bytes good = GoodSave();
    const auto told = [this] {
        const auto* fader = dynamic_cast<CWindowFader*>(window->GetModalWindow().get());
        const auto* dialog = fader ? dynamic_cast<const CGenericDialog*>(fader->GetDialog().get()) : nullptr;
        return dialog && dialog->GetTitleId() == 400 && dialog->GetMessageId() == 401;
    };
    const auto logged = [this] {
        return env.CountLog("cannot be written (the disk is full): the previous one is kept");
    };
    vx::platform::SetAtomicWriteFault(AtomicWriteFault::NoSpace);
    // Unlike the good save, so the last check would notice a write that went through.
    hud.bytes = Filled(13, 0x5A);
    ASSERT_TRUE(window->SaveState());
    Autosave();
    // The write fails on its own thread at a time the test cannot know, so it sleeps briefly and
    // runs a frame, up to 500 times, about a second of sleep in all. Nothing waits for the writer
    // here: the frames alone must pick the failure up.
    for (int i = 0; i < 500 && !told(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        Frame();
    }
    EXPECT_TRUE(told());
    EXPECT_EQ(logged(), 1);
    window->CloseModal();

    Autosave();
    // No dialog is due this time, so the loop watches the log to learn that the second failure has
    // been picked up.
    for (int i = 0; i < 500 && logged() < 2; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        Frame();
    }
    EXPECT_EQ(logged(), 2) << "every failure is logged";
    EXPECT_EQ(window->GetModalWindow(), nullptr) << "told once per run";
    vx::platform::SetAtomicWriteFault(AtomicWriteFault::None);
    EXPECT_EQ(ReadSave(), good);
}

TEST_F(SavedGameTest, SaveLoadAndSaveAgainGiveTheSameFile)
{
    // Not const: the one expected difference is edited into it before the comparison.
    Bytes expected = GoodSave();
    ASSERT_TRUE(Play());
    ASSERT_TRUE(SaveNow());
    // The resumed game opened the hall once more: its open count (after the
    // level's scene count, the hall's guid and its object count) is the one
    // change.
    constexpr std::size_t kHallOpenCount = 212 + 4 + 8 + 4;
    // The level's block starts at 212 with the scene count, the guid follows at 216 and the object
    // count at 224, so the open count lies at 228. The pads add no difference, since they save
    // again what they loaded.
    Put(expected, kHallOpenCount, At(expected, kHallOpenCount) + 1);
    EXPECT_EQ(ReadSave(), expected);
}

TEST_F(SavedGameTest, TheSameStateGivesTheSameFileWhateverAnEarlierImageHeld)
{
    ASSERT_TRUE(Play());
    // With its count this takes 304 bytes, 48 more than the tutorial's 256, so this image is
    // larger than the next one and holds 0xEE where the next has unused room.
    tutor.bytes = Filled(300, 0xEE);
    ASSERT_TRUE(window->SaveState());
    tutor.bytes = Filled(7, 0xB2);
    // Built in the same writer as the longer image; bytes of that one left in the unused room
    // would end up in the file.
    ASSERT_TRUE(SaveNow());
    const Bytes after = ReadSave();
    // With the file gone GoodSave starts the first level in a new window, whose writer has not
    // held the longer image.
    std::filesystem::remove(SavePath());
    EXPECT_EQ(GoodSave(), after) << "no bytes of the longer block stay behind";
}

TEST_F(SavedGameTest, AGameSavedWithACloseupOpenResumesInTheMainScene)
{
    ASSERT_TRUE(Play());
    window->GetViewManager().OpenScene(window->GetLevel()->FindScene("nook"));
    // 60 frames of 16 ms, nearly a second, give the nook time to open; the next line makes sure
    // that it really lies over the main view.
    for (int i = 0; i < 60; ++i) Frame();
    ASSERT_NE(window->GetViewManager().GetTopView(), window->GetViewManager().GetMainView());
    ASSERT_TRUE(SaveNow());
    // The second name in the header is the main view's scene, not that of the view on top.
    EXPECT_EQ(NameAt(ReadSave(), 96), "hall");
    ASSERT_TRUE(Play());
    EXPECT_EQ(MainScene(), "hall");
    // The view on top is the main one again: the open close-up is not part of what a resumed game
    // restores.
    EXPECT_EQ(window->GetViewManager().GetTopView(), window->GetViewManager().GetMainView());
}

} // namespace
} // namespace game::test
