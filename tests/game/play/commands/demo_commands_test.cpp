// The demo's uses of the game's script keywords, played in the real game
// window with its standard parts on the demo's game.pack: the porch's lamps,
// key, gate, pebble, candle and charm, the hidden-object room's
// script-handled lantern, the first level's end and the study's end of the
// game. The porch is played by presses at the objects' places through the
// window's routing (the inventory strip is left out: the key is taken from
// it into the hand directly); the rest through the scenes' scripts, with
// the hand's object as the held item.
#include "core/text/StringTable.h"
#include "game/minigames/MinigameRegistration.h"
#include "game/play/commands/GameCommands.h"
#include "game/play/cursors/GameCursors.h"
#include "game/play/hud/Hand.h"
#include "game/play/hud/HintButton.h"
#include "game/play/hud/Hud.h"
#include "game/play/hud/Inventory.h"
#include "game/play/minigame/Hog.h"
#include "game/play/minigame/HogItemManager.h"
#include "game/play/minigame/MinigameManager.h"
#include "game/play/music/MusicPlayer.h"
#include "game/play/profiles/ProfileManager.h"
#include "game/play/saves/SavedGame.h"
#include "game/play/story/CutscenePlayer.h"
#include "game/play/views/ViewManager.h"
#include "graphics/cursor/CursorManager.h"
#include "gui/WidgetFactory.h"
#include "scene/ClipObject.h"
#include "scene/Scene.h"
#include "scene/scripts/LevelScripts.h"
#include "tests/game/play/demo_fixture.h"
#include "tests/support/EngineEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using game::CGameWindow;

// Where the demo's objects are on the screen (main scenes fill the design frame).
constexpr vx::misc::IntVector kArch{800, 220}, kLamps{800, 250}, kKey{1200, 450}, kGate{1620, 520}, kPebble{800, 780},
    kBench{600, 725}, kCandle{1000, 600}, kAltar{1350, 725}, kCharm{450, 600}, kHogLantern{1300, 800};

class DemoCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        env.StartAudio("");
        game::demotest::LoadDemoData();
        // The game's own keywords over the test's "open_scene".
        game::RegisterGameCommands();
        game::RegisterGameMinigames();
        vx::gui::RegisterStandardWidgets();
        game::CProfileManager::Create(env.Folder().Path().u16string() + u"/saves");
        game::CProfileManager& store = *game::CProfileManager::Instance();
        store.SelectProfile(store.CreateProfile(u"tester"));
        store.SetDifficulty(1);
        // Asked already, without tutorials: a new game asks nothing.
        store.SetTutorialMode(2);
        game::SetMainMenuMaker([this](bool, bool showCredits) {
            ++menus;
            credits = showCredits;
            return vx::gui::WindowPtr(new vx::gui::CBaseWindow("menu"));
        });
        window = new CGameWindow;
        ASSERT_TRUE(window->Init(nullptr));
        window->OnShow();
        Frames(3);
    }
    void TearDown() override
    {
        window.reset();
        game::SetMainMenuMaker({});
        game::CMusicPlayer::Destroy();
        game::CProfileManager::Shutdown();
        // The table is used in place from the pack, which the next case maps anew.
        vx::misc::anim::CClipTable::Instance().Release();
    }

    void Frames(int n)
    {
        for (int i = 0; i < n; ++i) {
            env.Step(16);
            window->Update();
        }
    }
    // Frames until the level's scripts, the views, the cut-scenes and the
    // dialogs are idle.
    void Settle()
    {
        const auto busy = [&] {
            const game::CViewManager& views = window->GetViewManager();
            return window->GetLevel() &&
                   (window->IsLevelBusy() || !views.GetEffects().empty() || views.GetPendingScene() ||
                    window->GetModalWindow() || window->GetCutscenePlayer().IsBusy());
        };
        for (int i = 0; i < 1500 && busy(); ++i) Frames(1);
        ASSERT_FALSE(busy());
    }
    ka::CScene& Scene(const char* name) const { return *window->GetLevel()->FindScene(name); }
    ka::CSceneObject& Object(const char* scene, const char* name) const
    {
        ka::CSceneObject* object = Scene(scene).FindObject(name);
        EXPECT_NE(object, nullptr) << name;
        return *object;
    }
    // A press where the player presses, through the window's routing.
    void Press(const vx::misc::IntVector& at)
    {
        window->OnMouseMove(at, 0, false);
        window->OnMouseDown(at, 0, 0, false);
        window->OnMouseUp(at, 0, 0, false);
        Frames(1);
    }
    // A click on the object with the hand's object as the held item.
    bool Click(const char* scene, const char* name)
    {
        game::CHand& hand = window->GetHud().GetHand();
        const ka::KeyString held = hand.GetHeldObject() ? hand.GetHeldObject()->GetPath() : ka::KeyString();
        auto* scripts = static_cast<ka::CSceneScripts*>(Scene(scene).GetScripts());
        return scripts->DispatchClick(Object(scene, name), held);
    }
    std::string MainScene() const
    {
        const ka::CScene* scene = window->GetViewManager().GetMainView()->GetScene();
        return scene ? scene->GetName().CStr() : "none";
    }
    void GoTo(const char* scene)
    {
        ASSERT_TRUE(window->GetViewManager().OpenSceneByName(scene));
        Settle();
        ASSERT_EQ(MainScene(), scene);
    }

    vx::test::EngineEnvironment env;
    boost::intrusive_ptr<CGameWindow> window;
    int menus = 0;
    bool credits = false;
};

