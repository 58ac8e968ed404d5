#include "game/play/saves/SavedGame.h"

#include "core/files/Files.h"
#include "core/files/MappedFiles.h"
#include "core/files/WholeFile.h"
#include "core/log/Log.h"
#include "core/text/Utf.h"
#include "game/play/dialogs/GenericDialog.h"
#include "game/play/dialogs/WindowFader.h"
#include "game/play/hud/Hud.h"
#include "game/play/minigame/MinigameManager.h"
#include "game/play/music/MusicPlayer.h"
#include "game/play/profiles/ProfileManager.h"
#include "game/play/story/TutorManager.h"
#include "game/play/views/MySceneView.h"
#include "game/play/views/ViewManager.h"
#include "scene/QuestLevel.h"
#include "scene/Scene.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <vector>

namespace game {

namespace {

constexpr std::size_t kSavePathSize = 512;
constexpr std::int32_t kDiskFullTitle = 400;
constexpr std::int32_t kDiskFullMessage = 401;

void Log(int level, const char* format, ...)
{
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    vx::core::CLog::Instance().Write("game", level, "%s", line);
}

// The name alone, on zeros: no bytes an earlier name left behind its
// terminator go into the file, so the same state always gives the same file.
ka::KeyString CleanName(const vx::misc::CHashedString& name)
{
    ka::KeyString clean;
    clean.AssignString(name);
    return clean;
}

const ka::CScene* MainScene(const CSavedGame::Game& game)
{
    const ka::CMySceneView* main = game.Views.GetMainView();
    return main ? main->GetScene() : nullptr;
}

// The mapped file for the lifetime of the load.
class MappedSave {
public:
    explicit MappedSave(const std::u16string& path) : m_View(vx::core::MapFileW(path.c_str(), &m_Size)) {}
    ~MappedSave()
    {
        if (m_View) vx::core::UnmapFile(m_View);
    }
    MappedSave(const MappedSave&) = delete;
    MappedSave& operator=(const MappedSave&) = delete;

