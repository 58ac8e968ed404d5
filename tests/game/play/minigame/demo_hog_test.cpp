// The demo's hidden-object scene from game.pack, in the real game window with
// its standard parts, played by a hard player: the hall's door on the left
// leads into "hog_room"; five quick misclicks start the punishment, during
// which a listed object cannot be found; then every item is found (the
// lantern, which the scripts handle, by its block's "hog_complete" at the
// click), the reward button puts both rewards into the inventory in order,
// and the hall opens again.
#include "anim/ClipTable.h"
#include "anim/ParticleTable.h"
#include "core/pack/PackFileSystem.h"
#include "core/text/StringTable.h"
#include "game/minigames/MinigameRegistration.h"
#include "game/play/commands/GameCommands.h"
#include "game/play/hud/Hud.h"
#include "game/play/hud/Inventory.h"
#include "game/play/minigame/Hog.h"
#include "game/play/minigame/MinigameManager.h"
#include "game/play/music/MusicPlayer.h"
#include "game/play/profiles/ProfileManager.h"
#include "game/play/views/ViewManager.h"
#include "game/play/window/GameWindow.h"
#include "graphics/texture/TextureManager.h"
#include "graphics/texture/TextureTable.h"
#include "scene/Scene.h"
#include "scene/quest/QuestData.h"
#include "scene/scripts/Command.h"
#include "scene/scripts/CommandRegistry.h"
#include "scene/scripts/ScriptManager.h"
#include "tests/game/play/demo_fixture.h"
#include "tests/support/EngineEnvironment.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using game::CGameWindow;

class DemoHog : public ::testing::Test {
protected:
    void SetUp() override
    {
        env.StartAudio("");
        game::demotest::LoadDemoData();
        ASSERT_FALSE(HasFatalFailure());
        vx::core::CStringTable::Instance().Load();
        game::RegisterGameMinigames();
        // The game's own keywords: the lantern is found by "hog_complete".
        game::RegisterGameCommands();
        game::CProfileManager::Create(env.Folder().Path().u16string() + u"/saves");
        game::CProfileManager& store = *game::CProfileManager::Instance();
        store.SelectProfile(store.CreateProfile(u"player"));
        store.SetDifficulty(2);
        window = new CGameWindow;
        ASSERT_TRUE(window->Init(nullptr));
        window->OnShow();
        Frames(3);
    }
    void TearDown() override
    {
        window.reset();
        game::CMusicPlayer::Destroy();
        game::CProfileManager::Shutdown();
        vx::misc::anim::CClipTable::Instance().Release();
    }
    void Frames(int n, int ms = 16)
    {
        for (int i = 0; i < n; ++i) {
            env.Step(ms);
            window->Update();
        }
    }
    void Click(int x, int y) { window->OnMouseDown({x, y}, 0, 0, false); }
    std::string MainScene() { return window->GetViewManager().GetMainView()->GetScene()->GetName().CStr(); }
    ka::CSceneObject& Object(const char* name) { return *window->GetLevel()->FindScene("hog_room")->FindObject(name); }
    // Waits up to 3 s for the main scene.
    bool ReachScene(const char* name)
    {
        for (int i = 0; i < 200 && MainScene() != name; ++i) Frames(1);
        Frames(30);
        return MainScene() == name;
    }
    void ClickObject(const char* name)
    {
        const vx::misc::FloatVector at = Object(name).GetPosition();
        Click(static_cast<int>(at.X), static_cast<int>(at.Y));
    }

    vx::test::EngineEnvironment env;
    boost::intrusive_ptr<CGameWindow> window;
};