TEST_F(DemoCommands, ThePorchsErrandsRunEveryKeywordOfTheirChains)
{
    // Through the hall's arch, pressed where a player presses it.
    Press(kArch);
    Settle();
    ASSERT_EQ(MainScene(), "porch");
    game::CHud& hud = window->GetHud();
    game::CInventory& inventory = hud.GetInventory();
    game::CHand& hand = hud.GetHand();

    // The lamps: the badge staged (and kept hidden), the dark second lamp
    // lit after the flare, the back neighbour left to the player, the
    // lantern close-up opened and closed; clicks wait for the block meanwhile.
    auto& lamps = static_cast<ka::CClipObject&>(Object("porch", "porch_lamps"));
    EXPECT_EQ(lamps.GetFlags() & 512, 512) << "the second lamp is dark";
    Press(kLamps);
    EXPECT_TRUE(window->GetViewManager().IsInputBlocked());
    Settle();
    EXPECT_EQ(Object("porch", "porch_badge").GetFlags(), 770);
    EXPECT_EQ(lamps.GetFlags() & 512, 0) << "the second lamp is lit";
    EXPECT_FALSE(lamps.IsPlaying()) << "stopped once its flare had run";
    EXPECT_FALSE(window->GetViewManager().IsInputBlocked());
    EXPECT_EQ(window->GetViewManager().GetCloseupCount(), 0);
    EXPECT_EQ(MainScene(), "porch") << "the lamps open only the lantern's close-up";
    EXPECT_EQ(env.CountLog("==================================== set flags to porch/porch_badge as 770"), 1);

    // The key goes into the inventory and out of the scene; from the hand,
    // the gate takes it out of the inventory.
    ka::CSceneObject& key = Object("porch", "porch_key");
    Press(kKey);
    Settle();
    EXPECT_TRUE(inventory.Contains(&key));
    EXPECT_TRUE(key.HasFlag(ka::kObjectHidden));
    EXPECT_TRUE(hud.GetBubble().HasText()) << "the key's remark";
    hand.TakeFromInventory(&key);
    ASSERT_EQ(hand.GetHeldObject(), &key);
    Press(kGate);
    Settle();
    EXPECT_FALSE(inventory.Contains(&key));
    EXPECT_EQ(hand.GetHeldObject(), nullptr);
    EXPECT_FALSE(Object("porch", "porch_gate").IsActive()) << "the closed gate gives way";
    EXPECT_TRUE(Object("porch", "porch_gate_open").IsActive()) << "to the open one";

    // The pebble: caught, then taken by the bench, which shows it.
    ka::CSceneObject& pebble = Object("porch", "porch_pebble");
    Press(kPebble);
    EXPECT_EQ(hand.GetHeldObject(), &pebble);
    EXPECT_TRUE(pebble.HasFlag(ka::kObjectHidden));
    EXPECT_FALSE(inventory.Contains(&pebble));
    Press(kBench);
    Settle();
    EXPECT_EQ(hand.GetHeldObject(), nullptr);
    EXPECT_TRUE(pebble.HasFlag(ka::kObjectHidden)) << "used up at the bench";
    EXPECT_FALSE(Object("porch", "bench_pebble").HasFlag(ka::kObjectHidden)) << "shown on the bench";
    // The candle: caught and used up at the altar.
    ka::CSceneObject& candle = Object("porch", "porch_candle");
    Press(kCandle);
    ASSERT_EQ(hand.GetHeldObject(), &candle);
    Press(kAltar);
    EXPECT_EQ(hand.GetHeldObject(), nullptr);
    // The film plays; the chain goes on once it is done.
    for (int i = 0; i < 1500 && !window->GetCutscenePlayer().IsDone(); ++i) Frames(1);
    EXPECT_TRUE(window->GetCutscenePlayer().IsDone());
    Frames(3);
    EXPECT_EQ(hud.GetDiary().GetAddedPages(), (std::vector<std::int32_t>{0, 1})) << "the new game's pages";
    // The altar asks nothing about tutorials.
    Settle();
    EXPECT_EQ(window->GetModalWindow(), nullptr) << "no second tutorial question";
    EXPECT_EQ(MainScene(), "hall") << "opened at once, back neighbour or not";
    EXPECT_TRUE(candle.HasFlag(ka::kObjectHidden)) << "used up at the altar: not back in the porch";
    EXPECT_TRUE(candle.HasFlag(game::CHand::kCarriedFromScene));
    EXPECT_FALSE(inventory.Contains(&candle));

    // The charm: speech under its aura, then the hidden-object room, whose
    // lantern the scripts find.
    Press(kArch);
    Settle();
    Press(kCharm);
    Settle();
    EXPECT_EQ(hud.GetAura(), 0);
    EXPECT_TRUE(Object("porch", "porch_charm").HasFlag(ka::kObjectDisabled));
    EXPECT_FALSE(Object("porch", "porch_charm").IsActive()) << "spent: no longer drawn";
    ASSERT_EQ(MainScene(), "hog_room");
    Settle();
    ASSERT_NE(window->GetMinigameManager().GetActiveHog(), nullptr);
    ka::CSceneObject& lantern = Object("hog_room", "hog1_lantern");
    Press(kHogLantern);
    EXPECT_TRUE(lantern.HasFlag(ka::kObjectDone));
    Frames(60);
    EXPECT_EQ(env.CountLog("Command is not registered"), 0);
}

