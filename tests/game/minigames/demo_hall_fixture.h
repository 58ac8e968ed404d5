#pragma once
// The demo's game from game.pack in the real game window with its standard
// parts, for the tests that play the puzzle hall's close-ups: a profile of
// normal difficulty without tutorials, the game's puzzles and commands
// registered, and a player's clicks and drags in design space.
#include "anim/ClipTable.h"
#include "core/text/StringTable.h"
#include "game/minigames/MinigameRegistration.h"
#include "game/play/commands/GameCommands.h"
#include "game/play/minigame/MinigameManager.h"
#include "game/play/music/MusicPlayer.h"
#include "game/play/profiles/ProfileManager.h"
#include "game/play/views/MinisceneView.h"
#include "game/play/views/ViewManager.h"
#include "game/play/window/GameWindow.h"
#include "scene/Scene.h"
#include "scene/scripts/blocks/MinigameBlock.h"
#include "tests/game/play/demo_fixture.h"
#include "tests/support/EngineEnvironment.h"

#include <gtest/gtest.h>

#include <string>

namespace game::demotest {

class DemoHallTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        env.StartAudio("");
        game::demotest::LoadDemoData();
        ASSERT_FALSE(HasFatalFailure());
        vx::core::CStringTable::Instance().Load();
        game::RegisterGameMinigames();
        // The game's own commands: the close-ups' blocks run "update_minigame".
        game::RegisterGameCommands();
        game::CProfileManager::Create(env.Folder().Path().u16string() + u"/saves");
        game::CProfileManager& store = *game::CProfileManager::Instance();
        store.SelectProfile(store.CreateProfile(u"player"));
        store.SetDifficulty(1);
        store.SetTutorialMode(2);
        window = new game::CGameWindow;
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
    std::string MainScene() { return window->GetViewManager().GetMainView()->GetScene()->GetName().CStr(); }
    bool ReachScene(const char* name)
    {
        for (int i = 0; i < 200 && MainScene() != name; ++i) Frames(1);
        Frames(30);
        return MainScene() == name;
    }
    void Click(vx::misc::IntVector p)
    {
        window->OnMouseMove(p, 0, false);
        window->OnMouseDown(p, 0, 0, false);
        window->OnMouseUp(p, 0, 0, false);
        Frames(1);
    }
    // The close-up of that name, open in front and done with its fade-in,
    // with its puzzle active.
    bool OpenCloseup(vx::misc::IntVector door, const char* name)
    {
        Click(door);
        for (int i = 0; i < 200 && !(Closeup() && window->GetMinigameManager().GetActiveCount() == 1); ++i) Frames(1);
        Frames(40);
        return Closeup() && Closeup()->GetScene()->GetName() == name;
    }
    game::CMinisceneView* Closeup()
    {
        game::CViewManager& views = window->GetViewManager();
        return views.GetCloseupCount() > 0 ? views.GetCloseup(views.GetCloseupCount() - 1) : nullptr;
    }
    // A scene point of the open close-up in design space.
    vx::misc::IntVector At(int x, int y)
    {
        return vx::misc::IntVector(Closeup()->SceneToView({static_cast<float>(x), static_cast<float>(y)}));
    }
    void Drag(vx::misc::IntVector from, vx::misc::IntVector to)
    {
        window->OnMouseMove(from, 0, false);
        window->OnMouseDown(from, 0, 0, false);
        Frames(1);
        window->OnMouseMove(to, 0, false);
        Frames(1);
        window->OnMouseUp(to, 0, 0, false);
        Frames(1);
    }
    ka::scripts::CMinigameBlock* Block(const char* scene)
    {
        game::CMinigameManager& minigames = window->GetMinigameManager();
        for (std::size_t i = 0; i < minigames.GetCreatedCount(); ++i)
            if (minigames.GetCreated(i)->GetScene()->GetName() == scene) return minigames.GetCreated(i)->GetBlock();
        return nullptr;
    }
    // The finish effect runs out and the block completes; the close-up is
    // closed by a click beside its frame.
    void Finish(ka::scripts::CMinigameBlock* block)
    {
        ASSERT_NE(block, nullptr);
        ASSERT_TRUE(window->GetMinigameManager().IsFinishEffectRunning());
        Frames(45, 100);
        EXPECT_TRUE(block->IsCompleted());
        Click({100, 500});
        Frames(60);
        EXPECT_EQ(window->GetViewManager().GetCloseupCount(), 0);
    }

    vx::test::EngineEnvironment env;
    boost::intrusive_ptr<game::CGameWindow> window;
};

} // namespace game::demotest
