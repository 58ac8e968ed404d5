// Fuzzes the saved game's reader: a program folder with a small quest of two
// main scenes and a close-up is made once, with a current profile; each input
// is the profile's ".save" file, and the game window's LoadSaveFile reads it.
// The load never writes over the file; a loaded game saves again and its own
// file loads back. With VX_WRITE_SAVED_GAME_SEED set to a path, the first
// run writes a good save of the quest's first level there (the seed).
#include "core/diag/MessageBox.h"
#include "core/pack/PackFileSystem.h"
#include "core/text/Utf.h"
#include "game/play/music/MusicPlayer.h"
#include "game/play/profiles/ProfileManager.h"
#include "game/play/saves/SavedGame.h"
#include "game/play/window/GameWindow.h"
#include "gui/WidgetFactory.h"
#include "scene/quest/QuestData.h"
#include "scene/scripts/ScriptManager.h"
#include "scratch_folder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

void Check(bool ok)
{
    if (!ok) std::abort();
}

const char* kQuest = R"(<?xml version="1.0" encoding="utf-8"?>
<quest><Structure><level id="demo_level">
  <scene id="hall" guid="1" flags="1" size="1920 1080" work_area="0 0 1920 1080"/>
  <scene id="nook" guid="2" flags="2" size="800 600" work_area="0 0 800 600"/>
  <scene id="cellar" guid="3" size="1920 1080" work_area="0 0 1920 1080"/></level></Structure>
  <scene_content guid="1"><objects>
    <area id="door" guid="10"><point offset="0 0"/><point offset="100 0"/><point offset="100 100"/></area>
    <image id="lamp" guid="11" image_id="none" offset="500 500" size="10 10"/>
    <group id="g" guid="12"><image id="i" guid="13" image_id="none" size="1 1"/></group>
  </objects><scripts><scene_block guid="20" id="20" object="door" scene="nook"/></scripts></scene_content>
  <scene_content guid="2"><objects><image id="shelf" guid="14" image_id="none" size="5 5"/></objects></scene_content>
  <scene_content guid="3"><objects/></scene_content></quest>
)";

using Bytes = std::vector<std::uint8_t>;

Bytes Read(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Write(const std::filesystem::path& path, const std::uint8_t* data, std::size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

struct Game {
    fuzz::CScratchFolder folder{"vx_fuzz_saved_game_"};
    std::filesystem::path save;
    boost::intrusive_ptr<game::CGameWindow> window;

    Game()
    {
        vx::diag::SuppressMessageBoxes(true);
        std::filesystem::create_directories(folder.Path() / "properties");
        std::filesystem::create_directories(folder.Path() / "saves");
        std::ofstream(folder.Path() / "properties/quest.xml") << kQuest;
        vx::core::CPackFileSystem::Init(folder.Path().string().c_str(), "");
        vx::gui::RegisterStandardWidgets();
        ka::CQuestData::Instance().Load();
        Check(ka::CQuestData::Instance().GetLevelRecord(0) != nullptr);
        ka::CScriptManager::Instance().Load();
        game::CProfileManager::Create((folder.Path() / "saves").u16string());
        game::CProfileManager& store = *game::CProfileManager::Instance();
        store.SelectProfile(store.CreateProfile(u"fuzzer"));
        save = vx::core::Utf16ToUtf8(game::CSavedGame::CurrentSavePath());
        Check(!save.empty());
        window = new game::CGameWindow;
        if (const char* seed = std::getenv("VX_WRITE_SAVED_GAME_SEED")) WriteSeed(seed);
    }

    void WriteSeed(const char* path)
    {
        game::CMusicPlayer::Create();
        Check(window->StartFirstLevel());
        Check(window->SaveState());
        const ka::CSaveWriter& image = window->GetSaveImage();
        Write(path, image.GetData(), static_cast<std::size_t>(image.GetSize()));
        window->ReleaseLevel();
        game::CMusicPlayer::Destroy();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Game game;
    Write(game.save, data, size);
    game::CMusicPlayer::Create();
    bool unusable = false;
    const bool loaded = game.window->LoadSaveFile(unusable);
    Check(!(loaded && unusable));
    Check(loaded == (game.window->GetLevel() != nullptr));
    Check(Read(game.save) == Bytes(data, data + size)); // reading never writes
    if (loaded) {
        // What was resumed saves again, and that file is read back.
        Check(game.window->SaveState());
        game.window->WriteSaveFile();
        Check(game.window->LoadSaveFile(unusable) && !unusable);
    }
    game.window->ReleaseLevel();
    game::CMusicPlayer::Destroy();
    return 0;
}