TEST_F(DemoCommands, TheFirstLevelCompletesAndTheStudyEndsTheGame)
{
    // The hall's lantern goes into the inventory and, from the hand, onto the
    // hook in its close-up, which takes it: complete_level.
    vx::core::CStringTable::Instance().Load();
    ka::CSceneObject& lantern = Object("hall", "lantern");
    game::CInventory& inventory = window->GetHud().GetInventory();
    ASSERT_TRUE(Click("hall", "lantern"));
    Settle();
    ASSERT_TRUE(inventory.Contains(&lantern));
    game::CHand& hand = window->GetHud().GetHand();
    hand.TakeFromInventory(&lantern);
    ASSERT_EQ(hand.GetHeldObject(), &lantern);
    ASSERT_TRUE(Click("lantern_closeup", "hook"));
    EXPECT_FALSE(inventory.Contains(&lantern));
    EXPECT_EQ(hand.GetHeldObject(), nullptr);
    // The level ends with a remark, then the manor's film, then the next level.
    Frames(20);
    EXPECT_EQ(window->GetHud().GetBubble().GetText(), u"The lantern burns by the door again. Now the manor waits.");
    EXPECT_EQ(std::string(window->GetLevel()->GetName().CStr()), "demo_level") << "the remark is read first";
    for (int i = 0; i < 400 && !window->GetCutscenePlayer().IsBusy(); ++i) Frames(1);
    EXPECT_EQ(window->GetCutscenePlayer().GetName(), "to_manor");
    Settle();
    ASSERT_NE(window->GetLevel(), nullptr);
    ASSERT_EQ(std::string(window->GetLevel()->GetName().CStr()), "demo_manor");

    GoTo("study");
    // A save on disk, which the end of the game deletes.
    ASSERT_TRUE(window->SaveState());
    window->WriteSaveFile();
    window->FinishSaveWrites();
    const std::filesystem::path save(game::CSavedGame::CurrentSavePath());
    ASSERT_TRUE(std::filesystem::exists(save));
    ASSERT_TRUE(Click("study", "study_exit"));
    Frames(2);
    EXPECT_FALSE(std::filesystem::exists(save));
    EXPECT_TRUE(window->IsGameFinished());
    EXPECT_EQ(window->GetLevel(), nullptr);
    EXPECT_EQ(menus, 1);
    EXPECT_TRUE(credits);
    vx::core::CStringTable::Shutdown();
}