TEST_F(DemoHog, AHardPlayerIsPunishedThenFindsEverythingAndTakesTheReward)
{
    ASSERT_EQ(MainScene(), "hall");
    Click(140, 650);
    ASSERT_TRUE(ReachScene("hog_room"));
    game::CHog* hog = window->GetMinigameManager().GetActiveHog();
    ASSERT_NE(hog, nullptr);
    game::CHogItemManager& items = hog->GetItemManager();
    ASSERT_EQ(items.GetItemCount(), 6u) << "coin, candle, button, key, feather, lantern";
    EXPECT_EQ(items.GetItem(2).GetLabel(), u"Button (2)");
    EXPECT_EQ(items.GetItem(4).GetName(), u"Feather") << "an id the string table lacks";
    EXPECT_EQ(window->GetHud().GetMode(), game::CHud::kHogMode);

    // Five misclicks 100 ms apart on the background.
    for (int i = 0; i < 5; ++i) {
        Click(960, 200);
        Frames(6);
    }
    ASSERT_TRUE(items.GetClickPunishment().IsActive());
    ClickObject("hog1_coin");
    EXPECT_EQ(items.GetEffectCount(), 0u) << "nothing is found during the punishment";
    EXPECT_FALSE(Object("hog1_coin").HasFlag(ka::kObjectDone));
    Frames(82, 100);
    EXPECT_FALSE(items.GetClickPunishment().IsActive());

    // The coin's alpha mask: its transparent corner is not the coin.
    Click(420 - 30, 520 - 30);
    EXPECT_EQ(items.GetEffectCount(), 0u);
    for (const char* name :
         {"hog1_coin", "hog1_candle", "hog1_button_a", "hog1_button_b", "hog1_key||a", "hog1_feather"}) {
        ClickObject(name);
        Frames(2);
    }
    // The lantern is the scripts': a click passes the list by, and the
    // scene's block finds it through "hog_complete" at the click.
    ka::CSceneObject& lantern = Object("hog1_lantern");
    ASSERT_EQ(items.GetEffectCount(), 6u);
    ClickObject("hog1_lantern");
    EXPECT_TRUE(lantern.HasFlag(ka::kObjectDone));
    EXPECT_EQ(items.GetEffectCount(), 7u) << "its found effect runs";
    Frames(100);
    for (std::size_t i = 0; i < items.GetItemCount(); ++i) EXPECT_TRUE(items.GetItem(i).IsFound()) << i;
    ASSERT_TRUE(items.IsRewardPanelShown());
    EXPECT_EQ(items.GetStruckCount(), 6);
    ASSERT_EQ(items.GetRewardCount(), 2u);
    EXPECT_EQ(items.GetReward(0).Label, u"Key") << "each reward under its own label";
    EXPECT_EQ(items.GetReward(1).Label, u"Ribbon");
    // The panel stands in the middle of the screen, and so does what it
    // shows: the pair of rewards, and the button under the screen's middle.
    const game::CHogItemManager::Reward &first = items.GetReward(0), &second = items.GetReward(1);
    const int iconWidth = second.Icon ? second.Icon->GetWidth() : 0;
    EXPECT_NEAR((first.Start.X + second.Start.X + iconWidth) / 2, 960, 20) << "the rewards about the panel's middle";
    for (int x : {960 - 140, 960 + 140}) {
        window->OnMouseMove({x, 575}, 0, false);
        EXPECT_TRUE(items.GetRewardPanel().IsButtonHovered()) << "the button reaches as far each side: " << x;
    }

    window->OnMouseMove({960, 575}, 0, false);
    Click(960, 575);
    EXPECT_FALSE(items.IsRewardPanelShown());
    game::CInventory& inventory = window->GetHud().GetInventory();
    ASSERT_EQ(inventory.GetCount(), 2);
    EXPECT_EQ(inventory.GetCell(0).Object, &Object("hog_key"));
    EXPECT_EQ(inventory.GetCell(1).Object, &Object("hog_ribbon"));
    ASSERT_TRUE(ReachScene("hall")) << "the previous scene opens";
    EXPECT_EQ(window->GetMinigameManager().GetCreatedCount(), 0u) << "the block completed, the scene went";
    EXPECT_EQ(window->GetHud().GetMode(), game::CHud::kSceneMode);
}

} // namespace
