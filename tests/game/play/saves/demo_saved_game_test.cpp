// The demo's own data: its two dialog templates and its in-game menu can be
// shown in every mode, and a game of the demo quest saved by the real
// window resumes at its scene, while the same save cut by one byte shows the
// unusable-save dialog and is kept as ".bad".
#include "core/pack/PackFileSystem.h"
#include "core/text/StringTable.h"
#include "core/text/Utf.h"
#include "game/play/dialogs/GenericDialog.h"
#include "game/play/dialogs/WindowFader.h"
#include "game/play/music/MusicPlayer.h"
#include "game/play/profiles/ProfileManager.h"
#include "game/play/saves/SavedGame.h"
#include "game/play/views/MySceneView.h"
#include "game/play/views/ViewManager.h"
#include "game/play/window/GameWindow.h"
#include "game/play/window/MenuWindow.h"
#include "gui/WidgetFactory.h"
#include "scene/Scene.h"
#include "scene/quest/QuestData.h"
#include "scene/scripts/ScriptManager.h"
#include "tests/support/EngineEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

// Each test plays the demo's packed data with a profile store in a temporary folder. Play may be
// called repeatedly in one test, and what passes from one game to the next is the saved file.
class DemoSavedGameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        env.StartAudio("");
        vx::core::CPackFileSystem::Init(VX_DEMO_DIR, "");
        vx::gui::RegisterStandardWidgets();
        vx::core::CStringTable::Instance().Load();
        ka::CQuestData::Instance().Load();
        ka::CScriptManager::Instance().Load();
        std::filesystem::create_directories(env.Folder().Path() / "saves");
        game::CProfileManager::Create((env.Folder().Path() / "saves").u16string());
        game::CProfileManager& store = *game::CProfileManager::Instance();
        store.SelectProfile(store.CreateProfile(u"tester"));
    }
    void TearDown() override
    {
        // The window goes before the music player and the profile store, so it never outlives the
        // singletons it plays with.
        window.reset();
        game::CMusicPlayer::Destroy();
        game::CProfileManager::Shutdown();
    }
    bool Play()
    {
        // Gives Init's result, which is false when a saved game exists but cannot be used. The
        // owner is new each time, so a modal window found on it was put there by this call.
        window.reset();
        game::CMusicPlayer::Destroy();
        window = new game::CGameWindow;
        owner = new vx::gui::CBaseWindow("menu");
        return window->Init(owner.get());
    }
    std::string MainScene() const
    {
        const ka::CScene* scene = window->GetViewManager().GetMainView()->GetScene();
        return scene ? scene->GetName().CStr() : "none";
    }
    std::filesystem::path SavePath() const { return vx::core::Utf16ToUtf8(game::CSavedGame::CurrentSavePath()); }

    vx::test::EngineEnvironment env;
    boost::intrusive_ptr<game::CGameWindow> window;
    boost::intrusive_ptr<vx::gui::CBaseWindow> owner;
};

TEST_F(DemoSavedGameTest, TheDemosDialogsAndMenuHaveWhatTheirModesNeed)
{
    for (const int mode : {game::CGenericDialog::kOk, game::CGenericDialog::kOkCancel, game::CGenericDialog::kYesNo}) {
        SCOPED_TRACE(mode);
        EXPECT_TRUE(game::CGenericDialog::CreateWithTitle(mode)->IsUsable());
        EXPECT_TRUE(game::CGenericDialog::Create(mode)->IsUsable());
    }
    // 394 and 395 are the title and the message of the unusable-save dialog; a null text and an
    // empty one both count as missing.
    for (const std::int32_t id : {19, 325, 394, 395}) {
        const char16_t* text = vx::core::CStringTable::Instance().GetString(id);
        EXPECT_TRUE(text && *text) << "string " << id;
    }
    const boost::intrusive_ptr<game::CMenuWindow> menu(new game::CMenuWindow);
    EXPECT_TRUE(menu->IsUsable());
}

TEST_F(DemoSavedGameTest, ADemoSaveResumesAtItsSceneAndOneCutShortIsKeptAside)
{
    ASSERT_TRUE(Play());
    const std::string scene = MainScene();
    ASSERT_TRUE(window->SaveState());
    // The write goes to another thread, so the file may be read after FinishSaveWrites returns and
    // not before.
    window->WriteSaveFile();
    window->FinishSaveWrites();
    std::ifstream in(SavePath(), std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    // 10617 is the fixed part: a header of 212 bytes, then 2337 for the HUD, 7684 for the
    // minigames, 256 for the tutorial and 128 for the music. The level's own size comes on top.
    EXPECT_EQ(bytes.size(), static_cast<std::size_t>(10617 + window->GetLevel()->GetStateSize()));

    ASSERT_TRUE(Play());
    EXPECT_EQ(MainScene(), scene);

    // The sizes in the header now add up to one byte more than the file has.
    bytes.pop_back();
    std::ofstream(SavePath(), std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<long>(bytes.size()));
    EXPECT_FALSE(Play());
    // The dialog is not the owner's modal window itself: a fader is, and it holds the dialog.
    const auto* fader = dynamic_cast<game::CWindowFader*>(owner->GetModalWindow().get());
    ASSERT_NE(fader, nullptr);
    const auto* dialog = dynamic_cast<game::CGenericDialog*>(fader->GetDialog().get());
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->IsUsable()) << "the demo's template shows it";
    EXPECT_EQ(dialog->GetMessageId(), 395);
    // The file is moved aside and not copied, so the next Play finds no save and starts afresh
    // instead of failing again.
    EXPECT_FALSE(std::filesystem::exists(SavePath()));
    EXPECT_EQ(std::filesystem::file_size(SavePath().string() + ".bad"), bytes.size());
    ASSERT_TRUE(Play()) << "the next Play starts the first level";
}

} // namespace