    const std::uint8_t* Data() const { return static_cast<const std::uint8_t*>(m_View); }
    std::int32_t Size() const { return static_cast<std::int32_t>(std::min<std::uint32_t>(m_Size, INT32_MAX)); }
    bool Mapped() const { return m_View != nullptr; }
    bool TooLarge() const { return m_Size > static_cast<std::uint32_t>(INT32_MAX); }

private:
    std::uint32_t m_Size = 0;
    const void* m_View = nullptr;
};

} // namespace

std::u16string CSavedGame::CurrentSavePath()
{
    const CProfileManager* store = CProfileManager::Instance();
    const CProfile* profile = store ? store->GetCurrentProfile() : nullptr;
    char16_t path[kSavePathSize] = {};
    if (!profile || !store->GetSaveFilePath(profile, path, kSavePathSize)) return {};
    return path;
}

bool CSavedGame::KeepUnusable()
{
    WaitForWrites();
    const std::u16string path = CurrentSavePath();
    if (path.empty() || vx::core::FileAccessW(path.c_str(), 0) != 0) return false;
    // An older ".bad" stays: KeepBadFile takes the next free numbered name.
    std::u16string kept;
    if (!vx::core::KeepBadFile(path.c_str(), &kept)) {
        Log(vx::core::CLog::Error, "saved game \"%s\": the unusable file cannot be kept aside",
            vx::core::Utf16ToUtf8(path).c_str());
        return false;
    }
    Log(vx::core::CLog::Warning, "saved game: the unusable file is kept as \"%s\"",
        vx::core::Utf16ToUtf8(kept).c_str());
    return true;
}

bool CSavedGame::Build(const Game& game, ka::CSaveWriter& image)
{
    const ka::CQuestLevel* level = game.Level.GetLevel();
    const ka::CScene* scene = MainScene(game);
    if (!level || !scene) return false;
    CMinigameManager& minigames = game.Minigames;
    const CHud& hud = game.Hud;
    const CTutorManager& tutor = game.Tutor;
    const CMusicPlayer* music = CMusicPlayer::Instance();
    minigames.PrepareSave();

    const std::int32_t levelSize = level->GetStateSize();
    const std::int32_t hudSize = hud.GetSaveSize();
    const std::int32_t minigameSize = minigames.GetSaveSize();
    const std::int32_t tutorSize = tutor.GetStateSize();
    const std::int32_t declared = levelSize + hudSize + minigameSize + tutorSize;
    // Where the level, HUD, minigame, music and tutorial blocks end.
    std::int32_t ends[5] = {};
    // The blocks first, into a scratch buffer that grows until they fit:
    // the image is sized from what they wrote.
    const std::int32_t expected = kHeaderSize + declared + CMusicPlayer::kSaveSize;
    if (m_Scratch.GetSize() < expected) m_Scratch.Allocate(expected);
    for (;;) {
        m_Scratch.Rewind();
        level->SaveState(m_Scratch);
        if (m_Scratch.GetPosition() > levelSize) {
            Log(vx::core::CLog::Error, "saved game: level \"%s\" wrote %d bytes of a %d-byte state: nothing is built",
                level->GetName().CStr(), m_Scratch.GetPosition(), levelSize);
            return false;
        }
        while (m_Scratch.GetPosition() < levelSize && !m_Scratch.Failed()) m_Scratch.WriteByte(0);
        ends[0] = m_Scratch.GetPosition();
        hud.Save(m_Scratch);
        ends[1] = m_Scratch.GetPosition();
        minigames.Save(m_Scratch);
        ends[2] = m_Scratch.GetPosition();
        if (music) music->Save(m_Scratch);
        ends[3] = m_Scratch.GetPosition();
        tutor.Save(m_Scratch);
        ends[4] = m_Scratch.GetPosition();
        if (!m_Scratch.Failed()) break;
        if (m_Scratch.GetSize() >= kMaxImageSize / 2) {
            Log(vx::core::CLog::Error, "saved game: the blocks want more than %d bytes: nothing is built",
                kMaxImageSize);
            return false;
        }
        m_Scratch.Allocate(m_Scratch.GetSize() * 2);
    }
    const std::int32_t written = m_Scratch.GetPosition();

    // Every byte a block writes beyond its own size is added to the music
    // size, whatever room another block leaves unused: the file is never
    // shorter than the blocks as their owners size them.
    std::int32_t musicSize = CMusicPlayer::kSaveSize;
    const std::int32_t sizes[] = {hudSize, minigameSize, CMusicPlayer::kSaveSize, tutorSize};
    for (int block = 0; block < 4; ++block) musicSize += std::max(0, ends[block + 1] - ends[block] - sizes[block]);

    // A fresh, zeroed image each time: no bytes of an earlier, longer image
    // stay behind the last block.
    image.Allocate(kHeaderSize + declared + musicSize);
    image.Rewind();
    image.WriteName(CleanName(level->GetName()));
    image.WriteName(CleanName(scene->GetName()));
    for (const std::int32_t size : {levelSize, hudSize, minigameSize, tutorSize, musicSize}) image.WriteInt32(size);
    image.WriteRaw(m_Scratch.GetData(), written);
    return !image.Failed();
}

void CSavedGame::Write(const ka::CSaveWriter& image, vx::gui::CBaseWindow* tellOver)
{
    CSaveFileWriter* writer = Writer();
    const std::u16string path = CurrentSavePath();
    if (writer && !path.empty() && image.GetData())
        writer->Queue(path, std::vector<std::uint8_t>(image.GetData(), image.GetData() + image.GetSize()));
    TellWritten(tellOver);
}

CSaveFileWriter* CSavedGame::Writer()
{
    CProfileManager* store = CProfileManager::Instance();
    return store ? &store->GetSaveWriter() : nullptr;
}

void CSavedGame::WaitForWrites()
{
    if (CSaveFileWriter* writer = Writer()) writer->Wait();
}

void CSavedGame::FinishWrites(vx::gui::CBaseWindow* tellOver)
{
    WaitForWrites();
    TellWritten(tellOver);
}

void CSavedGame::TellWritten(vx::gui::CBaseWindow* tellOver)
{
    CSaveFileWriter* writer = Writer();
    if (!writer) return;
    for (const CSaveFileWriter::Outcome& outcome : writer->TakeOutcomes()) {
        if (outcome.Written) continue;
        Log(vx::core::CLog::Error, "saved game \"%s\" cannot be written%s: the previous one is kept",
            vx::core::Utf16ToUtf8(outcome.Path).c_str(), outcome.OutOfSpace ? " (the disk is full)" : "");
        if (outcome.OutOfSpace) TellDiskFull(tellOver);
    }
}

namespace {
// Once per run: every autosave would open it again.
bool g_DiskFullTold = false;
// Met while no window the player will see could show it.
bool g_DiskFullUntold = false;

void ShowDiskFull(vx::gui::CBaseWindow& over)
{
    g_DiskFullTold = true;
    g_DiskFullUntold = false;
    const CGenericDialog::Ptr dialog = CGenericDialog::CreateWithTitle(CGenericDialog::kOk);
    dialog->SetTitle(kDiskFullTitle).SetMessage(kDiskFullMessage);
    over.ShowModal(vx::gui::WindowPtr(new CWindowFader(dialog)));
}
} // namespace

void CSavedGame::TellDiskFull(vx::gui::CBaseWindow* over)
{
    if (g_DiskFullTold) return;
    // Without a window (the game window is on its way back to the menu and
    // goes before the player sees it) the menu tells it instead
    // (TellUntoldDiskFull).
    if (!over) {
        g_DiskFullUntold = true;
        return;
    }
    ShowDiskFull(*over);
}

void CSavedGame::TellUntoldDiskFull(vx::gui::CBaseWindow& over)
{
    if (g_DiskFullUntold && !g_DiskFullTold) ShowDiskFull(over);
}

void CSavedGame::ResetDiskFullNotice() { g_DiskFullTold = g_DiskFullUntold = false; }

CSavedGame::LoadResult CSavedGame::Load(const Game& game)
{
    // The newest image asked for is the one read.
    WaitForWrites();
    const std::u16string path = CurrentSavePath();
    return path.empty() ? LoadResult::None : LoadFile(game, path);
}

CSavedGame::LoadResult CSavedGame::LoadFile(const Game& game, const std::u16string& path)
{
    const std::string name = vx::core::Utf16ToUtf8(path);
    const MappedSave file(path);
    if (!file.Mapped()) {
        // Missing is no saved game; there but empty or unreadable is a damaged one.
        if (vx::core::FileAccessW(path.c_str(), 0) != 0) return LoadResult::None;
        Log(vx::core::CLog::Warning, "saved game \"%s\" is empty or cannot be read", name.c_str());
        return LoadResult::Unusable;
    }
    const auto unusable = [&](const char* why) {
        Log(vx::core::CLog::Warning, "saved game \"%s\" is unusable: %s", name.c_str(), why);
        return LoadResult::Unusable;
    };
    if (file.TooLarge()) return unusable("it is larger than any saved game");

    ka::CSaveReader header(file.Data(), file.Size());
    const ka::KeyString levelName = header.ReadName();
    const ka::KeyString sceneName = header.ReadName();
    std::int32_t sizes[5] = {};
    for (std::int32_t& size : sizes) size = header.ReadInt32();
    if (header.Failed()) return unusable("its header is cut short or damaged");
    const auto [levelSize, hudSize, minigameSize, tutorSize, musicSize] = sizes;
    std::int64_t total = kHeaderSize;
    for (const std::int32_t size : sizes) {
        if (size < 0) return unusable("a block size is negative");
        total += size;
    }
    if (total != file.Size()) return unusable("its length is not that of its header");
    if (hudSize != game.Hud.GetSaveSize()) return unusable("its HUD block has another size");
    if (minigameSize != game.Minigames.GetSaveSize()) return unusable("its minigame block has another size");
    if (tutorSize != game.Tutor.GetStateSize()) return unusable("its tutorial block has another size");
    (void)musicSize; // free: it grows with the blocks

    // Nothing of the game before may stay: its minigames would meet the
    // saved level's.
    game.Level.ReleaseLevel();
    std::unique_ptr<ka::CQuestLevel> level = game.Level.CreateLevel(levelName.ToView());
    if (!level) return unusable("its level is not in the quest");
    // Everything the level made (its minigames) goes before it.
    const auto drop = [&](const char* why) {
        game.Minigames.DeleteAll();
        // The HUD's block may have been read: its objects are the level's.
        game.Hud.ForgetLevelObjects();
        level.reset();
        return unusable(why);
    };
    if (level->GetStateSize() != levelSize) return drop("its level block has another size");
    ka::CScene* scene = level->FindScene(sceneName.ToView());
    if (!scene) return drop("its scene is not in the level");
    if (!game.Level.LoadLevelState(*level, file.Data() + kHeaderSize, file.Size() - kHeaderSize))
        return drop("the level refuses its block");
    level->StartScripts();

    const std::int32_t rest = kHeaderSize + levelSize;
    ka::CSaveReader reader(file.Data() + rest, file.Size() - rest);
    if (!game.Hud.Load(reader, *level) || reader.Failed()) return drop("the HUD refuses its block");
    if (!game.Minigames.Load(reader, level.get()) || reader.Failed()) return drop("the minigames refuse their block");

    game.Level.AdoptLevel(std::move(level));
    // From here the level is its owner's: a refusal lets go of it there.
    const auto release = [&](const char* why) {
        game.Level.ReleaseLevel();
        return unusable(why);
    };
    if (CMusicPlayer* music = CMusicPlayer::Instance(); music && (!music->Load(reader) || reader.Failed()))
        return release("the music player refuses its block");
    game.Views.OpenScene(scene);
    if (!game.Tutor.Load(reader) || reader.Failed()) return release("the tutorial refuses its block");
    Log(vx::core::CLog::Info, "saved game: level \"%s\" at scene \"%s\"", levelName.CStr(), sceneName.CStr());
    return LoadResult::Loaded;
}

} // namespace game