TEST_F(DemoCommands, ACandlePutBackByARightClickIsTakenAgainAndStillLightsTheAltar)
{
    Press(kArch);
    Settle();
    game::CHand& hand = window->GetHud().GetHand();
    ka::CSceneObject& candle = Object("porch", "porch_candle");
    Press(kCandle);
    ASSERT_EQ(hand.GetHeldObject(), &candle);
    // A right click puts it back: it flies home and shows there again.
    window->OnMouseDown(kBench, 1, 0, false);
    window->OnMouseUp(kBench, 1, 0, false);
    Frames(120);
    ASSERT_EQ(hand.GetHeldObject(), nullptr);
    EXPECT_TRUE(candle.IsInteractive()) << "back in its place";
    EXPECT_TRUE(candle.HitTest(kCandle)) << "where it stood";
    Press(kCandle);
    ASSERT_EQ(hand.GetHeldObject(), &candle) << "taken again like the first time";
    Press(kAltar);
    EXPECT_EQ(hand.GetHeldObject(), nullptr) << "the altar takes it";
}

TEST_F(DemoCommands, HintMarkersStandOnTheirObjectsInTheirRoomAndEndOnceUsedOrLeft)
{
    game::CHintButton& hint = window->GetHud().GetHintButton();
    const auto ready = [&] {
        Frames(170);
        hint.FinishRecharge();
        Frames(1);
        ASSERT_EQ(hint.GetState(), game::CHintButton::kReady);
    };
    const auto marked = [&] { return hint.GetMarkedObject(0); };
    const auto at = [&] { return vx::misc::IntVector(hint.GetMarkerClip(0).GetPosition()); };

    // The porch's first hint: on its object, which a press there uses.
    Press(kArch);
    Settle();
    hint.OnPressed();
    ASSERT_NE(marked(), nullptr);
    const std::string first = marked()->GetName().CStr();
    EXPECT_TRUE(marked()->HitTest(at())) << first << " marked at " << at().X << ", " << at().Y;
    EXPECT_TRUE(hint.IsMarkerShown(0));
    Press(at());
    Settle();
    EXPECT_EQ(marked(), nullptr) << first << " was used";

    // The next one is not shown over a close-up and ends when the room is left.
    ready();
    hint.OnPressed();
    ASSERT_NE(marked(), nullptr);
    const std::string second = marked()->GetName().CStr();
    EXPECT_NE(second, first);
    EXPECT_TRUE(marked()->HitTest(at())) << second;
    ASSERT_TRUE(window->GetViewManager().OpenSceneByName("closeup_800x600"));
    Settle();
    EXPECT_FALSE(hint.IsMarkerShown(0)) << "the close-up covers the porch";
    ASSERT_TRUE(window->GetViewManager().CloseTopCloseup());
    Settle();
    EXPECT_TRUE(hint.IsMarkerShown(0));
    GoTo("hall");
    EXPECT_EQ(marked(), nullptr) << second << " stayed in the porch";

    // In the hidden-object room the marked item's marker ends once it is found.
    ready();
    GoTo("hog_room");
    Settle();
    ASSERT_NE(window->GetMinigameManager().GetActiveHog(), nullptr);
    hint.OnPressed();
    ASSERT_NE(marked(), nullptr);
    const std::string item = marked()->GetName().CStr();
    Press(at());
    Frames(60);
    EXPECT_EQ(marked(), nullptr) << item << " was found";
}

TEST_F(DemoCommands, EveryExitShowsTheCursorOfItsSide)
{
    const struct {
        const char* scene;
        vx::misc::IntVector at;
        int kind;
    } exits[] = {{"hall", kArch, game::kCursorExitUp},
                 {"hall", {1830, 575}, game::kCursorExitRight},
                 {"hall", {140, 650}, game::kCursorLook},
                 {"porch", {200, 540}, game::kCursorExitLeft},
                 {"puzzle_hall", {80, 600}, game::kCursorExitLeft}};
    for (const auto& exit : exits) {
        SCOPED_TRACE(std::string(exit.scene) + " at " + std::to_string(exit.at.X) + ", " + std::to_string(exit.at.Y));
        if (MainScene() != exit.scene) GoTo(exit.scene);
        vx::graphics::CCursorManager::Instance().OnMouseMove(exit.at);
        window->OnMouseMove(exit.at, 0, false);
        EXPECT_EQ(game::GetGameCursor(), exit.kind);
    }
}

} // namespace
